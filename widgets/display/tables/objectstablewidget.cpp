/*
 * Shows the current radar frame's tracked objects and raw points in two QTableWidgets. Each frame
 * calls startFilling, then addObject and addRawObject per item, then finishFilling. A Rows record
 * keeps one table's objects, palette entries and ShownRow caches. addRow stores an object and, if
 * the row is in view, calls showRow, which rewrites only cells whose value bits changed. Rows out
 * of view are filled later by showRowsInView, which is triggered from scroll-bar changes and from
 * Show, Resize and Paint events caught by eventFilter. finishFilling trims rows the frame did not
 * reach and drops a selection whose id did not arrive.
 */
#include "objectstablewidget.h"

#include "ivexor17client.h"
#include "objectpalettes.h"
#include "speedunits.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QScrollBar>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// This factor converts azimuth from radians to the degrees shown in the header.
constexpr double kRadToDeg = 180.0 / M_PI;
constexpr int kIdColumn = 0;
constexpr int kSpeedDecimals = 1;
constexpr int kRadialSpeedDecimals = 2;
constexpr int kRangeDecimals = 2;
constexpr int kLengthDecimals = 1;
constexpr int kAzimuthDecimals = 1;
// Masking out this bit maps mode 2 onto mode 0. Example: mode 3 becomes 3 & ~2 = 1, which is not
// the tracked mode, so the tracked table is hidden.
constexpr uchar kBothModesBit = 0x02;
constexpr uchar kTrackedMode = 0;
constexpr uchar kRawMode = 1;
constexpr uchar kBothMode = 2;

// These enumerators list the columns in header order. The time column is last in both tables,
// which cellTexts and showRow rely on.
enum ObjectColumn { ObjectId, SpeedX, SpeedY, RangeX, RangeY, Length, Lane, ObjectUpdated };
enum RawColumn { RawId, RadialSpeed, Range, Azimuth, Amplitude, RawUpdated };

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    // memcpy reads the double's bits without breaking aliasing rules. Comparing bits instead of
    // values also separates -0 from 0, and NaN equals itself.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The bits of the value that a cell's text is made of: equal bits give the
// same text (a double's bits tell -0 from 0). False for an invalid time,
// whose (empty) text is made anew every time.
bool timeBits(const QDateTime &time, quint64 *bits)
{
    if (!time.isValid())
        return false;
    *bits = quint64(time.toMSecsSinceEpoch());
    return true;
}

bool cellBits(const RoadObject &object, int column, quint64 *bits)
{
    switch (column) {
    case ObjectId: *bits = object.id; return true;
    case SpeedX: *bits = bitsOf(object.speedX); return true;
    case SpeedY: *bits = bitsOf(object.speedY); return true;
    case RangeX: *bits = bitsOf(object.rangeX); return true;
    case RangeY: *bits = bitsOf(object.rangeY); return true;
    case Length: *bits = bitsOf(object.length); return true;
    case Lane: *bits = object.lane; return true;
    default: return timeBits(object.updated, bits);
    }
}

bool cellBits(const RawRoadObject &object, int column, quint64 *bits)
{
    switch (column) {
    case RawId: *bits = object.id; return true;
    case RadialSpeed: *bits = bitsOf(object.radialSpeed); return true;
    case Range: *bits = bitsOf(object.range); return true;
    case Azimuth: *bits = bitsOf(object.azimuth); return true;
    case Amplitude: *bits = quint64(qint64(object.amplitude)); return true;
    default: return timeBits(object.updated, bits);
    }
}

// The text of a cell but the time.
QString cellText(const RoadObject &object, int column)
{
    switch (column) {
    case ObjectId: return QString::number(object.id);
    case SpeedX: return DisplayTable::fixed(object.speedX * kMpsToKmh, kSpeedDecimals);
    case SpeedY: return DisplayTable::fixed(object.speedY * kMpsToKmh, kSpeedDecimals);
    case RangeX: return DisplayTable::fixed(object.rangeX, kRangeDecimals);
    case RangeY: return DisplayTable::fixed(object.rangeY, kRangeDecimals);
    case Length: return DisplayTable::fixed(object.length, kLengthDecimals);
    // The time column never reaches cellText, so the default case here covers only the lane
    // column.
    default: return QString::number(object.lane);
    }
}

QString cellText(const RawRoadObject &object, int column)
{
    switch (column) {
    case RawId: return QString::number(object.id);
    case RadialSpeed:
        return DisplayTable::fixed(object.radialSpeed * kMpsToKmh, kRadialSpeedDecimals);
    case Range: return DisplayTable::fixed(object.range, kRangeDecimals);
    case Azimuth: return DisplayTable::fixed(object.azimuth * kRadToDeg, kAzimuthDecimals);
    default: return QString::number(object.amplitude);
    }
}

template <typename Object>
QStringList cellTexts(const Object &object, int columns)
{
    QStringList texts;
    texts.reserve(columns);
    for (int column = 0; column < columns - 1; ++column)
        texts.append(cellText(object, column));
    // This static helper uses DisplayTable::timeText, because the m_timeTexts cache belongs to an
    // instance.
    texts.append(DisplayTable::timeText(object.updated));
    return texts;
}

} // namespace

ObjectsTableWidget::ObjectsTableWidget(QWidget *parent)
    : GroupedWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    setUpPanel(QStringLiteral("ObjectsTableWidget"), m_layout,
               QStringLiteral("objectsTableWidgetLayout"));

    m_objectsTable = new QTableWidget(this);
    m_objectsTable->setObjectName(QStringLiteral("objectsTableWidget"));
    m_layout->addWidget(m_objectsTable);

    m_rawObjectsTable = new QTableWidget(this);
    m_rawObjectsTable->setObjectName(QStringLiteral("rawObjectsTableWidget"));
    m_layout->addWidget(m_rawObjectsTable);

    // This must run after the tables receive their object names, so that
    // on_objectsTableWidget_cellClicked gets connected.
    QMetaObject::connectSlotsByName(this);

    setUpTable(m_objectsTable,
               { tr("id"), tr("X speed, km/h"), tr("Y speed, km/h"), tr("X range, m"),
                 tr("Y range, m"), tr("Length, m"), tr("Lane"), tr("Updated") },
               true);
    setUpTable(m_rawObjectsTable,
               { tr("id"), tr("Radial speed, km/h"), tr("Range, m"), tr("Azimuth, °"),
                 tr("Amplitude"), tr("Updated") },
               false);
    // The templated helpers reach each table through its Rows record.
    m_objects.table = m_objectsTable;
    m_rawObjects.table = m_rawObjectsTable;

    // Rows come into view when a table scrolls, grows or is shown.
    for (QTableWidget *table : { m_objectsTable, m_rawObjectsTable }) {
        // Show and Resize are caught on the table and Paint on its viewport, and eventFilter
        // handles both sources.
        table->installEventFilter(this);
        table->viewport()->installEventFilter(this);
        // Each scroll step fills the rows that scrolled into view, for the table that owns the
        // scroll bar.
        connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, table] {
            if (table == m_objectsTable)
                showRowsInView(&m_objects);
            else
                showRowsInView(&m_rawObjects);
        });
    }

    // The panel starts in the not-working state: tracked table only, no rows, disabled.
    showRadarState(IVexor17Client::RadarNoMessages);
}

ObjectsTableWidget::~ObjectsTableWidget()
{
    // The tables go with the base class, after the rows kept here: nothing
    // of theirs may reach this panel any more.
    for (QTableWidget *table : { m_objectsTable, m_rawObjectsTable }) {
        table->removeEventFilter(this);
        table->viewport()->removeEventFilter(this);
        disconnect(table->verticalScrollBar(), nullptr, this, nullptr);
    }
}

void ObjectsTableWidget::setFillsRowsOutOfView(bool value)
{
    m_fillsRowsOutOfView = value;
    // Switching the mode fills rows at once, so turning it on leaves no stale rows out of view.
    showRowsInView();
}

QStringList ObjectsTableWidget::objectTexts(const RoadObject &object)
{
    return cellTexts(object, kObjectColumns);
}

QStringList ObjectsTableWidget::rawObjectTexts(const RawRoadObject &object)
{
    return cellTexts(object, kRawColumns);
}

bool ObjectsTableWidget::showsObjects(uchar mode)
{
    return (mode & ~kBothModesBit) == kTrackedMode;
}

bool ObjectsTableWidget::showsRawObjects(uchar mode)
{
    // Modes 1 and 2 show the raw table, so mode 2 shows both tables.
    return mode == kRawMode || mode == kBothMode;
}

void ObjectsTableWidget::setUpTable(QTableWidget *table, const QStringList &headers,
                                    bool selectable)
{
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(0);
    DisplayTable::setUp(table);
    // Only the tracked table can hold the selection that addObject restores by id.
    if (!selectable)
        table->setSelectionMode(QAbstractItemView::NoSelection);
}

template <typename Object>
void ObjectsTableWidget::growTable(Rows<Object> *rows, int count)
{
    QTableWidget *table = rows->table;
    const int first = table->rowCount();
    // This never removes rows. Existing rows keep their items and ShownRow caches.
    if (first >= count)
        return;
    table->setRowCount(count);
    const int columns = table->columnCount();
    for (int row = first; row < count; ++row) {
        for (int column = 0; column < columns; ++column)
            table->setItem(row, column, DisplayTable::newItem(column));
    }
    // New ShownRow entries know no column and have entry -1, so the first showRow writes every
    // cell and colour.
    rows->shown.resize(count);
}

template <typename Object>
void ObjectsTableWidget::shrinkTable(Rows<Object> *rows, int count)
{
    if (rows->table->rowCount() > count)
        rows->table->setRowCount(count);
    // objects and entries are resized together, because they always grow in step in addRow.
    if (rows->objects.size() > count) {
        rows->objects.resize(count);
        rows->entries.resize(count);
    }
    if (rows->shown.size() > count)
        rows->shown.resize(count);
}

template <typename Object>
void ObjectsTableWidget::addRow(Rows<Object> *rows, const Object &object)
{
    // The index is read before increment, so an empty frame's first object lands in row 0.
    const int row = rows->filled++;
    const quint8 entry = m_paintObjects ? object.id : 0;
    // Slots from the previous frame are overwritten in place, so nothing is reallocated while row
    // counts stay steady.
    if (row < rows->objects.size()) {
        rows->objects[row] = object;
        rows->entries[row] = entry;
    } else {
        rows->objects.append(object);
        rows->entries.append(entry);
    }
    growTable(rows, row + 1);
    // A row out of view keeps its old texts until showRowsInView reaches it.
    if (fillsRow(rows->table, row))
        showRow(rows, row);
}

template <typename Object>
void ObjectsTableWidget::showRow(Rows<Object> *rows, int row)
{
    QTableWidget *table = rows->table;
    const Object &object = rows->objects.at(row);
    ShownRow &shown = rows->shown[row];
    const int columns = table->columnCount();
    const int timeColumn = columns - 1;
    for (int column = 0; column < columns; ++column) {
        quint64 bits = 0;
        const bool known = cellBits(object, column, &bits);
        // A cell is skipped only when both the old and new values are known and equal. An invalid
        // time is never known, so its text is rebuilt every time.
        if (known && shown.known[column] && shown.bits[column] == bits)
            continue;
        shown.known[column] = known;
        shown.bits[column] = bits;
        table->item(row, column)
                ->setText(column == timeColumn ? m_timeTexts.text(object.updated)
                                               : cellText(object, column));
    }
    const quint8 entry = rows->entries.at(row);
    // shown.entry starts at -1, which no quint8 entry can match, so a fresh row always gets its
    // colours.
    if (shown.entry != entry) {
        shown.entry = entry;
        QTableWidgetItem *idItem = table->item(row, kIdColumn);
        idItem->setBackground(QBrush(objectColor(entry)));
        idItem->setForeground(QBrush(objectTextColor(entry)));
    }
}

template <typename Object>
void ObjectsTableWidget::showRowsInView(Rows<Object> *rows)
{
    QTableWidget *table = rows->table;
    // Only rows that have both items and an object can be shown.
    const int count = std::min(table->rowCount(), int(rows->objects.size()));
    if (count == 0)
        return;
    int first = 0;
    int last = count - 1;
    if (!m_fillsRowsOutOfView && table->isVisible()) {
        // rowAt(0) is the row at the viewport's top edge, and -1 means no row there, so nothing is
        // in view.
        first = table->rowAt(0);
        const int bottom = table->rowAt(table->viewport()->height() - 1);
        if (first < 0)
            return;
        // A bottom of -1 means the rows end above the viewport's bottom, so last stays at the
        // final row.
        if (bottom >= 0)
            last = std::min(last, bottom);
    } else if (!fillsRow(table, 0)) {
        return;
    }
    for (int row = first; row <= last; ++row)
        showRow(rows, row);
    // The id column is refitted here, after new id texts may have arrived.
    fitIdColumn(rows);
}

template <typename Object>
void ObjectsTableWidget::fitIdColumn(Rows<Object> *rows)
{
    QTableWidget *table = rows->table;
    if (!table->isVisible())
        return;
    // The rows that the header measures: those in view (up to the last
    // row when they do not fill the viewport).
    const int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    // -1 means the rows end inside the viewport. Example: 3 rows in a tall view give first 0 and
    // last 2.
    if (last < 0)
        last = table->rowCount() - 1;
    // The initial -1/-1 pair never equals a visible table's range, so the first visible fit always
    // runs.
    if (first == rows->fittedFirst && last == rows->fittedLast)
        return;
    rows->fittedFirst = first;
    rows->fittedLast = last;
    table->resizeColumnToContents(kIdColumn);
}

void ObjectsTableWidget::showRowsInView()
{
    showRowsInView(&m_objects);
    showRowsInView(&m_rawObjects);
}

bool ObjectsTableWidget::fillsRow(const QTableWidget *table, int row) const
{
    if (m_fillsRowsOutOfView)
        return true;
    // A hidden table in a visible window is skipped. When the whole window is hidden, a table that
    // would show inside it gets filled.
    if (!table->isVisible())
        return !window()->isVisible() && table->isVisibleTo(window());
    const int top = table->rowViewportPosition(row);
    // Partial overlap counts. Example: viewport height 300 and a row at top 290 with height 20
    // give 290 < 300 and 310 > 0, so the row is filled.
    return top < table->viewport()->height() && top + table->rowHeight(row) > 0;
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
    if (!working) {
        // In player mode the tables keep their visibility; otherwise the panel returns to the
        // tracked table alone.
        if (!m_playerMode) {
            m_objectsTable->setVisible(true);
            m_rawObjectsTable->setVisible(false);
        }
        m_objects.filled = 0;
        m_rawObjects.filled = 0;
        m_selectionSeen = false;
        // Both counts are zero here, so this empties the tracked table and clears the selection.
        // The raw table keeps its rows under the rule in finishFilling.
        finishFilling();
    }
    GroupedWidget::setEnabled(working);
}

void ObjectsTableWidget::startFilling()
{
    // The frame's changes are painted together once the event loop runs
    // again, each changed cell where it shows: updates stay on, since
    // turning them on again repaints the whole panel.
    m_objects.filled = 0;
    m_rawObjects.filled = 0;
    m_selectionSeen = false;
}

void ObjectsTableWidget::addObject(const RoadObject &object)
{
    addRow(&m_objects, object);
    if (int(object.id) == m_selectedObjectId) {
        m_selectionSeen = true;
        // filled - 1 is the row that addRow just used for this object.
        m_objectsTable->selectRow(m_objects.filled - 1);
    }
}

void ObjectsTableWidget::addRawObject(const RawRoadObject &object)
{
    addRow(&m_rawObjects, object);
}

void ObjectsTableWidget::finishFilling()
{
    if (!m_selectionSeen) {
        m_selectedObjectId = -1;
        // The current index goes too: a single-selection view that loses the
        // row of its current index selects a neighbouring row by itself.
        m_objectsTable->selectionModel()->clear();
    }
    // Tracked rows beyond those the frame filled are removed, together with their items and
    // caches.
    shrinkTable(&m_objects, m_objects.filled);
    // A frame without raw points keeps the rows of the last one that had some.
    if (m_rawObjects.filled > 0)
        shrinkTable(&m_rawObjects, m_rawObjects.filled);
    // Rows gone from the view, or come into it at the end.
    fitIdColumn(&m_objects);
    fitIdColumn(&m_rawObjects);
}

void ObjectsTableWidget::showObjectsMode(uchar mode)
{
    m_objectsTable->setVisible(showsObjects(mode));
    m_rawObjectsTable->setVisible(showsRawObjects(mode));
    // A table shown while its window is not gets no show event yet.
    showRowsInView();
}

void ObjectsTableWidget::on_objectsTableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(column)
    const QTableWidgetItem *item = m_objectsTable->item(row, kIdColumn);
    bool ok = false;
    // The id is parsed from the clicked row's id cell, and a missing item or failed parse clears
    // the selection to -1.
    const int id = item ? item->text().toInt(&ok, 10) : -1;
    m_selectedObjectId = ok ? id : -1;
}

bool ObjectsTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A table shown or its viewport grown: the rows that came into view get
    // their texts before the table paints. Any other change of the rows in
    // view (the rows' heights following the font or the style, the view
    // laying out its rows again after rows came or went) shows when the
    // viewport paints: those rows get their texts then, and repaint.
    if (type == QEvent::Show || type == QEvent::Resize || type == QEvent::Paint) {
        if (watched == m_objectsTable || watched == m_objectsTable->viewport())
            showRowsInView(&m_objects);
        else if (watched == m_rawObjectsTable || watched == m_rawObjectsTable->viewport())
            showRowsInView(&m_rawObjects);
    }
    // The base class still receives every event, so this filter never consumes an event.
    return GroupedWidget::eventFilter(watched, event);
}
