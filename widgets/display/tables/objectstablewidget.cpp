#include "objectstablewidget.h"

#include "displaytabledelegate.h"
#include "ivexor17client.h"
#include "objectpalettes.h"
#include "speedunits.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QBrush>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kRadToDeg = 180.0 / M_PI;
constexpr int kIdColumn = 0;
constexpr int kSpeedDecimals = 1;
constexpr int kRadialSpeedDecimals = 2;
constexpr int kRangeDecimals = 2;
constexpr int kLengthDecimals = 1;
constexpr int kAzimuthDecimals = 1;
constexpr uchar kBothModesBit = 0x02;
constexpr uchar kTrackedMode = 0;
constexpr uchar kRawMode = 1;
constexpr uchar kBothMode = 2;

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The cells of a row by column: the value's bits, false for a value whose
// text is made anew every time, and its text.
enum ObjectColumn { ObjectId, SpeedX, SpeedY, RangeX, RangeY, Length, Lane, ObjectUpdated };
enum RawColumn { RawId, RadialSpeed, Range, Azimuth, Amplitude, RawUpdated };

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

QString cellText(const RoadObject &object, int column, const QString &timeText)
{
    switch (column) {
    case ObjectId: return QString::number(object.id);
    case SpeedX: return fixed(object.speedX * kMpsToKmh, kSpeedDecimals);
    case SpeedY: return fixed(object.speedY * kMpsToKmh, kSpeedDecimals);
    case RangeX: return fixed(object.rangeX, kRangeDecimals);
    case RangeY: return fixed(object.rangeY, kRangeDecimals);
    case Length: return fixed(object.length, kLengthDecimals);
    case Lane: return QString::number(object.lane);
    default: return timeText;
    }
}

QString cellText(const RawRoadObject &object, int column, const QString &timeText)
{
    switch (column) {
    case RawId: return QString::number(object.id);
    case RadialSpeed: return fixed(object.radialSpeed * kMpsToKmh, kRadialSpeedDecimals);
    case Range: return fixed(object.range, kRangeDecimals);
    case Azimuth: return fixed(object.azimuth * kRadToDeg, kAzimuthDecimals);
    case Amplitude: return QString::number(object.amplitude);
    default: return timeText;
    }
}

template <typename Object>
QStringList cellTexts(const Object &object, int columns, const QString &timeText)
{
    QStringList texts;
    texts.reserve(columns);
    for (int column = 0; column < columns; ++column)
        texts.append(cellText(object, column, timeText));
    return texts;
}

} // namespace

class ObjectsTableWidget::CellItem : public QTableWidgetItem
{
public:
    CellItem(ObjectsTableWidget *owner, const QTableWidget *table, int row)
        : QTableWidgetItem(QString()),
          m_owner(owner),
          m_table(table),
          m_row(row)
    { }

    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole)
            m_owner->fillReadRow(m_table, m_row);
        return QTableWidgetItem::data(role);
    }

private:
    ObjectsTableWidget *m_owner;
    const QTableWidget *m_table;
    // Rows come and go only at the table's end, so an item keeps its row.
    int m_row;
};

// No Q_OBJECT: it adds nothing to the meta-object system, and to it, to
// style sheets and to assistive tools it is a QTableWidget.
class ObjectsTableWidget::Table : public QTableWidget
{
public:
    explicit Table(QWidget *parent) : QTableWidget(parent) { }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // A frame repaints the parts of cells that changed; anything else
        // (and a drag, which draws its drop indicator) the view paints.
        // The tables have no spans.
        const auto *delegate = qobject_cast<const DisplayTableDelegate *>(itemDelegate());
        if (!delegate || state() == DraggingState
            || !delegate->paintCells(this, viewOptions(), event->region()))
            QTableWidget::paintEvent(event);
    }
};

ObjectsTableWidget::ObjectsTableWidget(QWidget *parent)
    : GroupedWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    setUpPanel(QStringLiteral("ObjectsTableWidget"), m_layout,
               QStringLiteral("objectsTableWidgetLayout"));

    m_objectsTable = new Table(this);
    m_objectsTable->setObjectName(QStringLiteral("objectsTableWidget"));
    m_layout->addWidget(m_objectsTable);

    m_rawObjectsTable = new Table(this);
    m_rawObjectsTable->setObjectName(QStringLiteral("rawObjectsTableWidget"));
    m_layout->addWidget(m_rawObjectsTable);

    QMetaObject::connectSlotsByName(this);
    m_objectsTable->installEventFilter(this);
    m_rawObjectsTable->installEventFilter(this);
    m_objectsTable->viewport()->installEventFilter(this);
    m_rawObjectsTable->viewport()->installEventFilter(this);

    setUpTable(m_objectsTable,
               { tr("id"), tr("X speed, km/h"), tr("Y speed, km/h"), tr("X range, m"),
                 tr("Y range, m"), tr("Length, m"), tr("Lane"), tr("Updated") },
               true);
    setUpTable(m_rawObjectsTable,
               { tr("id"), tr("Radial speed, km/h"), tr("Range, m"), tr("Azimuth, °"),
                 tr("Amplitude"), tr("Updated") },
               false);

    showRadarState(IVexor17Client::RadarNoMessages);
}

ObjectsTableWidget::~ObjectsTableWidget()
{
    // The tables' items and viewports fill rows kept here: the tables go
    // first, filling nothing more.
    m_objectsStale = true;
    m_rawObjectsStale = true;
    delete m_objectsTable;
    m_objectsTable = nullptr;
    delete m_rawObjectsTable;
    m_rawObjectsTable = nullptr;
}

QStringList ObjectsTableWidget::objectTexts(const RoadObject &object)
{
    return objectTexts(object, DisplayTable::timeText(object.updated));
}

QStringList ObjectsTableWidget::rawObjectTexts(const RawRoadObject &object)
{
    return rawObjectTexts(object, DisplayTable::timeText(object.updated));
}

QStringList ObjectsTableWidget::objectTexts(const RoadObject &object, const QString &timeText)
{
    return cellTexts(object, kObjectColumns, timeText);
}

QStringList ObjectsTableWidget::rawObjectTexts(const RawRoadObject &object, const QString &timeText)
{
    return cellTexts(object, kRawColumns, timeText);
}

bool ObjectsTableWidget::showsObjects(uchar mode)
{
    return (mode & ~kBothModesBit) == kTrackedMode;
}

bool ObjectsTableWidget::showsRawObjects(uchar mode)
{
    return mode == kRawMode || mode == kBothMode;
}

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
    table->setItemDelegate(new DisplayTableDelegate(table));
}

void ObjectsTableWidget::prepareRow(QTableWidget *table, QVector<ShownRow> *shown, int rows,
                                    int row)
{
    const int count = table->rowCount();
    if (count < rows) {
        // The rows appended have no items yet.
        table->setRowCount(rows);
        forgetRemovedRows(shown, count);
    }
    if (shown->size() < std::max(count, rows))
        shown->resize(std::max(count, rows));
    // Rows keep their items until they are removed: every frame prepares
    // every row.
    if (shown->at(row).hasItems)
        return;
    const int columns = table->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (table->item(row, column))
            continue;
        QTableWidgetItem *item = column == kIdColumn ? new QTableWidgetItem(QString())
                                                     : new CellItem(this, table, row);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setTextAlignment(column == kIdColumn ? Qt::AlignHCenter | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(row, column, item);
        (*shown)[row] = ShownRow();
    }
    ShownRow &shownRow = (*shown)[row];
    for (int column = 0; column < std::min(columns, int(ShownRow::kMaxColumns)); ++column)
        shownRow.items[column] = table->item(row, column);
    shownRow.hasItems = true;
}

void ObjectsTableWidget::forgetRemovedRows(QVector<ShownRow> *shown, int rows)
{
    // Their items went with them, and nothing of them may be filled any more: a row appended
    // again starts without items, as a new one.
    if (shown->size() > rows)
        shown->resize(rows);
}

static_assert(ObjectsTableWidget::kRawColumns <= ObjectsTableWidget::kObjectColumns,
              "a shown row holds the cells of either table");

template <typename Object>
void ObjectsTableWidget::fillRow(QTableWidget *table, QVector<ShownRow> *shown, int row,
                                 const Object &object, ChangedRows *changed, bool cells,
                                 const QRegion *painting)
{
    ShownRow &shownRow = (*shown)[row];
    const auto newText = [&shownRow, &object, this](int column, int timeColumn, QString *text) {
        quint64 bits = 0;
        const bool known = cellBits(object, column, &bits);
        if (known && shownRow.known[column] && shownRow.bits[column] == bits)
            return false;
        shownRow.bits[column] = bits;
        shownRow.known[column] = known;
        *text = column == timeColumn ? m_timeTexts.text(object.updated)
                                     : cellText(object, column, QString());
        if (*text == shownRow.texts[column])
            return false;
        shownRow.texts[column] = *text;
        return true;
    };
    const int columns = std::min(table->columnCount(), int(ShownRow::kMaxColumns));
    const int timeColumn = columns - 1;
    const auto *delegate = qobject_cast<const DisplayTableDelegate *>(table->itemDelegate());
    // Assistive tools hear of every change through the view.
    const bool telling = !delegate || QAccessible::isActive();
    QString text;
    if (changed) {
        // The view hears of an id cell whose size hint may change, which
        // has it fit the column again; one that only looks otherwise (its
        // colour, or a text laid out alike) is repainted.
        bool sizeChanged = false;
        bool looksChanged = false;
        const QString oldId = shownRow.texts[kIdColumn];
        if (newText(kIdColumn, timeColumn, &text)) {
            const QSignalBlocker blocker(table->model());
            shownRow.items[kIdColumn]->setText(text);
            if (telling || !delegate->laysOutAlike(table->font(), oldId, text))
                sizeChanged = true;
            else
                looksChanged = true;
        }
        const quint8 entry = m_paintObjects ? object.id : 0;
        if (shownRow.entry != entry) {
            shownRow.entry = entry;
            QTableWidgetItem *idItem = shownRow.items[kIdColumn];
            const QSignalBlocker blocker(table->model());
            idItem->setBackground(QBrush(objectColor(entry)));
            idItem->setForeground(QBrush(objectTextColor(entry)));
            if (telling)
                sizeChanged = true;
            else
                looksChanged = true;
        }
        if (sizeChanged) {
            if (changed->firstId < 0 || row < changed->firstId)
                changed->firstId = row;
            changed->lastId = std::max(changed->lastId, row);
        } else if (looksChanged) {
            const QRect cell = table->visualRect(table->model()->index(row, kIdColumn));
            table->viewport()->update(cell & table->viewport()->rect());
        }
    }
    if (!cells) {
        shownRow.pending = true;
        return;
    }
    // Cleared first, so that a cell of the row read while its texts are set
    // fills nothing again.
    shownRow.pending = false;
    for (int column = kIdColumn + 1; column < columns; ++column) {
        if (!newText(column, timeColumn, &text))
            continue;
        QTableWidgetItem *item = shownRow.items[column];
        if (!painting && telling) {
            item->setText(text);
            continue;
        }
        {
            const QSignalBlocker blocker(table->model());
            item->setText(text);
        }
        const QModelIndex index = table->model()->index(row, column);
        const QRect cell = table->visualRect(index);
        // The part out of the viewport never paints.
        const QRect rect = cell & table->viewport()->rect();
        if (painting) {
            if (!QRegion(rect).subtracted(*painting).isEmpty())
                table->viewport()->update(rect);
        } else if (!rect.isEmpty()) {
            const QRect part = delegate->changedPart(index, cell, text) & rect;
            if (!part.isEmpty())
                table->viewport()->update(part);
        }
    }
}

template <typename Object>
void ObjectsTableWidget::fillPendingRow(QTableWidget *table, QVector<ShownRow> *shown, int row,
                                        const QVector<Object> &objects, const QRegion *painting)
{
    if (row < objects.size() && row < shown->size() && shown->at(row).pending)
        fillRow(table, shown, row, objects.at(row), nullptr, true, painting);
}

void ObjectsTableWidget::fillReadRow(const QTableWidget *table, int row, const QRegion *painting)
{
    // A stale table shows the last frame it filled, row by row alike.
    if (table == m_objectsTable) {
        if (!m_objectsStale)
            fillPendingRow(m_objectsTable, &m_shownObjects, row, m_objects, painting);
    } else if (table == m_rawObjectsTable) {
        if (!m_rawObjectsStale)
            fillPendingRow(m_rawObjectsTable, &m_shownRawObjects, row, m_rawObjects, painting);
    }
}

void ObjectsTableWidget::fillRowsInView(QTableWidget *table, const QRegion &region)
{
    const int height = table->viewport()->height();
    const int rows = table->rowCount();
    for (int row = std::max(0, table->rowAt(0)); row < rows; ++row) {
        if (table->rowViewportPosition(row) >= height)
            break;
        fillReadRow(table, row, &region);
    }
}

bool ObjectsTableWidget::fillsRow(const QTableWidget *table, int row) const
{
    if (m_fillsRowsOutOfView)
        return true;
    const int top = table->rowViewportPosition(row);
    return top < table->viewport()->height() && top + table->rowHeight(row) > 0;
}

void ObjectsTableWidget::reportChanges(QTableWidget *table, ChangedRows *changed)
{
    QAbstractItemModel *model = table->model();
    const int last = std::min(changed->lastId, table->rowCount() - 1);
    if (changed->firstId >= 0 && changed->firstId <= last)
        emit model->dataChanged(model->index(changed->firstId, kIdColumn),
                                model->index(last, kIdColumn));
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
    if (!working) {
        if (!m_playerMode) {
            m_objectsTable->setVisible(true);
            m_rawObjectsTable->setVisible(false);
        }
        m_objectRows = 0;
        m_rawRows = 0;
        m_selectionSeen = false;
        m_objects.clear();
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
}

void ObjectsTableWidget::addObject(const RoadObject &object)
{
    const int row = m_objectRows;
    ++m_objectRows;
    if (row < m_objects.size())
        m_objects[row] = object;
    else
        m_objects.append(object);
    if (int(object.id) == m_selectedObjectId)
        m_selectionSeen = true;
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
    if (row < m_rawObjects.size())
        m_rawObjects[row] = object;
    else
        m_rawObjects.append(object);
    if (!shows(m_rawObjectsTable)) {
        m_rawObjectsStale = true;
        return;
    }
    fillRawRow(row, object);
}

void ObjectsTableWidget::fillObjectRow(int row, const RoadObject &object)
{
    prepareRow(m_objectsTable, &m_shownObjects, std::max(m_objectRows, row + 1), row);
    fillRow(m_objectsTable, &m_shownObjects, row, object, &m_changedObjectRows,
            fillsRow(m_objectsTable, row));
    if (int(object.id) == m_selectedObjectId)
        m_objectsTable->selectRow(row);
}

void ObjectsTableWidget::fillRawRow(int row, const RawRoadObject &object)
{
    prepareRow(m_rawObjectsTable, &m_shownRawObjects, std::max(m_rawRows, row + 1), row);
    fillRow(m_rawObjectsTable, &m_shownRawObjects, row, object, &m_changedRawRows,
            fillsRow(m_rawObjectsTable, row));
}

bool ObjectsTableWidget::shows(const QTableWidget *table) const
{
    return table->isVisibleTo(window());
}

void ObjectsTableWidget::fillStaleObjects()
{
    if (!m_objectsStale)
        return;
    m_objectsStale = false;
    // Shown within a frame, the table also gets the rows of this frame's objects beyond the
    // last frame's.
    for (int row = 0; row < m_objects.size(); ++row)
        fillObjectRow(row, m_objects.at(row));
    reportChanges(m_objectsTable, &m_changedObjectRows);
}

void ObjectsTableWidget::fillStaleRawObjects()
{
    if (!m_rawObjectsStale)
        return;
    m_rawObjectsStale = false;
    for (int row = 0; row < m_rawObjects.size(); ++row)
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
    } else if (event->type() == QEvent::Paint) {
        // Rows that came into view (scrolled, the view grown, rows removed
        // at the end) paint what they are filled with now.
        const QRegion &region = static_cast<QPaintEvent *>(event)->region();
        if (watched == m_objectsTable->viewport())
            fillRowsInView(m_objectsTable, region);
        else if (watched == m_rawObjectsTable->viewport())
            fillRowsInView(m_rawObjectsTable, region);
    }
    return GroupedWidget::eventFilter(watched, event);
}

void ObjectsTableWidget::finishFilling()
{
    if (!m_selectionSeen) {
        m_selectedObjectId = -1;
        // The current index goes too: a single-selection view that loses the
        // row of its current index selects a neighbouring row by itself.
        m_objectsTable->selectionModel()->clear();
    }
    reportChanges(m_objectsTable, &m_changedObjectRows);
    reportChanges(m_rawObjectsTable, &m_changedRawRows);
    m_objectsTable->setRowCount(m_objectRows);
    forgetRemovedRows(&m_shownObjects, m_objectRows);
    m_objects.erase(m_objects.begin() + std::min(m_objectRows, int(m_objects.size())),
                    m_objects.end());
    // A frame without raw points keeps the rows of the last one that had some.
    if (m_rawRows > 0) {
        m_rawObjectsTable->setRowCount(m_rawRows);
        forgetRemovedRows(&m_shownRawObjects, m_rawRows);
        m_rawObjects.erase(m_rawObjects.begin() + std::min(m_rawRows, int(m_rawObjects.size())),
                           m_rawObjects.end());
    }
}

void ObjectsTableWidget::showObjectsMode(uchar mode)
{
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
    const int id = item ? item->text().toInt(&ok, 10) : -1;
    m_selectedObjectId = ok ? id : -1;
}
