#include "support/RandomBetween.h"
#include "support/ShadingPaths.h"
#include "support/ShadingReference.h"
#include "support/ShadingTestRenderer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

namespace {

// The same drawing on two grounds that differ in every channel: a pixel that
// comes out alike on both was written.
struct TwoGrounds {
    explicit TwoGrounds(const RendererSetup& setup) : a(setup), b(setup) { clear(); }
    void clear()
    {
        a.buffer().fill(_DRAWRGBAQUAD{1, 2, 3, 4});
        b.buffer().fill(_DRAWRGBAQUAD{250, 251, 252, 253});
    }
    template <typename Draw>
    void draw(Draw draw)
    {
        draw(*a.operator->());
        draw(*b.operator->());
    }
    bool written(int x, int y) const { return samePixel(a.pixel(x, y), b.pixel(x, y)); }
    static bool samePixel(_DRAWRGBAQUAD p, _DRAWRGBAQUAD q) { return channels(p) == channels(q); }

    ShadingTestRenderer a;
    ShadingTestRenderer b;
};

// A thread colour reference whose lightness falls anywhere from black to
// white (plain random channels mostly give middle lightness).
unsigned long randomThread(std::mt19937& random)
{
    const int level = randomBetween(random, 0, 255);
    const auto channel = [&] { return static_cast<unsigned long>(randomBetween(random, 0, 255) * level / 255); };
    const unsigned long red = channel();
    const unsigned long green = channel();
    const unsigned long blue = channel();
    return red | green << 8 | blue << 16;
}

}  // namespace

// Every pixel the renderer stores, on each of its shading paths (queues,
// vector lanes, colour tables), is the shade the rules give at that pixel for
// the segment set up: over widths, flat and round thread, threads of every
// lightness, the modes, point, axis-aligned, clipped and joined segments,
// and single points plotted anywhere, far outside the band too.
TEST(ShadedPixels, AreTheShadesOfTheRulesOnEveryPath)
{
    const double widths[] = {1.0, 2.5, 3.0, 3.5, 4.0, 5.3, 8.0, 11.7, 16.0, 20.0};
    for (const ShadingPath& path : shadingPaths()) {
        const ShadingPathInUse use(path);
        std::mt19937 random(11);
        int written = 0;
        int joined = 0;
        int points = 0;
        for (int trial = 0; trial < 300; ++trial) {
            SCOPED_TRACE(std::string(path.name) + ", trial " + std::to_string(trial));
            RendererSetup setup;
            setup.threadWidth = widths[randomBetween(random, 0, 9)];
            setup.flatWhenThin = randomBetween(random, 0, 3) == 0;
            const int mode = randomBetween(random, 0, 7);
            setup.maskMode = mode == 0 || mode == 1;
            setup.ghostMode = mode == 1;
            TwoGrounds grounds(setup);
            const unsigned long thread = randomThread(random);
            grounds.draw([&](BufferDraw3D& r) { r.setColor(thread); });

            const auto coordinate = [&] { return randomBetween(random, -2000, 12000) / 100.0; };
            const double x0 = coordinate();
            const double y0 = coordinate();
            const int shape = randomBetween(random, 0, 5);
            const double x1 = shape == 0 || shape == 2 ? x0 : coordinate();
            const double y1 = shape == 0 || shape == 1 ? y0 : coordinate();
            if (randomBetween(random, 0, 2) == 0) {
                // A stitch drawn just before, alongside the end point and parallel, which the end joins;
                // its pixels are cleared.
                const double halfX = (x1 - x0) * 0.5;
                const double halfY = (y1 - y0) * 0.5;
                grounds.draw([&](BufferDraw3D& r) {
                    r.moveTo(x1 - halfX, y1 - halfY + 1.0);
                    r.lineTo(x1 + halfX, y1 + halfY + 1.0);
                });
                grounds.clear();
            }
            grounds.draw([&](BufferDraw3D& r) {
                r.moveTo(x0, y0);
                r.lineTo(x1, y1);
            });
            const ShadingState& state = grounds.a->state.shading;
            joined += state.endJoined;
            points += state.pointSegment;
            for (int i = 0; i < 20; ++i) {
                const double x = randomBetween(random, 0, 9999) / 100.0;
                const double y = randomBetween(random, 0, 9999) / 100.0;
                grounds.draw([&](BufferDraw3D& r) { r.plotPixel(x, y); });
            }
            for (int y = 0; y < setup.height; ++y) {
                for (int x = 0; x < setup.width; ++x) {
                    if (grounds.written(x, y)) {
                        ++written;
                        ASSERT_EQ(channels(grounds.a.pixel(x, y)), channels(shadeAt(state, x, y)))
                            << "pixel (" << x << ", " << y << ") of " << x0 << "," << y0 << " to " << x1 << ","
                            << y1 << ", thread " << thread;
                    }
                }
            }
        }
        // The cases reached what they are meant to.
        EXPECT_GT(written, 50000) << path.name;
        EXPECT_GT(joined, 10) << path.name;
        EXPECT_GT(points, 10) << path.name;
    }
}
