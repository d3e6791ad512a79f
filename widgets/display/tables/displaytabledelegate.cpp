#include "displaytabledelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommonStyle>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRawFont>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTextOption>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

// The styles whose item view cell is the common style's, drawn step by step
// below; their own parts (margins) are asked of them. Their item view
// panels (a cell's background, a row's) are the common style's too, drawn
// here without the style's own set-up for its other parts; null for the
// other styles.
const QCommonStyle *commonCells(const QStyle *style)
{
    const char *name = style->metaObject()->className();
    if (qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0)
        return static_cast<const QCommonStyle *>(style);
    return nullptr;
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

// The parts of a cell that the delegate leaves to the style.
constexpr auto kOwnParts =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;

// A glyph draws within its bounds, and its edges, antialiased at its place
// between pixels, a pixel beyond.
constexpr int kGlyphEdge = 1;

// The pixels a glyph at place may draw in: none for a glyph without
// bounds.
QRect glyphReach(const QRawFont &font, quint32 glyph, const QPointF &place)
{
    const QRectF bounds = font.boundingRect(glyph).translated(place);
    if (bounds.isEmpty())
        return QRect();
    const int left = int(std::floor(bounds.left())) - kGlyphEdge;
    const int top = int(std::floor(bounds.top())) - kGlyphEdge;
    const int right = int(std::ceil(bounds.right())) + kGlyphEdge;
    const int bottom = int(std::ceil(bounds.bottom())) + kGlyphEdge;
    return QRect(left, top, right - left, bottom - top);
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
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    drawCell(painter, opt, nullptr);
}

void DisplayTableDelegate::drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QRect *part) const
{
    // What the standard delegate does, with the cell drawn from the cache
    // where that draws the same.
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (replay(painter, option, style, part)) {
        ++m_replayedCells;
    } else {
        forgetCell(option.index);
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
    }
}

bool DisplayTableDelegate::paintCells(QTableView *view, const QStyleOptionViewItem &viewOption,
                                      const QRegion &region) const
{
    QWidget *viewport = view->viewport();
    const QHeaderView *rows = view->verticalHeader();
    const QHeaderView *columns = view->horizontalHeader();
    QAbstractItemModel *model = view->model();
    const QCommonStyle *common = commonCells(view->style());
    if (region.isEmpty() || !model || !common || view->isRightToLeft()
        || view->alternatingRowColors() || rows->count() == 0 || columns->count() == 0
        || rows->sectionsHidden() || columns->sectionsHidden())
        return false;

    // The cells, as the view draws them, and the bounds of their parts of
    // the region, as the view finds them: the region's rectangles cut at
    // the end of the last row and column. The cell under the mouse may be
    // drawn hovered, which changes nothing of a plain cell in the common
    // styles: a cell with a check box or an icon is left to the view.
    struct Cell
    {
        Cell(const QRect &part, const QStyleOptionViewItem &option) : part(part), option(option) { }
        QRect part;
        QStyleOptionViewItem option;
    };
    std::vector<Cell> cells;
    // An option is copied once: a cell of the region's rectangles at most.
    cells.reserve(size_t(region.rectCount()));
    const int gridSize = view->showGrid() ? 1 : 0;
    const int lastX = columns->length() - columns->offset() - 1;
    const int lastY = rows->length() - rows->offset() - 1;
    // The view paints only the cells in view (a region to render may reach
    // beyond).
    const int firstRow = std::max(rows->visualIndexAt(0), 0);
    const int lastRow = rows->visualIndexAt(rows->height());
    const int firstColumn = std::max(columns->visualIndexAt(0), 0);
    const int lastColumn = columns->visualIndexAt(columns->width());
    const QModelIndex root = view->rootIndex();
    const QItemSelectionModel *selection = view->selectionModel();
    const QModelIndex current = view->currentIndex();
    const bool focused = (view->hasFocus() || viewport->hasFocus()) && current.isValid();
    for (QRect part : region) {
        part.setRight(std::min(part.right(), lastX));
        part.setBottom(std::min(part.bottom(), lastY));
        if (!part.isValid())
            continue;
        const int visualRow = rows->visualIndexAt(part.top());
        const int visualColumn = columns->visualIndexAt(part.left());
        if (visualRow < 0 || visualColumn < 0)
            return false;
        if (visualRow < firstRow || (lastRow >= 0 && visualRow > lastRow)
            || visualColumn < firstColumn || (lastColumn >= 0 && visualColumn > lastColumn))
            continue;
        const int row = rows->logicalIndex(visualRow);
        const int column = columns->logicalIndex(visualColumn);
        const QRect rect(view->columnViewportPosition(column), view->rowViewportPosition(row),
                         view->columnWidth(column) - gridSize, view->rowHeight(row) - gridSize);
        if (!rect.contains(part))
            return false;
        const QModelIndex index = model->index(row, column, root);
        if (!index.isValid())
            continue;
        const auto found = std::find_if(cells.begin(), cells.end(), [&index](const Cell &cell) {
            return cell.option.index == index;
        });
        if (found != cells.end()) {
            found->part |= part;
            continue;
        }
        if (view->itemDelegate(index) != this)
            return false;
        cells.emplace_back(part, viewOption);
        QStyleOptionViewItem &option = cells.back().option;
        option.rect = rect;
        if (selection && selection->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (option.state & QStyle::State_Enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(model->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        // The row's panel, drawn with the cell's option, draws none of what
        // the delegate adds to it (the item's data).
        initStyleOption(&option, index);
        if (option.features & kOwnParts)
            return false;
    }

    // The painter clipped to the region only: a cell's drawing stays in the
    // cell.
    QPainter painter(viewport);
    for (const Cell &cell : qAsConst(cells)) {
        common->QCommonStyle::drawPrimitive(QStyle::PE_PanelItemViewRow, &cell.option, &painter,
                                            view);
        drawCell(&painter, cell.option, &cell.part);
    }
    return true;
}

bool DisplayTableDelegate::replay(QPainter *painter, const QStyleOptionViewItem &option,
                                  QStyle *style, const QRect *part) const
{
    const QCommonStyle *common = commonCells(style);
    if ((option.features & kOwnParts)
        || (option.state & (QStyle::State_Editing | QStyle::State_HasFocus))
        || !option.showDecorationSelected || option.decorationPosition != QStyleOptionViewItem::Left
        || !common || option.rect.width() <= 0 || option.rect.height() <= 0)
        return false;

    const QWidget *widget = option.widget;
    // The text takes the whole cell but a margin at either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    SharedText shared;
    if (!option.text.isEmpty()) {
        if (option.rect.width() - 2 * margin <= 0)
            return false;
        // The cell's texts were laid out at the resolution of the cache's
        // texts, with its fonts: both are checked before they are taken.
        followResolution();
        const TextKey key = textKey(option, margin);
        ShownCell *cell = shownCell(option.index, false);
        if (cell && cell->next && cell->next->key == key)
            shared = cell->next;
        else if (cell && cell->text && cell->text->key == key)
            shared = cell->text;
        else
            shared = prepared(key);
        if (!shared)
            return false;
        if ((cell = shownCell(option.index, true))) {
            cell->rect = option.rect;
            cell->text = shared;
            cell->next.reset();
        }
    } else {
        forgetCell(option.index);
    }
    const PreparedText *text = shared.get();

    // The style clips the cell's drawing to the cell, and restores the
    // painter after it. Its panels fill the cell, or a part of it; for a
    // region within the cell, the glyphs that may draw in the cell's part
    // of it need no clip, where they all draw within the cell.
    if (!part) {
        painter->save();
        painter->setClipRect(option.rect);
    }
    common->QCommonStyle::drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    if (text) {
        QPalette::ColorGroup group =
                option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        setTextPen(painter, option.palette.color(group,
                                                 option.state & QStyle::State_Selected
                                                         ? QPalette::HighlightedText
                                                         : QPalette::Text));
        const QPointF origin = option.rect.topLeft() + text->offset;
        if (!part) {
            drawText(painter, origin, *text);
        } else if (text->layout || !option.rect.contains(text->reach.translated(option.rect.topLeft()))) {
            painter->save();
            painter->setClipRect(option.rect);
            drawText(painter, origin, *text);
            painter->restore();
        } else {
            drawGlyphs(painter, origin, *text, part->translated(-option.rect.topLeft()));
        }
    }
    if (!part)
        painter->restore();
    return true;
}

void DisplayTableDelegate::drawText(QPainter *painter, const QPointF &origin,
                                    const PreparedText &text)
{
    if (text.layout)
        text.layout->draw(painter, origin);
    else
        painter->drawGlyphRun(origin, text.glyphs.glyphs);
}

void DisplayTableDelegate::drawGlyphs(QPainter *painter, const QPointF &origin,
                                      const PreparedText &text, const QRect &part) const
{
    // The run of glyphs from the first to the last that may draw in part.
    if (!part.intersects(text.reach))
        return;
    int first = -1;
    int last = -1;
    for (int i = 0; i < text.reaches.size(); ++i) {
        const PreparedText::Reach &reach = text.reaches.at(i);
        if (reach.left <= part.right() && reach.right > part.left()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return;
    if (first == 0 && last == text.reaches.size() - 1) {
        painter->drawGlyphRun(origin, text.glyphs.glyphs);
        return;
    }
    // A run draws its glyphs in its font, with its decorations.
    const QGlyphRun &glyphs = text.glyphs.glyphs;
    if (m_partRun.flags() != glyphs.flags() || !(m_partRun.rawFont() == glyphs.rawFont())) {
        m_partRun = QGlyphRun();
        m_partRun.setRawFont(glyphs.rawFont());
        m_partRun.setFlags(glyphs.flags());
    }
    m_partRun.setRawData(text.glyphIndexes.constData() + first,
                         text.positions.constData() + first, last - first + 1);
    painter->drawGlyphRun(origin, m_partRun);
}

void DisplayTableDelegate::setTextPen(QPainter *painter, const QColor &color) const
{
    // As QPainter::setPen(color) sets it.
    const QColor penColor = color.isValid() ? color : QColor(Qt::black);
    if (m_textPen.color() != penColor)
        m_textPen = QPen(penColor);
    painter->setPen(m_textPen);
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

void DisplayTableDelegate::followResolution() const
{
    // Laid-out texts hold the fonts' sizes in pixels of the screen's
    // resolution at the time.
    const qreal dpi = defaultDpi();
    if (dpi != m_dpi) {
        clearTexts();
        m_dpi = dpi;
    }
}

DisplayTableDelegate::SharedText DisplayTableDelegate::prepared(const TextKey &key) const
{
    followResolution();
    if (const SharedText *found = m_texts.object(key))
        return *found;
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
    auto fromGlyphs = std::make_shared<PreparedText>();
    if (prepareFromGlyphs(key, textOption, fromGlyphs.get())) {
        ++m_preparedTexts;
        ++m_glyphTexts;
        fromGlyphs->key = key;
        SharedText text = std::move(fromGlyphs);
        m_texts.insert(key, new SharedText(text));
        return text;
    }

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
    auto text = std::make_shared<PreparedText>();
    text->key = key;
    text->layout = std::move(layout);
    text->shown = text->layout->text();
    text->offset = QPointF(textRect.x(), layoutRect.top());
    ++m_preparedTexts;
    m_texts.insert(key, new SharedText(text));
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
        clearTexts();
    }
    m_fonts.append(font);
    return m_fonts.size() - 1;
}

DisplayTableDelegate::ShownCell *DisplayTableDelegate::shownCell(const QModelIndex &index,
                                                                  bool make) const
{
    const int row = index.row();
    const int column = index.column();
    if (row < 0 || column < 0)
        return nullptr;
    if (column >= m_cellColumns) {
        // Laid out again for the model's columns.
        if (!make)
            return nullptr;
        m_shownCells.clear();
        m_cellColumns = std::max(column + 1, index.model()->columnCount(index.parent()));
    }
    if (row >= kMaxShownCells / m_cellColumns)
        return nullptr;
    const size_t at = size_t(row) * size_t(m_cellColumns) + size_t(column);
    if (at >= m_shownCells.size()) {
        if (!make)
            return nullptr;
        m_shownCells.resize(at + 1);
    }
    return &m_shownCells[at];
}

void DisplayTableDelegate::forgetCell(const QModelIndex &index) const
{
    if (ShownCell *cell = shownCell(index, false))
        *cell = ShownCell();
}

QRect DisplayTableDelegate::changedPart(const QModelIndex &index, const QRect &rect,
                                        const QString &text) const
{
    const ShownCell *cell = shownCell(index, false);
    if (!cell || !cell->text || cell->rect != rect || text.isEmpty())
        return rect;
    // Kept apart: laying the text out may clear the cells.
    const SharedText before = cell->text;
    TextKey key = before->key;
    key.text = text;
    // Laid out now, the text is drawn from the cell when it paints.
    const SharedText after = prepared(key);
    if (!after)
        return rect;
    if (ShownCell *again = shownCell(index, false); again && again->text == before)
        again->next = after;
    if (after->shown == before->shown)
        return QRect();
    const QGlyphRun &beforeRun = before->glyphs.glyphs;
    const QGlyphRun &afterRun = after->glyphs.glyphs;
    if (before->layout || after->layout || before->glyphIndexes.isEmpty()
        || after->glyphIndexes.isEmpty() || beforeRun.flags() != afterRun.flags()
        || !(beforeRun.rawFont() == afterRun.rawFont()))
        return rect;

    // A glyph drawn at the same place as before draws the same pixels; the
    // others draw within their reach (kept from the cell's left).
    const QPointF &beforeOffset = before->offset;
    const QPointF &afterOffset = after->offset;
    int left = 0;
    int right = 0;
    const auto take = [&left, &right](const PreparedText::Reach &reach) {
        if (reach.right <= reach.left)
            return;
        if (right <= left) {
            left = reach.left;
            right = reach.right;
        } else {
            left = std::min(left, reach.left);
            right = std::max(right, reach.right);
        }
    };
    const int beforeCount = before->glyphIndexes.size();
    const int afterCount = after->glyphIndexes.size();
    const quint32 *beforeGlyphs = before->glyphIndexes.constData();
    const quint32 *afterGlyphs = after->glyphIndexes.constData();
    const QPointF *beforePlaces = before->positions.constData();
    const QPointF *afterPlaces = after->positions.constData();
    const int count = std::max(beforeCount, afterCount);
    for (int i = 0; i < count; ++i) {
        const bool wasThere = i < beforeCount;
        const bool isThere = i < afterCount;
        if (wasThere && isThere && beforeGlyphs[i] == afterGlyphs[i]) {
            const QPointF beforePlace = beforeOffset + beforePlaces[i];
            const QPointF afterPlace = afterOffset + afterPlaces[i];
            if (beforePlace.x() == afterPlace.x() && beforePlace.y() == afterPlace.y())
                continue;
        }
        if (wasThere)
            take(before->reaches[i]);
        if (isThere)
            take(after->reaches[i]);
    }
    if (right <= left)
        return QRect();
    // Rows that neither text draws in keep their pixels.
    const QRect rows = before->reach | after->reach;
    return rect
            & QRect(rect.left() + left, rect.top() + rows.top(), right - left, rows.height());
}

void DisplayTableDelegate::clearTexts() const
{
    m_texts.clear();
    m_shownCells.clear();
    m_glyphLayouts.clear();
    m_elidedPatterns.clear();
    m_sizeHints.clear();
}

GlyphTextLayout &DisplayTableDelegate::glyphLayout(int font, const QTextOption &option) const
{
    for (const GlyphLayoutEntry &entry : m_glyphLayouts) {
        if (entry.font == font && entry.alignment == int(option.alignment())
            && entry.direction == int(option.textDirection())
            && entry.wrap == int(option.wrapMode()))
            return *entry.layout;
    }
    GlyphLayoutEntry entry;
    entry.font = font;
    entry.alignment = int(option.alignment());
    entry.direction = int(option.textDirection());
    entry.wrap = int(option.wrapMode());
    entry.layout = std::make_unique<GlyphTextLayout>(m_fonts.at(font), option);
    m_glyphLayouts.push_back(std::move(entry));
    return *m_glyphLayouts.back().layout;
}

bool DisplayTableDelegate::prepareFromGlyphs(const TextKey &key, const QTextOption &option,
                                             PreparedText *text) const
{
    // As prepared lays the text out with Qt, from the glyphs' layout.
    GlyphTextLayout &glyphs = glyphLayout(key.font, option);
    GlyphTextLayout::Line line;
    if (!glyphs.layOut(key.text, key.width, &line))
        return false;
    const QRect textRect(key.margin, 0, key.width, key.height);
    const QRect layoutRect =
            QStyle::alignedRect(Qt::LayoutDirectionAuto, Qt::Alignment(key.alignment),
                                line.boundingRect.size().toSize(), textRect);
    text->shown = key.text;
    if (line.naturalTextWidth > key.width) {
        text->shown = elidedFromPattern(glyphs, key);
        if (text->shown.isNull() || !glyphs.layOut(text->shown, key.width, &line))
            return false;
    }
    text->glyphs = line;
    text->offset = QPointF(textRect.x(), layoutRect.top());
    const QRawFont font = line.glyphs.rawFont();
    text->glyphIndexes = line.glyphs.glyphIndexes();
    text->positions = line.glyphs.positions();
    const QVector<quint32> &indexes = text->glyphIndexes;
    const QVector<QPointF> &positions = text->positions;
    for (int i = 0; i < indexes.size(); ++i) {
        const QRect reach = glyphReach(font, indexes.at(i), text->offset + positions.at(i));
        text->reaches.append(reach.isEmpty() ? PreparedText::Reach{ 0, 0 }
                                             : PreparedText::Reach{ reach.left(), reach.right() + 1 });
        text->reach |= reach;
    }
    return true;
}

QString DisplayTableDelegate::elidedFromPattern(GlyphTextLayout &glyphs, const TextKey &key) const
{
    // The text elided at the right keeps as many characters as its pattern
    // elided does, the characters being as wide, then the same ellipsis.
    if (key.elideMode != Qt::ElideRight)
        return QString();
    TextKey patternKey = key;
    patternKey.text = glyphs.pattern(key.text);
    if (patternKey.text.isNull())
        return QString();
    auto found = m_elidedPatterns.constFind(patternKey);
    if (found == m_elidedPatterns.cend()) {
        if (m_elidedPatterns.size() >= kMaxTexts)
            m_elidedPatterns.clear();
        found = m_elidedPatterns.insert(
                patternKey,
                QFontMetrics(m_fonts.at(key.font))
                        .elidedText(patternKey.text, Qt::ElideRight, key.width, 0));
    }
    const QString &elided = found.value();
    if (elided == patternKey.text)
        return key.text;
    for (const QString &ellipsis : { QStringLiteral("\u2026"), QStringLiteral("...") }) {
        const int kept = elided.size() - ellipsis.size();
        if (kept >= 0 && elided.endsWith(ellipsis) && kept <= patternKey.text.size()
            && QStringRef(&elided, 0, kept) == QStringRef(&patternKey.text, 0, kept))
            return key.text.left(kept) + ellipsis;
    }
    return QString();
}

bool DisplayTableDelegate::laysOutAlike(const QFont &font, const QString &a, const QString &b) const
{
    // As sizeHint tells texts apart.
    if (!isOneLine(a) || !isOneLine(b))
        return false;
    QTextOption textOption;
    textOption.setTextDirection(Qt::LeftToRight);
    return glyphLayout(fontIndex(font), textOption).laysOutAlike(a, b);
}

QSize DisplayTableDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (index.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The style measures a plain text cell by its text's layout alone, in
    // the cell's width when it wraps.
    SizeKey key;
    if (!(opt.features & kOwnParts) && commonCells(style) && isOneLine(opt.text)) {
        QTextOption textOption;
        textOption.setTextDirection(Qt::LeftToRight);
        key.font = fontIndex(opt.font);
        key.pattern = opt.text.isEmpty() ? QStringLiteral("")
                                         : glyphLayout(key.font, textOption).pattern(opt.text);
        key.features = int(opt.features);
        key.width = opt.features.testFlag(QStyleOptionViewItem::WrapText) ? opt.rect.width() : -1;
        key.direction = int(opt.direction);
        key.style = style;
        const auto found = m_sizeHints.constFind(key);
        if (!key.pattern.isNull() && found != m_sizeHints.cend())
            return found.value();
    }
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    ++m_measuredSizeHints;
    if (!key.pattern.isNull()) {
        if (m_sizeHints.size() >= kMaxSizeHints)
            m_sizeHints.clear();
        m_sizeHints.insert(key, size);
    }
    return size;
}
