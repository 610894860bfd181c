/*
 * Checks that a new transform leaves points alone and that scale and rotate build up one mapping
 * in the order they are called.
 */
#include "platform/V2DTrans.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;

struct MapCase {
    const char* name;
    double sx, sy, radians;
    bool rotateFirst;
    DPoint in, expected;
};

}  // namespace

TEST(V2DTrans, NewTransformIsTheIdentity)
{
    const V2DTrans t;
    EXPECT_EQ(t.apply(DPoint(3.5, -2.0)), DPoint(3.5, -2.0));
}

// Operations compose left to right: each applies after the ones before it.
TEST(V2DTrans, OperationsApplyInCallOrder)
{
    // Starting at (1, 1), scaling gives (2, 3) and the quarter turn, (x, y) to (-y, x), gives (-3,
    // 2). Turning first gives (-1, 1), then (-2, 3), so the two rows tell the orders apart.
    const MapCase cases[] = {
        {"scale only", 2.0, 3.0, 0.0, false, {1.0, 1.0}, {2.0, 3.0}},
        {"scale then quarter turn", 2.0, 3.0, kHalfTurn / 2, false, {1.0, 1.0}, {-3.0, 2.0}},
        {"quarter turn then scale", 2.0, 3.0, kHalfTurn / 2, true, {1.0, 1.0}, {-2.0, 3.0}},
        {"half turn", 1.0, 1.0, kHalfTurn, false, {4.0, -1.0}, {-4.0, 1.0}},
        {"mirror then eighth turn", -1.0, 1.0, kHalfTurn / 4, false, {1.0, 0.0},
         {-std::sqrt(0.5), -std::sqrt(0.5)}},
    };
    for (const MapCase& c : cases) {
        V2DTrans t;
        if (c.rotateFirst) {
            t.rotate(c.radians);
            t.scale(c.sx, c.sy);
        } else {
            t.scale(c.sx, c.sy);
            t.rotate(c.radians);
        }
        const DPoint out = t.apply(c.in);
        // The cosine of a rounded quarter turn is not exactly 0, hence the tolerance.
        EXPECT_NEAR(out.x, c.expected.x, 1e-12) << c.name;
        EXPECT_NEAR(out.y, c.expected.y, 1e-12) << c.name;
    }
}
