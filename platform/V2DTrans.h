#pragma once

#include "platform/DPoint.h"
#include "platform/Export.h"

// A linear map of the plane, built up operation by operation: every call
// applies after what the map already does, so scale(sx, sy) followed by
// rotate(a) maps p to R·S·p. A new map is the identity.
class DRAW3D_API V2DTrans {
public:
    V2DTrans() = default;

    void scale(double sx, double sy);
    // Turns (x, y) into (x cos a − y sin a, x sin a + y cos a).
    void rotate(double radians);

    DPoint apply(const DPoint& p) const;

    // x' = xx·x + xy·y, y' = yx·x + yy·y.
    double xx = 1.0;
    double xy = 0.0;
    double yx = 0.0;
    double yy = 1.0;
};
