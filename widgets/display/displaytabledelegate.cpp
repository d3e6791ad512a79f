#include "displaytabledelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextOption>

namespace {

// The styles whose item view cell is the common style's, drawn step by step
// below; their own parts (background, margins) are asked of them.
bool drawsCommonCells(const QStyle *style)
{
    const char *name = style->metaObject()->className();
    return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
}

// Text that the style lays out on one line and elides as a whole: no line
// or paragraph separators, no control characters, no variant separator.
bool isOneLine(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x9c || u == QChar::LineSeparator
            || u == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

qreal defaultDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 0;
}

} // namespace

bool DisplayTableDelegate::TextKey::operator==(const TextKey &other) const
{
    return font == other.font && width == other.width && height == other.height
            && alignment == other.alignment && elideMode == other.elideMode
            && direction == other.direction && margin == other.margin && wrap == other.wrap
            && text == other.text;
}

uint DisplayTableDelegate::TextKey::hash(uint seed) const
{
    uint h = qHash(text, seed);
    for (const int value :
         { font, width, height, alignment, elideMode, direction, margin, int(wrap) })
        h = h * 31 + uint(value);
    return h;
}

DisplayTableDelegate::DisplayTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent),
      m_texts(kMaxTexts)
{ }

DisplayTableDelegate::~DisplayTableDelegate() = default;

void DisplayTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // The view paints its cells and grid lines with one painter that has
    // no clip of its own; the style's cell drawing saves and restores the
    // painter around its own clip, so this one stays for the grid lines.
    if (!painter->hasClipping()) {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            painter->setClipRect(view->viewport()->rect());
    }
    // What the standard delegate does, with the cell drawn from the cache
    // where that draws the same.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (replay(painter, opt, style)) {
        ++m_replayedCells;
    } else {
        m_shownCells.remove(cellKey(index));
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }
}

bool DisplayTableDelegate::replay(QPainter *painter, const QStyleOptionViewItem &option,
                                  QStyle *style) const
{
    constexpr auto kOwnParts =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if ((option.features & kOwnParts)
        || (option.state & (QStyle::State_Editing | QStyle::State_HasFocus))
        || !option.showDecorationSelected || option.decorationPosition != QStyleOptionViewItem::Left
        || !drawsCommonCells(style) || option.rect.width() <= 0 || option.rect.height() <= 0)
        return false;

    const QWidget *widget = option.widget;
    // The text takes the whole cell but a margin at either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const PreparedText *text = nullptr;
    if (!option.text.isEmpty()) {
        if (option.rect.width() - 2 * margin <= 0)
            return false;
        const TextKey key = textKey(option, margin);
        text = prepared(key);
        if (!text)
            return false;
        if (m_shownCells.size() >= kMaxShownCells)
            m_shownCells.clear();
        const QString shown = text->layout->text();
        m_shownCells.insert(cellKey(option.index),
                            ShownCell{ option.rect, key, shown, shown != key.text });
    } else {
        m_shownCells.remove(cellKey(option.index));
    }

    painter->save();
    painter->setClipRect(option.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    if (text) {
        QPalette::ColorGroup group =
                option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(option.palette.color(group,
                                             option.state & QStyle::State_Selected
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        text->layout->draw(painter, option.rect.topLeft() + text->offset);
    }
    painter->restore();
    return true;
}

DisplayTableDelegate::TextKey DisplayTableDelegate::textKey(const QStyleOptionViewItem &option,
                                                            int margin) const
{
    TextKey key;
    key.text = option.text;
    key.font = fontIndex(option.font);
    key.width = option.rect.width() - 2 * margin;
    key.height = option.rect.height();
    key.alignment = int(option.displayAlignment);
    key.elideMode = int(option.textElideMode);
    key.direction = int(option.direction);
    key.margin = margin;
    key.wrap = option.features.testFlag(QStyleOptionViewItem::WrapText);
    return key;
}

const DisplayTableDelegate::PreparedText *DisplayTableDelegate::prepared(const TextKey &key) const
{
    // Laid-out texts hold the fonts' sizes in pixels of the screen's
    // resolution at the time.
    const qreal dpi = defaultDpi();
    if (dpi != m_dpi) {
        m_texts.clear();
        m_shownCells.clear();
        m_dpi = dpi;
    }
    if (const PreparedText *found = m_texts.object(key))
        return found;
    if (!isOneLine(key.text))
        return nullptr;
    const QFont &font = m_fonts.at(key.font);
    const auto direction = Qt::LayoutDirection(key.direction);
    const auto alignment = Qt::Alignment(key.alignment);

    // The text on one line as wide as the text's room, aligned in it, placed
    // vertically by the height of the whole text, and elided when wider.
    // Text that word wrap breaks into lines is left to the style.
    QTextOption textOption;
    textOption.setWrapMode(key.wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(direction);
    textOption.setAlignment(QStyle::visualAlignment(direction, alignment));
    const auto layOut = [&textOption, &key](const QString &text, const QFont &font) {
        auto layout = std::make_unique<QTextLayout>(text, font);
        // Keeps the shaped glyphs, which drawing would shape anew otherwise.
        layout->setCacheEnabled(true);
        layout->setTextOption(textOption);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(key.width);
        line.setPosition(QPointF(0, 0));
        const bool more = layout->createLine().isValid();
        layout->endLayout();
        if (more)
            layout.reset();
        return layout;
    };

    std::unique_ptr<QTextLayout> layout = layOut(key.text, font);
    if (!layout)
        return nullptr;
    const QRect textRect(key.margin, 0, key.width, key.height);
    const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment,
                                                 layout->boundingRect().size().toSize(), textRect);
    if (layout->lineAt(0).naturalTextWidth() > key.width) {
        const QString elided = QFontMetrics(font).elidedText(
                key.text, Qt::TextElideMode(key.elideMode), key.width, 0);
        layout = layOut(elided, font);
        if (!layout)
            return nullptr;
    }
    auto *text = new PreparedText;
    text->layout = std::move(layout);
    text->offset = QPointF(textRect.x(), layoutRect.top());
    ++m_preparedTexts;
    m_texts.insert(key, text);
    return text;
}

int DisplayTableDelegate::fontIndex(const QFont &font) const
{
    // The cells of a view share the view's font, which compares at once.
    for (int i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts.at(i) == font)
            return i;
    }
    if (m_fonts.size() >= kMaxFonts) {
        m_fonts.clear();
        m_texts.clear();
        m_shownCells.clear();
    }
    m_fonts.append(font);
    return m_fonts.size() - 1;
}

quint64 DisplayTableDelegate::cellKey(const QModelIndex &index)
{
    return (quint64(quint32(index.row())) << 32) | quint32(index.column());
}

bool DisplayTableDelegate::showsAlike(const QModelIndex &index, const QRect &rect,
                                      const QString &text) const
{
    // Another text shows alike only where the cell showed its text elided:
    // shown whole, the old text is not the new one, nor its elided form.
    const auto found = m_shownCells.constFind(cellKey(index));
    if (found == m_shownCells.cend() || !found.value().elided || found.value().rect != rect
        || text.isEmpty())
        return false;
    TextKey key = found.value().key;
    key.text = text;
    // Laid out now, the text is drawn from the cache when the cell paints.
    const PreparedText *prepared = this->prepared(key);
    return prepared && prepared->layout->text() == found.value().shown;
}
