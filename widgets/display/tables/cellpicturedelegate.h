#pragma once

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

class CellCanvas;
class QAbstractItemView;
class QEvent;
class QStyle;

// The item delegate of a table whose cells show the same texts again and
// again (the objects table: the frame's time in every row, speeds and
// amplitudes that come back): it keeps pictures of the cells that the
// style's own delegate painted, and draws a kept picture where a cell is to
// look the same again. A picture shows the cell as the view paints it, the
// viewport's background and the row's panel beneath the delegate's painting,
// and is kept by everything that look depends on: the view's item option
// (state, size, palette, font, alignment, elide mode, features, ...), the
// item's data as the delegate puts it into the option (text, colours,
// font, ...), the viewport's background, the painter's set-up, the style
// and the pixel ratio; not by where the cell lies. A look gets its picture
// the second time it is painted in a short while, so that a text that never
// comes again costs no picture; the pictures of the looks painted lately are
// kept, up to a bound.
//
// The style's delegate paints where a picture could differ from its own
// painting: a cell selected, with the focus or under the mouse (which styles
// may mark with antialiased curves, whose pixels vary a little with the
// place), a painter that is not merely moved or is translucent, a brush that
// is not of one colour, a background that is not opaque, a pixel ratio that
// is not whole. The pictures are painted in a hidden canvas widget, so that
// their text is antialiased as on the screen.
class CellPictureDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(CellPictureDelegate)

public:
    // The delegate of view (not set by this constructor), a child of it.
    explicit CellPictureDelegate(QAbstractItemView *view);
    ~CellPictureDelegate() override;

    // Whether pictures are kept and drawn; on by default. Off, the style's
    // delegate paints every cell. For benchmarks and tests.
    void setKeepsPictures(bool value);
    bool keepsPictures() const { return m_keepsPictures; }
    // The pictures kept now.
    int keptPictures() const { return m_recent.size() + m_older.size(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a cell's picture depends on.
    struct Look
    {
        // As the view gives it (it draws the row's panel with it), and as
        // the delegate makes it of the item's data for the style.
        QStyleOptionViewItem option;
        QStyleOptionViewItem item;
        QBrush beneath;
        const QStyle *style = nullptr;
        qreal pixelRatio = 1.0;
        QPen pen;
        QBrush brush;
        QFont font;
        QBrush background;
        Qt::BGMode backgroundMode = Qt::TransparentMode;
        Qt::LayoutDirection layoutDirection = Qt::LeftToRight;
        QPainter::RenderHints renderHints;
        // Of the item's text, size, state, features and colours.
        uint hash = 0;

        bool operator==(const Look &other) const;
    };
    friend uint qHash(const Look &look, uint seed);

    // True when a picture of the cell drawn by this painter shows what the
    // view paints.
    bool drawsLikeTheView(const QPainter *painter, const QStyleOptionViewItem &option) const;
    Look lookOf(const QPainter *painter, const QStyleOptionViewItem &option,
                const QModelIndex &index) const;
    // The kept picture of the look, or a null pixmap.
    QPixmap keptPicture(const Look &look) const;
    // Counts a painting of the look; true when its picture is to be made.
    bool seenAgain(const Look &look) const;
    QPixmap pictureOf(const Look &look, const QModelIndex &index) const;
    void keep(const Look &look, const QPixmap &picture) const;
    void forgetPictures() const;

    QAbstractItemView *m_view;
    QPointer<CellCanvas> m_canvas;
    bool m_keepsPictures = true;
    // paint() is const: what it keeps is a cache of what it paints. The
    // looks painted lately with their pictures, in two generations: when
    // the recent one is full, it becomes the older one, whose looks are
    // dropped unless they are painted again before the next turn.
    mutable QHash<Look, QPixmap> m_recent;
    mutable QHash<Look, QPixmap> m_older;
    mutable qint64 m_recentBytes = 0;
    // How often the looks (by their hashes) were painted lately.
    mutable QHash<uint, int> m_sightings;
};
