#include "roadtraffic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The model's time step; a longer advance takes several.
constexpr double kStepSeconds = 0.05;
constexpr double kHardestBraking = 9.0; // m/s2
constexpr double kNowhere = std::numeric_limits<double>::max();

// What the radar adds to what it measures, at most (uniform).
constexpr double kNoiseX = 0.08; // m
constexpr double kNoiseY = 0.05; // m
constexpr double kNoiseSpeedX = 0.15; // m/s
constexpr double kNoiseSpeedY = 0.05; // m/s
// Below this speed a driver gives no throttle of its own.
constexpr double kCreepSpeed = 0.5; // m/s

// Two lateral places closer than this are in one lane.
constexpr double kSameLane = 2.0; // m

// Slow drift of a driver's desired speed: a step at most each time step,
// within the profile's bound.
constexpr double kDriftStep = 0.03; // m/s

// Overtaking: a driver whose own speed is at least kOvertakeGain above that
// of the one ahead, held up within kOvertakeReach, passes at its own speed
// plus kOvertakeBoost when the whole manoeuvre (out from kPullOutGap behind,
// past with kReturnGap to spare, back in) fits in kOvertakeSeconds and the
// oncoming lane stays free for it with kOncomingMargin to spare; on average
// it takes kOvertakeResolve seconds to make up its mind. It starts no
// nearer than kOvertakeFromEntry to where it came from and no later than
// kOvertakeUntil along the road, and never within kOvertakeApart of one of
// its own direction out there.
constexpr double kOvertakeGain = 3.0; // m/s
constexpr double kOvertakeBoost = 3.0; // m/s
constexpr double kOvertakeReach = 60.0; // m
constexpr double kReturnGap = 10.0; // m
constexpr double kPullOutGap = 20.0; // m: it closes up to this before it pulls out
constexpr double kOvertakeSeconds = 8.0;
constexpr double kOncomingMargin = 20.0; // m
constexpr double kOvertakeResolve = 1.5; // s
constexpr double kOvertakeFromEntry = 20.0; // m
constexpr double kOvertakeUntil = 150.0; // m
constexpr double kOvertakeApart = 80.0; // m
// Fastest an oncoming vehicle not yet there may come.
constexpr double kArrivalSpeed = 33.0; // m/s
// An overtaker that would meet oncoming traffic sooner than this goes back.
constexpr double kMeetSeconds = 3.0;
constexpr double kLaneChangeMin = 2.0; // s
constexpr double kLaneChangeMax = 3.0; // s
constexpr double kHurriedLaneChange = 1.5; // s
// Rest between two lane or file changes of one driver.
constexpr double kChangeRest = 5.0; // s

// Flowing arrivals come in waves, as traffic lights upstream release them:
// for kWaveMin..kWaveMax seconds dense, platoons with short time gaps and
// now and then a longer one, then as long sparse, with long gaps only.
constexpr double kWaveMin = 20.0; // s
constexpr double kWaveMax = 45.0; // s
constexpr double kPlatoonShare = 0.8;
constexpr double kPlatoonGapMin = 0.9; // s
constexpr double kPlatoonGapMax = 2.2; // s
constexpr double kDenseGapMin = 3.0; // s
constexpr double kDenseGapMax = 6.0; // s
constexpr double kSparseGapMin = 8.0; // s
constexpr double kSparseGapMax = 25.0; // s

// Jam: lights this far beyond each end of the road, red and green for a
// while in turn. At red a driver stops for the line unless it is too
// close to stop with kStopBraking.
constexpr double kLightBeyond = 80.0; // m
constexpr double kLightTail = 60.0; // m beyond the lights until vehicles go
constexpr double kRedMin = 15.0; // s
constexpr double kRedMax = 25.0; // s
constexpr double kGreenMin = 20.0; // s
constexpr double kGreenMax = 30.0; // s
constexpr double kStopBraking = 4.0; // m/s2
// Arrivals come as often as the lights let through, give or take, and
// wait for room when the queue reaches back to where they come from.
constexpr double kJamArrivalMin = 3.0; // s
constexpr double kJamArrivalMax = 4.6; // s
constexpr double kJamEntryGap = 1.0; // m beyond the model's gap before one more comes
constexpr double kJamEntryU = -30.0; // m before the road

// Capacity: four files of sixteen on the road, spaced kCapacitySpacing at
// the start; beyond the end they drive on out of sight for kCapacityGhostStretch
// at the speed that the road there allows.
constexpr int kCapacityPerFile = SceneTraffic::kObjectIdCount / 4;
constexpr double kCapacitySpacing = 6.2; // m
constexpr double kCapacityGhostStretch = 50.0; // m
// Rush: eight files of eight, spread over the road's length, and more out
// of sight beyond the end for kRushGhostStretch.
constexpr int kRushFilesPerLane = 4;
constexpr int kRushPerFile = SceneTraffic::kObjectIdCount / (2 * kRushFilesPerLane);
constexpr double kRushGhostStretch = 80.0; // m
// The speed beyond the end changes every kHeadMinSeconds..kHeadMaxSeconds.
// The room at the starts is that for a car of kHeadRoomLength.
constexpr double kHeadMinSeconds = 5.0;
constexpr double kHeadMaxSeconds = 15.0;
constexpr double kHeadRoomLength = 3.0; // m
// An entering vehicle goes where there is most room, give or take this.
constexpr double kEntryChoice = 2.0; // m
// With less room than this a motorcycle comes instead.
constexpr double kEntryRoom = 0.3; // m
constexpr double kMotorcycleLength = 2.1; // m
// A move to the other file of the lane: for this much more room ahead, with
// room beside, decided on in kFileChangeResolve seconds on average.
constexpr double kFileChangeGain = 3.0; // m
constexpr double kFileChangeRoomBehind = 1.0; // m
constexpr double kFileChangeRoomAhead = 1.5; // m
constexpr double kFileChangeResolve = 5.0; // s
constexpr double kFileChangeMin = 1.5; // s
constexpr double kFileChangeMax = 2.5; // s
constexpr double kFileChangeRest = 6.0; // s

} // namespace

RoadTraffic::RoadTraffic(Profile profile)
    : m_profile(profile),
      m_params(paramsOf(profile)),
      m_random(m_params.seed)
{
    Q_ASSERT(fileCount() <= kMostFiles);
    populate();
    // Into the traffic's own steady state before the first frame.
    for (double t = 0.0; t < m_params.warmUpSeconds; t += kStepSeconds)
        step(kStepSeconds);
    m_time = 0.0;
    for (Driver &driver : m_drivers) {
        driver.changeStart -= m_params.warmUpSeconds;
        driver.lastChange -= m_params.warmUpSeconds;
    }
    for (int k = 0; k < 2; ++k) {
        m_nextArrival[k] -= m_params.warmUpSeconds;
        m_waveUntil[k] -= m_params.warmUpSeconds;
        m_lightUntil[k] -= m_params.warmUpSeconds;
    }
    for (double &until : m_headUntil)
        until -= m_params.warmUpSeconds;
    report();
}

RoadTraffic::Params RoadTraffic::paramsOf(Profile profile)
{
    Params params;
    switch (profile) {
    case Profile::Flowing:
        params.entryU = -120.0;
        params.exitU = kRoadEndX + 250.0;
        params.minSpeed = 10.0;
        params.maxSpeed = 35.0;
        params.acceleration = 1.5;
        params.braking = 2.5;
        params.minGap = 2.0;
        params.timeGap = 1.2;
        params.throttleNoise = 0.3;
        params.drift = 1.0;
        params.swayMin = 0.1;
        params.swayMax = 0.3;
        params.swayWaveMin = 150.0;
        params.swayWaveMax = 400.0;
        params.warmUpSeconds = 60.0;
        params.seed = 101u;
        break;
    case Profile::Jam:
        params.entryU = kJamEntryU;
        params.exitU = kRoadEndX + kLightBeyond + kLightTail;
        params.minSpeed = 0.0;
        params.maxSpeed = 10.0;
        params.acceleration = 2.0;
        params.braking = 2.5;
        params.minGap = 1.5;
        params.timeGap = 0.9;
        params.throttleNoise = 0.2;
        params.drift = 0.3;
        params.swayMin = 0.05;
        params.swayMax = 0.15;
        params.swayWaveMin = 20.0;
        params.swayWaveMax = 60.0;
        params.warmUpSeconds = 90.0;
        params.seed = 202u;
        break;
    case Profile::Capacity:
        params.entryU = 0.0;
        params.exitU = kRoadEndX + kCapacityGhostStretch;
        params.minSpeed = 0.0;
        params.maxSpeed = 8.0;
        params.acceleration = 1.0;
        params.braking = 1.5;
        params.minGap = 0.8;
        params.timeGap = 0.35;
        params.throttleNoise = 0.15;
        params.drift = 0.3;
        params.files = 2;
        params.fileOffset = 0.85;
        params.sameFile = 1.2;
        params.perFile = kCapacityPerFile;
        params.spacing = kCapacitySpacing;
        params.firstAt = 0.3;
        params.ghosts = 8;
        params.startSpeed = 3.0;
        params.headSlowest = 1.5;
        params.headFastest = 7.0;
        params.headRate = 0.4;
        params.headRoomLow = 0.3;
        params.headRoomSpan = 2.0;
        params.swayMin = 0.05;
        params.swayMax = 0.12;
        params.swayWaveMin = 20.0;
        params.swayWaveMax = 50.0;
        params.warmUpSeconds = 30.0;
        params.seed = 303u;
        break;
    case Profile::Rush:
        params.entryU = 0.0;
        params.exitU = kRoadEndX + kRushGhostStretch;
        params.minSpeed = 10.0;
        params.maxSpeed = 30.0;
        params.acceleration = 2.0;
        params.braking = 3.0;
        params.minGap = 1.0;
        params.timeGap = 0.2;
        params.throttleNoise = 0.4;
        params.drift = 1.0;
        params.files = kRushFilesPerLane;
        params.fileOffset = 0.4;
        params.sameFile = 0.4;
        params.perFile = kRushPerFile;
        params.spacing = (kRoadEndX - kRoadStartX) / kRushPerFile;
        params.firstAt = 0.3;
        params.ghosts = int(kRushGhostStretch / params.spacing);
        params.startSpeed = 20.0;
        params.headSlowest = 11.0;
        params.headFastest = 30.0;
        params.headRate = 1.0;
        params.headRoomLow = 0.0;
        params.headRoomSpan = 3.0;
        params.swayMin = 0.08;
        params.swayMax = 0.18;
        params.swayWaveMin = 40.0;
        params.swayWaveMax = 100.0;
        params.warmUpSeconds = 30.0;
        params.desiredMax = 40.0;
        params.seed = 404u;
        break;
    }
    if (params.desiredMax <= 0.0)
        params.desiredMax = params.maxSpeed - kCreepSpeed;
    return params;
}

double RoadTraffic::uniform(double low, double high)
{
    return low + m_random.bounded(high - low);
}

RoadTraffic::Driver RoadTraffic::newDriver(int direction, int file, double front)
{
    Driver driver;
    driver.direction = direction;
    driver.front = front;
    driver.file = file;
    driver.laneY = homeY(driver, file);
    const double kind = m_random.generateDouble();
    switch (m_profile) {
    case Profile::Flowing:
        if (kind < 0.1) { // tractors and slow lorries uphill
            driver.length = uniform(7.0, 12.0);
            driver.ownSpeed = uniform(12.0, 16.0);
        } else if (kind < 0.25) { // lorries
            driver.length = uniform(10.0, 16.5);
            driver.ownSpeed = uniform(18.0, 22.0);
        } else if (kind < 0.35) { // vans
            driver.length = uniform(5.0, 7.0);
            driver.ownSpeed = uniform(21.0, 26.0);
        } else { // cars
            driver.length = uniform(3.9, 5.0);
            driver.ownSpeed = uniform(24.0, 30.5);
        }
        break;
    case Profile::Jam:
        if (kind < 0.08) { // buses and lorries
            driver.length = uniform(10.0, 12.0);
            driver.ownSpeed = 9.0;
        } else if (kind < 0.2) { // vans
            driver.length = uniform(5.5, 6.5);
            driver.ownSpeed = uniform(8.5, 9.5);
        } else { // cars
            driver.length = uniform(4.0, 4.8);
            driver.ownSpeed = uniform(8.5, 9.5);
        }
        break;
    case Profile::Capacity:
        if (kind < 0.25) { // motorcycles
            driver.length = uniform(2.0, 2.3);
            driver.ownSpeed = uniform(7.0, 7.6);
        } else if (kind < 0.85) { // cars
            driver.length = uniform(3.6, 4.4);
            driver.ownSpeed = uniform(6.5, 7.6);
        } else { // vans
            driver.length = uniform(4.8, 5.4);
            driver.ownSpeed = uniform(6.5, 7.4);
        }
        break;
    case Profile::Rush:
        // In a hurry: most would drive faster than the road lets them.
        if (kind < 0.12) { // motorcycles
            driver.length = uniform(2.0, 2.3);
            driver.ownSpeed = uniform(36.0, 40.0);
        } else if (kind < 0.82) { // cars
            driver.length = uniform(3.8, 4.8);
            driver.ownSpeed = uniform(33.0, 40.0);
        } else if (kind < 0.97) { // vans
            driver.length = uniform(5.0, 6.5);
            driver.ownSpeed = uniform(30.0, 35.0);
        } else { // lorries and buses
            driver.length = uniform(7.5, 10.0);
            driver.ownSpeed = uniform(22.0, 26.0);
        }
        break;
    }
    driver.swayAmplitude = uniform(m_params.swayMin, m_params.swayMax);
    driver.swayWave = 2 * M_PI / uniform(m_params.swayWaveMin, m_params.swayWaveMax);
    driver.swayPhase = uniform(0.0, 2 * M_PI);
    return driver;
}

void RoadTraffic::populate()
{
    switch (m_profile) {
    case Profile::Flowing:
        for (int k = 0; k < 2; ++k) {
            m_nextArrival[k] = uniform(0.0, 2.0);
            m_dense[k] = k == 0;
            m_waveUntil[k] = uniform(0.0, kWaveMax);
        }
        break;
    case Profile::Jam:
        // A standing queue from the lights back to where vehicles come from.
        for (const int direction : { 1, -1 }) {
            double front = kRoadEndX + kLightBeyond - 0.5;
            for (;;) {
                Driver driver = newDriver(direction, 0, front);
                if (front - driver.length < m_params.entryU)
                    break;
                driver.serial = ++m_lastSerial;
                m_drivers.append(driver);
                front -= driver.length + m_params.minGap + uniform(0.3, 2.0);
            }
        }
        for (int k = 0; k < 2; ++k) {
            m_red[k] = m_random.bounded(2) == 1;
            m_lightUntil[k] = uniform(0.0, kRedMax);
        }
        break;
    case Profile::Capacity:
    case Profile::Rush:
        // A file's share of the ids on the road, all under their ids, and
        // some more out of sight beyond its end.
        for (int f = 0; f < fileCount(); ++f) {
            const int direction = f < m_params.files ? 1 : -1;
            for (int k = 0; k < m_params.perFile + m_params.ghosts; ++k) {
                // Outgoing vehicles are seen from their rear, oncoming from
                // their front: both stay on the road.
                const double at = m_params.firstAt + k * m_params.spacing
                        + (k >= m_params.perFile ? kRoadEndX - m_params.perFile * m_params.spacing
                                                 : 0.0);
                Driver driver = newDriver(direction, f % m_params.files, 0.0);
                driver.front = direction > 0 ? at + driver.length : at;
                driver.speed = m_params.startSpeed;
                if (k < m_params.perFile) {
                    driver.hasId = true;
                    driver.id = uchar(f * m_params.perFile + k);
                    m_usedIds |= quint64(1) << driver.id;
                }
                driver.serial = ++m_lastSerial;
                m_drivers.append(driver);
            }
            m_headSpeed[f] = m_params.startSpeed;
            m_headTarget[f] = m_params.startSpeed;
        }
        break;
    }
}

void RoadTraffic::advance(double seconds)
{
    while (seconds > 1e-9) {
        const double dt = std::min(seconds, kStepSeconds);
        step(dt);
        seconds -= dt;
    }
    report();
}

void RoadTraffic::step(double seconds)
{
    m_time += seconds;
    if (m_profile == Profile::Jam)
        updateLights();
    if (keepsEveryId())
        updateHeads(seconds);

    for (Driver &driver : m_drivers) {
        if (m_profile == Profile::Flowing)
            overtake(&driver);
        else if (m_profile == Profile::Capacity && driver.hasId)
            changeFile(&driver);
    }

    // Every acceleration from where everyone is before anyone moves.
    QVector<double> accelerations;
    accelerations.reserve(m_drivers.size());
    for (const Driver &driver : qAsConst(m_drivers)) {
        double a = acceleration(driver);
        if (driver.speed > kCreepSpeed)
            a += uniform(-m_params.throttleNoise, m_params.throttleNoise);
        accelerations.append(std::clamp(a, -kHardestBraking, m_params.acceleration));
    }
    for (int i = 0; i < m_drivers.size(); ++i) {
        Driver &driver = m_drivers[i];
        const double before = driver.speed;
        driver.speed = std::clamp(before + accelerations.at(i) * seconds, m_params.minSpeed,
                                  m_params.maxSpeed);
        const double moved = std::max(0.0, (before + driver.speed) / 2 * seconds);
        driver.front += moved;
        driver.travelled += moved;
        if (driver.changeSeconds > 0.0 && m_time >= driver.changeStart + driver.changeSeconds)
            driver.changeSeconds = 0.0;
        driver.drift = std::clamp(driver.drift + uniform(-kDriftStep, kDriftStep), -m_params.drift,
                                  m_params.drift);
    }

    if (keepsEveryId()) {
        // A vehicle that leaves the road hands its id to one entering.
        // (Those entering are appended and looked at too: they are on the road.)
        for (int i = 0; i < m_drivers.size(); ++i) {
            if (m_drivers.at(i).hasId && !isVisible(m_drivers.at(i))) {
                m_drivers[i].hasId = false;
                enterAtOnce(m_drivers.at(i).id);
            }
        }
    }
    m_drivers.erase(std::remove_if(m_drivers.begin(), m_drivers.end(),
                                   [this](const Driver &driver) {
                                       return driver.front - driver.length > m_params.exitU;
                                   }),
                    m_drivers.end());
    if (!keepsEveryId()) {
        spawn();
        assignIds();
    }
}

double RoadTraffic::frontX(const Driver &driver) const
{
    return driver.direction > 0 ? driver.front : kRoadEndX - driver.front;
}

double RoadTraffic::reportedX(const Driver &driver) const
{
    // The end of the body nearest to X 0: the rear of an outgoing vehicle,
    // the front of an oncoming one.
    return driver.direction > 0 ? driver.front - driver.length : kRoadEndX - driver.front;
}

bool RoadTraffic::isVisible(const Driver &driver) const
{
    const double x = reportedX(driver);
    return x >= kRoadStartX && x <= kRoadEndX;
}

bool RoadTraffic::isChanging(const Driver &driver) const
{
    return driver.changeSeconds > 0.0;
}

double RoadTraffic::lateral(const Driver &driver) const
{
    if (!isChanging(driver))
        return driver.laneY;
    const double share = std::clamp((m_time - driver.changeStart) / driver.changeSeconds, 0.0, 1.0);
    return driver.changeFrom
            + (driver.changeTo - driver.changeFrom) * (1 - std::cos(M_PI * share)) / 2;
}

double RoadTraffic::lateralSpeed(const Driver &driver) const
{
    if (!isChanging(driver))
        return 0.0;
    const double share = std::clamp((m_time - driver.changeStart) / driver.changeSeconds, 0.0, 1.0);
    return (driver.changeTo - driver.changeFrom) * M_PI / (2 * driver.changeSeconds)
            * std::sin(M_PI * share);
}

double RoadTraffic::homeY(const Driver &driver, int file) const
{
    return laneCentreY(driver.direction) + (2 * file - (m_params.files - 1)) * m_params.fileOffset;
}

bool RoadTraffic::inHomeLane(const Driver &driver) const
{
    return !isChanging(driver) && std::abs(driver.laneY - homeY(driver, driver.file)) < 0.01;
}

void RoadTraffic::startChange(Driver *driver, double toY, double seconds)
{
    driver->changeFrom = lateral(*driver);
    driver->changeTo = toY;
    driver->changeStart = m_time;
    driver->changeSeconds = seconds;
    driver->lastChange = m_time;
    driver->laneY = toY;
}

RoadTraffic::Ahead RoadTraffic::leaderAt(const Driver &driver, double atY) const
{
    const double width = m_params.files > 1 ? m_params.sameFile : kSameLane;
    Ahead ahead;
    for (const Driver &other : m_drivers) {
        if (&other == &driver || other.direction != driver.direction)
            continue;
        if (other.front < driver.front
            || (other.front == driver.front && other.serial > driver.serial))
            continue;
        if (std::abs(lateral(other) - atY) >= width && std::abs(other.laneY - atY) >= width)
            continue;
        const double gap = other.front - other.length - driver.front;
        if (!ahead.driver || gap < ahead.gap) {
            ahead.driver = &other;
            ahead.gap = gap;
        }
    }
    return ahead;
}

RoadTraffic::Ahead RoadTraffic::followerAt(const Driver &driver, double atY) const
{
    const double width = m_params.files > 1 ? m_params.sameFile : kSameLane;
    Ahead behind;
    for (const Driver &other : m_drivers) {
        if (&other == &driver || other.direction != driver.direction)
            continue;
        if (other.front > driver.front
            || (other.front == driver.front && other.serial < driver.serial))
            continue;
        if (std::abs(lateral(other) - atY) >= width && std::abs(other.laneY - atY) >= width)
            continue;
        const double gap = driver.front - driver.length - other.front;
        if (!behind.driver || gap < behind.gap) {
            behind.driver = &other;
            behind.gap = gap;
        }
    }
    return behind;
}

int RoadTraffic::headIndex(const Driver &driver) const
{
    return (driver.direction > 0 ? 0 : m_params.files)
            + std::clamp(driver.file, 0, m_params.files - 1);
}

double RoadTraffic::desiredSpeed(const Driver &driver) const
{
    double speed = driver.ownSpeed + driver.drift + (driver.overtaking ? kOvertakeBoost : 0.0);
    // Beyond the end the road lets the files drive only so fast.
    if (keepsEveryId() && !driver.hasId)
        speed = std::min(speed, m_headSpeed[headIndex(driver)]);
    return std::clamp(speed, kCreepSpeed, m_params.desiredMax);
}

double RoadTraffic::followingAcceleration(const Driver &driver, double gap,
                                          double leaderSpeed) const
{
    const double a = m_params.acceleration;
    const double v = driver.speed;
    const double wanted = m_params.minGap
            + std::max(0.0,
                       v * m_params.timeGap
                               + v * (v - leaderSpeed) / (2 * std::sqrt(a * m_params.braking)));
    const double ratio = wanted / std::max(gap, 0.1);
    return a * (1.0 - std::pow(v / desiredSpeed(driver), 4)) - a * ratio * ratio;
}

double RoadTraffic::acceleration(const Driver &driver) const
{
    const double v = driver.speed;
    double result = m_params.acceleration * (1.0 - std::pow(v / desiredSpeed(driver), 4));
    const Ahead leader = leaderAt(driver, driver.laneY);
    if (leader.driver)
        result = followingAcceleration(driver, leader.gap, leader.driver->speed);
    // Halfway into another lane it still minds the one ahead where it is.
    if (isChanging(driver)) {
        const Ahead here = leaderAt(driver, lateral(driver));
        if (here.driver)
            result = std::min(result, followingAcceleration(driver, here.gap, here.driver->speed));
    }
    if (m_profile == Profile::Jam && m_red[driver.direction > 0 ? 0 : 1]) {
        const double line = kRoadEndX + kLightBeyond;
        const double gap = line - driver.front;
        if (gap >= 0.0 && gap >= v * v / (2 * kStopBraking))
            result = std::min(result, followingAcceleration(driver, gap, 0.0));
    }
    return result;
}

void RoadTraffic::overtake(Driver *driver)
{
    if (isChanging(*driver))
        return;
    if (!driver->overtaking) {
        if (!inHomeLane(*driver))
            return;
        const Ahead leader = leaderAt(*driver, driver->laneY);
        if (!leader.driver || !mayOvertake(*driver, leader))
            return;
        if (m_random.generateDouble() >= 1.0 - std::exp(-kStepSeconds / kOvertakeResolve))
            return;
        driver->overtaking = true;
        startChange(driver, -homeY(*driver, 0), uniform(kLaneChangeMin, kLaneChangeMax));
        return;
    }

    // Out in the oncoming lane: back in once past, with room ahead.
    const double home = homeY(*driver, driver->file);
    const Ahead behind = followerAt(*driver, home);
    const Ahead ahead = leaderAt(*driver, home);
    const bool passed = !behind.driver || behind.gap >= std::max(kReturnGap, 0.4 * driver->speed);
    const bool room = !ahead.driver || ahead.gap >= std::max(kReturnGap, 0.5 * driver->speed);
    const double meet = secondsToMeet(*driver);
    if (passed && (room || meet < kMeetSeconds + kLaneChangeMax)) {
        driver->overtaking = false;
        startChange(driver, home, uniform(kLaneChangeMin, kLaneChangeMax));
    } else if (meet < kMeetSeconds) {
        driver->overtaking = false;
        startChange(driver, home, kHurriedLaneChange);
    }
}

bool RoadTraffic::mayOvertake(const Driver &driver, const Ahead &leader) const
{
    const Driver &slow = *leader.driver;
    if (slow.overtaking || !inHomeLane(slow) || leader.gap > kOvertakeReach)
        return false;
    if (m_time - driver.lastChange < kChangeRest)
        return false;
    if (driver.front < m_params.entryU + kOvertakeFromEntry || driver.front > kOvertakeUntil)
        return false;
    const double speed =
            std::min(driver.ownSpeed + kOvertakeBoost, m_params.maxSpeed - kCreepSpeed);
    const double gain = speed - slow.speed;
    if (driver.ownSpeed - slow.ownSpeed < kOvertakeGain || gain < kOvertakeGain)
        return false;
    const double seconds =
            (std::min(leader.gap, kPullOutGap) + slow.length + driver.length + kReturnGap) / gain
            + kLaneChangeMin;
    if (seconds > kOvertakeSeconds)
        return false;
    for (const Driver &other : m_drivers) {
        if (&other == &driver || other.direction != driver.direction)
            continue;
        if ((other.overtaking || !inHomeLane(other))
            && std::abs(frontX(other) - frontX(driver)) < kOvertakeApart)
            return false;
    }
    return oncomingClear(driver, speed, seconds);
}

bool RoadTraffic::oncomingClear(const Driver &driver, double speed, double seconds) const
{
    const double at = frontX(driver);
    for (const Driver &other : m_drivers) {
        if (other.direction == driver.direction)
            continue;
        const double distance = driver.direction * (frontX(other) - at);
        if (distance < -other.length)
            continue;
        if (distance < (speed + other.speed) * seconds + kOncomingMargin)
            return false;
    }
    // The next oncoming vehicle, which comes into being where the road out
    // of sight begins.
    const int other = driver.direction > 0 ? 1 : 0;
    const double entryX = driver.direction > 0 ? kRoadEndX - m_params.entryU : m_params.entryU;
    const double due = std::max(0.0, m_nextArrival[other] - m_time);
    if (due >= seconds)
        return true;
    const double remaining = driver.direction * (entryX - at) - speed * due;
    return remaining >= (speed + kArrivalSpeed) * (seconds - due) + kOncomingMargin;
}

double RoadTraffic::secondsToMeet(const Driver &driver) const
{
    const double at = frontX(driver);
    double soonest = kNowhere;
    for (const Driver &other : m_drivers) {
        if (other.direction == driver.direction)
            continue;
        // Only those in the lane it is out in.
        if (std::abs(lateral(other) - lateral(driver)) >= kSameLane)
            continue;
        const double distance = driver.direction * (frontX(other) - at);
        if (distance < -other.length)
            continue;
        soonest = std::min(soonest,
                           std::max(0.0, distance) / std::max(driver.speed + other.speed, 1.0));
    }
    return soonest;
}

void RoadTraffic::changeFile(Driver *driver)
{
    if (!inHomeLane(*driver) || m_time - driver->lastChange < kFileChangeRest)
        return;
    const int other = 1 - driver->file;
    const double otherY = homeY(*driver, other);
    const Ahead mine = leaderAt(*driver, driver->laneY);
    const Ahead there = leaderAt(*driver, otherY);
    const Ahead back = followerAt(*driver, otherY);
    const double myRoom = mine.driver ? mine.gap : kNowhere;
    const double thereRoom = there.driver ? there.gap : kNowhere;
    if (myRoom == kNowhere || thereRoom < myRoom + kFileChangeGain)
        return;
    if ((back.driver && back.gap < kFileChangeRoomBehind)
        || (there.driver && there.gap < kFileChangeRoomAhead))
        return;
    if (m_random.generateDouble() >= 1.0 - std::exp(-kStepSeconds / kFileChangeResolve))
        return;
    driver->file = other;
    startChange(driver, otherY, uniform(kFileChangeMin, kFileChangeMax));
}

void RoadTraffic::updateLights()
{
    for (int k = 0; k < 2; ++k) {
        if (m_time < m_lightUntil[k])
            continue;
        m_red[k] = !m_red[k];
        m_lightUntil[k] =
                m_time + (m_red[k] ? uniform(kRedMin, kRedMax) : uniform(kGreenMin, kGreenMax));
    }
}

void RoadTraffic::updateHeads(double seconds)
{
    // The road beyond lets through only as many as can come in: with little
    // room at the starts of the files it holds the traffic back.
    double room = -kNowhere;
    for (int f = 0; f < fileCount(); ++f)
        room = std::max(
                room, entryRoom(f < m_params.files ? 1 : -1, f % m_params.files, kHeadRoomLength));
    const double cap = m_params.minSpeed
            + (m_params.headFastest - m_params.minSpeed)
                    * std::clamp((room - m_params.headRoomLow) / m_params.headRoomSpan, 0.0, 1.0);
    for (int f = 0; f < fileCount(); ++f) {
        if (m_time >= m_headUntil[f]) {
            m_headTarget[f] = uniform(m_params.headSlowest, m_params.headFastest);
            m_headUntil[f] = m_time + uniform(kHeadMinSeconds, kHeadMaxSeconds);
        }
        const double step = m_params.headRate * seconds;
        m_headSpeed[f] += std::clamp(m_headTarget[f] - m_headSpeed[f], -step, step);
        m_headSpeed[f] = std::min(m_headSpeed[f], std::max(cap, kCreepSpeed));
    }
}

double RoadTraffic::headway(int k)
{
    if (m_time >= m_waveUntil[k]) {
        m_dense[k] = !m_dense[k];
        m_waveUntil[k] = m_time + uniform(kWaveMin, kWaveMax);
    }
    if (!m_dense[k])
        return uniform(kSparseGapMin, kSparseGapMax);
    return m_random.generateDouble() < kPlatoonShare ? uniform(kPlatoonGapMin, kPlatoonGapMax)
                                                     : uniform(kDenseGapMin, kDenseGapMax);
}

void RoadTraffic::spawn()
{
    for (int k = 0; k < 2; ++k) {
        if (m_time < m_nextArrival[k])
            continue;
        const int direction = k == 0 ? 1 : -1;
        const Driver *last = nullptr;
        for (const Driver &driver : qAsConst(m_drivers)) {
            if (driver.direction == direction && (!last || driver.front < last->front))
                last = &driver;
        }
        Driver driver = newDriver(direction, 0, m_params.entryU);
        double speed = desiredSpeed(driver);
        if (last) {
            const double gap = last->front - last->length - m_params.entryU;
            speed = std::min(speed, last->speed);
            const double needed = m_params.minGap + speed * m_params.timeGap
                    + (m_profile == Profile::Jam ? kJamEntryGap : 0.0);
            // It comes when there is room.
            if (gap < needed)
                continue;
            if (m_profile == Profile::Flowing && gap > 2 * needed)
                speed = desiredSpeed(driver);
        }
        driver.speed = std::clamp(speed, m_params.minSpeed, m_params.maxSpeed);
        driver.serial = ++m_lastSerial;
        m_drivers.append(driver);
        m_nextArrival[k] = m_time
                + (m_profile == Profile::Flowing ? headway(k)
                                                 : uniform(kJamArrivalMin, kJamArrivalMax));
    }
}

double RoadTraffic::entryRoom(int direction, int file, double length) const
{
    // From the start of the road to the rear of the nearest one in the file.
    Driver probe;
    probe.direction = direction;
    const double y = homeY(probe, file);
    double nearest = kRoadEndX;
    for (const Driver &other : m_drivers) {
        if (other.direction != direction)
            continue;
        if (std::abs(lateral(other) - y) >= m_params.sameFile
            && std::abs(other.laneY - y) >= m_params.sameFile)
            continue;
        nearest = std::min(nearest, other.front - other.length);
    }
    // An outgoing vehicle comes in whole, an oncoming one front first.
    return nearest - (direction > 0 ? length : 0.0);
}

void RoadTraffic::enterAtOnce(uchar id)
{
    Driver driver = newDriver(1, 0, 0.0);
    // Where there is most room, give or take a little.
    double bestRoom = -kNowhere;
    for (int f = 0; f < fileCount(); ++f) {
        const int direction = f < m_params.files ? 1 : -1;
        const int file = f % m_params.files;
        const double room = entryRoom(direction, file, driver.length) + uniform(0.0, kEntryChoice);
        if (room > bestRoom) {
            bestRoom = room;
            driver.direction = direction;
            driver.file = file;
        }
    }
    double room = entryRoom(driver.direction, driver.file, driver.length);
    if (room < kEntryRoom && driver.length > kMotorcycleLength) {
        driver.length = kMotorcycleLength;
        room = entryRoom(driver.direction, driver.file, driver.length);
    }
    driver.laneY = homeY(driver, driver.file);
    driver.front = driver.direction > 0 ? driver.length : 0.0;
    double speed = desiredSpeed(driver);
    const Ahead ahead = leaderAt(driver, driver.laneY);
    if (ahead.driver)
        speed = std::min(speed, ahead.driver->speed);
    speed = std::min(speed, std::max(0.0, (room - m_params.minGap) / m_params.timeGap));
    driver.speed = std::clamp(speed, m_params.minSpeed, m_params.maxSpeed);
    driver.hasId = true;
    driver.id = id;
    driver.serial = ++m_lastSerial;
    m_drivers.append(driver);
}

void RoadTraffic::assignIds()
{
    for (Driver &driver : m_drivers) {
        if (driver.hasId && !isVisible(driver)) {
            driver.hasId = false;
            m_usedIds &= ~(quint64(1) << driver.id);
        }
    }
    for (Driver &driver : m_drivers) {
        if (driver.hasId || !isVisible(driver))
            continue;
        if (m_usedIds == ~quint64(0))
            break;
        driver.id = freeId();
        driver.hasId = true;
        m_usedIds |= quint64(1) << driver.id;
        m_lastId = driver.id;
    }
}

uchar RoadTraffic::freeId() const
{
    // The ids in turn, as the radar gives them.
    for (int step = 1; step <= kObjectIdCount; ++step) {
        const uchar candidate = uchar((m_lastId + step) % kObjectIdCount);
        if (!(m_usedIds & (quint64(1) << candidate)))
            return candidate;
    }
    return m_lastId;
}

void RoadTraffic::report()
{
    m_vehicles.resize(m_drivers.size());
    for (int i = 0; i < m_drivers.size(); ++i) {
        const Driver &driver = m_drivers.at(i);
        Vehicle &vehicle = m_vehicles[i];
        const double angle = driver.swayWave * driver.travelled + driver.swayPhase;
        vehicle.serial = driver.serial;
        vehicle.id = driver.id;
        vehicle.onRoad = driver.hasId && isVisible(driver);
        vehicle.direction = driver.direction;
        vehicle.length = driver.length;
        vehicle.speed = driver.speed;
        vehicle.x = reportedX(driver);
        vehicle.y = lateral(driver) + driver.swayAmplitude * std::sin(angle);
        vehicle.speedX = driver.direction * driver.speed;
        vehicle.speedY = lateralSpeed(driver)
                + driver.swayAmplitude * driver.swayWave * driver.speed * std::cos(angle);
        if (vehicle.onRoad) {
            vehicle.x += uniform(-kNoiseX, kNoiseX);
            vehicle.y += uniform(-kNoiseY, kNoiseY);
            vehicle.speedX += uniform(-kNoiseSpeedX, kNoiseSpeedX);
            vehicle.speedY += uniform(-kNoiseSpeedY, kNoiseSpeedY);
        }
        vehicle.lane = laneAt(vehicle.y);
    }
}
