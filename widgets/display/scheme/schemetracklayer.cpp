#include "schemetracklayer.h"

#include "fronttobackfill.h"
#include "trackpainter.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace {

// Above this share of the tiles the whole picture is drawn instead.
constexpr int kFullRedrawPercent = 50;
constexpr int kTrackPenWidth = 2;
// Rounds of taking in the tiles under slanted lines before drawing it all.
constexpr int kMaxGrowthPasses = 8;
// Changed areas kept for the next paint; beyond, it draws the whole picture
// (a scheme that is not painted for long lets them pile up).
constexpr int kMaxChangedAreas = 1 << 14;

// The rectangles of run chunk, as indices [begin, end) into rects.
void chunkRange(const SlidingVector<QRect> &rects, const SlidingVector<QRect> &chunks, int chunk,
                int *begin, int *end)
{
    const qint64 index = chunks.firstIndex() + chunk;
    *begin = int(std::max(index * TrackPieces::kChunk, rects.firstIndex()) - rects.firstIndex());
    *end = int(std::min((index + 1) * TrackPieces::kChunk, rects.endIndex()) - rects.firstIndex());
}

// Appends the parts of the rectangles that lie in marked tiles, in their
// order, looking only into the runs whose bounds reach a marked tile. A run
// whose bounds lie in marked tiles only is taken whole.
void appendClipped(const TileMask &mask, const SlidingVector<QRect> &rects,
                   const SlidingVector<QRect> &chunks, QVector<QRect> *parts)
{
    for (int chunk = 0; chunk < chunks.size(); ++chunk) {
        const QRect &bounds = chunks.at(chunk);
        if (!mask.touches(bounds))
            continue;
        int begin = 0;
        int end = 0;
        chunkRange(rects, chunks, chunk, &begin, &end);
        if (mask.covers(bounds)) {
            for (int i = begin; i < end; ++i)
                parts->append(rects.at(i));
            continue;
        }
        for (int i = begin; i < end; ++i)
            mask.appendClipped(rects.at(i), parts);
    }
}

// Fills the rectangles front to back, from the last to the first, looking
// only into the runs whose bounds reach an open pixel.
void fillBackwards(const SlidingVector<QRect> &rects, const SlidingVector<QRect> &chunks,
                   QRgb colour, FrontToBackFill *fill)
{
    for (int chunk = chunks.size() - 1; chunk >= 0 && !fill->isFull(); --chunk) {
        // A run under the pieces above it shows nowhere.
        if (fill->isClosed(chunks.at(chunk)))
            continue;
        int begin = 0;
        int end = 0;
        chunkRange(rects, chunks, chunk, &begin, &end);
        fill->fillBackwards(rects.constData() + begin, end - begin, colour);
    }
}

} // namespace

void SchemeTrackLayer::setTracks(const QVector<quint8> &order, const SchemeTracks &tracks,
                                 const QVector<QColor> &colors)
{
    // Each track's pieces are taken up where it changed.
    std::array<bool, 256> listed;
    listed.fill(false);
    QVector<quint8> next;
    QVector<QColor> nextColors;
    next.reserve(order.size());
    nextColors.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        const quint8 id = order.at(i);
        const SchemeTracks::WidgetTrack view = tracks.widgetTrackView(id);
        if (view.size < 2)
            continue;
        // An id listed twice is drawn where it comes first and again later:
        // drawing it again changes nothing but its place, which counts.
        next.append(id);
        nextColors.append(colors.value(i));
        if (listed[id])
            continue;
        listed[id] = true;
        std::unique_ptr<Track> &track = m_tracks[id];
        if (!track) {
            track = std::make_unique<Track>();
            track->identity = view.identity;
            // Not drawn yet: its whole bounds count as changed at the plan.
            track->shape.reset(view.points, view.size, view.first);
        } else if (track->identity != view.identity) {
            m_changed.append(track->shape.bounds());
            track->identity = view.identity;
            track->shape.reset(view.points, view.size, view.first);
            m_changed.append(track->shape.bounds());
        } else {
            track->shape.update(view.points, view.size, view.first, &m_changed);
        }
        track->color = colors.value(i);
    }
    for (int id = 0; id < int(m_tracks.size()); ++id) {
        std::unique_ptr<Track> &track = m_tracks[id];
        if (!track || listed[id])
            continue;
        if (track->drawn)
            m_changed.append(track->drawnBounds);
        track.reset();
    }
    m_order = next;
    m_orderColors = nextColors;
    m_planned = false;
    if (m_changed.size() > kMaxChangedAreas) {
        m_changed.clear();
        m_valid = false;
    }
}

void SchemeTrackLayer::invalidate()
{
    m_valid = false;
    m_planned = false;
}

QVector<QRect> SchemeTrackLayer::changedAreas() const
{
    QVector<QRect> areas = m_changed;
    std::array<int, 256> drawnIndex;
    drawnIndex.fill(-1);
    std::array<int, 256> nextCount;
    nextCount.fill(0);
    std::array<int, 256> drawnCount;
    drawnCount.fill(0);
    for (int i = 0; i < m_drawnOrder.size(); ++i) {
        const quint8 id = m_drawnOrder.at(i);
        if (drawnIndex[id] < 0)
            drawnIndex[id] = i;
        ++drawnCount[id];
    }
    for (quint8 id : m_order)
        ++nextCount[id];

    // Ids drawn more than once in either list have no single place: all
    // their pixels count as changed.
    QVector<int> ranks; // drawn place of each next track drawn before
    QVector<QRect> spans;
    ranks.reserve(m_order.size());
    spans.reserve(m_order.size());
    std::array<bool, 256> done;
    done.fill(false);
    for (quint8 id : m_order) {
        if (done[id])
            continue;
        done[id] = true;
        const Track &track = *m_tracks[id];
        if (!track.drawn || drawnCount[id] == 0) {
            areas.append(track.shape.bounds());
            continue;
        }
        if (drawnCount[id] != 1 || nextCount[id] != 1) {
            areas.append(track.drawnBounds);
            areas.append(track.shape.bounds());
            continue;
        }
        if (track.drawnColor != track.color) {
            areas.append(track.drawnBounds);
            areas.append(track.shape.bounds());
        }
        ranks.append(drawnIndex[id]);
        spans.append(TrackPainter::united(track.drawnBounds, track.shape.bounds()));
    }
    // Ids drawn that the order no longer lists went in setTracks; one drawn
    // twice and now once is dealt with above.
    // Two tracks that changed places: where both lie the other one is on top now.
    // Mostly the order stays: a track drawn before every later one in both
    // changed places with none of them.
    QVarLengthArray<int, 256> laterLowest(ranks.size() + 1);
    laterLowest[ranks.size()] = std::numeric_limits<int>::max();
    for (int i = ranks.size() - 1; i >= 0; --i)
        laterLowest[i] = std::min(laterLowest[i + 1], ranks.at(i));
    for (int i = 0; i < ranks.size(); ++i) {
        if (laterLowest[i + 1] > ranks.at(i))
            continue;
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
    TileMask &mask = m_plannedTiles;
    mask.reset(size);
    m_plannedChanges.clear();
    if (!whole) {
        m_plannedChanges = changedAreas();
        for (const QRect &area : qAsConst(m_plannedChanges))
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
        for (quint8 id : qAsConst(m_order)) {
            const TrackPieces &shape = m_tracks[id]->shape;
            if (!mask.touches(shape.bounds()))
                continue;
            for (const QRect &bounds : shape.slantedBounds()) {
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

void SchemeTrackLayer::drawAll(QPainter &painter) const
{
    // In the order TrackPainter draws a track: the line's rectangles, its
    // slanted polylines, the marks.
    for (int i = 0; i < m_order.size(); ++i) {
        const TrackPieces &shape = m_tracks[m_order.at(i)]->shape;
        const QColor &color = m_orderColors.at(i);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawRects(shape.lineRects().constData(), shape.lineRects().size());
        if (!shape.slanted().isEmpty()) {
            painter.setPen(TrackPainter::linePen(color, kTrackPenWidth));
            for (const QPolygon &polyline : shape.slanted())
                painter.drawPolyline(polyline);
            painter.setPen(Qt::NoPen);
        }
        painter.drawRects(shape.marks().constData(), shape.marks().size());
    }
}

void SchemeTrackLayer::drawClipped(QPainter &painter, const TrackPieces &shape, const QColor &color,
                                   const TileMask &mask, QVector<QRect> *parts) const
{
    painter.setBrush(color);
    parts->clear();
    appendClipped(mask, shape.lineRects(), shape.lineChunks(), parts);
    painter.drawRects(*parts);
    bool penSet = false;
    for (int i = 0; i < shape.slanted().size(); ++i) {
        if (!mask.touches(shape.slantedBounds().at(i)))
            continue;
        if (!penSet) {
            painter.setPen(TrackPainter::linePen(color, kTrackPenWidth));
            penSet = true;
        }
        painter.drawPolyline(shape.slanted().at(i));
    }
    if (penSet)
        painter.setPen(Qt::NoPen);
    parts->clear();
    appendClipped(mask, shape.marks(), shape.markChunks(), parts);
    painter.drawRects(*parts);
}

void SchemeTrackLayer::takeDrawn()
{
    for (std::unique_ptr<Track> &track : m_tracks) {
        if (track)
            track->drawn = false;
    }
    for (quint8 id : qAsConst(m_order)) {
        Track &track = *m_tracks[id];
        track.drawn = true;
        track.drawnBounds = track.shape.bounds();
        track.drawnColor = track.color;
    }
    m_drawnOrder = m_order;
    m_changed.clear();
}

int SchemeTrackLayer::painterTracks(const QImage &picture, const TileMask &mask) const
{
    // The painter draws the slanted lines with their pen and colours that
    // are not opaque; the tracks after the last such one in the areas are
    // rectangles of solid colours only.
    if (!FrontToBackFill::fills(picture.format()))
        return m_order.size();
    for (int i = m_order.size() - 1; i >= 0; --i) {
        const TrackPieces &shape = m_tracks[m_order.at(i)]->shape;
        if (!mask.touches(shape.bounds()))
            continue;
        const QColor &color = m_orderColors.at(i);
        if (!color.isValid() || color.alpha() != 255)
            return i + 1;
        for (const QRect &bounds : shape.slantedBounds()) {
            if (mask.touches(bounds))
                return i + 1;
        }
    }
    return 0;
}

void SchemeTrackLayer::paint(QImage &picture, const QImage &underlay, bool full)
{
    plan(picture.size(), full);
    m_planned = false;
    m_lastPainted = m_plannedAreas;
    if (m_plannedAreas.isEmpty()) {
        takeDrawn();
        return;
    }

    if (m_plannedWhole) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, underlay);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawAll(painter);
        takeDrawn();
        m_valid = true;
        return;
    }
    const TileMask &mask = m_plannedTiles;
    const int painted = painterTracks(picture, mask);
    FrontToBackFill &fill = m_fill;
    fill.restart(&picture);
    // The layers beneath are copied in first where the painter draws tracks
    // over them, else into what the tracks leave open at last. Without the
    // painter, whose slanted lines reach beyond the areas that changed, only
    // those areas are drawn again: the rest of their tiles stays as it is.
    const bool copyLast = painted == 0 && !fill.isNull() && underlay.format() == picture.format()
            && underlay.size() == picture.size();
    if (copyLast)
        m_lastPainted = m_plannedChanges;
    if (!copyLast) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : qAsConst(m_plannedAreas))
            painter.drawImage(rect, underlay, rect);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(Qt::NoPen);
        QVector<QRect> parts;
        for (int i = 0; i < painted; ++i) {
            const TrackPieces &shape = m_tracks[m_order.at(i)]->shape;
            if (mask.touches(shape.bounds()))
                drawClipped(painter, shape, m_orderColors.at(i), mask, &parts);
        }
    }
    // The tracks above are filled from the top one down: where many overlap,
    // as in a busy lane, each pixel is written once, by the piece on top.
    if (painted < m_order.size() || copyLast) {
        for (const QRect &rect : qAsConst(copyLast ? m_plannedChanges : m_plannedAreas))
            fill.open(rect);
        for (int i = m_order.size() - 1; i >= painted && !fill.isFull(); --i) {
            const TrackPieces &shape = m_tracks[m_order.at(i)]->shape;
            if (fill.isClosed(shape.bounds()))
                continue;
            // In reverse of the painter's order: the marks, then the line.
            const QRgb colour = m_orderColors.at(i).rgba();
            fillBackwards(shape.marks(), shape.markChunks(), colour, &fill);
            fillBackwards(shape.lineRects(), shape.lineChunks(), colour, &fill);
        }
        if (copyLast)
            fill.fillFrom(underlay);
    }
    takeDrawn();
    m_valid = true;
}
