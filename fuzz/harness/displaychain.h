#pragma once

#include <QDateTime>
#include <QImage>
#include <QJsonObject>

#include <memory>

class HistoryTableWidget;
class IVexor17Client;
class LanesBoundsGetter;
class RadarPosition;
class ObjectsHelper;
class ObjectsTableWidget;
class ProjectionDrawer;
class RoadBuilder;
class RoadObjectsWidget;

// The displays that a radar frame reaches, wired among themselves and to a
// client as the main window wires them: the road builder feeding the traffic
// scheme and the object helper, the client's frame signals reaching the
// scheme, the objects table and the helper (in the main window's receiver
// order), the helper's raw points, draw order and average tracks reaching
// the scheme and the table. The scheme paints into a QImage on request.
// On request the chain also holds the projection drawer (its picture a
// QImage, its clock a fake one that the caller moves) and the objects
// history (shown off screen, so that it records), each wired at its place
// in the main window's receiver order.
class DisplayChain
{
public:
    static constexpr int kDefaultWidth = 320;
    static constexpr int kDefaultHeight = 200;

    // The displays beyond the scheme, the table and the helper.
    enum Display : unsigned { Projection = 0x01, History = 0x02 };

    struct View
    {
        bool drawVertical = true;
        bool keepAspectRatio = true;
        int tracksDisplayMode = 0;
        bool paintObjects = true;
        bool showCurrentTracks = true;
        bool showAverageTracks = false;
        bool showLaneBounds = false;
        bool showPolygonStats = false;
        bool showSightLine = true;
        int rawObjectsGrowth = -25;
        int activePolygonId = 0;
        // The projection's display flags (with Projection).
        bool videoLaneBounds = false;
        bool videoLaneLines = true;
        bool videoDistLines = true;
        bool videoObjectDimensions = false;
        bool videoCurrentTracks = true;
        bool videoAverageTracks = false;
    };

    explicit DisplayChain(int width = kDefaultWidth, int height = kDefaultHeight,
                          unsigned displays = 0);
    ~DisplayChain();
    DisplayChain(const DisplayChain &) = delete;
    DisplayChain &operator=(const DisplayChain &) = delete;

    // The road editor's default road: one 3.5 m lane each way, 100 m straight.
    static QJsonObject defaultRoad();
    // A camera document of a camera 0.1 m above the radar, 12 degrees wide.
    static QJsonObject defaultCamera();

    void applyView(const View &view);
    // Builds the road and hands it to the scheme and the helper.
    void applyRoad(const QJsonObject &config);
    // Makes the client's display rows; they go when either side is deleted.
    void attach(IVexor17Client *client);
    // Makes the rows of the lane-bounds getter's decoded bounds.
    void attachLanesBounds(LanesBoundsGetter *getter);
    // The camera document for the projection (with Projection).
    void applyCamera(const QJsonObject &config);
    // Moves the projection's clock on.
    void advanceClock(qint64 ms);
    // The radar position as the client reports it (raw points reach the
    // displays once it is known).
    void showPosition(const RadarPosition &position);

    // The scheme's picture as it would paint now.
    QImage paint();
    // The projection's picture as it would paint now (with Projection),
    // the cached and the uncached way.
    QImage paintProjection();
    QImage paintProjectionUncached();

    RoadBuilder *roadBuilder() const { return m_roadBuilder.get(); }
    ObjectsHelper *objectsHelper() const { return m_objectsHelper.get(); }
    RoadObjectsWidget *scheme() const { return m_scheme.get(); }
    ObjectsTableWidget *table() const { return m_table.get(); }
    ProjectionDrawer *projection() const { return m_projection.get(); }
    HistoryTableWidget *history() const { return m_history.get(); }
    // Connections that failed (a miswired row); 0 when all went through.
    int failedConnections() const { return m_failedConnections; }

private:
    void connectRow(const QObject *sender, const char *signal, const QObject *receiver,
                    const char *slot);

    std::unique_ptr<RoadBuilder> m_roadBuilder;
    std::unique_ptr<ObjectsHelper> m_objectsHelper;
    std::unique_ptr<RoadObjectsWidget> m_scheme;
    std::unique_ptr<ObjectsTableWidget> m_table;
    QImage m_image;
    // The projection's picture: the device its model fits.
    QImage m_projectionDevice;
    QImage m_projectionImage;
    QDateTime m_now;
    std::unique_ptr<ProjectionDrawer> m_projection;
    std::unique_ptr<HistoryTableWidget> m_history;
    int m_failedConnections = 0;
};
