/*
 * Decides whether a thread segment can show in the view, then trims it and converts it to pixels.
 * The touch test goes from cheap comparisons to edge crossings and changes nothing; the clip
 * overwrites the caller's end points. Run the test first: the clip does not report a segment that
 * misses the view. Both rest on the same interpolation, with the axes swapped for horizontal
 * edges.
 */
#include "raster/SegmentClip.h"

#include <cmath>

namespace raster {

double interpolateAt(double a0, double b0, double a1, double b1, double a)
{
    if (std::fabs(a0 - a1) < 1e-6) {
        return 0.0;
    }
    // On the line from (0, 0) to (10, 20), a = 4 gives 4 * 20 / 10 + 0 = 8.
    return (a - a0) * (b1 - b0) / (a1 - a0) + b0;
}

bool crossesEdge(double a0, double b0, double a1, double b1, double c, double lo, double hi)
{
    // Strict comparisons, so an end lying exactly on the line still counts as reaching it.
    if (c < a0 && c < a1) {
        return false;
    }
    if (c > a0 && c > a1) {
        return false;
    }
    const double b = interpolateAt(a0, b0, a1, b1, c);
    return lo <= b && b <= hi;
}

bool segmentTouchesView(const View& view, double threadWidth, double x0, double y0, double x1, double y1)
{
    const double h = threadWidth * 0.5;
    const double left = view.xMin - h;
    const double right = view.xMax + h;
    const double bottom = view.yMin - h;
    const double top = view.yMax + h;

    if ((x0 < left && x1 < left) || (x0 > right && x1 > right) || (y0 < bottom && y1 < bottom) ||
        (y0 > top && y1 > top)) {
        return false;
    }

    // Comparisons only, until both ends lie outside a slanted segment.
    if (left <= x0 && x0 <= right && bottom <= y0 && y0 <= top) {
        return true;
    }
    if (left <= x1 && x1 <= right && bottom <= y1 && y1 <= top) {
        return true;
    }
    // The segment is parallel to an axis and not wholly beyond one side, so with both ends outside
    // it must pass through.
    if (std::fabs(x0 - x1) < 1e-6 || std::fabs(y0 - y1) < 1e-6) {
        return true;
    }

    // For the bottom and top edges x and y trade places, so c is a y value and the limits are x
    // values.
    return crossesEdge(x0, y0, x1, y1, left, bottom, top) || crossesEdge(x0, y0, x1, y1, right, bottom, top) ||
           crossesEdge(y0, x0, y1, x1, bottom, left, right) || crossesEdge(y0, x0, y1, x1, top, left, right);
}

void clipAndTransform(const View& view, double threadWidth, double& x0, double& y0, double& x1, double& y1)
{
    const double m = threadWidth * 8.0;
    const double left = view.xMin - m;
    const double right = view.xMax + m;
    const double bottom = view.yMin - m;
    const double top = view.yMax + m;

    // One pass; each step sees the values the steps before it left.
    if (x0 < left) {
        // The other coordinate is computed before x0 is overwritten, since it needs the old end.
        // With left = -10, a segment from (-20, 0) to (20, 40) gets y0 = 10 * 40 / 40 = 10 and
        // then starts at (-10, 10).
        y0 = interpolateAt(x0, y0, x1, y1, left);
        x0 = left;
    }
    if (x0 > right) {
        y0 = interpolateAt(x0, y0, x1, y1, right);
        x0 = right;
    }
    if (x1 < left) {
        y1 = interpolateAt(x0, y0, x1, y1, left);
        x1 = left;
    }
    if (x1 > right) {
        y1 = interpolateAt(x0, y0, x1, y1, right);
        x1 = right;
    }
    if (y0 < bottom) {
        x0 = interpolateAt(y0, x0, y1, x1, bottom);
        y0 = bottom;
    }
    if (y0 > top) {
        x0 = interpolateAt(y0, x0, y1, x1, top);
        y0 = top;
    }
    if (y1 < bottom) {
        x1 = interpolateAt(y0, x0, y1, x1, bottom);
        y1 = bottom;
    }
    if (y1 > top) {
        x1 = interpolateAt(y0, x0, y1, x1, top);
        y1 = top;
    }

    // Conversion comes last because the limits above are in design units.
    x0 = view.pixelX(x0);
    y0 = view.pixelY(y0);
    x1 = view.pixelX(x1);
    y1 = view.pixelY(y1);
}

}  // namespace raster
