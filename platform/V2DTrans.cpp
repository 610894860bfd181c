/*
 * Composes scaling and rotation by multiplying each new step onto the matrix from the left.
 */
#include "platform/V2DTrans.h"

#include <cmath>

void V2DTrans::scale(double sx, double sy)
{
    xx *= sx;
    xy *= sx;
    yx *= sy;
    yy *= sy;
}

void V2DTrans::rotate(double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // Each new entry mixes both old rows, so all four are computed before any is overwritten.
    const double newXX = c * xx - s * yx;
    const double newXY = c * xy - s * yy;
    const double newYX = s * xx + c * yx;
    const double newYY = s * xy + c * yy;
    xx = newXX;
    xy = newXY;
    yx = newYX;
    yy = newYY;
}

DPoint V2DTrans::apply(const DPoint& p) const
{
    return DPoint(xx * p.x + xy * p.y, yx * p.x + yy * p.y);
}
