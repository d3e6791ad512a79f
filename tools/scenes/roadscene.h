#pragma once

#include <QRandomGenerator>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <memory>

class SceneTraffic;

// A made-up road scene on the road editor's default road (100 m, one 3.5-m
// lane each way), as the radar reports it frame by frame: its tracked
// objects with their lanes, the raw reflection points on the vehicles and
// on standing clutter beside the road, and the statistics of its detection
// polygons. The demo radar server makes its frames from one, the
// benchmarks drive the displays with one. Each scene is seeded: the same
// calls give the same frames.
//
//   normal    a few vehicles on both lanes following each other (the demo
//             server's everyday scene)
//   straight  64 slow vehicles in straight files at constant speeds
//   flowing   traffic at 10 to 35 m/s, following and overtaking
//   jam       stop and go at 0 to 10 m/s on both lanes
//   capacity  every object id on the road at every frame
//   rush      every object id on the road at every frame, at 10 to 30 m/s
//
// Every scene but the normal one sends 128 raw points and the statistics
// of 16 polygons in every frame.
class RoadScene
{
public:
    enum class Kind { Normal, Straight, Flowing, Jam, Capacity, Rush };

    static constexpr double kRoadStartX = 0.0;
    static constexpr double kRoadEndX = 100.0;
    static constexpr double kLaneWidth = 3.5;
    static constexpr double kFrameSeconds = 0.05;
    static constexpr int kObjectIdCount = 64;
    static constexpr int kRawPointIdCount = 128;
    static constexpr int kPolygonCount = 16;
    // Raw points' amplitudes come in steps of this.
    static constexpr int kAmplitudeStep = 100;

    // A polygon's area, road metres.
    struct Area
    {
        double minX = 0.0;
        double maxX = 0.0;
        double minY = 0.0;
        double maxY = 0.0;
    };

    // One tracked object of a frame: its point (the end of the body nearest
    // to X 0, the middle across), speeds and length in road metres and m/s,
    // and the lane it is in (1 the right lane, 2 the left lane).
    struct Object
    {
        uchar id = 0;
        uchar lane = 0;
        double x = 0.0;
        double y = 0.0;
        double speedX = 0.0;
        double speedY = 0.0;
        double length = 0.0;
    };

    // One raw point of a frame: where it is on the road, and as the radar
    // sees it from its mounting (angles taken as 0): slant range, azimuth,
    // radial speed and amplitude.
    struct RawPoint
    {
        uchar id = 0;
        double x = 0.0;
        double y = 0.0;
        double range = 0.0; // m
        double azimuthDeg = 0.0;
        double radialSpeed = 0.0; // m/s
        int amplitude = 0;
    };

    // Where the radar stands, road metres: by default where the demo
    // server's radar starts.
    struct Mounting
    {
        double x = 0.0;
        double y = -4.5;
        double height = 6.0;
    };

    struct DirectionCounts
    {
        int present = 0;
        int passed = 0;
        double averageSpeed = 0.0; // m/s
    };

    // Outgoing traffic drives towards +X, oncoming towards -X.
    struct PolygonCounts
    {
        DirectionCounts outgoing;
        DirectionCounts oncoming;
    };

    explicit RoadScene(Kind kind = Kind::Normal);
    ~RoadScene();
    RoadScene(const RoadScene &) = delete;
    RoadScene &operator=(const RoadScene &) = delete;

    // Every scene's name, and those of the five load scenes that the
    // benchmarks run ("straight", "flowing", "jam", "capacity", "rush").
    static QStringList names();
    static QStringList loadNames();
    // False for a name that is no scene.
    static bool kindOf(const QString &name, Kind *kind);
    static QString nameOf(Kind kind);
    // One line on what the scene shows.
    static QString descriptionOf(Kind kind);

    Kind kind() const { return m_kind; }
    QString name() const { return nameOf(m_kind); }
    // A load scene: 128 raw points and 16 polygons in every frame.
    bool isLoad() const { return m_kind != Kind::Normal; }
    // Seconds the scene has run.
    double time() const;

    void setRadarMounting(const Mounting &mounting) { m_mounting = mounting; }
    const Mounting &radarMounting() const { return m_mounting; }

    // Moves the scene on by `seconds` (kFrameSeconds for a frame).
    void advance(double seconds);

    // The objects on the road now, by ascending id.
    QVector<Object> objects() const;
    // The raw points the radar sees now from its mounting, at most 128,
    // their ids counting from 0.
    QVector<RawPoint> rawPoints() const;
    // The point at (x, y) moving at (vx, vy) as the radar at `mounting`
    // sees it; false when it lies behind the radar or outside its beam.
    static bool seenFrom(const Mounting &mounting, double x, double y, double vx, double vy,
                         RawPoint *point);

    // The polygons the scene has (bit i: polygon i).
    quint16 polygonMask() const;
    Area polygonArea(int polygonId) const;
    // Changing an area restarts its counts.
    void setPolygonArea(int polygonId, const Area &area);
    void resetPolygonCounts(quint16 mask);
    PolygonCounts polygonCounts(int polygonId) const;

private:
    // A reflection of the frame, before the radar's beam and its 128 ids.
    struct Reflection
    {
        double x = 0.0;
        double y = 0.0;
        double vx = 0.0;
        double vy = 0.0;
        int amplitude = 0; // in steps of kAmplitudeStep
    };

    struct Polygon
    {
        Area area;
        // Index 0 outgoing traffic, 1 oncoming.
        int passed[2] = { 0, 0 };
        double speedSum[2] = { 0.0, 0.0 };
    };

    void reflect();
    void reflectEvenly();
    void reflectAsRoad();
    void addClutter(double x, double y, double jitter);
    int amplitude(int low, int high);
    static bool isInside(const Area &area, double x, double y);

    Kind m_kind;
    std::unique_ptr<SceneTraffic> m_traffic;
    Mounting m_mounting;
    QVector<Polygon> m_polygons;
    QVector<Reflection> m_reflections;
    QRandomGenerator m_random;
};
