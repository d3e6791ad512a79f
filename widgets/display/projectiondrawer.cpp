/*
 * Projects radar road coordinates onto the camera picture and paints them. The camera's pose is
 * the radar position plus the offsets of the camera document. computeCamera turns these into a
 * CameraModel, which mapToScreen and mapToGround use in opposite directions, and each remap
 * function reprojects stored road geometry into screen polygons through that model. Frames filled
 * between startFilling and finishFilling wait in a queue until the video delay has passed; each
 * one shown then extends the per-object tracks. paint keeps the camera-dependent lines in a cached
 * image, rebuilt when marked dirty or resized, and draws tracks, objects and raw points over it on
 * every call.
 */
#include "projectiondrawer.h"

#include "ivexor17client.h"
#include "objectpalettes.h"
#include "trackpainter.h"
#include "xoltconfigkeys.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180.0;

// Validity thresholds of the camera model.
constexpr double kMinCameraHeight = 1.0;  // m
constexpr double kMinAngle = 0.001;       // rad
constexpr double kMinSine = 1e-6;
// The far picture edge when the camera looks above the horizon: the ray
// this far below it, with its sine and cosine.
constexpr double kFarDepression = 0.001;
constexpr double kSinFarDepression = 0.0009999998333333417;
constexpr double kCosFarDepression = 0.9999995000000417;

constexpr int kLaneCount = 9;
constexpr int kLaneBandLength = 5; // m
constexpr int kDistanceLineStep = 10; // m

// Label geometry at scale 1.
constexpr int kBadgeOffset = 12;
constexpr int kBadgeSize = 24;
constexpr int kTextBoxWidth = 128;
constexpr int kTextBoxHeight = 64;
constexpr int kTextBoxRaise = 32;
constexpr int kBadgeFontPixels = 14;
constexpr int kTextFontPixels = 20;
constexpr int kTextPaddingX = 4;
constexpr int kTextPaddingTop = 2;

constexpr int kCrossHalf = 8;
constexpr int kCrossOuterWidth = 4;
constexpr int kCrossInnerWidth = 2;
constexpr int kLaneBoundsAlpha = 63;
constexpr int kLaneLinesAlpha = 127;
constexpr int kLaneLinesWidth = 4;
constexpr int kAverageTrackWidth = 2;
constexpr int kTrackWidth = 2;
constexpr int kBodyAlpha = 95;
constexpr int kRawHalf = 6;
// Room around a sprite for the outline of its ellipse.
constexpr int kSpriteMargin = 1;
constexpr double kMpsToKmh = 3.6;

const QColor kLaneLinesColor(0, 255, 0, kLaneLinesAlpha);
const QColor kDistanceLinesColor(0, 255, 0);
const QColor kAverageTrackColor(255, 0, 0);

// A NaN would pass through std::clamp unchanged, so every non-finite value, even +infinity, falls
// to the minimum instead.
double clamped(double value, double minimum, double maximum)
{
    return std::isfinite(value) ? std::clamp(value, minimum, maximum) : minimum;
}

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Undoes the rotation in mapToScreen. along runs in the azimuth direction and lateral across it,
// both from the sight centre (cx, cy). Example: azimuth 0, along 10 and lateral 2 give (cx + 10,
// cy − 2).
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

// The device must already answer width() and height(), because the constructor builds the camera
// model for its size through showRadarState.
ProjectionDrawer::ProjectionDrawer(QPaintDevice *device, QObject *parent)
    : QObject(parent), m_device(device), m_clock(systemClock)
{
    setLabelScale(1.0);
    showRadarState(IVexor17Client::RadarNoMessages);
}

ProjectionDrawer::~ProjectionDrawer() = default;

void ProjectionDrawer::setClock(Clock clock)
{
    // An empty clock falls back to the UTC system clock, so m_clock is callable in every case.
    m_clock = clock ? std::move(clock) : Clock(systemClock);
}

void ProjectionDrawer::setUnderlay(Underlay underlay)
{
    m_underlay = std::move(underlay);
    // The underlay is painted into the cached static image, so that image has to be rebuilt.
    invalidateStaticLayers();
}

void ProjectionDrawer::setLabelScale(double scale)
{
    // Sizes are truncated to int. At scale 1.5 the 24-px badge becomes 36 px and the 12-px offset
    // becomes 18 px. Font sizes never go below 1 px.
    m_badgeOffset = int(scale * kBadgeOffset);
    m_badgeSize = int(scale * kBadgeSize);
    m_textBoxWidth = int(scale * kTextBoxWidth);
    m_textBoxHeight = int(scale * kTextBoxHeight);
    m_textBoxRaise = int(scale * kTextBoxRaise);
    m_badgeFont = QFont(QStringLiteral("Segoe UI"));
    m_badgeFont.setWeight(QFont::Bold);
    m_badgeFont.setPixelSize(std::max(1, int(scale * kBadgeFontPixels)));
    m_textFont = m_badgeFont;
    m_textFont.setPixelSize(std::max(1, int(scale * kTextFontPixels)));
    m_textMetrics = QFontMetrics(m_textFont);
    // The cached badge sprites were drawn at the old size and font. They are dropped and redrawn
    // on demand.
    m_badgeSprites.clear();
}

void ProjectionDrawer::readXoltConfig(const QJsonObject &config)
{
    using namespace XoltConfigKeys;
    // A key that is absent reads as 0; a present one is clamped to the
    // editor's range, as the editor would show it.
    auto read = [&config](const QString &key, double minimum, double maximum) {
        const auto found = config.constFind(key);
        if (found == config.constEnd())
            return 0.0;
        return clamped(found.value().toDouble(), minimum, maximum);
    };
    m_xOffset = read(xOffset, kMinOffset, kMaxOffset);
    m_yOffset = read(yOffset, kMinOffset, kMaxOffset);
    m_zOffset = read(zOffset, kMinOffset, kMaxOffset);
    m_azimuthMisalignment = read(azimuthMisalignment, kMinMisalignment, kMaxMisalignment) * kDegToRad;
    m_altitudeMisalignment =
        read(altitudeMisalignment, kMinMisalignment, kMaxMisalignment) * kDegToRad;
    // The document holds the full horizontal angle in degrees; the model keeps half of it in
    // radians. For example, 12° becomes about 0.1047 rad.
    m_documentHalfViewAngle = read(horizontalViewAngle, kMinViewAngle, kMaxViewAngle) * kDegToRad * 0.5;
    // computeCamera reads m_halfViewAngle. m_documentHalfViewAngle keeps the document's value
    // separately.
    m_halfViewAngle = m_documentHalfViewAngle;
    m_videoDelay = int(std::lround(read(XoltConfigKeys::videoDelay, kMinVideoDelay, kMaxVideoDelay)));
}

void ProjectionDrawer::computeCamera(int width, int height, bool emitSight)
{
    CameraModel &m = m_camera;
    // The model is marked invalid and the screen tracks are cleared first. After any early return
    // from build, mapToScreen then rejects every point, and no track drawn with the old camera
    // remains.
    m.valid = false;
    clearScreenTracks();
    invalidateStaticLayers();

    m.nearEdge = 0.0;
    m.farEdge = 0.0;
    m.hwCentre = 0.0;
    m.hwNear = 0.0;
    m.hwFar = 0.0;
    m.slope = 0.0;
    m.groundDist = 0.0;
    m.vHalf = 0.0;
    m.tanV = 0.0;
    // The picture centre in whole pixels: a width of 801 gives wc 400.
    m.wc = width / 2;
    m.hc = height / 2;
    m.camX = m_position.xOffset + m_xOffset;
    m.camY = m_position.yOffset + m_yOffset;
    m.camZ = m_position.height + m_zOffset;
    m.camAz = m_position.azimuth + m_azimuthMisalignment;
    m.camAlt = m_position.altitude + m_altitudeMisalignment;
    // Until build succeeds, the sight centre is the camera itself. For an invalid model, sight()
    // reports these coordinates.
    m.cx = m.camX;
    m.cy = m.camY;

    auto build = [&]() {
        const double sinAlt = std::sin(m.camAlt);
        // The camera must be at least 1 m up and must look at least 0.001 rad down. The negated
        // test also rejects NaN.
        if (!(m.camZ >= kMinCameraHeight && m.camAlt >= kMinAngle && sinAlt >= kMinSine))
            return;
        // The ground distance to where the optical axis meets the road is camZ / tan(camAlt). At 5
        // m up and 0.1 rad down it is about 49.8 m.
        m.groundDist = m.camZ / sinAlt * std::cos(m.camAlt);
        m.sinAz = std::sin(m.camAz);
        m.cosAz = std::cos(m.camAz);
        m.cx = m.camX + m.groundDist * m.cosAz;
        m.cy = m.camY + m.groundDist * m.sinAz;
        if (!(m_halfViewAngle >= kMinAngle && width >= kMinPictureSize
              && height >= kMinPictureSize))
            return;

        const double tanHalf = std::tan(m_halfViewAngle);
        // The vertical half angle follows from the aspect ratio: tan(v) = h/w · tan(hHalf). With a
        // 6° half angle on 800×600, tan(v) = 0.75 · 0.1051 ≈ 0.0788, so v ≈ 4.5°.
        m.vHalf = std::atan(double(height) / double(width) * tanHalf);
        // The picture's bottom row looks down by camAlt + vHalf. That ray must reach the ground.
        const double sinNear = std::sin(m.camAlt + m.vHalf);
        if (!(sinNear >= kMinSine))
            return;
        double sinFar = 0.0;
        double cosFar = 0.0;
        double farOffAxis = 0.0;
        // When the top row would look at or above the horizon (camAlt 0.05, vHalf 0.08, say), the
        // far edge is cut at a ray 0.001 rad below the horizon. The width there then uses the
        // off-axis angle to that ray instead of vHalf.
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
        // Edges are distances along the sight line from the sight centre, so nearEdge comes out
        // negative.
        m.nearEdge = m.camZ / sinNear * std::cos(m.camAlt + m.vHalf) - m.groundDist;
        m.farEdge = m.camZ / sinFar * cosFar - m.groundDist;
        // Footprint half widths. At the centre it is the slant range times the tangent of the half
        // angle. At an edge it is the slant range projected on the optical axis (the cos of the
        // off-axis angle) times the same tangent.
        m.hwCentre = m.camZ / sinAlt * tanHalf;
        m.hwNear = m.camZ / sinNear * std::cos(m.vHalf) * tanHalf;
        m.hwFar = m.camZ / sinFar * std::cos(farOffAxis) * tanHalf;
        if (!(m.farEdge > m.nearEdge))
            return;
        // The maps treat the half width as linear in along: along · slope + hwCentre.
        m.slope = (m.hwFar - m.hwNear) / (m.farEdge - m.nearEdge);
        m.tanV = std::tan(m.vHalf);
        // The model counts as valid only when every derived number is finite and tanV is positive,
        // so the maps can divide by these values.
        m.valid = m.tanV > 0.0
                  && allFinite({m.camX, m.camY, m.camZ, m.camAz, m.camAlt, m.sinAz, m.cosAz,
                                m.groundDist, m.cx, m.cy, m.vHalf, m.tanV, m.nearEdge, m.farEdge,
                                m.hwCentre, m.hwNear, m.hwFar, m.slope});
    };
    build();

    // A position that did not come from the radar is built without the sight signal.
    if (!emitSight)
        return;
    // The footprint runs near-left, far-left, far-right, near-right in road coordinates. For an
    // invalid model it is empty, and both points are the camera.
    QPolygonF area;
    if (m.valid) {
        area << toRoad(m, m.nearEdge, -m.hwNear) << toRoad(m, m.farEdge, -m.hwFar)
             << toRoad(m, m.farEdge, m.hwFar) << toRoad(m, m.nearEdge, m.hwNear);
    }
    emit sight(QPointF(m.camX, m.camY), QPointF(m.cx, m.cy), area);
}

bool ProjectionDrawer::mapToScreen(const QPointF &point, QPoint *screen) const
{
    const CameraModel &m = m_camera;
    if (!m.valid)
        return false;
    const double dx = point.x() - m.cx;
    const double dy = point.y() - m.cy;
    // Rotates the offset into the camera frame, the rotation that toRoad undoes.
    const double lateral = dx * m.sinAz - dy * m.cosAz;
    const double along = dx * m.cosAz + dy * m.sinAz;
    // Points a little past the near or far edge still map, so a line leaving the picture keeps a
    // point just outside it.
    if (!(along >= m.nearEdge - kEdgeMargin && along <= m.farEdge + kEdgeMargin))
        return false;
    // Behind the camera, or where the view has no width: not on the picture.
    const double depth = along + m.groundDist;
    const double halfWidth = along * m.slope + m.hwCentre;
    if (!(depth > 0.0 && halfWidth > 0.0))
        return false;
    const double width = m_device->width();
    const double height = m_device->height();
    // The ray to the point looks down by atan(camZ/depth). Its angle off the axis, as a tangent
    // over tanV, is the fraction of the half height. A point on the axis gives up 0, so y = hc.
    const double up =
        std::round(height * (std::tan(m.camAlt - std::atan(m.camZ / depth)) / m.tanV) * 0.5);
    // lateral as a fraction of the footprint's half width at that distance. A point at the half
    // width lands width/2 from the centre.
    const double right = std::round(width * (lateral / halfWidth) * 0.5);
    const double x = m.wc + right;
    const double y = m.hc - up;
    // Rejects coordinates far outside the picture before they are converted to int.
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
    // The inverse of mapToScreen. The row gives the ray's angle above the axis, and that ray's
    // depression gives the ground range.
    const double delta = std::atan(2.0 * b / height * m.tanV);
    const double depression = m.camAlt - delta;
    // At or above the horizon, or looking back under the camera.
    if (!(depression >= kMinAngle && depression < kPi / 2))
        return false;
    // along is the ray's ground range minus the range to the sight centre. lateral scales the
    // column's share of the half width by the footprint's half width at that along.
    const double along = m.camZ / std::tan(depression) - m.groundDist;
    const double lateral = 2.0 * a / width * (m.slope * along + m.hwCentre);
    const QPointF road = toRoad(m, along, lateral);
    if (!allFinite({road.x(), road.y()}))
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
    // Points that do not map are left out. The result can be shorter than the input, and
    // neighbouring screen points may have had points between them on the road.
    for (const QPointF &point : polygon) {
        if (mapToScreen(point, &screen))
            result.append(screen);
    }
    return result;
}

void ProjectionDrawer::clearScreenTracks()
{
    // The flag lets the frequent camera rebuilds skip walking the tracks. Entries stay as empty
    // polygons, so updateTracks reprojects each whole road track with the new camera.
    if (m_screenTracksEmpty)
        return;
    for (QPolygon &track : m_screenTracks)
        track.clear();
    m_trackShapes.clear();
    m_screenTracksEmpty = true;
}

void ProjectionDrawer::remapRoadLines()
{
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
            // A line with fewer than two points on the picture cannot be drawn, so it is left out.
            if (screen.size() > 1)
                screenLines.append(screen);
        }
    };
    mapLines(m_laneBorders, m_screenLaneBorders);
    mapLines(m_roadBorders, m_screenRoadBorders);
    for (auto it = m_distanceLines.cbegin(); it != m_distanceLines.cend(); ++it) {
        // Only every tenth metre is drawn: keys 0, 10 and −20 pass, 15 does not.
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
        // Band i covers 5·i to 5·(i+1) m along the road, so band 2 spans 10 to 15 m.
        const double x0 = double(i) * kLaneBandLength;
        const double x1 = double(i + 1) * kLaneBandLength;
        for (auto it = mark.cbegin(); it != mark.cend(); ++it) {
            const LaneBounds &bounds = it.value();
            QPoint corners[4];
            // A quad is kept only when all four corners map. A partly visible band is dropped
            // whole.
            if (mapToScreen(QPointF(x1, bounds.yMax), &corners[0])
                && mapToScreen(QPointF(x1, bounds.yMin), &corners[1])
                && mapToScreen(QPointF(x0, bounds.yMin), &corners[2])
                && mapToScreen(QPointF(x0, bounds.yMax), &corners[3])) {
                m_screenLanesBounds[it.key()].append(QPolygon(QVector<QPoint>(corners, corners + 4)));
            }
        }
    }
    // Lanes left with no quad are erased, so the draw loop sees only lanes with something to fill.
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
    // Disabling drops every frame and track and frees the cached image. paint and finishFilling
    // then do nothing until the drawer is enabled again.
    if (!value) {
        dropFrames();
        m_staticLayers = QImage();
    }
    invalidateStaticLayers();
    m_enabled = value;
}

void ProjectionDrawer::dropFrames()
{
    m_roadTracks.clear();
    m_screenTracks.clear();
    m_trackShapes.clear();
    m_screenTracksEmpty = true;
    m_shownFrame = ProjectionFrame();
    m_previousObjects.clear();
    m_pendingFrames.clear();
}

void ProjectionDrawer::setShowLaneBounds(bool value)
{
    // Only settings drawn into the cached image go through setStaticFlag, which invalidates the
    // cache only when the value changes. Dimensions, current tracks and colouring are drawn on
    // every paint, so their setters just store the value.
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
    m_showObjectDimensions = value;
}

void ProjectionDrawer::setShowCurrentTracks(bool value)
{
    m_showCurrentTracks = value;
}

void ProjectionDrawer::setShowAverageTracks(bool value)
{
    setStaticFlag(&m_showAverageTracks, value);
}

void ProjectionDrawer::setPaintObjects(bool value)
{
    m_paintObjects = value;
}

void ProjectionDrawer::setXoltConfig(const QJsonObject &config)
{
    readXoltConfig(config);
    refresh();
}

void ProjectionDrawer::startApplyingRoad(const QRectF &dimensions)
{
    Q_UNUSED(dimensions)
}

void ProjectionDrawer::setRoadAxisLine(const QPolygonF &line)
{
    // Road lines are only stored here; finishApplyingRoad projects them.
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
    // A radar that is not ready resets the position, drops frames and average tracks, and rebuilds
    // the model. updated is emitted either way.
    if (!IVexor17Client::isReady(state)) {
        m_position = RadarPosition();
        dropFrames();
        computeCamera(m_device->width(), m_device->height(), true);
        m_averageTracks.clear();
        remapAverageTracks();
    }
    emit updated();
}

void ProjectionDrawer::showPosition(const RadarPosition &position, bool isFromRadar)
{
    m_position = position;
    // A position that did not come from the radar only rebuilds the model. Stored lines keep their
    // previous screen polygons, and updated is not emitted.
    computeCamera(m_device->width(), m_device->height(), isFromRadar);
    if (!isFromRadar)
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
    // Frames are collected only while enabled and with a valid camera. The add* calls fill the
    // newest pending frame and do nothing when there is none.
    if (!m_enabled || !m_camera.valid)
        return;
    ProjectionFrame frame;
    // The arrival time bounds how long a frame can wait when its own time never comes due.
    frame.arrival = m_clock();
    m_pendingFrames.push_back(std::move(frame));
}

void ProjectionDrawer::setFrameDateTimeUtc(const QDateTime &dateTime)
{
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
    // With no camera or no frame nothing is queued, but updated still requests a repaint.
    if (!m_camera.valid || m_pendingFrames.empty()) {
        emit updated();
        return;
    }
    m_pendingFrames.back().drawOrder = sortedObjectIds;
    const QDateTime now = m_clock();
    const QDateTime threshold = now.addMSecs(-qint64(m_videoDelay));
    // Example: with a 200 ms delay, a frame stamped 250 ms before now is due. One stamped 150 ms
    // before now waits, unless it arrived more than 200 ms plus the slack ago. The first frame
    // that is not due stops the loop, even when later frames are due.
    while (!m_pendingFrames.empty()) {
        ProjectionFrame &frame = m_pendingFrames.front();
        // A frame is held back by its own time against the delayed clock,
        // but never longer than the delay plus the slack after it arrived:
        // a server clock ahead of this computer cannot stop the queue.
        const bool due = m_videoDelay == 0 || (frame.time.isValid() && frame.time <= threshold)
                         || frame.arrival.msecsTo(now) > m_videoDelay + kDelaySlackMs;
        if (!due)
            break;
        showFrame(frame);
        // showFrame moved the frame's contents out, so the emptied entry is popped. Tracks are
        // updated for each shown frame, so every frame adds its points.
        m_pendingFrames.pop_front();
        updateTracks();
    }
    emit updated();
}

void ProjectionDrawer::showFrame(ProjectionFrame &frame)
{
    // The replaced frame's objects become m_previousObjects, and updateTracks keeps only tracks of
    // those objects. A track therefore outlives its object by one frame.
    m_previousObjects = std::move(m_shownFrame.objects);
    m_shownFrame = std::move(frame);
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
            m_trackShapes.remove(it.key());
            it = m_screenTracks.erase(it);
        }
    }
    const QMap<quint8, RoadObject> &objects = m_shownFrame.objects;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const RoadObject &object = it.value();
        QPolygonF &roadTrack = m_roadTracks[it.key()];
        QPolygon &screenTrack = m_screenTracks[it.key()];
        TrackShape &shape = m_trackShapes[it.key()];
        const QPointF point(object.rangeX, object.rangeY);
        // A point is added only when the object was updated in this very frame and the point is on
        // the picture.
        if (object.updated == m_shownFrame.time && mapToScreen(point, nullptr))
            roadTrack.append(point);
        QPoint screen;
        // Road points not yet projected are projected in order. One that no longer maps is removed
        // from the road track, so road and screen tracks stay index-aligned.
        for (int i = screenTrack.size(); i < roadTrack.size();) {
            if (mapToScreen(roadTrack.at(i), &screen)) {
                screenTrack.append(screen);
                shape.appended(screenTrack);
                ++i;
            } else {
                roadTrack.remove(i);
            }
        }
        // Both tracks are cut to kMaxTrackPoints from the front. The shape is told before the
        // screen points go, because trimming reads the points after the removed ones.
        if (roadTrack.size() > kMaxTrackPoints)
            roadTrack.remove(0, roadTrack.size() - kMaxTrackPoints);
        if (screenTrack.size() > kMaxTrackPoints) {
            const int excess = screenTrack.size() - kMaxTrackPoints;
            shape.trimming(screenTrack, excess);
            screenTrack.remove(0, excess);
        }
        if (!screenTrack.isEmpty())
            m_screenTracksEmpty = false;
    }
}

QColor ProjectionDrawer::fillColor(quint8 id) const
{
    // With colouring off, every object uses palette entry 0.
    return objectColor(m_paintObjects ? id : 0);
}

QString ProjectionDrawer::labelText(const RoadObject &object)
{
    // Speed along x in km/h with one decimal, then the lane if there is one, then the size class
    // unless it is 'N'. Example: speedX 25 m/s, lane 2 and class N give "90.0 2".
    QString text = QString::number(object.speedX * kMpsToKmh, 'f', 1);
    if (object.lane != RoadObject::kNoLane)
        text += QLatin1Char(' ') + QString::number(object.lane);
    const char sizeClass = object.sizeClass();
    if (sizeClass != 'N') {
        text += QLatin1Char(' ');
        text += QLatin1Char(sizeClass);
    }
    return text;
}

void ProjectionDrawer::invalidateStaticLayers()
{
    m_staticLayersDirty = true;
}

void ProjectionDrawer::setStaticFlag(bool *flag, bool value)
{
    if (*flag == value)
        return;
    *flag = value;
    invalidateStaticLayers();
}

void ProjectionDrawer::paint(QPainter &painter) const
{
    if (!m_enabled)
        return;
    const qreal ratio = m_device->devicePixelRatioF();
    const QSize size(m_device->width(), m_device->height());
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    // The image is rebuilt when marked dirty or when the device's pixel size or ratio changed. It
    // is reallocated only on a size change; a 400×300 widget at ratio 1.5 needs 600×450 pixels.
    if (m_staticLayersDirty || m_staticLayers.size() != pixels
        || m_staticLayers.devicePixelRatio() != ratio) {
        if (m_staticLayers.size() != pixels)
            m_staticLayers = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_staticLayers.setDevicePixelRatio(ratio);
        m_staticLayers.fill(Qt::transparent);
        QPainter layers(&m_staticLayers);
        if (m_underlay)
            m_underlay(layers);
        drawStaticLayers(layers);
        layers.end();
        m_staticLayersDirty = false;
    }
    painter.drawImage(QPoint(0, 0), m_staticLayers);
    // With an invalid camera, only the underlay and the crosshair are painted.
    if (!m_camera.valid)
        return;

    // A label box is filled as rectangles only where the painter's 1-px
    // outline would not be clipped, since a clipped outline loses a corner.
    QRect fastArea(QPoint(0, 0), size);
    // fastArea is cut to what this paint can reach: the engine's system clip, moved back by the
    // painter's device offset, and any painter clip.
    if (const QPaintEngine *engine = painter.paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty())
            fastArea &= system.boundingRect().translated(-painter.deviceTransform().dx(),
                                                         -painter.deviceTransform().dy());
    }
    if (painter.hasClipping())
        fastArea &= painter.clipBoundingRect().toAlignedRect();
    // The fast paths (sprites, rectangle outlines, chunked marks) give the same pixels only with
    // no transform, no antialiasing and a pixel ratio of 1.
    const bool fast = painter.transform().isIdentity()
                      && !painter.testRenderHint(QPainter::Antialiasing) && ratio == 1.0;
    painter.save();
    // Clipped to the picture, which changes no pixel, the raster engine
    // strokes 1-px outlines as runs instead of pixel by pixel.
    if (fast && !painter.hasClipping())
        painter.setClipRect(QRect(QPoint(0, 0), size));
    drawMovingLayers(painter, fast, fastArea);
    painter.restore();
}

void ProjectionDrawer::paintUncached(QPainter &painter) const
{
    if (!m_enabled)
        return;
    if (m_underlay)
        m_underlay(painter);
    drawStaticLayers(painter);
    if (!m_camera.valid)
        return;
    painter.save();
    // Draws straight into the painter, with no cache and no fast paths. fastArea is never read
    // when fast is false.
    drawMovingLayers(painter, false, QRect());
    painter.restore();
}

void ProjectionDrawer::drawStaticLayers(QPainter &painter) const
{
    const CameraModel &m = m_camera;
    painter.save();

    painter.setBrush(Qt::NoBrush);
    // The crosshair at the picture centre is a 4-px black stroke under a 2-px white one. It is
    // drawn even when the model is invalid.
    for (const auto &[color, width] : {std::pair<QColor, int>(Qt::black, kCrossOuterWidth),
                                       std::pair<QColor, int>(Qt::white, kCrossInnerWidth)}) {
        painter.setPen(QPen(color, width, Qt::SolidLine));
        painter.drawLine(m.wc - kCrossHalf, m.hc, m.wc + kCrossHalf, m.hc);
        painter.drawLine(m.wc, m.hc + kCrossHalf, m.wc, m.hc - kCrossHalf);
    }

    if (!m.valid) {
        painter.restore();
        return;
    }

    if (m_showLaneBounds) {
        // No outline: a transparent pen would only cost the stroking.
        painter.setPen(Qt::NoPen);
        for (auto it = m_screenLanesBounds.cbegin(); it != m_screenLanesBounds.cend(); ++it) {
            // Lane fills take the object palette colour with the lane number as id, at alpha 63.
            QColor color = objectColor(quint8(it.key()));
            color.setAlpha(kLaneBoundsAlpha);
            painter.setBrush(color);
            for (const QPolygon &quad : it.value())
                painter.drawPolygon(quad, Qt::OddEvenFill);
        }
        painter.setBrush(Qt::NoBrush);
    }

    if (m_showLaneLines) {
        painter.setPen(QPen(kLaneLinesColor, kLaneLinesWidth, Qt::SolidLine));
        for (const QPolygon &line : m_screenLaneBorders)
            painter.drawPolyline(line);
        for (const QPolygon &line : m_screenRoadBorders)
            painter.drawPolyline(line);
    }

    if (m_showDistLines) {
        painter.setPen(QPen(kDistanceLinesColor, 1, Qt::DotLine));
        for (const QPolygon &line : m_screenDistanceLines)
            painter.drawPolyline(line);
    }

    if (m_showAverageTracks) {
        painter.setPen(QPen(kAverageTrackColor, kAverageTrackWidth, Qt::DashLine));
        for (const QPolygon &track : m_screenAverageTracks)
            painter.drawPolyline(track);
    }
    painter.restore();
}

void ProjectionDrawer::drawMovingLayers(QPainter &painter, bool fast, const QRect &fastArea) const
{
    if (m_showCurrentTracks)
        drawTracks(painter, fast);

    // Objects are drawn in drawOrder. Listed ids without an object are skipped, and objects not
    // listed are not drawn.
    for (quint8 id : m_shownFrame.drawOrder) {
        const auto found = m_shownFrame.objects.constFind(id);
        if (found != m_shownFrame.objects.cend())
            drawObject(painter, found.value(), fast, fastArea);
    }

    drawRawObjects(painter, fast);
}

void ProjectionDrawer::drawTracks(QPainter &painter, bool fast) const
{
    for (quint8 id : m_shownFrame.drawOrder) {
        const auto found = m_screenTracks.constFind(id);
        if (found == m_screenTracks.cend() || found.value().size() < 2)
            continue;
        const QPolygon &track = found.value();
        const QColor color = fillColor(id);
        painter.setBrush(color);
        const auto shape = m_trackShapes.find(id);
        // Marks in chunks cover the same pixels as the marks of the whole
        // track, where overlaps are painted over in the same opaque colour.
        if (!fast || color.alpha() != 255 || shape == m_trackShapes.end()) {
            // The slow path draws the whole track's line and marks. It also serves translucent
            // colours, where overlapping chunk marks would be painted twice, and tracks without a
            // shape.
            TrackPainter::drawLine(painter, track, color, kTrackWidth);
            painter.setPen(Qt::NoPen);
            painter.drawRects(TrackPainter::marks(track));
            continue;
        }
        // The outline of the essential points is the track's outline.
        TrackPainter::drawLine(painter, shape->essential, color, kTrackWidth);
        painter.setPen(Qt::NoPen);
        // Only dirty chunks are recomputed. Each chunk holds its points plus the track's last
        // point.
        shape->updateMarks(track);
        for (const TrackShape::Chunk &chunk : qAsConst(shape->chunks))
            painter.drawRects(chunk.marks);
    }
    painter.setBrush(Qt::NoBrush);
}

void ProjectionDrawer::TrackShape::appended(const QPolygon &track)
{
    const QPoint point = track.last();
    const int size = track.size();
    // The streaming rule of TrackPainter::essentialPoints: a repeat adds
    // nothing; a point straight on beyond the last two replaces the last.
    if (essential.isEmpty() || essential.last() != point) {
        bool onward = false;
        if (essential.size() >= 2) {
            const QPoint a = essential.at(essential.size() - 2);
            const QPoint b = essential.last();
            // Collinearity comes from the cross product and direction from the dot product, in 64
            // bits so large coordinates cannot overflow. Example: a (0,0), b (2,0) and new (5,0)
            // give cross 0 and dot 6, so b becomes (5,0). A new (1,0) gives dot −2 and is
            // appended.
            const qint64 abx = qint64(b.x()) - a.x();
            const qint64 aby = qint64(b.y()) - a.y();
            const qint64 bcx = qint64(point.x()) - b.x();
            const qint64 bcy = qint64(point.y()) - b.y();
            onward = abx * bcy == aby * bcx && abx * bcx + aby * bcy > 0;
        }
        if (onward)
            essential.last() = point;
        else
            essential.append(point);
    }

    // Marks: the chunk of the new point changes; when the last point moved,
    // so do the chunks with a point equal to the old or the new last point
    // (a track's marks leave out the points equal to its last).
    const qint64 number = first + size - 1;
    // number is the point's running index since the track began, counted through first, so a
    // point's chunk stays the same as the front is trimmed.
    const qint64 chunk = number / kChunkPoints;
    if (chunks.isEmpty())
        firstChunk = chunk;
    // Chunks are appended up to the one holding the new point; firstChunk + chunks.size() is one
    // past the last chunk's number.
    while (firstChunk + chunks.size() <= chunk)
        chunks.append(Chunk());
    Chunk &last = chunks.last();
    last.bounds = last.bounds.isNull() ? QRect(point, point) : last.bounds.united(QRect(point, point));
    last.dirty = true;
    // When the last point moved, marks can change wherever a point equals the old or the new last
    // point. Each chunk whose bounds hold either point is redone.
    if (size >= 2 && track.at(size - 2) != point) {
        const QPoint previous = track.at(size - 2);
        for (Chunk &c : chunks) {
            if (c.bounds.contains(previous) || c.bounds.contains(point))
                c.dirty = true;
        }
    }
}

void ProjectionDrawer::TrackShape::trimming(const QPolygon &track, int count)
{
    for (int i = 0; i < count && i + 1 < track.size(); ++i) {
        // The essential polyline of the points from i + 1 on: its second
        // point lies on, or straight beyond, the first two essential points,
        // so only its start changes.
        const QPoint next = track.at(i + 1);
        // A point equal to the current start changes nothing.
        if (essential.isEmpty() || next == essential.first())
            continue;
        if (essential.size() >= 2 && next == essential.at(1))
            essential.removeFirst();
        else
            essential.first() = next;
    }
    // Chunks whose numbers now lie wholly below first are dropped. The new first chunk lost points
    // at its front, so it is redone.
    first += count;
    const qint64 newFirstChunk = first / kChunkPoints;
    const int dropped = int(std::min<qint64>(newFirstChunk - firstChunk, chunks.size()));
    chunks.remove(0, dropped);
    firstChunk += dropped;
    if (!chunks.isEmpty())
        chunks.first().dirty = true;
}

void ProjectionDrawer::TrackShape::updateMarks(const QPolygon &track)
{
    for (int c = 0; c < chunks.size(); ++c) {
        Chunk &chunk = chunks[c];
        if (!chunk.dirty)
            continue;
        // Converts the chunk's running range to track indices and cuts it to the track, so a
        // partly trimmed first chunk starts at 0.
        const qint64 begin = std::max<qint64>(0, (firstChunk + c) * kChunkPoints - first);
        const qint64 end = std::min<qint64>(track.size(), (firstChunk + c + 1) * kChunkPoints - first);
        // The chunk's points and the track's last, which leaves out the
        // points equal to it as the whole track's marks do.
        QPolygon points = track.mid(int(begin), int(end - begin));
        points.append(track.last());
        chunk.marks = TrackPainter::marks(points);
        chunk.dirty = false;
    }
}

void ProjectionDrawer::drawObject(QPainter &painter, const RoadObject &object, bool fast,
                                  const QRect &fastArea) const
{
    QPoint p;
    if (!mapToScreen(QPointF(object.rangeX, object.rangeY), &p))
        return;
    const quint8 palette = m_paintObjects ? object.id : 0;
    const QColor fill = objectColor(palette);
    const QColor text = objectTextColor(palette);

    if (m_showObjectDimensions) {
        const QPolygonF body = object.bodyPolygon();
        const QPolygon screen = mapPolygonToScreen(body);
        // The body is drawn only when all four corners map.
        if (body.size() == 4 && screen.size() == 4) {
            QColor color = fill;
            color.setAlpha(kBodyAlpha);
            painter.setPen(QPen(color, 1));
            painter.setBrush(color);
            painter.drawPolygon(screen, Qt::OddEvenFill);
        }
    }

    const int side = m_badgeSize - 1;
    const QRect badge(p.x() - m_badgeOffset, p.y() - m_badgeOffset, side, side);
    if (fast) {
        // The badge with the id looks the same every frame: it is drawn
        // once into a picture and copied from there.
        const quint32 key = (quint32(object.id) << 8) | palette;
        auto found = m_badgeSprites.constFind(key);
        if (found == m_badgeSprites.cend())
            found = m_badgeSprites.insert(key, badgeSprite(object.id, fill, text));
        // The sprite has a margin of one pixel, so it is placed one pixel up and left of the
        // badge.
        painter.drawImage(badge.topLeft() - QPoint(kSpriteMargin, kSpriteMargin), found.value());
    } else {
        drawBadge(painter, badge, object.id, fill, text);
    }

    // The label: the text vertically centred in its box, on a filled
    // rectangle a little larger than the text.
    const QString label = labelText(object);
    const int textWidth = m_textMetrics.horizontalAdvance(label);
    // The text starts just right of the badge and is centred in a box raised by m_textBoxRaise. At
    // scale 1 with a 24-px text height, top = y − 32 + (64 − 24)/2 = y − 12.
    const int left = p.x() + m_badgeSize - 2;
    const int top = p.y() - m_textBoxRaise + (m_textBoxHeight - m_textMetrics.height()) / 2;
    const QRect box(QPoint(left - kTextPaddingX, top - kTextPaddingTop),
                    QPoint(left + textWidth - 1 + kTextPaddingX, top + m_textMetrics.height() - 1));
    // The 1-px outline covers the box's right column and bottom row plus
    // one; where all of it is in view, the box and its outline are filled as
    // rectangles, the same pixels far faster than the outline is stroked.
    const QRect outlined(box.topLeft(), box.bottomRight() + QPoint(1, 1));
    if (fast && box.width() > 1 && fastArea.contains(outlined)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRect(box);
        // Top and bottom rows span the whole outline, and the side columns skip them. With a
        // height of 2 or less there are no side pixels, so only the two rows are drawn.
        const QRect edges[] = {
            QRect(outlined.topLeft(), outlined.topRight()),
            QRect(outlined.bottomLeft(), outlined.bottomRight()),
            QRect(QPoint(outlined.left(), outlined.top() + 1),
                  QPoint(outlined.left(), outlined.bottom() - 1)),
            QRect(QPoint(outlined.right(), outlined.top() + 1),
                  QPoint(outlined.right(), outlined.bottom() - 1)),
        };
        painter.setBrush(text);
        painter.drawRects(edges, outlined.height() > 2 ? 4 : 2);
        // The pen is set on both paths, so drawText uses the text colour.
        painter.setPen(QPen(text, 1, Qt::SolidLine));
    } else {
        painter.setPen(QPen(text, 1, Qt::SolidLine));
        painter.setBrush(fill);
        painter.drawRect(box);
    }
    painter.setFont(m_textFont);
    painter.drawText(QPoint(left, top + m_textMetrics.ascent()), label);
}

void ProjectionDrawer::drawBadge(QPainter &painter, const QRect &badge, quint8 id,
                                 const QColor &fill, const QColor &text) const
{
    painter.setPen(QPen(text, 1, Qt::SolidLine));
    painter.setBrush(fill);
    painter.drawEllipse(badge);
    painter.setFont(m_badgeFont);
    painter.drawText(badge, Qt::AlignCenter, QString::number(id));
}

void ProjectionDrawer::drawRawPoint(QPainter &painter, const QRect &square, const QColor &fill,
                                    const QColor &text)
{
    painter.setPen(QPen(text, 1, Qt::SolidLine));
    painter.setBrush(fill);
    painter.drawEllipse(square);
}

QImage ProjectionDrawer::badgeSprite(quint8 id, const QColor &fill, const QColor &text) const
{
    // The outline of an ellipse with a 1-px pen reaches one pixel beyond
    // its rectangle; the picture has a margin for it.
    const int side = m_badgeSize - 1;
    QImage sprite(side + 2 * kSpriteMargin, side + 2 * kSpriteMargin,
                  QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    drawBadge(painter, QRect(kSpriteMargin, kSpriteMargin, side, side), id, fill, text);
    return sprite;
}

QImage ProjectionDrawer::rawSprite(const QColor &fill, const QColor &text)
{
    const int side = 2 * kRawHalf;
    QImage sprite(side + 2 * kSpriteMargin, side + 2 * kSpriteMargin,
                  QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    drawRawPoint(painter, QRect(kSpriteMargin, kSpriteMargin, side, side), fill, text);
    return sprite;
}

void ProjectionDrawer::drawRawObjects(QPainter &painter, bool fast) const
{
    QPoint p;
    for (const RawRoadObject &raw : m_shownFrame.rawObjects) {
        if (!mapToScreen(QPointF(raw.rangeX, raw.rangeY), &p))
            continue;
        // Raw points take their id modulo the palette size. With colouring off, all of them share
        // palette 0 and one sprite.
        const quint8 palette = quint8((m_paintObjects ? raw.id : 0) % kObjectPaletteSize);
        if (!fast) {
            drawRawPoint(painter, QRect(p.x() - kRawHalf, p.y() - kRawHalf, 2 * kRawHalf,
                                        2 * kRawHalf),
                         objectColor(palette), objectTextColor(palette));
            continue;
        }
        auto found = m_rawSprites.constFind(palette);
        if (found == m_rawSprites.cend())
            found = m_rawSprites.insert(palette, rawSprite(objectColor(palette),
                                                           objectTextColor(palette)));
        // Offset by the half side plus the margin, so the sprite's circle is centred on the point.
        painter.drawImage(p - QPoint(kRawHalf + kSpriteMargin, kRawHalf + kSpriteMargin),
                          found.value());
    }
}
