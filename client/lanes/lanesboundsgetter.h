#pragma once

#include "lanebounds.h"
#include "lanesboundsrequest.h"
#include "lanesprocedure.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

class ParStateLabel;
class QWidget;
class StateLabel;

// LanesState: the radar's state of its lane knowledge.
namespace LanesState {
enum : int {
    NotDefined = 0,
    BeingDetected = 1,
    BeingAdjusted = 2,
    DetectedAutomatically = 3,
    DefinedByUser = 4
};
} // namespace LanesState

// Reads the radar's lane boundaries step by step: the configured and found
// lane counts and the lanes state, then for each of the 20 distance marks
// the lane mask, then the lower and upper Y bound of every lane the masks
// name. Its requests, their time-out, labels and bars are those of a
// LanesProcedure; every answer restarts the timer too. The result goes out as
// LanesBoundsData and as its JSON form, which the work-profile store keeps and
// hands back through setLanesBounds when a profile is applied. The lane
// boundaries window owns it and drives its labels and progress bars through
// it; the main window wires it to the client and to the store.
class LanesBoundsGetter : public QObject, public LanesProcedure<LanesBoundsRequest>
{
    Q_OBJECT
    Q_DISABLE_COPY(LanesBoundsGetter)

public:
    // Display items and request kinds.
    enum : int { ItemTotalCount = 1, ItemFoundCount = 2, ItemLanesState = 3, KindBoundsParam = 4 };

    static constexpr int kMarksCount = 20;
    static constexpr int kLanesCount = 9;
    static constexpr int kMaskParam = 1;
    static constexpr int kFirstBoundParam = 2;
    static constexpr int kLastBoundParam = 19;

    explicit LanesBoundsGetter(QObject *parent = nullptr);
    ~LanesBoundsGetter() override;

    // Registers the labels of a display item (1, 2 or 3).
    void setItemLabels(int item, ParStateLabel *resultLabel, StateLabel *valueLabel);

    void start();
    // Also the data, the unread answers and the value labels.
    void reset() override;

    LanesBoundsData lanesBounds() const { return m_lanesBounds; }
    // Answers of this read-out that could not be read (see answerNotRead).
    int unreadAnswers() const { return m_unreadAnswers; }

    // The text of a LanesState value ("" for an unknown value) and its
    // colour; an unknown value takes the window-text colour of the parent's
    // palette, black without parent.
    static QString lanesStateText(int state);
    static QColor lanesStateColor(int state, const QWidget *label);
    // LanesBoundsJson of the marks that hold at least one lane.
    static QJsonObject toJson(const LanesBoundsData &data);
    // The marks and lanes of a LanesBoundsJson; anything else is left out.
    static LanesBoundsData fromJson(const QJsonObject &bounds);

signals:
    void finished(bool isReadyToClose, bool isSucceeded);
    void lanesBoundsChanged(QJsonObject bounds);
    void lanesBoundsDecoded(LanesBoundsData bounds);
    void getLanesTotalCount();
    void getLanesFoundCount();
    void getLanesState();
    void getLanesBoundsParam(uchar xBlock, uchar param);
    // An answer of the running read-out that names a mark, parameter, lane
    // or value that does not exist; it is not used. The text says what.
    void answerNotRead(QString description);

public slots:
    void setLanesBounds(QJsonObject bounds);
    void showRadarState(int state);
    void showCommandState(int command, int state, int error);
    void showLanesTotalCount(int value);
    void showLanesFoundCount(int value);
    void showLanesState(int state);
    void showLanesBoundsParam(uchar xBlock, uchar param, QVariant value);
    void onDataTimedOut();

private:
    Progress progressOf(const LanesBoundsRequest &request) const override;
    void emitRequest(const LanesBoundsRequest &request) override;
    void emitFinished(bool isReadyToClose, bool isSucceeded) override;

    static int commandKeyOf(int kind, uchar xBlock, uchar param);

    void queueRequest(int kind, uchar xBlock = 0, uchar param = 0);
    void requestBoundsParam(uchar xBlock, uchar param);
    void showCount(int item, int value);
    void takeAnswer(int item);
    void tryFinishWithData();
    void emitLanesBounds();
    void noteUnread(const QString &description);
    void showValue(int item, const QString &text);
    void showStateValue(int state);

    LanesBoundsData m_lanesBounds;
    int m_unreadAnswers = 0;
    bool m_applying = false;
};
