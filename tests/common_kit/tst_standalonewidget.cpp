/*
 * Tests StandaloneWidget under QTest: each case builds a widget, drives it through construction,
 * closing, showStandalone or reparenting, and checks the resulting title, parent, window type,
 * modality, position, signal counts or layout margins. initTestCase installs ConnectWarnings, and
 * cleanup fails any case after which ConnectWarnings::recorded() is not empty. The FormWindow
 * helper hands its layout to keepWindowMargins, so the data-driven margin case can expect 8 while
 * the widget is a window of its own and 0 while it is embedded.
 */
#include "connectwarnings.h"
#include "iconpath.h"
#include "standalonewidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

class TestStandaloneWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void iconAndFont();
    void aboutToCloseOnClose();
    void showNonModal();
    void showModalOverLargerParent();
    void showModalOverSmallerParent();
    void marginsOfAWindowOfItsOwn_data();
    void marginsOfAWindowOfItsOwn();
};

void TestStandaloneWidget::initTestCase()
{
    // Installed once before the first case, so cleanup can check what each later case recorded.
    ConnectWarnings::install();
}

void TestStandaloneWidget::cleanup()
{
    // cleanup runs after every test function and every data row, so a recorded warning fails the
    // case that produced it and prints the collected text.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

namespace {

// A failing QVERIFY returns only from this helper; the failure is still recorded, but the calling
// case keeps running.
void showWindow(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// A tool window with a form's top layout of margins 8.
class FormWindow : public StandaloneWidget
{
public:
    // The margins are set to 8 before keepWindowMargins sees the layout, and
    // marginsOfAWindowOfItsOwn expects exactly these 8 whenever the widget ends up as a window.
    FormWindow(QWidget *parent, Qt::WindowFlags flags)
        : StandaloneWidget(parent, flags)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        keepWindowMargins(layout);
    }
};

// Names the step marginsOfAWindowOfItsOwn applies after constructing the FormWindow; None leaves
// the construction arguments alone.
enum class Change { None, MadeWindow, Embedded, OpenedModal, ShownAsWindow };

} // namespace

// Needed at global scope so QTest::addColumn<Change> and QFETCH can store and read the enum
// through QVariant.
Q_DECLARE_METATYPE(Change)

void TestStandaloneWidget::iconAndFont()
{
    StandaloneWidget window(nullptr, Qt::WindowFlags());
    QCOMPARE(window.font().family(), QStringLiteral("Segoe UI"));
    QCOMPARE(window.font().pointSize(), 10);

    // The pixmap must load, or the comparison below would run against an empty image.
    const QPixmap expected(iconPath(QStringLiteral("tkv"), 256, true));
    QVERIFY(!expected.isNull());
    const QImage icon = window.windowIcon().pixmap(QSize(256, 256)).toImage();
    // Both sides are converted to ARGB32, so the pixels are compared whatever format each image
    // was loaded in.
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
             expected.toImage().convertToFormat(QImage::Format_ARGB32));
}

void TestStandaloneWidget::aboutToCloseOnClose()
{
    StandaloneWidget window(nullptr, Qt::WindowFlags());
    showWindow(window);
    // The spy is created after the window is shown, so it counts only emissions caused by the
    // closes below.
    QSignalSpy spy(&window, SIGNAL(aboutToClose()));
    // close() returns true only when the close event was accepted.
    QVERIFY(window.close());
    QCOMPARE(spy.count(), 1);
    QVERIFY(!window.isVisible());

    // Closing from the window system goes the same way.
    showWindow(window);
    // A new QCloseEvent starts out accepted, so isAccepted afterwards shows the widget did not
    // ignore it, and a count of 2 shows the signal fired on this route too.
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(spy.count(), 2);
}

void TestStandaloneWidget::showNonModal()
{
    QWidget mainWindow;
    StandaloneWidget window(nullptr, Qt::WindowFlags());
    // The main window is passed in, yet the checks below expect no parent, a plain Qt::Window and
    // no modality when the first argument is false.
    window.showStandalone(false, &mainWindow, QStringLiteral("Objects history"));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Objects history"));
    QCOMPARE(window.parentWidget(), nullptr);
    QCOMPARE(window.windowModality(), Qt::NonModal);
    QCOMPARE(window.windowType(), Qt::Window);
}

void TestStandaloneWidget::showModalOverLargerParent()
{
    QWidget parent;
    parent.resize(600, 500);
    showWindow(parent);
    // The parent is moved after it is shown, and its frameGeometry is read only afterwards, so the
    // expected centre uses the final position.
    parent.move(50, 60);

    // No owner is given here; once showStandalone makes parent its parentWidget, parent deletes
    // it.
    auto *window = new StandaloneWidget(nullptr, Qt::WindowFlags());
    window->resize(200, 100);
    window->showStandalone(true, &parent, QStringLiteral("Switch work profile"));
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->parentWidget(), &parent);
    QCOMPARE(window->windowType(), Qt::Tool);
    QCOMPARE(window->windowModality(), Qt::WindowModal);
    QCOMPARE(window->windowTitle(), QStringLiteral("Switch work profile"));

    const QPoint center = parent.frameGeometry().center();
    const QSize frame = window->frameSize();
    // pos() of a top-level widget is its frame's top-left, so centring puts it half a frame up and
    // left of the parent's centre: with a centre of (350, 310) and a 200x100 frame, pos is (250,
    // 260).
    QCOMPARE(window->pos(), center - QPoint(frame.width() / 2, frame.height() / 2));
}

void TestStandaloneWidget::showModalOverSmallerParent()
{
    QWidget parent;
    parent.resize(120, 90);
    showWindow(parent);
    parent.move(20, 30);

    auto *window = new StandaloneWidget(nullptr, Qt::WindowFlags());
    window->resize(300, 200);
    window->showStandalone(true, &parent, QStringLiteral("Configure road"));
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // When the window is larger than its parent, it is expected to centre on the available area of
    // the screen that holds the parent's centre instead.
    QScreen *screen = QGuiApplication::screenAt(parent.frameGeometry().center());
    QVERIFY(screen);
    const QPoint center = screen->availableGeometry().center();
    const QSize frame = window->frameSize();
    QCOMPARE(window->pos(), center - QPoint(frame.width() / 2, frame.height() / 2));
}

void TestStandaloneWidget::marginsOfAWindowOfItsOwn_data()
{
    QTest::addColumn<bool>("parented");
    // Flags travel as int and are turned back into Qt::WindowFlags when the widget is constructed.
    QTest::addColumn<int>("flags");
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("margin");
    QTest::newRow("without parent") << false << 0 << Change::None << 8;
    QTest::newRow("embedded") << true << 0 << Change::None << 0;
    QTest::newRow("a window with a parent") << true << int(Qt::Window) << Change::None << 8;
    QTest::newRow("a window with a parent, then embedded")
            << true << int(Qt::Window) << Change::Embedded << 0;
    QTest::newRow("embedded, then a window") << true << 0 << Change::MadeWindow << 8;
    QTest::newRow("embedded, then opened modal") << true << 0 << Change::OpenedModal << 8;
    QTest::newRow("embedded and shown, then shown as a window")
            << true << 0 << Change::ShownAsWindow << 8;
    QTest::newRow("without parent, then embedded") << false << 0 << Change::Embedded << 0;
}

void TestStandaloneWidget::marginsOfAWindowOfItsOwn()
{
    QFETCH(bool, parented);
    QFETCH(int, flags);
    QFETCH(Change, change);
    QFETCH(int, margin);

    QWidget host;
    // host is declared first so it is destroyed last; the window then leaves host's children
    // before host would delete a stack object.
    FormWindow window(parented ? &host : nullptr, Qt::WindowFlags(flags));
    switch (change) {
    case Change::None: break;
    // The existing flags are kept and Qt::Window is added, so the widget stays parented but
    // becomes a window.
    case Change::MadeWindow: window.setWindowFlags(window.windowFlags() | Qt::Window); break;
    // setParent with Qt::Widget turns the widget back into a child, whatever it was before.
    case Change::Embedded: window.setParent(&host, Qt::Widget); break;
    case Change::OpenedModal:
        // host must be on screen before a modal window can be shown over it.
        showWindow(host);
        window.showStandalone(true, &host, QStringLiteral("Tool"));
        QVERIFY(window.isWindow());
        break;
    case Change::ShownAsWindow:
        showWindow(host);
        QVERIFY(window.isVisible());
        // Margins are 0 while the widget is shown embedded, so the final check shows the change to
        // a window put them back to 8.
        QCOMPARE(window.layout()->contentsMargins(), QMargins());
        // Changing the window flags hides the widget, so it is shown again.
        window.setWindowFlags(Qt::Window);
        window.show();
        break;
    }
    // Every row ends here with all four margins equal to the row's expected value.
    QCOMPARE(window.layout()->contentsMargins(), QMargins(margin, margin, margin, margin));
}

QTEST_MAIN(TestStandaloneWidget)
#include "tst_standalonewidget.moc"
