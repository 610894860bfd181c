// A stitch list drawn back to front (DeferredCoverage) and pixels shaded four
// at a time (PixelShader) give exactly the pixels of drawing in order, one
// pixel at a time.

#include "ShadingTestRenderer.h"

#include "platform/GSequinShapeTable.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/DeferredCoverage.h"
#include "shading/PixelLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Whole numbers from the generator's raw output, the same on every library.
int randomBetween(std::mt19937& random, int lo, int hi)
{
    return lo + static_cast<int>(random() % static_cast<std::uint32_t>(hi - lo + 1));
}

// A crowded design: a random walk of stitches over a small area, so that
// later stitches cover earlier ones, with jumps, trims, colour changes,
// chain stitches and runs of round and shaped sequins.
std::vector<VStitch> crowdedDesign(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::vector<VStitch> stitches;
    std::vector<VGUIDWrapper> shapes{VGUIDWrapper::roundShape()};
    for (const GSequinShapeTable::Entry& entry : gSequinShapeManager.list()) {
        shapes.push_back(entry.identifier);
    }
    int x = 100;
    int y = 100;
    unsigned char colour = 0;
    bool inSequinRun = false;
    while (static_cast<int>(stitches.size()) < count) {
        x = std::clamp(x + randomBetween(random, -30, 30), -10, 210);
        y = std::clamp(y + randomBetween(random, -30, 30), -10, 210);
        const int kind = randomBetween(random, 0, 99);
        unsigned kinds = VStitch::Normal;
        if (kind < 6) {
            kinds = VStitch::Jump;
        } else if (kind < 8) {
            kinds = VStitch::Trim;
        } else if (kind < 10) {
            colour = static_cast<unsigned char>(randomBetween(random, 0, 7));
            kinds = VStitch::ColorChange;
        } else if (kind < 12) {
            kinds = VStitch::Normal | VStitch::Chain;
        } else if (kind < 14) {
            inSequinRun = !inSequinRun;
            kinds = VStitch::Normal | (inSequinRun ? VStitch::SequinStart : VStitch::SequinEnd);
        } else if (inSequinRun && kind < 40) {
            kinds = VStitch::DropSequin;
        }
        VStitch stitch(static_cast<short>(x), static_cast<short>(y), kinds, colour);
        if (kinds == VStitch::DropSequin) {
            stitch.setSequinXRadius(static_cast<unsigned short>(randomBetween(random, 4, 15)));
            stitch.setSequinShape(shapes[static_cast<std::size_t>(randomBetween(random, 0, 7)) % shapes.size()]);
            stitch.setSequinAngle(static_cast<unsigned short>(randomBetween(random, 0, 360)));
        }
        stitches.push_back(stitch);
    }
    return stitches;
}

ThreadPalette eightThreads()
{
    return ThreadPalette{GColor(0, 0, 0),       GColor(0, 0, 60),     GColor(200, 20, 30),    GColor(30, 140, 60),
                         GColor(128, 128, 128), GColor(240, 150, 180), GColor(250, 240, 150), GColor(255, 255, 255)};
}

struct PictureCase {
    std::string name;
    RendererSetup setup;
    std::function<void(BufferDraw3D&)> modes;
};

std::vector<PictureCase> pictureCases()
{
    const auto none = [](BufferDraw3D&) {};
    std::vector<PictureCase> cases;
    for (double width : {1.0, 2.0, 3.0, 3.5, 4.0, 6.5, 8.0, 13.0}) {
        RendererSetup setup = viewOf(220, 220, -10.0, -10.0, 210.0, 210.0);
        setup.threadWidth = width;
        cases.push_back({"width " + std::to_string(width), setup, none});
        setup.flatWhenThin = true;
        cases.push_back({"flat, width " + std::to_string(width), setup, none});
    }
    // Zoomed in, so that stitches run off the buffer; and zoomed out.
    cases.push_back({"zoomed in", viewOf(300, 200, 60.0, 70.0, 120.0, 110.0), none});
    cases.push_back({"zoomed out", viewOf(64, 48, -10.0, -10.0, 210.0, 210.0), none});
    RendererSetup random = viewOf(220, 220, -10.0, -10.0, 210.0, 210.0);
    random.repeatableVariation = false;
    cases.push_back({"random variation", random, none});
    const RendererSetup plain = viewOf(220, 220, -10.0, -10.0, 210.0, 210.0);
    cases.push_back({"mask mode", plain, [](BufferDraw3D& r) { r.setMaskMode(true); }});
    cases.push_back({"ghost mode", plain, [](BufferDraw3D& r) {
                         r.setMaskMode(true);
                         r.setGhostMode(true);
                     }});
    return cases;
}

// The stitch list drawn by the renderer: back to front through its own
// drawStitches, or in order through the stitch-list driver it builds on.
enum class Order { BackToFront, InOrder, BackToFrontInSmallBatches };

DrawBuffer drawn(const PictureCase& picture, std::vector<VStitch>& stitches, Order order)
{
    ShadingTestRenderer renderer(picture.setup);
    picture.modes(*renderer.operator->());
    std::vector<VStitch*> pointers;
    for (VStitch& stitch : stitches) {
        pointers.push_back(&stitch);
    }
    ThreadPalette palette = eightThreads();
    const int count = static_cast<int>(pointers.size());
    std::srand(7);
    switch (order) {
    case Order::BackToFront:
        renderer->drawStitches(pointers.data(), count, &palette, 0);
        break;
    case Order::InOrder:
        renderer->StitchDraw3D::drawStitches(pointers.data(), count, &palette, 0);
        break;
    case Order::BackToFrontInSmallBatches: {
        // Room for a few dozen notes: they are carried out many times over.
        DeferredCoverage deferred(*renderer.operator->(), 40 * sizeof(ShadingState));
        renderer->StitchDraw3D::drawStitches(pointers.data(), count, &palette, 0);
        deferred.finish();
        break;
    }
    }
    DrawBuffer copy(renderer.buffer().getWidth(), renderer.buffer().getHeight());
    std::copy_n(renderer.buffer().getPixels(), copy.pixelCount(), copy.getPixels());
    return copy;
}

// The first pixel that differs, or -1.
long firstDifference(const DrawBuffer& a, const DrawBuffer& b)
{
    for (std::size_t i = 0; i < a.pixelCount(); ++i) {
        const _DRAWRGBAQUAD p = a.getPixels()[i];
        const _DRAWRGBAQUAD q = b.getPixels()[i];
        if (channels(p) != channels(q)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

TEST(DrawnBackToFront, GivesThePicturesOfDrawingInOrder)
{
    std::vector<VStitch> stitches = crowdedDesign(11, 3000);
    for (const PictureCase& picture : pictureCases()) {
        const DrawBuffer inOrder = drawn(picture, stitches, Order::InOrder);
        EXPECT_EQ(firstDifference(drawn(picture, stitches, Order::BackToFront), inOrder), -1) << picture.name;
        EXPECT_EQ(firstDifference(drawn(picture, stitches, Order::BackToFrontInSmallBatches), inOrder), -1)
            << picture.name;
    }
}

TEST(DrawnBackToFront, LeavesTheRendererAsDrawingInOrderDoes)
{
    std::vector<VStitch> stitches = crowdedDesign(12, 500);
    std::vector<VStitch*> pointers;
    for (VStitch& stitch : stitches) {
        pointers.push_back(&stitch);
    }
    ThreadPalette palette = eightThreads();
    ShadingTestRenderer backToFront(viewOf(220, 220, -10.0, -10.0, 210.0, 210.0));
    ShadingTestRenderer inOrder(viewOf(220, 220, -10.0, -10.0, 210.0, 210.0));
    backToFront->drawStitches(pointers.data(), static_cast<int>(pointers.size()), &palette, 0);
    inOrder->StitchDraw3D::drawStitches(pointers.data(), static_cast<int>(pointers.size()), &palette, 0);
    EXPECT_EQ(backToFront->deferredCoverage, nullptr);
    EXPECT_TRUE(backToFront->shading == inOrder->shading);
    EXPECT_EQ(backToFront->fromX, inOrder->fromX);
    EXPECT_EQ(backToFront->recentIndex, inOrder->recentIndex);
}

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
        const raster::ThickThread::Reach reach = raster::ThickThread::reach(renderer->shading.threadPixels, x0, y0, x1, y1);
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

// The vector lanes (four pixels at once) against lightnessAt, pixel by
// pixel, over segments and settings drawn at random.
TEST(PixelLanes, ShadeEachPixelAsLightnessAtDoes)
{
#if defined(DRAW3D_HAVE_PIXEL_LANES)
    if (!processorHasPixelLanes()) {
        GTEST_SKIP() << "the processor has no AVX";
    }
    std::mt19937 random(3);
    for (int trial = 0; trial < 400; ++trial) {
        RendererSetup setup;
        // Widths whose squares are and are not powers of two, and some below 3.
        const double widths[] = {1.0, 2.0, 3.0, 4.0, 5.3, 8.0, 11.7, 16.0, 20.0};
        setup.threadWidth = widths[randomBetween(random, 0, 8)];
        setup.flatWhenThin = randomBetween(random, 0, 3) == 0;
        ShadingTestRenderer renderer(setup);
        const auto coordinate = [&] { return randomBetween(random, 0, 10000) / 100.0; };
        const double x0 = coordinate();
        const double y0 = coordinate();
        const int shape = randomBetween(random, 0, 7);
        // Points, lengths of powers of two, vertical segments and any others.
        const double x1 = shape == 0 ? x0 : shape == 1 ? x0 + 8.0 : shape == 2 ? x0 + 1e-7 : coordinate();
        const double y1 = shape == 0 || shape == 1 ? y0 : coordinate();
        renderer->setUpSegment(x0, y0, x1, y1);
        renderer->shading.endJoined = randomBetween(random, 0, 1) == 1;
        const PixelShader shader(renderer->shading);

        constexpr int kPixels = 40;
        int xs[kPixels];
        int ys[kPixels];
        for (int i = 0; i < kPixels; ++i) {
            xs[i] = randomBetween(random, 0, 99);
            ys[i] = randomBetween(random, 0, 99);
        }
        int lightness[kPixels];
        lightnessInLanes(shader, xs, ys, kPixels, lightness);
        for (int i = 0; i < kPixels; ++i) {
            ASSERT_EQ(lightness[i], shader.lightnessAt(xs[i], ys[i]))
                << "trial " << trial << ", pixel (" << xs[i] << ", " << ys[i] << ")";
        }
    }
#else
    GTEST_SKIP() << "no vector lanes on this processor family";
#endif
}

}  // namespace
