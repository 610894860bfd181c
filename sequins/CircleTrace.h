#pragma once

#include "sequins/SequinRadius.h"

#include <initializer_list>

// The outline of a circle, traced by the two-region midpoint ellipse method
// with both radii equal, in steps of one design unit, each point written in
// all four quadrants. Region 1 starts at the rightmost point and steps Y
// while the outline is steeper than 45 degrees; region 2 starts at the top
// point and steps X while it is flatter. With both radii equal the second
// region is the first with X and Y exchanged, so one walk serves both: it
// steps the cross coordinate c up from 0 and takes the main coordinate m
// down from r when the midpoint falls outside. Points where the regions meet
// may be written twice.
//
// visit(quadrant, x, y) gets each point in design units, quadrant 0 to 3
// (+x +y, -x +y, +x -y, -x -y). Nothing is traced for a radius that is not
// positive or not drawable.
template <typename Visit>
void traceCircle(double cx, double cy, double r, Visit visit)
{
    const double r2 = r * r;
    // A radius so small that its square is zero would never end the walk:
    // its steps, multiples of the square, do not move.
    if (!(r > 0.0) || !(r2 > 0.0) || !isDrawableSequinRadius(r)) {
        return;
    }
    const double step = 2.0 * r2;
    const double k = (1.0 - (r + r)) * r * r;
    for (bool mainIsX : {true, false}) {
        double m = r;
        double c = 0.0;
        double mChange = k;
        double cChange = r2;
        double error = 0.0;
        double stopM = step * r;
        double stopC = 0.0;
        while (stopM >= stopC) {
            const double dx = mainIsX ? m : c;
            const double dy = mainIsX ? c : m;
            visit(0, cx + dx, cy + dy);
            visit(1, cx - dx, cy + dy);
            visit(2, cx + dx, cy - dy);
            visit(3, cx - dx, cy - dy);
            c += 1.0;
            stopC += step;
            error += cChange;
            cChange += step;
            if (2.0 * error + mChange > 0.0) {
                m -= 1.0;
                stopM -= step;
                error += mChange;
                mChange += step;
            }
        }
    }
}
