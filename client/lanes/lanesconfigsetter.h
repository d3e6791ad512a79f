#pragma once

#include "laneatblock.h"
#include "lanesconfigrequest.h"
#include "parhandler.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPolygonF>
#include <QRectF>
#include <QTimer>
#include <QVariant>
#include <QVector>

class ParStateLabel;
class QProgressBar;
class StateLabel;

// LanesCommand: the argument of the client's sendCmdRunLanesCommand.
namespace LanesCommand {
enum : int { BeginAutoDetection = 2, ClearUserConfig = 3, ApplyUserConfig = 4 };
} // namespace LanesCommand

// Derives the radar's user lane configuration from the road of the traffic
// scheme each time the road is applied: for every 10 m from 0 to 100 m the
// lanes present there with their lateral bounds, runs of equal blocks reduced
// to their ends. On request it writes that configuration to the radar (lane
// count, clear, the blocks' parameters, apply), or sets the number of lanes
// to detect and starts the radar's auto-detection. At most three of its
// commands are in the client's queue at a time; each is complete when the
// client reports it done, and a single-shot 8000 ms timer, restarted by its
// own commands, sends again what ended without being done. The lane
// configuration window owns it; the main window wires it to the road
// builder and to the client.
class LanesConfigSetter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LanesConfigSetter)

public:
    // Request kinds, which are also the display items.
    enum : int {
        KindTotalCount = 1,
        KindConfigParam = 2,
        KindBeginAutoDetection = 3,
        KindClearUserConfig = 4,
        KindApplyUserConfig = 5
    };

    static constexpr int kBlocksCount = 11;
    static constexpr double kBlockStep = 10.0;
    static constexpr int kMaxLanes = 9;
    static constexpr int kMaxInFlight = 3;
    static constexpr int kDataTimeoutMs = 8000;
    // Parameters of a block.
    static constexpr int kDistanceParam = 0;
    static constexpr int kMaskParam = 1;

    explicit LanesConfigSetter(QObject *parent = nullptr);
    ~LanesConfigSetter() override;

    // Registers the labels of a request kind (1, 3, 4 or 5).
    void setItemLabels(int item, ParStateLabel *resultLabel, StateLabel *valueLabel);
    void setProgressBars(QProgressBar *marks, QProgressBar *params);

    void start(bool applyUserConfig, int lanesToDetect);
    // Ends a run without success; a finished run's pending order to close is dropped too.
    void abort();
    // Empties the requests, the labels and the bars; while idle it also drops a finished
    // run's pending order to close.
    void reset();

    int lanesTotalCount() const { return m_lanesTotalCount; }
    bool isRunning() const { return m_running; }
    // Block i stands for 10 * i m; lane key to the lane there.
    QVector<QMap<int, LaneAtBlock>> blocks() const { return m_blocks; }
    int pendingCount() const { return m_pendingRequests.size(); }
    int inFlightCount() const { return m_inFlightRequests.size(); }
    QTimer *dataTimer() { return &m_dataTimer; }

signals:
    void finished(bool isReadyToClose, bool isSucceeded);
    void setLanesTotalCount(int count);
    void runLanesCommand(int command);
    void setLanesConfigParam(uchar id, uchar param, QVariant value);

public slots:
    void startApplyingRoad(QRectF dimensions);
    void setLaneBorderLines(QList<QPolygonF> lines);
    void setRoadBorderLines(QList<QPolygonF> lines);
    void setLaneCenterLines(QMap<int, QPolygonF> lines);
    void finishApplyingRoad();
    void showRadarState(int state);
    void showCommandState(int command, int state, int error);
    void onDataTimedOut();

private:
    static bool equalBlocks(const QMap<int, LaneAtBlock> &a, const QMap<int, LaneAtBlock> &b);

    void buildBlocks();
    void narrowToBorders();
    void closeGaps();
    void dropRepeatedBlocks();

    void requestTotalCount(int count);
    void requestLanesCommand(int kind);
    void requestBlocks();
    void requestConfigParam(uchar block, uchar param, const QVariant &value);
    void appendRequest(const LanesConfigRequest &request);
    void sendPendingRequests();
    void sendRequest(int index);
    bool tryFinish();

    QList<QPolygonF> m_borderLines;
    QMap<int, QPolygonF> m_centerLines;
    QVector<QMap<int, LaneAtBlock>> m_blocks;
    int m_minLane = 0;
    int m_maxLane = 0;
    int m_lanesTotalCount = 0;
    QMap<int, StateLabel *> m_valueLabels;
    QProgressBar *m_marksProgress = nullptr;
    QProgressBar *m_paramsProgress = nullptr;
    QList<LanesConfigRequest> m_pendingRequests;
    QList<LanesConfigRequest> m_inFlightRequests;
    int m_marksCount = 0;
    int m_paramsCount = 0;
    ParHandler m_parHandler;
    QTimer m_dataTimer;
    bool m_working = false;
    bool m_running = false;
};
