#pragma once

#include "fronttobackfill.h"
#include "schemetracks.h"
#include "tilemask.h"
#include "trackpieces.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QVector>

#include <array>
#include <memory>

class QPainter;

// The current tracks of the traffic scheme as they are drawn into its cached
// frame picture, over the layers beneath them. A new set of tracks redraws
// only where the picture can change: where a piece of a track was added or
// removed (its end points move, its oldest point goes) and where two tracks
// that overlap changed places in the draw order. There the layers beneath
// are copied again and every track piece that reaches the area is drawn
// again, clipped to it, as if in draw order; everywhere else the pixels
// stay as they are. The pieces of each track are kept from frame to frame
// and taken up where the track changed.
class SchemeTrackLayer
{
public:
    // Side of the squares in which changed areas are redrawn, px.
    static constexpr int kTileSize = TileMask::kTileSize;

    // The tracks to show, in draw order, with their colours; tracks of fewer
    // than two points and ids without a track show nothing.
    void setTracks(const QVector<quint8> &order, const SchemeTracks &tracks,
                   const QVector<QColor> &colors);
    // Forgets what the picture holds: the next paint draws it whole.
    void invalidate();
    // The areas of a picture of size that the next paint will draw (the
    // whole picture when it will draw it whole), worked out once until the
    // tracks change.
    const QVector<QRect> &plan(const QSize &size, bool full);
    // Brings picture up to date with the tracks over underlay, which must
    // have the picture's size and be opaque. With full, or after invalidate,
    // the whole picture is drawn. Nothing may paint on picture meanwhile.
    void paint(QImage &picture, const QImage &underlay, bool full);

    // The areas that the last paint drew (the whole picture after a full
    // one; they may overlap), for tests and benchmarks.
    const QVector<QRect> &lastPaintedAreas() const { return m_lastPainted; }

private:
    struct Track
    {
        QColor color;
        quint64 identity = 0;
        // As the picture holds it: where, in which colour, and whether at all.
        bool drawn = false;
        QRect drawnBounds;
        QColor drawnColor;
        TrackPieces shape;
    };

    QVector<QRect> changedAreas() const;
    void drawAll(QPainter &painter) const;
    void drawClipped(QPainter &painter, const TrackPieces &shape, const QColor &color,
                     const TileMask &mask, QVector<QRect> *parts) const;
    // How many tracks from the front of the order the painter draws into
    // the marked tiles; the ones after it are filled front to back.
    int painterTracks(const QImage &picture, const TileMask &mask) const;
    void takeDrawn();

    std::array<std::unique_ptr<Track>, 256> m_tracks;
    // The ids to draw, in order (an id may come twice), and as drawn.
    QVector<quint8> m_order;
    QVector<QColor> m_orderColors;
    QVector<quint8> m_drawnOrder;
    // What changed in the tracks' pieces since the last paint.
    QVector<QRect> m_changed;
    bool m_valid = false;
    QVector<QRect> m_lastPainted;
    // What the next paint draws, once worked out: its tiles, and the areas
    // that changed in them.
    bool m_planned = false;
    bool m_plannedWhole = false;
    QSize m_plannedSize;
    QVector<QRect> m_plannedAreas;
    TileMask m_plannedTiles{ QSize() };
    QVector<QRect> m_plannedChanges;
    // The paints' fill, restarted at each, which keeps its room.
    FrontToBackFill m_fill{ nullptr };
};
