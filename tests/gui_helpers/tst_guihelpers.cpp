/*
 * Checks the icon-path helpers and the window-placement helpers with Qt Test. The icon tests
 * compare generated resource paths with fixed strings and load two of them as pixmaps. The
 * placement tests show real widgets, force each frame to a known size, then check where the
 * helpers put the frame's top-left. initTestCase installs the connect-warning recorder once, and
 * cleanup fails any test that leaves a recorded warning behind. Each *_data function feeds rows to
 * the test function of the same name.
 */
#include "connectwarnings.h"
#include "iconpath.h"
#include "windowcentering.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace {

// The frame of a window is known once the window exists on the platform.
void showWindow(QWidget &window)
{
    window.show();
    // QVERIFY in a void helper returns only from the helper, so a failed exposure is logged but
    // the calling test keeps running.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Shows the window with a frame (window plus decoration) of the given size.
void showWithFrameSize(QWidget &window, const QSize &frameSize)
{
    showWindow(window);
    // The decoration is the platform's border around the client area. For example, a 200x100 frame
    // with a 2x30 decoration resizes the client to 198x70.
    const QSize decoration = window.frameSize() - window.size();
    window.resize(frameSize - decoration);
    // Fails if the window manager does not honour the resize or changes the decoration afterwards.
    QCOMPARE(window.frameSize(), frameSize);
}

} // namespace

class TestGuiHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void iconThemeIsDefaultBeforeMain();
    void iconPathByPrefix_data();
    void iconPathByPrefix();
    void iconPathByHelpersFlag_data();
    void iconPathByHelpersFlag();
    void setIconThemeChangesPaths();
    void compiledInIcons_data();
    void compiledInIcons();
    void moveWindowCenterTo_data();
    void moveWindowCenterTo();
    void centerOnScreenUnderPoint();
    void centerOnScreenOutsideEveryScreen();
    void centerOnWidget();
    void positionInsideAvailableArea_data();
    void positionInsideAvailableArea();
};

void TestGuiHelpers::initTestCase()
{
    ConnectWarnings::install();
}

void TestGuiHelpers::cleanup()
{
    // Runs after every test function, so a connect warning is charged to the test that caused it.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestGuiHelpers::iconThemeIsDefaultBeforeMain()
{
    QCOMPARE(iconTheme(), QStringLiteral("default"));
}

void TestGuiHelpers::iconPathByPrefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");

    // Paths are ':' + prefix + '/icons/' + theme + '/' + size + 'x' + size + '/' + name + '.png'.
    // With no prefix the path starts at ':/icons', and sizes are printed in full, as in 128x128.
    QTest::newRow("recording") << "data-recording" << 32 << "/widgets"
                               << ":/widgets/icons/default/32x32/data-recording.png";
    QTest::newRow("no prefix") << "tkv" << 16 << QString() << ":/icons/default/16x16/tkv.png";
    QTest::newRow("three digits") << "x" << 128 << "/p"
                                  << ":/p/icons/default/128x128/x.png";
}

void TestGuiHelpers::iconPathByPrefix()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    QCOMPARE(iconPath(name, size, prefix), expected);
}

void TestGuiHelpers::iconPathByHelpersFlag_data()
{
    QTest::addColumn<bool>("helpersIcon");
    QTest::addColumn<QString>("expected");

    QTest::newRow("helpers") << true << ":/gui-helpers/icons/default/256x256/tkv.png";
    QTest::newRow("no prefix") << false << ":/icons/default/256x256/tkv.png";
}

void TestGuiHelpers::iconPathByHelpersFlag()
{
    QFETCH(bool, helpersIcon);
    QFETCH(QString, expected);
    QCOMPARE(iconPath(QStringLiteral("tkv"), 256, helpersIcon), expected);
}

void TestGuiHelpers::setIconThemeChangesPaths()
{
    // The theme is process-wide state, so it is saved here and put back for the tests that follow.
    const QString saved = iconTheme();
    setIconTheme(QStringLiteral("dark"));
    QCOMPARE(iconPath(QStringLiteral("tkv"), 256, true),
             QStringLiteral(":/gui-helpers/icons/dark/256x256/tkv.png"));
    setIconTheme(saved);
    QCOMPARE(iconPath(QStringLiteral("tkv"), 256, true),
             QStringLiteral(":/gui-helpers/icons/default/256x256/tkv.png"));
}

void TestGuiHelpers::compiledInIcons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");

    // The rows are built with iconPath itself, so this checks that resources exist at the
    // generated paths with the stated pixel size.
    QTest::newRow("application") << iconPath(QStringLiteral("tkv"), 256, true) << 256;
    QTest::newRow("recording") << iconPath(QStringLiteral("data-recording"), 32,
                                           QStringLiteral("/widgets"))
                               << 32;
}

void TestGuiHelpers::compiledInIcons()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    const QPixmap pixmap(path);
    // A null pixmap means the resource was not found or not decoded; the path goes into the
    // failure message.
    QVERIFY2(!pixmap.isNull(), qPrintable(path));
    QCOMPARE(pixmap.size(), QSize(size, size));
}

void TestGuiHelpers::moveWindowCenterTo_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("center");
    QTest::addColumn<QPoint>("expected");

    // The result is the centre minus half the frame: (400 - 100, 300 - 50) = (300, 250).
    QTest::newRow("inside") << QSize(200, 100) << QPoint(400, 300) << QPoint(300, 250);
    // Halves use integer division: 201 / 2 = 100 and 101 / 2 = 50, so the result equals the
    // even-size row.
    QTest::newRow("odd size truncates") << QSize(201, 101) << QPoint(400, 300) << QPoint(300, 250);
    QTest::newRow("x clamped to 1") << QSize(300, 101) << QPoint(100, 100) << QPoint(1, 50);
    // 100 - 100 = 0 is still raised to 1, so the lower limit is 1, not 0.
    QTest::newRow("exactly twice as wide") << QSize(200, 50) << QPoint(100, 100) << QPoint(1, 75);
    QTest::newRow("y clamped to 1") << QSize(50, 400) << QPoint(100, 100) << QPoint(75, 1);
    QTest::newRow("negative centre") << QSize(10, 10) << QPoint(-50, -50) << QPoint(1, 1);
}

void TestGuiHelpers::moveWindowCenterTo()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, center);
    QFETCH(QPoint, expected);

    QWidget window;
    showWithFrameSize(window, size);
    ::moveWindowCenterTo(&window, center);
    // pos() of a top-level widget is its frame's top-left, so it compares directly with the
    // expected frame position.
    QCOMPARE(window.pos(), expected);
}

void TestGuiHelpers::centerOnScreenUnderPoint()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect available = screen->availableGeometry();
    // QRect::right() and bottom() are inclusive edges, so this is the integer midpoint of the
    // area.
    const QPoint center((available.left() + available.right()) / 2,
                        (available.top() + available.bottom()) / 2);

    QWidget window;
    showWithFrameSize(window, QSize(200, 100));
    // The screen's own top-left lies on it, which selects the primary screen. The window is then
    // centred in that screen's available area, not its full geometry.
    centerWindowOnScreenAt(&window, screen->geometry().topLeft());
    QCOMPARE(window.pos(), center - QPoint(100, 50));
}

void TestGuiHelpers::centerOnScreenOutsideEveryScreen()
{
    QWidget window;
    showWithFrameSize(window, QSize(200, 100));
    // Moving first ensures that (1, 1) comes from the helper and not from the window's starting
    // place.
    window.move(300, 300);
    QPoint outside(-100000, -100000);
    for (const QScreen *screen : QGuiApplication::screens())
        QVERIFY(!screen->geometry().contains(outside));
    centerWindowOnScreenAt(&window, outside);
    // With no screen holding the point, only the (1, 1) lower limit applies, as in the last row of
    // positionInsideAvailableArea_data.
    QCOMPARE(window.pos(), QPoint(1, 1));
}

void TestGuiHelpers::centerOnWidget()
{
    QWidget other;
    showWithFrameSize(other, QSize(400, 300));
    other.move(100, 100);
    QCOMPARE(other.frameGeometry(), QRect(100, 100, 400, 300));
    QWidget window;
    showWithFrameSize(window, QSize(200, 100));
    // The frame of the other widget spans 100..499 and 100..399: its centre is (299, 249).
    centerWindowOnWidget(&window, &other);
    // (299 - 100, 249 - 50) = (199, 199).
    QCOMPARE(window.pos(), QPoint(199, 199));
}

void TestGuiHelpers::positionInsideAvailableArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("center");
    QTest::addColumn<QPoint>("expected");

    // A monitor left of the primary one, and one above it.
    const QRect left(-1920, 0, 1920, 1040);
    const QRect above(0, -1080, 1920, 1040);
    // left.center() is (-960, 519): Qt averages the inclusive edges -1920 and -1 and truncates
    // toward zero. Subtracting half of 400x300 gives (-1160, 369).
    QTest::newRow("centred on a monitor to the left")
            << left << QSize(400, 300) << left.center() << QPoint(-1160, 369);
    // above.center() is (959, -560), from the edges -1080 and -41; minus (200, 150) gives (759,
    // -710).
    QTest::newRow("centred on a monitor above")
            << above << QSize(400, 300) << above.center() << QPoint(759, -710);
    // -1900 - 200 = -2100 is raised to the area's left edge plus one, -1919, matching the (1, 1)
    // limit at the origin.
    QTest::newRow("kept in from the left edge of the left monitor")
            << left << QSize(400, 300) << QPoint(-1900, 500) << QPoint(-1919, 350);
    // -10 - 200 = -210 is lowered so the frame's last column, -400 + 399 = -1, is the area's right
    // edge.
    QTest::newRow("kept in from the right edge of the left monitor")
            << left << QSize(400, 300) << QPoint(-10, 500) << QPoint(-400, 350);
    // -50 - 150 = -200 is lowered so the frame's last row, -340 + 299 = -41, is the area's bottom
    // edge.
    QTest::newRow("kept in from the bottom edge")
            << above << QSize(400, 300) << QPoint(960, -50) << QPoint(760, -340);
    // Neither axis fits, so the top-left limit wins: -1920 + 1 and 0 + 1.
    QTest::newRow("larger than the area starts at its top left")
            << left << QSize(2000, 1100) << left.center() << QPoint(-1919, 1);
    QTest::newRow("primary at the origin keeps the (1, 1) limit")
            << QRect(0, 0, 800, 600) << QSize(300, 101) << QPoint(100, 100) << QPoint(1, 50);
    // An empty rect turns off the area limits: -5000 - 150 is raised to 1, and 100 - 50 = 50
    // stays.
    QTest::newRow("no screen: only the (1, 1) limit")
            << QRect() << QSize(300, 101) << QPoint(-5000, 100) << QPoint(1, 50);
}

void TestGuiHelpers::positionInsideAvailableArea()
{
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QPoint, center);
    QFETCH(QPoint, expected);
    QCOMPARE(centeredWindowPosition(frame, center, available), expected);
}

QTEST_MAIN(TestGuiHelpers)
#include "tst_guihelpers.moc"
