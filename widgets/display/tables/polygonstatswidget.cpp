/*
 * Shows per-polygon statistics in a table that is refilled once per radar frame. A frame runs
 * startFilling, then setPolygonStats once per polygon, then finishFilling, and none of the three
 * touch the table while the widget is hidden. Rows are rewritten in place: m_statsRows counts the
 * rows written this frame, and applyFrame trims the table to that count. A clicked polygon id
 * stays selected across frames until a frame arrives without it.
 */
#include "polygonstatswidget.h"

#include "displaytable.h"
#include "ivexor17client.h"
#include "speedunits.h"

#include <QMetaObject>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace {

constexpr int kMinWidth = 720;
constexpr int kMinHeight = 160;
constexpr int kSpacing = 8;
constexpr int kMargin = 8;

} // namespace

PolygonStatsWidget::PolygonStatsWidget(QWidget *parent)
    : StandaloneWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PolygonStatsWidget"));
    setMinimumSize(kMinWidth, kMinHeight);

    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("polygonStatsWidgetLayout"));
    m_layout->setSpacing(kSpacing);
    m_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("statsTableWidget"));
    m_layout->addWidget(m_table);

    // This connects on_statsTableWidget_cellClicked to the table, and it relies on the table's
    // object name set above.
    QMetaObject::connectSlotsByName(this);
    if (parent)
        m_layout->setContentsMargins(0, 0, 0, 0);

    const QString twoLines = QStringLiteral("%1\n%2");
    const QString outgoing = tr("Outgoing");
    const QString oncoming = tr("Oncoming");
    m_table->setColumnCount(kColumnCount);
    m_table->setHorizontalHeaderLabels(QStringList{
            tr("id"), twoLines.arg(outgoing, tr("present")), twoLines.arg(outgoing, tr("passed")),
            twoLines.arg(outgoing, tr("avg. speed")), twoLines.arg(oncoming, tr("present")),
            twoLines.arg(oncoming, tr("passed")), twoLines.arg(oncoming, tr("avg. speed")),
            tr("Updated") });
    m_table->setRowCount(0);
    DisplayTable::setUp(m_table);

    showRadarState(0);
}

PolygonStatsWidget::~PolygonStatsWidget() = default;

void PolygonStatsWidget::beginFrame()
{
    // The frame's changes are painted together once the event loop runs
    // again: each changed cell marks only its own part of the view, and a
    // frame that changes nothing paints nothing.
    m_statsRows = 0;
    m_selectionSeen = false;
}

void PolygonStatsWidget::applyFrame()
{
    // If the selected polygon did not arrive this frame, its selection is dropped so that a row
    // now showing another polygon is not left highlighted.
    if (!m_selectionSeen) {
        m_selectedPolygonId = -1;
        m_table->clearSelection();
    }
    // Removes rows left over from a longer frame: 5 rows last frame and 3 stats now leaves rows 0
    // to 2.
    m_table->setRowCount(m_statsRows);
}

void PolygonStatsWidget::showRadarState(int state)
{
    // A hidden widget keeps its old rows here and is only disabled.
    if (!IVexor17Client::isWorking(state) && isVisible()) {
        beginFrame();
        applyFrame();
    }
    setEnabled(IVexor17Client::isWorking(state));
}

void PolygonStatsWidget::startFilling()
{
    if (isVisible())
        beginFrame();
}

void PolygonStatsWidget::setPolygonStats(PolygonStats stats)
{
    if (!isVisible())
        return;
    // The row index is the count before the increment, and the table only grows here; shrinking
    // waits for applyFrame.
    const int row = m_statsRows++;
    if (m_table->rowCount() < m_statsRows)
        m_table->setRowCount(m_statsRows);

    const QString texts[kColumnCount] = {
        QString::number(stats.polygonId),
        QString::number(stats.outgoing.present),
        QString::number(stats.outgoing.passed),
        DisplayTable::fixed(stats.outgoing.avgSpeed * kMpsToKmh, 1),
        QString::number(stats.oncoming.present),
        QString::number(stats.oncoming.passed),
        DisplayTable::fixed(stats.oncoming.avgSpeed * kMpsToKmh, 1),
        m_timeTexts.text(stats.updated),
    };
    for (int column = 0; column < kColumnCount; ++column) {
        QTableWidgetItem *item = m_table->item(row, column);
        if (!item) {
            item = DisplayTable::newItem(column);
            m_table->setItem(row, column, item);
        }
        // Setting the text only when it changed keeps unchanged cells from being repainted.
        if (item->text() != texts[column])
            item->setText(texts[column]);
    }

    // Reselecting by id each frame keeps the selection on the polygon even when its row position
    // changes.
    if (stats.polygonId == m_selectedPolygonId) {
        m_selectionSeen = true;
        m_table->selectRow(row);
    }
}

void PolygonStatsWidget::finishFilling()
{
    if (isVisible())
        applyFrame();
}

void PolygonStatsWidget::on_statsTableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(column)
    const QTableWidgetItem *item = m_table->item(row, 0);
    bool ok = false;
    // The id is read back from column 0's text, so a missing item or non-numeric text gives -1 and
    // clears the selection.
    const int id = item ? item->text().toInt(&ok, 10) : -1;
    m_selectedPolygonId = ok ? id : -1;
}
