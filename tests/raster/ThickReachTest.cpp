#include "support/RandomBetween.h"
#include "support/ShadingTestRenderer.h"

#include "raster/ThickThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

// What the back-to-front drawing relies on to skip a thick segment: every
// pixel it covers lies within ThickThread::reach of its end points' box.
TEST(ThickSegmentReach, BoundsEveryPixelCovered)
{
    std::mt19937 random(5);
    for (int trial = 0; trial < 6000; ++trial) {
        RendererSetup setup = viewOf(160, 160, 0.0, 0.0, 160.0, 160.0);
        setup.threadWidth = 1.0 + randomBetween(random, 0, 400) / 20.0;
        setup.flatWhenThin = randomBetween(random, 0, 1) == 1;
        ShadingTestRenderer renderer(setup);
        const auto coordinate = [&] { return 50.0 + randomBetween(random, 0, 6000) / 100.0; };
        const double x0 = coordinate();
        const double y0 = coordinate();
        // Short segments too (a few pixels, or less than one), and exactly
        // horizontal, vertical and point ones.
        const int shape = randomBetween(random, 0, 9);
        const auto near = [&](double v) { return v + randomBetween(random, -300, 300) / 100.0; };
        const double x1 = shape == 0 || shape == 2 ? x0 : shape == 3 ? x0 + 0.3 : shape >= 6 ? near(x0) : coordinate();
        const double y1 = shape == 1 || shape == 2 ? y0 : shape == 4 ? y0 - 0.6 : shape >= 6 ? near(y0) : coordinate();
        renderer->setUpSegment(x0, y0, x1, y1);
        renderer->drawThickSegment(x0, y0, x1, y1);
        const raster::ThickThread::Reach reach = raster::ThickThread::reach(renderer->state.shading.threadPixels, x0, y0, x1, y1);
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 160; ++x) {
                if (renderer.pixel(x, y).alpha != 0) {
                    ASSERT_GE(x, std::min(x0, x1) - reach.x) << trial;
                    ASSERT_LE(x, std::max(x0, x1) + reach.x) << trial;
                    ASSERT_GE(y, std::min(y0, y1) - reach.y) << trial;
                    ASSERT_LE(y, std::max(y0, y1) + reach.y) << trial;
                }
            }
        }
    }
}

}  // namespace
