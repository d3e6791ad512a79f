#pragma once

#include "objectsprites.h"
#include "speedlabels.h"
#include "textlayouts.h"
#include "tracklayer.h"

#include <QFlags>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QPainter;
class SchemeTracks;

// What the traffic scheme keeps only to paint faster; without it the scheme
// draws the same pixels. It holds the frame picture (the layers beneath the
// objects, up to the current tracks), the current tracks as a TrackLayer,
// what the last repaint left on the screen over the frame picture (so that a
// frame repaints only where it changes it), and the pictures and text
// layouts of the objects and raw points.
//
// One rule says what is stale: the scheme tells the cache of every change of
// what its layers show with invalidate(). The underlay (what lies beneath
// the tracks) is drawn whole again at the next repaint after a change of it;
// the tracks are taken up again from the scheme once after a change of them,
// however often the frame is painted; the frame's objects, worked out when
// the frame comes (for the areas it changes), are drawn so by its repaints
// until they change. The pictures of the objects and the
// texts are kept by what they show (their keys), so no change makes them
// stale.
class SchemePaintCache
{
public:
    enum Layer {
        // The static picture, the layout, the sight, the average tracks, or
        // a setting that shows or hides one of them. Takes the tracks along.
        Underlay = 0x1,
        // The current tracks, the draw order, or a setting that changes how
        // the tracks look.
        Tracks = 0x2,
        // The frame's objects, their draw order, or a setting that changes
        // how they look.
        Objects = 0x4,
    };
    Q_DECLARE_FLAGS(Layers, Layer)

    using Drawing = std::function<void(QPainter &)>;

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
    // The statistics labels of a frame: their areas and texts.
    struct StatsOnTop
    {
        QVector<QRect> areas;
        QStringList texts;
        bool operator==(const StatsOnTop &other) const
        {
            return areas == other.areas && texts == other.texts;
        }
    };
    // What the last repaint drew over the frame picture: the raw points'
    // areas, the objects, the statistics and where the radar's marker is on
    // the screen; known while it drew in the widget's own pixels (an
    // untransformed painter).
    struct OnTop
    {
        QVector<QRect> rawPoints;
        QVector<ShownObject> objects;
        StatsOnTop stats;
        QRect radar;
        bool known = false;
    };
    // A raw point's picture, and where it goes from the point's centre.
    struct RawSprite
    {
        QImage image;
        QPoint offset;
    };
    // The current tracks as the scheme shows them: the ids in draw order,
    // their tracks and the colour of each id.
    struct TrackSource
    {
        const QVector<quint8> &order;
        const SchemeTracks &tracks;
        std::function<QRgb(quint8)> colorOf;
    };

    SchemePaintCache();
    ~SchemePaintCache();
    SchemePaintCache(const SchemePaintCache &) = delete;
    SchemePaintCache &operator=(const SchemePaintCache &) = delete;

    // The one rule: a change of what layers show.
    void invalidate(Layers layers);

    // Off, the scheme draws every layer afresh at every repaint and every
    // object's picture afresh; on at construction. Either way everything
    // kept is dropped.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The pixel format of the frame picture, the one of the backing store
    // that the repaints draw on, so that it is copied there without a
    // conversion; invalid until the first repaint.
    void setFormat(QImage::Format format) { m_format = format; }
    QImage::Format format() const { return m_format; }

    // Brings the underlay for a scheme of size up to date (drawUnderlay
    // draws it whole where it is stale) and takes up the tracks of source
    // where they are stale. True when the frame picture is to be drawn
    // whole.
    bool prepare(const QSize &size, const Drawing &drawUnderlay, const TrackSource &source);
    // Brings the frame picture up to date (prepare first): whole, with the
    // tracks drawn by drawTracks when the layer cannot show them, or where
    // the tracks changed.
    void updateFramePicture(const Drawing &drawTracks);
    const QImage &framePicture() const { return m_framePicture; }
    // Where the tracks changed since the frame picture was last brought up
    // to date.
    const QVector<QRect> &trackChanges() const { return m_trackChanges; }
    // Where the last update drew the frame picture's tracks again (the
    // whole picture when it drew it whole).
    const QVector<QRect> &tracksRepainted() const { return m_tracksRepainted; }

    // The frame's objects as worked out in font, unless they are stale or
    // were worked out in another font: null then.
    QVector<ShownObject> *frameObjects(const QFont &font);
    void setFrameObjects(const QVector<ShownObject> &objects, const QFont &font);

    OnTop &onTop() { return m_onTop; }
    const OnTop &onTop() const { return m_onTop; }

    ObjectSprites &objectSprites() { return m_objectSprites; }
    const ObjectSprites &objectSprites() const { return m_objectSprites; }
    SpeedLabels &speedLabels() { return m_speedLabels; }
    TextLayouts &texts() { return m_texts; }
    // The picture of a raw point's circle of radius in the colours of
    // paletteEntry, drawn once.
    RawSprite rawPointSprite(int radius, int paletteEntry);

private:
    void layTracks(const QSize &size, const TrackSource &source);

    bool m_enabled = true;
    Layers m_stale = Layers(Underlay | Tracks | Objects);
    QImage::Format m_format = QImage::Format_Invalid;

    // The underlay and the frame picture (the underlay with the current
    // tracks over it), in m_underlayFormat.
    QImage m_underlay;
    QImage m_framePicture;
    QImage::Format m_underlayFormat = QImage::Format_Invalid;
    bool m_framePictureWhole = false;
    // The colours of the tracks in draw order, as the layer last took them
    // (the vector keeps its room from frame to frame).
    QVector<QRgb> m_trackColors;
    // Off (tracks the layer cannot show), the tracks are drawn into the
    // frame picture whole.
    TrackLayer m_trackLayer;
    bool m_tracksLayered = false;
    QVector<QRect> m_trackChanges;
    QVector<QRect> m_tracksRepainted;

    QVector<ShownObject> m_frameObjects;
    QFont m_frameObjectsFont;
    OnTop m_onTop;

    ObjectSprites m_objectSprites;
    SpeedLabels m_speedLabels;
    TextLayouts m_texts;
    // Raw-point circles by radius and palette entry.
    QHash<int, RawSprite> m_rawSprites;
    qint64 m_rawSpriteBytes = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SchemePaintCache::Layers)
