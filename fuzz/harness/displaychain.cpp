/*
 * Builds the radar display chain without a screen: road builder, objects helper, scheme widget and
 * objects table, plus a projection drawer and a history table when the displays mask asks for
 * them. All are wired with string-based signal and slot rows, and attach adds a radar client as
 * the frame source. Road and camera JSON, view flags and positions are fed in through the apply
 * and show methods, and paint renders the scheme, or the drawer, into an image of the chain's size
 * that is reused for every call. The drawer's clock is m_now, which only advanceClock moves.
 */
#include "displaychain.h"

#include "historytablewidget.h"
#include "ivexor17client.h"
#include "lanesboundsgetter.h"
#include "objectshelper.h"
#include "objectstablewidget.h"
#include "projectiondrawer.h"
#include "radarposition.h"
#include "roadbuilder.h"
#include "roadobjectswidget.h"
#include "xoltconfigkeys.h"

#include <QDate>
#include <QJsonArray>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QTime>

namespace {

// One road part: its width and whether it counts as a lane.
QJsonObject roadPart(double width, bool isLane)
{
    return QJsonObject{ { QStringLiteral("width"), width }, { QStringLiteral("is_lane"), isLane } };
}

} // namespace

// displays is a bit mask: Projection and History each add their display; the road builder, helper,
// scheme and table always exist.
DisplayChain::DisplayChain(int width, int height, unsigned displays)
    : m_roadBuilder(std::make_unique<RoadBuilder>(nullptr)),
      m_objectsHelper(std::make_unique<ObjectsHelper>(nullptr)),
      m_scheme(std::make_unique<RoadObjectsWidget>(nullptr)),
      m_table(std::make_unique<ObjectsTableWidget>(nullptr)),
      m_image(width, height, QImage::Format_ARGB32_Premultiplied),
      m_now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC)
{
    // The drawer is built on m_projectionDevice, while m_projectionImage is the separate image
    // that paintProjection fills and returns.
    if (displays & Projection) {
        m_projectionDevice = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        m_projectionImage = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        m_projection = std::make_unique<ProjectionDrawer>(&m_projectionDevice);
        // The drawer reads m_now through this lambda each time it asks, so its time advances only
        // by advanceClock, never with the system clock.
        m_projection->setClock([this] { return m_now; });
        m_projection->setEnabled(true);
    }
    if (displays & History) {
        // WA_DontShowOnScreen lets show() run the widget's show handling without a window
        // appearing; the table sized like the image.
        m_history = std::make_unique<HistoryTableWidget>(nullptr);
        m_history->setAttribute(Qt::WA_DontShowOnScreen);
        m_history->resize(width, height);
        m_history->show();
    }

    // Shown as the main window shows it (its font is set when shown), but
    // never on a screen.
    m_scheme->setAttribute(Qt::WA_DontShowOnScreen);
    m_scheme->resize(width, height);
    m_scheme->show();
    m_table->resize(width, height);

    // drawer is null without Projection, and connectRow then skips every row that names it.
    RoadBuilder *road = m_roadBuilder.get();
    ObjectsHelper *helper = m_objectsHelper.get();
    RoadObjectsWidget *scheme = m_scheme.get();
    ObjectsTableWidget *table = m_table.get();
    ProjectionDrawer *drawer = m_projection.get();
    // A slot may take fewer arguments than its signal: these receivers drop the QPointF of
    // applyingRoadStarted.
    connectRow(road, SIGNAL(applyingRoadStarted(QRectF, QPointF)), scheme,
               SLOT(startApplyingRoad(QRectF)));
    connectRow(road, SIGNAL(applyingRoadStarted(QRectF, QPointF)), drawer,
               SLOT(startApplyingRoad(QRectF)));
    connectRow(road, SIGNAL(applyingRoadStarted(QRectF, QPointF)), helper,
               SLOT(startApplyingRoad(QRectF)));
    connectRow(road, SIGNAL(roadAxisLine(QPolygonF)), scheme, SLOT(setRoadAxisLine(QPolygonF)));
    connectRow(road, SIGNAL(roadAxisLine(QPolygonF)), drawer, SLOT(setRoadAxisLine(QPolygonF)));
    connectRow(road, SIGNAL(laneBorderLines(QList<QPolygonF>)), scheme,
               SLOT(setLaneBorderLines(QList<QPolygonF>)));
    connectRow(road, SIGNAL(laneBorderLines(QList<QPolygonF>)), drawer,
               SLOT(setLaneBorderLines(QList<QPolygonF>)));
    connectRow(road, SIGNAL(roadBorderLines(QList<QPolygonF>)), scheme,
               SLOT(setRoadBorderLines(QList<QPolygonF>)));
    connectRow(road, SIGNAL(roadBorderLines(QList<QPolygonF>)), drawer,
               SLOT(setRoadBorderLines(QList<QPolygonF>)));
    connectRow(road, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)), helper,
               SLOT(setLaneCenterLines(QMap<int, QPolygonF>)));
    connectRow(road, SIGNAL(distanceLines(QMap<int, QPolygonF>)), scheme,
               SLOT(setDistanceLines(QMap<int, QPolygonF>)));
    connectRow(road, SIGNAL(distanceLines(QMap<int, QPolygonF>)), drawer,
               SLOT(setDistanceLines(QMap<int, QPolygonF>)));
    connectRow(road, SIGNAL(roadTanAngles(QMap<int, double>)), scheme,
               SLOT(setRoadTanAngles(QMap<int, double>)));
    connectRow(road, SIGNAL(applyingRoadFinished()), scheme, SLOT(finishApplyingRoad()));
    connectRow(road, SIGNAL(applyingRoadFinished()), drawer, SLOT(finishApplyingRoad()));
    connectRow(road, SIGNAL(applyingRoadFinished()), helper, SLOT(finishApplyingRoad()));
    // With no drawer this row is skipped and the scheme receives no sight.
    connectRow(drawer, SIGNAL(sight(QPointF, QPointF, QPolygonF)), scheme,
               SLOT(setSight(QPointF, QPointF, QPolygonF)));
    // In attach the client's raw objects go only to the helper; the scheme, table and drawer
    // receive raw objects only through the helper's own rawRoadObject signal.
    connectRow(helper, SIGNAL(rawRoadObject(RawRoadObject)), scheme,
               SLOT(addRawObject(RawRoadObject)));
    connectRow(helper, SIGNAL(rawRoadObject(RawRoadObject)), table,
               SLOT(addRawObject(RawRoadObject)));
    connectRow(helper, SIGNAL(rawRoadObject(RawRoadObject)), drawer,
               SLOT(addRawObject(RawRoadObject)));
    // The scheme's and drawer's frames are closed by sortingFinished, not by the client's
    // frameFinished, which attach routes only to the table, history and helper.
    connectRow(helper, SIGNAL(sortingFinished(QVector<quint8>)), scheme,
               SLOT(finishFilling(QVector<quint8>)));
    connectRow(helper, SIGNAL(sortingFinished(QVector<quint8>)), drawer,
               SLOT(finishFilling(QVector<quint8>)));
    connectRow(helper, SIGNAL(averageTracks(QMap<int, QPolygonF>)), scheme,
               SLOT(setAverageTracks(QMap<int, QPolygonF>)));
    connectRow(helper, SIGNAL(averageTracks(QMap<int, QPolygonF>)), drawer,
               SLOT(setAverageTracks(QMap<int, QPolygonF>)));
}

DisplayChain::~DisplayChain() = default;

// A straight section of length 100 with two lanes 3.5 wide, keyed -1 and 1, around a part 0 of
// width 0.
QJsonObject DisplayChain::defaultRoad()
{
    const QJsonObject parts{ { QStringLiteral("-1"), roadPart(3.5, true) },
                             { QStringLiteral("0"), roadPart(0, false) },
                             { QStringLiteral("1"), roadPart(3.5, true) } };
    const QJsonArray sections{ QJsonObject{ { QStringLiteral("is_curved"), false },
                                            { QStringLiteral("length"), 100 },
                                            { QStringLiteral("radius"), 0 } } };
    return QJsonObject{ { QStringLiteral("origin_offset"), 0 },
                        { QStringLiteral("parts"), parts },
                        { QStringLiteral("sections"), sections } };
}

// No offsets or misalignments, the config's default height and view angle, and no video delay.
QJsonObject DisplayChain::defaultCamera()
{
    return QJsonObject{ { XoltConfigKeys::xOffset, 0.0 },
                        { XoltConfigKeys::yOffset, 0.0 },
                        { XoltConfigKeys::zOffset, XoltConfigKeys::kDefaultZOffset },
                        { XoltConfigKeys::azimuthMisalignment, 0.0 },
                        { XoltConfigKeys::altitudeMisalignment, 0.0 },
                        { XoltConfigKeys::horizontalViewAngle, XoltConfigKeys::kDefaultViewAngle },
                        { XoltConfigKeys::videoDelay, 0 } };
}

// paintObjects reaches every display present; the video flags reach only the projection drawer and
// are dropped without one.
void DisplayChain::applyView(const View &view)
{
    m_scheme->setDrawVertical(view.drawVertical);
    m_scheme->setKeepAspectRatio(view.keepAspectRatio);
    m_scheme->setShowSightLine(view.showSightLine);
    m_scheme->setShowLaneBounds(view.showLaneBounds);
    m_scheme->setShowCurrentTracks(view.showCurrentTracks);
    m_scheme->setShowAverageTracks(view.showAverageTracks);
    m_scheme->setTracksDisplayMode(view.tracksDisplayMode);
    m_scheme->setRawObjectsGrowth(view.rawObjectsGrowth);
    m_scheme->setShowPolygonStats(view.showPolygonStats);
    // uchar() keeps the low 8 bits of an integer id: 256 becomes 0 and -1 becomes 255.
    m_scheme->setActivePolygonId(uchar(view.activePolygonId));
    m_scheme->setPaintObjects(view.paintObjects);
    m_table->setPaintObjects(view.paintObjects);
    if (m_history)
        m_history->setPaintObjects(view.paintObjects);
    if (m_projection) {
        m_projection->setShowLaneBounds(view.videoLaneBounds);
        m_projection->setShowLaneLines(view.videoLaneLines);
        m_projection->setShowDistLines(view.videoDistLines);
        m_projection->setShowObjectDimensions(view.videoObjectDimensions);
        m_projection->setShowCurrentTracks(view.videoCurrentTracks);
        m_projection->setShowAverageTracks(view.videoAverageTracks);
        m_projection->setPaintObjects(view.paintObjects);
    }
}

void DisplayChain::applyRoad(const QJsonObject &config)
{
    // The builder's lines reach the scheme, drawer and helper only through the rows made in the
    // constructor.
    m_roadBuilder->setRoadConfig(config);
}

// Each call adds its rows again, since connect is made without Qt::UniqueConnection: attaching the
// same client twice delivers every signal twice.
void DisplayChain::attach(IVexor17Client *client)
{
    RoadObjectsWidget *scheme = m_scheme.get();
    ObjectsTableWidget *table = m_table.get();
    ObjectsHelper *helper = m_objectsHelper.get();
    HistoryTableWidget *history = m_history.get();
    ProjectionDrawer *drawer = m_projection.get();
    // history and drawer are null unless the constructor's mask asked for them; their rows are
    // then dropped.
    connectRow(client, SIGNAL(playerModeChanged(bool)), table, SLOT(setPlayerMode(bool)));
    connectRow(client, SIGNAL(playerModeChanged(bool)), helper, SLOT(setPlayerMode(bool)));
    connectRow(client, SIGNAL(radarStateChanged(int)), scheme, SLOT(showRadarState(int)));
    connectRow(client, SIGNAL(radarStateChanged(int)), table, SLOT(showRadarState(int)));
    connectRow(client, SIGNAL(radarStateChanged(int)), drawer, SLOT(showRadarState(int)));
    connectRow(client, SIGNAL(radarStateChanged(int)), helper, SLOT(setRadarState(int)));
    // frameStarted opens a frame in every display and the helper; the closing signals differ per
    // receiver, as set in the constructor and below.
    connectRow(client, SIGNAL(frameStarted()), scheme, SLOT(startFilling()));
    connectRow(client, SIGNAL(frameStarted()), table, SLOT(startFilling()));
    connectRow(client, SIGNAL(frameStarted()), history, SLOT(startFilling()));
    connectRow(client, SIGNAL(frameStarted()), drawer, SLOT(startFilling()));
    connectRow(client, SIGNAL(frameStarted()), helper, SLOT(startFilling()));
    connectRow(client, SIGNAL(frameDateTimeUtc(QDateTime)), scheme,
               SLOT(setFrameDateTimeUtc(QDateTime)));
    connectRow(client, SIGNAL(frameDateTimeUtc(QDateTime)), history,
               SLOT(setFrameDateTimeUtc(QDateTime)));
    connectRow(client, SIGNAL(frameDateTimeUtc(QDateTime)), drawer,
               SLOT(setFrameDateTimeUtc(QDateTime)));
    connectRow(client, SIGNAL(frameDateTimeUtc(QDateTime)), helper,
               SLOT(setFrameDateTimeUtc(QDateTime)));
    connectRow(client, SIGNAL(cycleNumber(qulonglong)), helper, SLOT(setCycleNumber(qulonglong)));
    connectRow(client, SIGNAL(roadObject(RoadObject)), scheme, SLOT(addObject(RoadObject)));
    connectRow(client, SIGNAL(roadObject(RoadObject)), table, SLOT(addObject(RoadObject)));
    connectRow(client, SIGNAL(roadObject(RoadObject)), history, SLOT(addObject(RoadObject)));
    connectRow(client, SIGNAL(roadObject(RoadObject)), drawer, SLOT(addObject(RoadObject)));
    connectRow(client, SIGNAL(roadObject(RoadObject)), helper, SLOT(addObject(RoadObject)));
    connectRow(client, SIGNAL(rawRoadObject(RawRoadObject)), helper,
               SLOT(addRawObject(RawRoadObject)));
    connectRow(client, SIGNAL(polygonStats(PolygonStats)), scheme,
               SLOT(setPolygonStats(PolygonStats)));
    // frameFinished closes the frame only for the table, history and helper; the scheme and drawer
    // wait for the helper's sortingFinished.
    connectRow(client, SIGNAL(frameFinished()), table, SLOT(finishFilling()));
    connectRow(client, SIGNAL(frameFinished()), history, SLOT(finishFilling()));
    connectRow(client, SIGNAL(frameFinished()), helper, SLOT(finishFilling()));
    connectRow(client, SIGNAL(objectsModeChanged(uchar)), table, SLOT(showObjectsMode(uchar)));
    connectRow(client, SIGNAL(radarPosition(RadarPosition)), scheme,
               SLOT(showPosition(RadarPosition)));
    connectRow(client, SIGNAL(radarPosition(RadarPosition)), drawer,
               SLOT(showPosition(RadarPosition)));
    connectRow(client, SIGNAL(radarPosition(RadarPosition)), helper,
               SLOT(setPosition(RadarPosition)));
    connectRow(client, SIGNAL(polygonUsage(uchar)), scheme, SLOT(showPolygonUsage(uchar)));
    connectRow(client, SIGNAL(polygonPointParam(uchar, uchar, double)), scheme,
               SLOT(showPolygonPointParam(uchar, uchar, double)));
}

// Lane bounds come from the getter, not the client; without a projection drawer only the scheme
// row is made.
void DisplayChain::attachLanesBounds(LanesBoundsGetter *getter)
{
    connectRow(getter, SIGNAL(lanesBoundsDecoded(LanesBoundsData)), m_scheme.get(),
               SLOT(setLanesBounds(LanesBoundsData)));
    connectRow(getter, SIGNAL(lanesBoundsDecoded(LanesBoundsData)), m_projection.get(),
               SLOT(setLanesBounds(LanesBoundsData)));
}

// Without a projection drawer the camera config is dropped.
void DisplayChain::applyCamera(const QJsonObject &config)
{
    if (m_projection)
        m_projection->setXoltConfig(config);
}

// Moves only the drawer's clock: two calls with 250 put it 500 ms later.
void DisplayChain::advanceClock(qint64 ms)
{
    m_now = m_now.addMSecs(ms);
}

// Sets the position directly, without the client's radarPosition signal; the table and history
// receive none.
void DisplayChain::showPosition(const RadarPosition &position)
{
    m_scheme->showPosition(position);
    if (m_projection)
        m_projection->showPosition(position);
    m_objectsHelper->setPosition(position);
}

QImage DisplayChain::paint()
{
    // The image is reused between calls, so it is cleared to white first, or the previous frame
    // would show where the widget paints nothing.
    m_image.fill(Qt::white);
    // QPoint() and an empty QRegion render the whole widget at the image's top-left; without
    // DrawWindowBackground the white fill stays as background.
    m_scheme->render(&m_image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The returned QImage shares data with m_image, and the next paint detaches it before writing,
    // so earlier results stay as they were.
    return m_image;
}

QImage DisplayChain::paintProjection()
{
    if (!m_projection)
        return QImage();
    // Cleared to transparent, so pixels the drawer leaves alone stay transparent in the result.
    m_projectionImage.fill(Qt::transparent);
    QPainter painter(&m_projectionImage);
    m_projection->paint(painter);
    // The painter ends before the image is returned, so all of its drawing is in the returned
    // image.
    painter.end();
    return m_projectionImage;
}

QImage DisplayChain::paintProjectionUncached()
{
    if (!m_projection)
        return QImage();
    m_projectionImage.fill(Qt::transparent);
    QPainter painter(&m_projectionImage);
    // Same as paintProjection except that the drawer paints through paintUncached.
    m_projection->paintUncached(painter);
    painter.end();
    return m_projectionImage;
}

void DisplayChain::connectRow(const QObject *sender, const char *signal, const QObject *receiver,
                              const char *slot)
{
    // A display the chain does not hold has no rows.
    if (!sender || !receiver)
        return;
    // A refused row is counted in m_failedConnections instead of stopping construction, so a
    // mistyped signal or slot shows as a nonzero count; a null sender or receiver counts as no
    // row, not as a failure.
    if (!QObject::connect(sender, signal, receiver, slot))
        ++m_failedConnections;
}
