/*
 * Checks how a renderer turns its parameter record into drawing state: view scales, thread width
 * in pixels, the colours under mask and ghost mode, and the ring of recent end points. The fixture
 * supplies a small buffer and a record aimed at it; a test adjusts the record, builds a renderer
 * from it, then calls setters or moves and reads the renderer's public state. Values meant for the
 * build must be in the record before that call. Only the zero-scale test looks at pixels.
 */
#include "platform/DrawBuffer.h"
#include "platform/PixelFormat.h"
#include "render3d/BufferDraw3D.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Renderer = RendererFixture<BufferDraw3D>;

// The renderer keeps the address of the record, so the record must outlive what this returns.
Renderer build(_DRAW3DPARAM& param)
{
    return Renderer(param);
}

// Takes the channels in the order red, green, blue, the reverse of the hex digits given to the
// colour setters. Alpha must be 255 as well.
bool sameColour(_DRAWRGBAQUAD a, unsigned char r, unsigned char g, unsigned char b)
{
    return a.red == r && a.green == g && a.blue == b && a.alpha == 255;
}

}  // namespace

// GoogleTest makes a new fixture for each test, so changes to the record in one test can't reach
// the next. The two axes have different scales, which lets a mix-up of x and y show.
class RendererFrame : public ::testing::Test {
protected:
    DrawBuffer buffer{200, 100};
    _DRAW3DPARAM param;

    void SetUp() override
    {
        param.buffer = &buffer;
        param.xMin = 10.0;
        param.yMin = -20.0;
        param.xMax = 110.0;  // 2 pixels per unit across
        param.yMax = 80.0;   // 1 pixel per unit down
    }
};

TEST_F(RendererFrame, BuildReadsTheRecord)
{
    param.maxStitchLength = 40;
    param.numJumpsPerTrim = 5;
    param.jumpsAsSequins = true;
    const Renderer r = build(param);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->param, &param);
    EXPECT_EQ(r->pixels, buffer.getPixels());
    EXPECT_EQ(r->width, 200);
    EXPECT_EQ(r->height, 100);
    EXPECT_EQ(r->xScale, 2.0);
    EXPECT_EQ(r->yScale, 1.0);
    EXPECT_EQ(r->maxStitchLength, 40);
    EXPECT_EQ(r->numJumpsPerTrim, 5);
    EXPECT_EQ(r->jumpsAsSequins, 1);
    EXPECT_EQ(r->direct.thick.spanCapacity(), 400);
    // The limit of 40 units times the mean of both scales: 40 * (2 + 1) / 2 = 60.
    EXPECT_EQ(r->maxStitchPixels, 60.0);
    EXPECT_EQ(r->state.shading.threadPixels, 4.5);  // (1 + 2) * 3 * 0.5
    // Four times the thread's width in pixels: 4 * 4.5.
    EXPECT_EQ(r->state.shading.endReach, 18.0);
    EXPECT_EQ(r->state.recentIndex, 0);
    for (int i = 0; i < BufferDraw3D::kRecentPoints; ++i) {
        EXPECT_EQ(r->state.recentX[i], 0.0);
        EXPECT_EQ(r->state.recentY[i], 0.0);
    }
    EXPECT_TRUE(sameColour(r->state.shading.color, 0, 0, 0));
    EXPECT_TRUE(sameColour(r->state.shading.maskColor, 255, 255, 255));
    EXPECT_TRUE(sameColour(r->ghostColor, 128, 128, 128));
    EXPECT_FALSE(r->state.shading.maskMode);
    EXPECT_FALSE(r->state.shading.ghostMode);
    EXPECT_EQ(r->state.shading.colorHLS.lightness, 0);
}

TEST_F(RendererFrame, ViewExtentsBelowTheToleranceGiveZeroScale)
{
    // A plain division would give 200 / 5e-7, a scale of 4e8; an extent this small counts as zero
    // instead.
    param.xMax = param.xMin + 5e-7;
    const Renderer flatX = build(param);
    EXPECT_EQ(flatX->xScale, 0.0);
    EXPECT_EQ(flatX->yScale, 1.0);

    // The extent is now -90 - 10 = -100 units, so the scale is 200 / -100 = -2.
    param.xMax = -90.0;  // reversed: a negative scale, not refused
    param.yMax = param.yMin;
    const Renderer reversed = build(param);
    EXPECT_EQ(reversed->xScale, -2.0);
    EXPECT_EQ(reversed->yScale, 0.0);
}

TEST_F(RendererFrame, LineToWithAZeroScaleTouchesNothing)
{
    param.yMax = param.yMin;
    const Renderer r = build(param);
    r->moveTo(1.0, 2.0);
    r->lineTo(30.0, 40.0);
    // The target is stored even though nothing is drawn, but the start point and the ring stay as
    // they were. After a drawn line the start point would have moved to the target.
    EXPECT_EQ(r->state.toX, 30.0);
    EXPECT_EQ(r->state.toY, 40.0);
    EXPECT_EQ(r->state.fromX, 1.0);
    EXPECT_EQ(r->state.fromY, 2.0);
    EXPECT_EQ(r->state.recentIndex, 0);
    for (std::size_t i = 0; i < buffer.pixelCount(); ++i) {
        ASSERT_EQ(buffer.getPixels()[i].alpha, 0);
    }
}

struct WidthCase {
    double width;        // design units; scales are 2 and 1, so pixels = 1.5 * width
    int minPixels, maxPixels, flatPixels;
    bool flatWhenThin;
    double threadPixels;
    bool flat;
};

// The width in pixels is raised to the minimum, then cut to the maximum, and last held between 1
// and 1000. With width 1, minimum 30 and maximum 20 that goes 1.5, 30, 20. The flat decision uses
// the clamped result: width 0.5 gives 0.75, becomes 1, and is flat even with a limit of 0.
TEST_F(RendererFrame, ThreadWidthClampsAndTheFlatDecision)
{
    const std::vector<WidthCase> cases = {
        {2.0, 2, 20, 9, false, 3.0, false},
        {0.2, 2, 20, 9, false, 2.0, false},        // raised to the minimum
        {20.0, 2, 20, 9, false, 20.0, false},      // cut to the maximum
        {0.4 / 1.5, 0, 20, 9, false, 1.0, false},  // 0.4 pixels: never below one pixel
        {1000.0, 0, 5000, 9, false, 1000.0, false},  // 1500 pixels: never above 1000
        {1.0, 30, 20, 9, false, 20.0, false},      // minimum above maximum: the maximum wins
        {100.0, 30, 20, 9, false, 20.0, false},
        {6.0, 2, 20, 9, true, 9.0, true},          // flat up to and including flatThreadPixels
        {6.1, 2, 20, 9, true, 9.15, false},
        {6.0, 2, 20, 9, false, 9.0, false},        // never flat without flatWhenThin
        {0.5, 0, 20, 0, true, 1.0, true},          // flatThreadPixels 0: flat exactly at one pixel
        {1.0, 0, 20, 0, true, 1.5, false},
        {1.0, 0, 20, -4, true, 1.5, false},
    };
    for (const WidthCase& c : cases) {
        // A width that differs from most cases goes into the record, so the values checked below
        // must come from setThreadWidth and not from the build.
        param.threadWidth = 1.0;
        param.minThreadPixels = c.minPixels;
        param.maxThreadPixels = c.maxPixels;
        param.flatThreadPixels = c.flatPixels;
        param.flatWhenThin = c.flatWhenThin;
        const Renderer r = build(param);
        r->setThreadWidth(c.width);
        EXPECT_EQ(r->getThreadWidth(), c.width);
        EXPECT_DOUBLE_EQ(r->state.shading.threadPixels, c.threadPixels) << c.width;
        EXPECT_DOUBLE_EQ(r->state.shading.endReach, 4.0 * c.threadPixels) << c.width;
        EXPECT_EQ(r->state.shading.flat, c.flat) << c.width;
    }
}

TEST_F(RendererFrame, SetColorTakesTheColourReference)
{
    const Renderer r = build(param);
    // The lowest byte is red: 0x60 red, 0x40 green, 0x20 blue.
    r->setColor(0xFF204060UL);  // high byte ignored
    EXPECT_TRUE(sameColour(r->state.shading.color, 0x60, 0x40, 0x20));
    // The HLS form must follow each change of the RGB colour, or the two would describe different
    // threads.
    EXPECT_EQ(r->state.shading.colorHLS.lightness, RGBtoHLS(r->state.shading.color).lightness);
    EXPECT_EQ(r->state.shading.colorHLS.hue, RGBtoHLS(r->state.shading.color).hue);
    r->setMaskColor(0x0000FFUL);
    EXPECT_TRUE(sameColour(r->state.shading.maskColor, 255, 0, 0));
    EXPECT_TRUE(sameColour(r->state.shading.color, 0x60, 0x40, 0x20));
}

TEST_F(RendererFrame, GhostColourReplacesTheThreadOnlyWithBothModesOn)
{
    const Renderer r = build(param);
    r->setColor(0x0000FFUL);
    r->setGhostMode(true);  // ghost alone changes nothing
    EXPECT_TRUE(sameColour(r->state.shading.color, 255, 0, 0));
    r->setMaskMode(true);
    EXPECT_TRUE(sameColour(r->state.shading.color, 128, 128, 128));
    r->setColor(0x00FF00UL);  // discarded while both are on
    EXPECT_TRUE(sameColour(r->state.shading.color, 128, 128, 128));
    r->setGhostColor(0x102030UL);  // current at once
    EXPECT_TRUE(sameColour(r->state.shading.color, 0x30, 0x20, 0x10));
    EXPECT_EQ(r->state.shading.colorHLS.lightness, RGBtoHLS(r->state.shading.color).lightness);
    // Leaving ghost mode doesn't bring back the earlier thread colour, so a caller has to set it
    // again.
    r->setGhostMode(false);  // the ghost colour stays until the next setColor
    EXPECT_TRUE(sameColour(r->state.shading.color, 0x30, 0x20, 0x10));
    r->setColor(0x00FF00UL);
    EXPECT_TRUE(sameColour(r->state.shading.color, 0, 255, 0));
}

TEST_F(RendererFrame, MaskModeTurnedOnAfterGhostModeAlsoSwitchesColour)
{
    const Renderer r = build(param);
    r->setColor(0x0000FFUL);
    r->setMaskMode(true);
    EXPECT_TRUE(sameColour(r->state.shading.color, 255, 0, 0));
    r->setGhostColor(0x445566UL);  // only ghost mode off: the thread colour stays
    EXPECT_TRUE(sameColour(r->state.shading.color, 255, 0, 0));
    EXPECT_TRUE(sameColour(r->ghostColor, 0x66, 0x55, 0x44));
    // The switch happens when the second of the two modes comes on, whichever that is, and picks
    // up the ghost colour set beforehand.
    r->setGhostMode(true);
    EXPECT_TRUE(sameColour(r->state.shading.color, 0x66, 0x55, 0x44));
}

TEST_F(RendererFrame, RecentPointRingKeepsDistinctEndPoints)
{
    const Renderer r = build(param);
    r->moveTo(20.0, 0.0);
    EXPECT_EQ(r->state.recentIndex, 0);  // moveTo leaves the ring alone
    r->lineTo(30.0, 5.0);
    // The ring starts at slot 0 holding (0, 0). The line's start differs from that and goes to
    // slot 1, its end to slot 2.
    EXPECT_EQ(r->state.recentIndex, 2);
    EXPECT_EQ(r->state.recentX[1], 20.0);
    EXPECT_EQ(r->state.recentX[2], 30.0);
    EXPECT_EQ(r->state.recentY[2], 5.0);
    EXPECT_EQ(r->state.fromX, 30.0);
    r->lineTo(30.0, 5.0);  // the same point twice is stored once
    EXPECT_EQ(r->state.recentIndex, 2);
    r->lineTo(40.0, 5.0);
    EXPECT_EQ(r->state.recentIndex, 3);

    // Only the newest entry is compared, and the ring wraps over the oldest.
    for (int i = 0; i < 8; ++i) {
        // Each line starts at the newest entry, so only its end is added. From slot 3 the eight
        // ends fill slots 4 to 9, then 0 and 1, which puts 56 in slot 0 and 57 in slot 1 and
        // leaves slot 2 untouched.
        r->lineTo(50.0 + i, 6.0);
    }
    EXPECT_EQ(r->state.recentIndex, 1);
    EXPECT_EQ(r->state.recentX[0], 56.0);
    EXPECT_EQ(r->state.recentX[1], 57.0);
    EXPECT_EQ(r->state.recentX[2], 30.0);

    r->rememberPoint(57.0, 6.0);
    EXPECT_EQ(r->state.recentIndex, 1);
    // Slot 2 already holds this same point, so only the index can show that it was stored again.
    r->rememberPoint(30.0, 5.0);  // already in the ring, but not the newest
    EXPECT_EQ(r->state.recentIndex, 2);
}

TEST(RendererFactory, DestroyIgnoresNull)
{
    // There is nothing to compare: the test passes if the call returns normally.
    Draw3D::Destroy(nullptr);
}
