#pragma once

#include <QImage>
#include <QLatin1Char>
#include <QPoint>
#include <QRect>
#include <QString>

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
