#pragma once

#include "laneatblock.h"
#include "lanesconfigrequest.h"
#include "lanesprocedure.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPolygonF>
#include <QRectF>
#include <QVariant>
#include <QVector>

class ParStateLabel;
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
// to detect and starts the radar's auto-detection. Its requests, their
// time-out, labels and bars are those of a LanesProcedure; each is complete
// when the client reports it done, and every state of its own commands
// restarts the timer too. The lane configuration window owns it; the main
// window wires it to the road builder and to the client.
class LanesConfigSetter : public QObject, public LanesProcedure<LanesConfigRequest>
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
    // Parameters of a block.
    static constexpr int kDistanceParam = 0;
    static constexpr int kMaskParam = 1;

    explicit LanesConfigSetter(QObject *parent = nullptr);
    ~LanesConfigSetter() override;

    // Registers the labels of a request kind (1, 3, 4 or 5).
    void setItemLabels(int item, ParStateLabel *resultLabel, StateLabel *valueLabel);

    void start(bool applyUserConfig, int lanesToDetect);
    // While idle it also drops a finished run's pending order to close.
    void reset() override;

    int lanesTotalCount() const { return m_lanesTotalCount; }
    // Block i stands for 10 * i m; lane key to the lane there.
    QVector<QMap<int, LaneAtBlock>> blocks() const { return m_blocks; }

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
    Progress progressOf(const LanesConfigRequest &request) const override;
    void emitRequest(const LanesConfigRequest &request) override;
    void emitFinished(bool isReadyToClose, bool isSucceeded) override;

    static bool equalBlocks(const QMap<int, LaneAtBlock> &a, const QMap<int, LaneAtBlock> &b);

    void buildBlocks();
    void narrowToBorders();
    void closeGaps();
    void dropRepeatedBlocks();

    void queueRequest(int kind, const QVariant &value, uchar block = 0, uchar param = 0);
    void requestTotalCount(int count);
    void requestLanesCommand(int kind);
    void requestBlocks();
    void requestConfigParam(uchar block, uchar param, const QVariant &value);

    QList<QPolygonF> m_borderLines;
    QMap<int, QPolygonF> m_centerLines;
    QVector<QMap<int, LaneAtBlock>> m_blocks;
    int m_minLane = 0;
    int m_maxLane = 0;
    int m_lanesTotalCount = 0;
};
