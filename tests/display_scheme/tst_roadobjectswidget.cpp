#include "builtlayout.h"
#include "connectwarnings.h"
#include "objectpalettes.h"
#include "objectshelper.h"
#include "roadobjectswidget.h"
#include "schemeroad.h"
#include "tracksdisplaymode.h"

#include <QFontMetrics>
#include <QImage>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const QColor kUntouched(12, 34, 56);
const QColor kRadarColor(255, 0, 255);
const QColor kSightLineColor(0, 191, 191);
const QColor kAverageTrackColor(255, 0, 0);
const QDateTime kT0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);

QPolygonF polygonF(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

void connectBuilder(RoadBuilder *builder, RoadObjectsWidget *widget)
{
    QVERIFY(connectRoadBuilder(*builder, *widget));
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

bool anyColor(const QImage &image, const QRect &area, const QColor &color, int tolerance = 8)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isColor(image, QPoint(x, y), color, tolerance))
                return true;
        }
    }
    return false;
}

// Translates the speed label's unit, as a loaded translation would.
class UnitTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "RoadObjectsWidget") == 0 && qstrcmp(sourceText, "%1 km/h") == 0)
            return QStringLiteral("%1 KMH");
        return QString();
    }
};

// The faint yellow of a departed object's track in the long exposure.
bool isExposed(const QColor &color)
{
    return color.red() > 5 && color.red() == color.green() && color.blue() == 0;
}

} // namespace

class tst_RoadObjectsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shownLayout();
    void smallWidgetPaintsNothing_data();
    void smallWidgetPaintsNothing();
    void nothingBeforeFirstRoad();
    void emptyRoadIsLaidOut();
    void polygonBoundSteps();
    void laneBoundsColours();
    void tracksMode_data();
    void tracksMode();
    void objectBoxSize_data();
    void objectBoxSize();
    void speedLabel_data();
    void speedLabel();
    void speedLabelFollowsChanges_data();
    void speedLabelFollowsChanges();
    void rawPointRadius_data();
    void rawPointRadius();
    void statisticsLabels_data();
    void statisticsLabels();
    void statisticsLastTheirFrame_data();
    void statisticsLastTheirFrame();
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
    QPoint exposeTrack();
    QImage schemeOf(const QList<QPointF> &looks, const QTranslator *translator);
    QColor exposure();

    std::unique_ptr<RoadObjectsWidget> m_widget;
    std::unique_ptr<RoadBuilder> m_builder;
    QDateTime m_exposureTime = kT0;
};

void tst_RoadObjectsWidget::initTestCase()
{
    ConnectWarnings::install();
}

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
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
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
    m_builder->setRoadConfig(RoadDocuments::defaultRoad());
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

// Lets an object go in Statistical mode, so that its track is drawn once into
// the cached picture, and forgets the track with the next frame: what the
// picture then shows at the returned point stays until the picture is redrawn.
QPoint tst_RoadObjectsWidget::exposeTrack()
{
    m_widget->setTracksDisplayMode(int(TracksDisplayMode::Statistical));
    m_widget->showRadarState(2);
    const QDateTime t0 = m_exposureTime;
    m_exposureTime = m_exposureTime.addSecs(1);
    frame(t0, { makeObject(3, 40, -1.75, 5, 4, t0) });
    frame(t0.addMSecs(100), { makeObject(3, 42, -1.75, 5, 4, t0.addMSecs(100)) });
    frame(t0.addMSecs(200), {});
    render(*m_widget);
    frame(t0.addMSecs(300), {});
    const QPoint onTrack(364, 217);
    const QColor exposed = render(*m_widget).pixelColor(onTrack);
    if (!isExposed(exposed))
        qWarning("no exposure at %d,%d", onTrack.x(), onTrack.y());
    return onTrack;
}

// The colour of the exposed track after a repaint: black once the picture was redrawn.
QColor tst_RoadObjectsWidget::exposure()
{
    return render(*m_widget).pixelColor(364, 217);
}

void tst_RoadObjectsWidget::shownLayout()
{
    showWidget();
    applyDefaultRoad();
    // Shown, the scheme writes in 12-px bold.
    QCOMPARE(m_widget->font().pixelSize(), 12);
    QVERIFY(m_widget->font().bold());
    // The worked layout: 8 px/m, distance 0 at (36, 203), the lateral axis
    // from y 4 to y 404 and the road borders at Y 3.5 and -3.5.
    const QImage image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(36, 4), QColor(127, 127, 127), 0));
    QVERIFY(isColor(image, QPoint(36, 404), QColor(127, 127, 127), 0));
    QVERIFY(isColor(image, QPoint(36, 2), Qt::black, 0));
    QVERIFY(isColor(image, QPoint(600, 175), Qt::white, 0));
    QVERIFY(isColor(image, QPoint(600, 231), Qt::white, 0));
    QVERIFY(isColor(image, QPoint(600, 177), Qt::black, 0));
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
    const QImage image = render(*m_widget);
    QCOMPARE(isColor(image, QPoint(size.width() - 1, 0), kUntouched, 0), !valid);
}

void tst_RoadObjectsWidget::nothingBeforeFirstRoad()
{
    showWidget();
    m_widget->setTracksDisplayMode(0);
    m_widget->setShowCurrentTracks(true);
    m_widget->setPaintObjects(true);
    m_widget->showRadarState(2);
    m_widget->showPosition(RadarPosition(1, 1, 5, 10, 0, 0, true));
    frame(kT0, { makeObject(1, 10, 1, 5, 4, kT0) });
    QImage image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(100, 100), kUntouched, 0));

    applyDefaultRoad();
    image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(800, 30), Qt::black, 0));
    // The next frame maps the whole track, the point from before the road included:
    // it runs from (116, 195) to the object at (124, 195).
    const QDateTime later = kT0.addMSecs(100);
    frame(later, { makeObject(1, 11, 1, 5, 4, later) });
    image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(119, 195), objectColor(1), 0));
    QVERIFY(isColor(image, QPoint(119, 199), Qt::black, 0));
}

void tst_RoadObjectsWidget::emptyRoadIsLaidOut()
{
    showWidget();
    m_builder->setRoadConfig(QJsonObject());
    // X 0 .. 5 m and Y -2 .. 2 m: 400 / 4 = 100 px/m across, 160 px/m along,
    // so 100 px/m; the lateral ticks at every metre, Y 1 at y 103.
    const QImage image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(800, 30), Qt::black, 0));
    QVERIFY(isColor(image, QPoint(34, 103), QColor(127, 127, 127), 0));
    QVERIFY(isColor(image, QPoint(34, 153), Qt::black, 0));
}

void tst_RoadObjectsWidget::polygonBoundSteps()
{
    showWidget();
    applyDefaultRoad();

    // The first bound of a new polygon moves it from 0 and redraws the picture.
    exposeTrack();
    QVERIFY(isExposed(exposure()));
    m_widget->showPolygonPointParam(1, 2, 20);
    QCOMPARE(exposure(), QColor(Qt::black));
    // Moves under 0.1 m and parameters that are no bound leave it.
    exposeTrack();
    const QColor exposed = exposure();
    m_widget->showPolygonPointParam(1, 2, 20.05);
    m_widget->showPolygonPointParam(1, 5, 99);
    QCOMPARE(exposure(), exposed);
    m_widget->showPolygonPointParam(1, 0, 5);
    QCOMPARE(exposure(), QColor(Qt::black));

    // A repeated polygon usage leaves the picture, a new one redraws it.
    exposeTrack();
    m_widget->showPolygonUsage(0);
    QVERIFY(isExposed(exposure()));
    m_widget->showPolygonUsage(2);
    QCOMPARE(exposure(), QColor(Qt::black));
}

void tst_RoadObjectsWidget::laneBoundsColours()
{
    showWidget();
    applyDefaultRoad();
    LanesBoundsData data(20);
    data[0].insert(1, LaneBounds{ -3.5, 0.0 });
    data[1].insert(1, LaneBounds{ -3.5, 0.0 });
    m_widget->setLanesBounds(data);
    QVERIFY(isColor(render(*m_widget), QPoint(60, 215), Qt::black, 0));

    // Lane bounds are drawn in their lane's colour whatever the object colours say.
    m_widget->setShowLaneBounds(true);
    const QImage image = render(*m_widget);
    const QColor lane1 = objectColor(1);
    const QColor expected(lane1.red() * 63 / 255, lane1.green() * 63 / 255,
                          lane1.blue() * 63 / 255);
    QVERIFY(isColor(image, QPoint(60, 215), expected, 3));
    QVERIFY(isColor(image, QPoint(60, 190), Qt::black, 0));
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
    m_widget->setPaintObjects(true);
    m_widget->showRadarState(2);
    // Object 1 from 40 to 45 m at Y 1.75: its box from x 395 on, its track
    // from x 356 along y 189.
    frame(kT0, { makeObject(1, 40, 1.75, 10, 4.5, kT0) });
    frame(kT0.addMSecs(100), { makeObject(1, 45, 1.75, 10, 4.5, kT0.addMSecs(100)) });
    const QPoint onObject(405, 189);
    const QPoint onTrack(370, 189);
    const QColor colour = objectColor(1);

    // Nothing of the objects is shown until the first mode arrives.
    QImage image = render(*m_widget);
    QVERIFY(isColor(image, onObject, Qt::black, 0));
    QVERIFY(isColor(image, onTrack, Qt::black, 0));

    m_widget->setShowCurrentTracks(showCurrentTracks);
    m_widget->setTracksDisplayMode(mode);
    image = render(*m_widget);
    QCOMPARE(isColor(image, onObject, colour), objects);
    QCOMPARE(isColor(image, onTrack, colour, 0), liveTracks);

    // An unknown mode changes nothing.
    m_widget->setTracksDisplayMode(3);
    image = render(*m_widget);
    QCOMPARE(isColor(image, onObject, colour), objects);
    QCOMPARE(isColor(image, onTrack, colour, 0), liveTracks);

    // The object goes: its track accumulates in the picture, or not.
    frame(kT0.addMSecs(200), {});
    const QColor once = render(*m_widget).pixelColor(onTrack);
    QCOMPARE(isExposed(once), accumulate);
    QCOMPARE(once == QColor(Qt::black), !accumulate);
    // An unknown mode keeps the picture: a repaint adds to the exposure.
    m_widget->setTracksDisplayMode(3);
    const QColor twice = render(*m_widget).pixelColor(onTrack);
    if (accumulate)
        QVERIFY(twice.red() > once.red());
    else
        QCOMPARE(twice, QColor(Qt::black));

    // Switching accumulation off clears the picture.
    if (accumulate) {
        m_widget->setTracksDisplayMode(int(TracksDisplayMode::Normal));
        QCOMPARE(render(*m_widget).pixelColor(onTrack), QColor(Qt::black));
    }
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
    QTest::newRow("negative length, free ratio") << -1.0 << false << 8.0 << 36.4 << QSize(16, 16);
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

// The scheme of a fresh widget after one frame for each (speed, length) of
// an object that stands still, without tracks; with translator installed
// after the frames when there is one.
QImage tst_RoadObjectsWidget::schemeOf(const QList<QPointF> &looks, const QTranslator *translator)
{
    RoadObjectsWidget widget(nullptr);
    connectBuilder(m_builder.get(), &widget);
    widget.resize(kWidth, kHeight);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        return QImage();
    applyDefaultRoad();
    widget.setTracksDisplayMode(int(TracksDisplayMode::Normal));
    widget.setShowCurrentTracks(false);
    widget.showRadarState(2);
    QDateTime time = kT0;
    for (const QPointF &look : looks) {
        widget.startFilling();
        widget.setFrameDateTimeUtc(time);
        widget.addObject(makeObject(4, 40, -1.75, look.x(), look.y(), time));
        widget.finishFilling({ 4 });
        // Each frame is painted, so that a kept label would show.
        render(widget);
        time = time.addMSecs(50);
    }
    if (translator) {
        // The application posts the language change to its windows.
        QCoreApplication::installTranslator(const_cast<QTranslator *>(translator));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
    return render(widget);
}

void tst_RoadObjectsWidget::speedLabelFollowsChanges_data()
{
    // Per frame the object's speed and length.
    QTest::addColumn<QList<QPointF>>("looks");
    QTest::addColumn<bool>("translated");

    QTest::newRow("same speed") << QList<QPointF>{ { 5, 4 }, { 5, 4 } } << false;
    QTest::newRow("faster") << QList<QPointF>{ { 5, 4 }, { 6, 4 } } << false;
    QTest::newRow("back to the first") << QList<QPointF>{ { 5, 4 }, { 6, 4 }, { 5, 4 } } << false;
    QTest::newRow("not a number") << QList<QPointF>{ { 5, 4 }, { qQNaN(), 4 } } << false;
    // A box too small for the id moves it into the label, at the same speed.
    QTest::newRow("id into the label") << QList<QPointF>{ { 5, 4 }, { 5, 0 } } << false;
    QTest::newRow("id back into the box") << QList<QPointF>{ { 5, 0 }, { 5, 4 } } << false;
    QTest::newRow("translated after the frame") << QList<QPointF>{ { 5, 4 } } << true;
}

void tst_RoadObjectsWidget::speedLabelFollowsChanges()
{
    // A label after a change of speed or language is the label of a widget
    // that only ever had the last speed, in the language of the moment.
    QFETCH(QList<QPointF>, looks);
    QFETCH(bool, translated);
    UnitTranslator translator;
    const QImage changed = schemeOf(looks, translated ? &translator : nullptr);
    const QImage fresh = schemeOf({ looks.last() }, nullptr);
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(!changed.isNull());
    QCOMPARE(changed, fresh);
    if (translated) {
        const QImage untranslated = schemeOf({ looks.last() }, nullptr);
        QVERIFY(untranslated != fresh);
    }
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

void tst_RoadObjectsWidget::statisticsLastTheirFrame_data()
{
    QTest::addColumn<bool>("finished");
    QTest::newRow("the frame finished") << true;
    QTest::newRow("the frame cut short") << false;
}

// The active polygon's statistics show with the frame that reports them
// and go with the next frame that does not, even after one cut short.
void tst_RoadObjectsWidget::statisticsLastTheirFrame()
{
    QFETCH(bool, finished);
    showWidget();
    applyDefaultRoad();
    m_widget->setShowPolygonStats(true);
    m_widget->showRadarState(2);
    m_widget->showPosition(RadarPosition(0, -4, 6, 0, 0, 0, true));
    m_widget->setActivePolygonId(0);
    m_widget->showPolygonUsage(0x01);
    m_widget->showPolygonPointParam(0, 0, 20);
    m_widget->showPolygonPointParam(0, 2, 35);
    m_widget->showPolygonPointParam(0, 9, -3.5);
    m_widget->showPolygonPointParam(0, 11, 3.5);
    QDateTime time = kT0;
    const auto sendFrame = [&](bool withStats, bool finish) {
        time = time.addMSecs(50);
        m_widget->startFilling();
        m_widget->setFrameDateTimeUtc(time);
        if (withStats)
            m_widget->setPolygonStats(PolygonStats(0, { 3, 120, 14.2 }, { 2, 98, 16.7 }, time));
        if (finish)
            m_widget->finishFilling(QVector<quint8>());
    };
    sendFrame(false, true);
    const QImage without = render(*m_widget);
    sendFrame(true, true);
    QVERIFY(render(*m_widget) != without);
    sendFrame(true, finished);
    sendFrame(false, true);
    QCOMPARE(render(*m_widget), without);
}

void tst_RoadObjectsWidget::radarStateResets()
{
    showWidget();
    applyDefaultRoad();
    QVERIFY(!m_widget->isEnabled());
    m_widget->setTracksDisplayMode(2);
    m_widget->setShowCurrentTracks(true);
    m_widget->setShowSightLine(true);
    m_widget->setShowAverageTracks(true);
    m_widget->setPaintObjects(true);
    m_widget->showRadarState(2);
    QVERIFY(m_widget->isEnabled());
    // The radar at (20, 4) m: its marker left of (196, 171).
    m_widget->showPosition(RadarPosition(20, 4, 5, 0, 0, 0, true));
    // The sight line along the road's axis, y 203, from x 36 to x 276.
    m_widget->setSight(QPointF(0, 0), QPointF(30, 0),
                       polygonF({ QPointF(10, -5), QPointF(50, 5) }));
    // Polygon 0 from (116, 179) to (276, 227).
    m_widget->showPolygonUsage(1);
    m_widget->showPolygonPointParam(0, 0, 10);
    m_widget->showPolygonPointParam(0, 2, 30);
    m_widget->showPolygonPointParam(0, 9, -3);
    m_widget->showPolygonPointParam(0, 11, 3);
    // An average track from (56, 189) to (96, 189).
    m_widget->setAverageTracks({ { 1, polygonF({ QPointF(2.5, 1.75), QPointF(7.5, 1.75) }) } });
    // Object 1 stays, its box from x 131 on and its track from x 116 along
    // y 195; object 2 goes, and its track is exposed along y 217.
    frame(kT0, { makeObject(1, 10, 1, 5, 4, kT0), makeObject(2, 40, -1.75, 5, 4, kT0) });
    const QDateTime t1 = kT0.addMSecs(100);
    frame(t1, { makeObject(1, 11, 1, 5, 4, t1), makeObject(2, 42, -1.75, 5, 4, t1) });
    const QDateTime t2 = t1.addMSecs(100);
    frame(t2, { makeObject(1, 12, 1, 5, 4, t2) });

    const QPoint radar(193, 168);
    const QPoint sight(60, 203);
    const QPoint polygon(210, 220);
    const QPoint object(135, 192);
    const QPoint track(119, 195);
    const QPoint exposed(364, 217);
    const QRect averageTrack(QPoint(56, 187), QPoint(96, 191));
    QImage image = render(*m_widget);
    QVERIFY(isColor(image, radar, kRadarColor));
    QVERIFY(isColor(image, sight, kSightLineColor));
    QVERIFY(image.pixelColor(polygon).blue() > 60);
    QVERIFY(isColor(image, object, objectColor(1)));
    QVERIFY(isColor(image, track, objectColor(1), 0));
    QVERIFY(anyColor(image, averageTrack, kAverageTrackColor));
    const QColor once = image.pixelColor(exposed);
    QVERIFY(isExposed(once));

    // Busy keeps everything, the picture included, and adds no exposure.
    m_widget->showRadarState(1);
    QVERIFY(m_widget->isEnabled());
    image = render(*m_widget);
    QCOMPARE(image.pixelColor(exposed), once);
    QVERIFY(isColor(image, radar, kRadarColor));
    QVERIFY(isColor(image, object, objectColor(1)));

    // Working again redraws the picture only: the exposure starts afresh.
    m_widget->showRadarState(2);
    image = render(*m_widget);
    QCOMPARE(image.pixelColor(exposed), once);
    QVERIFY(isColor(image, track, objectColor(1), 0));
    QVERIFY(image.pixelColor(polygon).blue() > 60);

    // Losing the radar drops everything that came from it.
    m_widget->showRadarState(0);
    QVERIFY(!m_widget->isEnabled());
    m_widget->showRadarState(2);
    image = render(*m_widget);
    QVERIFY(!isColor(image, radar, kRadarColor));
    QVERIFY(isColor(image, QPoint(33, 200), kRadarColor));
    QVERIFY(!isColor(image, sight, kSightLineColor));
    QVERIFY(isColor(image, polygon, Qt::black, 0));
    QVERIFY(isColor(image, object, Qt::black, 0));
    QVERIFY(isColor(image, track, Qt::black, 0));
    QVERIFY(isColor(image, exposed, Qt::black, 0));
    QVERIFY(!anyColor(image, averageTrack, kAverageTrackColor));
    // The road and the settings remain.
    QVERIFY(isColor(image, QPoint(600, 175), Qt::white, 0));
    frame(t2.addMSecs(100), { makeObject(1, 12, 1, 5, 4, t2.addMSecs(100)) });
    QVERIFY(isColor(render(*m_widget), object, objectColor(1)));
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
    frame(t0, { makeObject(1, 45, 1.75, 10, 4.5, t0), makeObject(5, 70, -2.5, 10, 0, t0) });
    m_widget->startFilling();
    m_widget->setFrameDateTimeUtc(t0.addMSecs(100));
    m_widget->addObject(makeObject(1, 50, 1.75, 10, 4.5, t0.addMSecs(100)));
    m_widget->addObject(makeObject(5, 85, -1, 10, 0, t0.addMSecs(100)));
    RawRoadObject raw(7, 0, 20, 0, 0, t0.addMSecs(100));
    raw.rangeX = 20;
    raw.rangeY = -2;
    m_widget->addRawObject(raw);
    m_widget->finishFilling({ 1, 5 });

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
    frame(t0, { makeObject(2, 50, 1.75, 10, 4.5, t0) });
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
    frame(t0, { makeObject(1, 50, 1.75, 10, 4.5, t0) });
    const QImage image = render(*m_widget);
    QVERIFY(isColor(image, QPoint(438, 184), objectColor(0)));

    // The radar not being ready leaves only the cached layers.
    m_widget->showRadarState(0);
    frame(t0, { makeObject(1, 50, 1.75, 10, 4.5, t0) });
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
    frame(kT0, { makeObject(3, 40, -1.75, 5, 4, kT0) });
    frame(kT0.addMSecs(100), { makeObject(3, 42, -1.75, 5, 4, kT0.addMSecs(100)) });
    const QPoint onTrack(364, 217);
    QCOMPARE(render(*m_widget).pixelColor(onTrack), QColor(Qt::black));

    // Object 3 has gone: its track shows faintly yellow, more with every repaint.
    frame(kT0.addMSecs(200), {});
    const QColor once = render(*m_widget).pixelColor(onTrack);
    QVERIFY(once.red() > 5 && once.red() < 30);
    QCOMPARE(once.red(), once.green());
    QCOMPARE(once.blue(), 0);
    const QColor twice = render(*m_widget).pixelColor(onTrack);
    QVERIFY(twice.red() > once.red());

    // The next frame forgets the track, but the picture keeps the exposure ...
    frame(kT0.addMSecs(300), {});
    QCOMPARE(render(*m_widget).pixelColor(onTrack), twice);
    QCOMPARE(render(*m_widget).pixelColor(onTrack), twice);
    // ... until a resize clears it.
    m_widget->resize(kWidth, kHeight + 1);
    QTRY_COMPARE(m_widget->height(), kHeight + 1);
    QCOMPARE(render(*m_widget).pixelColor(onTrack), QColor(Qt::black));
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
                       polygonF({ QPointF(-1e20, 0), QPointF(1e20, 1e20), QPointF(0, 1) }));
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
        m_widget->finishFilling({ 1, 2, 3 });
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
    QVERIFY(!isColor(image, QPoint(37, 201), rawColor, 0));

    // Once the position is known the point is drawn 20 m down the road.
    helper.setPosition(RadarPosition());
    image = rawFrame(t0.addMSecs(100));
    QVERIFY(isColor(image, QPoint(197, 201), rawColor, 0));

    // A busy radar forgets the position again.
    helper.setRadarState(1);
    m_widget->showRadarState(1);
    image = rawFrame(t0.addMSecs(200));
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
    // Without the radar only the picture shows.
    const QImage picture = render(*m_widget);
    const QRect area = m_widget->rect();
    // The picture is drawn in the widget's font at normal weight.
    QFont font = m_widget->font();
    font.setWeight(QFont::Normal);
    const QFontMetrics metrics(font);
    // The same road laid out for the same size gives the labels' anchors.
    BuiltLayout built;
    built.layout.setDrawVertical(vertical);
    built.apply();
    const SchemeLayout &layout = built.layout;

    // The far distance labels, at 100 m, are laid out across the widget's edge.
    const LabelAnchor far = layout.lastDistanceLabels().value(100);
    QVERIFY(!area.contains(RoadObjectsWidget::labelRect(far, QStringLiteral("100"), metrics)));

    const QList<QMap<int, LabelAnchor>> groups{ layout.lateralLabels(),
                                                layout.firstDistanceLabels(),
                                                layout.lastDistanceLabels() };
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
