/*
 * Fills two tables from the radar client's frames: tracked objects, one row each, and raw objects.
 * A frame runs startFilling, then addObject and addRawObject once per object in row order, then
 * finishFilling, which emits the gathered dataChanged signals and trims the row counts. A table
 * that is hidden within its window is not filled; its objects are kept and it is marked stale, and
 * it is filled when its Show event arrives or when showObjectsMode makes it visible. The selected
 * tracked object is followed by id across frames, and the selection is dropped when a frame lacks
 * that id.
 */
#include "objectstablewidget.h"

#include "displaytabledelegate.h"
#include "ivexor17client.h"
#include "objectpalettes.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QBrush>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Speeds arrive in m/s and are shown in km/h: 10 m/s shows as "36.0".
constexpr double kMsToKmh = 3.6;
// Azimuth arrives in radians: 0.5 rad shows as "28.6" at one decimal.
constexpr double kRadToDeg = 180.0 / M_PI;
constexpr int kIdColumn = 0;
constexpr int kSpeedDecimals = 1;
constexpr int kRadialSpeedDecimals = 2;
constexpr int kRangeDecimals = 2;
constexpr int kLengthDecimals = 1;
constexpr int kAzimuthDecimals = 1;
// showsObjects clears this bit, so modes 0 and 2 show the tracked table; showsRawObjects accepts 1
// and 2, so mode 2 shows both tables and mode 3 shows neither.
constexpr uchar kBothModesBit = 0x02;
constexpr uchar kTrackedMode = 0;
constexpr uchar kRawMode = 1;
constexpr uchar kBothMode = 2;

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

ObjectsTableWidget::ObjectsTableWidget(QWidget *parent)
    : GroupedWidget(parent)
{
    // A name set by the caller is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ObjectsTableWidget"));

    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("objectsTableWidgetLayout"));
    m_layout->setSpacing(kLayoutSpacing);
    m_layout->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);

    m_objectsTable = new QTableWidget(this);
    m_objectsTable->setObjectName(QStringLiteral("objectsTableWidget"));
    m_layout->addWidget(m_objectsTable);

    m_rawObjectsTable = new QTableWidget(this);
    m_rawObjectsTable->setObjectName(QStringLiteral("rawObjectsTableWidget"));
    m_layout->addWidget(m_rawObjectsTable);

    // Binds on_objectsTableWidget_cellClicked to the table by its object name, which is why the
    // names are set before this call.
    QMetaObject::connectSlotsByName(this);
    // The filters let eventFilter catch each table's Show event so stale rows are filled then.
    m_objectsTable->installEventFilter(this);
    m_rawObjectsTable->installEventFilter(this);

    // When embedded in a parent, the widget's own margins are dropped.
    if (parent)
        m_layout->setContentsMargins(0, 0, 0, 0);

    // Only the tracked table allows selecting a row; its columns must match the order of
    // objectTexts.
    setUpTable(m_objectsTable,
               { tr("id"), tr("X speed, km/h"), tr("Y speed, km/h"), tr("X range, m"),
                 tr("Y range, m"), tr("Length, m"), tr("Lane"), tr("Updated") },
               true);
    setUpTable(m_rawObjectsTable,
               { tr("id"), tr("Radial speed, km/h"), tr("Range, m"), tr("Azimuth, °"),
                 tr("Amplitude"), tr("Updated") },
               false);

    // Starts out in the state that showRadarState gives for a radar with no messages.
    showRadarState(IVexor17Client::RadarNoMessages);
}

ObjectsTableWidget::~ObjectsTableWidget() = default;

QStringList ObjectsTableWidget::objectTexts(const RoadObject &object)
{
    return objectTexts(object, DisplayTable::timeText(object.updated));
}

QStringList ObjectsTableWidget::rawObjectTexts(const RawRoadObject &object)
{
    return rawObjectTexts(object, DisplayTable::timeText(object.updated));
}

// The column order must match the headers given in the constructor; the id column is the one
// fillRow compares together with its colours.
QStringList ObjectsTableWidget::objectTexts(const RoadObject &object, const QString &timeText)
{
    return { QString::number(object.id),
             fixed(object.speedX * kMsToKmh, kSpeedDecimals),
             fixed(object.speedY * kMsToKmh, kSpeedDecimals),
             fixed(object.rangeX, kRangeDecimals),
             fixed(object.rangeY, kRangeDecimals),
             fixed(object.length, kLengthDecimals),
             QString::number(object.lane),
             timeText };
}

QStringList ObjectsTableWidget::rawObjectTexts(const RawRoadObject &object, const QString &timeText)
{
    return { QString::number(object.id),
             fixed(object.radialSpeed * kMsToKmh, kRadialSpeedDecimals),
             fixed(object.range, kRangeDecimals),
             fixed(object.azimuth * kRadToDeg, kAzimuthDecimals),
             QString::number(object.amplitude),
             timeText };
}

// (mode & ~2) == 0 holds for modes 0 and 2 only.
bool ObjectsTableWidget::showsObjects(uchar mode)
{
    return (mode & ~kBothModesBit) == kTrackedMode;
}

bool ObjectsTableWidget::showsRawObjects(uchar mode)
{
    return mode == kRawMode || mode == kBothMode;
}

// Every column stretches except the id column, which fits its content.
void ObjectsTableWidget::setUpTable(QTableWidget *table, const QStringList &headers,
                                    bool selectable)
{
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(kIdColumn, QHeaderView::ResizeToContents);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setVisible(true);
    table->verticalHeader()->setVisible(false);
    table->setRowCount(0);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(selectable ? QAbstractItemView::SingleSelection
                                       : QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The table is the delegate's parent.
    table->setItemDelegate(new DisplayTableDelegate(table));
}

// Grows the row count only up to rows and creates only missing items, so later frames reuse
// existing items and fillRow can compare their texts; new items cannot be edited and only the id
// column is centred.
void ObjectsTableWidget::prepareRow(QTableWidget *table, int rows, int row)
{
    if (table->rowCount() < rows)
        table->setRowCount(rows);
    const int columns = table->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (table->item(row, column))
            continue;
        auto *item = new QTableWidgetItem(QString());
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setTextAlignment(column == kIdColumn ? Qt::AlignHCenter | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}

void ObjectsTableWidget::fillRow(QTableWidget *table, int row, const QStringList &texts, uchar id,
                                 ChangedRows *changed)
{
    // With object painting off, every row uses the colours of palette entry 0 rather than its own
    // id's.
    const quint8 entry = m_paintObjects ? id : 0;
    const QBrush background(objectColor(entry));
    const QBrush foreground(objectTextColor(entry));
    QTableWidgetItem *idItem = table->item(row, kIdColumn);
    // The id column counts as changed when its colours change as well as when its text changes.
    const bool idChanged = idItem->background() != background || idItem->foreground() != foreground
            || idItem->text() != texts.value(kIdColumn);
    bool othersChanged = false;
    // The scan stops at the first other column that differs, since one difference is enough to
    // report the row.
    for (int column = kIdColumn + 1; column < texts.size() && !othersChanged; ++column)
        othersChanged = table->item(row, column)->text() != texts.at(column);
    if (!idChanged && !othersChanged)
        return;
    {
        // Blocking the model's signals stops each setText from emitting its own dataChanged;
        // reportChanges emits them later per range of rows.
        const QSignalBlocker blocker(table->model());
        for (int column = 0; column < texts.size(); ++column)
            table->item(row, column)->setText(texts.at(column));
        idItem->setBackground(background);
        idItem->setForeground(foreground);
    }
    // Widens a range of rows, with a negative first meaning empty: rows 5 and then 2 give first 2,
    // last 5.
    const auto take = [row](int *first, int *last) {
        if (*first < 0 || row < *first)
            *first = row;
        *last = std::max(*last, row);
    };
    if (idChanged)
        take(&changed->firstId, &changed->lastId);
    if (othersChanged)
        take(&changed->first, &changed->last);
}

// Emits at most two dataChanged signals, one for the id column and one for the other columns, then
// resets the ranges for the next frame.
void ObjectsTableWidget::reportChanges(QTableWidget *table, ChangedRows *changed)
{
    QAbstractItemModel *model = table->model();
    const int lastRow = table->rowCount() - 1;
    const auto report = [model, lastRow](int first, int last, int firstColumn, int lastColumn) {
        // The range is clamped because the table may have fewer rows than when it was recorded; an
        // empty or inverted range emits nothing.
        last = std::min(last, lastRow);
        if (first >= 0 && first <= last && firstColumn <= lastColumn)
            emit model->dataChanged(model->index(first, firstColumn),
                                    model->index(last, lastColumn));
    };
    report(changed->firstId, changed->lastId, kIdColumn, kIdColumn);
    report(changed->first, changed->last, kIdColumn + 1, table->columnCount() - 1);
    *changed = ChangedRows();
}

void ObjectsTableWidget::setPaintObjects(bool value)
{
    m_paintObjects = value;
}

void ObjectsTableWidget::setPlayerMode(bool isEnabled)
{
    m_playerMode = isEnabled;
}

void ObjectsTableWidget::showRadarState(int state)
{
    const bool working = IVexor17Client::isWorking(state);
    // When the radar is not working, the frame's state is reset; outside player mode the tables go
    // back to tracked only, and finishFilling then trims the tracked table to zero rows while the
    // raw table keeps its rows.
    if (!working) {
        if (!m_playerMode) {
            m_objectsTable->setVisible(true);
            m_rawObjectsTable->setVisible(false);
        }
        m_objectRows = 0;
        m_rawRows = 0;
        m_selectionSeen = false;
        m_objects.clear();
        m_rawFrameStarted = false;
        finishFilling();
    }
    GroupedWidget::setEnabled(working);
}

void ObjectsTableWidget::startFilling()
{
    // The frame's changes are painted together once the event loop runs
    // again: each changed cell marks only its own part of the view, and a
    // frame that changes nothing paints nothing.
    m_objectRows = 0;
    m_rawRows = 0;
    m_selectionSeen = false;
    m_objects.clear();
    m_rawFrameStarted = false;
}

void ObjectsTableWidget::addObject(const RoadObject &object)
{
    // A row is the object's place in the current frame.
    const int row = m_objectRows;
    ++m_objectRows;
    m_objects.append(object);
    if (int(object.id) == m_selectedObjectId)
        m_selectionSeen = true;
    // A hidden table keeps only the object; its row is filled when the table is shown.
    if (!shows(m_objectsTable)) {
        m_objectsStale = true;
        return;
    }
    fillObjectRow(row, object);
}

void ObjectsTableWidget::addRawObject(const RawRoadObject &object)
{
    const int row = m_rawRows;
    ++m_rawRows;
    // Raw objects are cleared only at the first one of a frame, so a frame without raw objects
    // keeps the last list, matching the raw rows that finishFilling keeps.
    if (!m_rawFrameStarted) {
        m_rawObjects.clear();
        m_rawFrameStarted = true;
    }
    m_rawObjects.append(object);
    if (!shows(m_rawObjectsTable)) {
        m_rawObjectsStale = true;
        return;
    }
    fillRawRow(row, object);
}

void ObjectsTableWidget::fillObjectRow(int row, const RoadObject &object)
{
    // While stale rows are refilled, m_objectRows may count fewer rows than row, so row + 1
    // ensures the row exists.
    prepareRow(m_objectsTable, std::max(m_objectRows, row + 1), row);
    fillRow(m_objectsTable, row, objectTexts(object, m_timeTexts.text(object.updated)), object.id,
            &m_changedObjectRows);
    // Selects the row that now holds the selected id, which may differ from its row in the last
    // frame.
    if (int(object.id) == m_selectedObjectId)
        m_objectsTable->selectRow(row);
}

void ObjectsTableWidget::fillRawRow(int row, const RawRoadObject &object)
{
    prepareRow(m_rawObjectsTable, std::max(m_rawRows, row + 1), row);
    fillRow(m_rawObjectsTable, row, rawObjectTexts(object, m_timeTexts.text(object.updated)),
            object.id, &m_changedRawRows);
}

bool ObjectsTableWidget::shows(const QTableWidget *table) const
{
    // True when the table would be visible if its window were, so a table shown while the window
    // is hidden still counts as showing.
    return table->isVisibleTo(window());
}

void ObjectsTableWidget::fillStaleObjects()
{
    if (!m_objectsStale)
        return;
    // The flag is cleared before refilling; fillObjectRow does not set it, so one call clears it.
    m_objectsStale = false;
    // Only the rows of a finished frame: the frame being filled goes on.
    const int rows = std::min(int(m_objects.size()), m_objectsTable->rowCount());
    for (int row = 0; row < rows; ++row)
        fillObjectRow(row, m_objects.at(row));
    reportChanges(m_objectsTable, &m_changedObjectRows);
}

void ObjectsTableWidget::fillStaleRawObjects()
{
    if (!m_rawObjectsStale)
        return;
    m_rawObjectsStale = false;
    // The same rule holds for raw rows: only rows that both the kept list and the table have are
    // refilled.
    const int rows = std::min(int(m_rawObjects.size()), m_rawObjectsTable->rowCount());
    for (int row = 0; row < rows; ++row)
        fillRawRow(row, m_rawObjects.at(row));
    reportChanges(m_rawObjectsTable, &m_changedRawRows);
}

bool ObjectsTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (watched == m_objectsTable)
            fillStaleObjects();
        else if (watched == m_rawObjectsTable)
            fillStaleRawObjects();
    }
    return GroupedWidget::eventFilter(watched, event);
}

void ObjectsTableWidget::finishFilling()
{
    // A frame without the selected id drops the selection.
    if (!m_selectionSeen) {
        m_selectedObjectId = -1;
        // The current index goes too: a single-selection view that loses the
        // row of its current index selects a neighbouring row by itself.
        m_objectsTable->selectionModel()->clear();
    }
    reportChanges(m_objectsTable, &m_changedObjectRows);
    reportChanges(m_rawObjectsTable, &m_changedRawRows);
    // Rows beyond this frame's objects are removed.
    m_objectsTable->setRowCount(m_objectRows);
    // A frame without raw points keeps the rows of the last one that had some.
    if (m_rawRows > 0)
        m_rawObjectsTable->setRowCount(m_rawRows);
}

void ObjectsTableWidget::showObjectsMode(uchar mode)
{
    // Visibility follows the mode: mode 2 shows both tables and mode 3 shows neither.
    m_objectsTable->setVisible(showsObjects(mode));
    m_rawObjectsTable->setVisible(showsRawObjects(mode));
    // Shown while the window is not, a table gets its show event later.
    if (shows(m_objectsTable))
        fillStaleObjects();
    if (shows(m_rawObjectsTable))
        fillStaleRawObjects();
}

void ObjectsTableWidget::on_objectsTableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(column)
    const QTableWidgetItem *item = m_objectsTable->item(row, kIdColumn);
    bool ok = false;
    // The selected id comes from the id cell's text; a missing item or text that is not a number
    // gives -1, no selection.
    const int id = item ? item->text().toInt(&ok, 10) : -1;
    m_selectedObjectId = ok ? id : -1;
}
