#pragma once

// The colours, pens and small helpers of the traffic scheme's painting,
// shared by the files that paint its layers (roadobjectswidgetpainting.cpp,
// roadobjectswidgetpicture.cpp, roadobjectswidgetobjects.cpp) and by its
// paint cache (SchemePaintCache).

#include "objectpalettes.h"
#include "polygondirectionstats.h"
#include "schemelayout.h"
#include "schememapping.h"
#include "speedunits.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

#include <cmath>
#include <cstring>

namespace SchemeDrawing {


inline const QColor kBackgroundColor(0, 0, 0, 255);
inline const QColor kRoadGreyColor(127, 127, 127, 255);
inline const QColor kBorderWhiteColor(255, 255, 255, 255);
inline const QColor kLabelBoxColor(0, 0, 0, 191);
inline const QColor kPolygonTextColor(0, 0, 255, 255);
inline const QColor kSightAreaColor(0, 255, 255, 63);
inline const QColor kSightLineColor(0, 191, 191, 255);
inline const QColor kAverageTrackColor(255, 0, 0, 255);
inline const QColor kFinishedTrackColor(255, 255, 0, 15);
inline const QColor kRadarColor(255, 0, 255, 255);
// The radar's marker around the radar's point, before it is turned.
inline const QRect kRadarMarker(QPoint(-6, -12), QPoint(-1, 11));

constexpr int kActiveOutlineAlpha = 191;
constexpr int kActiveFillAlpha = 95;
constexpr int kUsedPolygonPenWidth = 1;
constexpr int kUnusedPolygonPenWidth = 3;
constexpr int kLaneBoundsAlpha = 63;
constexpr int kSightPenWidth = 2;
constexpr int kAveragePenWidth = 2;
constexpr int kNormalWeight = 50;
constexpr double kMinLabelTurn = 1.0; // degrees
constexpr int kObjectIdMinSize = 15; // px: smaller boxes carry the id in the label
constexpr int kIdAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kRawRadiusBase = 4;
constexpr int kRawAmplitudeDivisor = 10000;
constexpr int kMaxRawRadius = 1 << 12;
constexpr int kMaxObjectPixels = 1 << 14;
constexpr double kUnscaledPixelsPerMetre = 16.0;
constexpr double kShortObjectLength = 2.0; // m: shorter objects are drawn narrow
// Raw points up to this radius are copied from sprites drawn once.
constexpr int kMaxSpriteRadius = 64;
constexpr int kSpriteMargin = 2;
constexpr qint64 kMaxSpriteBytes = 8 << 20;
// Pixels added around what a repaint draws on top of the frame picture when
// the next frame's areas are worked out: the anti-aliased edges and what the
// font measures otherwise than the painter.
constexpr int kOnTopMargin = 4;

inline QPen schemePen(const QColor &color, int width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(color), width, style, Qt::SquareCap, Qt::BevelJoin);
}

inline QPen dashedPen(const QColor &color, const QVector<qreal> &dash, int repeats)
{
    QPen pen = schemePen(color, 1);
    QVector<qreal> pattern;
    for (int i = 0; i < repeats; ++i)
        pattern += dash;
    pen.setDashPattern(pattern);
    return pen;
}

inline QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Widget point one pixel before the scaled road point, along the road.
inline QPoint objectPoint(const SchemeMapping &mapping, double x, double y)
{
    const QPoint offsets = mapping.scalePoint(x, y);
    return mapping.toWidget(SchemeMapping::subSaturated(offsets.x(), 1), offsets.y());
}

// Pixel size of an object box edge: never negative, never absurdly large.
inline int boxPixels(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    if (value >= kMaxObjectPixels)
        return kMaxObjectPixels;
    return static_cast<int>(std::round(value));
}

// A statistics label: %1 the arrow, %2 the objects present, %3 those passed,
// %4 the average speed in km/h.
inline QString statsText(const QString &format, ushort arrow, const PolygonDirectionStats &stats)
{
    return format.arg(QString(QChar(arrow)), QString::number(stats.present),
                      QString::number(stats.passed),
                      QString::number(stats.avgSpeed * kMpsToKmh, 'f', 1));
}

// Kinds of object pictures.
constexpr int kBoxSprite = 0;
constexpr int kRadarSprite = 1;
// Pixels around a picture's shapes that their anti-aliased edges and the
// outline's half pixel reach (one), and one to spare for a glyph's overhang.
constexpr int kSpriteBleed = 2;

inline QRect spriteBounds(const QRectF &shapes)
{
    return shapes.toAlignedRect().adjusted(-kSpriteBleed, -kSpriteBleed, kSpriteBleed,
                                           kSpriteBleed);
}

// Turns a painter or a transform as the radar's marker is turned: by the
// radar's angle, and along the road drawn vertically.
template <typename Turned>
inline void turnRadarMarker(Turned &turned, double angle, bool vertical)
{
    turned.rotate(-angle);
    if (vertical)
        turned.rotate(-90.0);
}

inline quint64 doubleBits(double value)
{
    // -0 and 0 turn the painter alike.
    if (value == 0.0)
        value = 0.0;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The pixel format of the painter's device when it is an image, as the
// backing store of a widget is; else that of an opaque pixmap.
inline QImage::Format deviceFormat(QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage *>(device)->format();
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
            return format;
    }
    return QImage::Format_RGB32;
}

inline QImage frameImage(const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(Qt::black);
    return image;
}

// The layers between the static picture and the current tracks.
inline void drawSightArea(QPainter &painter, const SchemeLayout &layout)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSightAreaColor);
    painter.drawPolygon(layout.mappedSightArea(), Qt::OddEvenFill);
}

inline void drawSightLine(QPainter &painter, const SchemeLayout &layout)
{
    if (layout.mappedSightLine().isEmpty())
        return;
    painter.setBrush(kSightLineColor);
    painter.setPen(schemePen(kSightLineColor, kSightPenWidth));
    painter.drawPolyline(layout.mappedSightLine());
    const QPoint centre = layout.mappedSightLine().last();
    painter.drawEllipse(
            QRect(QPoint(centre.x() - 3, centre.y() - 3), QPoint(centre.x() + 1, centre.y() + 1)));
}

inline void drawAverageTracks(QPainter &painter, const SchemeLayout &layout)
{
    painter.setPen(schemePen(kAverageTrackColor, kAveragePenWidth, Qt::DashLine));
    for (const QPolygon &track : layout.mappedAverageTracks())
        painter.drawPolyline(track);
}

// A raw point's circle in square.
inline void drawRawPoint(QPainter &painter, const QRect &square, int paletteIndex)
{
    painter.setBrush(objectColor(paletteIndex));
    painter.setPen(schemePen(objectTextColor(paletteIndex), 1));
    painter.drawEllipse(square);
}


} // namespace SchemeDrawing
