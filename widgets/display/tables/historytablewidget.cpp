/*
 * Shows a per-object measurement history in a table with clear, pause and save buttons. Each frame
 * runs startFilling, setFrameDateTimeUtc, addObject for each object, then finishFilling.
 * m_lastRowById maps each id still tracked without a gap to the last row of its group, so a new
 * measurement goes right below that row. m_frameIds lists every id seen in the frame, so ids that
 * are missing can end their groups. m_paused gates every filling slot and is set by the pause
 * button, showEvent and hideEvent, so nothing records while the window is closed.
 */
#include "historytablewidget.h"

#include "commitwholefile.h"
#include "displaytable.h"
#include "objectpalettes.h"
#include "speedunits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace {

constexpr int kMinWidth = 720;
constexpr int kMinHeight = 400;
constexpr int kSpacing = 8;
constexpr int kMargin = 8;
constexpr int kIdFieldWidth = 2;
constexpr int kFieldWidth = 14;
// A second export within the same second is named with "_2" first, then "_3", and so on.
constexpr int kFirstDuplicateSuffix = 2;

// CR LF is written explicitly, because the file is assembled as raw bytes and no text-mode
// conversion applies.
const char kLineEnd[] = "\r\n";

QSpacerItem *expandingSpacer()
{
    // The two spacers placed around the pause button split the free space evenly, so it stays
    // centred between the clear and save buttons.
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

HistoryTableWidget::HistoryTableWidget(QWidget *parent)
    : StandaloneWidget(parent)
{
    // A name already set by the caller is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("HistoryTableWidget"));
    setMinimumSize(kMinWidth, kMinHeight);

    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("historyTableWidgetLayout"));
    m_layout->setSpacing(kSpacing);
    m_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_layout->addWidget(m_table);

    m_buttonsLayout = new QHBoxLayout();
    m_buttonsLayout->setObjectName(QStringLiteral("buttonsLayout"));
    m_buttonsLayout->setSpacing(kSpacing);
    m_clearTableButton = new QPushButton(tr("Clear history"), this);
    m_clearTableButton->setObjectName(QStringLiteral("clearTableButton"));
    m_pauseWorkButton = new QPushButton(tr("Pause"), this);
    m_pauseWorkButton->setObjectName(QStringLiteral("pauseWorkButton"));
    m_pauseWorkButton->setCheckable(true);
    m_saveToFileButton = new QPushButton(tr("Save to file"), this);
    m_saveToFileButton->setObjectName(QStringLiteral("saveToFileButton"));
    m_buttonsLayout->addWidget(m_clearTableButton);
    m_buttonsLayout->addItem(expandingSpacer());
    m_buttonsLayout->addWidget(m_pauseWorkButton);
    m_buttonsLayout->addItem(expandingSpacer());
    m_buttonsLayout->addWidget(m_saveToFileButton);
    m_layout->addLayout(m_buttonsLayout);

    m_table->setColumnCount(kColumnCount);
    m_table->setHorizontalHeaderLabels(
            QStringList{ tr("id"), tr("X speed, km/h"), tr("Y speed, km/h"), tr("X range, m"),
                         tr("Y range, m"), tr("Length, m"), tr("Lane"), tr("Updated") });
    DisplayTable::setUp(m_table);

    // This wires the on_<objectName>_<signal> slots, so the buttons' object names set above must
    // match the slot names.
    QMetaObject::connectSlotsByName(this);
}

HistoryTableWidget::~HistoryTableWidget() = default;

void HistoryTableWidget::setExportFolder(const QString &folder)
{
    m_exportFolder = folder;
}

QString HistoryTableWidget::exportFolder() const
{
    // An unset folder falls back to "history" under the executable's directory, so a caller never
    // gets an empty path.
    if (!m_exportFolder.isEmpty())
        return m_exportFolder;
    return QStringLiteral("%1/%2").arg(QCoreApplication::applicationDirPath(),
                                       QStringLiteral("history"));
}

void HistoryTableWidget::setPaintObjects(bool value)
{
    m_paintObjects = value;
}

void HistoryTableWidget::startFilling()
{
    // The frame's changes are painted together once the event loop runs
    // again: each changed cell and row marks only its own part of the view.
    if (m_paused)
        return;
    // The view should follow new rows only if the user was on the last row. On an empty table,
    // currentRow() is -1 and rowCount() - 1 is also -1, so following starts out on.
    m_followTail = m_table->currentRow() == m_table->rowCount() - 1;
    m_frameIds.clear();
}

void HistoryTableWidget::setFrameDateTimeUtc(QDateTime dateTime)
{
    if (!m_paused)
        m_frameTime = dateTime;
}

void HistoryTableWidget::addObject(RoadObject object)
{
    if (m_paused)
        return;
    // The id is recorded before the time check, so a repeated cached object still keeps its group
    // alive in finishFilling.
    m_frameIds.append(object.id);
    // An object repeated from the client's cache keeps its group but is no
    // measurement of this frame.
    if (object.updated != m_frameTime)
        return;

    const auto last = m_lastRowById.constFind(object.id);
    // A tracked id goes directly under its last row, and a new or ended id goes at the end.
    // Example: with {3:4, 7:9}, id 3 inserts at row 5.
    const int row = last != m_lastRowById.constEnd() ? last.value() + 1 : m_table->rowCount();
    // insertRow pushes every row at or below `row` down one, so their stored last rows must move
    // too. In the example, 7's 9 becomes 10, while 3's own 4 is below 5 and stays unchanged.
    for (auto it = m_lastRowById.begin(); it != m_lastRowById.end(); ++it) {
        if (it.value() >= row)
            ++it.value();
    }
    m_lastRowById.insert(object.id, row);

    m_table->insertRow(row);
    fillRow(row, object);
}

void HistoryTableWidget::fillRow(int row, const RoadObject &object)
{
    // The texts follow the header order, and both speeds are scaled by kMpsToKmh to match the km/h
    // headers.
    const QString texts[kColumnCount] = {
        QString::number(object.id),
        DisplayTable::fixed(object.speedX * kMpsToKmh, 1),
        DisplayTable::fixed(object.speedY * kMpsToKmh, 1),
        DisplayTable::fixed(object.rangeX, 2),
        DisplayTable::fixed(object.rangeY, 2),
        DisplayTable::fixed(object.length, 1),
        QString::number(object.lane),
        m_timeTexts.text(object.updated),
    };
    for (int column = 0; column < kColumnCount; ++column) {
        // Each cell gets a fresh item, which the table owns once setItem has run.
        QTableWidgetItem *item = DisplayTable::newItem(column);
        item->setText(texts[column]);
        if (column == 0) {
            // With painting off, every id cell uses palette index 0, so all rows look alike.
            const quint8 index = m_paintObjects ? object.id : 0;
            item->setBackground(objectColor(index));
            item->setForeground(objectTextColor(index));
        }
        m_table->setItem(row, column, item);
    }
}

void HistoryTableWidget::finishFilling()
{
    if (m_paused)
        return;

    // An object missing from the frame ends its group; its rows stay.
    for (auto it = m_lastRowById.begin(); it != m_lastRowById.end();) {
        // An erased id appends a new group at the table's end when it comes back.
        if (m_frameIds.contains(it.key()))
            ++it;
        else
            it = m_lastRowById.erase(it);
    }

    // Trimming drops the oldest rows at the top, so every stored row number shifts up by the
    // excess. Example: 1003 rows gives excess 3, so stored row 5 becomes 2, and stored row 1
    // becomes -2 and is erased because its rows are gone.
    const int excess = m_table->rowCount() - kMaxRows;
    if (excess > 0) {
        for (auto it = m_lastRowById.begin(); it != m_lastRowById.end();) {
            it.value() -= excess;
            if (it.value() < 0)
                it = m_lastRowById.erase(it);
            else
                ++it;
        }
        m_table->model()->removeRows(0, excess);
    }

    const int lastRow = m_table->rowCount() - 1;
    if (m_followTail && lastRow >= 0) {
        // The current cell is moved only if it is not already at (lastRow, 0), which avoids
        // resetting a position that is already right.
        if (m_table->currentRow() != lastRow || m_table->currentColumn() != 0)
            m_table->setCurrentCell(lastRow, 0);
        m_table->scrollToBottom();
    }
}

void HistoryTableWidget::on_clearTableButton_clicked()
{
    // The group map is cleared along with the rows, because its row numbers would otherwise point
    // into the emptied table.
    m_lastRowById.clear();
    m_table->setRowCount(0);
}

void HistoryTableWidget::on_pauseWorkButton_toggled(bool isChecked)
{
    // A disabled widget stays paused even when unchecked. Clearing the map ends every group, so
    // after a pause each id starts a new group instead of joining rows from before the gap.
    if (isChecked || !isEnabled()) {
        m_paused = true;
        m_lastRowById.clear();
    } else {
        m_paused = false;
    }
    // The label follows the button's check state rather than m_paused.
    m_pauseWorkButton->setText(isChecked ? tr("Continue") : tr("Pause"));
}

void HistoryTableWidget::on_saveToFileButton_clicked()
{
    QString fileName;
    QString reason;
    if (saveHistory(&fileName, &reason)) {
        // Only a successful export updates lastExportFileName().
        m_lastExportFileName = fileName;
        return;
    }
    QString text = tr("The objects history could not be saved to the file \"%1\".")
                           .arg(QDir::toNativeSeparators(fileName));
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    QMessageBox box(QMessageBox::Warning, tr("Error"), text, QMessageBox::Ok, this);
    // Plain text format makes paths and system error text appear literally, without rich-text
    // interpretation.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Example: cells {"7", "12.5"} give "|  7 |           12.5 |" plus CR LF. rightJustified does not
// truncate, so a longer cell widens its own line.
QByteArray HistoryTableWidget::exportLine(const QStringList &cells)
{
    QString line = QStringLiteral("|");
    for (int column = 0; column < cells.size(); ++column) {
        const int width = column == 0 ? kIdFieldWidth : kFieldWidth;
        line += QStringLiteral(" %1 |").arg(
                cells.at(column).rightJustified(width, QLatin1Char(' ')));
    }
    return line.toUtf8() + QByteArray(kLineEnd);
}

bool HistoryTableWidget::saveHistory(QString *fileName, QString *errorString)
{
    const QString folder = exportFolder();
    // The timestamp uses local time, not UTC.
    const QString base =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    *fileName = QStringLiteral("%1/%2.txt").arg(folder, base);
    // fileName is set before this check, so the failure message can still name the intended file.
    if (!QDir().mkpath(folder)) {
        *errorString =
                tr("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Never overwrite an earlier export of the same second.
    for (int suffix = kFirstDuplicateSuffix; QFileInfo::exists(*fileName); ++suffix)
        *fileName = QStringLiteral("%1/%2_%3.txt").arg(folder, base).arg(suffix);

    // QSaveFile writes to a temporary file, and the target appears only on commit.
    QSaveFile file(*fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *errorString = file.errorString();
        return false;
    }
    QStringList cells;
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const QTableWidgetItem *header = m_table->horizontalHeaderItem(column);
        // A column without a header item exports as an empty, padded cell, which keeps every
        // line's column count the same.
        cells.append(header ? header->text() : QString());
    }
    QByteArray content = exportLine(cells);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        cells.clear();
        for (int column = 0; column < m_table->columnCount(); ++column) {
            const QTableWidgetItem *item = m_table->item(row, column);
            // Cells without an item are exported as empty text.
            cells.append(item ? item->text() : QString());
        }
        content += exportLine(cells);
    }
    // Either the whole table reaches the file or no file is left behind.
    return commitWholeFile(file, content, errorString);
}

void HistoryTableWidget::showEvent(QShowEvent *event)
{
    StandaloneWidget::showEvent(event);
    // Recording resumes according to the button, because a non-spontaneous hide forced a pause
    // without checking it.
    m_paused = m_pauseWorkButton->isChecked();
}

void HistoryTableWidget::hideEvent(QHideEvent *event)
{
    StandaloneWidget::hideEvent(event);
    // A window that is minimised keeps its history and goes on recording;
    // only a real hide (closing the window) discards it.
    if (event->spontaneous())
        return;
    // The table is emptied and paused while the pause button stays unchecked, so the next show
    // starts recording again from an empty history.
    on_clearTableButton_clicked();
    m_paused = true;
}
