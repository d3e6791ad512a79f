#include "schemetracklayer.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// How far into the two lists of a track's pieces the first common piece is
// looked for: a frame changes only the first and the last few pieces.
constexpr int kAlignmentSearch = 8;
// Above this share of the tiles the whole picture is drawn instead.
constexpr int kFullRedrawPercent = 50;
constexpr int kNoTrack = -1;
constexpr int kTrackPenWidth = 2;
// Rounds of taking in the tiles under slanted lines before drawing it all.
constexpr int kMaxGrowthPasses = 8;

QRect boundsOf(const QRect &rect)
{
    return rect;
}

QRect boundsOf(const QPolygon &polyline)
{
    return TrackPainter::slantedBounds(polyline);
}

// Adds the bounds of every piece of `before` that `after` lacks and of every
// piece of `after` that `before` lacks; `after` is taken as `before` with
// pieces removed or changed at both ends, anything else counts as changed.
template <typename T>
void addChanged(const QVector<T> &before, const QVector<T> &after, QVector<QRect> *areas)
{
    int first = -1;
    int firstAfter = -1;
    const int searchAfter = std::min<int>(kAlignmentSearch, after.size());
    const int searchBefore = std::min<int>(kAlignmentSearch, before.size());
    for (int i = 0; i < searchAfter && first < 0; ++i) {
        for (int j = 0; j < searchBefore; ++j) {
            if (before.at(j) == after.at(i)) {
                first = j;
                firstAfter = i;
                break;
            }
        }
    }
    if (first < 0) {
        for (const T &piece : before)
            areas->append(boundsOf(piece));
        for (const T &piece : after)
            areas->append(boundsOf(piece));
        return;
    }
    int common = 0;
    while (first + common < before.size() && firstAfter + common < after.size()
           && before.at(first + common) == after.at(firstAfter + common))
        ++common;
    for (int k = 0; k < before.size(); ++k) {
        if (k < first || k >= first + common)
            areas->append(boundsOf(before.at(k)));
    }
    for (int k = 0; k < after.size(); ++k) {
        if (k < firstAfter || k >= firstAfter + common)
            areas->append(boundsOf(after.at(k)));
    }
}

// Appends the parts of the rectangles that lie in marked tiles, in their
// order, looking only into the runs whose bounds reach a marked tile.
void appendClipped(const TileMask &mask, const QVector<QRect> &rects, const QVector<QRect> &chunks,
                   QVector<QRect> *parts)
{
    for (int chunk = 0; chunk < chunks.size(); ++chunk) {
        if (!mask.touches(chunks.at(chunk)))
            continue;
        const int end = std::min((chunk + 1) * SchemeTrackLayer::kChunk, rects.size());
        for (int i = chunk * SchemeTrackLayer::kChunk; i < end; ++i)
            mask.appendClipped(rects.at(i), parts);
    }
}

// True when after is before with its `dropped` oldest points (as
// TrackPainter::droppedPoints gives them), which repeat their successor,
// removed and points that repeat the last one appended: such changes leave
// the pieces as they are (repeated points add no line and no mark).
bool samePieces(const QPolygon &before, const QPolygon &after, int dropped)
{
    if (dropped < 0)
        return false;
    const QPoint first = before.first();
    for (int i = 1; i <= dropped; ++i) {
        if (before.at(i) != first)
            return false;
    }
    const QPoint last = before.last();
    return std::all_of(after.cbegin() + (before.size() - dropped), after.cend(),
                       [last](const QPoint &point) { return point == last; });
}

} // namespace

void SchemeTrackLayer::setTracks(const QVector<quint8> &order, const QMap<quint8, QPolygon> &tracks,
                                 const QVector<QColor> &colors)
{
    // Pieces are worked out again only for tracks that changed.
    std::array<int, 256> drawnIndex;
    drawnIndex.fill(kNoTrack);
    for (int i = 0; i < m_drawn.size(); ++i)
        drawnIndex[m_drawn.at(i).id] = i;
    std::array<bool, 256> seen;
    seen.fill(false);

    QVector<Track> next;
    next.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        const quint8 id = order.at(i);
        // An id listed twice is drawn where it comes first and again later:
        // drawing it again changes nothing but its place, which counts.
        const auto found = tracks.constFind(id);
        if (found == tracks.cend() || found.value().size() < 2)
            continue;
        Track track;
        track.id = id;
        track.color = colors.value(i);
        track.points = found.value();
        const int drawn = drawnIndex[id];
        const Track *before = drawn != kNoTrack && !seen[id] ? &m_drawn.at(drawn) : nullptr;
        const bool same = before && before->points == track.points;
        const int dropped =
                before && !same ? TrackPainter::droppedPoints(before->points, track.points) : -1;
        if (same || (before && samePieces(before->points, track.points, dropped))) {
            track.shape = before->shape;
            track.lineChunks = before->lineChunks;
            track.markChunks = before->markChunks;
        } else {
            // A track that grew or lost its oldest points is taken up where
            // it ended.
            if (!before
                || !TrackPainter::extendShape(before->shape, before->points, track.points, dropped,
                                              &track.shape))
                track.shape = TrackPainter::shape(track.points);
            track.lineChunks = chunkBounds(track.shape.lineRects);
            track.markChunks = chunkBounds(track.shape.marks);
        }
        seen[id] = true;
        next.append(track);
    }
    m_next = next;
    m_planned = false;
}

QVector<QRect> SchemeTrackLayer::chunkBounds(const QVector<QRect> &rects)
{
    QVector<QRect> chunks;
    chunks.reserve((rects.size() + kChunk - 1) / kChunk);
    for (int start = 0; start < rects.size(); start += kChunk) {
        QRect bounds;
        const int end = std::min(start + kChunk, rects.size());
        for (int i = start; i < end; ++i)
            bounds |= rects.at(i);
        chunks.append(bounds);
    }
    return chunks;
}

void SchemeTrackLayer::invalidate()
{
    m_valid = false;
    m_planned = false;
}

QVector<QRect> SchemeTrackLayer::changedAreas() const
{
    QVector<QRect> areas;
    std::array<int, 256> drawnIndex;
    drawnIndex.fill(kNoTrack);
    std::array<int, 256> nextCount;
    nextCount.fill(0);
    std::array<int, 256> drawnCount;
    drawnCount.fill(0);
    for (int i = 0; i < m_drawn.size(); ++i) {
        drawnIndex[m_drawn.at(i).id] = i;
        ++drawnCount[m_drawn.at(i).id];
    }
    for (const Track &track : m_next)
        ++nextCount[track.id];

    // Ids drawn more than once in either list have no single place: all
    // their pixels count as changed.
    const auto single = [&](quint8 id) { return drawnCount[id] == 1 && nextCount[id] == 1; };

    QVector<int> ranks; // drawn place of each next track present in both
    QVector<QRect> spans;
    for (const Track &track : m_next) {
        const int drawn = drawnIndex[track.id];
        if (drawn == kNoTrack || !single(track.id)) {
            areas.append(track.shape.bounds);
            continue;
        }
        const Track &before = m_drawn.at(drawn);
        if (before.color != track.color) {
            areas.append(before.shape.bounds);
            areas.append(track.shape.bounds);
        } else if (before.points != track.points) {
            addChanged(before.shape.lineRects, track.shape.lineRects, &areas);
            addChanged(before.shape.slanted, track.shape.slanted, &areas);
            addChanged(before.shape.marks, track.shape.marks, &areas);
        }
        ranks.append(drawn);
        spans.append(before.shape.bounds | track.shape.bounds);
    }
    for (const Track &before : m_drawn) {
        if (nextCount[before.id] == 0 || !single(before.id))
            areas.append(before.shape.bounds);
    }
    // Two tracks that changed places: where both lie the other one is on top now.
    for (int i = 0; i < ranks.size(); ++i) {
        for (int j = i + 1; j < ranks.size(); ++j) {
            if (ranks.at(i) > ranks.at(j)) {
                const QRect both = spans.at(i) & spans.at(j);
                if (!both.isEmpty())
                    areas.append(both);
            }
        }
    }
    return areas;
}

void SchemeTrackLayer::drawAll(QPainter &painter) const
{
    for (const Track &track : m_next)
        TrackPainter::drawShape(painter, track.shape, track.color);
}

const QVector<QRect> &SchemeTrackLayer::plan(const QSize &size, bool full)
{
    const bool whole = full || !m_valid;
    if (m_planned && m_plannedSize == size && (m_plannedWhole || !whole))
        return m_plannedAreas;
    m_planned = true;
    m_plannedSize = size;
    m_plannedWhole = false;
    m_plannedAreas.clear();
    const auto planWhole = [this, &size]() -> const QVector<QRect> & {
        m_plannedWhole = true;
        m_plannedAreas.append(QRect(QPoint(0, 0), size));
        return m_plannedAreas;
    };
    TileMask mask(size);
    if (!whole) {
        for (const QRect &area : changedAreas())
            mask.mark(area);
        if (mask.count() == 0)
            return m_plannedAreas;
    }
    if (whole || mask.count() * 100 > mask.total() * kFullRedrawPercent)
        return planWhole();
    // Rectangles are cut to the tiles. A slanted line that reaches a tile is
    // drawn whole, so the tiles under all of it are drawn again too, which
    // may bring in more lines: no clip is needed.
    bool grown = true;
    for (int pass = 0; grown && pass < kMaxGrowthPasses; ++pass) {
        grown = false;
        for (const Track &track : qAsConst(m_next)) {
            if (!mask.touches(track.shape.bounds))
                continue;
            for (const QPolygon &polyline : track.shape.slanted) {
                const QRect bounds = TrackPainter::slantedBounds(polyline);
                if (mask.touches(bounds) && !mask.covers(bounds)) {
                    mask.mark(bounds);
                    grown = true;
                }
            }
        }
    }
    if (grown || mask.count() * 100 > mask.total() * kFullRedrawPercent)
        return planWhole();
    m_plannedAreas = mask.rects();
    return m_plannedAreas;
}

void SchemeTrackLayer::paint(QPixmap &picture, const QPixmap &underlay, bool full)
{
    plan(picture.size(), full);
    m_planned = false;
    m_lastPainted = m_plannedAreas;
    if (m_plannedAreas.isEmpty()) {
        m_drawn = m_next;
        return;
    }

    QPainter painter(&picture);
    if (m_plannedWhole) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, underlay);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawAll(painter);
        m_drawn = m_next;
        m_valid = true;
        return;
    }
    // The planned areas are whole tiles: marking them again gives the mask.
    TileMask mask(picture.size());
    for (const QRect &rect : qAsConst(m_plannedAreas))
        mask.mark(rect);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &rect : qAsConst(m_plannedAreas))
        painter.drawPixmap(rect, underlay, rect);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::NoPen);
    QVector<QRect> parts;
    for (const Track &track : qAsConst(m_next)) {
        if (!mask.touches(track.shape.bounds))
            continue;
        painter.setBrush(track.color);
        parts.clear();
        appendClipped(mask, track.shape.lineRects, track.lineChunks, &parts);
        painter.drawRects(parts);
        bool penSet = false;
        for (const QPolygon &polyline : track.shape.slanted) {
            if (!mask.touches(TrackPainter::slantedBounds(polyline)))
                continue;
            if (!penSet) {
                painter.setPen(TrackPainter::linePen(track.color, kTrackPenWidth));
                penSet = true;
            }
            painter.drawPolyline(polyline);
        }
        if (penSet)
            painter.setPen(Qt::NoPen);
        parts.clear();
        appendClipped(mask, track.shape.marks, track.markChunks, &parts);
        painter.drawRects(parts);
    }
    m_drawn = m_next;
    m_valid = true;
}
