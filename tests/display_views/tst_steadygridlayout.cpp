/*
 * Checks that SteadyGridLayout places a caption and a value label exactly as QGridLayout does,
 * while skipping layout requests when a held label change keeps the value's size hints. Two
 * identical windows are built, one for each layout. change() applies each text step to both: the
 * plain window through the label, the steady one through the layout's setLabelText or clearLabel.
 * Event filters on the steady panel and window count LayoutRequest events after the change. The
 * test then compares both windows' geometries, minimum size hints and rendered images. cleanup
 * fails any test during which ConnectWarnings recorded a message.
 */
#include "backdroplabel.h"
#include "connectwarnings.h"
#include "steadygridlayout.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Counts the layout requests a widget receives.
class LayoutRequestCounter : public QObject
{
public:
    explicit LayoutRequestCounter(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // Only counts: it returns the base filter's result, so the request still reaches the watched
    // object and its layout is still done.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }

    int count = 0;
};

// A window holding a panel with a two-column grid: a caption and a
// right-aligned value, as the information panels have them; the value is a
// plain label or a BackdropLabel.
struct Window
{
    // value is built after panel because members initialize in declaration order (window, panel,
    // caption, layout, value), so its parent already exists.
    explicit Window(QGridLayout *grid, bool backdrop = false)
        : layout(grid),
          value(backdrop ? new BackdropLabel(panel) : new QLabel(panel))
    {
        auto *outer = new QVBoxLayout(&window);
        outer->addWidget(panel);
        outer->addStretch();
        // The grid is set on the panel before the labels are added, so the grid reparents nothing
        // later and owns both items from the start.
        panel->setLayout(grid);
        caption->setTextFormat(Qt::PlainText);
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, 0, 0);
        grid->addWidget(value, 0, 1);
        window.resize(320, 120);
    }

    QWidget window;
    QWidget *panel = new QWidget(&window);
    QLabel *caption = new QLabel(QStringLiteral("Measure cycle number"), panel);
    QGridLayout *layout;
    QLabel *value;
};

// The text a value label starts with or is set to; a null text clears it.
void change(Window &plain, Window &steady, const QString &text)
{
    if (text.isNull()) {
        plain.value->clear();
        // The cast relies on every steady Window here being built with a SteadyGridLayout.
        static_cast<SteadyGridLayout *>(steady.layout)->clearLabel(steady.value);
    } else {
        plain.value->setText(text);
        static_cast<SteadyGridLayout *>(steady.layout)->setLabelText(steady.value, text);
    }
}

} // namespace

class TestSteadyGridLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sameLayoutAsQGridLayout_data();
    void sameLayoutAsQGridLayout();
    void otherChangesStillInvalidate();
};

void TestSteadyGridLayout::initTestCase()
{
    ConnectWarnings::install();
}

void TestSteadyGridLayout::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

// Each row becomes two cases, with a plain label and with a BackdropLabel. For example, "digits
// reordered" also yields "digits reordered, backdrop label", so the 13 rows make 26 cases.
void TestSteadyGridLayout::sameLayoutAsQGridLayout_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Whether the two texts have the same size hints, so that the window's
    // layout is not redone.
    QTest::addColumn<bool>("sameSize");
    // The steady window's value is a BackdropLabel, whose texts that lay
    // out alike are not measured.
    QTest::addColumn<bool>("backdrop");

    const struct
    {
        const char *name;
        QString before;
        QString after;
        bool sameSize;
    } rows[] = {
        { "digits reordered", "1234 (20.0 c/s)", "4321 (20.0 c/s)", true },
        { "other digits", "0 day(s) 01:02:03.004", "9 day(s) 17:52:48.915", true },
        { "same text", "1234", "1234", true },
        { "longer", "99", "100 (20.0 c/s)", false },
        { "shorter", "0 day(s) 01:02:03.004", "5", false },
        { "a point for a digit", "1234", "12.4", false },
        { "second line", "1234", "1234\n5678", false },
        { "one line again", "1234\n5678", "5678", false },
        { "cleared", "201 (20.0 c/s)", QString(), false },
        { "cleared again", QString(), QString(), true },
        { "empty text after cleared", QString(), "", true },
        { "text after cleared", QString(), "1", false },
        { "wider than the window", "1", "412 day(s) 23:59:59.999 and a good deal more text",
          false },
    };
    for (const auto &row : rows) {
        for (const bool backdrop : { false, true }) {
            QTest::addRow("%s%s", row.name, backdrop ? ", backdrop label" : "")
                    << row.before << row.after << row.sameSize << backdrop;
        }
    }
}

void TestSteadyGridLayout::sameLayoutAsQGridLayout()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, sameSize);
    QFETCH(bool, backdrop);

    Window plain(new QGridLayout);
    Window steady(new SteadyGridLayout, backdrop);
    change(plain, steady, before);
    plain.window.show();
    steady.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain.window));
    QVERIFY(QTest::qWaitForWindowExposed(&steady.window));
    // Flushes the requests caused by show() and the first text before the counters are installed;
    // otherwise they would be counted as if caused by the change.
    QCoreApplication::sendPostedEvents();

    LayoutRequestCounter panelRequests;
    LayoutRequestCounter windowRequests;
    steady.panel->installEventFilter(&panelRequests);
    steady.window.installEventFilter(&windowRequests);
    // Hints are taken from the plain label, the reference for whether the new text really lays out
    // alike.
    const QSize hint = plain.value->sizeHint();
    const QSize minimumHint = plain.value->minimumSizeHint();

    change(plain, steady, after);
    QCoreApplication::sendPostedEvents();
    // Sent a second time so that events posted while the first batch is handled are delivered
    // before counting.
    QCoreApplication::sendPostedEvents();

    // Checks the table's sameSize against QLabel itself, so a wrong row fails here instead of
    // blaming the layout.
    QCOMPARE(plain.value->sizeHint() == hint && plain.value->minimumSizeHint() == minimumHint,
             sameSize);
    // No request at all is expected exactly when the hints match: a held change must not
    // invalidate, and a resizing one still must.
    QCOMPARE(panelRequests.count + windowRequests.count == 0, sameSize);
    QCOMPARE(steady.value->text(), plain.value->text());
    QCOMPARE(steady.value->geometry(), plain.value->geometry());
    QCOMPARE(steady.caption->geometry(), plain.caption->geometry());
    QCOMPARE(steady.panel->geometry(), plain.panel->geometry());
    QCOMPARE(steady.window.minimumSizeHint(), plain.window.minimumSizeHint());
    // Pixel comparison catches text drawn at another offset even where widget geometries agree.
    QCOMPARE(steady.window.grab().toImage(), plain.window.grab().toImage());
    // A later change that does change the size still redoes the layout.
    change(plain, steady, QStringLiteral("0 day(s) 01:02:03.004 (and more)"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(steady.value->geometry(), plain.value->geometry());
    QCOMPARE(steady.panel->geometry(), plain.panel->geometry());
}

void TestSteadyGridLayout::otherChangesStillInvalidate()
{
    // Anything but a held label change invalidates as in QGridLayout: a
    // text set on the label directly, and a new spacing.
    Window plain(new QGridLayout);
    Window steady(new SteadyGridLayout);
    plain.window.show();
    steady.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&steady.window));
    QCoreApplication::sendPostedEvents();

    const QString wide = QStringLiteral("412 day(s) 23:59:59.999");
    plain.value->setText(wide);
    // Set on the label directly, not through setLabelText, so the layout must treat it as an
    // ordinary label change.
    steady.value->setText(wide);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(steady.value->geometry(), plain.value->geometry());

    plain.layout->setHorizontalSpacing(40);
    // Called through the QGridLayout pointer, so only the base class's setter is involved.
    steady.layout->setHorizontalSpacing(40);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(steady.caption->geometry(), plain.caption->geometry());
    QCOMPARE(steady.value->geometry(), plain.value->geometry());
    QCOMPARE(steady.window.grab().toImage(), plain.window.grab().toImage());
}

// QTEST_MAIN builds a widget application here because QtWidgets is in use, which the shown windows
// need.
QTEST_MAIN(TestSteadyGridLayout)
#include "tst_steadygridlayout.moc"
