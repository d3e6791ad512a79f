#include "objectpalettes.h"
#include "objectshelper.h"
#include "roadbuilder.h"
#include "roadobjectswidget.h"
#include "tracksdisplaymode.h"

#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 840;
constexpr int kHeight = 408;
const QColor kUntouched(12, 34, 56);

QPolygonF polygonF(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

QPolygon polygon(std::initializer_list<QPoint> points)
{
    return QPolygon(QVector<QPoint>(points));
}

QJsonObject part(double width, bool isLane)
{
    return QJsonObject{{"width", width}, {"is_lane", isLane}};
}

// The road configuration editor's default road: one 3.5-m lane each side,
// 2-m roadsides, no median strip, one straight section of 100 m.
QJsonObject defaultRoad()
{
    const QJsonObject parts{{"-2", part(2, false)}, {"-1", part(3.5, true)},
                            {"0", part(0, false)},  {"1", part(3.5, true)},
                            {"2", part(2, false)}};
    const QJsonArray sections{QJsonObject{{"is_curved", false}, {"length", 100}, {"radius", 0}}};
    return QJsonObject{{"origin_offset", 0}, {"parts", parts}, {"sections", sections}};
}

void connectBuilder(RoadBuilder *builder, RoadObjectsWidget *widget)
{
    const bool ok =
        QObject::connect(builder, SIGNAL(applyingRoadStarted(QRectF,QPointF)), widget,
                         SLOT(startApplyingRoad(QRectF)))
        && QObject::connect(builder, SIGNAL(roadAxisLine(QPolygonF)), widget,
                            SLOT(setRoadAxisLine(QPolygonF)))
        && QObject::connect(builder, SIGNAL(laneBorderLines(QList<QPolygonF>)), widget,
                            SLOT(setLaneBorderLines(QList<QPolygonF>)))
        && QObject::connect(builder, SIGNAL(roadBorderLines(QList<QPolygonF>)), widget,
                            SLOT(setRoadBorderLines(QList<QPolygonF>)))
        && QObject::connect(builder, SIGNAL(distanceLines(QMap<int,QPolygonF>)), widget,
                            SLOT(setDistanceLines(QMap<int,QPolygonF>)))
        && QObject::connect(builder, SIGNAL(roadTanAngles(QMap<int,double>)), widget,
                            SLOT(setRoadTanAngles(QMap<int,double>)))
        && QObject::connect(builder, SIGNAL(applyingRoadFinished()), widget,
                            SLOT(finishApplyingRoad()));
    QVERIFY(ok);
}

RoadObject makeObject(quint8 id, double x, double y, double speedX, double length,
                      const QDateTime &time)
{
    return RoadObject(id, speedX, 0.0, x, y, length, time);
}

QImage render(RoadObjectsWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kUntouched);
    // Only what the widget paints itself, without the window background.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool isColor(const QImage &image, const QPoint &point, const QColor &color, int tolerance = 8)
{
    const QColor actual = image.pixelColor(point);
    return std::abs(actual.red() - color.red()) <= tolerance
           && std::abs(actual.green() - color.green()) <= tolerance
           && std::abs(actual.blue() - color.blue()) <= tolerance;
}

} // namespace

Q_DECLARE_METATYPE(LabelAnchor)

class tst_RoadObjectsWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void workedLayout();
    void layoutVariants_data();
    void layoutVariants();
    void smallWidgetPaintsNothing_data();
    void smallWidgetPaintsNothing();
    void nothingBeforeFirstRoad();
    void emptyRoadExtents();
    void lateralTicksAndLabels();
    void distanceTicksAndLabels();
    void distanceTicksPointOutward_data();
    void distanceTicksPointOutward();
    void radarAngleKeepsQuadrant();
    void polygonRectsAndAnchors_data();
    void polygonRectsAndAnchors();
    void polygonBoundSteps();
    void laneBoundsRects();
    void tracksMode_data();
    void tracksMode();
    void trackPointsOnlyForFreshObjects();
    void trackCapAndRemoval();
    void objectBoxSize_data();
    void objectBoxSize();
    void speedLabel_data();
    void speedLabel();
    void rawPointRadius_data();
    void rawPointRadius();
    void statisticsLabels_data();
    void statisticsLabels();
    void radarStateResets();
    void renderProbes();
    void renderVertical();
    void renderWithoutColours();
    void longExposure();
    void farAndInvalidDataPaintSafely();
    void rawPointsWithoutPositionAreNotDrawn();
    void scaleLabelsStayWhole_data();
    void scaleLabelsStayWhole();

private:
    void showWidget(int width = kWidth, int height = kHeight);
    void applyDefaultRoad();
    void frame(const QDateTime &time, const QList<RoadObject> &objects);

    std::unique_ptr<RoadObjectsWidget> m_widget;
    std::unique_ptr<RoadBuilder> m_builder;
};

void tst_RoadObjectsWidget::init()
{
    m_widget = std::make_unique<RoadObjectsWidget>(nullptr);
    m_builder = std::make_unique<RoadBuilder>(nullptr);
    connectBuilder(m_builder.get(), m_widget.get());
}

void tst_RoadObjectsWidget::cleanup()
{
    m_widget.reset();
    m_builder.reset();
}

void tst_RoadObjectsWidget::showWidget(int width, int height)
{
    m_widget->resize(width, height);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QCOMPARE(m_widget->size(), QSize(width, height));
}

void tst_RoadObjectsWidget::applyDefaultRoad()
{
    m_builder->setRoadConfig(defaultRoad());
}

void tst_RoadObjectsWidget::frame(const QDateTime &time, const QList<RoadObject> &objects)
{
    m_widget->startFilling();
    m_widget->setFrameDateTimeUtc(time);
    QVector<quint8> order;
    for (const RoadObject &object : objects) {
        m_widget->addObject(object);
        order.append(object.id);
    }
    m_widget->finishFilling(order);
}

void tst_RoadObjectsWidget::workedLayout()
{
    showWidget();
    applyDefaultRoad();
    QVERIFY(m_widget->layoutValid());
    QCOMPARE(m_widget->roadMinX(), 0.0);
    QCOMPARE(m_widget->roadMinY(), -5.5);
    QCOMPARE(m_widget->roadSpanX(), 100.0);
    QCOMPARE(m_widget->roadSpanY(), 11.0);
    QCOMPARE(m_widget->mapping().scaleX(), 8.0);
    QCOMPARE(m_widget->mapping().scaleY(), 8.0);
    QCOMPARE(m_widget->scaleRatio(), 1.0);
    QCOMPARE(m_widget->mapping().originX(), 36);
    QCOMPARE(m_widget->mapping().originY(), 203);
    QCOMPARE(m_widget->alongAxisLine(), QLine(36, 203, 836, 203));
    QCOMPARE(m_widget->lateralAxisLine(), QLine(36, 4, 36, 404));
    // The road borders at Y -3.5, 0, 0, 3.5 from X 0 to 100.
    QCOMPARE(m_widget->mappedRoadBorders().size(), 4);
    QCOMPARE(m_widget->mappedRoadBorders().first().first(), QPoint(36, 231));
    QCOMPARE(m_widget->mappedRoadBorders().last().last(), QPoint(836, 175));
    QCOMPARE(m_widget->mappedAxis().size(), 105);
    QCOMPARE(m_widget->mappedAxis().first(), QPoint(20, 203));
    QCOMPARE(m_widget->mappedDistanceLines().size(), 10);
    // Shown, the scheme writes in 12-px bold.
    QCOMPARE(m_widget->font().pixelSize(), 12);
    QVERIFY(m_widget->font().bold());
}

void tst_RoadObjectsWidget::layoutVariants_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("keepAspectRatio");
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QPointF>("road");
    QTest::addColumn<QPoint>("widget");

    QTest::newRow("horizontal, free ratio")
        << false << false << 8.0 << 400.0 / 11 << QPoint(36, 203) << QPointF(10, 1)
        << QPoint(116, 167);
    QTest::newRow("vertical, kept ratio")
        << true << true << 3.68 << 3.68 << QPoint(419, 372) << QPointF(10, 1) << QPoint(415, 335);
    QTest::newRow("vertical, free ratio")
        << true << false << 3.68 << 832.0 / 11 << QPoint(419, 372) << QPointF(10, 1)
        << QPoint(343, 335);
}

void tst_RoadObjectsWidget::layoutVariants()
{
    QFETCH(bool, vertical);
    QFETCH(bool, keepAspectRatio);
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    QFETCH(QPoint, origin);
    QFETCH(QPointF, road);
    QFETCH(QPoint, widget);

    showWidget();
    applyDefaultRoad();
    m_widget->setDrawVertical(vertical);
    m_widget->setKeepAspectRatio(keepAspectRatio);
    QVERIFY(m_widget->layoutValid());
    QVERIFY(qFuzzyCompare(m_widget->mapping().scaleX(), scaleX));
    QVERIFY(qFuzzyCompare(m_widget->mapping().scaleY(), scaleY));
    QVERIFY(qFuzzyCompare(m_widget->scaleRatio(), scaleY / scaleX));
    QCOMPARE(QPoint(m_widget->mapping().originX(), m_widget->mapping().originY()), origin);
    QCOMPARE(m_widget->mapping().mapPoint(road), widget);
    if (vertical) {
        // Distance 0 lies 36 px above the bottom edge, the lateral axis spans the width.
        QCOMPARE(m_widget->alongAxisLine(), QLine(origin.x(), 372, origin.x(), 4));
        QCOMPARE(m_widget->lateralAxisLine(), QLine(4, 372, 836, 372));
    }
}

void tst_RoadObjectsWidget::smallWidgetPaintsNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("valid");

    QTest::newRow("39 wide") << QSize(39, 100) << false;
    QTest::newRow("39 high") << QSize(100, 39) << false;
    QTest::newRow("40 x 40") << QSize(40, 40) << true;
}

void tst_RoadObjectsWidget::smallWidgetPaintsNothing()
{
    QFETCH(QSize, size);
    QFETCH(bool, valid);
    showWidget(size.width(), size.height());
    applyDefaultRoad();
    QCOMPARE(m_widget->layoutValid(), valid);
    const QImage image = render(*m_widget);
    QCOMPARE(isColor(image, QPoint(size.width() - 1, 0), kUntouched, 0), !valid);
    if (valid) {
        // The along size is 0: everything along the road collapses onto distance 0.
        QCOMPARE(m_widget->mapping().scaleX(), 0.0);
        QCOMPARE(m_widget->scaleRatio(), 1.0);
        QCOMPARE(m_widget->alongAxisLine().p1(), m_widget->alongAxisLine().p2());
    }
}

void tst_RoadObjectsWidget::nothingBeforeFirstRoad()
{
    showWidget();
    QVERIFY(!m_widget->layoutValid());
    m_widget->showRadarState(2);
    m_widget->showPosition(RadarPosition(1, 1, 5, 10, 0, 0, true));
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    frame(t0, {makeObject(1, 10, 1, 5, 4, t0)});
    QVERIFY(!m_widget->layoutValid());
    QCOMPARE(m_widget->roadTracks().value(1).size(), 1);
    QVERIFY(m_widget->widgetTracks().value(1).isEmpty());
    QImage image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(100, 100), kUntouched, 0));

    applyDefaultRoad();
    QVERIFY(m_widget->layoutValid());
    image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(800, 30), Qt::black, 0));
    // The next frame maps the whole track.
    const QDateTime later = t0.addMSecs(100);
    frame(later, {makeObject(1, 11, 1, 5, 4, later)});
    QCOMPARE(m_widget->widgetTracks().value(1), polygon({{116, 195}, {124, 195}}));
}

void tst_RoadObjectsWidget::emptyRoadExtents()
{
    showWidget();
    m_builder->setRoadConfig(QJsonObject());
    QCOMPARE(m_widget->roadMinX(), 0.0);
    QCOMPARE(m_widget->roadSpanX(), 5.0);
    QCOMPARE(m_widget->roadMinY(), -2.0);
    QCOMPARE(m_widget->roadSpanY(), 4.0);
    QVERIFY(m_widget->layoutValid());
    // A road starting before 0 keeps its lead-in inside the along size.
    m_widget->startApplyingRoad(QRectF(-3, -1, 10, 8));
    QCOMPARE(m_widget->roadMinX(), -3.0);
    QCOMPARE(m_widget->roadSpanX(), 10.0);
    QCOMPARE(m_widget->roadMinY(), -2.0);
    QCOMPARE(m_widget->roadSpanY(), 9.0);
    // Extents of no finite size are not taken.
    m_widget->startApplyingRoad(QRectF(0, 1e308, 10, 1e308));
    m_widget->startApplyingRoad(QRectF(std::nan(""), 0, 10, 10));
    QCOMPARE(m_widget->roadMinX(), -3.0);
    QCOMPARE(m_widget->roadSpanX(), 10.0);
    QCOMPARE(m_widget->roadSpanY(), 9.0);
}

void tst_RoadObjectsWidget::lateralTicksAndLabels()
{
    showWidget();
    applyDefaultRoad();
    const QMap<int, QLine> &ticks = m_widget->lateralTicks();
    QCOMPARE(ticks.firstKey(), -6);
    QCOMPARE(ticks.lastKey(), 5);
    QCOMPARE(ticks.size(), 12);
    QCOMPARE(ticks.value(-5), QLine(36, 243, 28, 243));
    QCOMPARE(ticks.value(1), QLine(36, 195, 32, 195));
    QCOMPARE(m_widget->lateralLabels().keys(), QList<int>({-5, 0, 5}));
    const LabelAnchor zero = m_widget->lateralLabels().value(0);
    QCOMPARE(zero.point, QPoint(26, 203));
    QCOMPARE(zero.boxX, -96);
    QCOMPARE(zero.boxY, -24);
    QCOMPARE(zero.alignment, int(Qt::AlignRight | Qt::AlignVCenter));

    m_widget->setDrawVertical(true);
    const LabelAnchor vertical = m_widget->lateralLabels().value(5);
    QCOMPARE(vertical.boxX, -48);
    QCOMPARE(vertical.boxY, 0);
    QCOMPARE(vertical.alignment, int(Qt::AlignHCenter | Qt::AlignTop));
}

void tst_RoadObjectsWidget::distanceTicksAndLabels()
{
    showWidget();
    applyDefaultRoad();
    QCOMPARE(m_widget->firstDistanceTicks().keys(),
             QList<int>({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    QCOMPARE(m_widget->firstDistanceTicks().value(20), QLine(196, 231, 196, 239));
    QCOMPARE(m_widget->lastDistanceTicks().value(20), QLine(196, 175, 196, 167));
    QCOMPARE(m_widget->firstDistanceTicks().value(30), QLine(276, 231, 276, 235));
    QCOMPARE(m_widget->firstDistanceLabels().keys(), QList<int>({20, 40, 60, 80, 100}));
    const LabelAnchor first = m_widget->firstDistanceLabels().value(20);
    const LabelAnchor last = m_widget->lastDistanceLabels().value(20);
    QCOMPARE(first, (LabelAnchor{QPoint(196, 241), 0.0, -48, 0,
                                 int(Qt::AlignHCenter | Qt::AlignTop)}));
    QCOMPARE(last, (LabelAnchor{QPoint(196, 165), 0.0, -48, -48,
                                int(Qt::AlignHCenter | Qt::AlignBottom)}));
}

void tst_RoadObjectsWidget::distanceTicksPointOutward_data()
{
    QTest::addColumn<double>("headingDeg");
    QTest::addColumn<bool>("keepAspectRatio");
    QTest::addColumn<bool>("vertical");

    for (const bool keep : {true, false}) {
        for (const bool vertical : {false, true}) {
            for (const double heading : {0.0, 60.0, 120.0, 150.0, 180.0, -100.0, -150.0}) {
                const QString name = QStringLiteral("%1 deg, %2, %3")
                                         .arg(heading)
                                         .arg(keep ? "kept ratio" : "free ratio")
                                         .arg(vertical ? "vertical" : "horizontal");
                QTest::newRow(qPrintable(name)) << heading << keep << vertical;
            }
        }
    }
}

void tst_RoadObjectsWidget::distanceTicksPointOutward()
{
    QFETCH(double, headingDeg);
    QFETCH(bool, keepAspectRatio);
    QFETCH(bool, vertical);

    showWidget();
    m_widget->setKeepAspectRatio(keepAspectRatio);
    m_widget->setDrawVertical(vertical);
    // One cross line at distance 20 through (30, 10), 6 m wide, across the heading.
    const double a = qDegreesToRadians(headingDeg);
    const QPointF centre(30, 10);
    const QPointF right(std::sin(a) * 3, -std::cos(a) * 3);
    m_widget->startApplyingRoad(QRectF(0, -20, 60, 40));
    m_widget->setDistanceLines({{20, polygonF({centre + right, centre - right})}});
    m_widget->setRoadTanAngles({{20, a}});
    m_widget->finishApplyingRoad();

    QCOMPARE(m_widget->firstDistanceTicks().size(), 1);
    const QLine first = m_widget->firstDistanceTicks().value(20);
    const QLine last = m_widget->lastDistanceTicks().value(20);
    // Each tick starts at its end of the cross line and runs on away from the other end.
    const QPoint across = first.p1() - last.p1();
    const QPoint firstDirection = first.p2() - first.p1();
    const QPoint lastDirection = last.p2() - last.p1();
    QVERIFY2(QPoint::dotProduct(firstDirection, across) > 0, qPrintable(QString::number(
                 QPoint::dotProduct(firstDirection, across))));
    QVERIFY(QPoint::dotProduct(lastDirection, across) < 0);
    // The labels lie beyond the ticks' ends, on the same sides.
    const LabelAnchor firstLabel = m_widget->firstDistanceLabels().value(20);
    const LabelAnchor lastLabel = m_widget->lastDistanceLabels().value(20);
    QVERIFY(QPoint::dotProduct(firstLabel.point - first.p1(), across) > 0);
    QVERIFY(QPoint::dotProduct(lastLabel.point - last.p1(), across) < 0);
    // Labels are never drawn upside down.
    QVERIFY(std::abs(std::remainder(firstLabel.angle, 360.0)) <= 90.0 + 1e-9);
}

void tst_RoadObjectsWidget::radarAngleKeepsQuadrant()
{
    showWidget();
    applyDefaultRoad();
    m_widget->showPosition(RadarPosition(0, 0, 5, 135, 0, 0, true));
    QVERIFY(qFuzzyCompare(m_widget->radarAngle(), 135.0));
    m_widget->setKeepAspectRatio(false);
    m_widget->showPosition(RadarPosition(0, 0, 5, 135, 0, 0, true));
    const double expected = qRadiansToDegrees(std::atan2(m_widget->scaleRatio(), -1.0));
    QVERIFY(m_widget->radarAngle() > 90.0);
    QVERIFY(qFuzzyCompare(m_widget->radarAngle(), expected));
}

void tst_RoadObjectsWidget::polygonRectsAndAnchors_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<LabelAnchor>("outgoing");
    QTest::addColumn<LabelAnchor>("oncoming");

    // Polygon X 10 .. 30, Y -3 .. 3.
    const QRect horizontal(QPoint(116, 179), QPoint(276, 227));
    QTest::newRow("horizontal")
        << false << horizontal
        << LabelAnchor{QPoint(284, 227), 0.0, 0, -48, int(Qt::AlignLeft | Qt::AlignBottom)}
        << LabelAnchor{QPoint(108, 179), 0.0, -96, 0, int(Qt::AlignRight | Qt::AlignTop)};
    // Vertical drawing at 3.68 px/m with the origin at (419, 372).
    const QRect vertical(QPoint(408, 262), QPoint(430, 335));
    QTest::newRow("vertical")
        << true << vertical
        << LabelAnchor{QPoint(430, 254), 0.0, -96, -48, int(Qt::AlignRight | Qt::AlignBottom)}
        << LabelAnchor{QPoint(408, 343), 0.0, 0, 0, int(Qt::AlignLeft | Qt::AlignTop)};
}

void tst_RoadObjectsWidget::polygonRectsAndAnchors()
{
    QFETCH(bool, vertical);
    QFETCH(QRect, rect);
    QFETCH(LabelAnchor, outgoing);
    QFETCH(LabelAnchor, oncoming);

    showWidget();
    applyDefaultRoad();
    m_widget->setDrawVertical(vertical);
    m_widget->showPolygonPointParam(3, 0, 10);
    m_widget->showPolygonPointParam(3, 2, 30);
    m_widget->showPolygonPointParam(3, 9, -3);
    m_widget->showPolygonPointParam(3, 11, 3);
    QCOMPARE(m_widget->polygonRects().value(3), rect);
    QCOMPARE(m_widget->polygonAnchors().value(3).outgoing, outgoing);
    QCOMPARE(m_widget->polygonAnchors().value(3).oncoming, oncoming);
}

void tst_RoadObjectsWidget::polygonBoundSteps()
{
    showWidget();
    applyDefaultRoad();
    m_widget->showRadarState(2);
    render(*m_widget);
    QVERIFY(!m_widget->pictureDirty());

    // The first bound of a new polygon moves it from 0.
    m_widget->showPolygonPointParam(1, 2, 20);
    QVERIFY(m_widget->pictureDirty());
    render(*m_widget);
    m_widget->showPolygonPointParam(1, 2, 20.05);
    QVERIFY(!m_widget->pictureDirty());
    QCOMPARE(m_widget->polygonBounds().value(1).xMax, 20.05);
    m_widget->showPolygonPointParam(1, 5, 99);
    QVERIFY(!m_widget->pictureDirty());
    m_widget->showPolygonPointParam(1, 0, 5);
    QVERIFY(m_widget->pictureDirty());
    const RoadObjectsWidget::PolygonBounds bounds = m_widget->polygonBounds().value(1);
    QCOMPARE(bounds.xMin, 5.0);
    QCOMPARE(bounds.xMax, 20.05);
    QCOMPARE(bounds.yMin, 0.0);
    QCOMPARE(bounds.yMax, 0.0);

    render(*m_widget);
    m_widget->showPolygonUsage(0);
    QVERIFY(!m_widget->pictureDirty());
    m_widget->showPolygonUsage(2);
    QVERIFY(m_widget->pictureDirty());
}

void tst_RoadObjectsWidget::laneBoundsRects()
{
    showWidget();
    applyDefaultRoad();
    LanesBoundsData data(20);
    data[0].insert(1, LaneBounds{-3.5, 0.0});
    data[1].insert(1, LaneBounds{-3.5, 0.0});
    data[1].insert(12, LaneBounds{0.0, 3.5});
    m_widget->setLanesBounds(data);
    const QMap<int, QVector<QRect>> &rects = m_widget->laneBoundsRects();
    QCOMPARE(rects.keys(), QList<int>({1, 12}));
    QCOMPARE(rects.value(1).size(), 2);
    QCOMPARE(rects.value(1).at(0), QRect(QPoint(36, 203), QPoint(75, 230)));
    QCOMPARE(rects.value(1).at(1), QRect(QPoint(76, 203), QPoint(115, 230)));
    QCOMPARE(rects.value(12).at(0), QRect(QPoint(76, 175), QPoint(115, 202)));

    // Lane bounds are drawn in their lane's colour whatever the object colours say.
    m_widget->setShowLaneBounds(true);
    const QImage image = render(*m_widget);
    const QColor lane1 = objectColor(1);
    const QColor expected(lane1.red() * 63 / 255, lane1.green() * 63 / 255,
                          lane1.blue() * 63 / 255);
    QVERIFY(isColor(image, QPoint(60, 215), expected, 3));
}

void tst_RoadObjectsWidget::tracksMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("showCurrentTracks");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("liveTracks");
    QTest::addColumn<bool>("accumulate");

    QTest::newRow("normal") << 0 << false << true << false << false;
    QTest::newRow("normal, current tracks") << 0 << true << true << true << false;
    QTest::newRow("statistical") << 1 << true << false << false << true;
    QTest::newRow("mixed") << 2 << false << true << false << true;
    QTest::newRow("mixed, current tracks") << 2 << true << true << true << true;
}

void tst_RoadObjectsWidget::tracksMode()
{
    QFETCH(int, mode);
    QFETCH(bool, showCurrentTracks);
    QFETCH(bool, objects);
    QFETCH(bool, liveTracks);
    QFETCH(bool, accumulate);

    showWidget();
    applyDefaultRoad();
    // Nothing of the objects is shown until the first mode arrives.
    QVERIFY(!m_widget->showObjects());
    QVERIFY(!m_widget->showLiveTracks());
    QVERIFY(!m_widget->accumulateTracks());

    m_widget->setShowCurrentTracks(showCurrentTracks);
    m_widget->setTracksDisplayMode(mode);
    render(*m_widget);
    QVERIFY(!m_widget->pictureDirty());
    QCOMPARE(m_widget->showObjects(), objects);
    QCOMPARE(m_widget->showLiveTracks(), liveTracks);
    QCOMPARE(m_widget->accumulateTracks(), accumulate);

    // An unknown mode changes nothing and keeps the picture.
    m_widget->setTracksDisplayMode(3);
    QCOMPARE(m_widget->tracksDisplayMode(), 3);
    QCOMPARE(m_widget->showObjects(), objects);
    QCOMPARE(m_widget->showLiveTracks(), liveTracks);
    QCOMPARE(m_widget->accumulateTracks(), accumulate);
    QVERIFY(!m_widget->pictureDirty());

    // Switching accumulation on or off clears the picture.
    m_widget->setTracksDisplayMode(accumulate ? int(TracksDisplayMode::Normal)
                                              : int(TracksDisplayMode::Statistical));
    QVERIFY(m_widget->pictureDirty());
}

void tst_RoadObjectsWidget::trackPointsOnlyForFreshObjects()
{
    showWidget();
    applyDefaultRoad();
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    const QDateTime t1 = t0.addMSecs(100);
    const QDateTime t2 = t1.addMSecs(100);
    frame(t0, {makeObject(4, 10, 1, 5, 4, t0)});
    frame(t1, {makeObject(4, 11, 1, 5, 4, t1), makeObject(9, 20, -1, -5, 4, t1)});
    // Object 4 is repeated from the cache with its older time.
    frame(t2, {makeObject(4, 11, 1, 5, 4, t1), makeObject(9, 19, -1, -5, 4, t2)});

    QCOMPARE(m_widget->roadTracks().value(4), polygonF({QPointF(10, 1), QPointF(11, 1)}));
    QCOMPARE(m_widget->roadTracks().value(9), polygonF({QPointF(20, -1), QPointF(19, -1)}));
    QCOMPARE(m_widget->widgetTracks().value(4), polygon({QPoint(116, 195), QPoint(124, 195)}));
    QCOMPARE(m_widget->currentObjects().keys(), QList<quint8>({4, 9}));
    QCOMPARE(m_widget->drawOrder(), QVector<quint8>({4, 9}));

    // A layout change remaps the whole track at the next frame.
    m_widget->setDrawVertical(true);
    QVERIFY(m_widget->widgetTracks().value(4).isEmpty());
    const QDateTime t3 = t2.addMSecs(100);
    frame(t3, {makeObject(4, 12, 1, 5, 4, t3)});
    const QPolygonF road = m_widget->roadTracks().value(4);
    QCOMPARE(road.size(), 3);
    QCOMPARE(m_widget->widgetTracks().value(4), m_widget->mapping().mapPolygon(road));
}

void tst_RoadObjectsWidget::trackCapAndRemoval()
{
    showWidget();
    applyDefaultRoad();
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    for (int i = 0; i < RoadObjectsWidget::kMaxTrackPoints + 5; ++i) {
        time = time.addMSecs(50);
        frame(time, {makeObject(2, i * 0.05, 0, 1, 4, time)});
    }
    const QPolygonF road = m_widget->roadTracks().value(2);
    QCOMPARE(road.size(), RoadObjectsWidget::kMaxTrackPoints);
    QCOMPARE(road.first(), QPointF(5 * 0.05, 0));
    QCOMPARE(road.last(), QPointF((RoadObjectsWidget::kMaxTrackPoints + 4) * 0.05, 0));
    QCOMPARE(m_widget->widgetTracks().value(2), m_widget->mapping().mapPolygon(road));

    // The track outlives its object by one frame.
    time = time.addMSecs(50);
    frame(time, {});
    QVERIFY(m_widget->roadTracks().contains(2));
    QCOMPARE(m_widget->previousObjects().keys(), QList<quint8>({2}));
    time = time.addMSecs(50);
    frame(time, {});
    QVERIFY(!m_widget->roadTracks().contains(2));
    QVERIFY(!m_widget->widgetTracks().contains(2));
}

void tst_RoadObjectsWidget::objectBoxSize_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("keepAspectRatio");
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::addColumn<QSize>("size");

    QTest::newRow("1 m, kept ratio") << 1.0 << true << 8.0 << 8.0 << QSize(8, 8);
    QTest::newRow("4.5 m, kept ratio") << 4.5 << true << 8.0 << 8.0 << QSize(36, 16);
    QTest::newRow("no length, kept ratio") << 0.0 << true << 7.6 << 7.6 << QSize(8, 8);
    QTest::newRow("4.5 m, free ratio") << 4.5 << false << 8.0 << 36.4 << QSize(72, 32);
    QTest::newRow("1.5 m, free ratio") << 1.5 << false << 8.0 << 36.4 << QSize(24, 16);
    QTest::newRow("negative length, free ratio") << -1.0 << false << 8.0 << 36.4
                                                 << QSize(16, 16);
    QTest::newRow("not a number") << std::nan("") << true << 7.6 << 8.2 << QSize(8, 8);
    QTest::newRow("absurd length") << 1e300 << true << 8.0 << 8.0 << QSize(1 << 14, 16);
}

void tst_RoadObjectsWidget::objectBoxSize()
{
    QFETCH(double, length);
    QFETCH(bool, keepAspectRatio);
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    QFETCH(QSize, size);
    QCOMPARE(RoadObjectsWidget::objectBoxSize(length, keepAspectRatio, scaleX, scaleY), size);
}

void tst_RoadObjectsWidget::speedLabel_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("speedX");
    QTest::addColumn<QSize>("boxSize");
    QTest::addColumn<QString>("text");

    QTest::newRow("id in the label") << 5 << 10.0 << QSize(8, 8) << "[5] 36.0 km/h";
    QTest::newRow("id in the box") << 17 << 10.0 << QSize(72, 32) << "36.0 km/h";
    QTest::newRow("narrow box") << 63 << -2.5 << QSize(72, 15) << "[63] -9.0 km/h";
}

void tst_RoadObjectsWidget::speedLabel()
{
    QFETCH(int, id);
    QFETCH(double, speedX);
    QFETCH(QSize, boxSize);
    QFETCH(QString, text);
    QCOMPARE(RoadObjectsWidget::speedLabelText(quint8(id), speedX, boxSize), text);
}

void tst_RoadObjectsWidget::rawPointRadius_data()
{
    QTest::addColumn<int>("growth");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<int>("radius");

    QTest::newRow("no growth") << 0 << 30000 << 4;
    QTest::newRow("growth 100, amplitude 2000") << 100 << 2000 << 24;
    QTest::newRow("truncated") << 3 << 9999 << 6;
    QTest::newRow("huge product") << 2147483647 << 2147483647 << 4096;
    QTest::newRow("negative amplitude") << 100 << -100000 << 0;
}

void tst_RoadObjectsWidget::rawPointRadius()
{
    QFETCH(int, growth);
    QFETCH(int, amplitude);
    QFETCH(int, radius);
    QCOMPARE(RoadObjectsWidget::rawPointRadius(growth, amplitude), radius);
}

void tst_RoadObjectsWidget::statisticsLabels_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("outgoing");
    QTest::addColumn<QString>("oncoming");

    QTest::newRow("horizontal") << false << QString::fromUtf8("3 / 120 \u2bc8\n36.0 km/h")
                                << QString::fromUtf8("\u2bc7 7 / 9\n50.4 km/h");
    QTest::newRow("vertical") << true << QString::fromUtf8("3 / 120 \u2bc5\n36.0 km/h")
                              << QString::fromUtf8("\u2bc6 7 / 9\n50.4 km/h");
}

void tst_RoadObjectsWidget::statisticsLabels()
{
    QFETCH(bool, vertical);
    QFETCH(QString, outgoing);
    QFETCH(QString, oncoming);
    PolygonDirectionStats out;
    out.present = 3;
    out.passed = 120;
    out.avgSpeed = 10.0;
    PolygonDirectionStats in;
    in.present = 7;
    in.passed = 9;
    in.avgSpeed = 14.0;
    QCOMPARE(RoadObjectsWidget::outgoingStatsText(out, vertical), outgoing);
    QCOMPARE(RoadObjectsWidget::oncomingStatsText(in, vertical), oncoming);
}

void tst_RoadObjectsWidget::radarStateResets()
{
    showWidget();
    applyDefaultRoad();
    QVERIFY(!m_widget->isEnabled());
    m_widget->setTracksDisplayMode(1);
    m_widget->showRadarState(2);
    QVERIFY(m_widget->isEnabled());
    m_widget->showPosition(RadarPosition(2, 1, 5, 10, 0, 0, true));
    m_widget->setSight(QPointF(0, 0), QPointF(30, 0), polygonF({QPointF(10, -5), QPointF(50, 5)}));
    m_widget->showPolygonUsage(1);
    m_widget->showPolygonPointParam(0, 2, 20);
    m_widget->setAverageTracks({{1, polygonF({QPointF(2.5, 1.75), QPointF(7.5, 1.75)})}});
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    frame(t0, {makeObject(1, 10, 1, 5, 4, t0)});
    frame(t0.addMSecs(100), {makeObject(1, 11, 1, 5, 4, t0.addMSecs(100))});
    QCOMPARE(m_widget->mappedSightLine().size(), 2);
    QCOMPARE(m_widget->mappedAverageTracks().size(), 1);
    render(*m_widget);
    QVERIFY(!m_widget->pictureDirty());

    // Busy keeps everything, the picture included.
    m_widget->showRadarState(1);
    QVERIFY(m_widget->isEnabled());
    QVERIFY(!m_widget->pictureDirty());
    QVERIFY(m_widget->radarReady());
    QVERIFY(!m_widget->radarWorking());
    QCOMPARE(m_widget->roadTracks().size(), 1);

    // Working again clears the picture only.
    m_widget->showRadarState(2);
    QVERIFY(m_widget->pictureDirty());
    QCOMPARE(m_widget->roadTracks().size(), 1);
    QCOMPARE(m_widget->polygonUsage(), quint8(1));

    // Losing the radar drops everything that came from it.
    m_widget->showRadarState(0);
    QVERIFY(!m_widget->isEnabled());
    QCOMPARE(m_widget->radarPoint(), QPoint(36, 203));
    QVERIFY(m_widget->mappedSightLine().isEmpty());
    QVERIFY(m_widget->mappedSightArea().isEmpty());
    QCOMPARE(m_widget->polygonUsage(), quint8(0));
    QVERIFY(m_widget->polygonBounds().isEmpty());
    QVERIFY(m_widget->polygonRects().isEmpty());
    QVERIFY(m_widget->roadTracks().isEmpty());
    QVERIFY(m_widget->widgetTracks().isEmpty());
    QVERIFY(m_widget->currentObjects().isEmpty());
    QVERIFY(m_widget->previousObjects().isEmpty());
    QVERIFY(m_widget->mappedAverageTracks().isEmpty());
    // The road and the settings remain.
    QVERIFY(m_widget->layoutValid());
    QCOMPARE(m_widget->mappedRoadBorders().size(), 4);
    QCOMPARE(m_widget->tracksDisplayMode(), 1);
}

void tst_RoadObjectsWidget::renderProbes()
{
    showWidget();
    applyDefaultRoad();
    m_widget->setTracksDisplayMode(0);
    m_widget->setShowCurrentTracks(true);
    m_widget->setPaintObjects(true);
    m_widget->showRadarState(2);
    m_widget->showPosition(RadarPosition());
    m_widget->showPolygonUsage(1);
    m_widget->showPolygonPointParam(0, 0, 10);
    m_widget->showPolygonPointParam(0, 2, 30);
    m_widget->showPolygonPointParam(0, 9, -3);
    m_widget->showPolygonPointParam(0, 11, 3);

    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    frame(t0, {makeObject(1, 45, 1.75, 10, 4.5, t0), makeObject(5, 70, -2.5, 10, 0, t0)});
    m_widget->startFilling();
    m_widget->setFrameDateTimeUtc(t0.addMSecs(100));
    m_widget->addObject(makeObject(1, 50, 1.75, 10, 4.5, t0.addMSecs(100)));
    m_widget->addObject(makeObject(5, 85, -1, 10, 0, t0.addMSecs(100)));
    RawRoadObject raw(7, 0, 20, 0, 0, t0.addMSecs(100));
    raw.rangeX = 20;
    raw.rangeY = -2;
    m_widget->addRawObject(raw);
    m_widget->finishFilling({1, 5});

    const QImage image = render(*m_widget);
    // Background far from everything.
    QVERIFY(isColor(image, QPoint(800, 30), Qt::black, 0));
    // A road border at Y 3.5 and the polygon's translucent blue.
    QVERIFY(isColor(image, QPoint(600, 175), Qt::white, 0));
    const QColor polygon = image.pixelColor(150, 215);
    QCOMPARE(polygon.red(), 0);
    QCOMPARE(polygon.green(), 0);
    QVERIFY(polygon.blue() > 60 && polygon.blue() < 130);
    // Object 1 (yellow box) at (50, 1.75): from widget x 435 forward, 16 px wide.
    QVERIFY(isColor(image, QPoint(438, 184), objectColor(1)));
    QVERIFY(isColor(image, QPoint(465, 194), objectColor(1)));
    QVERIFY(isColor(image, QPoint(430, 184), Qt::black, 0));
    // Its current track behind it, with a mark at the older point.
    QVERIFY(isColor(image, QPoint(395, 189), objectColor(1), 0));
    // A slanted track from (596, 223) to (716, 211), 2 px wide: at x 620 it passes y 220.6.
    QVERIFY(isColor(image, QPoint(620, 220), objectColor(5), 0)
            || isColor(image, QPoint(620, 221), objectColor(5), 0));
    QVERIFY(isColor(image, QPoint(620, 217), Qt::black, 0));
    QVERIFY(isColor(image, QPoint(620, 224), Qt::black, 0));
    // The raw point in the colour of its id.
    QVERIFY(isColor(image, QPoint(195, 219), objectColor(7), 0));
    // The radar marker just behind distance 0.
    QVERIFY(isColor(image, QPoint(33, 200), QColor(255, 0, 255)));
}

void tst_RoadObjectsWidget::renderVertical()
{
    showWidget();
    applyDefaultRoad();
    m_widget->setDrawVertical(true);
    m_widget->setTracksDisplayMode(0);
    m_widget->setPaintObjects(true);
    m_widget->showRadarState(2);
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    frame(t0, {makeObject(2, 50, 1.75, 10, 4.5, t0)});
    const QImage image = render(*m_widget);
    // At 3.68 px/m the 4.5-m object is 17 x 7 px, reaching up from (413, 189).
    QVERIFY(isColor(image, QPoint(412, 180), objectColor(2)));
    QVERIFY(!isColor(image, QPoint(412, 195), objectColor(2)));
    // The radar marker at (419, 372) turns to lie below distance 0.
    QVERIFY(isColor(image, QPoint(419, 375), QColor(255, 0, 255)));
    QVERIFY(!isColor(image, QPoint(419, 367), QColor(255, 0, 255)));
}

void tst_RoadObjectsWidget::renderWithoutColours()
{
    showWidget();
    applyDefaultRoad();
    m_widget->setTracksDisplayMode(0);
    m_widget->showRadarState(2);
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    frame(t0, {makeObject(1, 50, 1.75, 10, 4.5, t0)});
    const QImage image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(438, 184), objectColor(0)));

    // The radar not being ready leaves only the cached layers.
    m_widget->showRadarState(0);
    frame(t0, {makeObject(1, 50, 1.75, 10, 4.5, t0)});
    const QImage idle = render(*m_widget);
    QVERIFY(isColor(idle, QPoint(438, 184), Qt::black, 0));
    QVERIFY(isColor(idle, QPoint(600, 175), Qt::white, 0));
}

void tst_RoadObjectsWidget::longExposure()
{
    showWidget();
    applyDefaultRoad();
    m_widget->setTracksDisplayMode(1);
    m_widget->showRadarState(2);
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    frame(t0, {makeObject(3, 40, -1.75, 5, 4, t0)});
    frame(t0.addMSecs(100), {makeObject(3, 42, -1.75, 5, 4, t0.addMSecs(100))});
    const QPoint onTrack(364, 217);
    render(*m_widget);
    QCOMPARE(m_widget->picture().toImage().pixelColor(onTrack), QColor(Qt::black));

    // Object 3 has gone: its track shows faintly yellow, more with every repaint.
    frame(t0.addMSecs(200), {});
    render(*m_widget);
    const QColor once = m_widget->picture().toImage().pixelColor(onTrack);
    QVERIFY(once.red() > 5 && once.red() < 30);
    QCOMPARE(once.red(), once.green());
    QCOMPARE(once.blue(), 0);
    render(*m_widget);
    const QColor twice = m_widget->picture().toImage().pixelColor(onTrack);
    QVERIFY(twice.red() > once.red());

    // The next frame forgets the track, but the picture keeps the exposure ...
    frame(t0.addMSecs(300), {});
    QVERIFY(m_widget->roadTracks().isEmpty());
    render(*m_widget);
    QCOMPARE(m_widget->picture().toImage().pixelColor(onTrack), twice);
    // ... until a resize clears it.
    m_widget->resize(kWidth, kHeight + 1);
    QTRY_COMPARE(m_widget->height(), kHeight + 1);
    render(*m_widget);
    QCOMPARE(m_widget->picture().toImage().pixelColor(onTrack), QColor(Qt::black));
}

void tst_RoadObjectsWidget::farAndInvalidDataPaintSafely()
{
    showWidget();
    applyDefaultRoad();
    m_widget->setTracksDisplayMode(2);
    m_widget->setShowCurrentTracks(true);
    m_widget->setRawObjectsGrowth(1 << 30);
    m_widget->showRadarState(2);
    m_widget->showPosition(RadarPosition(std::nan(""), 1e300, 5, 0, 0, 0, false));
    m_widget->showPolygonUsage(0xff);
    m_widget->showPolygonPointParam(2, 0, -1e200);
    m_widget->showPolygonPointParam(2, 2, 1e200);
    m_widget->showPolygonPointParam(2, 11, std::nan(""));
    m_widget->setSight(QPointF(std::nan(""), 0), QPointF(1e20, 1e20),
                       polygonF({QPointF(-1e20, 0), QPointF(1e20, 1e20), QPointF(0, 1)}));
    const double nan = std::nan("");
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    for (int i = 0; i < 3; ++i) {
        time = time.addMSecs(100);
        RawRoadObject raw(1, 0, 1, 0, 2000000000, time);
        raw.rangeX = i == 0 ? nan : 1e15;
        raw.rangeY = -1e15;
        m_widget->startFilling();
        m_widget->setFrameDateTimeUtc(time);
        m_widget->addObject(RoadObject(1, nan, nan, nan, nan, nan, time));
        m_widget->addObject(RoadObject(2, 1e300, -1e300, 1e12 * i, -1e12, 1e300, time));
        m_widget->addObject(RoadObject(3, -5, 1, 30 + i, 1, 4, time));
        m_widget->addRawObject(raw);
        m_widget->finishFilling({1, 2, 3});
        render(*m_widget);
    }
    frame(time.addMSecs(100), {});
    const QImage image = render(*m_widget);
    // The rest of the scheme is still drawn.
    QVERIFY(isColor(image, QPoint(600, 175), Qt::white, 0));
    QVERIFY(isColor(image, QPoint(800, 30), Qt::black, 0));
}

void tst_RoadObjectsWidget::rawPointsWithoutPositionAreNotDrawn()
{
    showWidget();
    applyDefaultRoad();
    m_widget->setPaintObjects(true);
    m_widget->showRadarState(2);
    ObjectsHelper helper;
    QVERIFY(QObject::connect(&helper, SIGNAL(rawRoadObject(RawRoadObject)), m_widget.get(),
                             SLOT(addRawObject(RawRoadObject))));
    helper.setRadarState(2);
    const QColor rawColor = objectColor(7);
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    const auto rawFrame = [&](const QDateTime &time) {
        m_widget->startFilling();
        m_widget->setFrameDateTimeUtc(time);
        helper.addRawObject(RawRoadObject(7, 0, 20, 0, 0, time));
        m_widget->finishFilling({});
        return render(*m_widget);
    };

    // No radar position yet: the point has no place on the road, and nothing
    // is drawn at the road's origin (36, 203) in its stead.
    QImage image = rawFrame(t0);
    QVERIFY(m_widget->rawObjects().isEmpty());
    QVERIFY(!isColor(image, QPoint(37, 201), rawColor, 0));

    // Once the position is known the point is drawn 20 m down the road.
    helper.setPosition(RadarPosition());
    image = rawFrame(t0.addMSecs(100));
    QCOMPARE(m_widget->rawObjects().size(), 1);
    QVERIFY(isColor(image, QPoint(197, 201), rawColor, 0));

    // A busy radar forgets the position again.
    helper.setRadarState(1);
    m_widget->showRadarState(1);
    image = rawFrame(t0.addMSecs(200));
    QVERIFY(m_widget->rawObjects().isEmpty());
    QVERIFY(!isColor(image, QPoint(37, 201), rawColor, 0));
    QVERIFY(!isColor(image, QPoint(197, 201), rawColor, 0));
}

void tst_RoadObjectsWidget::scaleLabelsStayWhole_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("horizontal") << false;
    QTest::newRow("vertical") << true;
}

void tst_RoadObjectsWidget::scaleLabelsStayWhole()
{
    QFETCH(bool, vertical);
    showWidget();
    m_widget->setDrawVertical(vertical);
    applyDefaultRoad();
    const QImage picture = (render(*m_widget), m_widget->picture().toImage());
    const QRect area = m_widget->rect();
    // The picture is drawn in the widget's font at normal weight.
    QFont font = m_widget->font();
    font.setWeight(QFont::Normal);
    const QFontMetrics metrics(font);

    // The far distance labels, at 100 m, are laid out across the widget's edge.
    const LabelAnchor far = m_widget->lastDistanceLabels().value(100);
    QVERIFY(!area.contains(RoadObjectsWidget::labelRect(far, QStringLiteral("100"), metrics)));

    const QList<QMap<int, LabelAnchor>> groups{ m_widget->lateralLabels(),
                                                m_widget->firstDistanceLabels(),
                                                m_widget->lastDistanceLabels() };
    for (const QMap<int, LabelAnchor> &labels : groups) {
        for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
            LabelAnchor anchor = it.value();
            const QString text = QString::number(it.key());
            QVERIFY(RoadObjectsWidget::keepLabelInside(anchor, text, metrics, area));
            const QRect rect = RoadObjectsWidget::labelRect(anchor, text, metrics);
            QVERIFY2(area.contains(rect), qPrintable(text));
        }
    }

    // Drawn whole: no white text touches the edge next to the far labels.
    const int edge = vertical ? 0 : area.right();
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < (vertical ? area.width() : area.height()); ++j) {
            const QPoint point = vertical ? QPoint(j, edge + i) : QPoint(edge - i, j);
            QVERIFY2(!isColor(picture, point, Qt::white, 60),
                     qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        }
    }

    // A label larger than the area is left out.
    LabelAnchor anchor = far;
    QVERIFY(!RoadObjectsWidget::keepLabelInside(anchor, QStringLiteral("100"), metrics,
                                                QRect(0, 0, 8, 8)));
}

QTEST_MAIN(tst_RoadObjectsWidget)
#include "tst_roadobjectswidget.moc"
