#pragma once

#include "lanebounds.h"
#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"
#include "tilearea.h"
#include "tracklayer.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QStaticText>
#include <QVector>

#include <cstddef>
#include <deque>
#include <functional>

class QPaintDevice;
class QPainter;

// Draws the road and the radar's objects as the video camera beside the
// radar sees them: the projection window lays this picture over the camera's
// video. The camera sits at the radar's mounting position shifted and turned
// by the camera document; a ground point is projected with a pin-hole model
// whose picture is the paint device (the projection window). Radar frames are
// held back by the camera's video delay so that objects move in step with the
// video. The drawer also reports the camera's sight area to the traffic scheme
// and runs the parameter pick-up search (projectiondrawerpickup.cpp), which
// finds the radar position from points marked on the video. The main window
// connects the slots; the projection window calls refresh, paint and the
// pick-up operations.
class ProjectionDrawer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ProjectionDrawer)

public:
    // The smallest picture width and height with a usable model, px.
    static constexpr int kMinPictureSize = 64;
    // The most points a track keeps; the oldest go first.
    static constexpr int kMaxTrackPoints = 1000;
    // Road points this far beyond the picture's lower and upper edges are
    // still projected, m.
    static constexpr double kEdgeMargin = 5.5;
    // A pending frame that has waited longer than the delay plus this by the
    // computer's clock is shown at once, ms.
    static constexpr qint64 kDelaySlackMs = 1000;
    // The most frames held back for the video delay; a new one beyond it
    // drops the oldest, so that a document's delay of hours cannot fill the
    // memory.
    static constexpr std::size_t kMaxPendingFrames = 1000;
    // Screen coordinates beyond this are not drawn.
    static constexpr int kCoordinateLimit = 1 << 24;
    // Changed areas of the track layer that no paint took yet, kept at most: beyond them
    // the frame picture is made anew.
    static constexpr int kMaxTrackChanges = 4096;
    // Label texts laid out and kept, at most; beyond them they are laid out anew.
    static constexpr int kMaxLabelTexts = 2048;

    // The camera model; lengths in metres, angles in radians, road
    // coordinates (X along the road, Y to the left).
    struct CameraModel
    {
        double camX = 0.0;
        double camY = 0.0;
        double camZ = 0.0;
        double camAz = 0.0;
        double sinAz = 0.0;
        double cosAz = 1.0;
        double camAlt = 0.0;
        // Ground distance from the camera's foot to the sight centre.
        double groundDist = 0.0;
        // Where the optical axis meets the road.
        double cx = 0.0;
        double cy = 0.0;
        double vHalf = 0.0;
        double tanV = 0.0;
        // Lower and upper picture edges on the road, along the view from
        // the sight centre.
        double nearEdge = 0.0;
        double farEdge = 0.0;
        double hwCentre = 0.0;
        double hwNear = 0.0;
        double hwFar = 0.0;
        double slope = 0.0;
        int wc = 0;
        int hc = 0;
        bool valid = false;
    };

    // One radar frame as the drawer queues and shows it.
    struct ProjectionFrame
    {
        QMap<quint8, RoadObject> objects;
        QVector<RawRoadObject> rawObjects;
        QVector<quint8> drawOrder;
        QDateTime time;
        // When the frame started to arrive, by the computer's UTC clock.
        QDateTime arrival;
    };

    // A point marked on the picture and the road coordinate typed for it:
    // Y for the first four, X for the fifth.
    struct Checkpoint
    {
        QPoint screenPoint;
        double value = 0.0;
    };

    // The current UTC time; replaceable for tests.
    using Clock = std::function<QDateTime()>;
    // Draws what lies under the projection on its picture (the projection
    // window's frame); it may depend on the picture's size only.
    using Underlay = std::function<void(QPainter &painter)>;

    // device is the picture that the model fits and paint draws on.
    explicit ProjectionDrawer(QPaintDevice *device, QObject *parent = nullptr);
    ~ProjectionDrawer() override;

    void setClock(Clock clock);
    void setUnderlay(Underlay underlay);

    // Recomputes the model for the device's current size, reports the
    // sight, re-projects the road, lane bounds and average tracks and asks
    // for a repaint.
    void refresh();
    // Paints the underlay and the projection on a transparent picture. The
    // layers that change only with the model, the road, the lane bounds, the
    // average tracks, a display flag or the picture's size (underlay, centre
    // cross, lane bounds, lane and distance lines, average tracks) come from
    // a cached picture, with the current tracks kept over it; objects and raw
    // points are drawn over that, as worked out once a frame. Painted on a
    // part of the picture (the painter's clip or the window's repainted
    // region), it gives there what painting the whole picture gives.
    void paint(QPainter &painter) const;
    // The same picture, every layer drawn shape by shape without any cache:
    // the reference that paint matches pixel for pixel.
    void paintUncached(QPainter &painter) const;
    void setLabelScale(double scale);
    // The part of the picture that changed since the last call, for a repaint of that part
    // (the window takes it at every updated()): where a frame moved the objects, the raw
    // points and the tracks, and the whole picture after any other change.
    QRegion takeChangedArea();

    // Road point to picture pixel; false when the point is not visible.
    bool mapToScreen(const QPointF &point, QPoint *screen) const;
    // Picture pixel to road point; false at or above the horizon, or while
    // the model is invalid.
    bool mapToGround(const QPoint &screen, QPointF *point) const;
    QPolygon mapPolygonToScreen(const QPolygonF &polygon) const;

    // Parameter pick-up: begin shows the zero position while the operator
    // marks; pickup searches and reports through pickedRadarPosition and
    // pickupResult; end shows the radar's latest position with the
    // document's view angle again. The search starts from what holds when it
    // starts: the radar's latest position (its X offset, and in mode 1 its
    // height) and the document's view angle (modes 1 and 2).
    void beginPickup();
    void pickup(int mode, const QVector<Checkpoint> &checkpoints);
    void endPickup();
    bool isSearching() const { return m_searching; }

    // Read-only view of the state, for the projection window, tests and
    // benchmarks.
    const CameraModel &camera() const { return m_camera; }
    bool isValid() const { return m_camera.valid; }
    bool isEnabled() const { return m_enabled; }
    bool showLaneBounds() const { return m_showLaneBounds; }
    bool showLaneLines() const { return m_showLaneLines; }
    bool showDistLines() const { return m_showDistLines; }
    bool showObjectDimensions() const { return m_showObjectDimensions; }
    bool showCurrentTracks() const { return m_showCurrentTracks; }
    bool showAverageTracks() const { return m_showAverageTracks; }
    bool paintObjects() const { return m_paintObjects; }
    int videoDelay() const { return m_videoDelay; }
    double halfViewAngle() const { return m_halfViewAngle; }
    const RadarPosition &radarPosition() const { return m_position; }
    const QList<QPolygon> &screenLaneBorders() const { return m_screenLaneBorders; }
    const QList<QPolygon> &screenRoadBorders() const { return m_screenRoadBorders; }
    const QList<QPolygon> &screenDistanceLines() const { return m_screenDistanceLines; }
    const QMap<int, QVector<QPolygon>> &screenLanesBounds() const { return m_screenLanesBounds; }
    const QList<QPolygon> &screenAverageTracks() const { return m_screenAverageTracks; }
    const std::deque<ProjectionFrame> &pendingFrames() const { return m_pendingFrames; }
    const ProjectionFrame &shownFrame() const { return m_shownFrame; }
    const QMap<quint8, RoadObject> &previousObjects() const { return m_previousObjects; }
    const QMap<quint8, QPolygonF> &roadTracks() const { return m_roadTracks; }
    const QMap<quint8, QPolygon> &screenTracks() const { return m_screenTracks; }
    // The label text of an object: speed along X in km/h, lane, size class.
    static QString labelText(const RoadObject &object);

signals:
    void updated();
    // Camera point, sight centre and sight area in road coordinates; the
    // area is empty while the model is invalid.
    void sight(QPointF cameraPoint, QPointF sightCenter, QPolygonF sightArea);
    void pickedRadarPosition(RadarPosition position);
    // viewAngle is the picked full horizontal view angle in degrees, 0 when
    // it was not searched.
    void pickupResult(bool isPicked, double viewAngle);

public slots:
    void setEnabled(bool value);
    void setShowLaneBounds(bool value);
    void setShowLaneLines(bool value);
    void setShowDistLines(bool value);
    void setShowObjectDimensions(bool value);
    void setShowCurrentTracks(bool value);
    void setShowAverageTracks(bool value);
    void setPaintObjects(bool value);
    void setXoltConfig(const QJsonObject &config);
    void startApplyingRoad(const QRectF &dimensions);
    void setRoadAxisLine(const QPolygonF &line);
    void setLaneBorderLines(const QList<QPolygonF> &lines);
    void setRoadBorderLines(const QList<QPolygonF> &lines);
    void setDistanceLines(const QMap<int, QPolygonF> &lines);
    void finishApplyingRoad();
    void setLanesBounds(const LanesBoundsData &lanesBoundsData);
    void showRadarState(int state);
    void startFilling();
    void setFrameDateTimeUtc(const QDateTime &dateTime);
    void addObject(const RoadObject &object);
    void addRawObject(const RawRoadObject &object);
    void finishFilling(const QVector<quint8> &sortedObjectIds);
    void showPosition(const RadarPosition &position, bool isFromRadar = true);
    void setAverageTracks(const QMap<int, QPolygonF> &tracks);

private:
    // A point of the pick-up search; angles in degrees.
    struct PickupCandidate
    {
        enum Value { XOffset, YOffset, Height, Azimuth, Elevation, Roll, HalfAngle, Count };
        double values[Count] = {};
        double cost = 0.0;
        RadarPosition position() const;
    };
    class CandidateIndex;

    // Where a screen track's first point stands among the points it has had (how many it
    // has lost from its front), and what it is as a whole: a new identity whenever it is
    // made anew.
    struct TrackOrigin
    {
        qint64 first = 0;
        quint64 identity = 0;
    };

    void readXoltConfig(const QJsonObject &config);
    // Shows the position: the model is recomputed, and with remap the sight
    // is reported, the road re-projected and a repaint asked for.
    void applyPosition(const RadarPosition &position, bool remap);
    void computeCamera(int width, int height, bool emitSight);
    void clearScreenTracks();
    void remapRoadLines();
    void remapLanesBounds();
    void remapAverageTracks();
    void remapAll();
    void dropFrames();
    void showFrame(ProjectionFrame &frame);
    void updateTracks();
    // What an object of the shown frame puts on the picture, worked out once a frame: its
    // screen point, body, badge, label and the area of every pixel it may change.
    struct ObjectLook
    {
        quint8 id = 0;
        quint8 palette = 0;
        QPoint point;
        // The four corners of the body when it is drawn, else empty.
        QPolygon body;
        // The badge's picture.
        QRect badge;
        QStaticText label;
        QRect box;
        QPoint baseline;
        QRect area;
    };
    // A label's text as laid out once, and its width as the font's metrics give it.
    struct LabelText
    {
        QStaticText text;
        int width = 0;
    };
    // A raw point: its palette entry and its picture's place.
    struct RawLook
    {
        quint8 palette = 0;
        QRect area;
    };

    QColor fillColor(quint8 id) const;
    void invalidateStaticLayers();
    void setStaticFlag(bool *flag, bool value);
    // The picture's size in device pixels.
    QSize pictureSize() const;
    // The next repaint is of the whole picture.
    void changedWhole();
    // The objects and raw points as the picture shows them changed: their areas are
    // repainted (all of the picture when they are not known).
    void markLooks();
    void markFrameChanges();
    // The cross and the layers that the cache holds, without the underlay.
    void drawStaticLayers(QPainter &painter) const;
    // Tracks, objects and raw points, each shape drawn as the painter draws it.
    void drawMovingLayers(QPainter &painter) const;
    void drawObject(QPainter &painter, const RoadObject &object) const;
    void drawTracks(QPainter &painter) const;
    // The label's box for its text's width at an object's screen point, and its text's
    // baseline.
    QRect labelBox(const QPoint &point, int textWidth, QPoint *baseline) const;
    // Brings the looks of the shown frame up to date.
    void updateLooks() const;
    // Objects and raw points from their looks, with pre-drawn pictures of badges and raw
    // points, filled label boxes and kept label texts; those outside the repainted region
    // (when not empty) are left out.
    void drawLooks(QPainter &painter, const QRegion &repainted) const;
    // Brings the track layer up to date; false when it does not show the tracks (tracks the
    // layer cannot show).
    bool layTracks() const;
    // Brings the track layer and the frame picture up to date; false when the frame picture
    // does not show the tracks (none shown, or tracks the layer cannot show).
    bool updateFramePicture() const;
    void tracksChanged();
    void drawRawObjects(QPainter &painter) const;
    static void drawBody(QPainter &painter, const QPolygon &screen, const QColor &fill);
    void drawBadge(QPainter &painter, const QRect &badge, quint8 id, const QColor &fill,
                   const QColor &text) const;
    static void drawRawPoint(QPainter &painter, const QRect &square, const QColor &fill,
                             const QColor &text);
    QImage badgeSprite(quint8 id, const QColor &fill, const QColor &text) const;
    static QImage rawSprite(const QColor &fill, const QColor &text);

    // Pick-up (projectiondrawerpickup.cpp).
    bool searchPickup(bool refine);
    double pickupCost(bool withX) const;

    QPaintDevice *m_device = nullptr;
    Clock m_clock;
    Underlay m_underlay;
    // The underlay and the static layers as last drawn; redrawn at the next
    // paint when dirty or when the picture's size changed.
    mutable QImage m_staticLayers;
    mutable bool m_staticLayersDirty = true;

    // Display flags.
    bool m_showLaneBounds = false;
    bool m_showLaneLines = false;
    bool m_showDistLines = false;
    bool m_showObjectDimensions = false;
    bool m_showCurrentTracks = false;
    bool m_showAverageTracks = false;
    bool m_paintObjects = false;

    // Camera document, as read.
    double m_xOffset = 0.0;
    double m_yOffset = 0.0;
    double m_zOffset = 0.0;
    double m_azimuthMisalignment = 0.0;
    double m_altitudeMisalignment = 0.0;
    // Half the horizontal view angle of the document, and the one in use
    // (the pick-up's candidates change the latter), radians.
    double m_documentHalfViewAngle = 0.0;
    double m_halfViewAngle = 0.0;
    int m_videoDelay = 0;

    // The position the model uses, and the one the radar last reported (all
    // zero while it is not ready): they differ during the pick-up, which
    // shows the zero position while marking and its candidates while
    // searching.
    RadarPosition m_position;
    RadarPosition m_radarPosition;
    CameraModel m_camera;

    // Road and its screen forms.
    QPolygonF m_roadAxis;
    QList<QPolygonF> m_laneBorders;
    QList<QPolygonF> m_roadBorders;
    QMap<int, QPolygonF> m_distanceLines;
    QPolygon m_screenAxis;
    QList<QPolygon> m_screenLaneBorders;
    QList<QPolygon> m_screenRoadBorders;
    QList<QPolygon> m_screenDistanceLines;
    LanesBoundsData m_lanesBounds;
    QMap<int, QVector<QPolygon>> m_screenLanesBounds;
    QMap<int, QPolygonF> m_averageTracks;
    QList<QPolygon> m_screenAverageTracks;

    // Frames.
    std::deque<ProjectionFrame> m_pendingFrames;
    ProjectionFrame m_shownFrame;
    QMap<quint8, RoadObject> m_previousObjects;
    QMap<quint8, QPolygonF> m_roadTracks;
    QMap<quint8, QPolygon> m_screenTracks;
    bool m_screenTracksEmpty = true;
    QMap<quint8, TrackOrigin> m_trackOrigins;
    quint64 m_trackIdentities = 0;
    // The current tracks as one picture, and the static layers with the tracks over them,
    // brought up to date at a paint where the tracks changed.
    mutable TrackLayer m_trackLayer;
    mutable QVector<QRect> m_trackChanges;
    mutable QImage m_framePicture;
    mutable bool m_tracksLaid = false;
    mutable bool m_tracksLayered = false;
    mutable bool m_framePictureWhole = true;
    // Whether the last paint drew the tracks from the layer and the objects from their
    // looks: only then does a frame know where it changes the picture.
    mutable bool m_paintedFast = false;
    // The looks of the shown frame, for the picture's size they were worked out for; stale
    // when the frame, the model, the size, the labels or a flag of the objects changed.
    mutable QVector<ObjectLook> m_looks;
    mutable QVector<RawLook> m_rawLooks;
    mutable QSize m_looksSize;
    mutable bool m_looksStale = true;
    // Where the picture changed since the window last took it.
    TileArea m_changes;

    bool m_enabled = false;

    // Labels.
    int m_badgeOffset = 0;
    int m_badgeSize = 0;
    int m_textBoxWidth = 0;
    int m_textBoxHeight = 0;
    int m_textBoxRaise = 0;
    QFont m_badgeFont;
    QFont m_textFont;
    QFontMetrics m_textMetrics{ QFont() };
    // The labels' texts by text: a label's text comes back again and again (its speed in
    // tenths of km/h, its lane and size class), and a kept text is drawn without a layout.
    mutable QHash<QString, LabelText> m_labelTexts;
    // Badges by id and palette entry, raw points by palette entry, drawn
    // once and copied at every paint.
    mutable QHash<quint32, QImage> m_badgeSprites;
    mutable QHash<quint8, QImage> m_rawSprites;

    // Pick-up.
    int m_pickupMode = 0;
    QVector<Checkpoint> m_checkpoints;
    // What the search keeps, taken when it starts: the radar's position and
    // the document's half view angle, degrees.
    RadarPosition m_searchPosition;
    double m_searchHalfAngleDeg = 0.0;
    PickupCandidate m_pickupResult;
    bool m_searching = false;
};
