// The camera configuration editor: its default document, the answer to an
// empty document, loading with clamping and wrong JSON types, the discard
// check and a window restored from the task bar.

#include "xoltconfigwidget.h"

#include "connectwarnings.h"
#include "projectiondrawer.h"
#include "testdocuments.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLayout>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {

// Looks up a named descendant of type T and stops the whole run with qFatal if it is missing, so
// callers dereference the result without checks and a renamed widget shows up as a message naming
// it.
template <typename T> T *child(QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

// Presses one standard button of the box named "applyConfigButtonBox" through click(), so the
// window reacts exactly as it does to a mouse click.
void clickBox(QWidget &window, QDialogButtonBox::StandardButton which)
{
    child<QDialogButtonBox>(window, "applyConfigButtonBox")->button(which)->click();
}

// Answers the next question box with answer, recording whether it asked the
// discard question.
void answerQuestion(QMessageBox::StandardButton answer, bool *asked)
{
    // The zero-delay timer only fires once an event loop runs, which here is the modal loop opened
    // by the click that follows; so this must be called before that click, and the lambda then
    // finds the box already showing.
    QTimer::singleShot(0, [answer, asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No modal box yet means the question has not opened; the lambda queues itself again and
        // checks on the next pass of the loop.
        if (!box) {
            answerQuestion(answer, asked);
            return;
        }
        *asked = box->windowTitle() == "Warning"
                && box->text() == "All unsaved data will be lost. Continue?";
        // Clicking the chosen button ends the box's modal loop, so control returns to the clickBox
        // call that opened it.
        box->button(answer)->click();
    });
}

} // namespace

// Stands in for the work-profile store: keeps the document and echoes it.
class EchoStore : public QObject
{
    Q_OBJECT

public:
    explicit EchoStore(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // Every document passed to setXoltConfig, in arrival order; its size tells how many documents
    // reached the store, including ones the window wrote.
    QList<QJsonObject> received;

signals:
    void xoltConfigChanged(QJsonObject config);

public slots:
    // Records the document, then re-emits it at once; with direct connections back to the window
    // this forms a loop that only ends when the window does not write again.
    void setXoltConfig(QJsonObject config)
    {
        received << config;
        emit xoltConfigChanged(config);
    }
};

class tst_XoltConfigWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void formDetails();
    void constructedFormWritesDefault();
    void emptyProfileGetsDefaultCamera();
    void otherDocumentIsShownAtNextShow();
    void loading_data();
    void loading();
    void missingKeyKeepsSpin();
    void showDoesNotMarkModified();
    void closeAsksBeforeDiscarding();
    void restoredWindowKeepsEdits();
};

void tst_XoltConfigWidget::initTestCase()
{
    ConnectWarnings::install();
}

void tst_XoltConfigWidget::cleanup()
{
    // Fails the test function that just ran if any connection warning was captured, listing one
    // warning per line.
    const QStringList warnings = ConnectWarnings::take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_XoltConfigWidget::formDetails()
{
    XoltConfigWidget window;
    QCOMPARE(window.size(), QSize(480, 480));
    QCOMPARE(window.minimumSize(), QSize(480, 320));
    QCOMPARE(child<QDoubleSpinBox>(window, "cameraZoffsetSpin")->minimum(), -1.0);
    QCOMPARE(child<QDoubleSpinBox>(window, "cameraAzimuthSpin")->maximum(), 30.0);
    QCOMPARE(child<QDoubleSpinBox>(window, "cameraHorzAngleSpin")->minimum(), 1.0);
    QCOMPARE(child<QDoubleSpinBox>(window, "cameraHorzAngleSpin")->maximum(), 90.0);
    QCOMPARE(child<QDoubleSpinBox>(window, "cameraHorzAngleSpin")->singleStep(), 0.01);
    QCOMPARE(child<QSpinBox>(window, "cameraVideoDelaySpin")->maximum(), 5000);
    // Tab order: the seven spin boxes from top to bottom.
    const QStringList order{ "cameraXoffsetSpin",   "cameraYoffsetSpin",  "cameraZoffsetSpin",
                             "cameraAzimuthSpin",   "cameraAltitudeSpin", "cameraHorzAngleSpin",
                             "cameraVideoDelaySpin" };
    QStringList chain;
    QWidget *widget = child<QWidget>(window, "cameraXoffsetSpin");
    // Walks the focus chain from the X offset spin and keeps only the seven spin names, skipping
    // widgets in between; the 100-step cap makes a chain that never reaches all seven fail at the
    // comparison instead of looping forever.
    for (int step = 0; step < 100 && chain.size() < order.size(); ++step) {
        if (order.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    }
    QCOMPARE(chain, order);
    // A window embedded in another has no margins of its own.
    QWidget host;
    // A parent makes the window embedded; the top-level window below keeps 8-pixel margins.
    XoltConfigWidget embedded(&host);
    QCOMPARE(embedded.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(window.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
}

// Apply on a freshly built window, with no document loaded, writes exactly one document: the
// default camera with its seven keys.
void tst_XoltConfigWidget::constructedFormWritesDefault()
{
    XoltConfigWidget window;
    QSignalSpy spy(&window, SIGNAL(xoltConfigChanged(QJsonObject)));
    clickBox(window, QDialogButtonBox::Apply);
    QCOMPARE(spy.size(), 1);
    const QJsonObject doc = spy.constFirst().constFirst().toJsonObject();
    QCOMPARE(doc, TestDocuments::defaultCamera());
    QCOMPARE(doc.keys().size(), 7);
    // The delay is written as an integer.
    QVERIFY(QJsonDocument(doc).toJson(QJsonDocument::Compact).contains("\"video_delay\":0"));
    // After Apply the window's own document equals what it emitted.
    QCOMPARE(window.xoltConfig(), doc);
}

void tst_XoltConfigWidget::emptyProfileGetsDefaultCamera()
{
    // As the main window wires them: the store feeds the drawer first, then
    // this window, which answers the empty document.
    XoltConfigWidget window;
    EchoStore store;
    QImage picture(640, 480, QImage::Format_ARGB32_Premultiplied);
    ProjectionDrawer drawer(&picture);
    QVERIFY(QObject::connect(&window, SIGNAL(xoltConfigChanged(QJsonObject)), &store,
                             SLOT(setXoltConfig(QJsonObject)), Qt::DirectConnection));
    QVERIFY(QObject::connect(&store, SIGNAL(xoltConfigChanged(QJsonObject)), &drawer,
                             SLOT(setXoltConfig(QJsonObject)), Qt::DirectConnection));
    QVERIFY(QObject::connect(&store, SIGNAL(xoltConfigChanged(QJsonObject)), &window,
                             SLOT(setXoltConfig(QJsonObject)), Qt::DirectConnection));
    QSignalSpy spy(&window, SIGNAL(xoltConfigChanged(QJsonObject)));

    // Trace: the store records the empty document and feeds it to the drawer, then to the window;
    // the window answers with the default camera, which the store records as its second entry and
    // echoes; the window does not answer that echo, so it emits once.
    store.setXoltConfig(QJsonObject());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(store.received.size(), 2);
    QCOMPARE(store.received.last(), TestDocuments::defaultCamera());
    // 6 degrees is half the default 12-degree horizontal view angle, so the drawer ended with the
    // default document and not the empty one.
    QVERIFY(qAbs(drawer.halfViewAngle() - 6.0 * 3.141592653589793 / 180.0) < 1e-12);
    QCOMPARE(window.xoltConfig(), TestDocuments::defaultCamera());
}

void tst_XoltConfigWidget::otherDocumentIsShownAtNextShow()
{
    XoltConfigWidget window;
    QSignalSpy spy(&window, SIGNAL(xoltConfigChanged(QJsonObject)));
    window.show();
    auto *angle = child<QDoubleSpinBox>(window, "cameraHorzAngleSpin");
    // While visible the window keeps the new document but leaves its spins at the default 12 and
    // emits nothing; only the next show loads it.
    window.setXoltConfig(QJsonObject{ { "horizontal_view_angle", 30 } });
    QCOMPARE(angle->value(), 12.0);
    QVERIFY(spy.isEmpty());
    window.hide();
    window.show();
    QCOMPARE(angle->value(), 30.0);
}

void tst_XoltConfigWidget::loading_data()
{
    QTest::addColumn<QJsonObject>("doc");
    QTest::addColumn<QString>("spin");
    QTest::addColumn<double>("shown");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("written");

    // Shown values are clamped to the spin ranges: 2.5 becomes the Z maximum 1.0, and the Z value
    // in the "x offset text" row checks that other keys still load.
    QTest::newRow("z offset 2.5") << QJsonObject{ { "z_offset", 2.5 } } << "cameraZoffsetSpin"
                                  << 1.0 << "z_offset" << 1.0;
    // Two decimals: 0.123456 is shown and written as 0.12.
    QTest::newRow("x offset rounded") << QJsonObject{ { "x_offset", 0.123456 } }
                                      << "cameraXoffsetSpin" << 0.12 << "x_offset" << 0.12;
    QTest::newRow("x offset text") << QJsonObject{ { "x_offset", "abc" }, { "z_offset", 0.5 } }
                                   << "cameraXoffsetSpin" << 0.0 << "x_offset" << 0.0;
    QTest::newRow("azimuth -100") << QJsonObject{ { "azimuth_misalignment", -100 } }
                                  << "cameraAzimuthSpin" << -30.0 << "azimuth_misalignment"
                                  << -30.0;
    // A boolean or an object is not read as a number; the resulting 0 is raised to the angle
    // minimum of 1.
    QTest::newRow("view angle true")
            << QJsonObject{ { "horizontal_view_angle", true } } << "cameraHorzAngleSpin" << 1.0
            << "horizontal_view_angle" << 1.0;
    QTest::newRow("view angle object")
            << QJsonObject{ { "horizontal_view_angle", QJsonObject() } } << "cameraHorzAngleSpin"
            << 1.0 << "horizontal_view_angle" << 1.0;
    // The integer delay spin rounds 12.6 to 13 and clamps 1e300 to 5000 and -1e300 to 0; the
    // string "500" is not parsed and gives 0.
    QTest::newRow("delay 12.6") << QJsonObject{ { "video_delay", 12.6 } } << "cameraVideoDelaySpin"
                                << 13.0 << "video_delay" << 13.0;
    QTest::newRow("delay 1e300") << QJsonObject{ { "video_delay", 1e300 } }
                                 << "cameraVideoDelaySpin" << 5000.0 << "video_delay" << 5000.0;
    QTest::newRow("delay -1e300") << QJsonObject{ { "video_delay", -1e300 } }
                                  << "cameraVideoDelaySpin" << 0.0 << "video_delay" << 0.0;
    QTest::newRow("delay text") << QJsonObject{ { "video_delay", "500" } } << "cameraVideoDelaySpin"
                                << 0.0 << "video_delay" << 0.0;
}

void tst_XoltConfigWidget::loading()
{
    QFETCH(QJsonObject, doc);
    QFETCH(QString, spin);
    QFETCH(double, shown);
    QFETCH(QString, key);
    QFETCH(double, written);

    XoltConfigWidget window;
    // Loading before the first show lets that show fill the spins, as in a freshly opened window.
    window.setXoltConfig(doc);
    window.show();
    QWidget *widget = window.findChild<QWidget *>(spin);
    QVERIFY(widget);
    // The delay spin is a QSpinBox and all other spins are QDoubleSpinBox, so the value is read
    // through whichever cast succeeds.
    if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(widget))
        QCOMPARE(doubleSpin->value(), shown);
    else
        QCOMPARE(double(qobject_cast<QSpinBox *>(widget)->value()), shown);
    QSignalSpy spy(&window, SIGNAL(xoltConfigChanged(QJsonObject)));
    // Apply writes the shown value back under the same key, so clamping and rounding reach the
    // stored document.
    clickBox(window, QDialogButtonBox::Apply);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.constFirst().constFirst().toJsonObject().value(key).toDouble(), written);
}

void tst_XoltConfigWidget::missingKeyKeepsSpin()
{
    XoltConfigWidget window;
    auto *delay = child<QSpinBox>(window, "cameraVideoDelaySpin");
    auto *angle = child<QDoubleSpinBox>(window, "cameraHorzAngleSpin");
    // Set before loading: a document without "video_delay" leaves 700 in place while the key it
    // has, the angle, is loaded.
    delay->setValue(700);
    window.setXoltConfig(QJsonObject{ { "horizontal_view_angle", 20 } });
    window.show();
    QCOMPARE(delay->value(), 700);
    QCOMPARE(angle->value(), 20.0);
}

void tst_XoltConfigWidget::showDoesNotMarkModified()
{
    XoltConfigWidget window;
    window.setXoltConfig(QJsonObject{ { "x_offset", 0.5 }, { "video_delay", 100 } });
    // Filling the spins from the document at show time is not an edit; only the user's change
    // after it marks the window modified and enables Apply, and Apply clears the mark.
    window.show();
    QCOMPARE(child<QDoubleSpinBox>(window, "cameraXoffsetSpin")->value(), 0.5);
    QVERIFY(!window.isModified());
    child<QSpinBox>(window, "cameraVideoDelaySpin")->setValue(200);
    QVERIFY(window.isModified());
    QVERIFY(child<QDialogButtonBox>(window, "applyConfigButtonBox")
                    ->button(QDialogButtonBox::Apply)
                    ->isEnabled());
    clickBox(window, QDialogButtonBox::Apply);
    QVERIFY(!window.isModified());
}

void tst_XoltConfigWidget::closeAsksBeforeDiscarding()
{
    XoltConfigWidget window;
    QSignalSpy closing(&window, SIGNAL(aboutToClose()));
    window.setXoltConfig(QJsonObject{ { "y_offset", 0.25 } });
    window.show();
    auto *y = child<QDoubleSpinBox>(window, "cameraYoffsetSpin");
    y->setValue(-0.75);

    bool asked = false;
    // Queued before the click because the question box runs modally inside that click.
    answerQuestion(QMessageBox::No, &asked);
    clickBox(window, QDialogButtonBox::Close);
    QVERIFY(asked);
    // Answering No keeps the window open with the edit intact and emits no aboutToClose.
    QVERIFY(window.isVisible());
    QCOMPARE(y->value(), -0.75);
    QVERIFY(closing.isEmpty());

    asked = false;
    answerQuestion(QMessageBox::Yes, &asked);
    clickBox(window, QDialogButtonBox::Close);
    QVERIFY(asked);
    // Answering Yes hides the window and emits aboutToClose once; the next show reloads the stored
    // 0.25, so the -0.75 edit is gone.
    QVERIFY(!window.isVisible());
    QCOMPARE(closing.size(), 1);

    window.show();
    QCOMPARE(y->value(), 0.25);

    // Without edits Close asks nothing.
    clickBox(window, QDialogButtonBox::Close);
    QVERIFY(!window.isVisible());
}

// Unlike a hide and show, a spontaneous show event, as when a minimised window is restored, must
// not reload the document over unsaved edits.
void tst_XoltConfigWidget::restoredWindowKeepsEdits()
{
    XoltConfigWidget window;
    window.setXoltConfig(QJsonObject{ { "z_offset", 0.5 } });
    window.show();
    auto *z = child<QDoubleSpinBox>(window, "cameraZoffsetSpin");
    z->setValue(-0.3);

    // What the window system sends when a minimised window comes back.
    QShowEvent restored;
    // QSpontaneKeyEvent is Qt's test helper for marking an event as coming from the window system.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // sendEvent would clear the spontaneous mark; deliver it directly.
    static_cast<QObject &>(window).event(&restored);
    QVERIFY(restored.spontaneous());
    QCOMPARE(z->value(), -0.3);
    QVERIFY(window.isModified());
}

// QTEST_MAIN creates a QApplication, which the widgets and modal boxes need.
QTEST_MAIN(tst_XoltConfigWidget)
#include "tst_xoltconfigwidget.moc"
