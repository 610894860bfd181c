#include "platform/VSequinShape.h"
#include "sequins/SequinOutline.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

struct Rect {
    double x0, y0, x1, y1;
};

SimplePath rectangle(const Rect& r)
{
    SimplePath path;
    path.moveTo(r.x0, r.y0);
    path.lineTo(r.x1, r.y0);
    path.lineTo(r.x1, r.y1);
    path.lineTo(r.x0, r.y1);
    path.close();
    return path;
}

const VGUIDWrapper kShapeId(std::string_view("00000000-0000-4000-8000-0000000000a1"));

// Paths in order; hole is the index of the hole path or kNoHole.
VSequinShape shapeOf(const std::vector<Rect>& rects, int hole, bool eccentric)
{
    VSequinShape::Paths paths;
    for (const Rect& r : rects) {
        paths.emplace_back(rectangle(r));
    }
    return VSequinShape(kShapeId, "test", std::move(paths), hole, eccentric);
}

struct Placement {
    double x = 0.0;
    double y = 0.0;
    double xRadius = 4.0;
    double yRadius = 3.0;
    bool proportional = false;
    double holeRadius = 0.5;
    double angle = 0.0;
};

SequinOutline place(const VSequinShape& shape, const Placement& p)
{
    return placeSequinShape(shape, p.x, p.y, p.xRadius, p.yRadius, p.proportional, p.holeRadius, p.angle);
}

// The box of the points of polyline i of the outline.
Rect polylineBox(const SequinOutline& outline, std::size_t index)
{
    std::size_t first = 0;
    for (std::size_t i = 0; i < index; ++i) {
        first += static_cast<std::size_t>(outline.counts[i]);
    }
    Rect box{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (std::size_t j = first; j < first + static_cast<std::size_t>(outline.counts[index]); ++j) {
        box.x0 = std::fmin(box.x0, outline.points[2 * j]);
        box.y0 = std::fmin(box.y0, outline.points[2 * j + 1]);
        box.x1 = std::fmax(box.x1, outline.points[2 * j]);
        box.y1 = std::fmax(box.y1, outline.points[2 * j + 1]);
    }
    return box;
}

void expectSize(const Rect& box, double width, double height, const char* name)
{
    EXPECT_NEAR(box.x1 - box.x0, width, 1e-9) << name;
    EXPECT_NEAR(box.y1 - box.y0, height, 1e-9) << name;
}

const Rect kWide{0, 0, 10, 6};
const Rect kTall{0, 0, 6, 10};
const Rect kSmallHole{4, 2, 6, 4};
const Rect kTallHole{4, 1, 6, 5};

}  // namespace

// The outline is fitted uniformly by its larger side unless the shape is
// eccentric; the hole of a shape that is not eccentric is fitted to the hole
// radius on its own, the hole of an eccentric one takes the outline's factors.
TEST(SequinOutline, ScaleFactorsFollowTheShapeKind)
{
    const struct {
        const char* name;
        Rect outline;
        std::optional<Rect> hole;
        bool eccentric;
        bool proportional;
        double angle;
        double width, height;          // of the placed outline
        double holeWidth, holeHeight;  // of the placed hole
    } cases[] = {
        {"uniform, fitted by the width", kWide, {}, false, false, 0.0, 8.0, 4.8, 0, 0},
        {"uniform ignores proportional", kWide, {}, false, true, 0.0, 8.0, 4.8, 0, 0},
        {"uniform never turns", kWide, {}, false, false, 37.0, 8.0, 4.8, 0, 0},
        {"uniform, fitted by the height", kTall, {}, false, false, 0.0, 3.6, 6.0, 0, 0},
        {"eccentric, both radii", kWide, {}, true, false, 0.0, 8.0, 6.0, 0, 0},
        {"eccentric, proportional", kWide, {}, true, true, 0.0, 8.0, 4.8, 0, 0},
        {"uniform with its own hole factor", kWide, kSmallHole, false, false, 0.0, 8.0, 4.8, 1.0, 1.0},
        {"uniform hole fitted by its height", kWide, kTallHole, false, false, 0.0, 8.0, 4.8, 0.5, 1.0},
        {"eccentric hole takes the outline's", kWide, kSmallHole, true, false, 0.0, 8.0, 6.0, 1.6, 2.0},
        {"eccentric proportional hole", kWide, kSmallHole, true, true, 0.0, 8.0, 4.8, 1.6, 1.6},
    };
    for (const auto& c : cases) {
        std::vector<Rect> rects = {c.outline};
        if (c.hole) {
            rects.push_back(*c.hole);
        }
        Placement p;
        p.proportional = c.proportional;
        p.angle = c.angle;
        const SequinOutline outline =
            place(shapeOf(rects, c.hole ? 1 : VSequinShape::kNoHole, c.eccentric), p);
        ASSERT_EQ(outline.counts.size(), rects.size()) << c.name;
        // The hole's polyline comes first.
        expectSize(polylineBox(outline, c.hole ? 1 : 0), c.width, c.height, c.name);
        if (c.hole) {
            expectSize(polylineBox(outline, 0), c.holeWidth, c.holeHeight, c.name);
        }
    }
}

// A side below 1e-9 leaves its factor at 1 instead of dividing by it.
TEST(SequinOutline, ZeroSidesKeepTheirFactorAtOne)
{
    const struct {
        const char* name;
        Rect outline;
        bool eccentric;
        bool proportional;
        double width, height;
    } cases[] = {
        {"eccentric, no width", {0, 0, 0, 8}, true, false, 0.0, 6.0},
        {"eccentric proportional, no width", {0, 0, 0, 8}, true, true, 0.0, 8.0},
        {"eccentric, no height", {0, 0, 5, 0}, true, false, 8.0, 0.0},
        {"eccentric, side below the tolerance", {0, 0, 5e-10, 8}, true, false, 5e-10, 6.0},
        {"uniform, no width", {0, 0, 0, 8}, false, false, 0.0, 6.0},
    };
    for (const auto& c : cases) {
        Placement p;
        p.proportional = c.proportional;
        const SequinOutline outline = place(shapeOf({c.outline}, VSequinShape::kNoHole, c.eccentric), p);
        ASSERT_EQ(outline.counts.size(), 1u) << c.name;
        expectSize(polylineBox(outline, 0), c.width, c.height, c.name);
    }
}

// Both transforms hold the hole's centre still and the offset then moves
// that centre onto the sequin's position, wherever the hole lies in the outline.
TEST(SequinOutline, HoleCentreLandsOnTheSequinPosition)
{
    const Rect offCentreHole{6, 2, 8, 4};  // centre (7, 3); the outline's is (5, 3)
    Placement p;
    p.x = 100.0;
    p.y = 50.0;
    const SequinOutline outline = place(shapeOf({kWide, offCentreHole}, 1, false), p);
    const Rect hole = polylineBox(outline, 0);
    EXPECT_DOUBLE_EQ((hole.x0 + hole.x1) * 0.5, 100.0);
    EXPECT_DOUBLE_EQ((hole.y0 + hole.y1) * 0.5, 50.0);
    expectSize(hole, 1.0, 1.0, "hole");
    // The outline is scaled by 0.8 about (7, 3), then moved by (93, 47).
    const Rect body = polylineBox(outline, 1);
    EXPECT_DOUBLE_EQ(body.x0, 93.0 + 7.0 + 0.8 * (0.0 - 7.0));
    EXPECT_DOUBLE_EQ(body.y0, 47.0 + 3.0 + 0.8 * (0.0 - 3.0));
    EXPECT_DOUBLE_EQ(body.x1, 93.0 + 7.0 + 0.8 * (10.0 - 7.0));
    EXPECT_DOUBLE_EQ(body.y1, 47.0 + 3.0 + 0.8 * (6.0 - 3.0));
}

TEST(SequinOutline, ShapeWithoutAHoleIsScaledAboutTheOriginThenMoved)
{
    Placement p;
    p.x = 100.0;
    p.y = 50.0;
    const SequinOutline outline = place(shapeOf({{2, 0, 12, 6}}, VSequinShape::kNoHole, false), p);
    const Rect body = polylineBox(outline, 0);
    EXPECT_DOUBLE_EQ(body.x0, 101.6);
    EXPECT_DOUBLE_EQ(body.y0, 50.0);
    EXPECT_DOUBLE_EQ(body.x1, 109.6);
    EXPECT_DOUBLE_EQ(body.y1, 54.8);
}

// 90 degrees become 1.570796327 radians, a little more than a quarter turn:
// the corner (10, 0), scaled to (8, 0), turns to (8 cos a, 8 sin a), and
// cos a is about −2.05e-10 rather than the 6e-17 of pi / 2.
TEST(SequinOutline, AngleTurnsByTheFixedDegreeConstant)
{
    EXPECT_EQ(90.0 * kSequinRadiansPerDegree, 1.570796327);
    Placement p;
    p.x = 100.0;
    p.y = 50.0;
    p.angle = 90.0;
    const SequinOutline outline = place(shapeOf({kWide}, VSequinShape::kNoHole, true), p);
    ASSERT_EQ(outline.counts.size(), 1u);
    ASSERT_EQ(outline.counts[0], 5);
    const double a = 1.570796327;
    // The polyline runs (0, 0), (10, 0), (10, 6), (0, 6), (0, 0) before placing.
    EXPECT_EQ(outline.points[2], 100.0 + 8.0 * std::cos(a));
    EXPECT_EQ(outline.points[3], 50.0 + 8.0 * std::sin(a));
    EXPECT_NEAR(outline.points[2] - 100.0, -1.64e-9, 1e-11);
    // (10, 6) scaled to (8, 6): x' = 8 cos a − 6 sin a, y' = 8 sin a + 6 cos a.
    EXPECT_EQ(outline.points[4], 100.0 + (8.0 * std::cos(a) - 6.0 * std::sin(a)));
    EXPECT_EQ(outline.points[5], 50.0 + (8.0 * std::sin(a) + 6.0 * std::cos(a)));
}

TEST(SequinOutline, HoleComesFirstThenTheOtherPathsInOrder)
{
    const Rect first{0, 0, 10, 6};
    const Rect hole{4, 2, 6, 4};
    const Rect last{-5, -5, 15, 11};  // 20 x 16
    const SequinOutline outline = place(shapeOf({first, hole, last}, 1, false), Placement());
    ASSERT_EQ(outline.counts, (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(outline.points.size(), 30u);
    // All outline paths share the factor fitted to their common box (20 wide): 0.4.
    expectSize(polylineBox(outline, 0), 1.0, 1.0, "hole");
    expectSize(polylineBox(outline, 1), 4.0, 2.4, "first");
    expectSize(polylineBox(outline, 2), 8.0, 6.4, "last");
    // Each polyline ends on its first point, so its closing edge is a single point.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t begin = 10 * i;
        EXPECT_EQ(outline.points[begin], outline.points[begin + 8]);
        EXPECT_EQ(outline.points[begin + 1], outline.points[begin + 9]);
    }
}

TEST(SequinOutline, RadiiThatCannotBeDrawnGiveNoOutline)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const VSequinShape shape = shapeOf({kWide, kSmallHole}, 1, true);
    for (double bad : {nan, inf, -inf, 1.5e6}) {
        for (int which = 0; which < 3; ++which) {
            Placement p;
            (which == 0 ? p.xRadius : which == 1 ? p.yRadius : p.holeRadius) = bad;
            const SequinOutline outline = place(shape, p);
            EXPECT_TRUE(outline.counts.empty()) << bad << " as radius " << which;
            EXPECT_TRUE(outline.points.empty()) << bad << " as radius " << which;
        }
    }
    Placement largest;
    largest.xRadius = 65535.0;
    expectSize(polylineBox(place(shape, largest), 1), 131070.0, 6.0, "largest stitch radius");
}

// Points that are not finite never reach the pipeline: an eccentric shape
// turned by an angle that is not finite, or one whose scaling overflows, is
// not placed at all.
TEST(SequinOutline, ShapeWhosePointsAreNotFiniteIsNotPlaced)
{
    for (double angle : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        Placement turned;
        turned.angle = angle;
        EXPECT_TRUE(place(shapeOf({kWide}, VSequinShape::kNoHole, true), turned).counts.empty()) << angle;
        // A shape that is not eccentric never turns, so the angle does not matter.
        EXPECT_EQ(place(shapeOf({kWide}, VSequinShape::kNoHole, false), turned).counts.size(), 1u) << angle;
    }

    Placement p;
    p.xRadius = 1e6;
    p.proportional = true;
    // Eccentric and proportional: the height takes the width's factor 2e6 / 1e-8.
    const SequinOutline outline = place(shapeOf({{0, 0, 1e-8, 1e300}}, VSequinShape::kNoHole, true), p);
    EXPECT_TRUE(outline.counts.empty());
}
