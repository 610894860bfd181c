#include "platform/DrawBuffer.h"
#include "platform/GColor.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/Draw3D.h"
#include "support/GoldenImage.h"
#include "support/ShadingPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Whole small designs drawn as thread, compared with reviewed pictures.

using namespace draw3d;

namespace {

// Threads of every lightness class of the shading: very dark, dark, middle,
// light, near white and light yellow.
const std::vector<GColor> kThreads = {
    GColor(8, 6, 4),       GColor(40, 20, 60),   GColor(30, 90, 200), GColor(200, 40, 40),
    GColor(120, 200, 140), GColor(245, 245, 250), GColor(250, 230, 120),
};

// A satin column, a fill, a running stitch and a few odd segments per colour,
// in design units of 0.1 mm on a 200 x 150 unit field.
std::vector<VStitch> sampleDesign()
{
    std::vector<VStitch> s;
    const auto stitch = [&](int x, int y, unsigned kinds = VStitch::Normal, int colour = 0) {
        s.emplace_back(static_cast<short>(x), static_cast<short>(y), kinds, static_cast<unsigned char>(colour));
    };
    int colour = 0;
    // As machines do it: cut the thread, travel, change colour, sew on.
    const auto changeTo = [&](int next, int x, int y) {
        const VStitch last = s.back();
        stitch(last.xval(), last.yval(), VStitch::Trim, colour);
        stitch(x, y, VStitch::Jump, colour);
        colour = next;
        stitch(x, y, VStitch::ColorChange, colour);
        stitch(x, y, VStitch::Normal, colour);
    };

    // Satin column: a zig-zag 18 units wide.
    stitch(10, 10);
    for (int i = 0; i < 14; ++i) {
        stitch(12 + 6 * i, i % 2 == 0 ? 28 : 10, VStitch::Normal, colour);
    }
    changeTo(1, 100, 12);
    // Fill rows, alternating direction.
    for (int row = 0; row < 6; ++row) {
        const int y = 12 + 4 * row;
        stitch(row % 2 == 0 ? 100 : 180, y, VStitch::Normal, colour);
        stitch(row % 2 == 0 ? 180 : 100, y, VStitch::Normal, colour);
    }
    changeTo(2, 20, 50);
    // Running stitch along a curve, then a jump away and a trim.
    for (int i = 0; i <= 16; ++i) {
        stitch(20 + 10 * i, 50 + (i * i) % 23, VStitch::Normal, colour);
    }
    stitch(40, 90, VStitch::Jump, colour);
    stitch(60, 95, VStitch::Jump, colour);
    stitch(60, 95, VStitch::Trim, colour);
    for (int next = 3; next < static_cast<int>(kThreads.size()); ++next) {
        changeTo(next, 20 + 25 * (next - 3), 80);
        const int x = 20 + 25 * (next - 3);
        stitch(x, 140, VStitch::Normal, colour);       // vertical
        stitch(x + 15, 140, VStitch::Normal, colour);  // horizontal
        stitch(x + 3, 100, VStitch::Normal, colour);   // slanted
        stitch(x + 3, 100, VStitch::Normal, colour);   // a point
        stitch(x + 20, 118, VStitch::Normal, colour);
    }
    stitch(190, 145, VStitch::EndRewind, colour);
    return s;
}

std::vector<VStitch*> pointers(std::vector<VStitch>& stitches)
{
    std::vector<VStitch*> list;
    for (VStitch& stitch : stitches) {
        list.push_back(&stitch);
    }
    return list;
}

}  // namespace

struct PictureCase {
    const char* name;
    double threadWidth;
    bool flatWhenThin;
    int scale;  // pixels per design unit
};

TEST(ThreadPicture, SampleDesignThroughBuild)
{
    const std::vector<PictureCase> cases = {
        {"thread_round", 4.0, false, 2},  // 8-pixel thread, rounded
        {"thread_flat", 2.0, true, 2},    // 4-pixel thread, flat with flat ends
    };
    for (const ShadingPath& path : shadingPaths()) {
        const ShadingPathInUse use(path);
        for (const PictureCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + path.name);
            std::vector<VStitch> stitches = sampleDesign();
            std::vector<VStitch*> list = pointers(stitches);
            ThreadPalette palette(kThreads);

            DrawBuffer buffer(200 * c.scale, 150 * c.scale);
            buffer.fill(_DRAWRGBAQUAD{235, 235, 235, 255});
            _DRAW3DPARAM param;
            param.buffer = &buffer;
            param.xMax = 200.0;
            param.yMax = 150.0;
            param.threadWidth = c.threadWidth;
            param.flatWhenThin = c.flatWhenThin;
            Draw3D* renderer = Draw3D::Build(&param);
            ASSERT_NE(renderer, nullptr);
            EXPECT_EQ(renderer->drawStitches(list.data(), static_cast<int>(list.size()), &palette, 0), 0);
            Draw3D::Destroy(renderer);
            EXPECT_TRUE(matchesGolden(buffer, c.name));
        }
    }
}

TEST(ThreadPicture, SampleDesignThroughTheDeviceContext)
{
    for (const ShadingPath& path : shadingPaths()) {
        SCOPED_TRACE(path.name);
        const ShadingPathInUse use(path);
        std::vector<VStitch> stitches = sampleDesign();
        std::vector<VStitch*> list = pointers(stitches);
        ThreadPalette palette(kThreads);

        // The design's extent is 10..190 by 10..145; the device context shows it at
        // two pixels per unit with a margin of 10 units.
        CDC dc(400, 300);
        dc.fill(_DRAWRGBAQUAD{235, 235, 235, 255});
        dc.setScale(2.0, 2.0);
        _DRAW3DPARAM param;
        param.threadWidth = 4.0;
        EXPECT_EQ(draw3DOnCDC(&dc, &param, list.data(), static_cast<int>(list.size()), &palette, 0), 0);

        DrawBuffer picture(dc.getWidth(), dc.getHeight());
        for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
            picture.getPixels()[i] = dc.getPixels()[i];
        }
        EXPECT_TRUE(matchesGolden(picture, "thread_cdc"));
    }
}

// The samples a light is laid on from are the same on every shading path,
// and sampled by blocks they are those of the blocks' middle pixels.
TEST(ThreadPicture, SamplesAreAlikeOnEveryPathAndByBlocks)
{
    const auto samplesOf = [](const ShadingPath& path, int block) {
        const ShadingPathInUse use(path);
        std::vector<VStitch> stitches = sampleDesign();
        std::vector<VStitch*> list = pointers(stitches);
        ThreadPalette palette(kThreads);
        DrawBuffer buffer(600, 450);
        buffer.fill(_DRAWRGBAQUAD{0, 0, 0, 0});
        _DRAW3DPARAM param;
        param.buffer = &buffer;
        param.xMax = 200.0;
        param.yMax = 150.0;
        param.threadWidth = 5.0;
        std::vector<ThreadSample> samples(buffer.pixelCount() / static_cast<std::size_t>(block * block),
                                          ThreadSample{kNoDirection, 0});
        Draw3DModes modes;
        modes.threadSamples = samples.data();
        modes.threadSampleBlock = block;
        EXPECT_EQ(drawStitchesInBands(&param, modes, list.data(), static_cast<int>(list.size()), palette, 1), 0);
        return samples;
    };
    const auto same = [](const ThreadSample& a, const ThreadSample& b) {
        return a.direction == b.direction && a.across == b.across;
    };
    const std::vector<ShadingPath> paths = shadingPaths();
    const std::vector<ThreadSample> every = samplesOf(paths.front(), 1);
    std::size_t drawn = 0;
    for (const ThreadSample& s : every) {
        drawn += s.direction != kNoDirection;
    }
    EXPECT_GT(drawn, every.size() / 10);
    for (const ShadingPath& path : paths) {
        EXPECT_TRUE(std::equal(every.begin(), every.end(), samplesOf(path, 1).begin(), same)) << path.name;
        const std::vector<ThreadSample> blocks = samplesOf(path, 3);
        bool middles = true;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) {
                middles = middles && same(blocks[static_cast<std::size_t>(y) * 200 + x],
                                          every[static_cast<std::size_t>(3 * y + 1) * 600 + (3 * x + 1)]);
            }
        }
        EXPECT_TRUE(middles) << path.name;
    }
}
