#pragma once

#include "scenetraffic.h"

#include <QRandomGenerator>

// Traffic as a road has it: every driver follows the vehicle ahead in its
// lane (the intelligent driver model: a free acceleration towards the
// driver's own desired speed, braking for the gap and the closing speed),
// with a little random throttle, sways across its lane as it drives and
// is reported with the radar's small measurement noise, so that the
// reported speeds and headings change at every frame. Seeded: the same
// calls give the same traffic.
//
// Flowing: 10 to 35 m/s, platoons behind slow lorries and gaps between
//   them; a driver held up overtakes through the oncoming lane when the
//   oncoming traffic leaves it room, and comes back into its lane once past.
//   The road continues out of sight on both sides, so vehicles arrive at
//   speed.
// Jam: both lanes queue up towards traffic lights beyond the road's ends;
//   stop and go at 0 to 10 m/s, the waves running back over the road.
// Capacity: four files of sixteen, two in each lane, 0 to 8 m/s, every
//   object id on the road at every frame: a vehicle that leaves hands its
//   id at once to one that enters at the start of the file with the most
//   room, in either direction, so the id's track jumps back along or
//   across the road. The road beyond the ends lets the files go at a
//   changing speed, and holds them back while the starts have no room.
//   Vehicles now and then move over to the other file of their lane.
// Rush: every object id on the road at every frame as in the capacity
//   scene, but at 10 to 30 m/s: eight files of eight, four side by side in
//   each lane, following at short time gaps and swaying; an id whose
//   vehicle leaves goes at once to one that enters at the start of the
//   file with the most room, in either direction. The road beyond the ends
//   changes the files' speeds, as in the capacity scene.
class RoadTraffic : public SceneTraffic
{
public:
    enum class Profile { Flowing, Jam, Capacity, Rush };

    explicit RoadTraffic(Profile profile);

    void advance(double seconds) override;

    // The speeds along their direction the vehicles keep to, m/s.
    double minSpeed() const { return m_params.minSpeed; }
    double maxSpeed() const { return m_params.maxSpeed; }

private:
    struct Params
    {
        // Where vehicles come into being and where they go, in the
        // direction's own distance along the road (0 at its start).
        double entryU = 0.0;
        double exitU = 0.0;
        double minSpeed = 0.0;
        double maxSpeed = 0.0;
        // The most a driver would like to drive at: by default a little
        // below maxSpeed, so that none drives at it for long.
        double desiredMax = 0.0;
        // The driver model: maximum acceleration, comfortable braking,
        // gap at standstill, time gap.
        double acceleration = 0.0;
        double braking = 0.0;
        double minGap = 0.0;
        double timeGap = 0.0;
        double throttleNoise = 0.0; // m/s2
        // How far a driver's desired speed drifts from its own, at most.
        double drift = 0.0; // m/s
        // Files a lane holds side by side, centred on the lane and
        // 2 * fileOffset apart, and how near to a file's line across the
        // road a vehicle is in that file.
        int files = 1;
        double fileOffset = 0.0;
        double sameFile = 0.0;
        // Every id on the road (capacity, rush): the vehicles a file has on
        // the road at the start, `spacing` apart from `firstAt` on, and
        // `ghosts` more beyond its end, all at `startSpeed`. Beyond the end
        // the road lets a file drive at a speed that changes every now and
        // then to one of headSlowest..headFastest, reached at headRate; with
        // less than headRoomLow of room at the best start it holds the
        // files back to minSpeed, with headRoomSpan more not at all.
        int perFile = 0;
        double spacing = 0.0;
        double firstAt = 0.0;
        int ghosts = 0;
        double startSpeed = 0.0;
        double headSlowest = 0.0;
        double headFastest = 0.0;
        double headRate = 0.0; // m/s2
        double headRoomLow = 0.0;
        double headRoomSpan = 0.0;
        // Sway: amplitude and wavelength along the road.
        double swayMin = 0.0;
        double swayMax = 0.0;
        double swayWaveMin = 0.0;
        double swayWaveMax = 0.0;
        double warmUpSeconds = 0.0;
        quint32 seed = 0;
    };

    struct Driver
    {
        quint64 serial = 0;
        int direction = 1;
        // Front of the body, m along the direction from its start of the road.
        double front = 0.0;
        double length = 0.0;
        double speed = 0.0;
        // The speed it would like to drive at, and how far its mood has
        // taken it from there.
        double ownSpeed = 0.0;
        double drift = 0.0;
        // Lateral: where it keeps to, and a change under way.
        double laneY = 0.0;
        double changeFrom = 0.0;
        double changeTo = 0.0;
        double changeStart = 0.0;
        double changeSeconds = 0.0;
        double lastChange = -1e9;
        int file = 0;
        double swayAmplitude = 0.0;
        double swayWave = 0.0; // rad per metre
        double swayPhase = 0.0;
        double travelled = 0.0;
        bool overtaking = false;
        bool hasId = false;
        uchar id = 0;
    };

    // A leader found for a driver: the free road to it and its speed.
    struct Ahead
    {
        const Driver *driver = nullptr;
        double gap = 0.0;
    };

    static Params paramsOf(Profile profile);
    // Capacity and rush: every object id on the road at every frame.
    bool keepsEveryId() const
    {
        return m_profile == Profile::Capacity || m_profile == Profile::Rush;
    }
    // Files of both directions, those towards +X first.
    int fileCount() const { return 2 * m_params.files; }
    void populate();
    void step(double seconds);
    // A new driver at `front` with a vehicle of the profile's mix.
    Driver newDriver(int direction, int file, double front);
    // The time gap to the next arrival at start `k`.
    double headway(int k);

    double frontX(const Driver &driver) const;
    double reportedX(const Driver &driver) const;
    bool isVisible(const Driver &driver) const;
    double lateral(const Driver &driver) const;
    double lateralSpeed(const Driver &driver) const;
    bool isChanging(const Driver &driver) const;
    double homeY(const Driver &driver, int file) const;
    bool inHomeLane(const Driver &driver) const;
    void startChange(Driver *driver, double toY, double seconds);

    // The nearest vehicle ahead in the same direction whose lateral place
    // meets `atY` (the lane or file the driver keeps to).
    Ahead leaderAt(const Driver &driver, double atY) const;
    // The nearest vehicle behind, likewise: the free road from it.
    Ahead followerAt(const Driver &driver, double atY) const;
    double desiredSpeed(const Driver &driver) const;
    double acceleration(const Driver &driver) const;
    double followingAcceleration(const Driver &driver, double gap, double leaderSpeed) const;
    int headIndex(const Driver &driver) const;

    void overtake(Driver *driver);
    bool mayOvertake(const Driver &driver, const Ahead &leader) const;
    // Whether the oncoming lane stays free long enough for `driver` to pass
    // at `speed` for `seconds`.
    bool oncomingClear(const Driver &driver, double speed, double seconds) const;
    // Seconds until `driver` meets the nearest oncoming vehicle.
    double secondsToMeet(const Driver &driver) const;
    void changeFile(Driver *driver);
    void updateLights();
    void updateHeads(double seconds);
    void spawn();
    // The free road from the start of a file to its last vehicle for a
    // vehicle of `length` coming in.
    double entryRoom(int direction, int file, double length) const;
    void enterAtOnce(uchar id);
    void assignIds();
    uchar freeId() const;
    double uniform(double low, double high);
    void report();

    Profile m_profile;
    Params m_params;
    QRandomGenerator m_random;
    QVector<Driver> m_drivers;
    quint64 m_lastSerial = 0;
    quint64 m_usedIds = 0;
    uchar m_lastId = kObjectIdCount - 1;
    // Flowing and jam: when the next vehicle is due at each start (index 0
    // towards +X, 1 towards -X).
    double m_nextArrival[2] = { 0.0, 0.0 };
    // Flowing: whether the arrivals come dense, until when.
    bool m_dense[2] = { false, false };
    double m_waveUntil[2] = { 0.0, 0.0 };
    // Jam: the lights beyond the ends, red or green until the time given.
    bool m_red[2] = { false, false };
    double m_lightUntil[2] = { 0.0, 0.0 };
    // Capacity and rush: the speed the road beyond the end lets each file
    // drive at (by headIndex()), and where it is going.
    static constexpr int kMostFiles = 8;
    double m_headSpeed[kMostFiles] = {};
    double m_headTarget[kMostFiles] = {};
    double m_headUntil[kMostFiles] = {};
};
