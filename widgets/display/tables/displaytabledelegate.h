#pragma once

#include "glyphtextlayout.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QVector>

#include <memory>
#include <vector>

class QRegion;
class QStyle;
class QTableView;

// The item delegate of the traffic display's tables: paints every cell as
// the standard delegate does, and before the first cell of a repaint clips
// the view's painter to the rectangle of its viewport. That clip changes no
// pixel, but with it the raster engine strokes the table's 1-px grid lines
// as runs instead of clipping every pixel of them against the repainted
// region, which otherwise costs more than the cells themselves. Installed by
// DisplayTable::setUp and the objects table, whose views have the delegate
// paint the changed cells of a frame (paintCells) without the grid lines.
//
// A plain text cell (no check box, icon, editor or focus frame, one line)
// of the common styles is drawn the way the style draws it, step by step,
// but the text laid out for its cell (elided where it does not fit, placed
// as the style places it) comes from a bounded cache keyed by everything the
// layout depends on, instead of being laid out and shaped three times on
// every paint. Any other cell goes through the style. What each cell drawn
// so showed is kept, so that a view can leave alone a cell whose new text
// shows the same (elided alike, say), and the text laid out for a cell's
// new text is kept with the cell, which paints it without looking for it.
//
// A new text of numbers is laid out from its characters' glyphs
// (GlyphTextLayout) rather than shaped: the tables show new ranges and
// times in every frame. The size hints of such plain cells, which a fitted
// column asks for, are those of any text laid out alike, measured once.
class DisplayTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(DisplayTableDelegate)

public:
    explicit DisplayTableDelegate(QObject *parent = nullptr);
    ~DisplayTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Paints `region` of the view's viewport as QTableView::paintEvent
    // paints it, with `viewOption` the view's viewOptions(), when every
    // rectangle of region lies within one cell, off the grid lines: then
    // the grid lines, which the view strokes along every rectangle of a
    // region, show nowhere in it, and each cell is painted once, clipped to
    // its part of region. False, painting nothing, for any other region,
    // for cells with check boxes or icons, and for views that lay out or
    // paint their cells otherwise (right to left, alternating rows, hidden
    // sections, styles but the common ones). For a view without spans.
    bool paintCells(QTableView *view, const QStyleOptionViewItem &viewOption,
                    const QRegion &region) const;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The part of the cell of index, at rect, whose pixels change when its
    // text changes to text. Where the delegate painted the cell last at
    // rect, from the cache: nothing when the text is laid out alike (the
    // same text once elided, say), and when both texts are laid out from
    // glyphs, the rows that the glyphs of either text may draw in, along
    // the glyphs that differ (in glyph, or in place) and the pixels their
    // antialiased edges may reach. The whole rect otherwise. The text laid
    // out stays with the cell for its next paint. For the delegate of a
    // single view.
    QRect changedPart(const QModelIndex &index, const QRect &rect, const QString &text) const;
    // True when plain text cells in font showing a and b have the same size
    // hints: both texts are laid out alike from glyphs. False when not known.
    bool laysOutAlike(const QFont &font, const QString &a, const QString &b) const;

    // Cells painted from the cache of laid-out texts so far, the texts laid
    // out for it so far, and the texts it holds, for tests and benchmarks.
    qint64 replayedCells() const { return m_replayedCells; }
    qint64 preparedTexts() const { return m_preparedTexts; }
    int cachedTexts() const { return m_texts.size(); }
    // Texts laid out from glyphs so far, and size hints measured by the
    // style so far, for tests and benchmarks.
    qint64 glyphTexts() const { return m_glyphTexts; }
    qint64 measuredSizeHints() const { return m_measuredSizeHints; }

    // The most laid-out texts kept: the cells of a few frames of the tables.
    static constexpr int kMaxTexts = 1024;
    // The most fonts told apart; more clear the cache.
    static constexpr int kMaxFonts = 8;
    // The most cells whose shown text is kept.
    static constexpr int kMaxShownCells = 4096;
    // The most size hints kept.
    static constexpr int kMaxSizeHints = 1024;

private:
    // What the laid-out text of a cell depends on.
    struct TextKey
    {
        QString text;
        int font = 0;
        int width = 0;
        int height = 0;
        int alignment = 0;
        int elideMode = 0;
        int direction = 0;
        int margin = 0;
        bool wrap = false;
        bool operator==(const TextKey &other) const;
        friend uint qHash(const TextKey &key, uint seed) { return key.hash(seed); }
        uint hash(uint seed) const;
    };
    // The text as the style draws it in a cell, and where, from the cell's
    // top left corner: laid out by Qt, or from glyphs. Shared by the cache
    // and the cells that show it, so that a cell keeps it when the cache
    // lets it go.
    struct PreparedText
    {
        TextKey key;
        std::unique_ptr<QTextLayout> layout;
        GlyphTextLayout::Line glyphs;
        QString shown;
        QPointF offset;
        // For glyphs: each one's index and place, as the run holds them
        // (taken out of the run once), the columns each may draw in, from
        // `left` up to `right` (exclusive), and the rectangle all may draw
        // in, from the cell's top left corner.
        QVector<quint32> glyphIndexes;
        QVector<QPointF> positions;
        struct Reach
        {
            int left = 0;
            int right = 0;
        };
        QVarLengthArray<Reach, 16> reaches;
        QRect reach;
    };
    using SharedText = std::shared_ptr<const PreparedText>;

    // paint, with the cell's option as the delegate makes it; with `part`,
    // for a painter clipped to the repainted region only, whose part in the
    // cell lies within part.
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const QRect *part) const;
    // Draws the cell as the style's item view cell, from the cache; false
    // for a cell it does not draw exactly that way. With `part`, as
    // drawCell, leaving the painter with another pen.
    bool replay(QPainter *painter, const QStyleOptionViewItem &option, QStyle *style,
                const QRect *part) const;
    static void drawText(QPainter *painter, const QPointF &origin, const PreparedText &text);
    // The painter's pen set to color: a pen made once for the colour, which
    // the painter compares at once.
    void setTextPen(QPainter *painter, const QColor &color) const;
    // The glyphs of text that may draw in part (from the cell's top left
    // corner).
    void drawGlyphs(QPainter *painter, const QPointF &origin, const PreparedText &text,
                    const QRect &part) const;
    TextKey textKey(const QStyleOptionViewItem &option, int margin) const;
    // The text of key laid out in its cell, from the cache or laid out now;
    // null for text that the style lays out otherwise.
    SharedText prepared(const TextKey &key) const;
    // Clears the cache when the screen's resolution changed since its texts
    // were laid out.
    void followResolution() const;
    // The text laid out from glyphs into text, or false.
    bool prepareFromGlyphs(const TextKey &key, const QTextOption &option, PreparedText *text) const;
    // The glyph layouts of a font with an option's alignment, direction and
    // wrap mode, made once.
    GlyphTextLayout &glyphLayout(int font, const QTextOption &option) const;
    // text elided as QFontMetrics::elidedText elides it, from the elided
    // pattern; null when not known so.
    QString elidedFromPattern(GlyphTextLayout &glyphs, const TextKey &key) const;
    int fontIndex(const QFont &font) const;
    void clearTexts() const;

    // A cell as last painted from the cache: where, and the text it showed
    // (none for a cell not painted so); and the text that changedPart laid
    // out for its next paint, taken by that paint when the cell's key is
    // that text's. Kept by row and column, for the cells of the first
    // kMaxShownCells / columns rows.
    struct ShownCell
    {
        QRect rect;
        SharedText text;
        SharedText next;
    };
    // The cell of index; null when it is not kept, or with `make` false,
    // not kept yet.
    ShownCell *shownCell(const QModelIndex &index, bool make) const;
    void forgetCell(const QModelIndex &index) const;

    struct GlyphLayoutEntry
    {
        int font = 0;
        int alignment = 0;
        int direction = 0;
        int wrap = 0;
        std::unique_ptr<GlyphTextLayout> layout;
    };
    // A plain cell's size hint depends on its text's layout alone (and its
    // width, when the text wraps).
    struct SizeKey
    {
        QString pattern;
        int font = 0;
        int features = 0;
        int width = -1;
        int direction = 0;
        const QStyle *style = nullptr;
        bool operator==(const SizeKey &other) const
        {
            return font == other.font && features == other.features && width == other.width
                    && direction == other.direction && style == other.style
                    && pattern == other.pattern;
        }
        friend uint qHash(const SizeKey &key, uint seed) { return qHash(key.pattern, seed); }
    };

    mutable QCache<TextKey, SharedText> m_texts;
    mutable QVector<QFont> m_fonts;
    mutable std::vector<GlyphLayoutEntry> m_glyphLayouts;
    mutable QHash<TextKey, QString> m_elidedPatterns;
    mutable QHash<SizeKey, QSize> m_sizeHints;
    // The shown cells row by row, m_cellColumns a row.
    mutable std::vector<ShownCell> m_shownCells;
    mutable int m_cellColumns = 0;
    mutable QPen m_textPen;
    // A run of some glyphs of a text, drawn for a part of its cell: the
    // text's font and flags, and its glyphs' data.
    mutable QGlyphRun m_partRun;
    mutable qreal m_dpi = 0;
    mutable qint64 m_replayedCells = 0;
    mutable qint64 m_preparedTexts = 0;
    mutable qint64 m_glyphTexts = 0;
    mutable qint64 m_measuredSizeHints = 0;
};
