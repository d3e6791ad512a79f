#include "displaychain.h"

#include "ivexor17client.h"
#include "objectshelper.h"
#include "objectstablewidget.h"
#include "radarposition.h"
#include "roadbuilder.h"
#include "roadobjectswidget.h"

#include <QJsonArray>
#include <QPainter>
#include <QPoint>
#include <QRegion>

namespace {

QJsonObject roadPart(double width, bool isLane)
{
    return QJsonObject{ { QStringLiteral("width"), width }, { QStringLiteral("is_lane"), isLane } };
}

} // namespace

DisplayChain::DisplayChain(int width, int height)
    : m_roadBuilder(std::make_unique<RoadBuilder>(nullptr)),
      m_objectsHelper(std::make_unique<ObjectsHelper>(nullptr)),
      m_scheme(std::make_unique<RoadObjectsWidget>(nullptr)),
      m_table(std::make_unique<ObjectsTableWidget>(nullptr)),
      m_image(width, height, QImage::Format_ARGB32_Premultiplied)
{
    // Shown as the main window shows it (its font is set when shown), but
    // never on a screen.
    m_scheme->setAttribute(Qt::WA_DontShowOnScreen);
    m_scheme->resize(width, height);
    m_scheme->show();
    m_table->resize(width, height);

    RoadBuilder *road = m_roadBuilder.get();
    ObjectsHelper *helper = m_objectsHelper.get();
    RoadObjectsWidget *scheme = m_scheme.get();
    ObjectsTableWidget *table = m_table.get();
    connectRow(road, SIGNAL(applyingRoadStarted(QRectF,QPointF)), scheme, SLOT(startApplyingRoad(QRectF)));
    connectRow(road, SIGNAL(applyingRoadStarted(QRectF,QPointF)), helper, SLOT(startApplyingRoad(QRectF)));
    connectRow(road, SIGNAL(roadAxisLine(QPolygonF)), scheme, SLOT(setRoadAxisLine(QPolygonF)));
    connectRow(road, SIGNAL(laneBorderLines(QList<QPolygonF>)), scheme, SLOT(setLaneBorderLines(QList<QPolygonF>)));
    connectRow(road, SIGNAL(roadBorderLines(QList<QPolygonF>)), scheme, SLOT(setRoadBorderLines(QList<QPolygonF>)));
    connectRow(road, SIGNAL(laneCenterLines(QMap<int,QPolygonF>)), helper, SLOT(setLaneCenterLines(QMap<int,QPolygonF>)));
    connectRow(road, SIGNAL(distanceLines(QMap<int,QPolygonF>)), scheme, SLOT(setDistanceLines(QMap<int,QPolygonF>)));
    connectRow(road, SIGNAL(roadTanAngles(QMap<int,double>)), scheme, SLOT(setRoadTanAngles(QMap<int,double>)));
    connectRow(road, SIGNAL(applyingRoadFinished()), scheme, SLOT(finishApplyingRoad()));
    connectRow(road, SIGNAL(applyingRoadFinished()), helper, SLOT(finishApplyingRoad()));
    connectRow(helper, SIGNAL(rawRoadObject(RawRoadObject)), scheme, SLOT(addRawObject(RawRoadObject)));
    connectRow(helper, SIGNAL(rawRoadObject(RawRoadObject)), table, SLOT(addRawObject(RawRoadObject)));
    connectRow(helper, SIGNAL(sortingFinished(QVector<quint8>)), scheme, SLOT(finishFilling(QVector<quint8>)));
    connectRow(helper, SIGNAL(averageTracks(QMap<int,QPolygonF>)), scheme, SLOT(setAverageTracks(QMap<int,QPolygonF>)));
}

DisplayChain::~DisplayChain() = default;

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
    m_scheme->setActivePolygonId(uchar(view.activePolygonId));
    m_scheme->setPaintObjects(view.paintObjects);
    m_table->setPaintObjects(view.paintObjects);
}

void DisplayChain::applyRoad(const QJsonObject &config)
{
    m_roadBuilder->setRoadConfig(config);
}

void DisplayChain::attach(IVexor17Client *client)
{
    RoadObjectsWidget *scheme = m_scheme.get();
    ObjectsTableWidget *table = m_table.get();
    ObjectsHelper *helper = m_objectsHelper.get();
    connectRow(client, SIGNAL(playerModeChanged(bool)), table, SLOT(setPlayerMode(bool)));
    connectRow(client, SIGNAL(playerModeChanged(bool)), helper, SLOT(setPlayerMode(bool)));
    connectRow(client, SIGNAL(radarStateChanged(int)), scheme, SLOT(showRadarState(int)));
    connectRow(client, SIGNAL(radarStateChanged(int)), table, SLOT(showRadarState(int)));
    connectRow(client, SIGNAL(radarStateChanged(int)), helper, SLOT(setRadarState(int)));
    connectRow(client, SIGNAL(frameStarted()), scheme, SLOT(startFilling()));
    connectRow(client, SIGNAL(frameStarted()), table, SLOT(startFilling()));
    connectRow(client, SIGNAL(frameStarted()), helper, SLOT(startFilling()));
    connectRow(client, SIGNAL(frameDateTimeUtc(QDateTime)), scheme, SLOT(setFrameDateTimeUtc(QDateTime)));
    connectRow(client, SIGNAL(frameDateTimeUtc(QDateTime)), helper, SLOT(setFrameDateTimeUtc(QDateTime)));
    connectRow(client, SIGNAL(cycleNumber(qulonglong)), helper, SLOT(setCycleNumber(qulonglong)));
    connectRow(client, SIGNAL(roadObject(RoadObject)), scheme, SLOT(addObject(RoadObject)));
    connectRow(client, SIGNAL(roadObject(RoadObject)), table, SLOT(addObject(RoadObject)));
    connectRow(client, SIGNAL(roadObject(RoadObject)), helper, SLOT(addObject(RoadObject)));
    connectRow(client, SIGNAL(rawRoadObject(RawRoadObject)), helper, SLOT(addRawObject(RawRoadObject)));
    connectRow(client, SIGNAL(polygonStats(PolygonStats)), scheme, SLOT(setPolygonStats(PolygonStats)));
    connectRow(client, SIGNAL(frameFinished()), table, SLOT(finishFilling()));
    connectRow(client, SIGNAL(frameFinished()), helper, SLOT(finishFilling()));
    connectRow(client, SIGNAL(objectsModeChanged(uchar)), table, SLOT(showObjectsMode(uchar)));
    connectRow(client, SIGNAL(radarPosition(RadarPosition)), scheme, SLOT(showPosition(RadarPosition)));
    connectRow(client, SIGNAL(radarPosition(RadarPosition)), helper, SLOT(setPosition(RadarPosition)));
    connectRow(client, SIGNAL(polygonUsage(uchar)), scheme, SLOT(showPolygonUsage(uchar)));
    connectRow(client, SIGNAL(polygonPointParam(uchar,uchar,double)), scheme, SLOT(showPolygonPointParam(uchar,uchar,double)));
}

void DisplayChain::showPosition(const RadarPosition &position)
{
    m_scheme->showPosition(position);
    m_objectsHelper->setPosition(position);
}

QImage DisplayChain::paint()
{
    m_image.fill(Qt::white);
    m_scheme->render(&m_image, QPoint(), QRegion(), QWidget::DrawChildren);
    return m_image;
}

void DisplayChain::connectRow(const QObject *sender, const char *signal, const QObject *receiver,
                              const char *slot)
{
    if (!QObject::connect(sender, signal, receiver, slot))
        ++m_failedConnections;
}
