// The objects table looks exactly like a plain QTableWidget of the same
// set-up filled afresh with the frame's texts, and the screen shows what it
// paints, under the Fusion and the Windows style: after every frame of every
// road scene, after the operator selects an object, scrolls, resizes, hides
// and shows the tables, and with rows of ids of other widths coming into and
// going out of view.

#include "connectwarnings.h"
#include "displaytable.h"
#include "imagedifference.h"
#include "objectpalettes.h"
#include "objectstablewidget.h"
#include "roadscene.h"
#include "scenefeed.h"
#include "styleinuse.h"

#include "ivexor17client.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QFont>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int kFrames = 64;

void settle()
{
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
}

// A row of a table as it is to show: its texts and its id cell's palette
// entry.
struct RowTexts
{
    QStringList texts;
    quint8 entry = 0;
};

template <typename Object>
QVector<RowTexts> rowsOf(const QVector<Object> &objects, bool paintObjects,
                         QStringList (*texts)(const Object &))
{
    QVector<RowTexts> rows;
    for (const Object &object : objects)
        rows.append(RowTexts{ texts(object), quint8(paintObjects ? object.id : 0) });
    return rows;
}

// The widget painted afresh, in one format for a top-level widget and a
// child.
QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A plain QTableWidget with the set-up of `shown` (its columns, headers,
// selection mode, focus policy, size and font, its texts shaped), scrolled
// as `shown` is, then filled afresh with the rows' texts and id colours and
// the selected row selected, as its picture.
QImage plainPicture(QTableWidget *shown, const QVector<RowTexts> &rows, int selectedRow,
                    QString *failure)
{
    QTableWidget plain;
    plain.setFont(shown->font());
    plain.setColumnCount(shown->columnCount());
    QStringList headers;
    for (int column = 0; column < shown->columnCount(); ++column)
        headers.append(shown->horizontalHeaderItem(column)->text());
    plain.setHorizontalHeaderLabels(headers);
    DisplayTable::setUp(&plain);
    // Texts shaped as in any other widget: the cells, whose font asks for no
    // shaping, are to look the same.
    QFont shaped = shown->font();
    shaped.setStyleStrategy(QFont::PreferDefault);
    plain.setFont(shaped);
    plain.setSelectionMode(shown->selectionMode());
    plain.setFocusPolicy(shown->focusPolicy());
    plain.setRowCount(rows.size());
    plain.resize(shown->size());
    plain.setAttribute(Qt::WA_DontShowOnScreen);
    plain.show();
    settle();
    plain.verticalScrollBar()->setValue(shown->verticalScrollBar()->value());
    if (plain.verticalScrollBar()->value() != shown->verticalScrollBar()->value()) {
        *failure = QStringLiteral("the plain table does not scroll as the table");
        return QImage();
    }
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < plain.columnCount(); ++column) {
            QTableWidgetItem *item = DisplayTable::newItem(column);
            item->setText(rows.at(row).texts.at(column));
            if (column == 0) {
                item->setBackground(objectColor(rows.at(row).entry));
                item->setForeground(objectTextColor(rows.at(row).entry));
            }
            plain.setItem(row, column, item);
        }
    }
    if (selectedRow >= 0) {
        // Selected where the table is scrolled to, not where the plain table
        // would scroll to show its new current row.
        plain.selectRow(selectedRow);
        plain.verticalScrollBar()->setValue(shown->verticalScrollBar()->value());
    }
    settle();
    return picture(&plain);
}

// What the window shows on screen at the widget: the pixels painted so far.
QImage onScreen(QWidget *widget)
{
    QWidget *window = widget->window();
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    return shown.copy(QRect(widget->mapTo(window, QPoint()), widget->size()))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The row of the selected object among the rows, -1 for none.
int rowOfId(const QVector<RowTexts> &rows, int id)
{
    for (int row = 0; id >= 0 && row < rows.size(); ++row) {
        if (rows.at(row).texts.value(0) == QString::number(id))
            return row;
    }
    return -1;
}

// Empty when the table, painted afresh and on screen, looks like a plain
// table of the rows with the selected row (-1 for none); else what differs.
QString sameAsPlain(QTableWidget *table, const QVector<RowTexts> &rows, int selectedRow = -1)
{
    QString failure;
    const QImage expected = plainPicture(table, rows, selectedRow, &failure);
    if (!failure.isEmpty())
        return QStringLiteral(": ") + failure;
    const QImage painted = picture(table);
    if (painted != expected)
        return QStringLiteral(": ") + imageDifference(painted, expected);
    const QImage screen = onScreen(table);
    if (screen != painted)
        return QStringLiteral(" on screen: ") + imageDifference(screen, painted);
    return QString();
}

// The panel in a window, as the main window holds it, shown with both
// tables, without a focus frame on a current cell (which a plain table out
// of focus would not draw: the frames' texts are what is compared).
struct ShownPanel
{
    ShownPanel()
    {
        auto *layout = new QVBoxLayout(&window);
        panel = new ObjectsTableWidget(&window);
        layout->addWidget(panel);
        panel->setPaintObjects(true);
        window.resize(640, 420);
        panel->showRadarState(IVexor17Client::RadarWorking);
        panel->showObjectsMode(2);
        tracked = panel->objectsTable();
        raw = panel->rawObjectsTable();
        for (QTableWidget *table : { tracked, raw }) {
            table->clearFocus();
            table->setFocusPolicy(Qt::NoFocus);
        }
        window.show();
    }

    QWidget window;
    ObjectsTableWidget *panel = nullptr;
    QTableWidget *tracked = nullptr;
    QTableWidget *raw = nullptr;
};

} // namespace

class TestObjectsTablePlain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void scenesShowAsPlainTables_data();
    void scenesShowAsPlainTables();
    void idColumnFitsTheRowsInView_data();
    void idColumnFitsTheRowsInView();
};

void TestObjectsTablePlain::initTestCase()
{
    ConnectWarnings::install();
}

void TestObjectsTablePlain::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestObjectsTablePlain::scenesShowAsPlainTables_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("scene");
    const QStringList scenes = RoadScene::names();
    QVERIFY(!scenes.isEmpty());
    for (const char *style : { "Fusion", "Windows" }) {
        for (const QString &scene : scenes)
            QTest::addRow("%s, %s", style, qPrintable(scene))
                    << QString::fromLatin1(style) << scene;
    }
}

void TestObjectsTablePlain::scenesShowAsPlainTables()
{
    QFETCH(QString, style);
    QFETCH(QString, scene);
    const StyleInUse styleInUse(style);
    QCOMPARE(QApplication::style()->objectName(), style.toLower());
    RoadScene::Kind kind = RoadScene::Kind::Normal;
    QVERIFY(RoadScene::kindOf(scene, &kind));

    ShownPanel shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    ObjectsTableWidget *panel = shown.panel;
    QTableWidget *tracked = shown.tracked;
    QTableWidget *raw = shown.raw;

    // The operator's steps, taken before the frame of their number: an
    // object selected by a click on its row, rows scrolled into view, the
    // tables grown, shrunk (the times elided), hidden and shown again with
    // the panel and by the objects mode.
    const QMap<int, QString> steps{
        { 6, "select 1" },
        { 12, "scroll tracked middle" },
        { 16, "scroll raw end" },
        { 20, "resize 640 760" },
        { 24, "scroll tracked end" },
        { 28, "resize 420 420" },
        { 30, "select 2" },
        { 32, "hide" },
        { 36, "show" },
        { 40, "mode 1" },
        { 44, "scroll raw top" },
        { 46, "mode 2" },
        { 50, "resize 900 300" },
        { 54, "scroll tracked top" },
        { 58, "scroll raw middle" },
        { 60, "resize 640 420" },
    };
    SceneFeed feed(kind);
    QVector<RowTexts> trackedRows;
    QVector<RowTexts> rawRows;
    int compared = 0;
    int selectedCompared = 0;
    const auto compare = [&](const QString &where) {
        for (QTableWidget *table : { tracked, raw }) {
            if (!table->isVisible())
                continue;
            const int selectedRow =
                    table == tracked ? rowOfId(trackedRows, panel->selectedObjectId()) : -1;
            selectedCompared += selectedRow >= 0;
            const QString failure = sameAsPlain(table, table == tracked ? trackedRows : rawRows,
                                                selectedRow);
            if (!failure.isEmpty())
                return QStringLiteral("%1, %2 table")
                               .arg(where, table == tracked ? "tracked" : "raw")
                        + failure;
            ++compared;
        }
        return QString();
    };
    for (int frame = 0; frame < kFrames; ++frame) {
        const QString step = steps.value(frame);
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("scroll")) {
            QScrollBar *bar =
                    (words.at(1) == QLatin1String("tracked") ? tracked : raw)->verticalScrollBar();
            bar->setValue(words.at(2) == QLatin1String("top")           ? 0
                                  : words.at(2) == QLatin1String("end") ? bar->maximum()
                                                                        : bar->maximum() / 2);
        } else if (words.first() == QLatin1String("resize")) {
            shown.window.resize(words.at(1).toInt(), words.at(2).toInt());
        } else if (step == QLatin1String("hide")) {
            panel->hide();
        } else if (step == QLatin1String("show")) {
            panel->show();
        } else if (words.first() == QLatin1String("mode")) {
            panel->showObjectsMode(uchar(words.at(1).toInt()));
        } else if (words.first() == QLatin1String("select")) {
            const int row = words.at(1).toInt();
            if (row < tracked->rowCount())
                QTest::mouseClick(tracked->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  tracked->visualItemRect(tracked->item(row, 1)).center());
        }
        if (!step.isEmpty()) {
            settle();
            QCOMPARE(panel->isVisible(), step != QLatin1String("hide"));
            const QString failure =
                    compare(QStringLiteral("before frame %1, %2").arg(frame).arg(step));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }

        feed.next();
        panel->startFilling();
        for (const RoadObject &object : feed.objects())
            panel->addObject(object);
        for (const RawRoadObject &point : feed.rawPoints())
            panel->addRawObject(point);
        panel->finishFilling();
        settle();
        trackedRows = rowsOf(feed.objects(), true, &ObjectsTableWidget::objectTexts);
        // A frame without raw points leaves the raw table as it was.
        if (!feed.rawPoints().isEmpty())
            rawRows = rowsOf(feed.rawPoints(), true, &ObjectsTableWidget::rawObjectTexts);
        const QString failure = compare(QStringLiteral("frame %1").arg(frame));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // Both tables after most frames and steps, a selected object in many
    // of them.
    QVERIFY(compared > kFrames);
    if (scene != QLatin1String("normal"))
        QVERIFY(selectedCompared > kFrames / 4);
}

void TestObjectsTablePlain::idColumnFitsTheRowsInView_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
    QTest::newRow("Windows") << QStringLiteral("Windows");
}

// Raw points of one-, two- and three-digit ids, whose rows come into view
// and go out of it with their id cells as they were: the fitted id column
// follows the rows in view as a plain table's does.
void TestObjectsTablePlain::idColumnFitsTheRowsInView()
{
    QFETCH(QString, style);
    const StyleInUse styleInUse(style);
    ShownPanel shown;
    shown.panel->showObjectsMode(1);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QTableWidget *raw = shown.raw;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    QVector<RowTexts> rows;
    // Frame `index` with the points of the ids, standing but for their amplitudes.
    const auto frame = [&](const QVector<int> &ids, int index) {
        QVector<RawRoadObject> points;
        for (int id : ids)
            points.append(RawRoadObject(uchar(id), -1.0, 20.0 + id, 0.1, 100 + index,
                                        time.addMSecs(50 * index)));
        shown.panel->startFilling();
        for (const RawRoadObject &point : qAsConst(points))
            shown.panel->addRawObject(point);
        shown.panel->finishFilling();
        rows = rowsOf(points, true, &ObjectsTableWidget::rawObjectTexts);
        settle();
    };
    QVector<int> ids;
    for (int id = 0; id < 128; ++id)
        ids.append(id);
    const auto scroll = [&](int value) {
        raw->verticalScrollBar()->setValue(value);
        settle();
    };
    frame(ids, 1);
    QVERIFY(sameAsPlain(raw, rows).isEmpty());
    // The wide ids come into view, and go out of it again.
    scroll(raw->verticalScrollBar()->maximum());
    QString failure = sameAsPlain(raw, rows);
    QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("at the end") + failure));
    frame(ids, 2);
    scroll(0);
    failure = sameAsPlain(raw, rows);
    QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("back at the top") + failure));
    // A wide id in view at the end of a short table, then its row gone.
    const int inView = raw->rowAt(raw->viewport()->height() - 1);
    QVERIFY(inView > 3);
    QVector<int> shortIds = ids.mid(0, inView);
    shortIds.append(125);
    frame(shortIds, 3);
    failure = sameAsPlain(raw, rows);
    QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("a wide id in view") + failure));
    frame(shortIds.mid(0, inView), 4);
    failure = sameAsPlain(raw, rows);
    QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("its row gone") + failure));
}

QTEST_MAIN(TestObjectsTablePlain)
#include "tst_objectstableplain.moc"
