#pragma once

// Ranges, defaults, preset keys and small helpers shared by the polygon
// panel's source files.

#include "advancedcombobox.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <QVariant>

#include <cmath>
#include <limits>

namespace SetPolygonParams {

constexpr int kNoUserValue = -1;
constexpr int kPointCount = 4;
constexpr int kPointCountMin = 3;
constexpr int kPointCountMax = 8;
constexpr int kSpinDecimals = 1;
constexpr double kPositionStep = 1.0;
constexpr double kSpeedStep = 0.1;
constexpr double kPositionXMin = 0.0;
constexpr double kPositionXMax = 200.0;
constexpr double kPositionYLimit = 25.0;
constexpr double kDefaultXMin = 5.0;
constexpr double kDefaultXMax = 100.0;
constexpr double kDefaultYMin = -10.0;
constexpr double kDefaultYMax = 10.0;
constexpr double kSpeedLowMin = 0.0;
constexpr double kSpeedLowMax = 10.0;
constexpr double kSpeedHighMin = 10.0;
constexpr double kSpeedHighMax = 100.0;
constexpr double kDefaultSpeedXMin = 1.0;
constexpr double kDefaultSpeedXMax = 100.0;
constexpr double kDefaultSpeedYMin = 0.0;
constexpr double kDefaultSpeedYMax = 10.0;
constexpr int kPriorityMax = 15;
constexpr int kHandlingMax = 255;
constexpr int kGlobalHandlingMax = 3;
constexpr int kSampleSizeMin = 1;
constexpr int kSampleSizeMax = 64;
constexpr int kDefaultSampleSize = 16;
constexpr int kDefaultDirection = 0;
constexpr int kDefaultTrackingMode = 1;
constexpr int kDefaultAvgMethod = 1;
constexpr uchar kAllPolygonsMask = 255;

// The handling byte: tracking mode in bits 1..0, alignment to the lane centre in bit 2,
// counting of objects in bit 7.
constexpr int kTrackingModeMask = 0x03;
constexpr int kAlignBit = 0x04;
constexpr int kCountBit = 0x80;
constexpr int kByteMask = 0xFF;

// Firmware versions from which the radar supports what the panel shows.
constexpr int kSecondPolygonVersion = 2010000;
constexpr int kAllPolygonsVersion = 2014000;
constexpr int kDirectionsAfterVersion = 2001999;
constexpr int kExtrasAfterVersion = 2013999;
constexpr int kVersionMajorFactor = 1000000;
constexpr int kVersionMinorFactor = 1000;

inline const QString kNameKey = QStringLiteral("name");
inline const QString kPointCountKey = QStringLiteral("point_count");
inline const QString kPosXMinKey = QStringLiteral("position_x_min");
inline const QString kPosXMaxKey = QStringLiteral("position_x_max");
inline const QString kPosYMinKey = QStringLiteral("position_y_min");
inline const QString kPosYMaxKey = QStringLiteral("position_y_max");
inline const QString kSpeedXMinKey = QStringLiteral("speed_x_min");
inline const QString kSpeedXMaxKey = QStringLiteral("speed_x_max");
inline const QString kSpeedYMinKey = QStringLiteral("speed_y_min");
inline const QString kSpeedYMaxKey = QStringLiteral("speed_y_max");
inline const QString kDirectionXKey = QStringLiteral("direction_x");
inline const QString kDirectionYKey = QStringLiteral("direction_y");
inline const QString kPriorityKey = QStringLiteral("priority");
inline const QString kHandlingKey = QStringLiteral("handling");
inline const QString kAvgMethodKey = QStringLiteral("avg_method");
inline const QString kSampleSizeKey = QStringLiteral("sample_size");

inline void setupSpin(QDoubleSpinBox *spin, double minimum, double maximum, double step,
                      double value)
{
    spin->setDecimals(kSpinDecimals);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
}

inline void setupSpin(QSpinBox *spin, int minimum, int maximum, int value)
{
    spin->setRange(minimum, maximum);
    spin->setSingleStep(1);
    spin->setValue(value);
}

// A value from outside lands clamped into the box's range; one that is no number leaves the
// box as it is.
inline void setClamped(QDoubleSpinBox *spin, double value)
{
    if (std::isnan(value))
        return;
    spin->setValue(qBound(spin->minimum(), value, spin->maximum()));
}

inline void setClamped(QSpinBox *spin, qint64 value)
{
    spin->setValue(int(qBound<qint64>(spin->minimum(), value, spin->maximum())));
}

// Puts a reply's value into the box like setClamped; true when the box shows the value, at most
// rounded to its decimals, false when it was clamped or is no number.
inline bool setHeld(QDoubleSpinBox *spin, double value)
{
    constexpr double kRoundingSlack = 1e-9;
    setClamped(spin, value);
    const double halfStep = 0.5 * std::pow(10.0, -spin->decimals());
    return std::abs(spin->value() - value) <= halfStep + kRoundingSlack;
}

inline bool setHeld(QSpinBox *spin, qint64 value)
{
    setClamped(spin, value);
    return value >= spin->minimum() && value <= spin->maximum();
}

// An integer reply or preset value; doubles are truncated and clamped into the int range.
inline qint64 toInteger(const QVariant &value)
{
    bool ok = false;
    const qlonglong integer = value.toLongLong(&ok);
    if (ok)
        return integer;
    const double real = value.toDouble(&ok);
    if (!ok || std::isnan(real))
        return 0;
    return qint64(qBound(double(std::numeric_limits<int>::min()), real,
                         double(std::numeric_limits<int>::max())));
}

inline int comboData(const AdvancedComboBox *combo)
{
    return combo->currentData(Qt::UserRole).toInt();
}

} // namespace SetPolygonParams
