/*
 * Builds paths from lines and cubics and checks their bounding box, closing, transformation and
 * errors. The box is compared with an independent evaluation of the same cubics at many
 * parameters, so the test does not reuse the path's own search for extremes. A path has to be
 * started by moveTo before pieces are added, and after close() it takes no more; the last test
 * walks through breaches of that order.
 */
#include "platform/SimplePath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// A start, two control points and an end, in the order moveTo and cubicTo take them.
struct Cubic {
    const char* name;
    DPoint p0, p1, p2, p3;
};

// Cubics whose extremes lie inside (0, 1), at an end, or both; some loop or
// have an inflection.
const Cubic kCubics[] = {
    {"arch", {0, 0}, {0, 10}, {10, 10}, {10, 0}},
    {"s-bend", {0, 0}, {10, 8}, {-4, 2}, {6, 10}},
    {"loop", {0, 0}, {12, 6}, {-6, 6}, {6, 0}},
    {"monotone", {0, 0}, {1, 1}, {2, 2}, {3, 3}},
    {"cusp", {-3, 2}, {5, -7}, {-5, -7}, {3, 2}},
    {"tiny arch", {1e-3, 0}, {1e-3, 2e-3}, {3e-3, 2e-3}, {3e-3, 0}},
};

DPoint cubicAt(const Cubic& c, double t)
{
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return DPoint(a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x,
                  a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y);
}

SimplePath pathOf(const Cubic& c)
{
    SimplePath path;
    path.moveTo(c.p0.x, c.p0.y);
    path.cubicTo(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y);
    return path;
}

// Two drawn sides plus the one close() adds make three pieces, a count that the tests below rely
// on.
SimplePath triangle()
{
    SimplePath path;
    path.moveTo(0, 0);
    path.lineTo(4, 0);
    path.lineTo(0, 3);
    path.close();
    return path;
}

}  // namespace

TEST(SimplePath, BoxHoldsTheCurveAndTouchesItOnEverySide)
{
    for (const Cubic& c : kCubics) {
        double minX, minY, maxX, maxY;
        pathOf(c).getMinMax(minX, minY, maxX, maxY);
        // The limits start inverted, so the first sample replaces all four.
        double lowX = DBL_MAX, lowY = DBL_MAX, highX = -DBL_MAX, highY = -DBL_MAX;
        const int kSamples = 100000;
        // Runs to kSamples inclusive, so both end points are sampled exactly; some extremes lie
        // there.
        for (int i = 0; i <= kSamples; ++i) {
            const DPoint p = cubicAt(c, static_cast<double>(i) / kSamples);
            lowX = std::fmin(lowX, p.x);
            lowY = std::fmin(lowY, p.y);
            highX = std::fmax(highX, p.x);
            highY = std::fmax(highY, p.y);
        }
        // Tolerances scale with the larger side, so the tiny arch is judged as strictly as the
        // others.
        const double span = std::fmax(highX - lowX, highY - lowY);
        const double slack = span * 1e-9;
        EXPECT_LE(minX, lowX + slack) << c.name;
        EXPECT_LE(minY, lowY + slack) << c.name;
        EXPECT_GE(maxX, highX - slack) << c.name;
        EXPECT_GE(maxY, highY - slack) << c.name;
        // Tight: dense sampling comes within a hair of every side.
        const double hair = span * 1e-8;
        // A curve is flat at an inner extreme, so sampling misses it only by the square of the
        // step. On the arch, y = 30t(1 - t), and half a step of 5e-6 costs at most 7.5e-10,
        // against a hair of 1e-7.
        EXPECT_NEAR(minX, lowX, hair) << c.name;
        EXPECT_NEAR(minY, lowY, hair) << c.name;
        EXPECT_NEAR(maxX, highX, hair) << c.name;
        EXPECT_NEAR(maxY, highY, hair) << c.name;
    }
}

TEST(SimplePath, BoxIgnoresControlPointsBeyondTheCurve)
{
    double minX, minY, maxX, maxY;
    pathOf(kCubics[0]).getMinMax(minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(maxY, 7.5);  // the arch peaks at t = 0.5, well below its control points at 10
    // In x the arch runs from end to end, so its end points set these sides.
    EXPECT_DOUBLE_EQ(minX, 0.0);
    EXPECT_DOUBLE_EQ(maxX, 10.0);
}

TEST(SimplePath, EmptyPathHasTheEmptyBox)
{
    double minX, minY, maxX, maxY;
    SimplePath().getMinMax(minX, minY, maxX, maxY);
    // The box is inverted, so taking minimums and maximums with a real point yields that point.
    EXPECT_EQ(minX, DBL_MAX);
    EXPECT_EQ(minY, DBL_MAX);
    EXPECT_EQ(maxX, -DBL_MAX);
    EXPECT_EQ(maxY, -DBL_MAX);
}

TEST(SimplePath, CloseAddsAStraightPieceBackToTheStartOnlyWhenNeeded)
{
    // Already closed despite its name, because triangle() ends with close().
    const SimplePath open = triangle();
    ASSERT_EQ(open.getPieces().size(), 3u);
    EXPECT_FALSE(open.getPieces().back().cubic);
    EXPECT_EQ(open.getPieces().back().end, DPoint(0, 0));
    EXPECT_TRUE(open.isClosed());

    SimplePath backAtStart;
    backAtStart.moveTo(1, 1);
    // The curve ends on its own start, so close() has no gap to bridge and must not add a piece of
    // zero length.
    backAtStart.cubicTo(5, 1, 5, 5, 1, 1);
    backAtStart.close();
    EXPECT_EQ(backAtStart.getPieces().size(), 1u);
}

TEST(SimplePath, TransformMapsEveryPointAboutTheCentre)
{
    SimplePath path;
    path.moveTo(3, 1);
    path.cubicTo(5, 1, 5, 4, 3, 4);
    path.lineTo(1, 2);
    V2DTrans t;
    t.scale(2.0, 0.5);
    const DPoint centre(1, 1);
    path.transform(t, centre);
    // p -> centre + t(p - centre): x -> 1 + 2(x - 1), y -> 1 + 0.5(y - 1).
    EXPECT_EQ(path.getStart(), DPoint(5, 1));
    // Control points move like end points: (5, 4) becomes (1 + 2 * 4, 1 + 0.5 * 3) = (9, 2.5).
    // These values are exact in binary, so equality is tested without a tolerance.
    const SimplePath::Piece& curve = path.getPieces()[0];
    EXPECT_EQ(curve.control1, DPoint(9, 1));
    EXPECT_EQ(curve.control2, DPoint(9, 2.5));
    EXPECT_EQ(curve.end, DPoint(5, 2.5));
    EXPECT_EQ(path.getPieces()[1].end, DPoint(1, 1.5));
}

TEST(SimplePath, MisuseThrowsAndLeavesThePathAsItWas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SimplePath unstarted;
    // Calls in the wrong order give logic_error; coordinates that are not finite give
    // invalid_argument.
    EXPECT_THROW(unstarted.lineTo(1, 1), std::logic_error);
    EXPECT_THROW(unstarted.cubicTo(1, 1, 2, 2, 3, 3), std::logic_error);
    EXPECT_THROW(unstarted.close(), std::logic_error);
    EXPECT_THROW(unstarted.moveTo(nan, 0), std::invalid_argument);
    EXPECT_TRUE(unstarted.isEmpty());

    SimplePath open;
    open.moveTo(0, 0);
    // A path holds a single outline, so a second start is refused even before the first piece.
    EXPECT_THROW(open.moveTo(1, 1), std::logic_error);
    EXPECT_THROW(open.lineTo(inf, 0), std::invalid_argument);
    // Only the second control point is bad; the piece must be refused as a whole.
    EXPECT_THROW(open.cubicTo(0, 0, 0, nan, 1, 1), std::invalid_argument);
    EXPECT_TRUE(open.getPieces().empty());
    EXPECT_EQ(open.getStart(), DPoint(0, 0));

    SimplePath closed = triangle();
    EXPECT_THROW(closed.lineTo(9, 9), std::logic_error);
    EXPECT_THROW(closed.close(), std::logic_error);
    EXPECT_EQ(closed.getPieces().size(), 3u);
}
