#include "support/ShadingReference.h"
#include "support/ShadingTestRenderer.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Coefficients {
    double acrossA, acrossB, acrossC;
    double alongA, alongB, alongC;
    double segmentLength;
    bool pointSegment;
};

struct SetupCase {
    std::string name;
    double x0, y0, x1, y1;
    Coefficients expected;
};

// A view of 100 x 50 design units on 200 x 100 pixels, starting at
// (100, 200): two pixels per design unit. A thread of 2 units is 4 pixels.
RendererSetup scaledView()
{
    RendererSetup setup = viewOf(200, 100, 100.0, 200.0, 200.0, 250.0);
    setup.threadWidth = 2.0;
    return setup;
}

}  // namespace

TEST(SegmentSetup, LineCoefficients)
{
    const std::vector<SetupCase> cases = {
        {"horizontal", 0, 0, 10, 0, {0, -10, 0, 10, 0, 0, 10, false}},
        {"vertical: alongA is 1", 3, 0, 3, 8, {8, 0, -24, 1, 8, -3, 8, false}},
        {"nearly vertical: alongA is 1", 0, 0, 5e-7, 10, {10, -5e-7, 0, 1, 10, 0, std::sqrt(100 + 25e-14), false}},
        {"general", 1, 2, 4, 6, {4, -3, 2, 3, 4, -11, 5, false}},
        {"point: acrossA, acrossB hold it", 5, 7, 5, 7, {5, 7, 0, 1, 0, -5, 1, true}},
        {"nearly a point", 2, 0, 2 + 5e-7, 0, {2, 0, 0, 1, 0, -2, 1, true}},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShadingTestRenderer renderer;
        renderer->setUpSegment(c.x0, c.y0, c.x1, c.y1);
        EXPECT_DOUBLE_EQ(renderer->state.shading.acrossA, c.expected.acrossA);
        EXPECT_DOUBLE_EQ(renderer->state.shading.acrossB, c.expected.acrossB);
        EXPECT_DOUBLE_EQ(renderer->state.shading.acrossC, c.expected.acrossC);
        EXPECT_DOUBLE_EQ(renderer->state.shading.alongA, c.expected.alongA);
        EXPECT_DOUBLE_EQ(renderer->state.shading.alongB, c.expected.alongB);
        EXPECT_DOUBLE_EQ(renderer->state.shading.alongC, c.expected.alongC);
        EXPECT_DOUBLE_EQ(renderer->state.shading.segmentLength, c.expected.segmentLength);
        EXPECT_EQ(renderer->state.shading.pointSegment, c.expected.pointSegment);
        EXPECT_DOUBLE_EQ(renderer->state.shading.halfReach, (renderer->state.shading.threadPixels + c.expected.segmentLength) * 0.5);
    }
}

TEST(SegmentSetup, LineFunctions)
{
    ShadingTestRenderer renderer;
    renderer->setUpSegment(0, 0, 10, 0);
    EXPECT_DOUBLE_EQ(renderer->acrossDistance(5, 2), -2.0);
    EXPECT_DOUBLE_EQ(alongDistance(renderer->state.shading, 5, 2), 5.0);
    renderer->setUpSegment(1, 2, 4, 6);
    EXPECT_DOUBLE_EQ(alongDistance(renderer->state.shading, 1, 2), 0.0);
    EXPECT_DOUBLE_EQ(alongDistance(renderer->state.shading, 4, 6), 5.0);
    EXPECT_DOUBLE_EQ(renderer->acrossDistance(4, 2), 12.0 / 5.0);
    // A vertical segment carries an extra (x - x0) / len along.
    renderer->setUpSegment(3, 0, 3, 8);
    EXPECT_DOUBLE_EQ(alongDistance(renderer->state.shading, 4, 8), 8.125);
}

TEST(SegmentSetup, StartsAsAPointAtTheOriginInTheThreadColour)
{
    ShadingTestRenderer renderer;
    EXPECT_TRUE(renderer->state.shading.pointSegment);
    EXPECT_EQ(renderer->state.shading.acrossA, 0.0);
    EXPECT_EQ(renderer->state.shading.acrossB, 0.0);
    EXPECT_EQ(renderer->state.shading.segmentLength, 1.0);
    renderer->setColor(0x4080C0);
    EXPECT_EQ(renderer->state.shading.segmentHLS.lightness, renderer->state.shading.colorHLS.lightness);

    // Once a segment is set up its lightness stays until the next one.
    renderer->setUpSegment(0, 0, 10, 0);
    const int prepared = renderer->state.shading.segmentHLS.lightness;
    renderer->setColor(0x101010);
    EXPECT_EQ(renderer->state.shading.segmentHLS.lightness, prepared);
    EXPECT_NE(renderer->state.shading.colorHLS.lightness, prepared);
}

struct PairCase {
    std::string name;
    double xa, ya, xb, yb;  // pixels
    bool expected;
};

// The segment runs in pixels from (0, 10) to (40, 10), so acrossDistance is
// 10 - y; the stitch end E = (120, 205) in design units is (40, 10) in pixels.
TEST(SegmentSetup, EndLiesAlongPairTestsInPixels)
{
    const std::vector<PairCase> cases = {
        {"alongside, below the line", 30, 12, 50, 12, true},
        {"alongside, exactly a width above", 30, 6, 50, 6, true},
        {"too far above", 30, 5.9, 50, 5.9, false},
        {"far below: the signed distance passes", 30, 30, 50, 30, true},
        {"second point too far above", 30, 12, 50, 4, false},
        {"equal x", 40, 12, 40, 14, false},
        {"slope within 0.08", 30, 12, 50, 13.5, true},
        {"slope beyond 0.08", 30, 12, 50, 13.7, false},
        {"end nearer a point than the middle", 42, 12, 62, 12, false},
        {"end as near a point as the middle", 36, 10, 52, 10, false},
        {"end a little nearer the middle", 36, 10, 51, 10, true},
        {"end nearer the other point", 28, 10, 38, 10, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShadingTestRenderer renderer(scaledView());
        ASSERT_EQ(renderer->state.shading.threadPixels, 4.0);
        renderer->state.toX = 120.0;
        renderer->state.toY = 205.0;
        renderer->setUpSegment(0, 10, 40, 10);
        EXPECT_EQ(renderer->endLiesAlongPair(c.xa, c.ya, c.xb, c.yb), c.expected);
    }
}

TEST(SegmentSetup, RingPointsAreBroughtIntoPixels)
{
    // A segment running leftward in pixels, from (40, 10) to (0, 10): its
    // acrossDistance is y - 10, so in design units (y >= 200) every ring point
    // would lie too far off; in pixels the pair (-10, 12)-(10, 12) is alongside.
    ShadingTestRenderer renderer(scaledView());
    renderer->rememberPoint(95.0, 206.0);
    renderer->rememberPoint(105.0, 206.0);
    renderer->state.toX = 100.0;
    renderer->state.toY = 205.0;
    renderer->setUpSegment(40, 10, 0, 10);
    EXPECT_TRUE(renderer->state.shading.endJoined);

    // The same pair with the stitch end elsewhere: (130, 205) is (60, 10).
    renderer->state.toX = 130.0;
    renderer->setUpSegment(40, 10, 0, 10);
    EXPECT_FALSE(renderer->state.shading.endJoined);
}

struct RingCase {
    std::string name;
    std::vector<std::pair<double, double>> remembered;  // oldest first
    bool expected;
};

// One pixel per design unit; the segment runs from (0, 1) to (10, 1), ending
// at E = (10, 1), so a pair on the x axis either side of x = 10 is alongside.
TEST(SegmentSetup, JointTestWalksTheWholeRing)
{
    // Points far above the line, on one vertical: no pair among them passes.
    std::vector<std::pair<double, double>> junk;
    for (int i = 0; i < 8; ++i) {
        junk.push_back({1000.0, -100.0 - i});
    }
    auto ring = [&](std::pair<double, double> oldest, std::pair<double, double> newest) {
        std::vector<std::pair<double, double>> points{oldest};
        points.insert(points.end(), junk.begin(), junk.end());
        points.push_back(newest);
        return points;
    };
    const std::vector<RingCase> cases = {
        {"nothing remembered: the ring's origins pair with nothing", {}, false},
        {"one point pairs with the ring's origin", {{20.0, 0.0}}, true},
        {"one point too far off for the origin", {{20.0, 4.0}}, false},
        {"newest pair", {{2.0, 0.0}, {20.0, 0.0}}, true},
        {"the last pair joins the oldest slot and the newest", ring({2.0, 0.0}, {20.0, 0.0}), true},
        {"without the oldest point", ring({1000.0, -50.0}, {20.0, 0.0}), false},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShadingTestRenderer renderer;
        for (const auto& [x, y] : c.remembered) {
            renderer->rememberPoint(x, y);
        }
        renderer->state.toX = 10.0;
        renderer->state.toY = 1.0;
        renderer->setUpSegment(0, 1, 10, 1);
        EXPECT_EQ(renderer->state.shading.endJoined, c.expected);
    }
}
