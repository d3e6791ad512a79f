/*
 * Projects the road plane onto the picture of a camera fixed to the radar, and draws road geometry
 * and tracked objects in that projection. computeCamera combines the radar position with the
 * document's offsets and misalignments into a CameraModel. mapToScreen and mapToGround convert in
 * both directions through that model, and the remap functions turn the road lines, lane bounds and
 * average tracks into screen polygons. Frames are built by startFilling, then the add and set
 * calls, then finishFilling, which holds them back by the video delay before showing them and
 * extending the tracks. Any change to the camera or the static geometry marks the cached static
 * layers dirty and asks for a whole repaint.
 */
#include "projectiondrawer.h"

#include "ivexor17client.h"
#include "objectpalettes.h"
#include "xoltconfigkeys.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180.0;

// Validity thresholds of the camera model.
constexpr double kMinCameraHeight = 1.0; // m
constexpr double kMinAngle = 0.001; // rad
constexpr double kMinSine = 1e-6;
// The far picture edge when the camera looks above the horizon: the ray
// this far below it, with its sine and cosine.
constexpr double kFarDepression = 0.001;
constexpr double kSinFarDepression = 0.0009999998333333417;
constexpr double kCosFarDepression = 0.9999995000000417;

constexpr int kLaneCount = 9;
constexpr int kLaneBandLength = 5; // m
constexpr int kDistanceLineStep = 10; // m

// Returns true for an empty list.
bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

QPointF toRoad(const ProjectionDrawer::CameraModel &m, double along, double lateral)
{
    return QPointF(m.cx + along * m.cosAz + lateral * m.sinAz,
                   m.cy + along * m.sinAz - lateral * m.cosAz);
}

QDateTime systemClock()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace

ProjectionDrawer::ProjectionDrawer(QPaintDevice *device, QObject *parent)
    : QObject(parent),
      m_device(device),
      m_clock(systemClock)
{
    // Starts the drawer through the same path as a state report with no messages, so the camera
    // and the frame queue begin as that state leaves them.
    setLabelScale(1.0);
    showRadarState(IVexor17Client::RadarNoMessages);
}

ProjectionDrawer::~ProjectionDrawer() = default;

void ProjectionDrawer::setClock(Clock clock)
{
    // An empty clock falls back to the system clock, so m_clock can always be called.
    m_clock = clock ? std::move(clock) : Clock(systemClock);
}

void ProjectionDrawer::setUnderlay(Underlay underlay)
{
    m_underlay = std::move(underlay);
    invalidateStaticLayers();
}

void ProjectionDrawer::readXoltConfig(const QJsonObject &config)
{
    using namespace XoltConfigKeys;
    // A key that is absent or holds no number reads as 0, as does a value
    // that is not finite. The values are taken as they are: the editor's
    // ranges bound what the operator types, not what a document may hold,
    // and a camera the values make unusable gives an invalid model.
    auto read = [&config](const QString &key) {
        const double value = config.value(key).toDouble();
        return std::isfinite(value) ? value : 0.0;
    };
    m_xOffset = read(xOffset);
    m_yOffset = read(yOffset);
    m_zOffset = read(zOffset);
    m_azimuthMisalignment = read(azimuthMisalignment) * kDegToRad;
    m_altitudeMisalignment = read(altitudeMisalignment) * kDegToRad;
    // The document gives the full horizontal angle in degrees, so 60 becomes a half angle of 30°
    // (about 0.5236 rad).
    m_documentHalfViewAngle = read(horizontalViewAngle) * kDegToRad * 0.5;
    m_halfViewAngle = m_documentHalfViewAngle;
    // Whole milliseconds, the fraction cut off; bounded to what an int holds.
    const double delay = std::trunc(read(XoltConfigKeys::videoDelay));
    // The value is clamped before the conversion because converting an out-of-range double to int
    // is undefined; for example, 1e12 becomes INT_MAX.
    m_videoDelay = int(std::clamp(delay, double(std::numeric_limits<int>::min()),
                                  double(std::numeric_limits<int>::max())));
}

void ProjectionDrawer::computeCamera(int width, int height, bool emitSight)
{
    CameraModel &m = m_camera;
    m.valid = false;
    // Screen tracks, static layers and looks all depend on the old model, so they are dropped
    // before the model is rebuilt.
    clearScreenTracks();
    invalidateStaticLayers();
    m_looksStale = true;

    // Every derived field is zeroed first, so an invalid model leaves known values behind
    // whichever check stops build.
    m.nearEdge = 0.0;
    m.farEdge = 0.0;
    m.hwCentre = 0.0;
    m.hwNear = 0.0;
    m.hwFar = 0.0;
    m.slope = 0.0;
    m.groundDist = 0.0;
    m.vHalf = 0.0;
    m.tanV = 0.0;
    // Integer division: a width of 801 puts the centre at column 400.
    m.wc = width / 2;
    m.hc = height / 2;
    m.camX = m_position.xOffset + m_xOffset;
    m.camY = m_position.yOffset + m_yOffset;
    m.camZ = m_position.height + m_zOffset;
    m.camAz = m_position.azimuth + m_azimuthMisalignment;
    m.camAlt = m_position.altitude + m_altitudeMisalignment;
    // Until build finds the ground point on the optical axis, the view centre is the camera's own
    // foot.
    m.cx = m.camX;
    m.cy = m.camY;

    auto build = [&]() {
        const double sinAlt = std::sin(m.camAlt);
        // The comparisons are negated so that NaN values also stop the build.
        if (!(m.camZ >= kMinCameraHeight && m.camAlt >= kMinAngle && sinAlt >= kMinSine))
            return;
        // Horizontal distance from the camera's foot to where the axis meets the ground: a height
        // of 6 m and an altitude of 30° give 6 / 0.5 × 0.866 ≈ 10.39 m.
        m.groundDist = m.camZ / sinAlt * std::cos(m.camAlt);
        m.sinAz = std::sin(m.camAz);
        m.cosAz = std::cos(m.camAz);
        m.cx = m.camX + m.groundDist * m.cosAz;
        m.cy = m.camY + m.groundDist * m.sinAz;
        if (!(m_halfViewAngle >= kMinAngle && width >= kMinPictureSize
              && height >= kMinPictureSize))
            return;

        const double tanHalf = std::tan(m_halfViewAngle);
        // The vertical half angle follows from the aspect ratio. At 800×600 with a 30° horizontal
        // half angle, tan 30° is 0.577, times 0.75 gives 0.433, so vHalf ≈ 23.4°.
        m.vHalf = std::atan(double(height) / double(width) * tanHalf);
        const double sinNear = std::sin(m.camAlt + m.vHalf);
        if (!(sinNear >= kMinSine))
            return;
        double sinFar = 0.0;
        double cosFar = 0.0;
        double farOffAxis = 0.0;
        // The top edge of the picture looks along camAlt − vHalf. If that ray is less than
        // kFarDepression below the horizon, the far edge is taken from the fixed ray just below
        // the horizon, and farOffAxis is that ray's angle from the axis.
        if (m.camAlt - m.vHalf < kFarDepression) {
            sinFar = kSinFarDepression;
            cosFar = kCosFarDepression;
            farOffAxis = m.camAlt - kFarDepression;
        } else {
            const double farDep = m.camAlt - m.vHalf;
            sinFar = std::sin(farDep);
            if (!(sinFar >= kMinSine))
                return;
            cosFar = std::cos(farDep);
            farOffAxis = m.vHalf;
        }
        // Edges are measured along the ground from the view centre. Continuing the example, the
        // near edge is 6 / tan 53.4° − 10.39 ≈ −5.9 m and the far edge is 6 / tan 6.6° − 10.39 ≈
        // 41.5 m.
        m.nearEdge = m.camZ / sinNear * std::cos(m.camAlt + m.vHalf) - m.groundDist;
        m.farEdge = m.camZ / sinFar * cosFar - m.groundDist;
        m.hwCentre = m.camZ / sinAlt * tanHalf;
        // Each half width is the slant distance times the cosine of the off-axis angle, which
        // gives the depth along the axis, times tan of the horizontal half angle.
        m.hwNear = m.camZ / sinNear * std::cos(m.vHalf) * tanHalf;
        m.hwFar = m.camZ / sinFar * std::cos(farOffAxis) * tanHalf;
        if (!(m.farEdge > m.nearEdge))
            return;
        // The half width is treated as linear in the along distance, with hwCentre at along = 0;
        // both mapping functions use this line.
        m.slope = (m.hwFar - m.hwNear) / (m.farEdge - m.nearEdge);
        m.tanV = std::tan(m.vHalf);
        m.valid = m.tanV > 0.0
                && allFinite({ m.camX, m.camY, m.camZ, m.camAz, m.camAlt, m.sinAz, m.cosAz,
                               m.groundDist, m.cx, m.cy, m.vHalf, m.tanV, m.nearEdge, m.farEdge,
                               m.hwCentre, m.hwNear, m.hwFar, m.slope });
    };
    build();

    if (!emitSight)
        return;
    QPolygonF area;
    if (m.valid) {
        // The visible ground quadrilateral, in the order near-left, far-left, far-right,
        // near-right. It stays empty when the model is invalid.
        area << toRoad(m, m.nearEdge, -m.hwNear) << toRoad(m, m.farEdge, -m.hwFar)
             << toRoad(m, m.farEdge, m.hwFar) << toRoad(m, m.nearEdge, m.hwNear);
    }
    // sight is emitted even for an invalid model, with the centre at the camera's foot or at the
    // axis ground point, whichever build reached.
    emit sight(QPointF(m.camX, m.camY), QPointF(m.cx, m.cy), area);
}

bool ProjectionDrawer::mapToScreen(const QPointF &point, QPoint *screen) const
{
    const CameraModel &m = m_camera;
    if (!m.valid)
        return false;
    const double dx = point.x() - m.cx;
    const double dy = point.y() - m.cy;
    const double lateral = dx * m.sinAz - dy * m.cosAz;
    const double along = dx * m.cosAz + dy * m.sinAz;
    // Points slightly past the edges, within kEdgeMargin, still map, so lines do not stop short of
    // the border.
    if (!(along >= m.nearEdge - kEdgeMargin && along <= m.farEdge + kEdgeMargin))
        return false;
    // The half width of the view grows with the distance in front of the
    // camera: where it is not positive the point lies behind the camera (a
    // steep view with a wide picture sees ground behind the camera's foot,
    // but never behind the camera itself).
    const double halfWidth = along * m.slope + m.hwCentre;
    if (!(halfWidth > 0.0))
        return false;
    // Ground distance from the camera's foot, negative behind it, where the
    // tangent's period makes the same formula hold. A point straight below
    // the camera is seen 90 degrees down.
    const double depth = along + m.groundDist;
    const double depression = depth != 0.0 ? std::atan(m.camZ / depth) : kPi / 2;
    const double width = m_device->width();
    const double height = m_device->height();
    // Vertical offset as the tangent of the angle from the axis over tanV, scaled to half the
    // height. A point at the view centre has depression equal to camAlt and lands on row hc.
    const double up = std::round(height * (std::tan(m.camAlt - depression) / m.tanV) * 0.5);
    // A point on the edge of the view (lateral equal to halfWidth) lands width / 2 pixels from the
    // centre column.
    const double right = std::round(width * (lateral / halfWidth) * 0.5);
    const double x = m.wc + right;
    const double y = m.hc - up;
    // Keeps the result within range for the int conversion and for the painter.
    if (!(std::abs(x) <= kCoordinateLimit && std::abs(y) <= kCoordinateLimit))
        return false;
    if (screen)
        *screen = QPoint(int(x), int(y));
    return true;
}

bool ProjectionDrawer::mapToGround(const QPoint &screen, QPointF *point) const
{
    const CameraModel &m = m_camera;
    if (!m.valid)
        return false;
    const double width = m_device->width();
    const double height = m_device->height();
    const double a = screen.x() - m.wc;
    const double b = m.hc - screen.y();
    // Inverts the vertical mapping of mapToScreen, without its rounding.
    const double delta = std::atan(2.0 * b / height * m.tanV);
    const double depression = m.camAlt - delta;
    // At or above the horizon, ahead or (looking back past straight down)
    // behind the camera.
    if (!(depression >= kMinAngle && depression <= kPi - kMinAngle))
        return false;
    const double along = m.camZ / std::tan(depression) - m.groundDist;
    // Inverts the horizontal mapping: the pixel fraction of the half width at that along distance.
    const double lateral = 2.0 * a / width * (m.slope * along + m.hwCentre);
    const QPointF road = toRoad(m, along, lateral);
    if (!allFinite({ road.x(), road.y() }))
        return false;
    if (point)
        *point = road;
    return true;
}

QPolygon ProjectionDrawer::mapPolygonToScreen(const QPolygonF &polygon) const
{
    QPolygon result;
    result.reserve(polygon.size());
    QPoint screen;
    for (const QPointF &point : polygon) {
        // Points that do not map are dropped rather than clipped, so the polygon joins its
        // remaining points directly.
        if (mapToScreen(point, &screen))
            result.append(screen);
    }
    return result;
}

void ProjectionDrawer::clearScreenTracks()
{
    // Skips tracksChanged when nothing is shown.
    if (m_screenTracksEmpty)
        return;
    // The polygons are emptied but their keys stay. updateTracks starts mapping at
    // screenTrack.size(), so it remaps each whole road track with the new model. Because the
    // origins are cleared, it also gives each track a new identity.
    for (QPolygon &track : m_screenTracks)
        track.clear();
    m_trackOrigins.clear();
    m_screenTracksEmpty = true;
    tracksChanged();
}

void ProjectionDrawer::remapRoadLines()
{
    // Cleared before the validity check, so an invalid camera shows no road lines.
    m_screenAxis.clear();
    m_screenLaneBorders.clear();
    m_screenRoadBorders.clear();
    m_screenDistanceLines.clear();
    invalidateStaticLayers();
    if (!m_camera.valid)
        return;
    m_screenAxis = mapPolygonToScreen(m_roadAxis);
    auto mapLines = [this](const QList<QPolygonF> &lines, QList<QPolygon> &screenLines) {
        for (const QPolygonF &line : lines) {
            QPolygon screen = mapPolygonToScreen(line);
            // Lines left with fewer than two points cannot be drawn and are skipped; the axis is
            // kept as it maps.
            if (screen.size() > 1)
                screenLines.append(screen);
        }
    };
    mapLines(m_laneBorders, m_screenLaneBorders);
    mapLines(m_roadBorders, m_screenRoadBorders);
    for (auto it = m_distanceLines.cbegin(); it != m_distanceLines.cend(); ++it) {
        // Only keys that are multiples of kDistanceLineStep are drawn: 10 and 20, but not 15.
        if (it.key() % kDistanceLineStep != 0)
            continue;
        QPolygon screen = mapPolygonToScreen(it.value());
        if (screen.size() > 1)
            m_screenDistanceLines.append(screen);
    }
}

void ProjectionDrawer::remapLanesBounds()
{
    m_screenLanesBounds.clear();
    invalidateStaticLayers();
    for (int lane = 0; lane < kLaneCount; ++lane)
        m_screenLanesBounds.insert(lane, {});
    for (int i = 0; i < m_lanesBounds.size(); ++i) {
        const LanesBoundsOnMark &mark = m_lanesBounds.at(i);
        // Mark i covers the band from 5i to 5(i + 1) m along x; for example, i = 2 covers 10 to 15
        // m.
        const double x0 = double(i) * kLaneBandLength;
        const double x1 = double(i + 1) * kLaneBandLength;
        for (auto it = mark.cbegin(); it != mark.cend(); ++it) {
            const LaneBounds &bounds = it.value();
            QPoint corners[4];
            // A quad is kept only if all four corners map; the && chain stops at the first corner
            // that fails.
            if (mapToScreen(QPointF(x1, bounds.yMax), &corners[0])
                && mapToScreen(QPointF(x1, bounds.yMin), &corners[1])
                && mapToScreen(QPointF(x0, bounds.yMin), &corners[2])
                && mapToScreen(QPointF(x0, bounds.yMax), &corners[3])) {
                m_screenLanesBounds[it.key()].append(
                        QPolygon(QVector<QPoint>(corners, corners + 4)));
            }
        }
    }
    // Lanes left without any quad are removed, so the map holds only lanes that have something to
    // draw.
    for (auto it = m_screenLanesBounds.begin(); it != m_screenLanesBounds.end();) {
        if (it.value().isEmpty())
            it = m_screenLanesBounds.erase(it);
        else
            ++it;
    }
}

void ProjectionDrawer::remapAverageTracks()
{
    m_screenAverageTracks.clear();
    invalidateStaticLayers();
    for (const QPolygonF &track : qAsConst(m_averageTracks))
        m_screenAverageTracks.append(mapPolygonToScreen(track));
}

void ProjectionDrawer::remapAll()
{
    remapRoadLines();
    remapLanesBounds();
    remapAverageTracks();
}

void ProjectionDrawer::refresh()
{
    computeCamera(m_device->width(), m_device->height(), true);
    remapAll();
    emit updated();
}

void ProjectionDrawer::setEnabled(bool value)
{
    if (!value) {
        // Disabling releases the queued frames, the tracks and the cached pictures. The next
        // enable therefore starts from empty images with the whole frame picture pending.
        dropFrames();
        m_staticLayers = QImage();
        m_framePicture = QImage();
        m_trackLayer.clear();
        m_trackChanges.clear();
        m_framePictureWhole = true;
    }
    invalidateStaticLayers();
    m_enabled = value;
}

void ProjectionDrawer::dropFrames()
{
    m_roadTracks.clear();
    m_screenTracks.clear();
    m_trackOrigins.clear();
    m_screenTracksEmpty = true;
    tracksChanged();
    m_shownFrame = ProjectionFrame();
    m_previousObjects.clear();
    m_pendingFrames.clear();
    m_looksStale = true;
    changedWhole();
}

void ProjectionDrawer::setShowLaneBounds(bool value)
{
    setStaticFlag(&m_showLaneBounds, value);
}

void ProjectionDrawer::setShowLaneLines(bool value)
{
    setStaticFlag(&m_showLaneLines, value);
}

void ProjectionDrawer::setShowDistLines(bool value)
{
    setStaticFlag(&m_showDistLines, value);
}

void ProjectionDrawer::setShowObjectDimensions(bool value)
{
    // Dimensions are drawn with the objects rather than in the static layers, so only the looks go
    // stale.
    m_showObjectDimensions = value;
    m_looksStale = true;
    changedWhole();
}

void ProjectionDrawer::setShowCurrentTracks(bool value)
{
    m_showCurrentTracks = value;
    tracksChanged();
    changedWhole();
}

void ProjectionDrawer::setShowAverageTracks(bool value)
{
    setStaticFlag(&m_showAverageTracks, value);
}

void ProjectionDrawer::setPaintObjects(bool value)
{
    m_paintObjects = value;
    tracksChanged();
    m_looksStale = true;
    changedWhole();
}

void ProjectionDrawer::setXoltConfig(const QJsonObject &config)
{
    readXoltConfig(config);
    // The search's candidates own the model until the pick-up ends, which
    // shows the new document.
    if (m_searching)
        return;
    refresh();
}

void ProjectionDrawer::startApplyingRoad(const QRectF &dimensions)
{
    Q_UNUSED(dimensions)
}

void ProjectionDrawer::setRoadAxisLine(const QPolygonF &line)
{
    // The road lines are only stored here; finishApplyingRoad maps them.
    m_roadAxis = line;
}

void ProjectionDrawer::setLaneBorderLines(const QList<QPolygonF> &lines)
{
    m_laneBorders = lines;
}

void ProjectionDrawer::setRoadBorderLines(const QList<QPolygonF> &lines)
{
    m_roadBorders = lines;
}

void ProjectionDrawer::setDistanceLines(const QMap<int, QPolygonF> &lines)
{
    m_distanceLines = lines;
}

void ProjectionDrawer::finishApplyingRoad()
{
    // Rebuilding the camera clears the screen tracks. Only the road lines are remapped here; the
    // lane bounds and average tracks keep their screen polygons.
    computeCamera(m_device->width(), m_device->height(), true);
    remapRoadLines();
    emit updated();
}

void ProjectionDrawer::setLanesBounds(const LanesBoundsData &lanesBoundsData)
{
    m_lanesBounds = lanesBoundsData;
    computeCamera(m_device->width(), m_device->height(), true);
    remapLanesBounds();
    emit updated();
}

void ProjectionDrawer::showRadarState(int state)
{
    // When the radar is not ready, both positions go back to their defaults, the camera is rebuilt
    // from them, and frames and average tracks are dropped.
    if (!IVexor17Client::isReady(state)) {
        m_position = RadarPosition();
        m_radarPosition = RadarPosition();
        dropFrames();
        computeCamera(m_device->width(), m_device->height(), true);
        m_averageTracks.clear();
        remapAverageTracks();
    }
    emit updated();
}

void ProjectionDrawer::showPosition(const RadarPosition &position, bool isFromRadar)
{
    if (isFromRadar) {
        // The radar's position is remembered even while a search holds the model.
        m_radarPosition = position;
        // The search's candidates own the model until the pick-up ends,
        // which shows this position.
        if (m_searching)
            return;
    }
    // A position that is not from the radar rebuilds only the camera model, with no sight, remap
    // or updated signal.
    applyPosition(position, isFromRadar);
}

void ProjectionDrawer::applyPosition(const RadarPosition &position, bool remap)
{
    m_position = position;
    computeCamera(m_device->width(), m_device->height(), remap);
    if (!remap)
        return;
    remapAll();
    emit updated();
}

void ProjectionDrawer::setAverageTracks(const QMap<int, QPolygonF> &tracks)
{
    m_averageTracks = tracks;
    remapAverageTracks();
}

void ProjectionDrawer::startFilling()
{
    if (!m_enabled || !m_camera.valid)
        return;
    ProjectionFrame frame;
    frame.arrival = m_clock();
    m_pendingFrames.push_back(std::move(frame));
    // The queue is bounded: once it exceeds kMaxPendingFrames, the oldest frame is dropped.
    if (m_pendingFrames.size() > kMaxPendingFrames)
        m_pendingFrames.pop_front();
}

void ProjectionDrawer::setFrameDateTimeUtc(const QDateTime &dateTime)
{
    // The fill calls write to the newest queued frame and do nothing if startFilling queued none.
    if (m_enabled && m_camera.valid && !m_pendingFrames.empty())
        m_pendingFrames.back().time = dateTime;
}

void ProjectionDrawer::addObject(const RoadObject &object)
{
    if (m_enabled && m_camera.valid && !m_pendingFrames.empty())
        m_pendingFrames.back().objects.insert(object.id, object);
}

void ProjectionDrawer::addRawObject(const RawRoadObject &object)
{
    if (m_enabled && m_camera.valid && !m_pendingFrames.empty())
        m_pendingFrames.back().rawObjects.append(object);
}

void ProjectionDrawer::finishFilling(const QVector<quint8> &sortedObjectIds)
{
    if (!m_enabled)
        return;
    if (!m_camera.valid || m_pendingFrames.empty()) {
        emit updated();
        return;
    }
    m_pendingFrames.back().drawOrder = sortedObjectIds;
    const QDateTime now = m_clock();
    // With a 300 ms delay at 12:00:00.500, the threshold is 12:00:00.200. A frame stamped .150 is
    // due; one stamped .400 waits unless it arrived more than 300 ms plus the slack ago.
    const QDateTime threshold = now.addMSecs(-qint64(m_videoDelay));
    bool shown = false;
    while (!m_pendingFrames.empty()) {
        ProjectionFrame &frame = m_pendingFrames.front();
        // A frame is held back by its own time against the delayed clock,
        // but never longer than the delay plus the slack after it arrived:
        // a server clock ahead of this computer cannot stop the queue.
        const bool due = m_videoDelay == 0 || (frame.time.isValid() && frame.time <= threshold)
                || frame.arrival.msecsTo(now) > m_videoDelay + kDelaySlackMs;
        if (!due)
            break;
        // The picture changes where the objects were shown and where they are now.
        if (!shown)
            markLooks();
        shown = true;
        showFrame(frame);
        m_pendingFrames.pop_front();
        // Tracks are extended after each shown frame, so a burst of due frames adds a point for
        // each one.
        updateTracks();
    }
    if (shown)
        markFrameChanges();
    emit updated();
}

void ProjectionDrawer::markFrameChanges()
{
    updateLooks();
    markLooks();
    if (!m_showCurrentTracks)
        return;
    // The track layer is brought up to date now for the areas it changes; a paint that does
    // not draw the tracks from it draws them all.
    if (!m_paintedFast) {
        changedWhole();
        return;
    }
    const int before = m_trackChanges.size();
    // A failed lay, a whole-picture redraw still pending, or a change list that shrank forces a
    // whole repaint; otherwise only the newly added changes are marked.
    if (!layTracks() || m_framePictureWhole || m_trackChanges.size() < before) {
        changedWhole();
        return;
    }
    for (int i = before; i < m_trackChanges.size(); ++i)
        m_changes.mark(m_trackChanges.at(i));
}

void ProjectionDrawer::showFrame(ProjectionFrame &frame)
{
    // The objects shown before are kept because updateTracks keeps only tracks whose id was in
    // that frame. A track therefore survives one frame of absence and is dropped at the next.
    m_previousObjects = std::move(m_shownFrame.objects);
    m_shownFrame = std::move(frame);
    m_looksStale = true;
}

void ProjectionDrawer::updateTracks()
{
    for (auto it = m_roadTracks.begin(); it != m_roadTracks.end();) {
        if (m_previousObjects.contains(it.key()))
            ++it;
        else
            it = m_roadTracks.erase(it);
    }
    for (auto it = m_screenTracks.begin(); it != m_screenTracks.end();) {
        if (m_previousObjects.contains(it.key())) {
            ++it;
        } else {
            m_trackOrigins.remove(it.key());
            it = m_screenTracks.erase(it);
        }
    }
    tracksChanged();
    const QMap<quint8, RoadObject> &objects = m_shownFrame.objects;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const RoadObject &object = it.value();
        QPolygonF &roadTrack = m_roadTracks[it.key()];
        QPolygon &screenTrack = m_screenTracks[it.key()];
        TrackOrigin &origin = m_trackOrigins[it.key()];
        // Identities come from an increasing counter, and 0 means not yet assigned.
        if (!origin.identity)
            origin.identity = ++m_trackIdentities;
        const QPointF point(object.rangeX, object.rangeY);
        // A point is added only when the object was updated at this frame's time and it lies
        // within the view.
        if (object.updated == m_shownFrame.time && mapToScreen(point, nullptr))
            roadTrack.append(point);
        QPoint screen;
        // Maps the road points that have no screen point yet. A point that fails to map is removed
        // from the road track, so index i always matches in both tracks.
        for (int i = screenTrack.size(); i < roadTrack.size();) {
            if (mapToScreen(roadTrack.at(i), &screen)) {
                screenTrack.append(screen);
                ++i;
            } else {
                roadTrack.remove(i);
            }
        }
        // After the loop both tracks have the same size, so the same number of points is trimmed
        // from the front of each. origin.first counts the screen points dropped so far.
        if (roadTrack.size() > kMaxTrackPoints)
            roadTrack.remove(0, roadTrack.size() - kMaxTrackPoints);
        if (screenTrack.size() > kMaxTrackPoints) {
            const int excess = screenTrack.size() - kMaxTrackPoints;
            origin.first += excess;
            screenTrack.remove(0, excess);
        }
        if (!screenTrack.isEmpty())
            m_screenTracksEmpty = false;
    }
}

QColor ProjectionDrawer::fillColor(quint8 id) const
{
    // With object painting off, every object takes the colour of id 0.
    return objectColor(m_paintObjects ? id : 0);
}

void ProjectionDrawer::invalidateStaticLayers()
{
    m_staticLayersDirty = true;
    changedWhole();
}

void ProjectionDrawer::setStaticFlag(bool *flag, bool value)
{
    if (*flag == value)
        return;
    *flag = value;
    invalidateStaticLayers();
}
