/*
 * Feeds extreme, infinite and not-a-number values to the renderer and to the window clip, and
 * checks which pixels change. GuardedRenderer fills a block with kUntouched and makes the renderer
 * draw into its middle, so guardsIntact notices writes past either end and coveredCount notices
 * marks inside. The huge-width test draws on a Canvas instead and compares the pixels with their
 * distance to the line. The last test calls clipToRasterWindow directly, with no renderer.
 */
#include "support/RasterCanvas.h"
#include "raster/RasterWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The renderer draws into the middle of a larger block; the guard pixels on
// either side must never change.
class GuardedRenderer {
public:
    static constexpr int kGuard = 4096;

    GuardedRenderer(int width, int height, double xMin, double yMin, double xMax, double yMax)
        : buffer_(width, height), block_(static_cast<std::size_t>(width) * height + 2 * kGuard, kUntouched)
    {
        param_.buffer = &buffer_;
        param_.xMin = xMin;
        param_.yMin = yMin;
        param_.xMax = xMax;
        param_.yMax = yMax;
        param_.minThreadPixels = 0;
        param_.maxThreadPixels = 1000;
        renderer_ = buildRenderer(param_);
        // From here on the drawing lands just behind the first guard. A draw made before this line
        // would not show up in block_.
        renderer_->pixels = block_.data() + kGuard;
        renderer_->setMaskMode(true);
    }

    BufferDraw3D& renderer() { return *renderer_; }

    bool guardsIntact() const
    {
        const std::size_t inner = block_.size() - 2 * kGuard;
        // One index walks both guards: i counts from the start of the block and again from the end
        // of the inner pixels.
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (!samePixel(block_[i], kUntouched) || !samePixel(block_[kGuard + inner + i], kUntouched)) {
                return false;
            }
        }
        return true;
    }

    int coveredCount() const
    {
        int count = 0;
        for (std::size_t i = kGuard; i < block_.size() - kGuard; ++i) {
            count += samePixel(block_[i], kUntouched) ? 0 : 1;
        }
        return count;
    }

private:
    DrawBuffer buffer_;
    std::vector<_DRAWRGBAQUAD> block_;
    _DRAW3DPARAM param_;
    Renderer renderer_;
};

// A value of any magnitude and sign, now and then not finite.
double anyValue(std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    switch (kind(random)) {
    case 0:
        return kInf;
    case 1:
        return -kInf;
    case 2:
        return kNaN;
    case 3:
        return 0.0;
    default:
        break;
    }
    // A second draw of kind picks the scale: 12 in 20 values stay within 100, near the views, and
    // the rest spread from 1e-300 to 1e300. The factor from unit is at most 1 in size, so the
    // product stays finite.
    const double magnitude = kind(random) < 12 ? 100.0 : std::pow(10.0, exponent(random));
    return unit(random) * magnitude;
}

}  // namespace

// Views of every orientation, thread widths from 0 to huge, coordinates far
// outside: nothing is written outside the buffer and every call returns.
TEST(RasterRobustness, NothingIsWrittenOutsideTheBuffer)
{
    std::mt19937 random(31337);
    std::uniform_real_distribution<double> viewEdge(-50.0, 150.0);
    std::uniform_real_distribution<double> widthFactor(-1.0, 3.0);
    for (int view = 0; view < 60; ++view) {
        const double xMin = viewEdge(random);
        const double yMin = viewEdge(random);
        // Reversed, tiny and ordinary views.
        const double xMax = view % 3 == 0 ? xMin - 80.0 : xMin + (view % 5 == 0 ? 1e-5 : 90.0);
        // The reversed case is tested first on both axes: view 15 is reversed in x rather than
        // tiny, view 12 is reversed on both axes and view 35 is tiny on both.
        const double yMax = view % 4 == 0 ? yMin - 60.0 : yMin + (view % 7 == 0 ? 2e-6 : 70.0);
        GuardedRenderer guarded(64, 48, xMin, yMin, xMax, yMax);
        BufferDraw3D& renderer = guarded.renderer();
        for (int i = 0; i < 200; ++i) {
            // Rounds 0, 50, 100 and 150 set a width of any value, even NaN; rounds 25, 75, 125 and
            // 175 set 10 to a power between -4 and 12. Flat shading holds for 25 rounds from
            // rounds 0, 75 and 150.
            if (i % 25 == 0) {
                const double choice = widthFactor(random);
                renderer.setThreadWidth(i % 50 == 0 ? anyValue(random) : std::pow(10.0, choice * 4.0));
                renderer.state.shading.flat = i % 75 == 0;
            }
            renderer.moveTo(anyValue(random), anyValue(random));
            renderer.lineTo(anyValue(random), anyValue(random));
            // Called directly, the two rasterizers get the raw values, without the clip that
            // drawSegment makes first.
            renderer.drawThinSegment(anyValue(random), anyValue(random), anyValue(random), anyValue(random));
            renderer.drawThickSegment(anyValue(random), anyValue(random), anyValue(random), anyValue(random));
        }
        EXPECT_TRUE(guarded.guardsIntact()) << "view " << view;
    }
}

TEST(RasterRobustness, SegmentsOutsideTheViewLeaveNoMark)
{
    const double segments[][4] = {
        {-1e300, 50, -1e200, 60},
        {200, -1e308, 200, 1e308},
        {-kInf, -10, kInf, -10},
        {kNaN, 10, 20, 30},
        {1e12, 1e12, 1e12 + 1, 1e12 + 3},
    };
    for (const auto& s : segments) {
        // One unit is one pixel in this view, so the same numbers serve drawSegment and the direct
        // calls, which take pixels.
        GuardedRenderer guarded(64, 48, 0, 0, 64, 48);
        guarded.renderer().setThreadWidth(3.0);
        guarded.renderer().drawSegment(s[0], s[1], s[2], s[3]);
        guarded.renderer().drawThickSegment(s[0], s[1], s[2], s[3]);
        guarded.renderer().drawThinSegment(s[0], s[1], s[2], s[3]);
        EXPECT_EQ(guarded.coveredCount(), 0) << s[0] << ", " << s[1] << " to " << s[2] << ", " << s[3];
        EXPECT_TRUE(guarded.guardsIntact());
    }
}

// A thread width of a trillion units moves the clip far beyond the view; a
// segment that the length limit (the largest int) still allows is drawn in
// the buffer all the same, at the clamped width.
TEST(RasterRobustness, HugeThreadWidthStillDrawsTheVisiblePart)
{
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        // Nearer ends give the same distances inside the buffer with smaller numbers to round. The
        // slanted line rises 1 in 3 through (0, 50) in both forms: 3e8 / 9e8 and 1e4 / 3e4.
        double lineX0, lineY0, lineX1, lineY1;  // the same line, ends far from the buffer
    };
    const Case cases[] = {
        {"horizontal", -1e9, 40.25, 1e9, 40.25, -1e4, 40.25, 1e4, 40.25},
        {"vertical", 30.5, 1e9, 30.5, -1e9, 30.5, 1e4, 30.5, -1e4},
        {"diagonal", -7e8, -7e8 + 50, 7e8, 7e8 + 50, -1e4, -1e4 + 50, 1e4, 1e4 + 50},
        {"slanted", 9e8, 50 + 3e8, -9e8, 50 - 3e8, 3e4, 50 + 1e4, -3e4, 50 - 1e4},
    };
    for (const Case& c : cases) {
        Canvas canvas(100, 100, 0.0, 0.0, 1.0);
        canvas.param.minThreadPixels = 0;
        canvas.param.maxThreadPixels = 4;
        // The clip lies eight thread widths out, at 8e12 units, so ends near 1e9 are not cut. The
        // diagonal is then about 1.98e9 pixels long, still under the limit of 2147483647.
        canvas.param.threadWidth = 1e12;
        BufferDraw3D& renderer = canvas.build();
        EXPECT_EQ(renderer.state.shading.threadPixels, 4.0);
        renderer.setMaskMode(true);
        renderer.drawSegment(c.x0, c.y0, c.x1, c.y1);

        int mismatches = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const long double d = distanceToSegment(x, y, c.lineX0, c.lineY0, c.lineX1, c.lineY1);
                const bool covered = !samePixel(canvas.at(x, y), kUntouched);
                // Pixels within 1e-6 of the radius may go either way. In the horizontal case the
                // band is 38.25 to 42.25, so rows 39 to 42 must be covered.
                if (std::fabs(d - 2.0L) > 1e-6L && covered != (d <= 2.0L)) {
                    ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << c.name;
    }
}

TEST(RasterRobustness, NotANumberThreadWidthDrawsNothing)
{
    GuardedRenderer guarded(64, 48, 0, 0, 64, 48);
    // NaN compares false with both width limits, so a clamp made of comparisons need not remove
    // it.
    guarded.renderer().setThreadWidth(kNaN);
    guarded.renderer().drawSegment(10, 10, 10, 40);
    guarded.renderer().drawSegment(10, 10, 50, 40);
    guarded.renderer().drawThickSegment(10, 10, 50, 40);
    EXPECT_EQ(guarded.coveredCount(), 0);
}

TEST(RasterWindow, CutsOnlyWhatLeavesTheWindow)
{
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        bool kept;
        double cx0, cy0, cx1, cy1;  // after the cut
    };
    const double m = raster::kRasterMargin;
    // A 100 x 50 buffer: the window runs from -m to 100 + m and from -m to 50 + m.
    const Case cases[] = {
        {"cut at both sides, direction kept", 1e9, 20, -1e9, 20, true, 100 + m, 20, -m, 20},
        {"cut at the bottom", 30, -1e7, 30, 10, true, 30, -m, 30, 10},
        {"slope kept", 0, 0, 4 * (100 + m), 2 * (100 + m), true, 0, 0, 100 + m, (100 + m) / 2},
        {"wholly outside", -1e9, -1e9, -2e9, 1e9, false, 0, 0, 0, 0},
        {"point outside", 1e6, 10, 1e6, 10, false, 0, 0, 0, 0},
        {"not a number", kNaN, 10, 20, 30, false, 0, 0, 0, 0},
        {"infinite extent", -kInf, 10, kInf, 10, false, 0, 0, 0, 0},
        {"cut point beyond precision", -1e300, 50, -1e200, 60, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x0 = c.x0;
        double y0 = c.y0;
        double x1 = c.x1;
        double y1 = c.y1;
        // The ends are passed by reference and cut in place. In "slope kept" the line y = x / 2
        // reaches x = 100 + m at y = 50 + m / 2, which is still below 50 + m, so the right side
        // alone decides the cut.
        ASSERT_EQ(raster::clipToRasterWindow(100, 50, x0, y0, x1, y1), c.kept) << c.name;
        if (c.kept) {
            EXPECT_NEAR(x0, c.cx0, 1e-6) << c.name;
            EXPECT_NEAR(y0, c.cy0, 1e-6) << c.name;
            EXPECT_NEAR(x1, c.cx1, 1e-6) << c.name;
            EXPECT_NEAR(y1, c.cy1, 1e-6) << c.name;
        }
    }

    // A segment inside the window keeps its values to the last bit.
    double x0 = -m;
    double y0 = 0.1;
    double x1 = 100 + m;
    double y1 = 49.7;
    ASSERT_TRUE(raster::clipToRasterWindow(100, 50, x0, y0, x1, y1));
    // Compared exactly because 0.1 and 49.7 have no exact binary form, and recomputing them could
    // change the last bit. Both ends lie on the window's sides, which therefore count as inside.
    EXPECT_EQ(x0, -m);
    EXPECT_EQ(y0, 0.1);
    EXPECT_EQ(x1, 100 + m);
    EXPECT_EQ(y1, 49.7);
}
