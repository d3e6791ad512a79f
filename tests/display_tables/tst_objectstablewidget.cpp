// The objects table: cell texts, row reuse across frames, selection by
// object id, the tables shown for each objects-issuing mode and radar state.

#include "connectwarnings.h"
#include "displaytable.h"
#include "objectpalettes.h"
#include "objectstablewidget.h"

#include "ivexor17client.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QPaintEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

const QDateTime kFrameTime = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);

RoadObject object(uchar id, uchar lane = 1)
{
    RoadObject o(id, 10.0, -1.0, 50.0 + id, 2.5, 4.2, kFrameTime);
    o.setLane(lane);
    return o;
}

RawRoadObject rawPoint(uchar id)
{
    return RawRoadObject(id, -5.0, 40.0 + id, 10.0, 300 + id, kFrameTime);
}

void frame(ObjectsTableWidget &table, const QList<uchar> &ids, const QList<uchar> &rawIds = {})
{
    table.startFilling();
    for (uchar id : ids)
        table.addObject(object(id));
    for (uchar id : rawIds)
        table.addRawObject(rawPoint(id));
    table.finishFilling();
}

QList<int> idsOf(QTableWidget *table)
{
    QList<int> ids;
    for (int row = 0; row < table->rowCount(); ++row)
        ids.append(table->item(row, 0)->text().toInt());
    return ids;
}

QList<int> selectedRows(QTableWidget *table)
{
    QList<int> rows;
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    return rows;
}

// The working panel with the tracked and the raw table shown.
void makeWorking(ObjectsTableWidget &table)
{
    table.showRadarState(IVexor17Client::RadarWorking);
    table.showObjectsMode(2);
}

// Lets the posted events, the timers they start and the repaints run.
void settle()
{
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
}

// What the window shows on screen: the pixels painted so far, not a
// repaint of the whole window.
QImage onScreen(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

// The region of the paint events of a view's viewport, and the number of
// all the events of the widgets it watches.
class PaintedRegion : public QObject
{
public:
    QObject *viewport = nullptr;
    QRegion region;
    int events = 0;
    int seen = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ++seen;
        if (watched == viewport && event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent *>(event)->region();
            ++events;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestObjectsTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void construction();
    void objectTexts();
    void rawObjectTexts();
    void rowsFollowTheFrame();
    void itemsAreReused();
    void framesWithoutRawPointsKeepRawRows();
    void selectionFollowsObjectId();
    void selectionDroppedWhenObjectMissing();
    void clickOnRowSelectsItsObject();
    void idCellColours();
    void objectsModeShowsTables_data();
    void objectsModeShowsTables();
    void radarLossResetsTables();
    void playerModeKeepsTablesOnRadarLoss();
    void enabledOnlyWhileWorking();
    void hiddenTablesShowTheLastFrameWhenShown();
    void viewHearsOfAFramesChangesOnly();
    void frameRepaintsItsChangedCellsOnly_data();
    void frameRepaintsItsChangedCellsOnly();
    void cellsFollowEveryChange_data();
    void cellsFollowEveryChange();
    void rowsInViewShowAsEveryRowFilled_data();
    void rowsInViewShowAsEveryRowFilled();
    void rowsOutOfViewWaitForTheView();
    void rowsScrolledIntoViewPaintOnce();
    void panelOffScreenFillsEveryRow();
    void tableShownWithinALongerFrame_data();
    void tableShownWithinALongerFrame();
    void framesPaintAsTheWholeTable_data();
    void framesPaintAsTheWholeTable();
};

void TestObjectsTableWidget::initTestCase()
{
    ConnectWarnings::install();
}

void TestObjectsTableWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestObjectsTableWidget::construction()
{
    ObjectsTableWidget table(nullptr);
    QCOMPARE(table.objectName(), QStringLiteral("ObjectsTableWidget"));
    auto *layout = table.findChild<QVBoxLayout *>(QStringLiteral("objectsTableWidgetLayout"));
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 8);
    QCOMPARE(layout->contentsMargins(), QMargins(8, 8, 8, 8));

    QTableWidget *tracked = table.objectsTable();
    QTableWidget *raw = table.rawObjectsTable();
    QCOMPARE(tracked->objectName(), QStringLiteral("objectsTableWidget"));
    QCOMPARE(raw->objectName(), QStringLiteral("rawObjectsTableWidget"));
    QCOMPARE(tracked->columnCount(), 8);
    QCOMPARE(raw->columnCount(), 6);
    const QStringList trackedHeaders{ "id",         "X speed, km/h", "Y speed, km/h", "X range, m",
                                      "Y range, m", "Length, m",     "Lane",          "Updated" };
    const QStringList rawHeaders{ "id",        "Radial speed, km/h",
                                  "Range, m",  QStringLiteral("Azimuth, \u00b0"),
                                  "Amplitude", "Updated" };
    for (int c = 0; c < tracked->columnCount(); ++c)
        QCOMPARE(tracked->horizontalHeaderItem(c)->text(), trackedHeaders.at(c));
    for (int c = 0; c < raw->columnCount(); ++c)
        QCOMPARE(raw->horizontalHeaderItem(c)->text(), rawHeaders.at(c));

    for (QTableWidget *t : { tracked, raw }) {
        QHeaderView *header = t->horizontalHeader();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
        for (int c = 1; c < t->columnCount(); ++c)
            QCOMPARE(header->sectionResizeMode(c), QHeaderView::Stretch);
        QVERIFY(!header->sectionsMovable());
        QVERIFY(!header->sectionsClickable());
        QVERIFY(t->verticalHeader()->isHidden());
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(t->rowCount(), 0);
    }
    QCOMPARE(tracked->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(raw->selectionMode(), QAbstractItemView::NoSelection);
    // Radar state 0 at construction: tracked table only, panel disabled.
    QVERIFY(!tracked->isHidden());
    QVERIFY(raw->isHidden());
    QVERIFY(!table.isEnabled());

    // Inside a group box the panel's own margins go and the box follows it.
    QGroupBox box;
    auto *inBox = new ObjectsTableWidget(&box);
    QCOMPARE(inBox->findChild<QVBoxLayout *>(QStringLiteral("objectsTableWidgetLayout"))
                     ->contentsMargins(),
             QMargins(0, 0, 0, 0));
    QVERIFY(!box.isEnabled());
    inBox->showRadarState(IVexor17Client::RadarWorking);
    QVERIFY(box.isEnabled());
}

void TestObjectsTableWidget::objectTexts()
{
    RoadObject o(7, 12.5, -0.25, 123.456, -3.215, 4.26, kFrameTime);
    const QStringList texts = ObjectsTableWidget::objectTexts(o);
    QCOMPARE(texts.size(), 8);
    QCOMPARE(texts.at(0), QStringLiteral("7"));
    QCOMPARE(texts.at(1), QStringLiteral("45.0"));
    QCOMPARE(texts.at(2), QStringLiteral("-0.9"));
    QCOMPARE(texts.at(3), QStringLiteral("123.46"));
    QCOMPARE(texts.at(4), QStringLiteral("-3.21"));
    QCOMPARE(texts.at(5), QStringLiteral("4.3"));
    // An object in no lane shows the radar's 255.
    QCOMPARE(texts.at(6), QStringLiteral("255"));
    QCOMPARE(texts.at(7), kFrameTime.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    o.setLane(3);
    QCOMPARE(ObjectsTableWidget::objectTexts(o).at(6), QStringLiteral("3"));
}

void TestObjectsTableWidget::rawObjectTexts()
{
    RawRoadObject p(99, -2.5, 41.234, 0.0, 1234, kFrameTime);
    p.azimuth = -M_PI / 4.0;
    const QStringList texts = ObjectsTableWidget::rawObjectTexts(p);
    QCOMPARE(texts,
             (QStringList{ "99", "-9.00", "41.23", "-45.0", "1234",
                           kFrameTime.toLocalTime().toString("hh:mm:ss.zzz") }));
}

void TestObjectsTableWidget::rowsFollowTheFrame()
{
    ObjectsTableWidget table(nullptr);
    makeWorking(table);
    frame(table, { 1, 2, 3, 4, 5 }, { 10, 11 });
    QCOMPARE(idsOf(table.objectsTable()), (QList<int>{ 1, 2, 3, 4, 5 }));
    QCOMPARE(idsOf(table.rawObjectsTable()), (QList<int>{ 10, 11 }));
    // Three objects after five: three rows, in the client's order.
    frame(table, { 9, 3, 1 }, { 12, 13, 14 });
    QCOMPARE(idsOf(table.objectsTable()), (QList<int>{ 9, 3, 1 }));
    QCOMPARE(idsOf(table.rawObjectsTable()), (QList<int>{ 12, 13, 14 }));
    QCOMPARE(table.objectsTable()->item(0, 3)->text(), QStringLiteral("59.00"));
    // A frame without objects empties the tracked table.
    frame(table, {}, { 15 });
    QCOMPARE(table.objectsTable()->rowCount(), 0);
    QCOMPARE(idsOf(table.rawObjectsTable()), (QList<int>{ 15 }));
    QVERIFY(table.updatesEnabled());
}

void TestObjectsTableWidget::itemsAreReused()
{
    ObjectsTableWidget table(nullptr);
    makeWorking(table);
    frame(table, { 1, 2, 3 }, { 1, 2 });
    QTableWidget *tracked = table.objectsTable();
    QTableWidgetItem *first = tracked->item(0, 0);
    QTableWidgetItem *lastTime = tracked->item(2, 7);
    QTableWidgetItem *raw = table.rawObjectsTable()->item(1, 5);
    QVERIFY(!(first->flags() & Qt::ItemIsEditable));
    QCOMPARE(first->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(lastTime->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));

    frame(table, { 4, 5, 6 }, { 3, 4 });
    QCOMPARE(tracked->item(0, 0), first);
    QCOMPARE(tracked->item(2, 7), lastTime);
    QCOMPARE(table.rawObjectsTable()->item(1, 5), raw);
    QCOMPARE(first->text(), QStringLiteral("4"));
    // A longer frame adds rows at the end and keeps the earlier items.
    frame(table, { 7, 8, 9, 10 });
    QCOMPARE(tracked->item(0, 0), first);
    QCOMPARE(tracked->rowCount(), 4);
    QVERIFY(tracked->item(3, 7));
    QCOMPARE(tracked->item(3, 0)->text(), QStringLiteral("10"));
}

void TestObjectsTableWidget::framesWithoutRawPointsKeepRawRows()
{
    ObjectsTableWidget table(nullptr);
    makeWorking(table);
    frame(table, { 1 }, { 5, 6, 7 });
    frame(table, { 2 });
    QCOMPARE(idsOf(table.rawObjectsTable()), (QList<int>{ 5, 6, 7 }));
    QCOMPARE(idsOf(table.objectsTable()), (QList<int>{ 2 }));
}

void TestObjectsTableWidget::selectionFollowsObjectId()
{
    ObjectsTableWidget table(nullptr);
    makeWorking(table);
    frame(table, { 4, 8, 15, 16 });
    QTableWidget *tracked = table.objectsTable();
    tracked->selectRow(2);
    table.on_objectsTableWidget_cellClicked(2, 5);
    QCOMPARE(table.selectedObjectId(), 15);

    // The object moves to row 0, then to row 3: the selection moves with it.
    frame(table, { 15, 4, 8 });
    QCOMPARE(table.selectedObjectId(), 15);
    QCOMPARE(selectedRows(tracked), QList<int>{ 0 });
    frame(table, { 4, 8, 16, 15 });
    QCOMPARE(selectedRows(tracked), QList<int>{ 3 });
    QCOMPARE(table.selectedObjectId(), 15);
}

void TestObjectsTableWidget::selectionDroppedWhenObjectMissing()
{
    ObjectsTableWidget table(nullptr);
    makeWorking(table);
    frame(table, { 1, 2, 3, 4, 5 });
    table.objectsTable()->selectRow(4);
    table.on_objectsTableWidget_cellClicked(4, 0);
    QCOMPARE(table.selectedObjectId(), 5);
    // Three objects after five: the selected object is gone.
    frame(table, { 1, 2, 3 });
    QCOMPARE(table.selectedObjectId(), -1);
    QVERIFY(selectedRows(table.objectsTable()).isEmpty());
    // It does not come back by itself when the object returns.
    frame(table, { 1, 2, 3, 4, 5 });
    QCOMPARE(table.selectedObjectId(), -1);
    QVERIFY(selectedRows(table.objectsTable()).isEmpty());
}

void TestObjectsTableWidget::clickOnRowSelectsItsObject()
{
    ObjectsTableWidget table(nullptr);
    table.resize(600, 400);
    makeWorking(table);
    frame(table, { 21, 22, 23 });
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTableWidget *tracked = table.objectsTable();
    const QRect cell = tracked->visualRect(tracked->model()->index(1, 4));
    QTest::mouseClick(tracked->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(table.selectedObjectId(), 22);
    QCOMPARE(selectedRows(tracked), QList<int>{ 1 });
    frame(table, { 22, 21 });
    QCOMPARE(selectedRows(tracked), QList<int>{ 0 });
}

void TestObjectsTableWidget::idCellColours()
{
    ObjectsTableWidget table(nullptr);
    makeWorking(table);
    frame(table, { 3, 30 }, { 7 });
    // Off: palette entry 0 for every id, white with black text.
    QCOMPARE(table.objectsTable()->item(0, 0)->background().color(), QColor(Qt::white));
    QCOMPARE(table.objectsTable()->item(0, 0)->foreground().color(), QColor(Qt::black));
    QCOMPARE(table.rawObjectsTable()->item(0, 0)->background().color(), objectColor(0));

    table.setPaintObjects(true);
    // Takes effect with the next frame.
    QCOMPARE(table.objectsTable()->item(0, 0)->background().color(), objectColor(0));
    frame(table, { 3, 30 }, { 7 });
    QCOMPARE(table.objectsTable()->item(0, 0)->background().color(), objectColor(3));
    QCOMPARE(table.objectsTable()->item(0, 0)->foreground().color(), objectTextColor(3));
    QCOMPARE(table.objectsTable()->item(1, 0)->background().color(), objectColor(30));
    QCOMPARE(table.rawObjectsTable()->item(0, 0)->background().color(), objectColor(7));
    // Other cells keep the table's own colours.
    QCOMPARE(table.objectsTable()->item(0, 1)->data(Qt::BackgroundRole), QVariant());
}

void TestObjectsTableWidget::objectsModeShowsTables_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tracked");
    QTest::addColumn<bool>("raw");
    QTest::newRow("tracked") << 0 << true << false;
    QTest::newRow("raw") << 1 << false << true;
    QTest::newRow("both") << 2 << true << true;
    QTest::newRow("3") << 3 << false << false;
    QTest::newRow("6") << 6 << false << false;
    QTest::newRow("255") << 255 << false << false;
}

void TestObjectsTableWidget::objectsModeShowsTables()
{
    QFETCH(int, mode);
    QFETCH(bool, tracked);
    QFETCH(bool, raw);
    ObjectsTableWidget table(nullptr);
    table.showRadarState(IVexor17Client::RadarWorking);
    table.showObjectsMode(uchar(mode));
    QCOMPARE(!table.objectsTable()->isHidden(), tracked);
    QCOMPARE(!table.rawObjectsTable()->isHidden(), raw);
    QCOMPARE(ObjectsTableWidget::showsObjects(uchar(mode)), tracked);
    QCOMPARE(ObjectsTableWidget::showsRawObjects(uchar(mode)), raw);
}

void TestObjectsTableWidget::radarLossResetsTables()
{
    ObjectsTableWidget table(nullptr);
    makeWorking(table);
    frame(table, { 1, 2 }, { 3, 4 });
    table.objectsTable()->selectRow(1);
    table.on_objectsTableWidget_cellClicked(1, 0);

    table.showRadarState(IVexor17Client::RadarNoMessages);
    QVERIFY(!table.objectsTable()->isHidden());
    QVERIFY(table.rawObjectsTable()->isHidden());
    QCOMPARE(table.objectsTable()->rowCount(), 0);
    QCOMPARE(table.selectedObjectId(), -1);
    // The raw table keeps its rows, as after any frame without raw points.
    QCOMPARE(table.rawObjectsTable()->rowCount(), 2);
    QVERIFY(table.updatesEnabled());
}

void TestObjectsTableWidget::playerModeKeepsTablesOnRadarLoss()
{
    ObjectsTableWidget table(nullptr);
    table.setPlayerMode(true);
    table.showRadarState(IVexor17Client::RadarWorking);
    table.showObjectsMode(1);
    frame(table, { 1, 2 }, { 3 });
    table.showRadarState(IVexor17Client::RadarBusy);
    QVERIFY(table.objectsTable()->isHidden());
    QVERIFY(!table.rawObjectsTable()->isHidden());
    QCOMPARE(table.objectsTable()->rowCount(), 0);
}

void TestObjectsTableWidget::enabledOnlyWhileWorking()
{
    ObjectsTableWidget table(nullptr);
    for (int state : { IVexor17Client::RadarWorking, IVexor17Client::RadarBusy,
                       IVexor17Client::RadarWorking, IVexor17Client::RadarWrongMessages }) {
        table.showRadarState(state);
        QCOMPARE(table.isEnabled(), state == IVexor17Client::RadarWorking);
    }
}

void TestObjectsTableWidget::hiddenTablesShowTheLastFrameWhenShown()
{
    QWidget window;
    auto *table = new ObjectsTableWidget(&window);
    makeWorking(*table);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    frame(*table, { 1, 2 }, { 7 });
    table->objectsTable()->selectRow(1);
    table->on_objectsTableWidget_cellClicked(1, 0);

    // Hidden, the tables follow the frames' rows and the selection.
    table->hide();
    frame(*table, { 2, 3, 4 }, { 8, 9 });
    QCOMPARE(table->objectsTable()->rowCount(), 3);
    QCOMPARE(table->rawObjectsTable()->rowCount(), 2);
    QCOMPARE(table->selectedObjectId(), 2);
    frame(*table, { 4, 2, 5, 6 });

    table->show();
    QCOMPARE(idsOf(table->objectsTable()), (QList<int>{ 4, 2, 5, 6 }));
    QCOMPARE(idsOf(table->rawObjectsTable()), (QList<int>{ 8, 9 }));
    QCOMPARE(selectedRows(table->objectsTable()), QList<int>{ 1 });
    const QStringList texts = ObjectsTableWidget::objectTexts(object(5));
    for (int column = 0; column < texts.size(); ++column)
        QCOMPARE(table->objectsTable()->item(2, column)->text(), texts.at(column));

    // A table hidden by the objects mode catches up when the mode shows it.
    table->showObjectsMode(0);
    frame(*table, { 3 }, { 10, 11, 12 });
    table->showObjectsMode(2);
    QCOMPARE(idsOf(table->rawObjectsTable()), (QList<int>{ 10, 11, 12 }));
    QCOMPARE(idsOf(table->objectsTable()), QList<int>{ 3 });
}

void TestObjectsTableWidget::viewHearsOfAFramesChangesOnly()
{
    ObjectsTableWidget table(nullptr);
    table.resize(600, 400);
    makeWorking(table);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTableWidget *tracked = table.objectsTable();
    frame(table, { 1, 2 });
    const int narrow = tracked->columnWidth(0);

    QSignalSpy changes(tracked->model(),
                       SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
    frame(table, { 1, 2 });
    QCOMPARE(changes.count(), 0);

    // A frame that changes the second row and adds a third: the view hears
    // of the changed cells of the second row (the id and the X range) and
    // of none other of it, and the fitted id column takes in the wider id.
    frame(table, { 1, 200, 3 });
    QVERIFY(!changes.isEmpty());
    QSet<int> reportedColumns;
    for (const QList<QVariant> &change : qAsConst(changes)) {
        const QModelIndex topLeft = change.at(0).toModelIndex();
        const QModelIndex bottomRight = change.at(1).toModelIndex();
        QVERIFY(topLeft.row() >= 1);
        if (topLeft.row() <= 1 && bottomRight.row() >= 1) {
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                reportedColumns.insert(column);
        }
    }
    QCOMPARE(reportedColumns, (QSet<int>{ 0, 3 }));
    QCOMPARE(idsOf(tracked), (QList<int>{ 1, 200, 3 }));
    QTRY_VERIFY(tracked->columnWidth(0) > narrow);

    // Ids replaced by ids as wide (and their colours): the fitted column
    // stays, and the screen shows the new ids.
    const int wide = tracked->columnWidth(0);
    settle();
    changes.clear();
    frame(table, { 7, 250, 4 });
    QVERIFY(!changes.isEmpty());
    QCOMPARE(idsOf(tracked), (QList<int>{ 7, 250, 4 }));
    settle();
    QCOMPARE(tracked->columnWidth(0), wide);
    QCOMPARE(onScreen(&table), table.grab().toImage());
    // One that is narrower lets the column narrow again.
    frame(table, { 7, 5, 4 });
    QVERIFY(!changes.isEmpty());
    QTRY_VERIFY(tracked->columnWidth(0) < wide);
    QTRY_COMPARE(onScreen(&table), table.grab().toImage());
}

namespace {

// A working table of four objects, sent again as the test changes them.
struct FourObjects
{
    explicit FourObjects(const QSize &size)
    {
        table.resize(size);
        makeWorking(table);
        for (uchar id = 0; id < 4; ++id)
            objects.append(object(id));
    }

    void send()
    {
        table.startFilling();
        for (const RoadObject &o : qAsConst(objects))
            table.addObject(o);
        table.finishFilling();
    }

    ObjectsTableWidget table{ nullptr };
    QList<RoadObject> objects;
};

} // namespace

void TestObjectsTableWidget::frameRepaintsItsChangedCellsOnly_data()
{
    QTest::addColumn<int>("changedRow");
    QTest::addColumn<double>("rangeX");
    QTest::addColumn<double>("rangeY");
    QTest::addColumn<QList<int>>("changedColumns");
    QTest::newRow("nothing") << 1 << 51.0 << 2.5 << QList<int>{};
    QTest::newRow("same text") << 1 << 51.001 << 2.5 << QList<int>{};
    QTest::newRow("X range") << 1 << 52.0 << 2.5 << QList<int>{ 3 };
    QTest::newRow("both ranges") << 2 << 60.0 << 3.0 << QList<int>{ 3, 4 };
}

void TestObjectsTableWidget::frameRepaintsItsChangedCellsOnly()
{
    QFETCH(int, changedRow);
    QFETCH(double, rangeX);
    QFETCH(double, rangeY);
    QFETCH(QList<int>, changedColumns);

    FourObjects four(QSize(700, 500));
    four.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&four.table));
    QTableWidget *tracked = four.table.objectsTable();
    four.send();
    PaintedRegion painted;
    painted.viewport = tracked->viewport();
    tracked->viewport()->installEventFilter(&painted);
    tracked->installEventFilter(&painted);
    // The rows laid out and painted, the view rests: no event at all.
    for (int pass = 0; pass < 20; ++pass) {
        painted.seen = 0;
        QCoreApplication::processEvents();
        if (painted.seen == 0)
            break;
    }
    QCOMPARE(painted.seen, 0);
    painted.events = 0;
    QCOMPARE(tracked->item(1, 3)->text(), QStringLiteral("51.00"));
    painted.region = QRegion();
    four.objects[changedRow].rangeX = rangeX;
    four.objects[changedRow].rangeY = rangeY;
    four.send();
    QCoreApplication::processEvents();
    // Each changed cell repaints, and nothing else does.
    QRegion cells;
    for (int column : qAsConst(changedColumns)) {
        const QRect cell = tracked->visualRect(tracked->model()->index(changedRow, column));
        QVERIFY((painted.region & cell) == QRegion(cell));
        cells += cell;
    }
    QVERIFY(painted.region.subtracted(cells).isEmpty());
    QCOMPARE(painted.events, changedColumns.isEmpty() ? 0 : 1);
    QCOMPARE(onScreen(&four.table), four.table.grab().toImage());
    QCOMPARE(tracked->item(changedRow, 3)->text(), DisplayTable::fixed(rangeX, 2));
    QCOMPARE(tracked->item(changedRow, 4)->text(), DisplayTable::fixed(rangeY, 2));
}

void TestObjectsTableWidget::cellsFollowEveryChange_data()
{
    QTest::addColumn<bool>("paintObjects");
    QTest::newRow("plain id cells") << false;
    QTest::newRow("coloured id cells") << true;
}

void TestObjectsTableWidget::cellsFollowEveryChange()
{
    QFETCH(bool, paintObjects);
    // Frames whose values change, repeat, come back, turn into -0 and NaN,
    // with rows coming and going: every cell shows the text of its object
    // in the last frame, whatever the frames before.
    ObjectsTableWidget table(nullptr);
    table.setPaintObjects(paintObjects);
    makeWorking(table);
    QTableWidget *tracked = table.objectsTable();
    QTableWidget *raw = table.rawObjectsTable();
    const QList<double> values{
        1.0, 1.0, 0.0, -0.0, 0.0, std::nan(""), 2.004, 2.001, -0.0001, 7.0
    };
    for (int frame = 0; frame < 40; ++frame) {
        const int objectCount = frame % 7 == 3 ? 1 : 5 + frame % 3;
        const QDateTime time = frame % 5 == 4 ? QDateTime() : kFrameTime.addMSecs(frame / 2 * 50);
        QList<RoadObject> objects;
        QList<RawRoadObject> rawPoints;
        for (int i = 0; i < objectCount; ++i) {
            const double v = values.at((frame + i) % values.size());
            RoadObject o(uchar((frame / 4 + i) % 30), v, -v, v * 10, 2.0 + v, v + 1, time);
            o.setLane(uchar((frame + i) % 3));
            objects.append(o);
            rawPoints.append(RawRoadObject(uchar(i), v, v + 3, v / 10, frame % 2 + i, time));
        }
        table.startFilling();
        for (const RoadObject &o : qAsConst(objects))
            table.addObject(o);
        for (const RawRoadObject &p : qAsConst(rawPoints))
            table.addRawObject(p);
        table.finishFilling();

        QCOMPARE(tracked->rowCount(), objects.size());
        QCOMPARE(raw->rowCount(), rawPoints.size());
        for (int row = 0; row < objects.size(); ++row) {
            const QStringList texts = ObjectsTableWidget::objectTexts(objects.at(row));
            for (int column = 0; column < texts.size(); ++column)
                QCOMPARE(tracked->item(row, column)->text(), texts.at(column));
            const quint8 entry = paintObjects ? objects.at(row).id : 0;
            QCOMPARE(tracked->item(row, 0)->background(), QBrush(objectColor(entry)));
            QCOMPARE(tracked->item(row, 0)->foreground(), QBrush(objectTextColor(entry)));
        }
        for (int row = 0; row < rawPoints.size(); ++row) {
            const QStringList texts = ObjectsTableWidget::rawObjectTexts(rawPoints.at(row));
            for (int column = 0; column < texts.size(); ++column)
                QCOMPARE(raw->item(row, column)->text(), texts.at(column));
        }
        if (frame == 20) {
            table.showRadarState(IVexor17Client::RadarNoMessages);
            makeWorking(table);
        }
    }
}

namespace {

constexpr int kManyObjects = 40;
constexpr int kManyRawPoints = 60;

// Frame `index` of moving objects and standing raw points whose amplitudes
// change, `objects` and `rawPoints` of them.
void movingFrame(ObjectsTableWidget &table, int index, int objects = kManyObjects,
                 int rawPoints = kManyRawPoints)
{
    const QDateTime time = kFrameTime.addMSecs(index * 50);
    table.startFilling();
    for (int i = 0; i < objects; ++i) {
        RoadObject o(uchar(i + index / 7), 3.0 + i, 0.1 * std::cos(index + i),
                     2.0 * i + 0.3 * index, -4.0 + 0.2 * std::sin(index + i), 4.0 + i % 3, time);
        o.setLane(uchar(i % 4));
        table.addObject(o);
    }
    for (int i = 0; i < rawPoints; ++i)
        table.addRawObject(RawRoadObject(uchar(i), -1.0, 20.0 + i, 5.0, 100 + i + index, time));
    table.finishFilling();
}

// Runs the events until the widgets rest.
// The frames and the operator's steps of a case, each followed by the
// window's pictures on screen and painted anew: "frame", "frame N M" (N objects, M raw points),
// "scroll T V" (table T, 0 tracked or 1 raw, scrolled to V), "resize W H",
// "hide", "show" (the panel), "mode M", "click R" (row R of the tracked
// table clicked in its middle), "font" (a large italic font).
QList<QImage> runSteps(bool fillsRowsOutOfView, const QStringList &steps)
{
    QList<QImage> pictures;
    ObjectsTableWidget table(nullptr);
    table.setFillsRowsOutOfView(fillsRowsOutOfView);
    table.setPaintObjects(true);
    table.resize(640, 420);
    makeWorking(table);
    table.show();
    if (!QTest::qWaitForWindowExposed(&table))
        return pictures;
    int index = 0;
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString &what = words.first();
        const int a = words.size() > 1 ? words.at(1).toInt() : 0;
        const int b = words.size() > 2 ? words.at(2).toInt() : 0;
        QTableWidget *tracked = table.objectsTable();
        if (what == QLatin1String("frame")) {
            if (words.size() > 2)
                movingFrame(table, ++index, a, b);
            else
                movingFrame(table, ++index);
        } else if (what == QLatin1String("scroll")) {
            QTableWidget *view = a == 0 ? tracked : table.rawObjectsTable();
            view->verticalScrollBar()->setValue(b);
        } else if (what == QLatin1String("resize")) {
            table.resize(a, b);
        } else if (what == QLatin1String("hide")) {
            table.hide();
        } else if (what == QLatin1String("show")) {
            table.show();
            if (!QTest::qWaitForWindowExposed(&table))
                return pictures;
        } else if (what == QLatin1String("mode")) {
            table.showObjectsMode(uchar(a));
        } else if (what == QLatin1String("font")) {
            table.setFont(QFont(QStringLiteral("DejaVu Serif"), 13, QFont::Bold, true));
        } else if (what == QLatin1String("click")) {
            const QRect cell = tracked->visualRect(tracked->model()->index(a, 3));
            QTest::mouseClick(tracked->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        }
        settle();
        if (table.isVisible()) {
            const QImage shown = onScreen(&table);
            // Nothing stale on screen: the window painted anew looks the same.
            pictures.append(shown);
            pictures.append(table.grab().toImage());
        }
    }
    return pictures;
}

} // namespace

void TestObjectsTableWidget::rowsInViewShowAsEveryRowFilled_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("focused");
    QTest::newRow("frames") << QStringList{ "frame", "frame", "frame" } << false;
    QTest::newRow("scrolled") << QStringList{
        "frame",      "frame",      "scroll 0 12", "frame",       "scroll 1 30", "frame",
        "scroll 0 3", "scroll 1 0", "frame",       "scroll 0 33", "frame"
    } << false;
    QTest::newRow("resized") << QStringList{ "frame",           "resize 640 800", "frame",
                                             "scroll 0 20",     "resize 500 300", "frame",
                                             "resize 900 1000", "frame" }
                             << false;
    QTest::newRow("hidden and shown")
            << QStringList{ "frame", "hide",        "frame", "frame", "show",
                            "frame", "scroll 1 40", "hide",  "frame", "show" }
            << false;
    QTest::newRow("objects mode") << QStringList{ "frame", "mode 1",      "frame",  "scroll 1 25",
                                                  "frame", "mode 0",      "frame",  "mode 2",
                                                  "frame", "scroll 0 10", "mode 1", "mode 2" }
                                  << false;
    QTest::newRow("selection") << QStringList{ "frame",       "click 2",    "frame",
                                               "scroll 0 20", "frame",      "click 3",
                                               "frame",       "scroll 0 0", "frame" }
                               << true;
    QTest::newRow("narrow, times elided")
            << QStringList{ "resize 380 420", "frame", "frame",          "frame",
                            "scroll 0 10",    "frame", "resize 640 420", "frame" }
            << false;
    QTest::newRow("large italic font")
            << QStringList{ "frame", "font", "frame", "frame", "scroll 0 10", "frame" } << false;
    QTest::newRow("rows come and go")
            << QStringList{ "frame",       "scroll 0 30", "scroll 1 50", "frame 12 20", "frame",
                            "scroll 0 35", "frame 38 57", "frame 3 0",   "frame" }
            << false;
}

void TestObjectsTableWidget::rowsInViewShowAsEveryRowFilled()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, focused);
    // Every picture on screen after every step, and the window painted anew,
    // are the ones of a table that fills all its rows with every frame.
    const QList<QImage> expected = runSteps(true, steps);
    const QList<QImage> pictures = runSteps(false, steps);
    QVERIFY(!expected.isEmpty());
    int shownSteps = 0;
    bool shown = true;
    for (const QString &step : qAsConst(steps)) {
        if (step == QLatin1String("hide") || step == QLatin1String("show"))
            shown = step == QLatin1String("show");
        shownSteps += shown;
    }
    QCOMPARE(expected.size(), 2 * shownSteps);
    QCOMPARE(pictures.size(), expected.size());
    for (int i = 0; i < pictures.size(); ++i)
        QVERIFY2(pictures.at(i) == expected.at(i), qPrintable(steps.at(i / 2)));
    // Nothing stale on screen: painted anew, the window looks the same. (A
    // focused view scrolls its current cell's focus frame with the cells.)
    for (int i = 0; !focused && i < pictures.size(); i += 2)
        QVERIFY2(pictures.at(i) == pictures.at(i + 1), qPrintable(steps.at(i / 2)));
}

namespace {

// Whether the rows of the view that show in its viewport have the rows,
// items and texts of the reference.
bool sameTextsInView(QTableWidget *view, QTableWidget *expected)
{
    if (view->rowCount() != expected->rowCount())
        return false;
    const int first = std::max(0, view->rowAt(0));
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = view->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < view->columnCount(); ++column) {
            const QTableWidgetItem *item = view->item(row, column);
            if (!item || item->text() != expected->item(row, column)->text())
                return false;
        }
    }
    return true;
}

} // namespace

// A frame sets the cells of the rows in view only: the view hears of no
// cell out of view, and a row out of view shows what it showed until it
// comes into view, scrolled or with rows gone, when it reads the last
// frame's texts.
void TestObjectsTableWidget::rowsOutOfViewWaitForTheView()
{
    ObjectsTableWidget table(nullptr);
    table.resize(640, 420);
    makeWorking(table);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTableWidget *tracked = table.objectsTable();
    QTableWidget *raw = table.rawObjectsTable();
    movingFrame(table, 1);
    settle();
    const int inView = tracked->rowAt(tracked->viewport()->height() - 1);
    QVERIFY(inView > 0 && inView < kManyObjects - 10);
    const int rawInView = raw->rowAt(raw->viewport()->height() - 1);
    QVERIFY(rawInView > 0 && rawInView < kManyRawPoints - 10);

    QSignalSpy changes(tracked->model(),
                       SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
    QSignalSpy rawChanges(raw->model(),
                          SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
    PaintedRegion painted;
    painted.viewport = tracked->viewport();
    tracked->viewport()->installEventFilter(&painted);
    movingFrame(table, 2);
    settle();
    tracked->viewport()->removeEventFilter(&painted);
    QVERIFY(!painted.region.isEmpty());
    QVERIFY(!changes.isEmpty());
    QVERIFY(!rawChanges.isEmpty());
    for (const QList<QVariant> &change : qAsConst(changes))
        QVERIFY(change.at(1).toModelIndex().row() <= inView);
    for (const QList<QVariant> &change : qAsConst(rawChanges))
        QVERIFY(change.at(1).toModelIndex().row() <= rawInView);
    // Rows never in view show nothing yet.
    QVERIFY(tracked->item(inView + 5, 7)->text().isEmpty());
    QVERIFY(raw->item(rawInView + 5, 5)->text().isEmpty());
    movingFrame(table, 3);
    settle();

    // In view, after scrolling, and with rows gone, every text is the one
    // of the last frame, as in a table that fills every row.
    const auto compareTexts = [tracked, raw](int index, int objects, int rawPoints) {
        ObjectsTableWidget reference(nullptr);
        makeWorking(reference);
        reference.setFillsRowsOutOfView(true);
        movingFrame(reference, index, objects, rawPoints);
        return sameTextsInView(tracked, reference.objectsTable())
                && sameTextsInView(raw, reference.rawObjectsTable());
    };
    QVERIFY(compareTexts(3, kManyObjects, kManyRawPoints));
    tracked->verticalScrollBar()->setValue(15);
    raw->verticalScrollBar()->setValue(40);
    QVERIFY(compareTexts(3, kManyObjects, kManyRawPoints));
    settle();
    movingFrame(table, 4);
    tracked->verticalScrollBar()->setValue(0);
    QVERIFY(compareTexts(4, kManyObjects, kManyRawPoints));
    tracked->verticalScrollBar()->setValue(tracked->verticalScrollBar()->maximum());
    QVERIFY(compareTexts(4, kManyObjects, kManyRawPoints));
    movingFrame(table, 5, 20, 30);
    settle();
    QVERIFY(compareTexts(5, 20, 30));
}

void TestObjectsTableWidget::rowsScrolledIntoViewPaintOnce()
{
    ObjectsTableWidget table(nullptr);
    table.resize(640, 420);
    makeWorking(table);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTableWidget *tracked = table.objectsTable();
    movingFrame(table, 1);
    movingFrame(table, 2);
    settle();
    PaintedRegion painted;
    painted.viewport = tracked->viewport();
    tracked->viewport()->installEventFilter(&painted);
    // The rows that come into view are filled as they paint, which asks
    // for no second repaint.
    tracked->verticalScrollBar()->setValue(17);
    settle();
    QCOMPARE(painted.events, 1);
    QCOMPARE(tracked->item(tracked->rowAt(0), 7)->text(),
             DisplayTable::timeText(kFrameTime.addMSecs(2 * 50)));
}

// Without its window on screen there is no view to go by: the rows of a
// table that would show are all filled, those of a table hidden by the
// objects mode once the mode shows it.
void TestObjectsTableWidget::panelOffScreenFillsEveryRow()
{
    ObjectsTableWidget table(nullptr);
    table.resize(640, 420);
    table.showRadarState(IVexor17Client::RadarWorking);
    table.showObjectsMode(0);
    movingFrame(table, 1);
    movingFrame(table, 2);
    ObjectsTableWidget reference(nullptr);
    makeWorking(reference);
    reference.setFillsRowsOutOfView(true);
    movingFrame(reference, 2);
    const auto sameTexts = [](QTableWidget *view, QTableWidget *expected) {
        if (view->rowCount() != expected->rowCount())
            return false;
        for (int row = 0; row < view->rowCount(); ++row) {
            for (int column = 0; column < view->columnCount(); ++column) {
                if (view->item(row, column)->text() != expected->item(row, column)->text())
                    return false;
            }
        }
        return true;
    };
    QVERIFY(sameTexts(table.objectsTable(), reference.objectsTable()));
    // The hidden raw table follows the rows, and fills them when shown.
    QCOMPARE(table.rawObjectsTable()->rowCount(), kManyRawPoints);
    QVERIFY(table.rawObjectsTable()->item(0, 5)->text().isEmpty());
    table.showObjectsMode(2);
    QVERIFY(sameTexts(table.rawObjectsTable(), reference.rawObjectsTable()));
    QVERIFY(sameTexts(table.objectsTable(), reference.objectsTable()));
}

namespace {

// Whether every row of the view, scrolled into view from the top to the
// end, shows the rows, items and texts of the reference.
bool sameTextsScrolledThrough(QTableWidget *view, QTableWidget *expected)
{
    const int value = view->verticalScrollBar()->value();
    bool same = true;
    for (int top = 0; same && top < view->rowCount();) {
        view->scrollTo(view->model()->index(top, 0), QAbstractItemView::PositionAtTop);
        same = sameTextsInView(view, expected);
        const int last = view->rowAt(view->viewport()->height() - 1);
        top = last < 0 ? view->rowCount() : std::max(top + 1, last);
    }
    view->verticalScrollBar()->setValue(value);
    return same;
}

} // namespace

void TestObjectsTableWidget::tableShownWithinALongerFrame_data()
{
    QTest::addColumn<int>("shownAfter");
    QTest::addColumn<bool>("byMode");
    for (bool byMode : { true, false }) {
        const char *how = byMode ? "by the objects mode" : "with the panel";
        // After all the frame's objects, after more than the last frame had,
        // after fewer.
        for (int shownAfter : { 40, 20, 3 })
            QTest::addRow("%s, after %d objects", how, shownAfter) << shownAfter << byMode;
    }
}

// The tracked table hidden after a short frame that follows a long one, and
// shown again while the next long frame is being filled: each row shows the
// frame's object, in view and once scrolled into view.
void TestObjectsTableWidget::tableShownWithinALongerFrame()
{
    QFETCH(int, shownAfter);
    QFETCH(bool, byMode);

    QWidget window;
    auto *table = new ObjectsTableWidget(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(table);
    window.resize(640, 420);
    makeWorking(*table);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget *tracked = table->objectsTable();
    movingFrame(*table, 1, kManyObjects, 0);
    settle();
    QVERIFY(tracked->rowAt(tracked->viewport()->height() - 1) < 12);
    movingFrame(*table, 2, 5, 0);
    settle();
    if (byMode)
        table->showObjectsMode(1);
    else
        table->hide();

    // Frame 3 as movingFrame makes it, the table shown within it.
    const QDateTime time = kFrameTime.addMSecs(3 * 50);
    table->startFilling();
    for (int i = 0; i < kManyObjects; ++i) {
        if (i == shownAfter) {
            if (byMode)
                table->showObjectsMode(2);
            else
                table->show();
        }
        RoadObject o(uchar(i + 3 / 7), 3.0 + i, 0.1 * std::cos(3 + i), 2.0 * i + 0.3 * 3,
                     -4.0 + 0.2 * std::sin(3 + i), 4.0 + i % 3, time);
        o.setLane(uchar(i % 4));
        table->addObject(o);
    }
    if (shownAfter == kManyObjects) {
        if (byMode)
            table->showObjectsMode(2);
        else
            table->show();
    }
    table->finishFilling();
    settle();
    QVERIFY(tracked->isVisible());
    tracked->scrollTo(tracked->model()->index(12, 0), QAbstractItemView::PositionAtTop);
    settle();
    QCOMPARE(tracked->rowAt(0), 12);
    tracked->viewport()->repaint();

    ObjectsTableWidget reference(nullptr);
    makeWorking(reference);
    reference.setFillsRowsOutOfView(true);
    movingFrame(reference, 3, kManyObjects, 0);
    QVERIFY(sameTextsScrolledThrough(tracked, reference.objectsTable()));
    // And the frames after it.
    movingFrame(*table, 4, kManyObjects, 0);
    settle();
    movingFrame(reference, 4, kManyObjects, 0);
    QVERIFY(sameTextsScrolledThrough(tracked, reference.objectsTable()));
}

void TestObjectsTableWidget::framesPaintAsTheWholeTable_data()
{
    // Steps of actions taken one after the other before the window paints:
    // "frame N M" (N objects, M raw points), "frames K" (K more frames),
    // "scroll T V" (table T, 0 tracked or 1 raw, scrolled to V), "resize W
    // H", "font" (a large italic font); each step followed by a look at the
    // screen.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("frames") << QStringList{ "frame 40 60", "frame 40 60", "frame 40 60" };
    QTest::newRow("many frames")
            << QStringList{ "frame 40 60", "frames 12", "frame 40 60", "frames 12" };
    QTest::newRow("columns resized")
            << QStringList{ "frame 40 60", "resize 700 420", "frame 40 60; resize 560 500",
                            "frame 40 60", "frame 40 60; resize 900 500; frames 1" };
    QTest::newRow("times elided")
            << QStringList{ "resize 380 420", "frame 40 60", "frame 40 60", "frames 3",
                            "frame 40 60; resize 640 420", "frame 40 60; resize 380 420" };
    QTest::newRow("font changed")
            << QStringList{ "frame 40 60", "frame 40 60; font", "frame 40 60", "font" };
    QTest::newRow("rows scrolled into view")
            << QStringList{ "frame 40 60", "scroll 0 14", "frame 40 60; scroll 1 35",
                            "frame 40 60", "scroll 0 2; frame 12 20", "frame 40 60" };
}

void TestObjectsTableWidget::framesPaintAsTheWholeTable()
{
    QFETCH(QStringList, steps);
    // After every step the screen shows what the window shows painted whole:
    // whichever part of it repainted.
    ObjectsTableWidget table(nullptr);
    table.setPaintObjects(true);
    table.resize(640, 420);
    makeWorking(table);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    int index = 0;
    int objects = kManyObjects;
    int rawPoints = kManyRawPoints;
    for (const QString &step : qAsConst(steps)) {
        for (const QString &action : step.split(QLatin1String("; "))) {
            const QStringList words = action.split(QLatin1Char(' '));
            const QString &what = words.first();
            const int a = words.size() > 1 ? words.at(1).toInt() : 0;
            const int b = words.size() > 2 ? words.at(2).toInt() : 0;
            if (what == QLatin1String("frame")) {
                objects = a;
                rawPoints = b;
                movingFrame(table, ++index, objects, rawPoints);
            } else if (what == QLatin1String("frames")) {
                for (int k = 0; k < a; ++k)
                    movingFrame(table, ++index, objects, rawPoints);
            } else if (what == QLatin1String("scroll")) {
                QTableWidget *view = a == 0 ? table.objectsTable() : table.rawObjectsTable();
                view->verticalScrollBar()->setValue(b);
            } else if (what == QLatin1String("resize")) {
                table.resize(a, b);
            } else if (what == QLatin1String("font")) {
                table.setFont(QFont(QStringLiteral("DejaVu Serif"), 13, QFont::Bold, true));
            }
        }
        settle();
        QVERIFY2(onScreen(&table) == table.grab().toImage(), qPrintable(step));
    }
}

QTEST_MAIN(TestObjectsTableWidget)
#include "tst_objectstablewidget.moc"
