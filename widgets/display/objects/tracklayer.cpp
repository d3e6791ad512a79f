/*
 * Keeps an ARGB picture of up to kMaxTracks polylines, with square marks at their points, and
 * updates it pixel by pixel as tracks grow at the back, lose points at the front, change colour or
 * change draw order. Each track takes a slot. Its line is cut into pieces, one for each inner
 * point plus a tail and a head; these are rasterised into runs in a scratch image and shared by
 * form through a table of counted shapes. Runs and marks raise or lower per-pixel counts in the
 * track's tiles; when a count passes zero, the slot's covered bit flips and the pixel becomes
 * dirty. setTrack is called for each track, then update() draws the missing pieces, finds the
 * pixels a reorder exposes and repaints each dirty pixel in the colour of the latest track
 * covering it.
 */
#include "tracklayer.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Room around a piece's points that its pixels can reach: the pen's half width, the cap's
// extension and a pixel for the rounding.
constexpr int kPieceMargin = 3;
// Beyond the picture, a piece is drawn clipped this far out: its pixels in the picture are
// those of the whole piece.
constexpr int kClipMargin = 2;
// The scratch image's least size; drawRequests widens it to the picture's reach and makes it
// taller for a single piece higher than this.
constexpr int kScratchWidth = 1024;
constexpr int kScratchHeight = 256;
// Blank pixels between cells, so that reading one cell's rows never runs into a neighbour's
// pixels.
constexpr int kCellGap = 1;
// Changes of more points than this in one call make the track anew.
constexpr qint64 kMostStepsInPlace = 256;
// The table of shapes starts afresh when full. Longer pieces are rare (an object that jumps)
// and seldom repeat.
constexpr int kShapeSlots = 2 * TrackLayer::kKeptForms;
// How many top bits of the hashed key pick a slot in the shape table.
constexpr int kShapeSlotBits = 13;
static_assert(kShapeSlots == 1 << kShapeSlotBits, "the table's slots are a power of two");
// Points further out than this never reach the picture: their pieces are not kept by form.
constexpr int kFar = 1 << 24;

int floorToInt(qreal value)
{
    return int(std::floor(value));
}

int ceilToInt(qreal value)
{
    return int(std::ceil(value));
}

// The point one pixel (half the line's width) beyond a point, away from the step to its
// neighbour, relative to the point: where the line's square cap ends.
QPointF beyond(const QPointF &step)
{
    // The step's length scales it to half the line width and reverses it; for a line width of 2, a
    // step of (3, 4) gives (-0.6, -0.8).
    const qreal length = std::sqrt(step.x() * step.x() + step.y() * step.y());
    const qreal half = TrackLayer::kLineWidth / 2.0;
    return QPointF(-step.x() / length * half, -step.y() / length * half);
}

bool isNear(const QPoint &point)
{
    // Both coordinates must lie strictly inside ±kFar; request() sends a piece about any other
    // point down the absolute path.
    return point.x() > -kFar && point.x() < kFar && point.y() > -kFar && point.y() < kFar;
}

// A step of a piece's form, as a byte of its key, or -1 when it is too long to be kept.
int stepByte(qint64 step)
{
    // A kept step is offset by 128 to fit a byte: a step of -5 becomes 123 and a step of 0 becomes
    // 128.
    return step >= -TrackLayer::kMostKeptStep && step <= TrackLayer::kMostKeptStep ? int(step + 128) : -1;
}

} // namespace

// No slot has a rank or a track id until setTrack and update hand them out.
TrackLayer::TrackLayer()
{
    m_rank.fill(kNoSlot);
    m_slotIds.fill(-1);
}

TrackLayer::~TrackLayer()
{
    // The tracks go first so that their ShapeUses release the shapes; clearShapes then deletes
    // each cached shape left with no uses.
    for (auto &track : m_tracks)
        track.reset();
    clearShapes();
}

// A counted handle on a Shape. Each live handle adds one to uses. The last handle deletes the
// shape unless the table still holds it; clearShapes deletes the cached shapes that have no uses.
TrackLayer::ShapeUse::ShapeUse(Shape *shape)
    : m_shape(shape)
{
    if (m_shape)
        ++m_shape->uses;
}

TrackLayer::ShapeUse::ShapeUse(const ShapeUse &other)
    : ShapeUse(other.m_shape)
{ }

TrackLayer::ShapeUse::ShapeUse(ShapeUse &&other) noexcept
    : m_shape(std::exchange(other.m_shape, nullptr))
{ }

// Copy-and-swap: the parameter takes over the old shape and releases it when it goes out of scope.
TrackLayer::ShapeUse &TrackLayer::ShapeUse::operator=(ShapeUse other) noexcept
{
    std::swap(m_shape, other.m_shape);
    return *this;
}

TrackLayer::ShapeUse::~ShapeUse()
{
    reset();
}

void TrackLayer::ShapeUse::reset()
{
    // A shape the table still holds outlives its last use, so the next piece of the same form can
    // reuse it.
    if (m_shape && --m_shape->uses == 0 && !m_shape->cached)
        delete m_shape;
    m_shape = nullptr;
}

size_t TrackLayer::slotOf(const QPoint &point, size_t capacity)
{
    // x and y are packed as 32 bits each. The multiplied key's bits from 32 up, masked by the
    // capacity, give the home slot, so the capacity must be a power of two.
    const quint64 key = (quint64(quint32(point.x())) << 32) | quint32(point.y());
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
}

int TrackLayer::occurrences(const Track &track, const QPoint &point)
{
    const size_t capacity = track.occurrences.size();
    if (!capacity)
        return 0;
    // Linear probing. An empty slot (count 0) ends the run, so the point is absent and 0 is
    // returned. addOccurrences keeps the table at most half full, so an empty slot is always
    // reached.
    for (size_t slot = slotOf(point, capacity);; slot = (slot + 1) & (capacity - 1)) {
        const PointCount &entry = track.occurrences[slot];
        if (!entry.count || entry.point == point)
            return entry.count;
    }
}

int TrackLayer::addOccurrences(Track &track, const QPoint &point, int delta)
{
    std::vector<PointCount> &table = track.occurrences;
    // The table grows before any change once one more distinct point would fill more than half of
    // it: with 16 slots the 8th distinct point still fits (8 × 2 = 16), while the 9th doubles the
    // table to 32.
    if (size_t(track.distinct + 1) * 2 > table.size()) {
        // Twice the room, every point in its new slot.
        std::vector<PointCount> old(std::max<size_t>(16, table.size() * 2));
        // The swap leaves the new, empty table in place and the old entries in old, which are then
        // rehashed into it.
        old.swap(table);
        for (const PointCount &entry : old) {
            if (!entry.count)
                continue;
            size_t slot = slotOf(entry.point, table.size());
            while (table[slot].count)
                slot = (slot + 1) & (table.size() - 1);
            table[slot] = entry;
        }
    }
    const size_t mask = table.size() - 1;
    size_t slot = slotOf(point, table.size());
    // Stops at the point's own slot or at the empty slot that ends its run.
    while (table[slot].count && table[slot].point != point)
        slot = (slot + 1) & mask;
    PointCount &entry = table[slot];
    const int before = entry.count;
    // Counts never drop below zero; the caller gets the count from before the change.
    const int now = std::max(before + delta, 0);
    if (now > 0) {
        if (!before)
            ++track.distinct;
        entry = PointCount{ point, now };
        return before;
    }
    // Taking away a point that is not there changes nothing.
    if (!before)
        return before;
    // The slot goes free: the points after it in its run move back where their probes find
    // them.
    --track.distinct;
    // Backward-shift deletion, with no tombstones. A later entry of the run whose home is not
    // cyclically in (hole, next] could no longer be reached across the hole, so it moves into the
    // hole. For example, with hole 5 and an entry in slot 6 whose home is 5, the entry moves to 5
    // and slot 6 becomes the hole.
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; table[next].count; next = (next + 1) & mask) {
        const size_t home = slotOf(table[next].point, table.size());
        // Whether home lies cyclically in (hole, next]: then the entry stays.
        const bool stays = hole <= next ? (home > hole && home <= next)
                                        : (home > hole || home <= next);
        if (!stays) {
            table[hole] = table[next];
            hole = next;
        }
    }
    table[hole] = PointCount();
    return before;
}

QPen TrackLayer::linePen(const QColor &color)
{
    // Square caps and bevel joins, at the layer's line width.
    return QPen(QBrush(color), kLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Draws a whole track straight onto a painter, apart from the tile machinery: the line first, then
// filled marks.
void TrackLayer::drawTrack(QPainter &painter, const QPolygon &track, const QColor &color)
{
    if (track.size() < 2)
        return;
    painter.setBrush(color);
    painter.setPen(linePen(color));
    painter.drawPolyline(track);
    // The 3 x 3 squares with their 1-px frames, as the filled blocks they cover; a point
    // that comes again is covered once.
    const QPoint last = track.last();
    QVector<QRect> marks;
    marks.reserve(track.size());
    // Starting from the last point skips a first point equal to it. The loop then skips the last
    // point itself and each immediate repeat, matching the layer's rule that every point but the
    // last has a mark.
    QPoint previous = last;
    for (const QPoint &point : track) {
        if (point == last || point == previous)
            continue;
        previous = point;
        marks.append(QRect(point.x() - kMarkOffset, point.y() - kMarkOffset, kMarkSize,
                           kMarkSize));
    }
    // With no pen, each mark is exactly kMarkSize pixels across, filled by the brush alone.
    painter.setPen(Qt::NoPen);
    painter.drawRects(marks);
}

void TrackLayer::setSize(const QSize &size)
{
    // The same size with an existing picture keeps everything; any other call starts over with no
    // tracks.
    if (size == m_size && !m_picture.isNull())
        return;
    m_size = size.isValid() ? size : QSize();
    // A partial tile at the right or bottom edge counts as a whole one.
    m_tilesX = (m_size.width() + kTileSide - 1) / kTileSide;
    m_tilesY = (m_size.height() + kTileSide - 1) / kTileSide;
    const size_t tiles = size_t(m_tilesX * m_tilesY);
    // kTileWords covered words for every slot of every tile, stored contiguously per tile.
    m_covered.assign(tiles * kMaxTracks * kTileWords, 0);
    m_tileDirty.assign(tiles, 0);
    m_tileSlots.assign(size_t(m_tilesX * m_tilesY), 0);
    m_dirtyBits.assign(tiles * kTilePixels / 64, 0);
    m_changedTiles.assign(size_t(m_tilesX * m_tilesY), 0);
    m_picture = m_size.isEmpty() ? QImage()
                                 : QImage(m_size, QImage::Format_ARGB32_Premultiplied);
    // The picture grown by kClipMargin on each side; pieces are clipped to this, not to the
    // picture.
    m_reach = QRect(QPoint(0, 0), m_size)
                      .adjusted(-kClipMargin, -kClipMargin, kClipMargin, kClipMargin);
    clear();
}

// Drops the tracks, their slots and all coverage, and blanks the picture; cached shapes stay for
// later tracks.
void TrackLayer::clear()
{
    for (auto &track : m_tracks)
        track.reset();
    m_slotIds.fill(-1);
    m_freeSlots = ~quint64(0);
    m_overflow = false;
    m_rank.fill(kNoSlot);
    // Forces recomputeDirty to rebuild the place bits from the new ranks.
    m_placesStale = true;
    std::fill(m_covered.begin(), m_covered.end(), 0);
    std::fill(m_tileSlots.begin(), m_tileSlots.end(), 0);
    std::fill(m_dirtyBits.begin(), m_dirtyBits.end(), 0);
    std::fill(m_tileDirty.begin(), m_tileDirty.end(), 0);
    std::fill(m_changedTiles.begin(), m_changedTiles.end(), 0);
    m_dirtyTiles.clear();
    m_requests.clear();
    if (!m_picture.isNull())
        m_picture.fill(Qt::transparent);
}

// Hands over one track's current window of points. The result is either patched in place or
// rebuilt; pieces are drawn later, by update().
void TrackLayer::setTrack(quint8 id, const View &whole)
{
    if (m_size.isEmpty())
        return;
    View view = whole;
    // Only the newest kMaxPoints are kept; the pointer and the first absolute index move forward
    // by the same amount.
    if (view.size > kMaxPoints) {
        view.points += view.size - kMaxPoints;
        view.first += view.size - kMaxPoints;
        view.size = kMaxPoints;
    }
    std::unique_ptr<Track> &entry = m_tracks[id];
    if (!entry)
        entry = std::make_unique<Track>();
    Track &track = *entry;
    // Marks the track as still present so that the next update() keeps it.
    track.seen = true;
    // Once no slot was free, no track is drawn until clear(); update() then blanks the picture and
    // returns false.
    if (m_overflow)
        return;
    if (track.slot == kNoSlot) {
        if (m_freeSlots == 0) {
            m_overflow = true;
            return;
        }
        // Takes the lowest free slot.
        track.slot = qCountTrailingZeroBits(m_freeSlots);
        m_freeSlots &= ~(quint64(1) << track.slot);
        m_slotIds[size_t(track.slot)] = id;
        track.tiles.resize(size_t(m_tilesX * m_tilesY));
        track.identity = view.identity;
        track.first = track.end = view.first;
    }

    const int size = std::max(view.size, 0);
    const qint64 viewEnd = view.first + size;
    const qint64 dropped = view.first - track.first;
    const qint64 added = viewEnd - track.end;
    // In place needs the same identity, a window that only slid forward without a gap, and at most
    // 256 changes. For example, held points 100..150 and a view of 50 points from 103 give 3
    // dropped and 3 added.
    const bool inPlace = track.identity == view.identity && dropped >= 0 && added >= 0
            && view.first <= track.end && dropped + added <= kMostStepsInPlace;
    if (!inPlace) {
        // Made anew: every piece and square goes, and the track is taken up whole.
        uncoverAll(track);
        track.vertices.clear();
        track.occurrences.clear();
        track.distinct = 0;
        track.tail = EndPiece();
        track.head = EndPiece();
        track.identity = view.identity;
        track.first = track.end = view.first;
        // No touched list is passed here: every mark is added at once below.
        for (int i = 0; i < size; ++i)
            append(track, view.points[i], nullptr);
        track.end = viewEnd;
        const QPoint last = track.vertices.empty() ? QPoint() : track.vertices.back().point;
        // Every distinct point has a mark except the last one.
        for (const PointCount &entry : track.occurrences) {
            if (entry.count > 0 && !(entry.point == last && !track.vertices.empty()))
                addRect(track, QRect(entry.point - QPoint(kMarkOffset, kMarkOffset),
                                     QSize(kMarkSize, kMarkSize)),
                        1);
        }
        updateEnds(track);
        return;
    }
    // The same window: nothing to change.
    if (dropped == 0 && added == 0)
        return;

    // Records each point whose count changes, with its count before this call and now, for
    // updateMarks.
    TouchedList touched;
    const bool hadLast = !track.vertices.empty();
    const QPoint lastBefore = hadLast ? track.vertices.back().point : QPoint();
    dropFront(track, dropped, &touched);
    for (qint64 i = track.end; i < viewEnd; ++i)
        append(track, view.points[i - view.first], &touched);
    track.end = viewEnd;
    updateMarks(track, touched, hadLast, lastBefore);
    updateEnds(track);
}

// Updates the point's occurrence count. A point touched again keeps its first before and gets the
// new now.
void TrackLayer::count(Track &track, const QPoint &point, int delta, TouchedList *touched)
{
    const int before = addOccurrences(track, point, delta);
    if (!touched)
        return;
    const int now = std::max(before + delta, 0);
    for (Touched &t : *touched) {
        if (t.point == point) {
            t.now = now;
            return;
        }
    }
    touched->append(Touched{ point, before, now });
}

// Takes count points off the front, decreasing merged vertices first and popping the emptied ones.
void TrackLayer::dropFront(Track &track, qint64 count, TouchedList *touched)
{
    while (count > 0 && !track.vertices.empty()) {
        Vertex &front = track.vertices.front();
        const int taken = int(std::min<qint64>(count, front.count));
        // this-> because the count parameter hides the method.
        this->count(track, front.point, -taken, touched);
        front.count -= taken;
        count -= taken;
        track.first += taken;
        // A vertex only partly dropped stays as the front with its count reduced.
        if (front.count > 0)
            break;
        track.vertices.pop_front();
        // The new first point is an end now: its piece goes (the tail's takes its place).
        if (!track.vertices.empty()) {
            Vertex &next = track.vertices.front();
            if (next.piece) {
                addRuns(track, *next.piece.get(), next.point, -1);
                next.piece.reset();
            }
        }
    }
    // Points left over once no vertex remains still advance first.
    track.first += count;
}

// Repeats of the last point merge into its vertex, so no zero-length step ever becomes a piece.
void TrackLayer::append(Track &track, const QPoint &point, TouchedList *touched)
{
    count(track, point, 1, touched);
    if (!track.vertices.empty() && track.vertices.back().point == point) {
        ++track.vertices.back().count;
        return;
    }
    track.vertices.emplace_back();
    track.vertices.back().point = point;
}

// Brings the marks up to date after points were dropped or added, using the counts recorded in
// touched.
void TrackLayer::updateMarks(Track &track, const TouchedList &touched, bool hadLast,
                             const QPoint &lastBefore)
{
    const bool hasLast = !track.vertices.empty();
    const QPoint last = hasLast ? track.vertices.back().point : QPoint();
    // A point has a square while it occurs and is not the last point.
    auto settle = [&](const QPoint &point, int before, int now) {
        // For example, appending C to A, B leaves C without a mark because it is last; B, which is
        // no longer last, gains its mark in the branch below.
        const bool had = before > 0 && !(hadLast && point == lastBefore);
        const bool has = now > 0 && !(hasLast && point == last);
        if (had != has)
            addRect(track, QRect(point - QPoint(kMarkOffset, kMarkOffset),
                                 QSize(kMarkSize, kMarkSize)),
                    has ? 1 : -1);
    };
    for (const Touched &t : touched)
        settle(t.point, t.before, t.now);
    // The last point stayed the same, so no untouched point changed whether it has a mark.
    if (hadLast == hasLast && (!hasLast || last == lastBefore))
        return;
    // The last point moved: the old one may get its square, the new one loses it.
    auto untouched = [&touched](const QPoint &point) {
        return std::none_of(touched.cbegin(), touched.cend(),
                            [&point](const Touched &t) { return t.point == point; });
    };
    // Its count is unchanged; only whether it is last changed.
    if (hadLast && untouched(lastBefore)) {
        const int count = occurrences(track, lastBefore);
        settle(lastBefore, count, count);
    }
    if (hasLast && last != lastBefore && untouched(last)) {
        const int count = occurrences(track, last);
        settle(last, count, count);
    }
}

// The tail piece belongs to the first two vertices and the head piece to the last two. A piece
// whose points changed loses its runs and is marked wanted, and requestPieces asks for it again.
void TrackLayer::updateEnds(Track &track)
{
    const size_t vertices = track.vertices.size();
    auto settle = [this, &track](EndPiece &piece, bool exists, const QPoint &end,
                                 const QPoint &next) {
        // The same end and the same neighbour keep the current shape.
        if (exists && piece.piece && piece.end == end && piece.next == next)
            return;
        if (piece.piece) {
            addRuns(track, *piece.piece.get(), piece.end, -1);
            piece = EndPiece();
        }
        if (exists) {
            piece.end = end;
            piece.next = next;
            piece.wanted = true;
        } else {
            piece.wanted = false;
        }
    };
    // A track of fewer than two vertices has no line and no end pieces.
    const bool line = vertices >= 2;
    settle(track.tail, line, line ? track.vertices.front().point : QPoint(),
           line ? track.vertices[1].point : QPoint());
    settle(track.head, line, line ? track.vertices.back().point : QPoint(),
           line ? track.vertices[vertices - 2].point : QPoint());
}

// The handle that holds the request's shape: an interior vertex's piece, or the tail's or head's.
TrackLayer::ShapeUse &TrackLayer::pieceOf(const Request &r)
{
    switch (r.kind) {
    case Kind::Interior:
        return r.track->vertices[size_t(r.index)].piece;
    case Kind::Tail:
        return r.track->tail.piece;
    case Kind::Head:
        break;
    }
    return r.track->head.piece;
}

// Prepares one piece: either takes a cached shape of the same form at once, or queues a request
// for drawRequests.
void TrackLayer::request(Track &track, Kind kind, int index, const QPoint &origin,
                         const QPoint &a, const QPoint &c)
{
    // The polyline relative to the piece's point, and its form's key.
    const qint64 ax = qint64(a.x()) - origin.x();
    const qint64 ay = qint64(a.y()) - origin.y();
    const qint64 cx = qint64(c.x()) - origin.x();
    const qint64 cy = qint64(c.y()) - origin.y();
    Request r{ &track, kind, index, origin, {}, QRect(), QRect(), 0, nullptr, false };
    // An end piece's missing neighbour leaves its two bytes at 128; the kind in the key's upper
    // bits tells tail and head apart.
    int bytes[4] = { 128, 128, 128, 128 };
    switch (kind) {
    case Kind::Interior:
        r.points[0] = QPointF(qreal(ax), qreal(ay));
        r.points[2] = QPointF(qreal(cx), qreal(cy));
        bytes[0] = stepByte(ax);
        bytes[1] = stepByte(ay);
        bytes[2] = stepByte(cx);
        bytes[3] = stepByte(cy);
        break;
    case Kind::Tail:
        r.points[2] = QPointF(qreal(cx), qreal(cy));
        // The line runs on half a width past the end, standing in for a square cap under the
        // scratch pen's flat cap.
        r.points[0] = beyond(r.points[2]);
        bytes[2] = stepByte(cx);
        bytes[3] = stepByte(cy);
        break;
    case Kind::Head:
        r.points[0] = QPointF(qreal(ax), qreal(ay));
        r.points[2] = beyond(r.points[0]);
        bytes[0] = stepByte(ax);
        bytes[1] = stepByte(ay);
        break;
    }
    const QPointF *p = r.points;
    const qreal left = std::min({ p[0].x(), p[1].x(), p[2].x() });
    const qreal right = std::max({ p[0].x(), p[1].x(), p[2].x() });
    const qreal top = std::min({ p[0].y(), p[1].y(), p[2].y() });
    const qreal bottom = std::max({ p[0].y(), p[1].y(), p[2].y() });
    // A form is kept only when every step fits a byte and the point lies within kFar.
    const bool small = std::all_of(std::begin(bytes), std::end(bytes),
                                   [](int byte) { return byte >= 0; });
    if (small && isNear(origin)) {
        const QRect reach(QPoint(floorToInt(left) - kPieceMargin, floorToInt(top) - kPieceMargin),
                          QPoint(ceilToInt(right) + kPieceMargin,
                                 ceilToInt(bottom) + kPieceMargin));
        // A piece whose reach misses the picture's reach is not kept by form; it takes the
        // absolute path below and ends up with empty bounds.
        if (reach.translated(origin).intersects(m_reach)) {
            // Kind in bits 32 and up, then the four step bytes from high to low.
            r.key = (quint64(kind) << 32) | (quint64(bytes[0]) << 24) | (quint64(bytes[1]) << 16)
                    | (quint64(bytes[2]) << 8) | quint64(bytes[3]);
            // A known form only adds its runs about this point; nothing is drawn.
            if (Shape *shape = cachedShape(r.key)) {
                pieceOf(r) = ShapeUse(shape);
                addRuns(track, *shape, origin, 1);
                return;
            }
            // Drawn whole about the point.
            r.bounds = reach;
            m_requests.push_back(r);
            return;
        }
    }
    // A shape of its own, drawn where it lies, as far as it can reach into the picture.
    const qreal limit = 1 << 30;
    for (QPointF &point : r.points)
        point += QPointF(origin);
    const QRect reach(QPoint(floorToInt(std::max(left + origin.x(), -limit)) - kPieceMargin,
                             floorToInt(std::max(top + origin.y(), -limit)) - kPieceMargin),
                      QPoint(ceilToInt(std::min(right + origin.x(), limit)) + kPieceMargin,
                             ceilToInt(std::min(bottom + origin.y(), limit)) + kPieceMargin));
    // Cut to the picture's reach; empty bounds give a shape with no runs, which still counts as
    // drawn.
    r.bounds = reach & m_reach;
    r.clipped = r.bounds != reach;
    m_requests.push_back(r);
}

// Open addressing over kShapeSlots with linear probing. The table is cleared before it holds
// kKeptForms shapes, half its slots, so an empty slot always ends the search.
TrackLayer::Shape *TrackLayer::cachedShape(quint64 key) const
{
    if (m_shapes.empty())
        return nullptr;
    for (size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kShapeSlotBits));;
         slot = (slot + 1) & (kShapeSlots - 1)) {
        const CachedShape &entry = m_shapes[slot];
        if (entry.key == key)
            return entry.shape;
        // Key 0 marks an empty slot, so shapes without a key are never looked up here.
        if (!entry.key)
            return nullptr;
    }
}

// Puts a new shape in the table; a shape already known for the key wins and the new one is
// deleted.
TrackLayer::Shape *TrackLayer::cacheShape(quint64 key, Shape *shape)
{
    if (Shape *known = cachedShape(key)) {
        delete shape;
        return known;
    }
    // The table starts afresh when full; shapes still in use live on through their handles.
    if (m_shapeCount >= kKeptForms)
        clearShapes();
    if (m_shapes.empty())
        m_shapes.resize(kShapeSlots);
    size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kShapeSlotBits));
    while (m_shapes[slot].key)
        slot = (slot + 1) & (kShapeSlots - 1);
    m_shapes[slot] = CachedShape{ key, shape };
    shape->cached = true;
    ++m_shapeCount;
    return shape;
}

// Empties the table. Shapes with uses are only marked uncached, so their last handle deletes them.
void TrackLayer::clearShapes()
{
    for (CachedShape &entry : m_shapes) {
        if (entry.shape) {
            entry.shape->cached = false;
            if (entry.shape->uses == 0)
                delete entry.shape;
        }
        entry = CachedShape();
    }
    m_shapeCount = 0;
}

// Queues every piece that lacks a shape, for every track with a slot.
void TrackLayer::requestPieces()
{
    m_requests.clear();
    for (const auto &entry : m_tracks) {
        if (!entry || entry->slot == kNoSlot)
            continue;
        Track &track = *entry;
        const int vertices = int(track.vertices.size());
        if (vertices < 2)
            continue;
        // New points come at the back: the points without their piece are the last ones.
        for (int k = vertices - 2; k >= 1 && !track.vertices[size_t(k)].piece; --k) {
            request(track, Kind::Interior, k, track.vertices[size_t(k)].point,
                    track.vertices[size_t(k - 1)].point, track.vertices[size_t(k + 1)].point);
        }
        if (track.tail.wanted && !track.tail.piece)
            request(track, Kind::Tail, 0, track.tail.end, QPoint(), track.tail.next);
        if (track.head.wanted && !track.head.piece)
            request(track, Kind::Head, 0, track.head.end, track.head.next, QPoint());
    }
}

// Draws the queued pieces in batches that fit the scratch image, turns their pixels into runs and
// adds the runs to coverage.
void TrackLayer::drawRequests()
{
    // At least as wide as the picture's reach plus a gap, so any clipped absolute piece fits in
    // one shelf.
    const int scratchWidth = std::max(kScratchWidth, m_reach.width() + kCellGap);
    size_t begin = 0;
    while (begin < m_requests.size()) {
        // As many pieces as fit, in shelves of cells; a piece of a form that the table holds,
        // or that an earlier piece of these brings to it, takes that shape.
        int x = 0;
        int y = 0;
        int shelf = 0;
        size_t end = begin;
        for (; end < m_requests.size(); ++end) {
            Request &r = m_requests[end];
            // A form cached by an earlier request, even one in this batch, is shared and takes no
            // cell.
            Shape *known = r.key ? cachedShape(r.key) : nullptr;
            if (known) {
                pieceOf(r) = ShapeUse(known);
                r.shape = nullptr;
                continue;
            }
            const int w = r.bounds.width();
            const int h = r.bounds.height();
            if (!r.bounds.isEmpty()) {
                // Starts a new shelf below the tallest cell of the current one.
                if (x + w > scratchWidth) {
                    y += shelf + kCellGap;
                    x = 0;
                    shelf = 0;
                }
                // Stops the batch once the height is exceeded, unless this is its first piece; a
                // lone tall piece makes the scratch taller instead.
                if (y + h > kScratchHeight && end > begin)
                    break;
                r.cell = QRect(x, y, w, h);
                x += w + kCellGap;
                shelf = std::max(shelf, h);
            }
            // The shape exists before it is drawn and is cached at once, so later requests of the
            // same form share it.
            r.shape = new Shape;
            r.shape->absolute = !r.key;
            pieceOf(r) = ShapeUse(r.key ? cacheShape(r.key, r.shape) : r.shape);
        }
        const int height = std::max(kScratchHeight, y + shelf);
        // A recreated scratch is zeroed; otherwise it is already zero because each cell row is
        // cleared after reading.
        if (m_scratch.width() < scratchWidth || m_scratch.height() < height) {
            m_scratch = QImage(scratchWidth, height, QImage::Format_Alpha8);
            m_scratch.fill(0);
        }

        QPainter painter(&m_scratch);
        // Flat caps, since the end pieces supply their own cap extension.
        painter.setPen(QPen(QBrush(Qt::black), kLineWidth, Qt::SolidLine, Qt::FlatCap,
                            Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        bool clipping = false;
        for (size_t i = begin; i < end; ++i) {
            const Request &r = m_requests[i];
            if (!r.shape || r.bounds.isEmpty())
                continue;
            const QPointF offset(r.cell.x() - r.bounds.x(), r.cell.y() - r.bounds.y());
            // Clipped pieces reach beyond their cell, so drawing is held to it.
            if (r.clipped) {
                painter.setClipRect(r.cell);
                clipping = true;
            } else if (clipping) {
                painter.setClipping(false);
                clipping = false;
            }
            const QPointF points[3] = { r.points[0] + offset, r.points[1] + offset,
                                        r.points[2] + offset };
            painter.drawPolyline(points, 3);
        }
        painter.end();

        const int right = m_size.width() - 1;
        const int bottom = m_size.height() - 1;
        for (size_t i = begin; i < end; ++i) {
            const Request &r = m_requests[i];
            // Pieces kept by form keep their runs about their point, the others theirs in the
            // picture.
            if (r.shape && !r.bounds.isEmpty()) {
                std::vector<Run> &runs = r.shape->runs;
                for (int row = 0; row < r.cell.height(); ++row) {
                    uchar *line = m_scratch.scanLine(r.cell.y() + row) + r.cell.x();
                    const int py = r.bounds.y() + row;
                    const int w = r.cell.width();
                    for (int cx = 0; cx < w;) {
                        if (!line[cx]) {
                            ++cx;
                            continue;
                        }
                        const int start = cx;
                        while (cx < w && line[cx])
                            ++cx;
                        // Keyed runs keep coordinates relative to the piece's point.
                        if (r.key) {
                            runs.push_back(Run{ py, r.bounds.x() + start, r.bounds.x() + cx - 1 });
                            continue;
                        }
                        // Absolute runs are cut to the picture, because addRuns uses them as they
                        // are.
                        const int x0 = std::max(r.bounds.x() + start, 0);
                        const int x1 = std::min(r.bounds.x() + cx - 1, right);
                        if (py >= 0 && py <= bottom && x0 <= x1)
                            runs.push_back(Run{ py, x0, x1 });
                    }
                    // Leaves the cell zeroed for the next batch.
                    std::memset(line, 0, size_t(w));
                }
            }
        }
        // Runs go into coverage only after the whole batch is read, so a shared shape already
        // holds its runs.
        for (size_t i = begin; i < end; ++i) {
            const Request &r = m_requests[i];
            addRuns(*r.track, *pieceOf(r).get(), r.origin, 1);
        }
        begin = end;
    }
    m_requests.clear();
}

// Adds (delta 1) or removes (delta -1) a shape's pixels from the track's coverage; relative shapes
// are moved to origin and cut to the picture.
void TrackLayer::addRuns(Track &track, const Shape &shape, const QPoint &origin, int delta)
{
    if (shape.absolute) {
        for (const Run &run : shape.runs)
            coverRow(track, run.y, run.x0, run.x1, delta);
        return;
    }
    const int right = m_size.width() - 1;
    const int bottom = m_size.height() - 1;
    for (const Run &run : shape.runs) {
        const int y = origin.y() + run.y;
        const int x0 = std::max(origin.x() + run.x0, 0);
        const int x1 = std::min(origin.x() + run.x1, right);
        if (y >= 0 && y <= bottom && x0 <= x1)
            coverRow(track, y, x0, x1, delta);
    }
}

// Covers or uncovers a mark's pixels inside the picture.
void TrackLayer::addRect(Track &track, const QRect &rect, int delta)
{
    const QRect inside = rect & QRect(QPoint(0, 0), m_size);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        coverRow(track, y, inside.left(), inside.right(), delta);
}

// Changes the per-pixel counts of one row of pixels, one tile at a time, and flips and dirties the
// pixels whose count leaves or reaches zero.
void TrackLayer::coverRow(Track &track, int y, int x0, int x1, int delta)
{
    const quint64 bit = quint64(1) << track.slot;
    // The row lies in one word of each square's bits.
    const int row = (y % kTileSide) * kTileSide;
    const int word = row / 64;
    const int shift = row % 64;
    const size_t tileRow = size_t(y / kTileSide) * size_t(m_tilesX);
    for (int x = x0; x <= x1;) {
        const size_t tileIndex = tileRow + size_t(x / kTileSide);
        const int first = x % kTileSide;
        // The last column inside this tile, or x1's column if that comes first.
        const int last = std::min(x1 - x + first, kTileSide - 1);
        x += last - first + 1;
        std::unique_ptr<Tile> &entry = track.tiles[tileIndex];
        if (!entry) {
            entry = std::make_unique<Tile>();
            ++track.tileCount;
            m_tileSlots[tileIndex] |= bit;
        }
        quint16 *counts = entry->counts.data() + row;
        // The pixels that the track comes to or leaves.
        quint64 flips = 0;
        if (delta > 0) {
            for (int c = first; c <= last; ++c) {
                // Counts must match earlier additions: removing from a zero count would wrap the
                // quint16.
                if (counts[c]++ == 0)
                    flips |= quint64(1) << (shift + c);
            }
        } else {
            for (int c = first; c <= last; ++c) {
                if (--counts[c] == 0)
                    flips |= quint64(1) << (shift + c);
            }
        }
        if (!flips)
            continue;
        // Pixels whose count passed zero change covered state, so XOR with flips toggles exactly
        // those bits.
        quint64 *covered = coveredBits(tileIndex, track.slot);
        covered[word] ^= flips;
        quint64 dirty[kTileWords] = {};
        dirty[word] = flips;
        markDirty(tileIndex, dirty);
        // A tile the track no longer covers is freed, and its slot bit leaves the tile.
        if (delta < 0 && std::all_of(covered, covered + kTileWords, [](quint64 w) { return !w; })) {
            entry.reset();
            --track.tileCount;
            m_tileSlots[tileIndex] &= ~bit;
        }
    }
}

// Uncovers and dirties every pixel of the track and frees all its tiles; the loop stops once no
// tile is left.
void TrackLayer::uncoverAll(Track &track)
{
    const quint64 bit = quint64(1) << track.slot;
    for (size_t t = 0; track.tileCount && t < track.tiles.size(); ++t) {
        if (!track.tiles[t])
            continue;
        quint64 *covered = coveredBits(t, track.slot);
        markDirty(t, covered);
        std::fill(covered, covered + kTileWords, 0);
        track.tiles[t].reset();
        --track.tileCount;
        m_tileSlots[t] &= ~bit;
    }
}

// Ors the bits into the tile's dirty pixels and queues the tile once.
void TrackLayer::markDirty(size_t tile, const quint64 *bits)
{
    quint64 *dirty = m_dirtyBits.data() + tile * kTileWords;
    for (int w = 0; w < kTileWords; ++w)
        dirty[w] |= bits[w];
    if (!m_tileDirty[tile]) {
        m_tileDirty[tile] = 1;
        m_dirtyTiles.push_back(int(tile));
    }
}

// Takes the new ranks and colours and dirties only the pixels whose top track may change.
void TrackLayer::reorder(const std::array<int, kMaxTracks> &rank,
                         const std::array<QRgb, kMaxTracks> &color)
{
    // Tracks that came into sight, went out of it or changed colour are shown again where
    // they lie. Of those shown before and now, the longest run that keeps its order stays;
    // the others moved.
    quint64 refresh = 0;
    QVarLengthArray<int, kMaxTracks> kept;
    for (int s = 0; s < kMaxTracks; ++s) {
        const bool was = m_rank[size_t(s)] != kNoSlot;
        const bool is = rank[size_t(s)] != kNoSlot;
        if (was != is || (is && m_color[size_t(s)] != color[size_t(s)]))
            refresh |= quint64(1) << s;
        else if (is)
            kept.append(s);
    }
    // Kept slots in their new order; a longest strictly increasing run of their old ranks, found
    // by patience sorting, marks the tracks that did not move.
    std::sort(kept.begin(), kept.end(),
              [&rank](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    // The longest run of kept slots whose old ranks increase along the new order.
    QVarLengthArray<int, kMaxTracks> tails; // index into kept of the run's last element
    QVarLengthArray<int, kMaxTracks> previous(kept.size());
    // For example, old order A, B, C, D and new order B, C, D, A give old ranks 1, 2, 3, 0; B, C
    // and D form the run, so only A has moved.
    for (int i = 0; i < kept.size(); ++i) {
        const int oldRank = m_rank[size_t(kept[i])];
        const auto at = std::lower_bound(tails.begin(), tails.end(), oldRank,
                                         [this, &kept](int index, int value) {
                                             return m_rank[size_t(kept[index])] < value;
                                         });
        const int position = int(at - tails.begin());
        previous[i] = position > 0 ? tails[position - 1] : -1;
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    quint64 moved = 0;
    for (int i : kept)
        moved |= quint64(1) << i;
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        moved &= ~(quint64(1) << kept[i]);

    // Where a track that moved lies with one it changed places with, the one on top may
    // change; every such pair holds a track that moved.
    std::array<quint64, kMaxTracks> flipped{};
    // Two unmoved tracks keep their order, so every changed pair contains a moved track, and only
    // its flips are recorded.
    for (quint64 bits = moved; bits; bits &= bits - 1) {
        const int t = qCountTrailingZeroBits(bits);
        for (int s : kept) {
            if ((m_rank[size_t(t)] < m_rank[size_t(s)]) != (rank[size_t(t)] < rank[size_t(s)]))
                flipped[size_t(t)] |= quint64(1) << s;
        }
    }
    if (m_rank != rank)
        m_placesStale = true;
    m_rank = rank;
    m_color = color;
    for (int s = 0; s < kMaxTracks; ++s) {
        const quint64 bit = quint64(1) << s;
        // Only tracks that were refreshed or that changed places with another need work.
        if (m_slotIds[size_t(s)] < 0 || !((refresh & bit) || flipped[size_t(s)]))
            continue;
        const Track &track = *m_tracks[size_t(m_slotIds[size_t(s)])];
        for (size_t t = 0; track.tileCount && t < track.tiles.size(); ++t) {
            if (!track.tiles[t])
                continue;
            const quint64 *covered = coveredBits(t, s);
            // A refreshed track is repainted wherever it lies.
            if (refresh & bit) {
                markDirty(t, covered);
                continue;
            }
            // There, the track was on top and may no longer be, or may be now.
            const quint64 others = m_tileSlots[t] & flipped[size_t(s)];
            if (!others)
                continue;
            TileBits theirs{};
            for (quint64 bits = others; bits; bits &= bits - 1) {
                const quint64 *their = coveredBits(t, qCountTrailingZeroBits(bits));
                for (int w = 0; w < kTileWords; ++w)
                    theirs[size_t(w)] |= their[w];
            }
            bool any = false;
            for (int w = 0; w < kTileWords; ++w) {
                theirs[size_t(w)] &= covered[w];
                any = any || theirs[size_t(w)];
            }
            if (any)
                markDirty(t, theirs.data());
        }
    }
}

// Repaints the dirty pixels of each queued tile and, when asked, reports the changed area as
// rectangles.
void TrackLayer::recomputeDirty(QVector<QRect> *changed)
{
    // Place bits are rebuilt only when there is work to do; the stale flag keeps them pending
    // until then.
    if (!m_dirtyTiles.empty() && m_placesStale) {
        m_placesStale = false;
        // The places of the shown slots among them in the draw order, a bit each, whose
        // highest in a set of slots gives the latest of them.
        QVarLengthArray<int, kMaxTracks> shown;
        for (int s = 0; s < kMaxTracks; ++s) {
            if (m_rank[size_t(s)] != kNoSlot)
                shown.append(s);
        }
        std::sort(shown.begin(), shown.end(),
                  [this](int a, int b) { return m_rank[size_t(a)] < m_rank[size_t(b)]; });
        m_placeBit.fill(0);
        for (int place = 0; place < shown.size(); ++place) {
            // A slot that is not shown has place bit 0 and is never painted, although it keeps its
            // coverage.
            m_placeBit[size_t(shown[place])] = quint64(1) << place;
            m_slotAt[size_t(place)] = qint8(shown[place]);
        }
    }
    uchar *bits = m_picture.bits();
    const qsizetype stride = m_picture.bytesPerLine();
    for (int tile : m_dirtyTiles) {
        m_tileDirty[size_t(tile)] = 0;
        const int x0 = (tile % m_tilesX) * kTileSide;
        const int y0 = (tile / m_tilesX) * kTileSide;
        quint64 *dirty = m_dirtyBits.data() + size_t(tile) * kTileWords;
        bool tileChanged = false;
        // Writes only pixels whose value differs, so the tile counts as changed only for real
        // changes.
        auto show = [&](const quint64 *pixels, QRgb value) {
            for (int w = 0; w < kTileWords; ++w) {
                for (quint64 word = pixels[w]; word; word &= word - 1) {
                    const int inTile = w * 64 + qCountTrailingZeroBits(word);
                    QRgb &target = reinterpret_cast<QRgb *>(
                            bits + (y0 + inTile / kTileSide) * stride)[x0 + inTile % kTileSide];
                    if (target != value) {
                        target = value;
                        tileChanged = true;
                    }
                }
            }
        };
        // The tracks of the square from the latest in the draw order down, each shown where
        // it covers a pixel still to be worked out; transparent where none does.
        const quint64 present = m_tileSlots[size_t(tile)];
        quint64 places = 0;
        for (quint64 rest = present; rest; rest &= rest - 1)
            places |= m_placeBit[size_t(qCountTrailingZeroBits(rest))];
        // From the highest place down: the latest-drawn track claims its covered dirty pixels
        // first.
        for (; places; places &= ~(quint64(1) << (63 - qCountLeadingZeroBits(places)))) {
            const int slot = m_slotAt[size_t(63 - qCountLeadingZeroBits(places))];
            const quint64 *covered = coveredBits(size_t(tile), slot);
            TileBits shown;
            bool any = false;
            bool left = false;
            for (int w = 0; w < kTileWords; ++w) {
                shown[size_t(w)] = dirty[w] & covered[w];
                dirty[w] &= ~covered[w];
                any = any || shown[size_t(w)];
                left = left || dirty[w];
            }
            if (any)
                show(shown.data(), m_color[size_t(slot)]);
            // Every dirty pixel has a track; the rest need not be checked.
            if (!left)
                break;
        }
        // Pixels no shown track covers become transparent.
        show(dirty, 0);
        std::fill(dirty, dirty + kTileWords, 0);
        if (tileChanged)
            m_changedTiles[size_t(tile)] = 1;
    }
    m_dirtyTiles.clear();
    if (!changed)
        return;
    // Changed squares, a row of neighbours in one rectangle.
    const QRect picture(QPoint(0, 0), m_size);
    // Neighbouring changed tiles in a row merge into one rectangle, clipped to the picture at the
    // edges.
    for (int ty = 0; ty < m_tilesY; ++ty) {
        for (int tx = 0; tx < m_tilesX;) {
            if (!m_changedTiles[size_t(ty * m_tilesX + tx)]) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < m_tilesX && m_changedTiles[size_t(ty * m_tilesX + tx)])
                m_changedTiles[size_t(ty * m_tilesX + tx++)] = 0;
            changed->append(QRect(start * kTileSide, ty * kTileSide, (tx - start) * kTileSide,
                                  kTileSide)
                            & picture);
        }
    }
}

// Drops tracks not handed over since the last call, draws the missing pieces, applies the order
// and colours, and repaints. It returns false after blanking everything when tracks overflowed or
// a colour is not opaque.
bool TrackLayer::update(const QVector<quint8> &order, const QVector<QRgb> &colors,
                        QVector<QRect> *changed)
{
    // Without a picture there is nothing to keep; the tracks go and will be rebuilt after setSize.
    if (m_size.isEmpty()) {
        for (auto &track : m_tracks)
            track.reset();
        return true;
    }
    // Tracks not handed over since the last update go.
    for (auto &entry : m_tracks) {
        if (!entry)
            continue;
        if (entry->seen) {
            entry->seen = false;
            continue;
        }
        Track &track = *entry;
        // The slot and its id come free for the next new track.
        if (track.slot != kNoSlot) {
            uncoverAll(track);
            m_freeSlots |= quint64(1) << track.slot;
            m_slotIds[size_t(track.slot)] = -1;
        }
        entry.reset();
    }

    std::array<int, kMaxTracks> rank;
    rank.fill(kNoSlot);
    std::array<QRgb, kMaxTracks> color{};
    // Only opaque colours are accepted; a premultiplied pixel of full alpha equals its plain
    // colour, which show() writes directly.
    bool showable = !m_overflow;
    for (int i = 0; showable && i < order.size(); ++i) {
        const Track *track = m_tracks[order.at(i)].get();
        if (!track || track->slot == kNoSlot)
            continue;
        const QRgb rgb = i < colors.size() ? colors.at(i) : 0;
        showable = qAlpha(rgb) == 255;
        rank[size_t(track->slot)] = i;
        color[size_t(track->slot)] = rgb;
    }
    // The whole picture is blanked and reported as changed.
    if (!showable) {
        clear();
        if (changed)
            changed->append(QRect(QPoint(0, 0), m_size));
        return false;
    }

    // Pieces and coverage come first, so reorder and the repaint see the current pixels.
    requestPieces();
    drawRequests();
    reorder(rank, color);
    recomputeDirty(changed);
    return true;
}
