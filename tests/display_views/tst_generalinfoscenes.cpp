#include "connectwarnings.h"
#include "generalinfowindow.h"
#include "solidlabel.h"
#include "roadscene.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include <cmath>

namespace {

// Enough for the rate to be measured twice (cycles 1 and 201) and shown.
constexpr int kFrames = 230;
const QDateTime kStart = QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);
// Five seconds before the radar's fourth day, so that the day turns.
constexpr qint64 kFirstUptimeMs = 4 * GeneralInfoWindow::kMsPerDay - 5000;

// The frame of `scene` as it is now, the frame's cycle number `cycle`.
GeneralInfoWindow::Frame frameOf(const RoadScene &scene, qulonglong cycle)
{
    const qint64 ms = std::llround(scene.time() * 1000.0);
    return { kStart.addMSecs(ms), cycle, kFirstUptimeMs + ms };
}

// The frames that make the texts that the last of `frames` shows: the two
// that its cycle rate was measured between, then the last.
QVector<GeneralInfoWindow::Frame> framesOfTheTexts(const QVector<GeneralInfoWindow::Frame> &frames)
{
    QVector<GeneralInfoWindow::Frame> given;
    const GeneralInfoWindow::Frame &last = frames.last();
    const qulonglong measured = last.cycle - (last.cycle - 1) % GeneralInfoWidget::kRateCycles;
    for (const GeneralInfoWindow::Frame &frame : frames) {
        if (frame.cycle + GeneralInfoWidget::kRateCycles == measured || frame.cycle == measured)
            given.append(frame);
    }
    if (given.isEmpty() || given.last().cycle != last.cycle)
        given.append(last);
    return given;
}

} // namespace

class TestGeneralInfoScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void framesPaintAsAFreshView_data();
    void framesPaintAsAFreshView();

private:
    QString m_style;
};

void TestGeneralInfoScenes::initTestCase()
{
    ConnectWarnings::install();
    m_style = QApplication::style()->objectName();
}

void TestGeneralInfoScenes::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void TestGeneralInfoScenes::cleanupTestCase()
{
    QApplication::setStyle(QStyleFactory::create(m_style));
}

void TestGeneralInfoScenes::framesPaintAsAFreshView_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("scene");
    for (const char *style : { "Fusion", "Windows" }) {
        for (const QString &scene : RoadScene::names())
            QTest::addRow("%s, %s", style, qPrintable(scene)) << QString::fromLatin1(style) << scene;
    }
}

void TestGeneralInfoScenes::framesPaintAsAFreshView()
{
    // After every frame of the scene the window shows, as its paints left
    // it, what a window built afresh shows when given only the frames of
    // its texts: the view neither lays out nor paints otherwise for having
    // followed the stream.
    QFETCH(QString, style);
    QFETCH(QString, scene);
    QStyle *widgetStyle = QStyleFactory::create(style);
    QVERIFY(widgetStyle);
    QApplication::setStyle(widgetStyle);
    RoadScene::Kind kind = RoadScene::Kind::Normal;
    QVERIFY(RoadScene::kindOf(scene, &kind));
    RoadScene road(kind);

    GeneralInfoWindow view;
    view.panel->showRadarState(GeneralInfoWindow::kRadarWorking);
    view.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    GeneralInfoWindow::settle();

    QVector<GeneralInfoWindow::Frame> frames;
    for (int i = 0; i < kFrames; ++i) {
        road.advance(RoadScene::kFrameSeconds);
        frames.append(frameOf(road, qulonglong(i + 1)));
        view.feed(frames.last());
        GeneralInfoWindow::settle();

        GeneralInfoWindow fresh;
        fresh.panel->showRadarState(GeneralInfoWindow::kRadarWorking);
        for (const GeneralInfoWindow::Frame &frame : framesOfTheTexts(frames))
            fresh.feed(frame);
        fresh.window.show();
        // Exposed by the events of the show on the offscreen platform.
        GeneralInfoWindow::settle();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.window));
        // The view's window, no longer the active one, has taken that.
        GeneralInfoWindow::settle();

        const QString where = QStringLiteral("frame %1: \"%2\", \"%3\"")
                                      .arg(i + 1)
                                      .arg(view.cycleValue()->text(), view.uptimeValue()->text());
        QCOMPARE(view.cycleValue()->text(), fresh.cycleValue()->text());
        QCOMPARE(view.uptimeValue()->text(), fresh.uptimeValue()->text());
        // The value labels paint their backgrounds themselves: the view's
        // paints of them alone are compared.
        for (QLabel *value : { view.cycleValue(), view.uptimeValue() }) {
            const auto *solid = qobject_cast<SolidLabel *>(value);
            QVERIFY(solid && solid->isSolid());
        }
        const QImage shown = view.screen();
        const QImage expected = fresh.screen();
        QVERIFY(!expected.isNull());
        QVERIFY2(shown == expected, qPrintable(where));
    }
    // The frames went through every kind of text: a rate, and a new day.
    QVERIFY(view.cycleValue()->text().endsWith(QStringLiteral(" (20.0 c/s)")));
    QVERIFY(view.uptimeValue()->text().startsWith(QStringLiteral("4 day(s) ")));
}

QTEST_MAIN(TestGeneralInfoScenes)
#include "tst_generalinfoscenes.moc"
