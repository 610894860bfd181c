#include "support/ShadingReference.h"
#include "platform/DrawBuffer.h"
#include "render3d/BufferDraw3D.h"
#include "support/PixelProbe.h"
#include "support/ScenePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// A buffer with its view: pixel = (design − min) × pixelsPerUnit on both axes.
struct View {
    int size;
    double min;
    double pixelsPerUnit;
};

// A square canvas over the view with its renderer built.
struct SquareCanvas : Canvas {
    explicit SquareCanvas(View view) : Canvas(view.size, view.size, view.min, view.min, view.pixelsPerUnit)
    {
        build();
    }
};

using Offsets = std::vector<std::pair<double, double>>;

// Every offset in all four quadrants, as the pixels they land on.
PixelSet ringPixels(double cx, double cy, const Offsets& offsets, const View& view)
{
    PixelSet pixels;
    for (const auto& [dx, dy] : offsets) {
        for (double sx : {1.0, -1.0}) {
            for (double sy : {1.0, -1.0}) {
                const double px = (cx + sx * dx - view.min) * view.pixelsPerUnit;
                const double py = (cy + sy * dy - view.min) * view.pixelsPerUnit;
                pixels.insert({static_cast<int>(px + 0.5), static_cast<int>(py + 0.5)});
            }
        }
    }
    return pixels;
}

}  // namespace

// At two pixels per design unit every traced point sits on a pixel centre, so
// the ring is dotted and its points can be read off one by one. The offsets
// were traced by hand through both regions; a fractional radius keeps its
// fraction in X for region 1 and in Y for region 2. At r = 1.5 the first
// step of each region meets 2 × error + change = 0 exactly, and since the
// test is strict the point keeps its X (region 1) or Y (region 2).
TEST(RoundSequin, TracesTheMidpointOutline)
{
    const struct {
        double radius;
        Offsets offsets;
    } cases[] = {
        {1.0, {{1, 0}, {0, 1}}},
        {2.0, {{2, 0}, {2, 1}, {0, 2}, {1, 2}}},
        {1.5, {{1.5, 0}, {1.5, 1}, {0, 1.5}, {1, 1.5}}},
        {2.5, {{2.5, 0}, {2.5, 1}, {0, 2.5}, {1, 2.5}}},
    };
    const View view{40, 0.0, 2.0};
    for (const auto& c : cases) {
        SquareCanvas canvas(view);
        canvas.renderer->drawCircle(10.0, 10.0, c.radius);
        EXPECT_EQ(writtenPixels(canvas.buffer), ringPixels(10.0, 10.0, c.offsets, view)) << c.radius;
    }
}

// One pixel per design unit: the ring is closed and stays within a pixel of
// the true circle, for whole and fractional radii.
TEST(RoundSequin, RingFollowsTheCircleWithoutGaps)
{
    const View view{120, -60.0, 1.0};
    for (double radius : {3.0, 7.25, 20.0, 33.5, 50.0}) {
        SquareCanvas canvas(view);
        canvas.renderer->drawCircle(0.0, 0.0, radius);
        const PixelSet written = writtenPixels(canvas.buffer);
        for (const auto& [x, y] : written) {
            const double distance = std::hypot(x - 60.0, y - 60.0);
            EXPECT_LT(std::fabs(distance - radius), 1.5) << radius << " at " << x << "," << y;
        }
        for (int degree = 0; degree < 360; ++degree) {
            const double a = degree * 3.14159265358979323846 / 180.0;
            const double ideal = 60.0 + radius * std::cos(a);
            const double idealY = 60.0 + radius * std::sin(a);
            bool near = false;
            for (const auto& [x, y] : written) {
                near = near || std::hypot(x - ideal, y - idealY) < 1.5;
            }
            EXPECT_TRUE(near) << radius << " has a gap at " << degree << " degrees";
        }
    }
}

TEST(RoundSequin, NothingIsDrawnForRadiiThatAreNotPositiveOrNotDrawable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double radius : {0.0, -0.0, -1.0, -1e9, nan, inf, -inf, 1.000001e6, 1e300}) {
        SquareCanvas canvas({40, 0.0, 1.0});
        canvas.renderer->drawCircle(20.0, 20.0, radius);
        EXPECT_TRUE(writtenPixels(canvas.buffer).empty()) << radius;
    }
}

// The largest radius a stitch can carry, and the limit itself, are traced:
// the part of the ring that crosses a view placed over its rightmost point is drawn.
TEST(RoundSequin, LargeFiniteRadiiAreTraced)
{
    for (double radius : {65535.0, 1.0e6}) {
        SquareCanvas canvas({20, radius - 10.0, 1.0});
        canvas.renderer->drawCircle(0.0, 10.0 + radius - 10.0, radius);
        const PixelSet written = writtenPixels(canvas.buffer);
        EXPECT_TRUE(written.count({10, 10})) << radius;
        EXPECT_TRUE(written.count({10, 11})) << radius;
        EXPECT_FALSE(written.count({9, 10})) << radius;
    }
}

// Points outside the buffer are skipped one by one: a ring across the far
// corner writes exactly the part of the same ring, drawn into a larger buffer
// with the same origin and scale, that falls inside.
TEST(RoundSequin, RingPartlyOutsideTheBufferKeepsTheInsidePart)
{
    SquareCanvas corner({20, 0.0, 1.0});
    corner.renderer->drawCircle(17.0, 18.0, 6.0);
    SquareCanvas whole({40, 0.0, 1.0});
    whole.renderer->drawCircle(17.0, 18.0, 6.0);
    PixelSet expected;
    PixelSet outside;
    for (const auto& pixel : writtenPixels(whole.buffer)) {
        (pixel.first < 20 && pixel.second < 20 ? expected : outside).insert(pixel);
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_FALSE(outside.empty());
    EXPECT_EQ(writtenPixels(corner.buffer), expected);
}

TEST(RoundSequin, MaskModeDrawsTheRingInTheMaskColour)
{
    SquareCanvas canvas({40, 0.0, 1.0});
    canvas.renderer->setMaskColor(0x1EC80AUL);  // red 10, green 200, blue 30
    canvas.renderer->setMaskMode(true);
    canvas.renderer->drawCircle(20.0, 20.0, 9.0);
    const PixelSet written = writtenPixels(canvas.buffer);
    ASSERT_FALSE(written.empty());
    for (const auto& [x, y] : written) {
        const _DRAWRGBAQUAD p = canvas.at(x, y);
        EXPECT_TRUE(samePixel(p, {30, 200, 10, 255})) << x << "," << y;
    }
}

// Pixels are overwritten, not blended, and the renderer's current point and
// ring of recent points are left alone.
TEST(RoundSequin, DrawingTwiceGivesTheSamePixelsAndKeepsTheRendererState)
{
    SquareCanvas once({40, 0.0, 1.0});
    once.renderer->drawCircle(20.0, 20.0, 9.0);
    SquareCanvas twice({40, 0.0, 1.0});
    twice.renderer->moveTo(3.0, 4.0);
    const int recentIndex = twice.renderer->state.recentIndex;
    twice.renderer->drawCircle(20.0, 20.0, 9.0);
    twice.renderer->drawCircle(20.0, 20.0, 9.0);
    EXPECT_EQ(std::memcmp(once.buffer.getPixels(), twice.buffer.getPixels(), once.buffer.pixelCount() * 4), 0);
    EXPECT_EQ(twice.renderer->state.fromX, 3.0);
    EXPECT_EQ(twice.renderer->state.fromY, 4.0);
    EXPECT_EQ(twice.renderer->state.recentIndex, recentIndex);
}

// The ring is shaded with the last segment's state, far outside that
// segment's band, where both brightness factors exceed 1: it takes the
// segment's own lightness, the colour of the thread's middle, at every scale
// and for dark, middle and light threads alike (never white).
TEST(RoundSequin, RingHasTheThreadsColourAtEveryScale)
{
    const unsigned long threads[] = {0x3C1414UL, 0x3C50C8UL, 0xC8B4F0UL};  // navy, red, light pink
    for (const double pixelsPerMillimetre : {5.0, 12.0, 40.0}) {
        const double pixelsPerUnit = pixelsPerMillimetre / 10.0;  // units of 0.1 mm
        for (const unsigned long thread : threads) {
            SCOPED_TRACE(std::to_string(pixelsPerMillimetre) + " px/mm, thread " + std::to_string(thread));
            SquareCanvas canvas({static_cast<int>(100 * pixelsPerUnit), 0.0, pixelsPerUnit});
            canvas.renderer->setColor(thread);
            canvas.renderer->moveTo(10.0, 10.0);
            canvas.renderer->lineTo(90.0, 10.0);
            const _DRAWRGBAQUAD middle = shadeAt(canvas.renderer->state.shading, 50.0 * pixelsPerUnit, 10.0 * pixelsPerUnit);
            ASSERT_FALSE(samePixel(middle, {255, 255, 255, 255}));
            canvas.renderer->drawCircle(50.0, 60.0, 25.0);
            int ring = 0;
            for (const auto& [x, y] : writtenPixels(canvas.buffer)) {
                if (y > 20.0 * pixelsPerUnit) {
                    ++ring;
                    EXPECT_TRUE(samePixel(canvas.at(x, y), middle)) << x << "," << y;
                }
            }
            EXPECT_GT(ring, 20);
        }
    }
}

// A ring drawn after the thread colour changed is shaded with the new
// thread's rule and the last segment's lightness: for a dark thread after a
// light segment the lifted lightness is far above the dark thread's own, and
// the channels, which that rule does not clamp, keep their low bytes as every
// other pixel of the rule does.
TEST(RoundSequin, DarkRingAfterALightSegmentIsShadedByTheDarkRule)
{
    SquareCanvas canvas({100, 0.0, 1.0});
    canvas.renderer->setColor(0xDEE0C7UL);  // light grey-green
    canvas.renderer->moveTo(5.0, 5.0);
    canvas.renderer->lineTo(95.0, 5.0);
    canvas.renderer->setColor(0x0C0E32UL);  // dark red, lightness in the 10 to 29 row
    canvas.renderer->drawCircle(50.0, 60.0, 30.0);
    const ShadingState& state = canvas.renderer->state.shading;
    ASSERT_GE(state.colorHLS.lightness, 10);
    ASSERT_LE(state.colorHLS.lightness, 29);
    int wrapped = 0;
    for (const auto& [x, y] : writtenPixels(canvas.buffer)) {
        if (y < 20) {
            continue;  // the light segment
        }
        const _DRAWRGBAQUAD expected = shadeAt(state, x, y);
        EXPECT_TRUE(samePixel(canvas.at(x, y), expected)) << x << "," << y;
        wrapped += expected.red != 255 && state.color.red * (state.segmentHLS.lightness + state.colorHLS.lightness) /
                                                  state.colorHLS.lightness > 255;
    }
    EXPECT_GT(wrapped, 20);
}

// The picture a caller reported: nine pixels of a dark thread's ring near the
// corner took red 255 where the ring's colour has red 114.
TEST(RoundSequin, DarkSequinRingScene)
{
    const ScenePlayer scene("dark-sequin-ring");
    const _DRAWRGBAQUAD ring = {88, 103, 114, 255};
    for (const auto& [x, y] : {std::pair{17, 0}, {18, 0}, {19, 0}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {17, 2}, {18, 2}}) {
        EXPECT_TRUE(samePixel(scene.at(x, y), ring)) << x << "," << y;
    }
}
