/*
 * Flattens paths into polylines and measures how far the curves stray from them. Each test passes
 * a path through createBezierCurve and then getPolyline; the helpers evaluate the cubic
 * independently and take the distance to the nearest segment. Beyond accuracy, the tests pin down
 * the number of points, exact end points, the replacement of old output and the limit on halving.
 */
#include "platform/VBezierCurve.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

struct CurveCase {
    const char* name;
    DPoint p0, p1, p2, p3;
    double tolerance;
};

const CurveCase kCurves[] = {
    {"arch at the drawing tolerance", {0, 0}, {0, 10}, {10, 10}, {10, 0}, 0.5},
    {"arch, fine", {0, 0}, {0, 10}, {10, 10}, {10, 0}, 0.01},
    {"arch, coarse", {0, 0}, {0, 10}, {10, 10}, {10, 0}, 3.0},
    {"s-bend", {0, 0}, {10, 8}, {-4, 2}, {6, 10}, 0.5},
    {"loop", {0, 0}, {12, 6}, {-6, 6}, {6, 0}, 0.5},
    {"cusp", {-3, 2}, {5, -7}, {-5, -7}, {3, 2}, 0.1},
    {"large petal", {0, -300}, {-2000, -4000}, {2000, -4000}, {0, -300}, 0.5},
    {"huge arch", {0, 0}, {0, 1e8}, {1e8, 1e8}, {1e8, 0}, 0.5},
};

// Evaluates the cubic directly from its points, without the code under test; t = 0 gives p0 and t
// = 1 gives p3.
DPoint cubicAt(const CurveCase& c, double t)
{
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return DPoint(a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x,
                  a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y);
}

double distanceToSegment(const DPoint& p, const DPoint& a, const DPoint& b)
{
    const double abx = b.x - a.x, aby = b.y - a.y;
    const double lengthSquared = abx * abx + aby * aby;
    // Projects p onto the line through a and b; a segment of zero length takes t = 0, which avoids
    // dividing by zero and measures the distance to a.
    double t = lengthSquared > 0 ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSquared : 0.0;
    // Clamped to the segment: for p = (12, 5) and a segment from (0, 0) to (10, 0), t = 1.2
    // becomes 1 and the distance is that to the end, hypot(2, 5).
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(p.x - a.x - t * abx, p.y - a.y - t * aby);
}

double distanceToPolyline(const DPoint& p, const std::vector<DPoint>& line)
{
    double best = DBL_MAX;
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list. Fewer than
    // two points leave DBL_MAX, which fails a tolerance check.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        best = std::fmin(best, distanceToSegment(p, line[i], line[i + 1]));
    }
    return best;
}

// The curve has to be filled from the path before getPolyline is asked for points.
std::vector<DPoint> polylineOf(const SimplePath& path, double tolerance)
{
    VBezierCurve curve;
    createBezierCurve(path, curve);
    std::vector<DPoint> line;
    curve.getPolyline(tolerance, line);
    return line;
}

SimplePath cubicPath(const CurveCase& c)
{
    SimplePath path;
    path.moveTo(c.p0.x, c.p0.y);
    path.cubicTo(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y);
    return path;
}

}  // namespace

TEST(VBezierCurve, EveryPointOfTheCurveLiesWithinToleranceOfThePolyline)
{
    for (const CurveCase& c : kCurves) {
        const std::vector<DPoint> line = polylineOf(cubicPath(c), c.tolerance);
        // Needed before front() and back(), and for the distance to have a segment to measure.
        ASSERT_GE(line.size(), 2u) << c.name;
        // The ends are compared exactly, as neighbouring pieces must meet there.
        EXPECT_EQ(line.front(), c.p0) << c.name;
        EXPECT_EQ(line.back(), c.p3) << c.name;
        const int kSamples = 4000;
        double worst = 0.0;
        for (int i = 0; i <= kSamples; ++i) {
            // Measures from the curve to the polyline and keeps the largest gap over 4001
            // parameters, both ends included.
            worst = std::fmax(worst, distanceToPolyline(cubicAt(c, static_cast<double>(i) / kSamples), line));
        }
        // The relative allowance covers rounding in the measurement only.
        EXPECT_LE(worst, c.tolerance * (1.0 + 1e-9)) << c.name;
    }
}

// Adaptive, not uniform: a finer tolerance takes more points, and the count
// grows about as the square root of the curve's size over the tolerance.
TEST(VBezierCurve, PointCountFollowsTheTolerance)
{
    const CurveCase arch = kCurves[0];
    const std::size_t coarse = polylineOf(cubicPath(arch), 3.0).size();
    const std::size_t drawing = polylineOf(cubicPath(arch), 0.5).size();
    const std::size_t fine = polylineOf(cubicPath(arch), 0.01).size();
    EXPECT_LT(coarse, drawing);
    EXPECT_LT(drawing, fine);
    // Upper bounds instead of exact counts: the way of splitting may change as long as it does not
    // waste points.
    EXPECT_LE(drawing, 20u);
    EXPECT_LE(fine, 100u);
}

TEST(VBezierCurve, StraightPiecesGiveOnlyTheirEndPointsAndAClosedOutlineEndsOnItsStart)
{
    SimplePath square;
    square.moveTo(0, 0);
    square.lineTo(10, 0);
    square.lineTo(10, 10);
    square.lineTo(0, 10);
    square.close();
    // Four corners and the start again: the piece added by close() contributes the fifth point.
    const std::vector<DPoint> expected = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(polylineOf(square, 0.5), expected);
    // A straight piece has no deviation to reduce, so even a minute tolerance must not split it.
    EXPECT_EQ(polylineOf(square, 1e-12), expected);
}

TEST(VBezierCurve, ClosedCurvedOutlineEndsOnItsStartExactly)
{
    SimplePath drop;
    drop.moveTo(0, 0);
    // Ends away from the start, so close() has to add a straight piece from (0.25, 0.5) to (0, 0).
    drop.cubicTo(8, -8, 8, 8, 0.25, 0.5);
    drop.close();
    const std::vector<DPoint> line = polylineOf(drop, 0.5);
    // The start, at least one point inside the curve, the end of the curve and the start again.
    ASSERT_GE(line.size(), 4u);
    EXPECT_EQ(line.front(), DPoint(0, 0));
    EXPECT_EQ(line.back(), DPoint(0, 0));
    EXPECT_EQ(line[line.size() - 2], DPoint(0.25, 0.5));
}

TEST(VBezierCurve, EmptyPathGivesNoPointsAndReplacesTheList)
{
    // Filled beforehand, so points that were merely appended to would show.
    std::vector<DPoint> line = {{1, 2}, {3, 4}};
    VBezierCurve curve;
    createBezierCurve(SimplePath(), curve);
    curve.getPolyline(0.5, line);
    EXPECT_TRUE(line.empty());
}

// Halving is bounded, so curves far too large for the tolerance, and
// tolerances that can never be met, still end with a bounded polyline.
TEST(VBezierCurve, HalvingIsBoundedForCurvesTheToleranceCannotReach)
{
    // Halving n times gives at most 2^n segments, which have one more point than segments: 9
    // points for a depth of 3.
    const std::size_t bound = (std::size_t(1) << VBezierCurve::kMaxDepth) + 1;
    // The coordinates are finite, but their squares overflow a double.
    const CurveCase enormous = {"enormous", {0, 0}, {0, 1e300}, {1e300, 1e300}, {1e300, 0}, 0.5};
    EXPECT_LE(polylineOf(cubicPath(enormous), 0.5).size(), bound);
    const CurveCase arch = kCurves[0];
    // The arch always bends, so no chord of it has a deviation of 0 or less and only the depth
    // limit ends the halving.
    EXPECT_LE(polylineOf(cubicPath(arch), 0.0).size(), bound);
    EXPECT_LE(polylineOf(cubicPath(arch), -1.0).size(), bound);
}
