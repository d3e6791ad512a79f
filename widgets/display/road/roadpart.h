#pragma once

// One part of the road across its axis (a roadside, the median strip or a
// lane): its number and its two Y edges relative to the axis, in metres.
// Built by RoadBuilder from the "parts" of a road document.
class RoadPart
{
public:
    RoadPart() = default;
    // The edges are start and start + width, ordered.
    RoadPart(int number, double start, double width, bool isLane);

    // The edge nearer the axis (the centre for part 0).
    double innerBorder() const;
    // The edge farther from the axis (the centre for part 0).
    double outerBorder() const;

    int number = 0;
    double minOffset = 0.0;
    double maxOffset = 0.0;
    double centreOffset = 0.0;
    bool isLane = false;
};
