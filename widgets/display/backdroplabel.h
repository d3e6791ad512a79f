#pragma once

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVector>

#include <memory>

class GlyphTextLayout;

// A label whose text changes often (every radar frame) over enclosing widgets
// that are expensive to paint (a group box's frame). After a plain paint it
// keeps a copy of what the enclosing widgets paint beneath it and from then
// on paints opaquely: that copy, then its text, so that a new text repaints
// the label alone. The copy is dropped, and the next paint is a plain one
// again, whenever what lies beneath may change: the label's or an enclosing
// widget's geometry, visibility, parent, palette, style, font, enabled or
// layout direction, the window's activation or the device pixel ratio.
// Changes of an enclosing widget's look that come with none of these events
// (e.g. QGroupBox::setFlat) need invalidateBackdrop().
//
// A plain one-line text in the Fusion style, without frame, indent or
// shortcut, is drawn from its characters' glyphs (GlyphTextLayout) as
// QLabel draws it, instead of being shaped at every paint; such texts that
// lay out alike also measure alike (measuresAlike), which spares the
// enclosing layout measuring every new text.
class BackdropLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(BackdropLabel)

public:
    explicit BackdropLabel(QWidget *parent = nullptr);
    ~BackdropLabel() override;

    // True while the label paints over its copy of the background.
    bool hasBackdrop() const { return !m_backdrop.isNull(); }

    // True when the label showing text b has the size hints it has showing
    // text a: both are laid out from glyphs, alike. False when not known.
    bool measuresAlike(const QString &a, const QString &b);
    // Paints that drew the text from glyphs so far, for tests.
    qint64 glyphPaints() const { return m_glyphPaints; }

public slots:
    // Drops the copy; the next paint is a plain one and takes a new copy.
    void invalidateBackdrop();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The state of the enclosing widgets that the copy was taken in.
    struct Snapshot
    {
        QPoint offset; // of the label in its window
        QSize size;
        qreal devicePixelRatio = 1.0;
        bool active = false;
        QVector<QSize> ancestorSizes;

        bool operator==(const Snapshot &other) const;
    };

    Snapshot snapshot() const;
    void takeBackdrop();
    void watchAncestors();
    static bool changesBackdrop(QEvent::Type type);
    // Drops the copy on an event of the label or of an enclosing widget
    // that changes what lies beneath it.
    void noteEvent(QEvent::Type type);
    // The layout of the label's texts in its font, made anew for another font.
    GlyphTextLayout &glyphs();
    // True when the label's text is drawn from glyphs: what QLabel's paint
    // does for it is done here.
    bool drawsFromGlyphs() const;
    // Draws the text as QLabel draws it; false (nothing drawn) when it is
    // not laid out from glyphs.
    bool paintTextFromGlyphs();

    QImage m_backdrop;
    Snapshot m_snapshot;
    QVector<QPointer<QWidget>> m_watched;
    bool m_takingBackdrop = false;
    bool m_takePending = false;
    std::unique_ptr<GlyphTextLayout> m_glyphs;
    qint64 m_glyphPaints = 0;
};
