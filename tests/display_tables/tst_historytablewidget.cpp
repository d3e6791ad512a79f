/*
 * Qt Test cases for HistoryTableWidget. They feed it synthetic frames through the startFilling,
 * setFrameDateTimeUtc, addObject and finishFilling sequence, then read its inner table back. The
 * checks cover grouping rows by id, the row cap, following the last row, pause and clear, id cell
 * colours, text export, error boxes, and hide or close handling. The helper frame() advances the
 * shared counter m_frame, so each frame is stamped 50 ms after the previous one. cleanup() fails
 * any test after which ConnectWarnings has recorded something.
 */
#include "connectwarnings.h"
#include "filesizelimit.h"
#include "historytablewidget.h"
#include "modalanswerer.h"
#include "objectpalettes.h"

#include <QDir>
#include <QFile>
#include <QHideEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixed UTC base for every frame time. Expected "Updated" texts are built from it and converted
// with toLocalTime, because the table shows local time.
const QDateTime kStart = QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);
// Spacing between consecutive frames, and also the unit of Measurement::age.
constexpr int kFrameMs = 50;

// One object as a test lists it in a frame. {3} is id 3 measured in this frame, and {3, 1} is id 3
// measured one frame earlier.
struct Measurement
{
    quint8 id;
    // Frames back from the current one; 0 is a measurement of this frame.
    int age = 0;
};

} // namespace

// Lets QTest::addColumn hold QList<QList<Measurement>> in the grouping data rows.
Q_DECLARE_METATYPE(Measurement)

namespace {

QTableWidget *tableOf(HistoryTableWidget &window)
{
    return window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
}

// Reads one column top to bottom. A row with no item yields an empty string, so positions still
// line up with the expected list.
QStringList column(HistoryTableWidget &window, int index)
{
    QTableWidget *table = tableOf(window);
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, index) ? table->item(row, index)->text() : QString());
    return texts;
}

// An empty string maps to an empty list, because QString::split would return one empty element and
// could never equal a table with no rows.
QStringList split(const QString &ids)
{
    return ids.isEmpty() ? QStringList() : ids.split(QLatin1Char(' '));
}

} // namespace

class TestHistoryTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startsPausedAndEmpty();
    void grouping_data();
    void grouping();
    void keepsAtMostThousandRows();
    void followsTheTailOnlyFromTheLastRow();
    void pauseStopsRecording();
    void idCellColours_data();
    void idCellColours();
    void exportWritesTheTable();
    void secondExportInTheSameSecondGetsASuffix();
    void failedExportIsReported();
    void refusedWriteLeavesNoExport_data();
    void refusedWriteLeavesNoExport();
    void minimisingKeepsTheHistory();

private:
    void frame(HistoryTableWidget &window, const QList<Measurement> &objects);
    // Never reset. QTEST_MAIN makes a single test object, so frame times keep rising across all
    // test functions.
    int m_frame = 0;
};

void TestHistoryTableWidget::initTestCase()
{
    ConnectWarnings::install();
}

void TestHistoryTableWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

// Frame n is stamped kStart + n × 50 ms; for example, the fourth call ever gives 10:00:00.200 UTC.
// The X range 20 + m_frame makes each frame's values differ.
void TestHistoryTableWidget::frame(HistoryTableWidget &window, const QList<Measurement> &objects)
{
    ++m_frame;
    const QDateTime time = kStart.addMSecs(qint64(m_frame) * kFrameMs);
    window.startFilling();
    window.setFrameDateTimeUtc(time);
    for (const Measurement &m : objects) {
        // The measurement time is the frame time minus age × 50 ms, so age 1 reproduces the
        // previous frame's timestamp exactly.
        RoadObject object(m.id, 10.0, 0.5, 20.0 + m_frame, -1.75, 4.5,
                          time.addMSecs(-qint64(m.age) * kFrameMs));
        object.setLane(1);
        window.addObject(object);
    }
    window.finishFilling();
}

// A window that was never shown starts paused. A frame then adds no rows, though the eight columns
// already exist.
void TestHistoryTableWidget::startsPausedAndEmpty()
{
    HistoryTableWidget window(nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("HistoryTableWidget"));
    QCOMPARE(window.minimumSize(), QSize(720, 400));
    QVERIFY(window.isPaused());
    frame(window, { { 3 } });
    QCOMPARE(tableOf(window)->rowCount(), 0);
    QCOMPARE(tableOf(window)->columnCount(), 8);
    auto *pause = window.findChild<QPushButton *>(QStringLiteral("pauseWorkButton"));
    QVERIFY(pause->isCheckable());
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
}

void TestHistoryTableWidget::grouping_data()
{
    QTest::addColumn<QList<QList<Measurement>>>("frames");
    QTest::addColumn<QString>("ids");

    // Rows are kept together by id rather than in arrival order, so three frames of 3 and 7 give
    // three 3s followed by three 7s.
    QTest::newRow("each object keeps its group")
            << QList<QList<Measurement>>{ { { 3 }, { 7 } }, { { 3 }, { 7 } }, { { 3 }, { 7 } } }
            << "3 3 3 7 7 7";
    // Object 3 in frame two carries frame one's timestamp. It repeats that measurement, so it adds
    // no row, yet its group stays open for frame three.
    QTest::newRow("a repetition from the cache adds no row but keeps the group")
            << QList<QList<Measurement>>{ { { 3 }, { 7 } }, { { 3, 1 }, { 7 } }, { { 3 }, { 7 } } }
            << "3 3 7 7 7";
    // Object 3 is absent from frame two, which closes its group. When it returns in frame three,
    // its row goes after the 7s.
    QTest::newRow("a gap starts a new group at the end")
            << QList<QList<Measurement>>{ { { 3 }, { 7 } }, { { 7 } }, { { 3 }, { 7 } } }
            << "3 7 7 7 3";
}

void TestHistoryTableWidget::grouping()
{
    QFETCH(QList<QList<Measurement>>, frames);
    QFETCH(QString, ids);

    HistoryTableWidget window(nullptr);
    window.show();
    // Showing the window is what starts the recording.
    QVERIFY(!window.isPaused());
    for (const QList<Measurement> &objects : frames)
        frame(window, objects);
    QCOMPARE(column(window, 0), split(ids));
}

void TestHistoryTableWidget::keepsAtMostThousandRows()
{
    HistoryTableWidget window(nullptr);
    window.show();
    // 999 frames of object 1 make one group of 999 rows.
    for (int i = 0; i < HistoryTableWidget::kMaxRows - 1; ++i)
        frame(window, { { 1 } });
    QCOMPARE(tableOf(window)->rowCount(), 999);
    // 1001 rows: the first goes, and both groups move up by one.
    frame(window, { { 1 }, { 2 } });
    QCOMPARE(tableOf(window)->rowCount(), 1000);
    // 1002 rows would exist, so two more leave the top. The last four rows are 1, 1, 2, 2, with
    // 1's group ending at row 997.
    frame(window, { { 1 }, { 2 } });
    QCOMPARE(tableOf(window)->rowCount(), 1000);
    const QStringList ids = column(window, 0);
    QCOMPARE(ids.mid(996), (QStringList{ "1", "1", "2", "2" }));
    // The newest measurement of 1 is the last row of its group.
    const QString newest = kStart.addMSecs(qint64(m_frame) * kFrameMs)
                                   .toLocalTime()
                                   .toString(QStringLiteral("hh:mm:ss.zzz"));
    // Column 7 is "Updated". Row 997 ends 1's group and row 999 ends 2's group, and both were
    // measured in the final frame, so both show its time.
    QCOMPARE(column(window, 7).at(997), newest);
    QCOMPARE(column(window, 7).at(999), newest);
}

// The current row tracks new rows only while it sits on the last row. After moving to row 0, a
// third row is added but the selection stays put.
void TestHistoryTableWidget::followsTheTailOnlyFromTheLastRow()
{
    HistoryTableWidget window(nullptr);
    window.show();
    QTableWidget *table = tableOf(window);
    frame(window, { { 1 } });
    QCOMPARE(table->currentRow(), 0);
    frame(window, { { 1 } });
    QCOMPARE(table->currentRow(), 1);

    table->setCurrentCell(0, 0);
    frame(window, { { 1 } });
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->currentRow(), 0);
}

// The pause button toggles between "Pause" and "Continue", and frames that arrive while paused are
// dropped.
void TestHistoryTableWidget::pauseStopsRecording()
{
    HistoryTableWidget window(nullptr);
    window.show();
    auto *pause = window.findChild<QPushButton *>(QStringLiteral("pauseWorkButton"));
    frame(window, { { 3 }, { 7 } });
    pause->click();
    QVERIFY(window.isPaused());
    QCOMPARE(pause->text(), QStringLiteral("Continue"));
    frame(window, { { 3 }, { 7 } });
    QCOMPARE(column(window, 0), (QStringList{ "3", "7" }));

    // Going on starts new groups at the end.
    pause->click();
    QVERIFY(!window.isPaused());
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    frame(window, { { 3 }, { 7 } });
    QCOMPARE(column(window, 0), (QStringList{ "3", "7", "3", "7" }));

    // The clear button empties the table.
    window.findChild<QPushButton *>(QStringLiteral("clearTableButton"))->click();
    QCOMPARE(tableOf(window)->rowCount(), 0);
}

void TestHistoryTableWidget::idCellColours_data()
{
    QTest::addColumn<bool>("paintObjects");
    QTest::addColumn<int>("paletteIndex");
    // With painting on, the id cell takes the palette colours of id 7. With painting off, every id
    // uses palette index 0.
    QTest::newRow("painted by id") << true << 7;
    QTest::newRow("all alike") << false << 0;
}

void TestHistoryTableWidget::idCellColours()
{
    QFETCH(bool, paintObjects);
    QFETCH(int, paletteIndex);

    HistoryTableWidget window(nullptr);
    window.setPaintObjects(paintObjects);
    window.show();
    frame(window, { { 7 } });
    const QTableWidgetItem *item = tableOf(window)->item(0, 0);
    QCOMPARE(item->background().color(), objectColor(quint8(paletteIndex)));
    QCOMPARE(item->foreground().color(), objectTextColor(quint8(paletteIndex)));
    // Id cells are read-only and centred, while other cells are left-aligned.
    QVERIFY(!(item->flags() & Qt::ItemIsEditable));
    QCOMPARE(item->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(tableOf(window)->item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

void TestHistoryTableWidget::exportWritesTheTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // "deep/history" does not exist yet, so the export has to create both folder levels.
    const QString folder = dir.filePath(QStringLiteral("deep/history"));
    HistoryTableWidget window(nullptr);
    window.setExportFolder(folder);
    window.show();

    const QDateTime time = kStart.addMSecs(123);
    window.startFilling();
    window.setFrameDateTimeUtc(time);
    // The arguments map to the exported columns: 13.9 m/s × 3.6 = 50.04, printed as 50.0 km/h, and
    // -1.0 m/s becomes -3.6 km/h. Ranges print to two decimals and length to one.
    RoadObject object(5, 13.9, -1.0, 12.5, 1.25, 4.5, time);
    object.setLane(2);
    window.addObject(object);
    window.finishFilling();

    window.findChild<QPushButton *>(QStringLiteral("saveToFileButton"))->click();
    const QString fileName = window.lastExportFileName();
    QVERIFY(!fileName.isEmpty());
    QCOMPARE(QFileInfo(fileName).absolutePath(), QFileInfo(folder).absoluteFilePath());
    // The file is named after the export time as yyyy-MM-dd_hh-mm-ss.txt.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.txt$"))
                    .match(QFileInfo(fileName).fileName())
                    .hasMatch());

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray localTime =
            time.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
    // Columns are pipe-separated and right-aligned in fixed widths. Lines end in CRLF, with the
    // header first and then one line per row.
    const QByteArray expected =
            "| id |  X speed, km/h |  Y speed, km/h |     X range, m |     Y range, m |"
            "      Length, m |           Lane |        Updated |\r\n"
            "|  5 |           50.0 |           -3.6 |          12.50 |           1.25 |"
            "            4.5 |              2 |   "
            + localTime + " |\r\n";
    QCOMPARE(file.readAll(), expected);
}

void TestHistoryTableWidget::secondExportInTheSameSecondGetsASuffix()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Earlier exports of this second and of the next one: neither may be
    // overwritten.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    for (int second = 0; second < 2; ++second) {
        const QString name =
                dir.filePath(now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"))
                             + QStringLiteral(".txt"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
        earlier.append(name);
    }

    HistoryTableWidget window(nullptr);
    window.setExportFolder(dir.path());
    // The window is never shown, so it stays paused and empty. The slot is called directly.
    window.on_saveToFileButton_clicked();
    const QString written = window.lastExportFileName();
    QVERIFY2(written.endsWith(QStringLiteral("_2.txt")), qPrintable(written));
    for (const QString &name : qAsConst(earlier)) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier"));
    }
    // An empty table writes the header line only.
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QCOMPARE(text.count('\n'), 1);
    QVERIFY(text.startsWith("| id |"));
    QVERIFY(text.endsWith("|\r\n"));
}

void TestHistoryTableWidget::failedExportIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file where the folder should be: the folder cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    HistoryTableWidget window(nullptr);
    window.setExportFolder(dir.filePath(QStringLiteral("blocked/<b>history</b>")));
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    // Records the message box and closes it so the test does not hang on a modal dialog.
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
        }
        modal->close();
    });
    window.on_saveToFileButton_clicked();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(title, QStringLiteral("Error"));
    // Plain text makes the folder name's tags show literally rather than render as bold.
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(text.contains(QStringLiteral("<b>history</b>")), qPrintable(text));
    QVERIFY(window.lastExportFileName().isEmpty());
}

void TestHistoryTableWidget::refusedWriteLeavesNoExport_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("limit");

    // A short export waits in the file's buffer until the commit writes it out; a full table
    // is refused part of the way through.
    QTest::newRow("the last block is refused") << 4 << 300;
    QTest::newRow("a full table is cut short") << 100 << 20000;
}

void TestHistoryTableWidget::refusedWriteLeavesNoExport()
{
    QFETCH(int, frames);
    QFETCH(int, limit);
    // Outside the child, the test reruns itself through runInChild and passes or fails on the
    // child's result, with the child's log as the message. Everything below runs only in the
    // child.
    if (!FileSizeLimit::isChild()) {
        QString log;
        QVERIFY2(FileSizeLimit::runInChild(&log), qPrintable(log));
        return;
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    HistoryTableWidget window(nullptr);
    window.setExportFolder(dir.path());
    window.show();
    const QList<Measurement> objects{ { 1 }, { 2 }, { 3 }, { 4 }, { 5 },
                                      { 6 }, { 7 }, { 8 }, { 9 }, { 10 } };
    for (int i = 0; i < frames; ++i)
        frame(window, objects);
    QCOMPARE(tableOf(window)->rowCount(), frames * objects.size());

    MessageBoxAnswerer answerer;
    {
        // The limit applies only inside this block, so the export click is the only write made
        // under it.
        FileSizeLimit fileSizeLimit(limit);
        QVERIFY(fileSizeLimit.isActive());
        window.findChild<QPushButton *>(QStringLiteral("saveToFileButton"))->click();
    }
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.last().icon, QMessageBox::Warning);
    QCOMPARE(answerer.last().title, QStringLiteral("Error"));
    QCOMPARE(answerer.last().textFormat, Qt::PlainText);
    // The error text has to carry the reason the write was refused.
    QVERIFY2(answerer.last().text.contains(FileSizeLimit::reason()),
             qPrintable(answerer.last().text));
    QVERIFY(window.lastExportFileName().isEmpty());
    // Neither a short export under its final name nor a temporary file is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestHistoryTableWidget::minimisingKeepsTheHistory()
{
    HistoryTableWidget window(nullptr);
    window.show();
    frame(window, { { 3 } });

    // What the window system sends when the window is minimised.
    QHideEvent minimised;
    // Marks the event as one that came from the window system, as minimising does.
    QSpontaneKeyEvent::setSpontaneous(&minimised);
    // QWidget::event is protected, so the call goes through the public QObject::event, which still
    // dispatches to the widget's override.
    static_cast<QObject &>(window).event(&minimised);
    QVERIFY(minimised.spontaneous());
    QCOMPARE(tableOf(window)->rowCount(), 1);
    QVERIFY(!window.isPaused());
    frame(window, { { 3 } });
    QCOMPARE(tableOf(window)->rowCount(), 2);

    // Closing it discards the history and stops the recording.
    window.close();
    QCOMPARE(tableOf(window)->rowCount(), 0);
    QVERIFY(window.isPaused());
    frame(window, { { 3 } });
    QCOMPARE(tableOf(window)->rowCount(), 0);
}

// Creates the application and runs every slot on one TestHistoryTableWidget. The .moc include is
// needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestHistoryTableWidget)
#include "tst_historytablewidget.moc"
