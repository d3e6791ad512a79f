#pragma once

#include <QPoint>

// Where and how the traffic scheme draws one text label: the label's text is
// laid out in a fixed 96 x 48 px box placed at an offset from the anchor, and
// the whole label is turned by minus `angle` when that exceeds one degree.
struct LabelAnchor
{
    static constexpr int kBoxWidth = 96;
    static constexpr int kBoxHeight = 48;

    QPoint point; // widget pixels
    double angle = 0.0; // degrees
    int boxX = 0; // text-box offset from the anchor point, px
    int boxY = 0;
    int alignment = 0; // Qt::Alignment of the text in the box

    bool operator==(const LabelAnchor &other) const
    {
        return point == other.point && angle == other.angle && boxX == other.boxX
                && boxY == other.boxY && alignment == other.alignment;
    }
    bool operator!=(const LabelAnchor &other) const { return !(*this == other); }
};
