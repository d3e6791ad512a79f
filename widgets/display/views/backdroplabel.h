#pragma once

#include "glyphtextlayout.h"

#include <QEvent>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVector>

#include <array>
#include <memory>

class QStyle;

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
// A plain one-line text in the Fusion style, without frame, indent,
// shortcut or lines along it (underline, overline, strike-out), is drawn
// from its characters' glyphs (GlyphTextLayout) as
// QLabel draws it, instead of being shaped at every paint. A new text that
// lays out as the one shown (setTextLaidOutAlike) has the same size hints,
// which spares the enclosing layout measuring it, and puts the same glyphs
// in the same places but where its characters differ: only there is the
// label repainted.
class BackdropLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(BackdropLabel)

public:
    explicit BackdropLabel(QWidget *parent = nullptr);
    ~BackdropLabel() override;

    // True while the label paints over its copy of the background.
    bool hasBackdrop() const { return !m_backdrop.isNull(); }

    // Sets text when the label's text and text are both laid out from
    // glyphs, alike, so that the label's size hints stay those it has; the
    // label is repainted where the glyphs of the two texts differ. False,
    // and nothing done, otherwise.
    bool setTextLaidOutAlike(const QString &text);
    // Paints that drew the text from glyphs, and the glyphs they drew, so
    // far, for tests and benchmarks.
    qint64 glyphPaints() const { return m_glyphPaints; }
    qint64 drawnGlyphs() const { return m_drawnGlyphs; }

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
    };
    // A character of texts laid out from glyphs: its glyph and how far the
    // glyph's ink reaches on either side of its place.
    struct Character
    {
        bool known = false;
        quint32 glyph = 0;
        qreal inkLeft = 0;
        qreal inkRight = 0;
    };
    static constexpr int kCharacters = 96;

    Snapshot snapshot() const;
    // True when the enclosing widgets are in the state of the copy.
    bool snapshotIsCurrent() const;
    void takeBackdrop();
    void watchAncestors();
    static bool changesBackdrop(QEvent::Type type);
    // Drops the copy on an event of the label or of an enclosing widget
    // that changes what lies beneath it.
    void noteEvent(QEvent::Type type);
    // The layout of the label's texts in its font, made anew (and what was
    // laid out with the one before dropped) for another font.
    GlyphTextLayout &glyphs();
    // True when the label's text is drawn from glyphs: what QLabel's paint
    // does for it is done here.
    bool drawsFromGlyphs();
    // Lays out the label's text unless laid out already; false when it is
    // not laid out from glyphs.
    bool layOutText();
    // Learns the glyphs of text's characters from its line.
    void learnCharacters(const QString &text, const GlyphTextLayout::Line &line);
    // Takes the line of text, laid out by glyphs(), as the label's.
    void takeLine(const QString &text, const GlyphTextLayout::Line &line);
    // The place of the laid-out line's glyphs in the label, as QLabel puts
    // its text, and the rectangle that clips them when they do not fit (null
    // when they fit).
    QPointF lineOrigin(QRectF *clip) const;
    // The character's entry, known from the lines laid out so far; null for
    // a character that is not laid out from glyphs.
    Character *character(QChar c);
    // Draws the laid-out line's glyphs that may reach into area.
    void drawLine(QPainter &painter, const QRect &area);

    QImage m_backdrop;
    Snapshot m_snapshot;
    QVector<QPointer<QWidget>> m_watched;
    bool m_takingBackdrop = false;
    bool m_takePending = false;
    std::unique_ptr<GlyphTextLayout> m_glyphs;
    // Whether the font of m_glyphs draws lines along the text.
    bool m_fontHasLines = false;
    // Whether the style was checked to be Fusion.
    const QStyle *m_checkedStyle = nullptr;
    bool m_fusionStyle = false;
    // Whether the label's text was laid out, whether from glyphs, the text,
    // its pattern (null until needed), and its line: measures, glyphs and
    // their places.
    bool m_lineKnown = false;
    bool m_lineFromGlyphs = false;
    QString m_lineText;
    QString m_linePattern;
    qreal m_lineWidth = 0;
    qreal m_lineHeight = 0;
    qreal m_lineAdvance = 0;
    QVector<quint32> m_lineGlyphs;
    QVector<QPointF> m_linePositions;
    // Draws a stretch of the line's glyphs in their font.
    QGlyphRun m_run;
    std::array<Character, kCharacters> m_characters;
    // True when the label shows its line everywhere as drawLine draws it:
    // since its last paint that drew from glyphs all of it, every paint did.
    bool m_shownFromGlyphs = false;
    // Where the last paint put the line.
    qreal m_shownOriginX = 0;
    // What the texts set since the last paint changed, in one rectangle.
    QRect m_pendingChange;
    qint64 m_glyphPaints = 0;
    qint64 m_drawnGlyphs = 0;
};
