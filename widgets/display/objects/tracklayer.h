#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVarLengthArray>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <deque>
#include <memory>
#include <vector>

class QColor;
class QPainter;
class QPen;
class QPolygon;

// The current tracks of a view (the traffic scheme, the camera projection), kept as one
// picture from frame to frame, so that a frame costs what it changes on the screen and not
// what the tracks hold. A track looks as drawTrack draws it: a polyline of a 2-px solid pen
// (square caps, bevel joins) in the track's colour, and at every point that differs from the
// last one a 3 x 3 square framed by a 1-px pen and filled in that colour; tracks drawn later
// in the draw order lie over earlier ones.
//
// The painter draws every pixel. A polyline covers the pixels of its pieces, one per point
// between two others (the point's two segments with flat ends) and one at each end (the end
// segment with its cap's square as a straight extension); a piece is drawn once, when it
// comes, into a scratch picture, and kept as the runs of pixels it covers. Pieces of one form
// (the same steps to and from their point) cover the same pixels about their points, so the
// runs of a short piece serve every later piece of its form without drawing. The layer counts
// per pixel how many pieces and squares of each track cover it and shows there the colour of
// the track latest in the draw order that covers it: what drawing the tracks one over the
// other in opaque colours gives. A new point adds a piece and a square, a point gone takes
// them away, and a change of the draw order recolours only where the tracks that changed
// places lie.
//
// The owners (RoadObjectsWidget, ProjectionDrawer) hand it every track and the draw order
// after each frame and draw picture() over what lies beneath the tracks, where it changed.
class TrackLayer
{
public:
    // Tracks shown at a time at most (the radar's object ids are 0 to 63).
    static constexpr int kMaxTracks = 64;
    static constexpr int kLineWidth = 2;
    // The square of a point covers the pixels from (x - 2, y - 2) to (x + 1, y + 1): the
    // 3 x 3 px rectangle ending at the point with its 1-px frame.
    static constexpr int kMarkOffset = 2;
    static constexpr int kMarkSize = 4;

    // Points of a track the layer shows at most: of a longer one, the last ones (the owners
    // keep 1000). A pixel is covered by at most two pieces and squares a point.
    static constexpr int kMaxPoints = 30000;
    // Forms of pieces (the steps to and from a point, each at most kMostKeptStep px in each
    // direction) whose pixels the layer keeps at most, to give them to the next piece of the
    // same form without drawing it.
    static constexpr int kKeptForms = 4096;
    static constexpr int kMostKeptStep = 48;

    // A track as its owner keeps it: its points (read during the call only), the absolute
    // index of the first one (how many points the track has lost from its front), and an
    // identity that changes whenever the owner makes the track anew (the same identity at a
    // later call means the same points, less some at the front and with some new ones at the
    // back).
    struct View
    {
        const QPoint *points = nullptr;
        int size = 0;
        qint64 first = 0;
        quint64 identity = 0;
    };

    TrackLayer();
    ~TrackLayer();
    TrackLayer(const TrackLayer &) = delete;
    TrackLayer &operator=(const TrackLayer &) = delete;

    // A new size forgets every track; the picture is transparent.
    void setSize(const QSize &size);
    QSize size() const { return m_size; }
    // Forgets every track; the picture is transparent.
    void clear();

    // Takes up the track of id as it stands now. Every track is to be handed over before each
    // update: those not handed over since the last one are forgotten.
    void setTrack(quint8 id, const View &view);
    // Shows the tracks of the ids of order, later ones over earlier ones, each in the colour
    // of its entry of colors (an id may come twice: its last place counts; an id without a
    // track shows nothing), and adds to changed the areas of the picture that changed. False,
    // with every track forgotten and the picture transparent, when the layer cannot show them
    // as drawTrack does (more than kMaxTracks tracks, a colour that is not opaque): the owner
    // then draws them with drawTrack itself.
    bool update(const QVector<quint8> &order, const QVector<QRgb> &colors,
                QVector<QRect> *changed);

    // The tracks as the last update showed them, transparent where there is none; drawn with
    // source-over composition over what lies beneath them, it gives the tracks drawn there.
    // The layer writes into it at each update: the owners draw it and keep no copy.
    const QImage &picture() const { return m_picture; }

    // Draws a track as the layer shows it.
    static void drawTrack(QPainter &painter, const QPolygon &track, const QColor &color);
    // The pen of a track's line: solid, 2 px, square caps and bevel joins.
    static QPen linePen(const QColor &color);

private:
    static constexpr int kTileSide = 16;
    static constexpr int kTilePixels = kTileSide * kTileSide;
    static constexpr int kNoSlot = -1;

    // Pixels x0 to x1 (inclusive) of row y.
    struct Run
    {
        int y;
        int x0;
        int x1;
    };
    // The pixels a piece covers, as runs relative to the piece's point; pieces of the same
    // form (the same steps to and from their point) cover the same pixels about it, so that
    // they share one shape, kept in a table of shapes by form while the table has room. A
    // shape of its own (a long piece, one that reaches out of the picture) holds its runs in
    // the picture's coordinates, within the picture.
    struct Shape
    {
        int uses = 0;
        bool cached = false;
        bool absolute = false;
        std::vector<Run> runs;
    };
    // A piece's use of a shape: the shape goes with its last use once the table has let it
    // go.
    class ShapeUse
    {
    public:
        ShapeUse() = default;
        explicit ShapeUse(Shape *shape);
        ShapeUse(const ShapeUse &other);
        ShapeUse(ShapeUse &&other) noexcept;
        ShapeUse &operator=(ShapeUse other) noexcept;
        ~ShapeUse();
        void reset();
        const Shape *get() const { return m_shape; }
        explicit operator bool() const { return m_shape != nullptr; }

    private:
        Shape *m_shape = nullptr;
    };
    // A point of the track that differs from the one before it, the number of the track's
    // points in a row it stands for, and the shape of its piece once it has one (while it
    // lies between two others).
    struct Vertex
    {
        QPoint point;
        int count = 1;
        ShapeUse piece;
    };
    // A piece at an end of the track: the end point and its neighbour it was drawn from.
    struct EndPiece
    {
        bool wanted = false;
        QPoint end;
        QPoint next;
        ShapeUse piece;
    };
    static constexpr int kTileWords = kTilePixels / 64;
    // Pixels of a square of the picture, a bit each (bit b of word w: the pixel at w * 64 + b,
    // its row times the side plus its column).
    using TileBits = std::array<quint64, kTileWords>;
    // How many pieces and squares of one track cover each pixel of a square of the picture.
    struct Tile
    {
        std::array<quint16, kTilePixels> counts{};
    };
    // A point value and how often it occurs among a track's points (0: a free slot).
    struct PointCount
    {
        QPoint point;
        int count = 0;
    };
    struct Track
    {
        int slot = kNoSlot;
        quint64 identity = 0;
        qint64 first = 0;
        qint64 end = 0;
        std::deque<Vertex> vertices;
        EndPiece tail;
        EndPiece head;
        // How often each point value occurs among the track's points: open addressing with
        // linear probing, at most half the slots used.
        std::vector<PointCount> occurrences;
        int distinct = 0;
        std::vector<std::unique_ptr<Tile>> tiles;
        int tileCount = 0;
        bool seen = false;
    };
    enum class Kind { Interior, Tail, Head };
    // A piece to draw: its point, its polyline and the part of the picture it can reach
    // (relative to its point when its form is kept, else in the picture), the key of its form
    // in the table of shapes (0 for a shape of its own), where in the scratch picture it is
    // drawn and the shape it draws (none when it takes one drawn before).
    struct Request
    {
        Track *track;
        Kind kind;
        int index;
        QPoint origin;
        QPointF points[3];
        QRect bounds;
        QRect cell;
        quint64 key;
        Shape *shape;
        bool clipped;
    };
    struct CachedShape
    {
        quint64 key = 0;
        Shape *shape = nullptr;
    };
    // The change of one point value's occurrences within a call.
    struct Touched
    {
        QPoint point;
        int before;
        int now;
    };
    using TouchedList = QVarLengthArray<Touched, 16>;

    static size_t slotOf(const QPoint &point, size_t capacity);
    static int occurrences(const Track &track, const QPoint &point);
    // Adds delta occurrences of point and returns how often it occurred before.
    static int addOccurrences(Track &track, const QPoint &point, int delta);
    void dropFront(Track &track, qint64 count, TouchedList *touched);
    void append(Track &track, const QPoint &point, TouchedList *touched);
    // Adds delta occurrences of point, noting in touched (if any) how often it occurred
    // before.
    void count(Track &track, const QPoint &point, int delta, TouchedList *touched);
    void updateMarks(Track &track, const TouchedList &touched, bool hadLast,
                     const QPoint &lastBefore);
    void updateEnds(Track &track);
    void requestPieces();
    // Gives the piece its shape from the table when the table holds its form, else asks for
    // it to be drawn.
    void request(Track &track, Kind kind, int index, const QPoint &origin, const QPoint &a,
                 const QPoint &c);
    static ShapeUse &pieceOf(const Request &r);
    void drawRequests();
    Shape *cachedShape(quint64 key) const;
    Shape *cacheShape(quint64 key, Shape *shape);
    void clearShapes();
    // Adds delta to the counts of the pixels the piece of the shape at origin covers.
    void addRuns(Track &track, const Shape &shape, const QPoint &origin, int delta);
    void addRect(Track &track, const QRect &rect, int delta);
    // Adds delta to the counts of the track's pixels x0 to x1 of row y.
    void coverRow(Track &track, int y, int x0, int x1, int delta);
    quint64 *coveredBits(size_t tile, int slot)
    {
        return m_covered.data() + (tile * kMaxTracks + size_t(slot)) * kTileWords;
    }
    // Marks the pixels of bits of the square to be shown afresh.
    void markDirty(size_t tile, const quint64 *bits);
    void reorder(const std::array<int, kMaxTracks> &rank,
                 const std::array<QRgb, kMaxTracks> &color);
    // Takes every piece and square of the track away.
    void uncoverAll(Track &track);
    void recomputeDirty(QVector<QRect> *changed);

    QSize m_size;
    QRect m_reach;
    int m_tilesX = 0;
    int m_tilesY = 0;
    std::array<std::unique_ptr<Track>, 256> m_tracks;
    std::array<int, kMaxTracks> m_slotIds{};
    quint64 m_freeSlots = ~quint64(0);
    bool m_overflow = false;

    // Per square of the picture, the slots of the tracks that cover a pixel of it, and per
    // slot the pixels of the square its track covers (TileBits, by square and slot).
    std::vector<quint64> m_tileSlots;
    std::vector<quint64> m_covered;
    QImage m_picture;
    // Pixels whose shown track is to be worked out again (TileBits per square), and the
    // squares that hold them, each once; the squares whose pixels changed.
    std::vector<quint64> m_dirtyBits;
    std::vector<quint8> m_tileDirty;
    std::vector<int> m_dirtyTiles;
    std::vector<quint8> m_changedTiles;

    // Per slot: its place in the draw order (kNoSlot when not shown) and colour.
    std::array<int, kMaxTracks> m_rank;
    std::array<QRgb, kMaxTracks> m_color{};
    // Per slot, its place among the shown tracks in the draw order as a bit (0 when not
    // shown); and the slot at each place.
    std::array<quint64, kMaxTracks> m_placeBit{};
    std::array<qint8, kMaxTracks> m_slotAt{};
    bool m_placesStale = true;

    std::vector<Request> m_requests;
    QImage m_scratch;
    // The shapes by the keys of their forms, open addressing with linear probing.
    std::vector<CachedShape> m_shapes;
    int m_shapeCount = 0;
};
