#pragma once

#include <cmath>

// Sequin radii from stitch data are 16-bit, at most 65535 design units. A
// radius beyond this limit, or one that is not finite, is not drawn: the
// circle trace takes a step per design unit of arc and would not end for an
// infinite radius, and a shaped sequin scaled beyond it would lose its
// coordinates to overflow.
constexpr double kMaxSequinRadius = 1.0e6;

inline bool isDrawableSequinRadius(double radius)
{
    return std::fabs(radius) <= kMaxSequinRadius;
}
