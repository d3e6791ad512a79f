#pragma once

#include <QImage>
#include <QJsonObject>

#include <memory>

class IVexor17Client;
class RadarPosition;
class ObjectsHelper;
class ObjectsTableWidget;
class RoadBuilder;
class RoadObjectsWidget;

// The displays that a radar frame reaches, wired among themselves and to a
// client as the main window wires them: the road builder feeding the traffic
// scheme and the object helper, the client's frame signals reaching the
// scheme, the objects table and the helper (in the main window's receiver
// order), the helper's raw points, draw order and average tracks reaching
// the scheme and the table. The scheme paints into a QImage on request.
class DisplayChain
{
public:
    static constexpr int kDefaultWidth = 320;
    static constexpr int kDefaultHeight = 200;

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
    };

    explicit DisplayChain(int width = kDefaultWidth, int height = kDefaultHeight);
    ~DisplayChain();
    DisplayChain(const DisplayChain &) = delete;
    DisplayChain &operator=(const DisplayChain &) = delete;

    // The road editor's default road: one 3.5 m lane each way, 100 m straight.
    static QJsonObject defaultRoad();

    void applyView(const View &view);
    // Builds the road and hands it to the scheme and the helper.
    void applyRoad(const QJsonObject &config);
    // Makes the client's display rows; they go when either side is deleted.
    void attach(IVexor17Client *client);
    // The radar position as the client reports it (raw points reach the
    // displays once it is known).
    void showPosition(const RadarPosition &position);

    // The scheme's picture as it would paint now.
    QImage paint();

    RoadBuilder *roadBuilder() const { return m_roadBuilder.get(); }
    ObjectsHelper *objectsHelper() const { return m_objectsHelper.get(); }
    RoadObjectsWidget *scheme() const { return m_scheme.get(); }
    ObjectsTableWidget *table() const { return m_table.get(); }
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
    int m_failedConnections = 0;
};
