#pragma once

#include "groupedwidget.h"
#include "labelanchor.h"
#include "objectsprites.h"
#include "schemelayout.h"
#include "schemetracks.h"
#include "speedlabels.h"
#include "textlayouts.h"
#include "tracklayer.h"

#include "lanebounds.h"
#include "polygonstats.h"
#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class QFontMetrics;
class QPainter;

// The traffic scheme: a plan view of the road built from the road builder's
// lines, with the radar's detection polygons, the lane boundaries read from
// the radar, the camera's sight, the radar marker and every frame's objects,
// raw points and tracks. The main window makes every connection; the widget
// connects nothing itself. Its pixel geometry is a SchemeLayout, recalculated
// only when an input changes; the static layers are drawn from it into a
// cached picture that is redrawn only when something it shows has changed; a
// repaint copies it and draws the frame's layers on top.
class RoadObjectsWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(RoadObjectsWidget)

public:
    explicit RoadObjectsWidget(QWidget *parent = nullptr);
    ~RoadObjectsWidget() override;

    // Object box size in pixels: width() is the length along the object's
    // motion, height() its width across it.
    static QSize objectBoxSize(double length, bool keepAspectRatio, double scaleX, double scaleY);
    // The speed label of an object whose box has the given size; a box too
    // small for the id puts it in front of the speed.
    static QString speedLabelText(quint8 id, double speedX, const QSize &boxSize);
    // Radius of a raw point's circle, px.
    static int rawPointRadius(int rawObjectsGrowth, int amplitude);
    // The texts of the outgoing and the oncoming statistics labels.
    static QString outgoingStatsText(const PolygonDirectionStats &stats, bool drawVertical);
    static QString oncomingStatsText(const PolygonDirectionStats &stats, bool drawVertical);
    // The widget pixels that a label covers (its text and its box), drawn
    // with the given metrics.
    static QRect labelRect(const LabelAnchor &anchor, const QString &text,
                           const QFontMetrics &metrics);
    // Moves the anchor so that the whole label lies inside area; false when
    // the label is larger than the area and cannot be drawn whole.
    static bool keepLabelInside(LabelAnchor &anchor, const QString &text,
                                const QFontMetrics &metrics, const QRect &area);

    // Off, every repaint draws every layer afresh instead of keeping the
    // layers up to the current tracks in a cached frame picture; the pixels
    // are the same. On at construction.
    void setPaintCacheEnabled(bool enabled);
    bool isPaintCacheEnabled() const { return m_paintCacheEnabled; }
    // Where the last repaint drew the frame picture's tracks again (the whole picture when
    // it drew it whole), for tests and benchmarks.
    const QVector<QRect> &tracksRepainted() const { return m_tracksRepainted; }
    // Off, the objects are drawn straight onto the widget instead of
    // copied from their pictures (see ObjectSprites); on at construction.
    void setObjectSpritesEnabled(bool enabled);
    const ObjectSprites &objectSprites() const { return m_objectSprites; }

public slots:
    void setDrawVertical(bool value);
    void setKeepAspectRatio(bool value);
    void setShowSightLine(bool value);
    void setShowSightArea(bool value);
    void setShowLaneBounds(bool value);
    void setShowCurrentTracks(bool value);
    void setShowAverageTracks(bool value);
    void setTracksDisplayMode(int value);
    void setRawObjectsGrowth(int value);
    void setShowPolygonStats(bool value);
    void setPaintObjects(bool value);
    void setActivePolygonId(uchar polygonId);
    void startApplyingRoad(QRectF dimensions);
    void setRoadAxisLine(QPolygonF line);
    void setLaneBorderLines(QList<QPolygonF> lines);
    void setRoadBorderLines(QList<QPolygonF> lines);
    void setDistanceLines(QMap<int, QPolygonF> lines);
    void setRoadTanAngles(QMap<int, double> angles);
    void finishApplyingRoad();
    void setLanesBounds(LanesBoundsData lanesBoundsData);
    void setSight(QPointF cameraPoint, QPointF sightCenter, QPolygonF sightArea);
    void showRadarState(int state);
    void startFilling();
    void setFrameDateTimeUtc(QDateTime dateTime);
    void addObject(RoadObject object);
    void addRawObject(RawRoadObject object);
    void setPolygonStats(PolygonStats stats);
    void finishFilling(QVector<quint8> sortedObjectIds);
    void showPosition(RadarPosition position);
    void showPolygonUsage(uchar mask);
    void showPolygonPointParam(uchar id, uchar param, double value);
    void setAverageTracks(QMap<int, QPolygonF> tracks);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // State and layout passes (roadobjectswidget.cpp).
    void layoutPass();
    void recalculateLayout(int width, int height);
    void resetPicture();
    void applyTracksMode();
    void clearFrameData(bool withPrevious);
    // Removes the objects and statistics that the frame did not report.
    void dropUnreported();
    void updateTracks();
    bool isPolygonUsed(quint8 id) const;
    int paletteIndex(quint8 id) const;

    // Painting (roadobjectswidgetpainting.cpp).
    // Brings the underlay and the track layer's tracks up to date; true when
    // the frame picture is to be drawn whole.
    bool prepareFrameBase();
    // Hands the current tracks and the draw order to the track layer.
    void layTracks();
    void updateFrameBase();
    bool canRepaintPartly() const;
    // Asks for the repaint of a new frame: only where it changes the picture
    // when the last repaint allows.
    void updateFrame();
    // Where the next repaint changes what the last one drew on top of the
    // frame picture.
    QVector<QRect> frameChangedAreas();
    // The tiles of a picture of size that the areas reach, as a region (or
    // as their bounds, when the tiles fill most of them),
    // with the radar's area where they reach the radar (which is drawn
    // whole) or where it moves from radarOnScreen.
    static QRegion tileRegion(const QVector<QRect> &areas, const QSize &size, const QRect &radar,
                              const QRect &radarOnScreen);
    static QRect onTopArea(const QRect &drawn);
    static QRect rawPointArea(const QPoint &centre, int radius);
    QRect radarArea() const;
    bool hasFinishedTracks() const;
    void drawUnderTracks(QPainter &painter) const;
    void drawPicture(QPainter &painter);
    void drawPolygons(QPainter &painter) const;
    void drawPolygon(QPainter &painter, quint8 id, const QRect &rect) const;
    void drawLaneBounds(QPainter &painter) const;
    void drawAxes(QPainter &painter) const;
    void drawDistanceLines(QPainter &painter) const;
    void drawTicks(QPainter &painter) const;
    void drawBorders(QPainter &painter) const;
    void drawScaleLabels(QPainter &painter) const;
    void drawSightArea(QPainter &painter) const;
    void drawSightLine(QPainter &painter) const;
    void drawAverageTracks(QPainter &painter) const;
    void drawTracks(QPainter &painter, bool finished) const;
    void drawTrack(QPainter &painter, quint8 id, bool finished) const;
    // Works out the frame's objects as painter draws them, unless they are.
    void prepareObjects(const QPainter &painter);
    // Draws the objects that reach both region, the repaint's, and band.
    void drawObjects(QPainter &painter, const QRegion &region, const QRect &band);
    // How an object is drawn: its box and its speed label.
    struct ObjectLook
    {
        int paletteEntry = 0;
        QPoint point;
        QRect box;
        double degrees = 0.0;
        bool idInBox = false;
        QString idText;
        ObjectSprites::Key boxKey;
        QPoint anchor;
        QString text;
        QRect labelBox;
        int alignment = 0;
    };
    bool objectLook(quint8 id, ObjectLook *look) const;
    // An object of the frame as a repaint draws it, with the areas its box
    // and its label cover.
    struct ShownObject
    {
        quint8 id = 0;
        ObjectLook look;
        QRect boxArea;
        QRect labelArea;
        // The same pictures in the same places.
        bool looksLike(const ShownObject &other) const;
    };
    // The frame's objects in draw order, measured in font.
    QVector<ShownObject> shownObjects(const QFont &font);
    // Sets the frame's objects to those measured in font.
    void workOutFrameObjects(const QFont &font);
    // The box's bounds, turned, around the object's point, with the id's
    // bounds in the box (which it is drawn in) when it carries it.
    static QRect objectBoxBounds(const ObjectLook &look, const QRect &idBounds);
    static QRect idBox(const ObjectLook &look);
    QRect idBounds(const ObjectLook &look, const QFont &font);
    // Draws the object's box, its label or both.
    void drawObject(QPainter &painter, ShownObject &object, bool box, bool label);
    // Draws the object's speed label; returns the area drawn in.
    QRect drawSpeedLabel(QPainter &painter, const ObjectLook &look, const QColor &color);
    // Works out where the raw points are drawn, and how; notes their areas.
    void prepareRawObjects();
    // Draws the raw points that reach both region, the repaint's, and band.
    void drawRawObjects(QPainter &painter, const QRegion &region, const QRect &band);
    static void drawRawPoint(QPainter &painter, const QRect &square, int index);
    // A raw point's picture, and where it goes from the point's centre.
    struct RawSprite
    {
        QImage image;
        QPoint offset;
    };
    RawSprite rawPointSprite(int radius, int index);
    void drawRadar(QPainter &painter);
    // Draws the labels that reach region, the repaint's.
    void drawPolygonStats(QPainter &painter, const QRegion &region) const;
    // The statistics labels of the frame: their areas and texts, measured
    // with metrics; none when they are not shown.
    struct StatsOnTop
    {
        QVector<QRect> areas;
        QStringList texts;
        bool operator==(const StatsOnTop &other) const
        {
            return areas == other.areas && texts == other.texts;
        }
    };
    StatsOnTop statsOnTop(const QFontMetrics &metrics) const;
    static void drawLabel(QPainter &painter, const LabelAnchor &anchor, const QString &text,
                          const QPen &boxPen, const QPen &textPen);

    // Settings (the drawing direction and the aspect ratio are the layout's).
    bool m_showSightLine = false;
    bool m_showSightArea = false;
    bool m_showLaneBounds = false;
    bool m_showCurrentTracks = false;
    bool m_showAverageTracks = false;
    bool m_showPolygonStats = false;
    bool m_paintObjects = false;
    int m_tracksDisplayMode = 0;
    int m_rawObjectsGrowth = 0;
    quint8 m_activePolygonId = 0;
    bool m_showObjects = false;
    bool m_showLiveTracks = false;
    bool m_accumulateTracks = false;

    // Geometry: the road, the radar data and their pixels.
    SchemeLayout m_layout;
    quint8 m_polygonUsage = 0;

    // Cached picture of the static layers.
    QPixmap m_picture;
    bool m_pictureDirty = true;

    // Cached frame picture: the static layers, the sight, the average tracks
    // (the underlay, redrawn when one of them changes) and the current tracks
    // (redrawn where they changed).
    struct UnderlayKey
    {
        quint64 generation = 0;
        bool showSightLine = false;
        bool showSightArea = false;
        bool showAverageTracks = false;
        bool operator==(const UnderlayKey &other) const
        {
            return generation == other.generation && showSightLine == other.showSightLine
                    && showSightArea == other.showSightArea
                    && showAverageTracks == other.showAverageTracks;
        }
    };
    bool m_paintCacheEnabled = true;
    // Counts the changes of the picture, the layout and the average tracks.
    quint64 m_underlayGeneration = 1;
    UnderlayKey m_underlayKey;
    // In the pixel format of the widget's backing store, so that the frame
    // picture is copied onto it line by line, without a conversion.
    QImage m_underlay;
    QImage m_frameBase;
    // The backing store's format, known from the first repaint.
    QImage::Format m_frameFormat = QImage::Format_Invalid;
    QImage::Format m_underlayFormat = QImage::Format_Invalid;
    bool m_frameBaseWhole = false;
    // Counts the changes of the tracks and of the draw order.
    quint64 m_tracksSerial = 0;
    struct TracksKey
    {
        quint64 serial = 0;
        bool showLiveTracks = false;
        bool paintObjects = false;
        bool operator==(const TracksKey &other) const
        {
            return serial == other.serial && showLiveTracks == other.showLiveTracks
                    && paintObjects == other.paintObjects;
        }
    };
    TracksKey m_tracksKey;
    // The colours of the tracks in draw order, as the layer last took them.
    QVector<QRgb> m_trackColors;
    // The current tracks as one picture, and where it changed since the frame picture was
    // last brought up to date; off (tracks the layer cannot show), the tracks are drawn
    // into the frame picture whole.
    TrackLayer m_trackLayer;
    QVector<QRect> m_trackChanges;
    bool m_tracksLayered = false;
    QVector<QRect> m_tracksRepainted;
    // Where the last repaint drew the raw points on top of the frame
    // picture, where the screen shows the radar (which a repaint that does
    // not reach it leaves as it is), the statistics it left on the screen,
    // and whether it drew in the widget's own pixels (an untransformed
    // painter).
    mutable QVector<QRect> m_onTop;
    mutable QRect m_radarOnScreen;
    mutable StatsOnTop m_statsOnTop;
    bool m_onTopKnown = false;
    // The objects as the screen shows them since the last repaint.
    QVector<ShownObject> m_objectsOnTop;
    // The frame's objects, worked out for its repaint while m_looksSerial
    // and the font stay: the serial counts the changes of the objects, their
    // order, the layout and the settings that change how they look.
    QVector<ShownObject> m_frameObjects;
    quint64 m_looksSerial = 1;
    quint64 m_frameObjectsSerial = 0;
    QFont m_frameObjectsFont;
    // Raw-point circles by radius and palette entry.
    QHash<int, RawSprite> m_rawSprites;
    // The raw points as a repaint draws them: with a sprite of m_rawSprites,
    // or with a null image for a circle drawn straight.
    struct RawShown
    {
        QPoint centre;
        int radius = 0;
        int paletteIndex = 0;
        QRect area;
        RawSprite sprite;
    };
    QVector<RawShown> m_rawShown;
    qint64 m_rawSpriteBytes = 0;
    // Pictures of the objects' boxes and of the radar's marker.
    mutable ObjectSprites m_objectSprites;
    // The objects' speed labels, and the texts of the labels and the ids.
    SpeedLabels m_speedLabels;
    TextLayouts m_texts;

    // Radar state.
    bool m_radarReady = false;
    bool m_radarWorking = false;

    // Frame data. While a frame is filled, the current objects and the
    // statistics still hold those of the frame before that it has not
    // reported again.
    QMap<quint8, RoadObject> m_currentObjects;
    QMap<quint8, RoadObject> m_previousObjects;
    std::array<bool, 256> m_objectReported{};
    std::array<bool, 256> m_statsReported{};
    bool m_filling = false;
    QVector<quint8> m_drawOrder;
    QVector<RawRoadObject> m_rawObjects;
    QMap<quint8, PolygonStats> m_polygonStats;
    QDateTime m_frameDateTime;
    SchemeTracks m_tracks;
};
