#include "support/ShadingReference.h"
#include "support/ShadingTestRenderer.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A renderer with one design unit per pixel, so that threadWidth is the
// thread's width in pixels.
RendererSetup threadOf(double pixels)
{
    RendererSetup setup;
    setup.threadWidth = pixels;
    return setup;
}

}  // namespace

TEST(ShadingModel, MaskModeGivesTheMaskColourUnlessGhostModeIsOn)
{
    ShadingTestRenderer renderer(threadOf(8.0));
    renderer->setColor(0x3060C0);
    renderer->setUpSegment(0.0, 50.0, 100.0, 50.0);
    renderer->setMaskColor(0x123456);
    const auto shaded = channels(shadeAt(renderer->state.shading, 50.0, 50.0));

    renderer->setMaskMode(true);
    for (const double x : {-400.0, 0.0, 50.0, 99.0}) {
        EXPECT_EQ(channels(shadeAt(renderer->state.shading, x, 53.0)), (std::array<int, 4>{0x12, 0x34, 0x56, 255})) << x;
    }
    // With ghost mode as well the thread is shaded again, in the ghost colour.
    renderer->setGhostMode(true);
    renderer->setUpSegment(0.0, 50.0, 100.0, 50.0);
    EXPECT_NE(channels(shadeAt(renderer->state.shading, 50.0, 50.0)), (std::array<int, 4>{0x12, 0x34, 0x56, 255}));
    renderer->setGhostMode(false);
    renderer->setMaskMode(false);
    renderer->setColor(0x3060C0);
    renderer->setUpSegment(0.0, 50.0, 100.0, 50.0);
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 50.0, 50.0)), shaded);
}

struct EndCase {
    std::string name;
    double length;  // of a horizontal segment from the origin
    bool joined;
    double along;
    double expected;
};

// Thread 8 pixels wide: the band reaches 4 pixels beyond either end point and
// an end darkens over 4 x 8 = 32 pixels.
TEST(ShadingModel, EndFactorRisesFromHalfAtTheBandsEnds)
{
    const std::vector<EndCase> cases = {
        {"half a width before the start", 100.0, false, -4.0, 0.5},
        {"at the start point", 100.0, false, 0.0, 4.0 / 64.0 + 0.5},
        {"on the way in", 100.0, false, 12.0, 0.75},
        {"at the end reach exactly", 100.0, false, 28.0, 1.0},
        {"past the end reach", 100.0, false, 29.0, 1.0},
        {"at the midpoint", 100.0, false, 50.0, 1.0},
        {"on the way out", 100.0, false, 90.0, 0.71875},
        {"half a width past the end", 100.0, false, 104.0, 0.5},
        {"on the way out, joined", 100.0, true, 90.0, 1.0},
        {"half a width past the end, joined", 100.0, true, 104.0, 1.0},
        {"start half, joined", 100.0, true, 12.0, 0.75},
        {"far before the band", 100.0, false, -20.0, 0.75},
        {"short: at the start of the band", 4.0, false, -4.0, 0.5},
        {"short: at the middle", 4.0, false, 2.0, 1.0},
        {"short: toward the end", 4.0, false, 5.0, 0.75},
        {"short: toward the end, joined", 4.0, true, 5.0, 1.0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShadingTestRenderer renderer(threadOf(8.0));
        renderer->setUpSegment(0.0, 0.0, c.length, 0.0);
        renderer->state.shading.endJoined = c.joined;
        EXPECT_DOUBLE_EQ(endFactor(renderer->state.shading, c.along), c.expected);
    }
}

struct RoundCase {
    double thread;
    double across;
    double expected;
};

TEST(ShadingModel, RoundFactorFallsToRootHalfAtTheBandsEdges)
{
    const std::vector<RoundCase> cases = {
        {3.0, 1.5, 1.0},  // three pixels or less: not rounded
        {2.0, 1.0, 1.0},
        {3.5, 0.0, 1.0},
        {3.5, 1.75, std::sqrt(0.5)},
        {8.0, 4.0, std::sqrt(0.5)},
        {8.0, -4.0, std::sqrt(0.5)},
        {8.0, 2.0, std::sqrt(0.875)},
        {8.0, 8.0, 1.0},  // far outside: |1 - 2|
    };
    for (const RoundCase& c : cases) {
        ShadingTestRenderer renderer(threadOf(c.thread));
        ASSERT_EQ(renderer->state.shading.threadPixels, c.thread);
        EXPECT_DOUBLE_EQ(roundFactor(renderer->state.shading, c.across), c.expected) << c.thread << " " << c.across;
    }
}

struct RuleCase {
    int threadLightness;      // Lc
    int segmentLightness;     // Ls, here also the shaded lightness s
    std::array<int, 3> bgr;   // the thread's channels
    std::array<int, 4> expected;
};

// The pixel at the midpoint of a long segment, on its middle line, has both
// factors 1, so s = Ls; the rule is chosen by the thread's own lightness.
TEST(ShadingModel, ColourRuleChangesAtEachLightnessThreshold)
{
    const std::vector<RuleCase> cases = {
        {9, 100, {4, 10, 20}, {100, 100, 100, 255}},
        {10, 100, {4, 10, 20}, {44, 110, 220, 255}},
        {29, 100, {4, 10, 20}, {17, 44, 88, 255}},
        {121, 240, {40, 100, 200}, {59, 148, 255, 255}},
        {199, 100, {40, 100, 200}, {29, 74, 149, 255}},
        {200, 100, {40, 100, 200}, {33, 83, 166, 255}},
        {229, 100, {40, 100, 200}, {32, 81, 162, 255}},
        {230, 100, {40, 100, 200}, {34, 85, 171, 255}},
        {249, 100, {40, 100, 200}, {33, 84, 169, 255}},
        {250, 100, {40, 100, 200}, {28, 70, 140, 255}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE("Lc " + std::to_string(c.threadLightness) + ", Ls " + std::to_string(c.segmentLightness));
        ShadingTestRenderer renderer(threadOf(8.0));
        renderer->setUpSegment(0.0, 50.0, 100.0, 50.0);
        renderer->state.shading.color = _DRAWRGBAQUAD{static_cast<unsigned char>(c.bgr[0]), static_cast<unsigned char>(c.bgr[1]),
                                        static_cast<unsigned char>(c.bgr[2]), 255};
        renderer->state.shading.colorHLS.lightness = static_cast<unsigned char>(c.threadLightness);
        renderer->state.shading.segmentHLS.lightness = static_cast<unsigned char>(c.segmentLightness);
        EXPECT_EQ(channels(shadeAt(renderer->state.shading, 50.0, 50.0)), c.expected);
    }
}

TEST(ShadingModel, MiddleLightnessGoesThroughTheHlsModel)
{
    for (const int lc : {30, 120}) {
        ShadingTestRenderer renderer(threadOf(8.0));
        renderer->setUpSegment(0.0, 50.0, 100.0, 50.0);
        renderer->state.shading.color = _DRAWRGBAQUAD{40, 100, 200, 255};
        renderer->state.shading.colorHLS.lightness = static_cast<unsigned char>(lc);
        renderer->state.shading.segmentHLS = _DRAWHLSAQUAD{20, 150, 200, 255};
        const _DRAWHLSAQUAD expected{20, 150, 200, 255};
        EXPECT_EQ(channels(shadeAt(renderer->state.shading, 50.0, 50.0)), channels(HLStoRGB(expected))) << lc;
        // Toward the start the shaded lightness drops: at the band's start by half.
        const _DRAWHLSAQUAD darkened{20, 75, 200, 255};
        EXPECT_EQ(channels(shadeAt(renderer->state.shading, -4.0, 50.0)), channels(HLStoRGB(darkened))) << lc;
    }
}

TEST(ShadingModel, ShadedLightnessIsHeldAtTheSegmentsFarOutsideTheBand)
{
    ShadingTestRenderer renderer(threadOf(8.0));
    renderer->setUpSegment(0.0, 50.0, 100.0, 50.0);
    renderer->state.shading.colorHLS.lightness = 5;
    renderer->state.shading.segmentHLS.lightness = 100;
    // 996 pixels before the band: end factor 996 / 64 + 0.5, about 16.
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, -1000.0, 50.0)), (std::array<int, 4>{100, 100, 100, 255}));
    // Far off to the side the rounding factor grows as well.
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 50.0, 500.0)), (std::array<int, 4>{100, 100, 100, 255}));
}

TEST(ShadingModel, FlatThreadIsDarkenedTwiceTowardItsEndsAndNeverAcross)
{
    RendererSetup setup = threadOf(8.0);
    setup.flatWhenThin = true;
    ShadingTestRenderer renderer(setup);
    ASSERT_TRUE(renderer->state.shading.flat);
    renderer->setUpSegment(0.0, 50.0, 100.0, 50.0);
    renderer->state.shading.colorHLS.lightness = 5;
    renderer->state.shading.segmentHLS.lightness = 200;
    // At the band's end e = 0.5, so s = 200 x 0.5 x 0.5.
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, -4.0, 50.0)), (std::array<int, 4>{50, 50, 50, 255}));
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, -4.0, 53.0)), (std::array<int, 4>{50, 50, 50, 255}));
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 50.0, 53.0)), (std::array<int, 4>{200, 200, 200, 255}));
}

TEST(ShadingModel, RoundThreadDarkensTowardItsEdges)
{
    ShadingTestRenderer renderer(threadOf(8.0));
    renderer->setUpSegment(0.0, 50.0, 100.0, 50.0);
    renderer->state.shading.colorHLS.lightness = 5;
    renderer->state.shading.segmentHLS.lightness = 200;
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 50.0, 50.0)), (std::array<int, 4>{200, 200, 200, 255}));
    // Half a width off the middle line: 200 x sqrt(0.5).
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 50.0, 54.0)), (std::array<int, 4>{141, 141, 141, 255}));
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 50.0, 46.0)), (std::array<int, 4>{141, 141, 141, 255}));
}

TEST(ShadingModel, PointSegmentShadesAsARoundDot)
{
    ShadingTestRenderer renderer(threadOf(8.0));
    renderer->setUpSegment(5.0, 7.0, 5.0, 7.0);
    ASSERT_TRUE(renderer->state.shading.pointSegment);
    renderer->state.shading.colorHLS.lightness = 5;
    renderer->state.shading.segmentHLS.lightness = 144;
    // along is -8 / 4 = -2 everywhere: e = 2 / 9 + 0.5; across is the distance
    // from the point, so the dot falls off radially.
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 5.0, 7.0)), (std::array<int, 4>{104, 104, 104, 255}));
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 8.0, 11.0)), (std::array<int, 4>{48, 48, 48, 255}));
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 2.0, 3.0)), (std::array<int, 4>{48, 48, 48, 255}));
    EXPECT_EQ(channels(shadeAt(renderer->state.shading, 10.0, 7.0)), (std::array<int, 4>{48, 48, 48, 255}));
}
