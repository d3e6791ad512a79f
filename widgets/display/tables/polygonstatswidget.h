#pragma once

#include "standalonewidget.h"

#include "displaytable.h"
#include "polygonstats.h"

class QTableWidget;
class QVBoxLayout;

// The polygon statistics window: one table row per detection polygon that
// has statistics in the current radar frame, with the outgoing and oncoming
// counts and average speeds. Refreshed with every frame while it is visible,
// emptied when the radar stops working. A selected polygon's row stays
// selected from frame to frame while the polygon keeps coming.
class PolygonStatsWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(PolygonStatsWidget)

public:
    static constexpr int kColumnCount = 8;

    explicit PolygonStatsWidget(QWidget *parent = nullptr);
    ~PolygonStatsWidget() override;

    int selectedPolygonId() const { return m_selectedPolygonId; }

public slots:
    void showRadarState(int state);
    void startFilling();
    void setPolygonStats(PolygonStats stats);
    void finishFilling();
    void on_statsTableWidget_cellClicked(int row, int column);

private:
    void beginFrame();
    void applyFrame();

    int m_statsRows = 0;
    int m_selectedPolygonId = -1;
    bool m_selectionSeen = false;
    DisplayTable::TimeTexts m_timeTexts;
    QVBoxLayout *m_layout = nullptr;
    QTableWidget *m_table = nullptr;
};
