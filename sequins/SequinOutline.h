#pragma once

#include "platform/VSequinShape.h"

#include <vector>

// Degrees to radians for the sequin angle: this constant, not pi / 180 in full.
constexpr double kSequinRadiansPerDegree = 0.017453292522222223;

// The outlines of one shaped sequin as polylines in design units: the shape
// fitted to the radii, turned by the angle when it is eccentric, and placed
// so that the centre of its hole lies on the sequin's position.
struct SequinOutline {
    // x, y pairs: the hole's polyline first, then the other paths' in order.
    std::vector<double> points;
    // The number of points of each polyline, in the same order.
    std::vector<int> counts;
};

// Empty (no polylines) when a radius is not drawable, or when a placed point
// is not finite (an angle that is not finite turning an eccentric shape, or a
// shape whose scaling overflows).
SequinOutline placeSequinShape(const VSequinShape& shape, double x, double y, double xRadius, double yRadius,
                               bool proportional, double holeRadius, double angle);
