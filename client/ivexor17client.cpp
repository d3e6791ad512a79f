/*
 * Sets up the base radar client and the static helpers its protocol variants share. The
 * constructor creates six timers owned by the client and routes each timeout to its slot: ping,
 * offline marking, command send gap, command time-out, mandatory-get retry and reconnect. The
 * helpers fold indexed commands into int keys, convert between doubles and fixed point at six
 * decimals, and map lanes to parameter numbers and back. The destructor silences signals before
 * the last teardown.
 */
#include "ivexor17client.h"

#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kPingIntervalMs = 2000;
constexpr int kOfflineTimeoutMs = 2000;
constexpr int kSendGapMs = 100;
constexpr int kCommandTimeoutMs = 900;
constexpr int kDefaultReconnectMs = 1000;

constexpr double kFixedScale = 1e6;
// Products within this many rounding steps of a half count as a half, so
// that decimal halves such as 0.0005045 round as written.
constexpr double kHalfToleranceUlps = 4.0;

// Lanes 0..8 take parameters 2..19: lane 8's second value is 2 + 16 + 1.
constexpr int kLastLane = 8;
constexpr int kFirstLaneParam = 2;
constexpr int kLastLaneParam = kFirstLaneParam + 2 * kLastLane + 1;

QTimer *makeTimer(QObject *parent, int intervalMs, bool singleShot)
{
    auto *timer = new QTimer(parent);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    return timer;
}

// Keys are built in unsigned 32-bit arithmetic: values with bit 31 set wrap
// to negative ints instead of overflowing.
int commandKey(int command, quint32 byte3, quint32 byte2)
{
    // The command stays in the low bits, byte3 goes to bits 24..31 and byte2 to bits 16..23. For
    // example, (33, 1, 4) gives 33 + 16777216 + 262144 = 17039393. A byte3 of 128 or more sets bit
    // 31, and the key comes out negative.
    return static_cast<int>(static_cast<quint32>(command) + (byte3 << 24) + (byte2 << 16));
}

} // namespace

IVexor17Client::IVexor17Client(QObject *parent)
    : QObject(parent),
      m_pingTimer(makeTimer(this, kPingIntervalMs, false)),
      m_offlineTimer(makeTimer(this, kOfflineTimeoutMs, true)),
      m_sendTimer(makeTimer(this, kSendGapMs, true)),
      m_timeoutTimer(makeTimer(this, kCommandTimeoutMs, true)),
      m_mandatoryTimer(makeTimer(this, kMandatoryRetryFirstMs, true)),
      m_reconnectTimer(makeTimer(this, kDefaultReconnectMs, true))
{
    connect(m_pingTimer, SIGNAL(timeout()), this, SLOT(doPingServer()));
    connect(m_offlineTimer, SIGNAL(timeout()), this, SLOT(doMarkRadarOffline()));
    connect(m_sendTimer, SIGNAL(timeout()), this, SLOT(doSendNextRadarCommand()));
    connect(m_timeoutTimer, SIGNAL(timeout()), this, SLOT(doMarkRadarCommandTimedOut()));
    // The slot's bool has a default, so its no-argument form is connected and the timer calls it
    // with reset false.
    connect(m_mandatoryTimer, SIGNAL(timeout()), this, SLOT(doQueueMandatoryRadarGetCommands()));
    connect(m_reconnectTimer, SIGNAL(timeout()), this, SLOT(doOpenSocket()));
}

IVexor17Client::~IVexor17Client()
{
    // Each concrete client disconnects in its own destructor, where its
    // reports and command slots still work. What is left is torn down
    // silently: nothing is emitted from a half-destroyed client.
    const QSignalBlocker blocker(this);
    // Runs under the blocker, so it emits no signals.
    disconnectFromServer();
}

bool IVexor17Client::isReady(int state)
{
    return state == RadarBusy || state == RadarWorking;
}

bool IVexor17Client::isWorking(int state)
{
    return state == RadarWorking;
}

int IVexor17Client::polygonCommandNumber(int command, uchar polygonId, uchar param)
{
    return commandKey(command, polygonId, param);
}

int IVexor17Client::lanesCommandNumber(int command, uchar block, uchar param)
{
    return commandKey(command, block, param);
}

int IVexor17Client::calibrationCommandNumber(int command, uchar param)
{
    return commandKey(command, 0, param);
}

int IVexor17Client::debugVariableCommandNumber(int command, uchar id)
{
    return commandKey(command, id, 0);
}

int IVexor17Client::freeCommandNumber(uchar paramType, uchar action, uchar paramNumber)
{
    constexpr quint32 kTypeFactor = 4096;
    constexpr quint32 kFreeCommandMark = 2048;
    // paramType times 4096 plus 2048 always has bit 11 set and bits 0..10 clear, so no low part
    // equals a plain command number 1..57.
    const quint32 low = static_cast<quint32>(paramType) * kTypeFactor + kFreeCommandMark;
    return commandKey(static_cast<int>(low), action, paramNumber);
}

int IVexor17Client::toFixed(double value)
{
    // NaN would make the comparisons below false and the cast undefined.
    if (std::isnan(value))
        return 0;
    const double scaled = value * kFixedScale;
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    // Saturates, since a double at or beyond the int range cannot be cast.
    if (scaled >= kMax)
        return std::numeric_limits<int>::max();
    if (scaled <= kMin)
        return std::numeric_limits<int>::min();

    const double whole = std::trunc(scaled);
    // The fraction is taken on the magnitude, so halves round away from zero: -2.5 truncates to
    // -2, and its fraction 0.5 gives -3.
    const double fraction = std::abs(scaled - whole);
    // The tolerance grows with the magnitude: near 504.5 it is about 4.5e-13. A product that lands
    // a few ulps below the half still rounds up, to 505.
    const double tolerance = kHalfToleranceUlps * std::numeric_limits<double>::epsilon()
            * std::max(1.0, std::abs(scaled));
    double rounded = whole;
    if (fraction >= 0.5 - tolerance)
        rounded += scaled < 0 ? -1.0 : 1.0;
    return static_cast<int>(std::clamp(rounded, kMin, kMax));
}

double IVexor17Client::fromFixed(int value)
{
    // The inverse of the scale without rounding, e.g. 505 gives 0.000505.
    return value / kFixedScale;
}

const QList<uchar> &IVexor17Client::intLanesBoundsParams()
{
    // Built once on first use and returned by reference; the caller must not keep a copy expecting
    // changes.
    static const QList<uchar> params{ 1 };
    return params;
}

const QList<uchar> &IVexor17Client::intLanesConfigParams()
{
    static const QList<uchar> params{ 1 };
    return params;
}

const QList<uchar> &IVexor17Client::fixedPolygonBasicParams()
{
    static const QList<uchar> params{ 2, 3, 4, 5 };
    return params;
}

const QList<uchar> &IVexor17Client::fixedPolygonExtraParams()
{
    static const QList<uchar> params;
    return params;
}

bool IVexor17Client::laneBoundsParam(int lane, bool isMax, uchar *param)
{
    // Bounds use the same numbering as config values: the minimum is value 0, the maximum value 1.
    return laneConfigParam(lane, isMax ? 1 : 0, param);
}

bool IVexor17Client::laneConfigParam(int lane, int which, uchar *param)
{
    // which: 0 the lane's first value (centre, or minimum), 1 its second.
    if (lane < 0 || lane > kLastLane || which < 0 || which > 1)
        return false;
    // A null param only checks the range.
    if (param)
        *param = static_cast<uchar>(kFirstLaneParam + 2 * lane + which);
    return true;
}

bool IVexor17Client::laneOfBoundsParam(uchar param, int *lane, bool *isMax)
{
    if (param < kFirstLaneParam || param > kLastLaneParam)
        return false;
    if (lane)
        *lane = (param - kFirstLaneParam) / 2;
    if (isMax)
        *isMax = (param % 2) != 0;
    return true;
}
