/*
 * Drives PolygonStatsWidget through its child table, which is looked up by object name. It feeds
 * the widget frames of PolygonStats using the same startFilling, setPolygonStats, finishFilling
 * sequence a caller would use. Each test builds its own widget and enables it with
 * showRadarState(2) before it needs rows. The tests then check row ids, cell texts, the selection
 * and the enabled state. ConnectWarnings is installed once and checked after every test, so a
 * recorded connection warning fails the test that caused it.
 */
#include "connectwarnings.h"
#include "polygonstatswidget.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

namespace {

// Every generated row carries this fixed timestamp, and column 7 shows it in local time, so
// cellTexts computes its expectation from it rather than hard-coding it.
const QDateTime kStart = QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);

// Only the id and the outgoing speed vary; the other counts stay fixed so cellTexts can check each
// column against a known number.
PolygonStats stats(quint8 id, double outgoingSpeed = 0.0)
{
    PolygonDirectionStats outgoing;
    outgoing.present = 2;
    outgoing.passed = 140;
    outgoing.avgSpeed = outgoingSpeed;
    PolygonDirectionStats oncoming;
    oncoming.present = 1;
    oncoming.passed = 7;
    oncoming.avgSpeed = 20.0;
    return PolygonStats(id, outgoing, oncoming, kStart);
}

// Renaming statsTableWidget in the widget would make this return null and break every test here.
QTableWidget *tableOf(PolygonStatsWidget &window)
{
    return window.findChild<QTableWidget *>(QStringLiteral("statsTableWidget"));
}

// Column 0 of each row gives the polygon ids in display order.
QStringList ids(PolygonStatsWidget &window)
{
    QTableWidget *table = tableOf(window);
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, 0)->text());
    return texts;
}

// Only whole-row selections are counted, which matches the SelectRows behavior that tableSetUp
// checks.
QList<int> selectedRows(PolygonStatsWidget &window)
{
    QList<int> rows;
    const QModelIndexList indexes = tableOf(window)->selectionModel()->selectedRows();
    for (const QModelIndex &index : indexes)
        rows.append(index.row());
    return rows;
}

// Forms one frame, after which rows for ids that were not passed are expected to be gone, as
// rowsFollowTheFrame checks.
void frame(PolygonStatsWidget &window, const QList<PolygonStats> &polygons)
{
    window.startFilling();
    for (const PolygonStats &s : polygons)
        window.setPolygonStats(s);
    window.finishFilling();
}

} // namespace

class TestPolygonStatsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void tableSetUp();
    void rowsFollowTheFrame();
    void cellTexts();
    void selectionFollowsThePolygon();
    void radarNotWorkingEmptiesAndDisables();
    void hiddenWindowKeepsItsRows();
};

void TestPolygonStatsWidget::initTestCase()
{
    ConnectWarnings::install();
}

// Runs after each test slot, so a warning is blamed on the test that produced it.
void TestPolygonStatsWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void TestPolygonStatsWidget::tableSetUp()
{
    PolygonStatsWidget window(nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("PolygonStatsWidget"));
    QCOMPARE(window.minimumSize(), QSize(720, 160));
    QTableWidget *table = tableOf(window);
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("id"));
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Outgoing\navg. speed"));
    QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Oncoming\npassed"));
    QCOMPARE(table->horizontalHeaderItem(7)->text(), QStringLiteral("Updated"));
    QHeaderView *header = table->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QCOMPARE(header->sectionResizeMode(4), QHeaderView::Stretch);
    QVERIFY(!header->sectionsClickable());
    QVERIFY(!table->verticalHeader()->isVisible() || table->verticalHeader()->isHidden());
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    // A new widget stays disabled until a radar state enables it.
    QVERIFY(!window.isEnabled());
}

void TestPolygonStatsWidget::rowsFollowTheFrame()
{
    PolygonStatsWidget window(nullptr);
    window.show();
    // State 2 enables the widget, and the later tests do the same before filling it.
    window.showRadarState(2);
    QVERIFY(window.isEnabled());
    frame(window, { stats(0), stats(3) });
    QCOMPARE(ids(window), (QStringList{ "0", "3" }));
    QTableWidgetItem *first = tableOf(window)->item(0, 0);
    frame(window, { stats(0) });
    QCOMPARE(ids(window), QStringList{ "0" });
    // Items are kept from frame to frame.
    QCOMPARE(tableOf(window)->item(0, 0), first);
}

void TestPolygonStatsWidget::cellTexts()
{
    PolygonStatsWidget window(nullptr);
    window.show();
    window.showRadarState(2);
    frame(window, { stats(4, 13.9) });
    QTableWidget *table = tableOf(window);
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts.append(table->item(0, column)->text());
    const QString time = kStart.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // The speed columns show the given speed times 3.6 to one decimal: 13.9 gives 50.04, shown as
    // "50.0", and the fixed oncoming 20.0 gives "72.0".
    QCOMPARE(texts, (QStringList{ "4", "2", "140", "50.0", "1", "7", "72.0", time }));
    QCOMPARE(table->item(0, 0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(table->item(0, 2)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

void TestPolygonStatsWidget::selectionFollowsThePolygon()
{
    PolygonStatsWidget window(nullptr);
    window.show();
    window.showRadarState(2);
    frame(window, { stats(0), stats(3) });
    // Calling the slot directly stands in for a click on row 1, which holds polygon 3; the column
    // does not affect the selected id.
    window.on_statsTableWidget_cellClicked(1, 2);
    QCOMPARE(window.selectedPolygonId(), 3);

    // Polygon 3 now comes first: the selection moves with it.
    frame(window, { stats(3), stats(0) });
    QCOMPARE(selectedRows(window), QList<int>{ 0 });

    // Missing from one frame: the selection is gone for good.
    frame(window, { stats(0) });
    QCOMPARE(window.selectedPolygonId(), -1);
    QVERIFY(selectedRows(window).isEmpty());
    frame(window, { stats(0), stats(3) });
    QVERIFY(selectedRows(window).isEmpty());
}

void TestPolygonStatsWidget::radarNotWorkingEmptiesAndDisables()
{
    PolygonStatsWidget window(nullptr);
    window.show();
    window.showRadarState(2);
    frame(window, { stats(0), stats(3) });
    window.on_statsTableWidget_cellClicked(0, 0);
    // State 1 empties the table, clears the selection and disables the widget.
    window.showRadarState(1);
    QCOMPARE(tableOf(window)->rowCount(), 0);
    QCOMPARE(window.selectedPolygonId(), -1);
    QVERIFY(!window.isEnabled());
    // Frames of a busy radar fill the disabled table again.
    frame(window, { stats(5) });
    QCOMPARE(ids(window), QStringList{ "5" });
    QVERIFY(!window.isEnabled());
}

void TestPolygonStatsWidget::hiddenWindowKeepsItsRows()
{
    PolygonStatsWidget window(nullptr);
    window.show();
    window.showRadarState(2);
    frame(window, { stats(0), stats(3) });
    window.hide();
    // While the window is hidden, this frame must not replace rows 0 and 3, and state 0 then
    // disables the widget without emptying it.
    frame(window, { stats(6) });
    window.showRadarState(0);
    QCOMPARE(ids(window), (QStringList{ "0", "3" }));
    QVERIFY(!window.isEnabled());
}

QTEST_MAIN(TestPolygonStatsWidget)
#include "tst_polygonstatswidget.moc"
