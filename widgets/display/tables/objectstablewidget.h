#pragma once

#include "groupedwidget.h"

#include "displaytable.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QStringList>
#include <QVector>

class QEvent;
class QRegion;
class QTableWidget;
class QVBoxLayout;

// The objects table: the tracked objects and the raw points of the current
// radar frame, one row per object or point, in two tables. The rows collect
// between startFilling and finishFilling; their items are created once and
// reused from frame to frame. Which table shows follows the radar's
// objects-issuing mode. A clicked tracked object stays selected by its id for
// as long as it comes in every frame. A table that is not shown keeps the
// frame's rows without filling their cells, and fills them from the last
// frame when it is shown again. A shown table fills every row's id cell (the
// id column fits its contents) but the other cells only of the rows in view;
// a row out of view is filled from the frame's values when it comes into
// view, before its cells paint, or when one of its cells is read. A repaint
// of changed cells is painted by the tables' delegate, cell by cell. The
// main window makes every connection.
class ObjectsTableWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ObjectsTableWidget)

public:
    static constexpr int kObjectColumns = 8;
    static constexpr int kRawColumns = 6;

    explicit ObjectsTableWidget(QWidget *parent = nullptr);
    ~ObjectsTableWidget() override;

    // The two tables, for the main window's layout and for tests.
    QTableWidget *objectsTable() const { return m_objectsTable; }
    QTableWidget *rawObjectsTable() const { return m_rawObjectsTable; }
    // Id of the selected tracked object, -1 for none.
    int selectedObjectId() const { return m_selectedObjectId; }
    // Whether the cells of rows out of view are filled with every frame, as
    // the rows in view are; off by default. For tests and benchmarks.
    void setFillsRowsOutOfView(bool value) { m_fillsRowsOutOfView = value; }

    // The cell texts of one row; numbers in fixed notation, times in local
    // time as "hh:mm:ss.zzz".
    static QStringList objectTexts(const RoadObject &object);
    static QStringList rawObjectTexts(const RawRoadObject &object);
    // The same with the time text given.
    static QStringList objectTexts(const RoadObject &object, const QString &timeText);
    static QStringList rawObjectTexts(const RawRoadObject &object, const QString &timeText);
    // The objects-issuing modes that show each table: 0 and 2 the tracked
    // table, 1 and 2 the raw table; any other mode shows neither.
    static bool showsObjects(uchar mode);
    static bool showsRawObjects(uchar mode);

public slots:
    void setPaintObjects(bool value);
    void setPlayerMode(bool isEnabled);
    void showRadarState(int state);
    void startFilling();
    void addObject(const RoadObject &object);
    void addRawObject(const RawRoadObject &object);
    void finishFilling();
    void showObjectsMode(uchar mode);
    void on_objectsTableWidget_cellClicked(int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The item of a cell but the id cell: fills its row when it is read
    // while the row lags the frame.
    class CellItem;
    // The tables' view: paints the frames' changed cells through its
    // delegate (DisplayTableDelegate::paintCells).
    class Table;

    static void setUpTable(QTableWidget *table, const QStringList &headers, bool selectable);
    // What the cells of a row were last set to: the id cell's palette entry
    // and, by column, the bits of the value shown and its text. Equal bits
    // give the same text, so a frame formats only the values that changed.
    // A pending row's cells but the id cell may lag the frame's values.
    struct ShownRow
    {
        static constexpr int kMaxColumns = kObjectColumns;
        int entry = -1;
        // The row's items were made (and rows were not removed since), and
        // by column, the items.
        bool hasItems = false;
        QTableWidgetItem *items[kMaxColumns] = {};
        bool pending = false;
        quint64 bits[kMaxColumns] = {};
        bool known[kMaxColumns] = {};
        QString texts[kMaxColumns];
    };
    // Appends rows until the table has `rows` rows and creates the missing
    // items of row `row`, which then shows nothing known.
    void prepareRow(QTableWidget *table, QVector<ShownRow> *shown, int rows, int row);
    // Notes that the rows from `rows` on were removed with their items: a shown row is kept
    // only for a row of the table.
    static void forgetRemovedRows(QVector<ShownRow> *shown, int rows);
    // The rows of a table whose id cell changed since the view last heard
    // of it.
    struct ChangedRows
    {
        int firstId = -1;
        int lastId = -1;
    };
    // Sets the id cell of a row if it changed, and the other cells that
    // changed if `cells`, else leaves the row pending. The view hears of
    // the id cells whose size hints may change once the frame is filled
    // (each change of the fitted id column that it hears of has it measure
    // that column over all rows); the others are repainted, unless
    // assistive tools listen.
    // Every other cell that changed is repainted where its pixels change
    // (along the glyphs that differ, nowhere when it shows its new text just
    // as the old one, elided alike), or whole when the view is about to
    // paint it anyway (`painting`); the view hears of these cells only
    // while assistive tools listen.
    template <typename Object>
    void fillRow(QTableWidget *table, QVector<ShownRow> *shown, int row, const Object &object,
                 ChangedRows *changed, bool cells, const QRegion *painting = nullptr);
    // Sets the cells but the id cell of a pending row from the frame's values.
    template <typename Object>
    void fillPendingRow(QTableWidget *table, QVector<ShownRow> *shown, int row,
                        const QVector<Object> &objects, const QRegion *painting);
    // Fills the row if it is pending and its table is not stale: for the
    // items of a cell read, and for a viewport about to paint (`painting`).
    void fillReadRow(const QTableWidget *table, int row, const QRegion *painting = nullptr);
    // Fills the pending rows in view of the table, if it is not stale, whose
    // viewport is about to paint `region`.
    void fillRowsInView(QTableWidget *table, const QRegion &region);
    // True when the row shows at least in part in the table's viewport, or
    // every row is filled.
    bool fillsRow(const QTableWidget *table, int row) const;
    // Tells the view of the changed id cells at once.
    static void reportChanges(QTableWidget *table, ChangedRows *changed);
    void fillObjectRow(int row, const RoadObject &object);
    void fillRawRow(int row, const RawRoadObject &object);
    // True when the table shows on screen once its window does.
    bool shows(const QTableWidget *table) const;
    // Fills the cells that were left while the table was not shown.
    void fillStaleObjects();
    void fillStaleRawObjects();

    bool m_paintObjects = false;
    bool m_fillsRowsOutOfView = false;
    bool m_playerMode = false;
    int m_objectRows = 0;
    int m_rawRows = 0;
    int m_selectedObjectId = -1;
    bool m_selectionSeen = false;
    // By row, the objects of the frame being filled, or of the last frame in
    // the rows it has not reached yet, and the same for the raw points of
    // the frames that have some: what the rows show once filled.
    QVector<RoadObject> m_objects;
    QVector<RawRoadObject> m_rawObjects;
    bool m_objectsStale = false;
    bool m_rawObjectsStale = false;
    ChangedRows m_changedObjectRows;
    ChangedRows m_changedRawRows;
    QVector<ShownRow> m_shownObjects;
    QVector<ShownRow> m_shownRawObjects;
    DisplayTable::TimeTexts m_timeTexts;
    QVBoxLayout *m_layout = nullptr;
    QTableWidget *m_objectsTable = nullptr;
    QTableWidget *m_rawObjectsTable = nullptr;
};
