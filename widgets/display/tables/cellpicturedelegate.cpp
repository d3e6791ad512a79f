#include "cellpicturedelegate.h"

#include "cellcanvas.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPaintDevice>
#include <QStyle>
#include <QTransform>

#include <cmath>

namespace {

// The paintings of a look, among the last looks painted, that make its
// picture: a look that comes again soon (the time of a frame in each row of
// the frame) makes one at once, where a look that comes again only
// after many others makes none (a range that a later object happens to
// have), and gets painted by the style once more instead.
constexpr int kSightings = 2;
// The looks whose paintings are counted: about those of a frame.
constexpr int kCountedLooks = 64;
// A generation of pictures holds up to so many, of up to so many bytes.
constexpr int kGenerationPictures = 256;
constexpr qint64 kGenerationBytes = 2 * 1024 * 1024;

uint combined(uint hash, uint value)
{
    return hash ^ (value + 0x9e3779b9u + (hash << 6) + (hash >> 2));
}

// What a cell's picture shows of an item option, but the index (the style
// draws the option, not the model) and the place of the cell.
bool sameOption(const QStyleOptionViewItem &a, const QStyleOptionViewItem &b)
{
    return a.text == b.text && a.rect.size() == b.rect.size() && a.state == b.state
            && a.features == b.features && a.version == b.version && a.type == b.type
            && a.direction == b.direction && a.displayAlignment == b.displayAlignment
            && a.decorationAlignment == b.decorationAlignment
            && a.textElideMode == b.textElideMode && a.decorationPosition == b.decorationPosition
            && a.decorationSize == b.decorationSize
            && a.showDecorationSelected == b.showDecorationSelected
            && a.checkState == b.checkState && a.viewItemPosition == b.viewItemPosition
            && a.widget == b.widget && a.styleObject == b.styleObject
            && a.icon.cacheKey() == b.icon.cacheKey() && a.backgroundBrush == b.backgroundBrush
            && a.palette.currentColorGroup() == b.palette.currentColorGroup()
            && a.palette == b.palette && a.font == b.font && a.fontMetrics == b.fontMetrics
            && a.locale == b.locale;
}

// A brush that paints the same wherever it is painted.
bool isUniform(const QBrush &brush)
{
    return brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
}

bool isUniform(const QPalette &palette)
{
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (!isUniform(palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role))))
                return false;
        }
    }
    return true;
}

bool isWhole(qreal value)
{
    return value == std::round(value);
}

qint64 bytesOf(const QPixmap &picture)
{
    return qint64(picture.width()) * picture.height() * ((picture.depth() + 7) / 8);
}

} // namespace

bool CellPictureDelegate::Look::operator==(const Look &other) const
{
    return hash == other.hash && sameOption(item, other.item) && sameOption(option, other.option)
            && beneath == other.beneath && style == other.style
            && pixelRatio == other.pixelRatio && pen == other.pen && brush == other.brush
            && font == other.font && background == other.background
            && backgroundMode == other.backgroundMode
            && layoutDirection == other.layoutDirection && renderHints == other.renderHints;
}

uint qHash(const CellPictureDelegate::Look &look, uint seed)
{
    return look.hash ^ seed;
}

CellPictureDelegate::CellPictureDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_canvas(new CellCanvas(view))
{
    // A new style may come where the old one was.
    view->installEventFilter(this);
}

CellPictureDelegate::~CellPictureDelegate() = default;

void CellPictureDelegate::setKeepsPictures(bool value)
{
    m_keepsPictures = value;
    if (!value)
        forgetPictures();
}

void CellPictureDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!m_keepsPictures || !drawsLikeTheView(painter, option)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Look look = lookOf(painter, option, index);
    const QPixmap kept = keptPicture(look);
    if (!kept.isNull()) {
        painter->drawPixmap(option.rect.topLeft(), kept);
        return;
    }
    // The picture of a brush of a pattern or a gradient would change with
    // the cell's place.
    if (!seenAgain(look) || !isUniform(look.pen.brush()) || !isUniform(look.brush)
        || !isUniform(look.background) || !isUniform(look.item.backgroundBrush)
        || !isUniform(look.option.backgroundBrush) || !isUniform(look.option.palette)
        || !isUniform(look.item.palette)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QPixmap picture = pictureOf(look, index);
    keep(look, picture);
    painter->drawPixmap(option.rect.topLeft(), picture);
}

bool CellPictureDelegate::drawsLikeTheView(const QPainter *painter,
                                           const QStyleOptionViewItem &option) const
{
    // The view's own painting, its viewport filled beneath the cells with
    // an opaque colour.
    if (option.widget != m_view || !m_canvas || option.rect.isEmpty())
        return false;
    // Cells in their plain state only: styles mark the selection, the focus
    // and the mouse with shapes of their own (rounded, antialiased frames),
    // whose pixels may come out a little otherwise elsewhere (rounding of
    // their curves), where text and fills come out the same.
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver))
        return false;
    const QWidget *viewport = m_view->viewport();
    if (!viewport->autoFillBackground() || viewport->testAttribute(Qt::WA_OpaquePaintEvent)
        || viewport->testAttribute(Qt::WA_NoSystemBackground))
        return false;
    const QBrush &beneath = viewport->palette().brush(viewport->backgroundRole());
    if (beneath.style() != Qt::SolidPattern || !beneath.isOpaque())
        return false;
    // A painter that only moves what it paints, by whole pixels of the
    // device, and paints it as it is.
    const QTransform &transform = painter->worldTransform();
    const qreal ratio = painter->device()->devicePixelRatioF();
    return transform.type() <= QTransform::TxTranslate && isWhole(transform.dx())
            && isWhole(transform.dy()) && painter->opacity() == 1.0
            && painter->compositionMode() == QPainter::CompositionMode_SourceOver
            && isWhole(ratio) && ratio == m_canvas->devicePixelRatioF()
            && painter->device()->logicalDpiX() == m_canvas->logicalDpiX()
            && painter->device()->logicalDpiY() == m_canvas->logicalDpiY();
}

CellPictureDelegate::Look CellPictureDelegate::lookOf(const QPainter *painter,
                                                      const QStyleOptionViewItem &option,
                                                      const QModelIndex &index) const
{
    Look look;
    look.option = option;
    look.item = option;
    initStyleOption(&look.item, index);
    const QWidget *viewport = m_view->viewport();
    look.beneath = viewport->palette().brush(viewport->backgroundRole());
    look.style = m_view->style();
    look.pixelRatio = painter->device()->devicePixelRatioF();
    look.pen = painter->pen();
    look.brush = painter->brush();
    look.font = painter->font();
    look.background = painter->background();
    look.backgroundMode = painter->backgroundMode();
    look.layoutDirection = painter->layoutDirection();
    look.renderHints = painter->renderHints();
    // Computed once: every look is looked up in a few hashes.
    const QStyleOptionViewItem &item = look.item;
    uint hash = qHash(item.text);
    hash = combined(hash, qHash(item.rect.width()));
    hash = combined(hash, qHash(item.rect.height()));
    hash = combined(hash, uint(item.state));
    hash = combined(hash, uint(item.features));
    hash = combined(hash, item.backgroundBrush.color().rgba());
    hash = combined(hash, item.palette.color(QPalette::Text).rgba());
    look.hash = hash;
    return look;
}

QPixmap CellPictureDelegate::keptPicture(const Look &look) const
{
    const auto recent = m_recent.constFind(look);
    if (recent != m_recent.cend())
        return recent.value();
    const auto older = m_older.constFind(look);
    if (older == m_older.cend())
        return QPixmap();
    // Painted again: kept on with the recent ones.
    const QPixmap picture = older.value();
    m_older.erase(older);
    keep(look, picture);
    return picture;
}

bool CellPictureDelegate::seenAgain(const Look &look) const
{
    if (m_sightings.size() >= kCountedLooks)
        m_sightings.clear();
    int &sightings = m_sightings[look.hash];
    return ++sightings >= kSightings;
}

QPixmap CellPictureDelegate::pictureOf(const Look &look, const QModelIndex &index) const
{
    QPixmap picture(look.option.rect.size() * look.pixelRatio);
    picture.setDevicePixelRatio(look.pixelRatio);
    QStyleOptionViewItem option = look.option;
    option.rect.moveTopLeft(QPoint());
    m_canvas->paintInto(&picture, [&](QPainter *painter) {
        painter->setPen(look.pen);
        painter->setBrush(look.brush);
        painter->setFont(look.font);
        painter->setBackground(look.background);
        painter->setBackgroundMode(look.backgroundMode);
        painter->setLayoutDirection(look.layoutDirection);
        painter->setRenderHints(painter->renderHints(), false);
        painter->setRenderHints(look.renderHints, true);
        // What lies beneath the cell as the view paints it: the viewport's
        // background, and the row's panel.
        painter->fillRect(option.rect, look.beneath);
        look.style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, painter, m_view);
        QStyledItemDelegate::paint(painter, option, index);
    });
    return picture;
}

void CellPictureDelegate::keep(const Look &look, const QPixmap &picture) const
{
    if (m_recent.size() >= kGenerationPictures || m_recentBytes >= kGenerationBytes) {
        m_older.swap(m_recent);
        m_recent.clear();
        m_recentBytes = 0;
    }
    m_recent.insert(look, picture);
    m_recentBytes += bytesOf(picture);
}

void CellPictureDelegate::forgetPictures() const
{
    m_recent.clear();
    m_older.clear();
    m_recentBytes = 0;
    m_sightings.clear();
}

bool CellPictureDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The view's events are not an editor's.
    if (watched != m_view)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::StyleChange)
        forgetPictures();
    return false;
}
