/*
 * Follows a segment through the renderer stage by stage: the interpolation and edge helpers, the
 * view test, the clip with its change to pixels, the length limit and the hand-over to the thick
 * rasterizer. The first four tests call one stage each with tables of worked cases; the later ones
 * call drawSegment and read the state and the covered pixels it leaves. Together they fix the
 * order of the stages: rejection comes before the set-up, the length limit after it. Outside the
 * clip test one unit is one pixel, so view and pixel coordinates are the same numbers.
 */
#include "support/RasterCanvas.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The expected value is b at abscissa a on the line through both points, also beyond them. The
// falling line gives 8 + (3 - 2) * (0 - 8) / (6 - 2) = 6. Abscissas closer than 1e-6 would make
// the division useless, hence the fallback to 0.
struct InterpolateCase {
    const char* name;
    double a0, b0, a1, b1, a;
    double expected;
};

const InterpolateCase kInterpolateCases[] = {
    {"between the points", 0, 0, 10, 20, 5, 10},
    {"beyond the end point", 0, 0, 10, 20, 15, 30},
    {"falling line", 2, 8, 6, 0, 3, 6},
    {"same abscissa gives 0", 2, 1, 2, 9, 2, 0},
    {"abscissas closer than 1e-6 give 0", 2, 1, 2.0000005, 9, 2, 0},
};

// The edge sits at abscissa c and spans lo to hi. It is crossed when c lies between the two
// points, ends included, and the interpolated b lies in the span. The first case shows that both
// conditions count: at c = -1 the extended line gives b = -1, well inside -100 to 100, yet the
// answer is false.
struct CrossCase {
    const char* name;
    double a0, b0, a1, b1, c, lo, hi;
    bool expected;
};

const CrossCase kCrossCases[] = {
    {"edge before both points", 0, 0, 10, 10, -1, -100, 100, false},
    {"edge beyond both points", 0, 0, 10, 10, 11, -100, 100, false},
    {"crossing inside the range", 0, 0, 10, 10, 5, 0, 10, true},
    {"crossing on the low bound", 0, 5, 10, 15, 0, 5, 6, true},
    {"crossing on the high bound", 0, 0, 10, 10, 5, 0, 5, true},
    {"crossing just above the range", 0, 0, 10, 10, 5, 0, 4.999, false},
    {"reversed points", 10, 10, 0, 0, 5, 5, 5, true},
    // A segment along the edge itself crosses it at b = 0, the interpolation's fallback.
    {"along the edge, 0 in range", 3, 7, 3, 9, 3, 0, 1, true},
    {"along the edge, 0 out of range", 3, 7, 3, 9, 3, 5, 10, false},
};

// The view grows by half the thread width, since a thread centred just outside still reaches in.
// The bottom left case runs along x + y = -5: at x = -2 it is at y = -3, already below the grown
// corner, so it misses although its box overlaps the view.
struct TouchCase {
    const char* name;
    double x0, y0, x1, y1;
    bool expected;
};

// View 0..100 on both axes, thread width 4: the grown view is -2..102.
const TouchCase kTouchCases[] = {
    {"left of the grown view", -2.5, 10, -3, 50, false},
    {"right of the grown view", 102.5, 10, 110, 50, false},
    {"below the grown view", 10, -2.01, 90, -30, false},
    {"above the grown view", 10, 102.01, 90, 130, false},
    {"end on the grown left edge", -10, 40, -2, 50, true},
    {"start on the grown top corner", 102, 102, 300, 500, true},
    {"start inside", 50, 50, 500, 700, true},
    {"end inside", 500, -700, 101, 1, true},
    {"vertical across the view", 50, -50, 50, 150, true},
    {"nearly vertical across the view", 50, -50, 50.0000005, 150, true},
    {"horizontal across the view", -50, 50, 150, 50, true},
    {"slanted across the left edge", -50, 50, 150, 60, true},
    {"slanted across the bottom edge only", 40, -10, 60, 110, true},
    {"slanted across the top and right edges", 90, 110, 110, 90, true},
    {"passing by the bottom left corner", -10, 5, 5, -10, false},
    {"passing by the top right corner", 95, 110, 110, 95, false},
};

}  // namespace

TEST(SegmentPipeline, InterpolatesAlongTheLine)
{
    for (const InterpolateCase& c : kInterpolateCases) {
        EXPECT_DOUBLE_EQ(BufferDraw3D::interpolateAt(c.a0, c.b0, c.a1, c.b1, c.a), c.expected) << c.name;
    }
}

TEST(SegmentPipeline, CrossesEdgeWithInclusiveBounds)
{
    for (const CrossCase& c : kCrossCases) {
        EXPECT_EQ(BufferDraw3D::crossesEdge(c.a0, c.b0, c.a1, c.b1, c.c, c.lo, c.hi), c.expected) << c.name;
    }
}

TEST(SegmentPipeline, SegmentTouchesView)
{
    RasterCanvas canvas(100, 100, 4.0);
    for (const TouchCase& c : kTouchCases) {
        EXPECT_EQ(canvas.renderer().segmentTouchesView(c.x0, c.y0, c.x1, c.y1), c.expected) << c.name;
    }
}

namespace {

struct ClipCase {
    const char* name;
    double x0, y0, x1, y1;
    double px0, py0, px1, py1;  // pixels after the clip
};

// View x 10..110 over 200 pixels (2 per unit), y -20..80 over 100 pixels,
// thread width 1: the clip rectangle is x 2..118, y -28..88.
const ClipCase kClipCases[] = {
    {"inside, transform only", 20, 0, 60, 30, 20, 20, 100, 50},
    {"horizontal cut at both sides", 0, 30, 200, 30, -16, 50, 216, 50},
    {"direction kept", 200, 30, 0, 30, 216, 50, -16, 50},
    {"slanted cut keeps the slope", 0, 0, 200, 99, -16, 20.99, 216, 78.41},
    {"cut in x, then in y", -100, -1000, 50, 50, (258.0 * 48.0 / 336.0 + 2.0 - 10.0) * 2.0, -8, 80, 70},
    {"vertical cut at bottom and top", 50, -500, 50, 500, 80, -8, 80, 108},
};

}  // namespace

TEST(SegmentPipeline, ClipsToEightThreadWidthsAndTransforms)
{
    DrawBuffer buffer(200, 100);
    _DRAW3DPARAM param;
    param.buffer = &buffer;
    param.xMin = 10.0;
    param.xMax = 110.0;
    param.yMin = -20.0;
    param.yMax = 80.0;
    param.threadWidth = 1.0;
    Draw3D* built = Draw3D::Build(&param);
    ASSERT_NE(built, nullptr);
    const BufferDraw3D& renderer = *static_cast<BufferDraw3D*>(built);
    for (const ClipCase& c : kClipCases) {
        double x0 = c.x0;
        double y0 = c.y0;
        double x1 = c.x1;
        double y1 = c.y1;
        // The cut in x comes first, and the cut in y works on its result. For the line from (-100,
        // -1000) to (50, 50), x = 2 gives y = -286; cutting that at y = -28 gives x = 2 + 258 * 48
        // / 336, about 38.86, which is pixel 57.71.
        renderer.clipAndTransform(x0, y0, x1, y1);
        EXPECT_NEAR(x0, c.px0, 1e-9) << c.name;
        EXPECT_NEAR(y0, c.py0, 1e-9) << c.name;
        EXPECT_NEAR(x1, c.px1, 1e-9) << c.name;
        EXPECT_NEAR(y1, c.py1, 1e-9) << c.name;
    }
    Draw3D::Destroy(built);
}

TEST(SegmentPipeline, RejectedSegmentIsNotSetUp)
{
    RasterCanvas canvas(100, 100, 4.0);
    canvas.renderer().drawSegment(-10, 5, 5, -10);
    // This segment passes the grown corner without touching it, so drawSegment must return before
    // it changes the segment state.
    EXPECT_FALSE(canvas.renderer().state.segmentPrepared);
    EXPECT_TRUE(canvas.coveredPixels().empty());
}

TEST(SegmentPipeline, DegenerateSegmentBecomesADot)
{
    RasterCanvas canvas(100, 100, 3.0);
    canvas.renderer().drawSegment(40, 60, 40, 60);
    EXPECT_TRUE(canvas.renderer().state.shading.pointSegment);
    RasterCanvas::Pixels expected;
    // The radius is 1.5: diagonal neighbours at 1.41 pixels are covered and pixels 2 away are not,
    // which leaves a 3 x 3 block.
    for (int y = 59; y <= 61; ++y) {
        for (int x = 39; x <= 41; ++x) {
            expected.insert({x, y});
        }
    }
    EXPECT_EQ(canvas.coveredPixels(), expected);
}

// The length test is inclusive and made on the clipped segment, after the set-up.
TEST(SegmentPipeline, LengthLimitAfterClipping)
{
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        double maxStitchPixels;
        // Length of the clipped segment in pixels. The stitch of 2e6 units is set up as 132 + 32 =
        // 164, and a refused segment still leaves its length in the state.
        double setUpLength;
        bool drawn;
    };
    // Thread width 4: the clip keeps x within -32..132, a length of 164.
    const Case cases[] = {
        {"exactly the limit", 10, 50, 20, 50, 10, 10, true},
        {"one pixel over the limit", 10, 50, 21, 50, 10, 11, false},
        {"slanted under the limit", 10, 10, 16, 18, 10, 10, true},
        {"long stitch measured on its clipped part", -1e6, 50, 1e6, 50, 164, 164, true},
        {"clipped part over the limit", -1e6, 50, 1e6, 50, 163, 164, false},
    };
    for (const Case& c : cases) {
        RasterCanvas canvas(100, 100, 4.0);
        canvas.renderer().maxStitchPixels = c.maxStitchPixels;
        canvas.renderer().drawSegment(c.x0, c.y0, c.x1, c.y1);
        EXPECT_TRUE(canvas.renderer().state.segmentPrepared) << c.name;
        EXPECT_DOUBLE_EQ(canvas.renderer().state.shading.segmentLength, c.setUpLength) << c.name;
        EXPECT_EQ(!canvas.coveredPixels().empty(), c.drawn) << c.name;
    }
}

TEST(SegmentPipeline, DefaultLimitRefusesNoSegment)
{
    RasterCanvas canvas(100, 100, 2.0);
    EXPECT_GE(canvas.renderer().maxStitchPixels, static_cast<double>(std::numeric_limits<int>::max()));
    // With a width of 2 the clip keeps -16 to 116 on both axes, so about 187 pixels of this
    // diagonal remain to be measured against the limit.
    canvas.renderer().drawSegment(-1e9, -1e9, 1e9, 1e9);
    EXPECT_TRUE(canvas.covered(50, 50));
}

// The pipeline hands the rasterizer the clipped pixel segment, start first.
TEST(SegmentPipeline, DrawsWhatTheRasterizerDrawsForThePixelSegment)
{
    RasterCanvas viaPipeline(100, 100, 5.0);
    viaPipeline.renderer().drawSegment(80.25, 12.5, 14.75, 70.0);
    RasterCanvas direct(100, 100, 5.0);
    direct.renderer().drawThickSegment(80.25, 12.5, 14.75, 70.0);
    EXPECT_FALSE(direct.coveredPixels().empty());
    EXPECT_EQ(viaPipeline.coveredPixels(), direct.coveredPixels());
    // Coverage need not reveal swapped ends, so the sign is checked as well: the segment runs from
    // x = 80.25 down to 14.75, which gives -65.5.
    EXPECT_EQ(viaPipeline.renderer().state.shading.alongA, 14.75 - 80.25);
}
