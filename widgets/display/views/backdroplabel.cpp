#include "backdroplabel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The line width that QPainter::drawText gives a text that does not wrap.
constexpr qreal kUnwrappedWidth = 0x01000000;
// How much farther than its outline a glyph's pixels may reach: the
// rounding of its place, antialiasing and subpixel filtering.
constexpr qreal kInkMargin = 3;
constexpr ushort kEllipsis = 0x2026;

} // namespace

BackdropLabel::BackdropLabel(QWidget *parent)
    : QLabel(parent)
{
    watchAncestors();
}

BackdropLabel::~BackdropLabel() = default;

GlyphTextLayout &BackdropLabel::glyphs()
{
    // Made anew after every change of the font, which comes with an event.
    if (!m_glyphs) {
        // As QPainter::drawText lays out a line: the option's default wrap
        // mode and alignment, the text's own direction forced.
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        const QFont &current = font();
        m_glyphs = std::make_unique<GlyphTextLayout>(current, option);
        m_fontHasLines = current.underline() || current.overline() || current.strikeOut();
        m_lineKnown = false;
        m_characters.fill(Character());
    }
    return *m_glyphs;
}

bool BackdropLabel::drawsFromGlyphs()
{
    // QLabel's plain text path in the Fusion style: no text document, no
    // frame or indent, no mnemonic, one line, no lines drawn along it (the
    // painter draws them over a glyph run otherwise than over a text).
    const QStyle *current = style();
    if (current != m_checkedStyle) {
        m_checkedStyle = current;
        m_fusionStyle = qstrcmp(current->metaObject()->className(), "QFusionStyle") == 0;
    }
    if (!m_fusionStyle || textFormat() != Qt::PlainText || wordWrap()
        || frameShape() != QFrame::NoFrame || frameWidth() != 0 || indent() > 0
        || buddy() != nullptr
        || (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return false;
    glyphs();
    return !m_fontHasLines;
}

BackdropLabel::Character *BackdropLabel::character(QChar c)
{
    // The characters that GlyphTextLayout lays out: printable ASCII and the
    // ellipsis.
    const ushort u = c.unicode();
    if (u >= 0x20 && u <= 0x7e)
        return &m_characters[size_t(u - 0x20)];
    return u == kEllipsis ? &m_characters[kCharacters - 1] : nullptr;
}

void BackdropLabel::learnCharacters(const QString &text, const GlyphTextLayout::Line &line)
{
    // Each character has its own glyph wherever it stands.
    const QVector<quint32> glyphs = line.glyphs.glyphIndexes();
    if (glyphs.size() != text.size())
        return;
    const QRawFont font = line.glyphs.rawFont();
    for (int i = 0; i < text.size(); ++i) {
        Character *entry = character(text.at(i));
        if (!entry || entry->known)
            continue;
        const QRectF ink = font.boundingRect(glyphs.at(i));
        entry->known = true;
        entry->glyph = glyphs.at(i);
        entry->inkLeft = ink.left();
        entry->inkRight = ink.right();
    }
}

void BackdropLabel::takeLine(const QString &text, const GlyphTextLayout::Line &line)
{
    learnCharacters(text, line);
    m_lineKnown = true;
    m_lineFromGlyphs = true;
    m_lineText = text;
    m_linePattern = QString();
    m_lineWidth = line.naturalTextWidth;
    m_lineHeight = line.ascent + line.descent;
    m_lineAdvance = line.horizontalAdvance;
    m_lineGlyphs = line.glyphs.glyphIndexes();
    m_linePositions = line.glyphs.positions();
    // The line's font and flags; its glyphs are given at each paint.
    m_run = line.glyphs;
    m_run.setRawData(nullptr, nullptr, 0);
}

bool BackdropLabel::layOutText()
{
    GlyphTextLayout &layout = glyphs();
    const QString label = text();
    if (m_lineKnown && m_lineText == label)
        return m_lineFromGlyphs;
    GlyphTextLayout::Line line;
    // An empty text draws nothing (nor does the style).
    if (!label.isEmpty() && !layout.layOut(label, kUnwrappedWidth, &line)) {
        m_lineKnown = true;
        m_lineFromGlyphs = false;
        m_lineText = label;
        return false;
    }
    takeLine(label, line);
    return true;
}

QPointF BackdropLabel::lineOrigin(QRectF *clip) const
{
    // QLabel::paintEvent: the contents less the margin.
    QRect contents = contentsRect();
    contents.adjust(margin(), margin(), -margin(), -margin());
    const QRectF rect(contents);
    const int align = QStyle::visualAlignment(Qt::LeftToRight, alignment());

    // QPainter::drawText: the line placed by its measures, clipped to the
    // rectangle when it does not fit.
    qreal yoff = 0;
    if (align & Qt::AlignBottom)
        yoff = rect.height() - m_lineHeight;
    else if (align & Qt::AlignVCenter)
        yoff = (rect.height() - m_lineHeight) / 2;
    qreal xoff = 0;
    if (align & Qt::AlignRight)
        xoff = rect.width() - m_lineWidth;
    else if (align & Qt::AlignHCenter)
        xoff = (rect.width() - m_lineWidth) / 2;
    const QRectF bounds(rect.x() + xoff, rect.y() + yoff, m_lineWidth, m_lineHeight);
    *clip = rect.contains(bounds) ? QRectF() : rect;
    xoff = 0;
    if (align & Qt::AlignRight)
        xoff = rect.width() - m_lineAdvance;
    else if (align & Qt::AlignHCenter)
        xoff = (rect.width() - m_lineAdvance) / 2;
    return QPointF(rect.x() + xoff, rect.y() + yoff);
}

void BackdropLabel::drawLine(QPainter &painter, const QRect &area)
{
    const int count = m_lineGlyphs.size();
    if (count == 0)
        return; // the style draws nothing
    QRectF clip;
    const QPointF origin = lineOrigin(&clip);
    m_shownOriginX = origin.x();
    // The style's pen (QStyle::drawItemText), the palette's current group
    // as QStyleOption::initFrom takes it.
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    if (!clip.isNull())
        painter.setClipRect(clip, Qt::IntersectClip);

    // Glyphs whose ink cannot reach into the area are left out: within the
    // area the others draw what the whole line draws.
    int first = 0;
    int last = count - 1;
    if (m_lineText.size() == count) {
        const qreal left = area.left() - origin.x() - kInkMargin;
        const qreal right = area.left() + area.width() - origin.x() + kInkMargin;
        const auto reaches = [&](int i) {
            const Character *entry = character(m_lineText.at(i));
            const qreal x = m_linePositions.at(i).x();
            return !entry || !entry->known
                    || (x + entry->inkLeft < right && x + entry->inkRight > left);
        };
        while (first <= last && !reaches(first))
            ++first;
        while (last > first && !reaches(last))
            --last;
    }
    if (first <= last) {
        m_run.setRawData(m_lineGlyphs.constData() + first, m_linePositions.constData() + first,
                         last - first + 1);
        painter.drawGlyphRun(origin, m_run);
        m_drawnGlyphs += last - first + 1;
    }
    ++m_glyphPaints;
}

bool BackdropLabel::setTextLaidOutAlike(const QString &text)
{
    if (!drawsFromGlyphs() || !layOutText() || text.size() != m_lineText.size()
        || m_lineGlyphs.size() != text.size() || text.isEmpty())
        return false;
    GlyphTextLayout &layout = glyphs();
    if (m_linePattern.isNull())
        m_linePattern = layout.pattern(m_lineText);
    if (m_linePattern.isNull() || layout.pattern(text) != m_linePattern)
        return false;

    // The same places and measures; the glyphs of the characters that
    // differ, known from the lines laid out before.
    const int count = text.size();
    const auto known = [this, &text, count] {
        for (int i = 0; i < count; ++i) {
            const Character *entry = character(text.at(i));
            if (!entry || !entry->known)
                return false;
        }
        return true;
    };
    if (!known()) {
        GlyphTextLayout::Line line;
        if (!layout.layOut(text, kUnwrappedWidth, &line))
            return false;
        learnCharacters(text, line);
        if (!known())
            return false;
    }
    qreal left = 0;
    qreal right = 0;
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (text.at(i) == m_lineText.at(i))
            continue;
        const Character *was = character(m_lineText.at(i));
        const Character *is = character(text.at(i));
        const qreal x = m_linePositions.at(i).x();
        const qreal from = x + std::min(was->inkLeft, is->inkLeft) - kInkMargin;
        const qreal to = x + std::max(was->inkRight, is->inkRight) + kInkMargin;
        left = changed ? std::min(left, from) : from;
        right = changed ? std::max(right, to) : to;
        changed = true;
        m_lineGlyphs[i] = is->glyph;
    }
    m_lineText = text;

    // QLabel repaints all its contents for a new text: while it takes this
    // one its updates are held (unless they are already), and where the
    // label shows its line only the glyphs that changed are repainted.
    const bool partly = m_shownFromGlyphs;
    const bool hold = partly && !testAttribute(Qt::WA_UpdatesDisabled);
    if (hold)
        setAttribute(Qt::WA_UpdatesDisabled, true);
    QLabel::setText(text);
    if (hold)
        setAttribute(Qt::WA_UpdatesDisabled, false);
    if (partly && changed) {
        // Where the line was drawn last: it is drawn there again unless
        // what places it changed, which repaints the whole label.
        const int from = int(std::floor(m_shownOriginX + left));
        const QRect area(from, 0, int(std::ceil(m_shownOriginX + right)) - from, height());
        m_pendingChange |= area & rect();
        update(m_pendingChange);
    }
    return true;
}

bool BackdropLabel::changesBackdrop(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::ScreenChangeInternal: return true;
    default: return false;
    }
}

void BackdropLabel::invalidateBackdrop()
{
    if (m_backdrop.isNull() && !testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    m_backdrop = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void BackdropLabel::noteEvent(QEvent::Type type)
{
    if (!changesBackdrop(type))
        return;
    if (type == QEvent::StyleChange)
        m_checkedStyle = nullptr;
    if (type == QEvent::FontChange || type == QEvent::ScreenChangeInternal)
        m_glyphs.reset();
    invalidateBackdrop();
    if (type == QEvent::ParentChange)
        watchAncestors();
}

bool BackdropLabel::event(QEvent *event)
{
    noteEvent(event->type());
    return QLabel::event(event);
}

bool BackdropLabel::eventFilter(QObject *watched, QEvent *event)
{
    noteEvent(event->type());
    return QLabel::eventFilter(watched, event);
}

void BackdropLabel::watchAncestors()
{
    for (const QPointer<QWidget> &widget : qAsConst(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        if (widget->isWindow())
            break;
    }
}

BackdropLabel::Snapshot BackdropLabel::snapshot() const
{
    Snapshot state;
    const QWidget *top = window();
    state.offset = mapTo(top, QPoint(0, 0));
    state.size = size();
    state.devicePixelRatio = devicePixelRatioF();
    state.active = top->isActiveWindow();
    for (const QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        state.ancestorSizes.append(widget->size());
        if (widget->isWindow())
            break;
    }
    return state;
}

void BackdropLabel::takeBackdrop()
{
    m_takePending = false;
    if (!m_backdrop.isNull() || !isVisible() || size().isEmpty())
        return;
    QWidget *top = window();
    const Snapshot state = snapshot();
    const qreal ratio = state.devicePixelRatio;
    QImage backdrop(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(ratio);
    backdrop.fill(Qt::transparent);
    // The label paints nothing meanwhile, so the copy holds exactly what the
    // window paints beneath it.
    m_takingBackdrop = true;
    top->render(&backdrop, QPoint(), QRegion(QRect(state.offset, size())),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_takingBackdrop = false;
    if (!backdrop.isNull()) {
        m_backdrop = backdrop;
        m_snapshot = state;
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
}

bool BackdropLabel::snapshotIsCurrent() const
{
    const QWidget *top = window();
    if (size() != m_snapshot.size || mapTo(top, QPoint(0, 0)) != m_snapshot.offset
        || top->isActiveWindow() != m_snapshot.active
        || devicePixelRatioF() != m_snapshot.devicePixelRatio)
        return false;
    int ancestor = 0;
    for (const QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (ancestor == m_snapshot.ancestorSizes.size()
            || widget->size() != m_snapshot.ancestorSizes.at(ancestor))
            return false;
        ++ancestor;
        if (widget->isWindow())
            break;
    }
    return ancestor == m_snapshot.ancestorSizes.size();
}

void BackdropLabel::paintEvent(QPaintEvent *event)
{
    if (m_takingBackdrop)
        return;
    const QRect area = event->rect();
    // A paint of what new texts changed and nothing else: a change of the
    // enclosing widgets' geometry repaints all the label.
    const bool textsOnly = !m_pendingChange.isEmpty() && m_pendingChange.contains(area);
    if (area.contains(m_pendingChange))
        m_pendingChange = QRect();
    const bool fromGlyphs = drawsFromGlyphs() && layOutText();
    const bool backdrop = !m_backdrop.isNull();
    // The enclosing widgets have painted nothing beneath this paint.
    const bool current = !backdrop || textsOnly || snapshotIsCurrent();
    if (backdrop || fromGlyphs) {
        QPainter painter(this);
        if (backdrop) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), m_backdrop);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (fromGlyphs)
            drawLine(painter, area);
    }
    if (!current) {
        // A change that none of the events reported: repainted plainly next.
        invalidateBackdrop();
    } else if (!backdrop && !m_takePending) {
        // Taken outside this paint, once the plain paint is done.
        m_takePending = true;
        QTimer::singleShot(0, this, [this]() { takeBackdrop(); });
    }
    m_shownFromGlyphs = fromGlyphs && (m_shownFromGlyphs || area.contains(rect()));
    if (!fromGlyphs)
        QLabel::paintEvent(event);
}
