#pragma once

#include <QImage>
#include <QLatin1Char>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QVector>

// Empty when the two pictures are equal (size, format and every pixel); else,
// for a failure's message, how they differ: how many pixels, within which
// bounds, and the first of them with its two values.
inline QString imageDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return QStringLiteral("sizes or formats differ (%1 x %2, format %3; expected %4 x %5, format %6)")
                .arg(actual.width())
                .arg(actual.height())
                .arg(int(actual.format()))
                .arg(expected.width())
                .arg(expected.height())
                .arg(int(expected.format()));
    const bool rgb32 = actual.depth() == 32;
    int count = 0;
    QPoint first;
    QRect bounds;
    for (int y = 0; y < expected.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            if (rgb32 ? a[x] == e[x] : actual.pixel(x, y) == expected.pixel(x, y))
                continue;
            if (count++ == 0)
                first = QPoint(x, y);
            bounds |= QRect(x, y, 1, 1);
        }
    }
    if (count == 0)
        return QString();
    return QStringLiteral("%1 pixels differ within %2, %3, %4 x %5; the first at (%6, %7): %8, expected %9")
            .arg(count)
            .arg(bounds.x())
            .arg(bounds.y())
            .arg(bounds.width())
            .arg(bounds.height())
            .arg(first.x())
            .arg(first.y())
            .arg(actual.pixel(first), 8, 16, QLatin1Char('0'))
            .arg(expected.pixel(first), 8, 16, QLatin1Char('0'));
}

// Empty when every pixel that differs between before and after lies in one
// of areas; else the first one that does not, for a failure's message.
inline QString changeOutside(const QImage &before, const QImage &after, const QVector<QRect> &areas)
{
    QRegion reported;
    reported.setRects(areas.constData(), areas.size());
    const bool rgb32 = before.depth() == 32 && after.depth() == 32;
    for (int y = 0; y < after.height(); ++y) {
        const auto *b = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *a = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (int x = 0; x < after.width(); ++x) {
            if ((rgb32 ? b[x] == a[x] : before.pixel(x, y) == after.pixel(x, y))
                || reported.contains(QPoint(x, y)))
                continue;
            return QStringLiteral("(%1, %2) changed but not reported").arg(x).arg(y);
        }
    }
    return QString();
}
