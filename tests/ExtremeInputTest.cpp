// Inputs at the extremes of what the public interface accepts, each the
// reproducer of a fault that fuzzing found; named after the fault.

#include "platform/DrawBuffer.h"
#include "render3d/BufferDraw3D.h"
#include "support/PixelProbe.h"

#include <gtest/gtest.h>

#include <limits>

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
