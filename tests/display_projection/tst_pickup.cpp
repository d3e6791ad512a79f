// The parameter pick-up search: recovering a known mounting from checkpoints
// made with the forward mapping in each mode, the failing cases, the saved
// and restored state, and the ranking against a plain pairwise search.

#include "projectiondrawer.h"

#include "connectwarnings.h"
#include "ivexor17client.h"

#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The drawer paints into an image of this size, so checkpoint screen points are pixels of a
// 1280×720 picture, such as (1080, 700) in checkpointsAboveHorizon.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kPi = 3.141592653589793;

using Checkpoints = QVector<ProjectionDrawer::Checkpoint>;

// A camera document with only a height offset and a horizontal view angle in degrees. The drawer
// keeps half of that angle in radians, so 40 gives 40·π/360 ≈ 0.349, as recoversKnownPosition
// checks.
QJsonObject camera(double viewAngle)
{
    return QJsonObject{ { "z_offset", 0.1 }, { "horizontal_view_angle", viewAngle } };
}

class Fixture
{
public:
    // image is declared before drawer, so it is built first and is ready when the drawer is given
    // its address. The enabled flag, the working state and the camera document are all set before
    // any position is shown.
    explicit Fixture(double viewAngle)
        : image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied),
          drawer(&image)
    {
        drawer.setEnabled(true);
        drawer.showRadarState(IVexor17Client::RadarWorking);
        drawer.setXoltConfig(camera(viewAngle));
    }

    QImage image;
    ProjectionDrawer drawer;
};

// Checkpoints where a camera of the given view angle at the given mounting
// sees four points of known Y (and a fifth of known X).
Checkpoints makeCheckpoints(const RadarPosition &position, double viewAngle, bool withX)
{
    // The checkpoints come from a separate Fixture set to the true view angle. That is the forward
    // mapping of a camera which the drawer under test may not be set to.
    Fixture f(viewAngle);
    f.drawer.showPosition(position);
    // Road points as (X, Y): distances 22 and 70, each at Y 1.75 and −5.25. Each checkpoint keeps
    // the Y as its value.
    const QVector<QPointF> yPoints{ { 22, 1.75 }, { 70, 1.75 }, { 22, -5.25 }, { 70, -5.25 } };
    Checkpoints checkpoints;
    for (const QPointF &point : yPoints) {
        QPoint screen;
        // If any point maps off the screen, the function returns an empty list, which the tests
        // catch with their size checks.
        if (!f.drawer.mapToScreen(point, &screen))
            return {};
        checkpoints.append({ screen, point.y() });
    }
    // The fifth point, used in mode 3, carries its X (45) as its value instead of a Y.
    if (withX) {
        QPoint screen;
        if (!f.drawer.mapToScreen(QPointF(45, -1.75), &screen))
            return {};
        checkpoints.append({ screen, 45 });
    }
    return checkpoints;
}

// positions counts pickedRadarPosition signals, while picked and viewAngle come from the single
// pickupResult.
struct Result
{
    bool picked = false;
    double viewAngle = 0.0;
    RadarPosition position;
    int positions = 0;
};

Result runPickup(ProjectionDrawer &drawer, int mode, const Checkpoints &checkpoints)
{
    QSignalSpy picked(&drawer, SIGNAL(pickedRadarPosition(RadarPosition)));
    QSignalSpy result(&drawer, SIGNAL(pickupResult(bool, double)));
    // The results are read right after this call, so by the time pickup returns the search has
    // finished and its signals have been emitted.
    drawer.pickup(mode, checkpoints);
    Result r;
    // Anything other than exactly one pickupResult leaves the default Result, with picked false.
    if (result.size() != 1)
        return r;
    r.picked = result.constFirst().at(0).toBool();
    r.viewAngle = result.constFirst().at(1).toDouble();
    r.positions = picked.size();
    if (!picked.isEmpty())
        r.position = picked.constFirst().at(0).value<RadarPosition>();
    return r;
}

double deg(double radians)
{
    return radians * 180.0 / kPi;
}

// The search as plainly written: every candidate compared with every ranked
// one, and inserted before the first dearer one. Modes 1 and 2 only (the
// view angle stays the document's).
struct Reference
{
    struct Candidate
    {
        // v[0] to v[4] go to RadarPosition in that order, x offset first and height third. v[5] is
        // pinned to 0, and v[6] holds the half view angle copied from savedHalfAngle.
        double v[7];
        double cost;
    };

    ProjectionDrawer &drawer;
    int mode;
    Checkpoints checkpoints;
    RadarPosition saved;
    // Set in degrees by the test and only copied into candidates, never searched.
    double savedHalfAngle;
    // The best candidate of the last pass; a refining pass starts from it.
    Candidate result{};

    // Sums the squared Y errors of the first four checkpoints, mapped back through the drawer's
    // current mounting; for example, a mapped Y of 1.9 against 1.75 adds 0.0225. A mounting that
    // is not valid, or that cannot map a checkpoint to the ground, costs the largest double, so it
    // ranks after every other candidate.
    double cost()
    {
        if (!drawer.isValid())
            return std::numeric_limits<double>::max();
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            QPointF road;
            if (!drawer.mapToGround(checkpoints.at(i).screenPoint, &road))
                return std::numeric_limits<double>::max();
            sum += (road.y() - checkpoints.at(i).value) * (road.y() - checkpoints.at(i).value);
        }
        return sum;
    }

    // One coarse or refining pass. Each round moves every seed by −½, 0 or +½ step in y, azimuth,
    // altitude and, in mode 2, height. It keeps the cheapest gridSize candidates as the next seeds
    // and halves every step, until the azimuth step falls to d or below. The coarse azimuth step
    // goes 30 → 0.46875 in six rounds; the refining one goes 6 → 0.0029 in eleven.
    bool pass(bool refine)
    {
        const bool withHeight = mode == 2;
        Candidate start{};
        double steps[7] = {};
        if (refine) {
            start = result;
            // The refining pass starts from the coarse result with smaller steps: 4 in y, 6 in
            // azimuth, 3 in altitude, and 2 in height in mode 2 only.
            steps[1] = 4;
            steps[2] = withHeight ? 2 : 0;
            steps[3] = 6;
            steps[4] = 3;
        } else {
            // The coarse pass starts from y 0, azimuth 0 and altitude 15, with height 10 in mode
            // 2; its steps are 20, 30, 15 and 10.
            start.v[1] = 0;
            start.v[2] = withHeight ? 10 : saved.height;
            start.v[3] = 0;
            start.v[4] = 15;
            steps[1] = 20;
            steps[2] = withHeight ? 10 : 0;
            steps[3] = 30;
            steps[4] = 15;
        }
        start.v[0] = saved.xOffset;
        start.v[5] = 0;
        start.v[6] = savedHalfAngle;
        // In mode 1 both passes use the saved height, and its step stays 0.
        if (!withHeight)
            start.v[2] = saved.height;
        // d is both the azimuth step that ends the halving and the tolerance under which two
        // candidates count as duplicates.
        const double d = refine ? 0.005 : 0.5;
        std::vector<Candidate> seeds{ start };
        // 3^4 = 81 moves per seed in mode 2 and 3^3 = 27 in mode 1; the same number of cheapest
        // candidates is kept as seeds.
        const int gridSize = withHeight ? 81 : 27;
        while (steps[3] > d) {
            std::vector<Candidate> ranked;
            for (const Candidate &seed : seeds) {
                for (int h : { -1, 0, 1 }) {
                    // Mode 1 tries only h = 0, so the height never moves.
                    if (!withHeight && h != 0)
                        continue;
                    for (int y : { -1, 0, 1 }) {
                        for (int a : { -1, 0, 1 }) {
                            for (int e : { -1, 0, 1 }) {
                                Candidate c = seed;
                                // Half a step each way: with the coarse azimuth step of 30, the
                                // first round tries azimuths −15, 0 and 15.
                                c.v[1] += 0.5 * y * steps[1];
                                c.v[2] += 0.5 * h * steps[2];
                                c.v[3] += 0.5 * a * steps[3];
                                c.v[4] += 0.5 * e * steps[4];
                                // The x offset and the roll are reset for every candidate, so they
                                // stay at the saved x offset and 0.
                                c.v[0] = saved.xOffset;
                                c.v[5] = 0;
                                // c is skipped if some ranked candidate lies within d of it in all
                                // seven values. Among near-equal candidates, the first one tried
                                // is therefore the one ranked.
                                const bool duplicate = std::any_of(
                                        ranked.begin(), ranked.end(), [&](const Candidate &r) {
                                            for (int i = 0; i < 7; ++i) {
                                                if (!(std::abs(r.v[i] - c.v[i]) < d))
                                                    return false;
                                            }
                                            return true;
                                        });
                                if (duplicate)
                                    continue;
                                // The candidate has to be shown before cost() reads the mounting
                                // back through the drawer.
                                drawer.showPosition(RadarPosition(c.v[0], c.v[1], c.v[2], c.v[3],
                                                                  c.v[4], 0, true),
                                                    false);
                                // A mounting the drawer does not accept is not ranked at all.
                                if (!drawer.isValid())
                                    continue;
                                c.cost = cost();
                                // Each candidate goes in before the first strictly dearer one, so
                                // ranked stays sorted by cost, and among equal costs the one tried
                                // earlier stays ahead.
                                auto at = std::find_if(
                                        ranked.begin(), ranked.end(),
                                        [&](const Candidate &r) { return r.cost > c.cost; });
                                ranked.insert(at, c);
                            }
                        }
                    }
                }
            }
            // If no candidate in a round was valid, the pass ends with false.
            if (ranked.empty())
                return false;
            // Keeps at most gridSize of the cheapest, or fewer when fewer were valid.
            seeds.assign(ranked.begin(),
                         ranked.begin() + std::min<std::size_t>(gridSize, ranked.size()));
            // All seven steps are halved, including those that are 0.
            for (double &s : steps)
                s *= 0.5;
        }
        // The result is the cheapest seed of the last round.
        result = seeds.front();
        return true;
    }
};

} // namespace

class tst_Pickup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void recoversKnownPosition_data();
    void recoversKnownPosition();
    void failingCases();
    void tooFewCheckpointsForMode3();
    void checkpointsAboveHorizon();
    void beginAndEndRestoreState();
    void searchUsesPositionReportedWhileMarking_data();
    void searchUsesPositionReportedWhileMarking();
    void searchUsesDocumentAppliedWhileMarking_data();
    void searchUsesDocumentAppliedWhileMarking();
    void reportsDuringSearchWaitForItsEnd();
    void endRestoresDocumentViewAngle();
    void eventsRunDuringSearch();
    void secondPickupDuringSearchIsIgnored();
    void sameResultAsPairwiseSearch_data();
    void sameResultAsPairwiseSearch();
};

void tst_Pickup::initTestCase()
{
    ConnectWarnings::install();
}

void tst_Pickup::cleanup()
{
    const QStringList warnings = ConnectWarnings::take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_Pickup::recoversKnownPosition_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<RadarPosition>("truth");
    QTest::addColumn<double>("trueViewAngle");
    QTest::addColumn<double>("documentViewAngle");
    // heavy marks the rows that are skipped in the sanitizer build.
    QTest::addColumn<bool>("heavy");

    QTest::newRow("mode 1") << 1 << RadarPosition(1.5, -4, 6, 5, 12, 0, true) << 40.0 << 40.0
                            << false;
    QTest::newRow("mode 1 turned")
            << 1 << RadarPosition(0, 3, 7.5, -8, 9, 2, true) << 30.0 << 30.0 << false;
    QTest::newRow("mode 2") << 2 << RadarPosition(1.5, -4, 6, 5, 12, 0, true) << 40.0 << 40.0
                            << false;
    QTest::newRow("mode 2 high") << 2 << RadarPosition(-2, 2, 11, -3, 16, 0, true) << 30.0 << 30.0
                                 << false;
    // In mode 3 the document's view angle plays no part.
    QTest::newRow("mode 3") << 3 << RadarPosition(1.5, -4, 6, 5, 12, 0, true) << 40.0 << 25.0
                            << false;
    QTest::newRow("mode 3 narrow")
            << 3 << RadarPosition(0, 3, 8, -6, 10, 0, true) << 30.0 << 40.0 << true;
}

void tst_Pickup::recoversKnownPosition()
{
    QFETCH(int, mode);
    QFETCH(RadarPosition, truth);
    QFETCH(double, trueViewAngle);
    QFETCH(double, documentViewAngle);
    QFETCH(bool, heavy);
#ifdef VEXOR17_SANITIZER_BUILD
    if (heavy)
        QSKIP("One mode-3 search is enough under the sanitizers");
#else
    Q_UNUSED(heavy)
#endif

    const Checkpoints checkpoints = makeCheckpoints(truth, trueViewAngle, mode == 3);
    // Mode 3 uses the fifth checkpoint that carries an X; the other modes use four.
    QCOMPARE(checkpoints.size(), mode == 3 ? 5 : 4);

    Fixture f(documentViewAngle);
    f.drawer.showPosition(truth);
    // The true mounting is shown before beginPickup, which makes it the one endPickup brings back.
    f.drawer.beginPickup();
    const Result r = runPickup(f.drawer, mode, checkpoints);
    QVERIFY(r.picked);
    QCOMPARE(r.positions, 1);
    // Exactly one position is picked. The drawer keeps showing the zero mounting of the marking,
    // which is not valid, until endPickup.
    QVERIFY(!f.drawer.isValid());

    // The X offset is never searched, the roll always 0.
    QCOMPARE(r.position.xOffset, truth.xOffset);
    QCOMPARE(r.position.roll, 0.0);
    // Mode 1 keeps the saved height exactly.
    if (mode == 1)
        QCOMPARE(r.position.height, truth.height);
    // Only mode 3 reports a view angle, which must be within half a degree of the true one; the
    // other modes report 0.
    if (mode == 3)
        QVERIFY2(qAbs(r.viewAngle - trueViewAngle) < 0.5, qPrintable(QString::number(r.viewAngle)));
    else
        QCOMPARE(r.viewAngle, 0.0);

    const QString found = QStringLiteral("y %1 h %2 az %3 el %4")
                                  .arg(r.position.yOffset)
                                  .arg(r.position.height)
                                  .arg(deg(r.position.azimuth))
                                  .arg(deg(r.position.altitude));
    // Tolerances: 0.25 m in Y, 0.3 m in height, 0.3° in azimuth and 0.2° in altitude.
    QVERIFY2(qAbs(r.position.yOffset - truth.yOffset) < 0.25, qPrintable(found));
    QVERIFY2(qAbs(r.position.height - truth.height) < 0.3, qPrintable(found));
    QVERIFY2(qAbs(deg(r.position.azimuth - truth.azimuth)) < 0.3, qPrintable(found));
    QVERIFY2(qAbs(deg(r.position.altitude - truth.altitude)) < 0.2, qPrintable(found));

    // endPickup brings back the mounting shown before and the document's
    // view angle.
    f.drawer.endPickup();
    QCOMPARE(f.drawer.radarPosition().height, truth.height);
    QCOMPARE(f.drawer.radarPosition().yOffset, truth.yOffset);
    // The document angle halved in radians: for 25°, that is 25·π/360 ≈ 0.218.
    QVERIFY(qAbs(f.drawer.halfViewAngle() - documentViewAngle * kPi / 360.0) < 1e-12);
    QVERIFY(f.drawer.isValid());
}

void tst_Pickup::failingCases()
{
    const RadarPosition truth(0, -4, 6, 5, 12, 0, true);
    const Checkpoints checkpoints = makeCheckpoints(truth, 40.0, false);
    QCOMPARE(checkpoints.size(), 4);

    // Mode 1 keeps the saved height: the all-zero mounting of a radar that
    // is not ready gives a camera 0.1 m high, which no candidate can use.
    Fixture f(40.0);
    // No position was shown before beginPickup, so the saved mounting is the all-zero one.
    f.drawer.beginPickup();
    Result r = runPickup(f.drawer, 1, checkpoints);
    QVERIFY(!r.picked);
    QCOMPARE(r.viewAngle, 0.0);
    QCOMPARE(r.positions, 0);

    // Too few checkpoints.
    f.drawer.showPosition(truth);
    f.drawer.beginPickup();
    // Mode 2 with three checkpoints fails even though a mounting is shown.
    r = runPickup(f.drawer, 2, checkpoints.mid(0, 3));
    QVERIFY(!r.picked);
    QCOMPARE(r.positions, 0);
}

void tst_Pickup::tooFewCheckpointsForMode3()
{
    const RadarPosition truth(0, -4, 6, 5, 12, 0, true);
    Fixture f(40.0);
    f.drawer.showPosition(truth);
    f.drawer.beginPickup();
    // Mode 3 given only the four Y checkpoints fails, because it needs the fifth.
    const Result r = runPickup(f.drawer, 3, makeCheckpoints(truth, 40.0, false));
    QVERIFY(!r.picked);
    QCOMPARE(r.positions, 0);
}

void tst_Pickup::checkpointsAboveHorizon()
{
    // Two checkpoints in the top row of a camera that looks above the
    // horizon there: candidates that cannot see them rank last, and the
    // result is a mounting that sees all four on the road.
    const RadarPosition truth(0, -4, 6, 0, 5, 0, true);
    Fixture f(40.0);
    f.drawer.showPosition(truth);
    QPointF road;
    // Under the true mounting this top-row point does not map to the ground, so the set includes
    // checkpoints above that camera's horizon.
    QVERIFY(!f.drawer.mapToGround(QPoint(200, 0), &road));
    const Checkpoints checkpoints{ { QPoint(200, 0), 5.0 },
                                   { QPoint(1080, 0), -5.0 },
                                   { QPoint(200, 700), 3.0 },
                                   { QPoint(1080, 700), -3.0 } };
    f.drawer.beginPickup();
    const Result r = runPickup(f.drawer, 2, checkpoints);
    QVERIFY(r.picked);
    f.drawer.endPickup();
    // The picked mounting, shown after the end, maps every checkpoint onto the ground.
    f.drawer.showPosition(r.position);
    for (const ProjectionDrawer::Checkpoint &checkpoint : checkpoints)
        QVERIFY(f.drawer.mapToGround(checkpoint.screenPoint, &road));
}

void tst_Pickup::beginAndEndRestoreState()
{
    const RadarPosition truth(1, -4, 6, 5, 12, 0, true);
    Fixture f(40.0);
    f.drawer.showPosition(truth);
    QSignalSpy sight(&f.drawer, SIGNAL(sight(QPointF, QPointF, QPolygonF)));
    f.drawer.beginPickup();
    // The zero mounting is shown while marking.
    QCOMPARE(f.drawer.radarPosition().height, 0.0);
    QVERIFY(!f.drawer.isValid());
    // beginPickup emits sight once, and endPickup emits it once more.
    QCOMPARE(sight.size(), 1);
    f.drawer.endPickup();
    QCOMPARE(f.drawer.radarPosition().height, 6.0);
    QCOMPARE(f.drawer.radarPosition().xOffset, 1.0);
    QVERIFY(f.drawer.isValid());
    QCOMPARE(sight.size(), 2);

    // A position from the radar meanwhile is shown at once and is the one
    // that the end brings back.
    f.drawer.beginPickup();
    f.drawer.showPosition(RadarPosition(0, 0, 9, 0, 20, 0, true));
    QCOMPARE(f.drawer.radarPosition().height, 9.0);
    QVERIFY(f.drawer.isValid());
    f.drawer.endPickup();
    QCOMPARE(f.drawer.radarPosition().height, 9.0);
    QCOMPARE(f.drawer.radarPosition().xOffset, 0.0);
    QVERIFY(f.drawer.isValid());
    // Two sight signals came from the first round and three from the second.
    QCOMPARE(sight.size(), 5);

    // A radar that stops being ready leaves no position to bring back.
    f.drawer.beginPickup();
    f.drawer.showRadarState(IVexor17Client::RadarNoMessages);
    // Leaving the working state drops the saved position; going back to working does not restore
    // it.
    f.drawer.showRadarState(IVexor17Client::RadarWorking);
    f.drawer.endPickup();
    QCOMPARE(f.drawer.radarPosition().height, 0.0);
    QVERIFY(!f.drawer.isValid());
}

void tst_Pickup::searchUsesPositionReportedWhileMarking_data()
{
    QTest::addColumn<bool>("reportedBefore");
    QTest::newRow("replaces an earlier one") << true;
    QTest::newRow("first report") << false;
}

void tst_Pickup::searchUsesPositionReportedWhileMarking()
{
    QFETCH(bool, reportedBefore);
    // Mode 1 keeps the radar's X offset and height: those of the position
    // the radar reported last, while the operator marked.
    const RadarPosition truth(1.5, -4, 6, 5, 12, 0, true);
    const Checkpoints checkpoints = makeCheckpoints(truth, 40.0, false);
    QCOMPARE(checkpoints.size(), 4);
    Fixture f(40.0);
    if (reportedBefore)
        f.drawer.showPosition(RadarPosition(-3, 2, 2.5, 0, 20, 0, true));
    f.drawer.beginPickup();
    f.drawer.showPosition(truth);
    const Result r = runPickup(f.drawer, 1, checkpoints);
    QVERIFY(r.picked);
    QCOMPARE(r.position.xOffset, truth.xOffset);
    QCOMPARE(r.position.height, truth.height);
    QVERIFY(qAbs(r.position.yOffset - truth.yOffset) < 0.25);
    QVERIFY(qAbs(deg(r.position.azimuth - truth.azimuth)) < 0.3);
    QVERIFY(qAbs(deg(r.position.altitude - truth.altitude)) < 0.2);

    f.drawer.endPickup();
    QCOMPARE(f.drawer.radarPosition().xOffset, truth.xOffset);
    QCOMPARE(f.drawer.radarPosition().yOffset, truth.yOffset);
    QCOMPARE(f.drawer.radarPosition().height, truth.height);
    QVERIFY(f.drawer.isValid());
}

void tst_Pickup::searchUsesDocumentAppliedWhileMarking_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("mode 1") << 1;
    QTest::newRow("mode 2") << 2;
}

void tst_Pickup::searchUsesDocumentAppliedWhileMarking()
{
    QFETCH(int, mode);
    // The checkpoints are marked on a 30-degree camera; the 40-degree
    // document in use when the marking started is replaced meanwhile.
    const RadarPosition truth(0, -4, 6, 5, 12, 0, true);
    const Checkpoints checkpoints = makeCheckpoints(truth, 30.0, false);
    QCOMPARE(checkpoints.size(), 4);
    Fixture f(40.0);
    f.drawer.showPosition(truth);
    f.drawer.beginPickup();
    // The document is replaced while marking; both the search and the end use the 30-degree one.
    f.drawer.setXoltConfig(camera(30.0));
    const Result r = runPickup(f.drawer, mode, checkpoints);
    QVERIFY(r.picked);
    QCOMPARE(r.viewAngle, 0.0);
    const QString found = QStringLiteral("y %1 h %2 az %3 el %4")
                                  .arg(r.position.yOffset)
                                  .arg(r.position.height)
                                  .arg(deg(r.position.azimuth))
                                  .arg(deg(r.position.altitude));
    QVERIFY2(qAbs(r.position.yOffset - truth.yOffset) < 0.25, qPrintable(found));
    QVERIFY2(qAbs(r.position.height - truth.height) < 0.3, qPrintable(found));
    QVERIFY2(qAbs(deg(r.position.azimuth - truth.azimuth)) < 0.3, qPrintable(found));
    QVERIFY2(qAbs(deg(r.position.altitude - truth.altitude)) < 0.2, qPrintable(found));
    f.drawer.endPickup();
    // The 30-degree document halved: 15° in radians.
    QVERIFY(qAbs(f.drawer.halfViewAngle() - 15.0 * kPi / 180.0) < 1e-12);
}

void tst_Pickup::reportsDuringSearchWaitForItsEnd()
{
    // A radar position and a camera document that arrive while the search
    // runs change neither the search nor the sight; the end shows both.
    const RadarPosition truth(0, -4, 6, 5, 12, 0, true);
    const RadarPosition later(0, -3, 7, 0, 15, 0, true);
    const Checkpoints checkpoints = makeCheckpoints(truth, 40.0, false);
    Fixture f(40.0);
    f.drawer.showPosition(truth);
    f.drawer.beginPickup();
    QSignalSpy sight(&f.drawer, SIGNAL(sight(QPointF, QPointF, QPolygonF)));
    bool arrivedWhileSearching = false;
    QTimer::singleShot(0, &f.drawer, [&] {
        // The timer fires from the event loop that pickup runs, which isSearching confirms.
        arrivedWhileSearching = f.drawer.isSearching();
        f.drawer.showPosition(later);
        f.drawer.setXoltConfig(QJsonObject{ { "z_offset", 0.1 },
                                            { "horizontal_view_angle", 20.0 },
                                            { "video_delay", 40 } });
    });
    const Result r = runPickup(f.drawer, 1, checkpoints);
    QVERIFY(arrivedWhileSearching);
    // No sight signal comes during the search, despite the new position.
    QVERIFY(sight.isEmpty());
    QVERIFY(r.picked);
    QCOMPARE(r.position.height, truth.height);
    QVERIFY(qAbs(r.position.yOffset - truth.yOffset) < 0.25);
    // The new document's video delay applies at once, while its view angle waits for the end.
    QCOMPARE(f.drawer.videoDelay(), 40);

    f.drawer.endPickup();
    QCOMPARE(sight.size(), 1);
    QCOMPARE(f.drawer.radarPosition().yOffset, later.yOffset);
    QCOMPARE(f.drawer.radarPosition().height, later.height);
    // The 20-degree document halved: 10°.
    QVERIFY(qAbs(f.drawer.halfViewAngle() - 10.0 * kPi / 180.0) < 1e-12);
    QVERIFY(f.drawer.isValid());
}

void tst_Pickup::endRestoresDocumentViewAngle()
{
    const RadarPosition truth(0, -4, 6, 5, 12, 0, true);
    Fixture f(40.0);
    f.drawer.showPosition(truth);
    f.drawer.beginPickup();
    // The camera document changes while the operator marks.
    f.drawer.setXoltConfig(camera(20.0));
    f.drawer.endPickup();
    QVERIFY(qAbs(f.drawer.halfViewAngle() - 10.0 * kPi / 180.0) < 1e-12);
}

void tst_Pickup::eventsRunDuringSearch()
{
    const RadarPosition truth(0, -4, 6, 5, 12, 0, true);
    const Checkpoints checkpoints = makeCheckpoints(truth, 40.0, false);
    Fixture f(40.0);
    f.drawer.showPosition(truth);
    f.drawer.beginPickup();
    int ticks = 0;
    QTimer timer;
    // A zero-interval timer ticks only when the event loop runs, so ticks > 0 shows that the
    // search lets events through.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    const Result r = runPickup(f.drawer, 1, checkpoints);
    QVERIFY(r.picked);
    QVERIFY(ticks > 0);
}

void tst_Pickup::secondPickupDuringSearchIsIgnored()
{
    const RadarPosition truth(0, -4, 6, 5, 12, 0, true);
    const Checkpoints checkpoints = makeCheckpoints(truth, 40.0, false);
    Fixture f(40.0);
    f.drawer.showPosition(truth);
    f.drawer.beginPickup();
    QSignalSpy results(&f.drawer, SIGNAL(pickupResult(bool, double)));
    bool nestedTried = false;
    QTimer::singleShot(0, &f.drawer, [&] {
        nestedTried = f.drawer.isSearching();
        // A nested mode-2 pickup during the search emits no result; only the outer search's result
        // arrives.
        f.drawer.pickup(2, checkpoints);
    });
    f.drawer.pickup(1, checkpoints);
    QVERIFY(nestedTried);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.constFirst().at(0).toBool(), true);
}

void tst_Pickup::sameResultAsPairwiseSearch_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<RadarPosition>("truth");

    QTest::newRow("mode 1") << 1 << RadarPosition(1.5, -4, 6, 5, 12, 0, true);
    QTest::newRow("mode 1 off the grid") << 1 << RadarPosition(0, 2.7, 5.3, -11, 7, 0, true);
#ifndef VEXOR17_SANITIZER_BUILD
    // The mode-2 row runs only outside the sanitizer build.
    QTest::newRow("mode 2") << 2 << RadarPosition(0, 2.7, 5.3, -11, 7, 0, true);
#endif
}

void tst_Pickup::sameResultAsPairwiseSearch()
{
    QFETCH(int, mode);
    QFETCH(RadarPosition, truth);
    // A view angle whose half survives the trip through degrees unchanged,
    // so that both searches evaluate the very same models.
    constexpr double kViewAngle = 40.0;
    const double half = kViewAngle * kPi / 180.0 * 0.5;
    // Checks the premise: the trip through degrees must give back the very same double.
    QCOMPARE(half * 180.0 / kPi * kPi / 180.0, half);

    // The checkpoints come from a camera 3° wider than the document, so no candidate fits them
    // exactly and the two searches are compared on an inexact fit.
    const Checkpoints checkpoints = makeCheckpoints(truth, kViewAngle + 3.0, false);
    QCOMPARE(checkpoints.size(), 4);

    Fixture f(kViewAngle);
    f.drawer.showPosition(truth);
    // truth is shown before beginPickup, so it is the saved mounting here, and the Reference takes
    // it as saved too.
    f.drawer.beginPickup();
    const Result r = runPickup(f.drawer, mode, checkpoints);
    QVERIFY(r.picked);

    // A separate drawer for the Reference, so its candidates leave f's state alone.
    Fixture g(kViewAngle);
    Reference reference{ g.drawer, mode, checkpoints, truth, half * 180.0 / kPi };
    // A coarse pass, then a refining pass from its result.
    QVERIFY(reference.pass(false));
    QVERIFY(reference.pass(true));
    const double *v = reference.result.v;
    const RadarPosition expected(v[0], v[1], v[2], v[3], v[4], 0, true);
    // QCOMPARE on doubles uses a fuzzy comparison, so the values must agree to about twelve
    // significant digits.
    QCOMPARE(r.position.yOffset, expected.yOffset);
    QCOMPARE(r.position.height, expected.height);
    QCOMPARE(r.position.azimuth, expected.azimuth);
    QCOMPARE(r.position.altitude, expected.altitude);
}

QTEST_MAIN(tst_Pickup)
#include "tst_pickup.moc"
