/*
 * Checks that a BackdropLabel, set where the general information panel keeps a value, gives the
 * same screen pixels as a plain QLabel. Each data row applies one change to two identical Scenes,
 * one holding a BackdropLabel and one a QLabel. The test then waits for the layouts to stop moving
 * the label and for hasBackdrop to hold again. After that it sets a series of texts in both scenes
 * and compares screen grabs after each repaint. A PaintCounter on each value label shows when the
 * new text has been painted, and any warning that ConnectWarnings records fails the test in
 * cleanup.
 */
#include "backdroplabel.h"
#include "collapsiblegroupbox.h"
#include "connectwarnings.h"

#include <QApplication>
#include <QGridLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QObject *parent = nullptr)
        : QObject(parent)
    { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only paint events are counted. Every event, paints included, still goes on to the base
        // filter, which does not stop it, so the label paints as usual.
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }

    // The test reads this before and after a setText: a rise shows that at least one paint came
    // after the call.
    int count = 0;
};

// A window as the main window holds the general information: a group box
// with a panel of captions and right-aligned values that change often. The
// value label is a BackdropLabel or, for the reference, a plain QLabel.
struct Scene
{
    // backdrop only chooses the value label's class. Sizes, texts and layout are the same in both
    // scenes, so their screen grabs can be compared pixel for pixel.
    explicit Scene(bool backdrop)
    {
        window.setObjectName(QStringLiteral("window"));
        auto *outer = new QVBoxLayout(&window);
        box = new CollapsibleGroupBox(&window);
        box->setTitle(QStringLiteral("General info   "));
        box->setBacklighted(false);
        outer->addWidget(box);
        // The stretch takes the window's spare height, so the group box keeps its own height at
        // the top when the window grows.
        outer->addStretch();
        auto *boxLayout = new QHBoxLayout(box);
        panel = new QWidget(box);
        boxLayout->addWidget(panel);
        grid = new QGridLayout(panel);
        grid->setSpacing(8);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Measure cycle number"), panel), 0, 0);
        // Both classes are used through the QLabel pointer; the test casts it back to
        // BackdropLabel for the scene that has one.
        value = backdrop ? new BackdropLabel(panel) : new QLabel(panel);
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(120);
        grid->addWidget(value, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Internal time (uptime)"), panel), 1, 0);
        // The filter sits on the value label only, so paints.count counts that label's paints and
        // not those of the window or the captions.
        value->installEventFilter(&paints);
        // This is the starting size; data rows later grow the window to 520×260 or shrink it to
        // 300×100 from here.
        window.resize(360, 140);
    }

    // Grabs the window's area from its screen rather than rendering the widget, so what gets
    // compared is what was actually composed on screen. The window must be shown first, since
    // showing it is what gives it the windowHandle used here.
    QImage screen() const
    {
        return window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    }

    QWidget window;
    CollapsibleGroupBox *box = nullptr;
    QWidget *panel = nullptr;
    QGridLayout *grid = nullptr;
    QLabel *value = nullptr;
    PaintCounter paints;
};

using Change = std::function<void(Scene &)>;

} // namespace

// Lets a std::function be stored in a test data column and read back with QFETCH.
Q_DECLARE_METATYPE(Change)

class TestBackdropLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void paintsAsPlainLabel_data();
    void paintsAsPlainLabel();
};

void TestBackdropLabel::initTestCase()
{
    ConnectWarnings::install();
    // Fusion is set once for the whole test, so both scenes draw with the same style whatever the
    // platform default is.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestBackdropLabel::cleanup()
{
    // Each test function fails if ConnectWarnings recorded any message, and the recorded messages
    // become the failure text.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void TestBackdropLabel::paintsAsPlainLabel_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("texts");

    // Texts of varying width. The empty QString() checks a label with nothing to draw, and the
    // eight-digit value is wider than the others.
    const QStringList counts = { QStringLiteral("1"), QStringLiteral("201 (20.0 c/s)"),
                                 QStringLiteral("202 (20.0 c/s)"), QString(),
                                 QStringLiteral("99999999 (19.9 c/s)") };
    const QStringList uptimes = { QStringLiteral("3 day(s) 04:05:06.007"),
                                  QStringLiteral("3 day(s) 04:05:06.057"),
                                  QStringLiteral("412 day(s) 23:59:59.999") };
    QTest::newRow("unchanged") << Change([](Scene &) {}) << counts;
    QTest::newRow("disabled") << Change([](Scene &s) { s.box->setEnabled(false); }) << counts;
    QTest::newRow("disabled and enabled again") << Change([](Scene &s) {
        s.box->setEnabled(false);
        // Letting events run between the two calls makes the disabled state take effect before
        // enabling again. The row therefore checks the way back rather than two calls that cancel
        // out.
        QCoreApplication::processEvents();
        s.box->setEnabled(true);
    }) << uptimes;
    QTest::newRow("window resized") << Change([](Scene &s) { s.window.resize(520, 260); })
                                    << uptimes;
    QTest::newRow("window narrowed") << Change([](Scene &s) { s.window.resize(300, 100); })
                                     << counts;
    QTest::newRow("moved by the layout") << Change([](Scene &s) {
        s.grid->setContentsMargins(13, 7, 5, 3);
    }) << counts;
    QTest::newRow("group box palette") << Change([](Scene &s) {
        QPalette palette = s.box->palette();
        palette.setColor(QPalette::Window, QColor(200, 220, 240));
        palette.setColor(QPalette::WindowText, QColor(120, 0, 0));
        s.box->setPalette(palette);
    }) << uptimes;
    QTest::newRow("window palette") << Change([](Scene &s) {
        QPalette palette = s.window.palette();
        palette.setColor(QPalette::Window, QColor(60, 70, 80));
        s.window.setPalette(palette);
    }) << counts;
    QTest::newRow("group box style sheet") << Change([](Scene &s) {
        s.box->setStyleSheet(QStringLiteral(
                "QGroupBox { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                "stop:0 #fafad2, stop:1 #4682b4); border: 2px solid #800; margin-top: 14px; }"));
    }) << uptimes;
    QTest::newRow("windows style") << Change([](Scene &s) {
        QStyle *style = QStyleFactory::create(QStringLiteral("Windows"));
        // The style gets the window as parent so that it is deleted with the scene; setStyle does
        // not take ownership of it.
        style->setParent(&s.window);
        s.box->setStyle(style);
    }) << counts;
    QTest::newRow("group box font") << Change([](Scene &s) {
        QFont font = s.box->font();
        font.setPointSize(font.pointSize() + 6);
        s.box->setFont(font);
    }) << uptimes;
    QTest::newRow("collapsed and expanded") << Change([](Scene &s) {
        s.box->setCollapsed(true);
        // As with disabling, the collapsed state is processed before expanding, so the label is
        // laid out again afterwards.
        QCoreApplication::processEvents();
        s.box->setCollapsed(false);
    }) << counts;
    QTest::newRow("right to left") << Change([](Scene &s) {
        s.window.setLayoutDirection(Qt::RightToLeft);
    }) << uptimes;
}

// Both scenes get the same first text and are shown, and the backdrop must be in place before the
// row's change is applied to both.
void TestBackdropLabel::paintsAsPlainLabel()
{
    QFETCH(Change, change);
    QFETCH(QStringList, texts);

    Scene reference(false);
    Scene scene(true);
    auto *label = qobject_cast<BackdropLabel *>(scene.value);
    QVERIFY(label);
    const QString first = QStringLiteral("0");
    reference.value->setText(first);
    scene.value->setText(first);
    reference.window.show();
    scene.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference.window));
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    // QTRY_VERIFY keeps processing events until the backdrop appears or its timeout runs out.
    QTRY_VERIFY(label->hasBackdrop());

    change(reference);
    change(scene);
    // The layouts settle first: a move they make drops the copy again. A
    // change of the window's size hints moves the label once more, when the
    // window takes its new geometry.
    for (int round = 0, still = 0; still < 2 && round < 20; ++round) {
        // The loop stops after two rounds in a row in which the label's rectangle in the window
        // stayed put, or after 20 rounds. For example, a move in round 1 resets still to 0, and
        // two quiet rounds after it end the loop.
        const QRect where(label->mapTo(&scene.window, QPoint()), label->size());
        // Posted LayoutRequest events are sent first, so pending layout changes are applied before
        // other queued events run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        still = where == QRect(label->mapTo(&scene.window, QPoint()), label->size()) ? still + 1 : 0;
    }
    // A move drops the backdrop, so it has to be back before any text is compared.
    QTRY_VERIFY(label->hasBackdrop());

    for (const QString &text : texts) {
        // The counts are taken before setText, so the waits below need a paint that comes after
        // the new text and not an earlier one.
        const int referencePaints = reference.paints.count;
        const int scenePaints = scene.paints.count;
        reference.value->setText(text);
        scene.value->setText(text);
        QTRY_VERIFY(reference.paints.count > referencePaints);
        QTRY_VERIFY(scene.paints.count > scenePaints);
        // The text was painted over the copy, not over a plain repaint.
        QVERIFY(label->hasBackdrop());
        // Lets any repaint still queued in either window run before both are grabbed.
        QCoreApplication::processEvents();
        const QImage expected = reference.screen();
        const QImage actual = scene.screen();
        QVERIFY(!expected.isNull());
        // The sizes are compared first, so a failure here reports a size mismatch rather than only
        // a pixel difference.
        QCOMPARE(actual.size(), expected.size());
        // The failure message names the text for which the two pictures differ.
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("text \"%1\"").arg(text)));
    }
}

QTEST_MAIN(TestBackdropLabel)
#include "tst_backdroplabel.moc"
