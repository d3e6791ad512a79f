// The projection window: its form, the pick-up dialogue with the operator
// (information box, checkpoint dialogs, result boxes), cancelling, one
// pick-up at a time, the edge and corner adjustments, the cursor read-out
// and what each state paints.

#include "projectionwidget.h"

#include "connectwarnings.h"
#include "ivexor17client.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QInputDialog>
#include <QJsonObject>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <deque>
#include <functional>
#include <utility>

namespace {

// The position every test shows after prepare. Pick-up tests compare the restored height with it,
// and compare the picked yOffset with it to within 0.25.
const RadarPosition kTruth(0, -4, 6, 5, 12, 0, true);

// The camera configuration that prepare hands to the drawer through setXoltConfig.
QJsonObject camera()
{
    return QJsonObject{ { "z_offset", 0.1 }, { "horizontal_view_angle", 40 } };
}

// What a modal dialog showed when it was answered.
struct SeenDialog
{
    QString title;
    QString text;
    // The range, initial value and decimals are filled in only when the modal is a QInputDialog.
    // For message boxes they stay at zero.
    double minimum = 0;
    double maximum = 0;
    double initial = 0;
    int decimals = 0;
    // Set only for a QMessageBox, and true when its icon is QMessageBox::Warning.
    // failedPickupWarns relies on it to tell the failure box from the success box.
    bool warning = false;
};

// Answers modal dialogs one after another from the event loop, each with the
// next step of the script, and records what they showed.
class DialogScript : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    // The 5 ms timer fires only while an event loop runs. That happens inside a modal dialog's own
    // loop, or while QTRY_ and qWait spin. So a step queued before a call that opens a dialog is
    // run from inside that call.
    DialogScript()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogScript::poll);
        m_timer.start(5);
    }

    // Steps are used first in, first out, one for each visible modal widget that poll sees. Queue
    // them in the order the dialogs will appear.
    void add(Step step) { m_steps.push_back(std::move(step)); }
    // Steps that accept an input dialog with a value, or reject it.
    void acceptValue(double value)
    {
        // The step expects the next modal to be a QInputDialog. Setting the value before accept
        // makes it the value the dialog returns to the widget.
        add([value](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            dialog->setDoubleValue(value);
            dialog->accept();
        });
    }
    // Works on any QDialog, so it can cancel either a checkpoint input dialog or a message box.
    void reject()
    {
        add([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    }
    // Clicking the Ok button closes the box with that button, as an operator's click would.
    void pressOk()
    {
        add([](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            box->button(QMessageBox::Ok)->click();
        });
    }

    // One entry per answered dialog, in the order they appeared. A modal shown while no step
    // remains is neither answered nor recorded.
    const QList<SeenDialog> &seen() const { return m_seen; }
    // True once every queued step has run. Tests wait on it with QTRY_VERIFY when the last dialog
    // opens after the search has finished.
    bool done() const { return m_steps.empty(); }

private:
    // A modal is skipped until it is visible, so fields are not read before exec has shown it.
    // With no steps left it is left open rather than recorded.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_steps.empty())
            return;
        // The dialog is recorded before the step runs, so initial holds what the dialog offered
        // rather than the value the step is about to set.
        SeenDialog seen;
        seen.title = modal->windowTitle();
        if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            seen.text = input->labelText();
            seen.minimum = input->doubleMinimum();
            seen.maximum = input->doubleMaximum();
            seen.initial = input->doubleValue();
            seen.decimals = input->doubleDecimals();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen.text = box->text();
            seen.warning = box->icon() == QMessageBox::Warning;
        }
        m_seen.append(seen);
        // The step is taken off the queue before it runs. A step that itself triggers modals or
        // nested event loops (closing the window, calling pickupParameters) therefore lets a
        // re-entrant poll see the next step, not this one again.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(modal);
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QList<SeenDialog> m_seen;
};

// Press and release go through sendEvent, so they are handled before this returns. Any checkpoint
// dialog the click opens runs its modal loop inside this call, where DialogScript answers it.
void release(QWidget &widget, const QPoint &point, Qt::MouseButton button = Qt::LeftButton)
{
    // The press carries the button in the buttons mask. The release below carries Qt::NoButton, as
    // after a real release.
    QMouseEvent press(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), button,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &up);
}

// Local and global positions are passed separately. The drag code is driven by the global
// position, so cornerDrag can choose a global offset from QCursor::pos() regardless of the local
// point.
void moveTo(QWidget &widget, const QPoint &local, const QPoint &global)
{
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// Rendering into a transparent ARGB image without DrawWindowBackground keeps the widget's own
// alpha. paintPerState checks that alpha, for example the tint's 31.
QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// Each slot builds its own ProjectionWidget, and cleanup fails the test if that test left any
// connection warnings.
class tst_ProjectionWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void construction();
    void markerPath();
    void otherModesDoNothing_data();
    void otherModesDoNothing();
    void pickupWithFourCheckpoints();
    void fifthCheckpointAsksX();
    void cancelledDialogCancelsPickup();
    void rightClickWhileMarkingCancels();
    void closingWindowEndsMarking();
    void closingWindowDuringCheckpointDialog();
    void secondPickupIsIgnored();
    void failedPickupWarns();
    void rightClickShowsButtons();
    void edgeButtons_data();
    void edgeButtons();
    void cornerDrag();
    void cursorReadout();
    void smallWindowHasNoModel();
    void animationLoops();
    void paintPerState();
    void frameRepaintsWhereItChanged();

private:
    // Shows the window, waits until it is exposed, and gives the drawer a working radar, the
    // camera config and kTruth. Tests that map points or start a pick-up need isValid to hold
    // first.
    void prepare(ProjectionWidget &window);
    QVector<QPoint> checkpointPoints(ProjectionWidget &window);
};

void tst_ProjectionWidget::initTestCase()
{
    // Installed once for the whole run. cleanup then checks what each test added.
    ConnectWarnings::install();
}

void tst_ProjectionWidget::cleanup()
{
    // Hides any cursor read-out, so a tooltip from one test does not show up in the next test's
    // QToolTip::text().
    QToolTip::hideText();
    // take empties the record, so each test is judged only on warnings raised during that test.
    const QStringList warnings = ConnectWarnings::take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_ProjectionWidget::prepare(ProjectionWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ProjectionDrawer *drawer = window.drawer();
    drawer->showRadarState(IVexor17Client::RadarWorking);
    drawer->setXoltConfig(camera());
    drawer->showPosition(kTruth);
    QVERIFY(drawer->isValid());
}

// Four points of known Y where the camera at kTruth sees them.
QVector<QPoint> tst_ProjectionWidget::checkpointPoints(ProjectionWidget &window)
{
    // The first four road points form a rectangle: Y 1.75 and -5.25, each at X 22 and 70, in the
    // order the pick-up tests enter their Y values. The fifth is used as mode 3's extra point.
    QVector<QPoint> points;
    for (const QPointF &road : { QPointF(22, 1.75), QPointF(70, 1.75), QPointF(22, -5.25),
                                 QPointF(70, -5.25), QPointF(45, -1.75) }) {
        QPoint screen;
        // Points the camera cannot project are dropped. Callers that need all five check the size,
        // as pickupWithFourCheckpoints does with 5.
        if (window.drawer()->mapToScreen(road, &screen))
            points.append(screen);
    }
    return points;
}

void tst_ProjectionWidget::construction()
{
    ProjectionWidget window;
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.windowFlags() & Qt::WindowSystemMenuHint);
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(window.testAttribute(Qt::WA_MouseTracking));
    QCOMPARE(window.size(), QSize(640, 480));
    // The button panel's auto-hide timer fires once, 5 s after being started.
    QCOMPARE(window.hideTimer()->interval(), 5000);
    QVERIFY(window.hideTimer()->isSingleShot());
    // The marker animation steps every 100 ms and repeats until it is stopped.
    QCOMPARE(window.animationTimer()->interval(), 100);
    QVERIFY(!window.animationTimer()->isSingleShot());
    auto *adjustment = window.findChild<QWidget *>("adjustmentWidget");
    QVERIFY(adjustment && adjustment->isHidden());
    // Integer arithmetic: a 10 pt window font gives a 12 pt panel, and 9 pt gives 10.
    QCOMPARE(adjustment->font().pointSize(), window.font().pointSize() * 6 / 5);

    // Button object names and captions. The minus buttons use U+2012 rather than a hyphen.
    const QList<QPair<QString, QString>> texts{
        { "topLeftButton", "[]" },         { "topPlusButton", "+" },
        { "topMinusButton", "\u2012" },    { "leftPlusButton", "+" },
        { "leftMinusButton", "\u2012" },   { "rightPlusButton", "+" },
        { "rightMinusButton", "\u2012" },  { "bottomPlusButton", "+" },
        { "bottomMinusButton", "\u2012" }, { "bottomRightButton", "[]" }
    };
    auto *grid = qobject_cast<QGridLayout *>(adjustment->layout());
    QVERIFY(grid);
    for (const auto &entry : texts) {
        auto *button = window.findChild<QToolButton *>(entry.first);
        QVERIFY2(button, qPrintable(entry.first));
        QCOMPARE(button->text(), entry.second);
        QCOMPARE(button->minimumSize(), QSize(24, 24));
        QCOMPARE(button->maximumSize(), QSize(24, 24));
    }
    // The bottom-right corner button sits at row 5, column 5 of the panel's grid.
    const int index = grid->indexOf(window.findChild<QToolButton *>("bottomRightButton"));
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QPoint(row, column), QPoint(5, 5));
}

void tst_ProjectionWidget::markerPath()
{
    const QVector<QPoint> &path = ProjectionWidget::markerPath();
    // The last eight points repeat the first eight, so the animation that wraps from index 39 back
    // to 8 carries on through the same positions.
    QCOMPARE(path.size(), 40);
    QCOMPARE(path.mid(32), path.mid(0, 8));
    QCOMPARE(path.at(10), QPoint(-1, 2));
}

void tst_ProjectionWidget::otherModesDoNothing_data()
{
    // Modes outside 1 to 3, the values the other tests use.
    QTest::addColumn<int>("mode");
    QTest::newRow("0") << 0;
    QTest::newRow("4") << 4;
    QTest::newRow("-1") << -1;
}

void tst_ProjectionWidget::otherModesDoNothing()
{
    QFETCH(int, mode);
    ProjectionWidget window;
    prepare(window);
    DialogScript script;
    // Ok is queued so that an information box, if one appeared, would be answered and recorded. An
    // empty seen() proves that none did.
    script.pressOk();
    window.pickupParameters(mode);
    QVERIFY(script.seen().isEmpty());
    QVERIFY(!window.isMarking());
    // Marking replaces the shown height with zero, so an unchanged height shows that no marking
    // ever started.
    QCOMPARE(window.drawer()->radarPosition().height, kTruth.height);
}

void tst_ProjectionWidget::pickupWithFourCheckpoints()
{
    ProjectionWidget window;
    prepare(window);
    const QVector<QPoint> points = checkpointPoints(window);
    QCOMPARE(points.size(), 5);
    QSignalSpy picked(window.drawer(), SIGNAL(pickedRadarPosition(RadarPosition)));

    DialogScript script;
    script.pressOk();
    // The information box runs modally inside this call and is answered there, so seen() already
    // holds one entry afterwards.
    window.pickupParameters(1);
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().at(0).title, QString("Picking up parameters"));
    QCOMPARE(script.seen().at(0).text,
             QString("Selected mode: picking up radar position (excluding height); camera view "
                     "angle and radar mounting height are known.\nMark four checkpoints on the "
                     "projection as far apart as possible.\n"));
    QVERIFY(window.isMarking());
    // The cursor is hidden while marking, and comes back as an arrow once the fourth checkpoint
    // ends the marking.
    QCOMPARE(window.cursor().shape(), Qt::BlankCursor);
    // The zero mounting is shown while marking.
    QCOMPARE(window.drawer()->radarPosition().height, 0.0);

    // The Y values of the first four points from checkpointPoints, in the same order.
    const double ys[] = { 1.75, 1.75, -5.25, -5.25 };
    for (int i = 0; i < 4; ++i)
        script.acceptValue(ys[i]);
    // This Ok answers the result box that opens once the search has finished.
    script.pressOk();
    for (int i = 0; i < 4; ++i)
        release(window, points.at(i));
    // Right after the fourth click the search is running, so the widget is busy but no longer
    // marking.
    QVERIFY(window.isBusy());
    QVERIFY(!window.isMarking());
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QTRY_VERIFY(!window.isBusy());
    QTRY_VERIFY(script.done());

    const QList<SeenDialog> &seen = script.seen();
    // Six dialogs in all: the information box, four Y dialogs and the result box.
    QCOMPARE(seen.size(), 6);
    for (int i = 1; i <= 4; ++i) {
        QCOMPARE(seen.at(i).title, QString("Checkpoint position"));
        QCOMPARE(seen.at(i).text, QString("Enter Y-coordinate of the checkpoint #%1, m").arg(i));
        QCOMPARE(seen.at(i).minimum, -100.0);
        QCOMPARE(seen.at(i).maximum, 100.0);
        QCOMPARE(seen.at(i).decimals, 2);
    }
    // Each Y dialog after the first starts at the previous checkpoint's value.
    QCOMPARE(seen.at(1).initial, 0.0);
    QCOMPARE(seen.at(2).initial, 1.75);
    QCOMPARE(seen.at(3).initial, 1.75);
    QCOMPARE(seen.at(4).initial, -5.25);
    QCOMPARE(seen.at(5).title, QString("Picked parameters"));
    QCOMPARE(seen.at(5).text,
             QString("Picked radar position is written into the 'Set radar position' control.\n"));
    QVERIFY(!seen.at(5).warning);

    QCOMPARE(picked.size(), 1);
    // The first emission's argument list, and its only argument converted back to RadarPosition.
    const RadarPosition position = picked.constFirst().constFirst().value<RadarPosition>();
    QVERIFY(qAbs(position.yOffset - kTruth.yOffset) < 0.25);
    QCOMPARE(window.checkpoints().size(), 4);
    // One marker square for each of markerPath's 40 points.
    QCOMPARE(window.markerSquares().size(), 40);
    // The mounting shown before is back.
    QCOMPARE(window.drawer()->radarPosition().height, kTruth.height);
    QVERIFY(window.drawer()->isValid());
    // The marker animation stops once the pick-up has ended.
    QVERIFY(!window.animationTimer()->isActive());
}

void tst_ProjectionWidget::fifthCheckpointAsksX()
{
    ProjectionWidget window;
    prepare(window);
    const QVector<QPoint> points = checkpointPoints(window);
    DialogScript script;
    script.pressOk();
    // Four Y values, then a cancel for the fifth dialog, the one asking for X.
    for (int i = 0; i < 4; ++i)
        script.acceptValue(1.0);
    script.reject();
    window.pickupParameters(3);
    QVERIFY(script.seen().at(0).text.endsWith(
            "\nThen mark an additional point whose X-coordinate is known."));
    for (int i = 0; i < 4; ++i)
        release(window, points.at(i));
    // In mode 3, four checkpoints do not end the marking; the widget waits for the extra point.
    QVERIFY(window.isMarking());
    QCOMPARE(window.checkpoints().size(), 4);
    release(window, points.at(4));

    // Index 5 is reached after the information box and the four Y dialogs.
    const SeenDialog &fifth = script.seen().at(5);
    QCOMPARE(fifth.text, QString("Enter X-coordinate of the additional checkpoint #1, m"));
    // The X dialog's range starts at 0, while the Y dialogs run from -100 to 100.
    QCOMPARE(fifth.minimum, 0.0);
    QCOMPARE(fifth.maximum, 100.0);
    QCOMPARE(fifth.initial, 0.0);
    // Cancelled: the whole pick-up ends.
    QVERIFY(!window.isMarking());
    QVERIFY(!window.isBusy());
    QVERIFY(window.checkpoints().isEmpty());
}

void tst_ProjectionWidget::cancelledDialogCancelsPickup()
{
    ProjectionWidget window;
    prepare(window);
    const QVector<QPoint> points = checkpointPoints(window);
    QSignalSpy results(window.drawer(), SIGNAL(pickupResult(bool, double)));
    DialogScript script;
    script.pressOk();
    // The first checkpoint is accepted and the second is cancelled. This shows that cancelling
    // part way restores the shown height and yOffset, and that no pickupResult is emitted.
    script.acceptValue(1.75);
    script.reject();
    window.pickupParameters(2);
    release(window, points.at(0));
    QCOMPARE(window.checkpoints().size(), 1);
    release(window, points.at(1));
    QVERIFY(!window.isMarking());
    QVERIFY(window.checkpoints().isEmpty());
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(window.drawer()->radarPosition().height, kTruth.height);
    QCOMPARE(window.drawer()->radarPosition().yOffset, kTruth.yOffset);
    QVERIFY(window.drawer()->isValid());
    QVERIFY(results.isEmpty());
}

void tst_ProjectionWidget::rightClickWhileMarkingCancels()
{
    ProjectionWidget window;
    prepare(window);
    DialogScript script;
    script.pressOk();
    window.pickupParameters(1);
    QVERIFY(window.isMarking());
    // A right click during marking only cancels. It does not open the panel, as it would when
    // idle.
    release(window, QPoint(100, 300), Qt::RightButton);
    QVERIFY(!window.isMarking());
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(window.drawer()->radarPosition().height, kTruth.height);
    // The adjustment buttons stay hidden: the click only cancelled.
    QVERIFY(window.findChild<QWidget *>("adjustmentWidget")->isHidden());
}

void tst_ProjectionWidget::closingWindowEndsMarking()
{
    ProjectionWidget window;
    prepare(window);
    const QVector<QPoint> points = checkpointPoints(window);
    QSignalSpy results(window.drawer(), SIGNAL(pickupResult(bool, double)));
    DialogScript script;
    script.pressOk();
    script.acceptValue(1.75);
    window.pickupParameters(1);
    release(window, points.at(0));
    QCOMPARE(window.checkpoints().size(), 1);
    // The radar reports its position while the operator marks.
    const RadarPosition reported(0, -3, 7, 4, 11, 0, true);
    window.drawer()->showPosition(reported);

    window.close();
    QVERIFY(!window.isMarking());
    QVERIFY(window.checkpoints().isEmpty());
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(window.drawer()->radarPosition().height, reported.height);
    QCOMPARE(window.drawer()->radarPosition().yOffset, reported.yOffset);
    QVERIFY(results.isEmpty());

    // Opened again, the window takes the newly chosen mode.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.drawer()->isValid());
    script.pressOk();
    window.pickupParameters(3);
    // Three dialogs: the first information box, one Y dialog, and the new information box.
    QCOMPARE(script.seen().size(), 3);
    QVERIFY(script.seen().at(2).text.endsWith(
            "\nThen mark an additional point whose X-coordinate is known."));
    QVERIFY(window.isMarking());
    QCOMPARE(window.pickupMode(), 3);
    QVERIFY(window.checkpoints().isEmpty());
}

void tst_ProjectionWidget::closingWindowDuringCheckpointDialog()
{
    ProjectionWidget window;
    prepare(window);
    const QVector<QPoint> points = checkpointPoints(window);
    QSignalSpy results(window.drawer(), SIGNAL(pickupResult(bool, double)));
    DialogScript script;
    script.pressOk();
    script.acceptValue(1.75);
    // The window closes while the second checkpoint dialog is still open, and only then is the
    // dialog accepted. The accepted value must not carry the pick-up on.
    script.add([&window](QWidget *w) {
        window.close();
        auto *dialog = qobject_cast<QInputDialog *>(w);
        dialog->setDoubleValue(1.75);
        dialog->accept();
    });
    window.pickupParameters(2);
    release(window, points.at(0));
    release(window, points.at(1));
    QVERIFY(script.done());
    QVERIFY(!window.isMarking());
    QVERIFY(!window.isBusy());
    QVERIFY(window.checkpoints().isEmpty());
    QCOMPARE(window.drawer()->radarPosition().height, kTruth.height);
    QVERIFY(results.isEmpty());
}

void tst_ProjectionWidget::secondPickupIsIgnored()
{
    ProjectionWidget window;
    prepare(window);
    const QVector<QPoint> points = checkpointPoints(window);
    QSignalSpy results(window.drawer(), SIGNAL(pickupResult(bool, double)));
    DialogScript script;
    script.pressOk();
    window.pickupParameters(1);
    // While marking.
    window.pickupParameters(2);
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(window.pickupMode(), 1);
    // While a checkpoint dialog is open.
    script.add([&window](QWidget *w) {
        window.pickupParameters(3);
        auto *dialog = qobject_cast<QInputDialog *>(w);
        dialog->setDoubleValue(1.75);
        dialog->accept();
    });
    release(window, points.at(0));
    QCOMPARE(window.pickupMode(), 1);
    QCOMPARE(window.checkpoints().size(), 1);
    script.acceptValue(1.75);
    script.acceptValue(-5.25);
    script.acceptValue(-5.25);
    // While searching (the result box opens inside the search's report).
    script.add([&window](QWidget *w) {
        window.pickupParameters(2);
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
    });
    release(window, points.at(1));
    release(window, points.at(2));
    release(window, points.at(3));
    QVERIFY(window.isBusy());
    // Called from the test while the search runs, outside any dialog.
    window.pickupParameters(2);
    QTRY_VERIFY(!window.isBusy());
    QVERIFY(script.done());
    // Still the same six dialogs as in a normal pick-up, so none of the ignored calls opened an
    // information box.
    QCOMPARE(script.seen().size(), 6);
    QCOMPARE(results.size(), 1);
    QVERIFY(!window.isMarking());
}

void tst_ProjectionWidget::failedPickupWarns()
{
    // Mode 1 keeps the radar height; at 0.4 m no candidate has a model.
    ProjectionWidget window;
    prepare(window);
    const QVector<QPoint> points = checkpointPoints(window);
    window.drawer()->showPosition(RadarPosition(0, -4, 0.4, 5, 12, 0, true));
    DialogScript script;
    script.pressOk();
    for (int i = 0; i < 4; ++i)
        script.acceptValue(1.0);
    script.pressOk();
    window.pickupParameters(1);
    for (int i = 0; i < 4; ++i)
        release(window, points.at(i));
    QTRY_VERIFY(!window.isBusy());
    QTRY_VERIFY(script.done());
    const SeenDialog &last = script.seen().constLast();
    QCOMPARE(last.title, QString("Picked parameters"));
    QCOMPARE(last.text, QString("Unable to pick up parameters."));
    QVERIFY(last.warning);
}

void tst_ProjectionWidget::rightClickShowsButtons()
{
    ProjectionWidget window;
    prepare(window);
    auto *adjustment = window.findChild<QWidget *>("adjustmentWidget");
    // The interval is shortened from 5000 to 20 ms so that QTRY_VERIFY sees the auto-hide within
    // its timeout.
    window.hideTimer()->setInterval(20);
    release(window, QPoint(300, 300), Qt::RightButton);
    QVERIFY(adjustment->isVisible());
    QVERIFY(window.hideTimer()->isActive());
    QTRY_VERIFY(adjustment->isHidden());
    // A left click shows nothing.
    release(window, QPoint(300, 300));
    QVERIFY(adjustment->isHidden());
}

void tst_ProjectionWidget::edgeButtons_data()
{
    QTest::addColumn<QString>("button");
    // The QRect is a delta: x and y are the shift of the top-left corner, width and height the
    // change in size.
    QTest::addColumn<QRect>("change");

    // Top + moves the top edge up by 1 and makes the window 1 taller, so the bottom edge stays
    // where it was.
    QTest::newRow("top +") << "topPlusButton" << QRect(0, -1, 0, 1);
    QTest::newRow("top -") << "topMinusButton" << QRect(0, 1, 0, -1);
    QTest::newRow("left +") << "leftPlusButton" << QRect(-1, 0, 1, 0);
    QTest::newRow("left -") << "leftMinusButton" << QRect(1, 0, -1, 0);
    QTest::newRow("right +") << "rightPlusButton" << QRect(0, 0, 1, 0);
    QTest::newRow("right -") << "rightMinusButton" << QRect(0, 0, -1, 0);
    QTest::newRow("bottom +") << "bottomPlusButton" << QRect(0, 0, 0, 1);
    QTest::newRow("bottom -") << "bottomMinusButton" << QRect(0, 0, 0, -1);
}

void tst_ProjectionWidget::edgeButtons()
{
    QFETCH(QString, button);
    QFETCH(QRect, change);
    ProjectionWidget window;
    prepare(window);
    // A known position leaves room on every side for the one-pixel steps.
    window.move(200, 150);
    const QRect before = window.geometry();
    window.findChild<QToolButton *>(button)->click();
    const QRect after = window.geometry();
    QCOMPARE(after.topLeft() - before.topLeft(), QPoint(change.x(), change.y()));
    QCOMPARE(after.width() - before.width(), change.width());
    QCOMPARE(after.height() - before.height(), change.height());
    // Each button click restarts the panel's auto-hide timer.
    QVERIFY(window.hideTimer()->isActive());
    // The model follows the new size.
    QCOMPARE(window.drawer()->camera().wc, after.width() / 2);
    QCOMPARE(window.drawer()->camera().hc, after.height() / 2);
}

void tst_ProjectionWidget::cornerDrag()
{
    ProjectionWidget window;
    prepare(window);
    window.move(200, 150);
    const QRect before = window.geometry();
    // A right click first shows the panel, which holds the corner buttons.
    release(window, QPoint(300, 300), Qt::RightButton);
    window.findChild<QToolButton *>("topLeftButton")->click();
    QVERIFY(window.isDragging());
    QVERIFY(window.findChild<QWidget *>("adjustmentWidget")->isHidden());
    // Drag offsets are measured from QCursor::pos() at the click. The synthetic moves never move
    // the real cursor.
    const QPoint start = QCursor::pos();
    moveTo(window, QPoint(5, 5), start + QPoint(10, 20));
    // The top-left corner follows the cursor by (10, 20) and the bottom-right corner stays put, so
    // the size shrinks by the same amount.
    QCOMPARE(window.geometry(),
             QRect(before.topLeft() + QPoint(10, 20), before.size() - QSize(10, 20)));
    // No refresh while dragging: the model keeps the old size.
    QCOMPARE(window.drawer()->camera().wc, before.width() / 2);
    release(window, QPoint(5, 5));
    QVERIFY(!window.isDragging());
    // The model is rebuilt on release: a width of 640 becomes 630, giving wc 315.
    QCOMPARE(window.drawer()->camera().wc, (before.width() - 10) / 2);

    window.findChild<QToolButton *>("bottomRightButton")->click();
    const QRect middle = window.geometry();
    moveTo(window, QPoint(5, 5), QCursor::pos() + QPoint(-30, 7));
    // Dragging the bottom-right corner keeps the top-left fixed and grows the size by the cursor
    // offset, here (-30, 7).
    QCOMPARE(window.geometry(), QRect(middle.topLeft(), middle.size() + QSize(-30, 7)));
    // A right release does not end the drag.
    release(window, QPoint(5, 5), Qt::RightButton);
    QVERIFY(window.isDragging());
    release(window, QPoint(5, 5));
    QVERIFY(!window.isDragging());
}

void tst_ProjectionWidget::cursorReadout()
{
    ProjectionWidget window;
    prepare(window);
    const QPoint point(320, 400);
    QPointF road;
    QVERIFY(window.drawer()->mapToGround(point, &road));
    moveTo(window, point, window.mapToGlobal(point));
    // The read-out is the ground point under the cursor, "(x; y)", with two decimals each.
    QCOMPARE(QToolTip::text(),
             QStringLiteral("(%1; %2)")
                     .arg(QString::number(road.x(), 'f', 2), QString::number(road.y(), 'f', 2)));
    QToolTip::hideText();
    // Waited for, because QToolTip::text() can stay set until the tip has actually closed.
    QTRY_VERIFY(QToolTip::text().isEmpty());

    // Nothing above the horizon, nothing while the model is invalid.
    window.drawer()->showPosition(RadarPosition(0, 0, 6, 0, 3, 0, true));
    QVERIFY(!window.drawer()->mapToGround(QPoint(320, 0), &road));
    moveTo(window, QPoint(320, 0), window.mapToGlobal(QPoint(320, 0)));
    QVERIFY(QToolTip::text().isEmpty());
    // A default RadarPosition leaves the model invalid, so no point maps and no read-out appears.
    window.drawer()->showPosition(RadarPosition());
    moveTo(window, point, window.mapToGlobal(point));
    QVERIFY(QToolTip::text().isEmpty());
}

void tst_ProjectionWidget::smallWindowHasNoModel()
{
    ProjectionWidget window;
    prepare(window);
    // Width 63 is too small, 64×64 is enough, and a height of 40 is too small again.
    window.resize(63, 400);
    QVERIFY(!window.drawer()->isValid());
    window.resize(64, 64);
    QVERIFY(window.drawer()->isValid());
    window.resize(200, 40);
    QVERIFY(!window.drawer()->isValid());
    // Painting a window too small for a model is safe.
    render(window);
}

void tst_ProjectionWidget::animationLoops()
{
    ProjectionWidget window;
    prepare(window);
    const QVector<QPoint> points = checkpointPoints(window);
    DialogScript script;
    script.pressOk();
    for (int i = 0; i < 4; ++i)
        script.acceptValue(1.0);
    script.pressOk();
    window.pickupParameters(1);
    for (int i = 0; i < 4; ++i)
        release(window, points.at(i));
    QTRY_VERIFY(!window.isBusy());
    QCOMPARE(window.markerSquares().size(), 40);
    // The squares are 30 px around the grid points, 32 px apart, from the
    // picture centre.
    const QPoint centre(window.drawer()->camera().wc, window.drawer()->camera().hc);
    // The first square is centred 32 px above the picture centre. Its 30×30 rectangle starts 15 px
    // left of that point and 15 px above it, giving (-15, -47) from the centre.
    QCOMPARE(window.markerSquares().at(0), QRect(centre + QPoint(-15, -32 - 15), QSize(30, 30)));
    // At most 40 steps, so a widget that never reaches index 39 fails the QCOMPARE below instead
    // of looping forever.
    for (int guard = 0; guard < 40 && window.animationIndex() != 39; ++guard)
        window.doUpdateAnimation();
    QCOMPARE(window.animationIndex(), 39);
    // From 39 the index wraps to 8, not 0, because points 32 to 39 repeat 0 to 7.
    window.doUpdateAnimation();
    QCOMPARE(window.animationIndex(), 8);
}

void tst_ProjectionWidget::paintPerState()
{
    ProjectionWidget window;
    prepare(window);
    const QPoint centre(window.drawer()->camera().wc, window.drawer()->camera().hc);
    // Idle: the projection with its centre cross, over the frame's tint.
    QImage image = render(window);
    // The centre cross is white.
    QCOMPARE(image.pixelColor(centre), QColor(Qt::white));
    int yellow = 0;
    for (int y = 0; y < 20; ++y)
        yellow += image.pixelColor(0, y) == QColor(255, 255, 0) ? 1 : 0;
    // Only some of the top 20 pixels in column 0 are yellow, not none and not all.
    QVERIFY(yellow > 0 && yellow < 20);
    // Away from the drawing, only the frame's tint shows, with alpha 31.
    QCOMPARE(image.pixelColor(100, 100).alpha(), 31);
    // The window's cached picture is the frame and the projection drawn
    // shape by shape, also after a layer flag changed.
    auto uncached = [&window]() {
        QImage reference(window.size(), QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::transparent);
        QPainter painter(&reference);
        window.drawer()->paintUncached(painter);
        return reference;
    };
    QVERIFY(image == uncached());
    window.drawer()->setShowLaneBounds(true);
    LanesBoundsData bounds(10);
    for (int mark = 0; mark < 10; ++mark)
        bounds[mark].insert(mark % 9, LaneBounds{ -3.5, 3.5 });
    window.drawer()->setLanesBounds(bounds);
    QVERIFY(!window.drawer()->screenLanesBounds().isEmpty());
    image = render(window);
    QVERIFY(image == uncached());

    // Marking: only the checkpoints.
    DialogScript script;
    script.pressOk();
    script.acceptValue(0.0);
    window.pickupParameters(1);
    const QPoint mark(200, 300);
    release(window, mark);
    image = render(window);
    // While marking, the centre shows only the tint; the cross is not painted.
    QCOMPARE(image.pixelColor(centre).alpha(), 31);
    // The checkpoint marker is black at the clicked point and white 4 px to its left.
    QCOMPARE(image.pixelColor(mark), QColor(Qt::black));
    QCOMPARE(image.pixelColor(mark + QPoint(-4, 0)), QColor(Qt::white));
}

namespace {

// The region of every paint event a widget gets.
class PaintedRegion : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Regions from successive paint events are united, so one area can build up over several
        // repaints.
        if (event->type() == QEvent::Paint)
            m_region |= static_cast<QPaintEvent *>(event)->region();
        // The base filter returns false, so the widget still gets its paint event.
        return QObject::eventFilter(watched, event);
    }
    const QRegion &region() const { return m_region; }
    // Returns what has built up so far and starts empty again.
    QRegion take() { return std::exchange(m_region, QRegion()); }

private:
    QRegion m_region;
};

void sendObjectAt(ProjectionDrawer &drawer, double x)
{
    // Stamped with the current time, since this drawer keeps the widget's own clock.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    drawer.startFilling();
    drawer.setFrameDateTimeUtc(now);
    drawer.addObject(RoadObject(7, 15.0, 0.0, x, -1.75, 4.5, now));
    // The draw order names the frame's only object, id 7.
    drawer.finishFilling({ 7 });
}

} // namespace

void tst_ProjectionWidget::frameRepaintsWhereItChanged()
{
    ProjectionWidget window;
    prepare(window);
    ProjectionDrawer &drawer = *window.drawer();
    drawer.setShowCurrentTracks(true);
    PaintedRegion painted;
    window.installEventFilter(&painted);
    sendObjectAt(drawer, 40.0);
    // The repaint is scheduled, not immediate, so QTRY spins the event loop until it arrives.
    QTRY_VERIFY(!painted.region().isEmpty());
    // This first paint is discarded, so the move below is judged alone.
    painted.take();

    // The object moves: the window repaints where it was and where it is, not all of it.
    QPoint before;
    QVERIFY(drawer.mapToScreen(QPointF(40.0, -1.75), &before));
    sendObjectAt(drawer, 41.0);
    QPoint after;
    QVERIFY(drawer.mapToScreen(QPointF(41.0, -1.75), &after));
    QVERIFY(before != after);
    QTRY_VERIFY(!painted.region().isEmpty());
    const QRegion region = painted.take();
    QVERIFY(region.contains(before));
    QVERIFY(region.contains(after));
    // Some of the window was not repainted, so the frame's change was limited to part of it.
    QVERIFY(!QRegion(window.rect()).subtracted(region).isEmpty());

    // After a change of a layer the next frame repaints the whole window.
    drawer.setShowLaneLines(true);
    sendObjectAt(drawer, 42.0);
    // The whole window must be covered, possibly across several paint events, because the region
    // keeps building up.
    QTRY_VERIFY(QRegion(window.rect()).subtracted(painted.region()).isEmpty());
}

QTEST_MAIN(tst_ProjectionWidget)
#include "tst_projectionwidget.moc"
