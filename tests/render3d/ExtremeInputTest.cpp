// Inputs at the extremes of what the public interface accepts, each the
// reproducer of a fault that fuzzing found; named after the fault.

#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BufferDraw3D.h"
#include "support/PixelProbe.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// The circle trace advances by multiples of the radius squared; a positive
// radius whose square underflows to zero never ended it.
TEST(ExtremeInput, RadiusWhoseSquareUnderflowsEndsTheTrace)
{
    for (double radius : {std::numeric_limits<double>::denorm_min(), 1e-200, 1.4e-162}) {
        Canvas canvas(16, 16, 0.0, 0.0, 1.0);
        canvas.build().drawCircle(8.0, 8.0, radius);
        EXPECT_TRUE(writtenPixels(canvas.buffer).empty()) << radius;
    }
    // A radius whose square is still above zero is traced as before: its points are the centre.
    Canvas canvas(16, 16, 0.0, 0.0, 1.0);
    canvas.build().drawCircle(8.0, 8.0, 1e-150);
    EXPECT_EQ(writtenPixels(canvas.buffer), (PixelSet{{8, 8}}));
}

// A ring far smaller in pixels than in design units puts many consecutive
// points on one pixel; it was shaded again for each of them (a circle of
// radius 1e6 in a 256-pixel view took 5.6 million shadings). Points of a run
// that repeat the run's pixel are no longer shaded, and nothing written changes.
TEST(ExtremeInput, PointsCrowdingOnePixelWriteWhatSinglePointsWrite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double points[][2] = {{1.0, 1.0}, {1.2, 1.1}, {1.2, 1.1}, {9.0, 2.0}, {1.0, 1.0},  {-40.0, 3.0},
                                {nan, 2.0}, {3.0, nan}, {3.0, 2.5}, {7.4, 7.4}, {7.6, 7.4}, {7.6, 7.6}, {1e300, -1e300}};
    Canvas single(8, 8, 0.0, 0.0, 0.9);
    Canvas run(8, 8, 0.0, 0.0, 0.9);
    BufferDraw3D& plain = single.build();
    BufferDraw3D& crowded = run.build();
    BufferDraw3D::PixelRun pixelRun;
    for (const auto& point : points) {
        plain.plotDesignPoint(point[0], point[1]);
        crowded.plotDesignPoint(point[0], point[1], pixelRun);
    }
    const PixelSet written = writtenPixels(single.buffer);
    EXPECT_EQ(written, (PixelSet{{1, 1}, {3, 2}, {7, 7}}));
    EXPECT_EQ(writtenPixels(run.buffer), written);
    for (const auto& [x, y] : written) {
        EXPECT_TRUE(samePixel(run.at(x, y), single.at(x, y))) << x << "," << y;
    }
}

// A stitch list is drawn back to front, and a segment whose pixels lie far
// off the buffer is checked for being hidden by its small box; that box was
// turned into ints before it was clamped to the buffer, beyond the range of
// int for a segment 6.4e9 pixels away (a tiny view, a huge thread width).
TEST(ExtremeInput, HiddenTestOfASegmentFarBeyondIntRange)
{
    Canvas canvas(64, 64, 0.0, 0.0, 640000.0);
    canvas.param.threadWidth = 1e5;
    // A dot at the origin, the thread cut, then a dot 10000 units away.
    std::vector<VStitch> stitches = {VStitch(0, 0),         VStitch(0, 0),     VStitch(0, 0, VStitch::Trim),
                                     VStitch(10000, 0, VStitch::Jump), VStitch(10000, 0), VStitch(10000, 0)};
    std::vector<VStitch*> pointers;
    for (VStitch& stitch : stitches) {
        pointers.push_back(&stitch);
    }
    ThreadPalette palette{GColor(200, 40, 40)};
    canvas.build().drawStitches(pointers.data(), static_cast<int>(pointers.size()), &palette, 0);
    const PixelSet written = writtenPixels(canvas.buffer);
    ASSERT_FALSE(written.empty());
    for (const auto& [x, y] : written) {
        EXPECT_TRUE(x <= 10 && y <= 10) << x << "," << y;
    }
}
