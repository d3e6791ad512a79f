#pragma once

#include "groupedwidget.h"

#include "displaytable.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QStringList>
#include <QVector>

class QEvent;
class QTableWidget;
class QVBoxLayout;

// The objects table: the tracked objects and the raw points of the current
// radar frame, one row per object or point, in two plain QTableWidgets. The
// rows collect between startFilling and finishFilling; their items are
// created once and reused from frame to frame. Which table shows follows the
// radar's objects-issuing mode. A clicked tracked object stays selected by
// its id for as long as it comes in every frame.
//
// A frame sets the texts and colours of a row's items only where they
// change, and only in the rows that the table's viewport shows: a row out of
// view (or a table not shown) keeps what it showed last, and gets the
// frame's values when it comes into view (scrolled, the table grown, shown
// again). So the table shows at all times what it would show with every row
// filled, at the cost of the rows in view. While the panel's window is not
// on screen there is no view to go by, and every row is filled. The main
// window makes every connection.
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
    // Whether the rows out of view are filled with every frame, as the rows
    // in view are; off by default. For benchmarks.
    void setFillsRowsOutOfView(bool value);

    // The cell texts of one row; numbers in fixed notation, times in local
    // time as "hh:mm:ss.zzz".
    static QStringList objectTexts(const RoadObject &object);
    static QStringList rawObjectTexts(const RawRoadObject &object);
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
    // What the items of a row show: by column, the bits of the value whose
    // text the cell holds (equal bits, equal text), and the id cell's
    // palette entry. Nothing known for a row whose items were just made.
    struct ShownRow
    {
        bool known[kObjectColumns] = {};
        quint64 bits[kObjectColumns] = {};
        int entry = -1;
    };
    // One table's rows: by row the object of the frame being filled (or of
    // the last frame, in the rows it has not reached yet) with the palette
    // entry of its id cell, and what the row's items show.
    template <typename Object>
    struct Rows
    {
        QTableWidget *table = nullptr;
        int filled = 0;
        // The rows in view when the id column was last fitted to them.
        int fittedFirst = -1;
        int fittedLast = -1;
        QVector<Object> objects;
        QVector<quint8> entries;
        QVector<ShownRow> shown;
    };

    static void setUpTable(QTableWidget *table, const QStringList &headers, bool selectable);
    // Appends rows with their items until the table has `count` rows.
    template <typename Object>
    static void growTable(Rows<Object> *rows, int count);
    // Removes the rows from `count` on, with their items.
    template <typename Object>
    static void shrinkTable(Rows<Object> *rows, int count);
    // Takes the next object of the frame.
    template <typename Object>
    void addRow(Rows<Object> *rows, const Object &object);
    // Sets the items of a row to the row's object where they differ.
    template <typename Object>
    void showRow(Rows<Object> *rows, int row);
    template <typename Object>
    void showRowsInView(Rows<Object> *rows);
    // Fits the id column to the rows in view when they are others than it
    // was fitted to: the header fits it again by itself only when one of
    // their id cells changes.
    template <typename Object>
    static void fitIdColumn(Rows<Object> *rows);
    // Shows the rows of both tables that came into view.
    void showRowsInView();
    // True when the row is to show its object now: it lies in the table's
    // viewport, at least in part, or there is no viewport to go by.
    bool fillsRow(const QTableWidget *table, int row) const;

    bool m_paintObjects = false;
    bool m_fillsRowsOutOfView = false;
    bool m_playerMode = false;
    int m_selectedObjectId = -1;
    bool m_selectionSeen = false;
    Rows<RoadObject> m_objects;
    Rows<RawRoadObject> m_rawObjects;
    DisplayTable::TimeTexts m_timeTexts;
    QVBoxLayout *m_layout = nullptr;
    QTableWidget *m_objectsTable = nullptr;
    QTableWidget *m_rawObjectsTable = nullptr;
};
