#pragma once

#include <QtGlobal>

// One request of the lane-boundaries read-out, owned by LanesBoundsGetter.
struct LanesBoundsRequest
{
    // 1 configured lane count, 2 found lane count, 3 lanes state,
    // 4 one lane-bounds parameter.
    int kind = 0;
    // The mark (kind 4), else 0.
    uchar xBlock = 0;
    // The parameter (kind 4), else 0.
    uchar param = 0;
    // The key under which the client reports the command's states.
    int commandKey = 0;
    // Copies of the command handed to the client's queue that have not yet
    // ended there (cancelled, done or failed).
    int inQueue = 0;
};
