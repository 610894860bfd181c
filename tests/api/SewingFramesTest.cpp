// The design drawn up to a point: a sequence of frames, each drawn on from
// the one before, gives at every frame the picture a fresh render of the
// design up to that stitch gives, and the last frame is the whole design's
// picture; ranges past the end are refused; the frames of an animation are
// spread over the stitches and pause where colour blocks end.
#include "api/Animation.h"
#include "api/DemoDesign.h"
#include "api/Render.h"
#include "io/Design.h"

#include "SampleDesigns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace draw3d;

namespace {

// Rows of satin, back and forth, in three colours: dense enough that the
// notes of a back-to-front drawing fill their budget and are carried out
// while the list is drawn, as well as at each frame's end.
Design denseSatin()
{
    Design design;
    design.threads = {ThreadProperty(GColor(200, 20, 40)), ThreadProperty(GColor(20, 60, 180)),
                      ThreadProperty(GColor(240, 200, 30))};
    for (int colour = 0; colour < 3; ++colour) {
        if (colour > 0) {
            design.stitches.emplace_back(0, 0, VStitch::ColorChange, static_cast<unsigned char>(colour));
        }
        for (int row = 0; row < 40000; ++row) {
            const short y = static_cast<short>(colour * 300 + (row % 600) / 2);
            const short x = static_cast<short>((row % 2 == 0 ? 0 : 900) + colour * 50);
            design.stitches.emplace_back(x, y, VStitch::Normal, static_cast<unsigned char>(colour));
        }
    }
    return design;
}

// Frames at each end of `ends`, drawn on from one another, against fresh
// renders up to the same ends.
void expectFramesAsFreshRenders(Design& design, RenderSettings settings, const std::vector<int>& ends,
                                const std::string& what)
{
    SewingFrames frames(design, settings);
    for (const int end : ends) {
        const Picture frame = frames.pictureUntil(end);
        settings.untilStitch = end;
        EXPECT_TRUE(samePixels(frame.pixels, renderDesign(design, settings).pixels)) << what << ", up to " << end;
    }
    settings.untilStitch = kWholeDesign;
    EXPECT_TRUE(samePixels(frames.pictureUntil(frames.stitchCount()).pixels, renderDesign(design, settings).pixels))
        << what << ": the last frame is the whole design";
    EXPECT_EQ(frames.drawn(), static_cast<int>(design.stitches.size())) << what;
}

std::vector<int> spread(const Design& design, int frames)
{
    std::vector<int> ends;
    for (int i = 1; i <= frames; ++i) {
        ends.push_back(static_cast<int>(static_cast<long long>(design.stitches.size()) * i / frames));
    }
    return ends;
}

TEST(SewingFrames, EachFrameIsAFreshRenderUpToIt)
{
    Design demo = demoDesign();
    RenderSettings exact;
    exact.width = 300;
    expectFramesAsFreshRenders(demo, exact, {0, 1, 2, 17, 100, 101, 400}, "exact");
    expectFramesAsFreshRenders(demo, exact, spread(demo, 9), "nine frames");
    RenderSettings realistic;
    realistic.width = 200;
    useRealisticLook(realistic, LookChoices{});
    expectFramesAsFreshRenders(demo, realistic, spread(demo, 5), "realistic");
    RenderSettings ghost;
    ghost.width = 250;
    ghost.maskMode = true;
    ghost.ghostMode = true;
    ghost.ghostColour = GColor(10, 200, 90);
    expectFramesAsFreshRenders(demo, ghost, spread(demo, 4), "ghost");
    RenderSettings random;
    random.width = 250;
    random.param.repeatableVariation = false;
    random.seed = 7;
    // Each picture seeds the runtime's rand afresh: the frames, drawn on one
    // sequence of it, are compared with fresh renders one end at a time.
    for (const int end : {50, 300}) {
        // The frames hold the runtime's rand while they live.
        const Picture frame = SewingFrames(demo, random).pictureUntil(end);
        RenderSettings fresh = random;
        fresh.untilStitch = end;
        EXPECT_TRUE(samePixels(frame.pixels, renderDesign(demo, fresh).pixels)) << "random variation, up to " << end;
    }
}

TEST(SewingFrames, NotesCarriedOutWhileALongListIsDrawn)
{
    Design satin = denseSatin();
    RenderSettings settings;
    settings.width = 256;
    expectFramesAsFreshRenders(satin, settings, {1, 39999, 40001, 90000, 110000}, "dense satin");
}

TEST(SewingFrames, GoingBackDrawsOnFromAPlaceKept)
{
    Design satin = denseSatin();
    RenderSettings settings;
    settings.width = 200;
    SewingFrames frames(satin, settings, std::size_t{64} << 20);
    ASSERT_TRUE(frames.goesBack());
    for (const int end : {110000, 5, 60000, 60001, 59999, 120002, 0, 80001}) {
        const Picture frame = frames.pictureUntil(end);
        RenderSettings fresh = settings;
        fresh.untilStitch = end;
        EXPECT_TRUE(samePixels(frame.pixels, renderDesign(satin, fresh).pixels)) << "up to " << end;
        EXPECT_EQ(frames.drawn(), end);
    }
    // No memory for places: it only goes forward.
    EXPECT_FALSE(SewingFrames(satin, settings, 100).goesBack());
}

TEST(SewingFrames, RangesPastTheEndAreRefused)
{
    Design demo = demoDesign();
    const int count = static_cast<int>(demo.stitches.size());
    const int blocks = static_cast<int>(colourBlockEnds(demo.stitches).size());
    RenderSettings settings;
    settings.width = 100;
    settings.untilStitch = count;
    EXPECT_EQ(stitchesDrawn(demo, settings), count);
    settings.untilStitch = count + 1;
    EXPECT_THROW(renderDesign(demo, settings), RenderError);
    settings.untilStitch = kWholeDesign;
    settings.untilBlock = blocks;
    EXPECT_EQ(stitchesDrawn(demo, settings), count);
    settings.untilBlock = blocks + 1;
    EXPECT_THROW(renderDesign(demo, settings), RenderError);
    settings.untilBlock = kWholeDesign;
    settings.untilStitch = 10;
    settings.entry = Entry::DeviceContext;
    EXPECT_THROW(renderDesign(demo, settings), RenderError);
    settings.untilStitch = kWholeDesign;
    EXPECT_THROW(SewingFrames(demo, settings), RenderError);
}

TEST(SewingFrames, ColourBlocksEndBeforeTheirChange)
{
    Design satin = denseSatin();
    const std::vector<int> ends = colourBlockEnds(satin.stitches);
    ASSERT_EQ(ends, (std::vector<int>{40000, 80001, 120002}));
    RenderSettings settings;
    settings.width = 64;
    settings.untilBlock = 2;
    EXPECT_EQ(stitchesDrawn(satin, settings), 80001);
}

TEST(SewingFrames, AnimationFramesSpreadAndPause)
{
    Design satin = denseSatin();
    SewingPace pace;
    pace.frames = 7;
    pace.frameSeconds = 0.1;
    pace.hold = 3.0;
    const std::vector<SewingFrame> even = sewingFrames(satin, pace);
    ASSERT_EQ(even.size(), 7u);
    EXPECT_EQ(even.back().end, 120002);
    EXPECT_DOUBLE_EQ(even.back().seconds, 3.1);
    EXPECT_EQ(even[2].end, 120002 * 3 / 7);
    pace.pauseAtColour = 1.0;
    const std::vector<SewingFrame> paused = sewingFrames(satin, pace);
    ASSERT_EQ(paused.size(), 7u);
    // 40000 falls in frame 3 (ends 17143, 34286, 51429), 80001 in frame 5.
    EXPECT_EQ(paused[2].end, 40000);
    EXPECT_DOUBLE_EQ(paused[2].seconds, 1.1);
    EXPECT_EQ(paused[4].end, 80001);
    EXPECT_DOUBLE_EQ(paused[4].seconds, 1.1);
    EXPECT_DOUBLE_EQ(paused[3].seconds, 0.1);
    EXPECT_EQ(paused.back().end, 120002);
    // More frames than stitches: some frames show the same stitches.
    Design two;
    two.stitches = {VStitch(0, 0), VStitch(10, 10)};
    pace.frames = 5;
    pace.pauseAtColour = 0.0;
    const std::vector<SewingFrame> few = sewingFrames(two, pace);
    ASSERT_EQ(few.size(), 5u);
    EXPECT_EQ(few.front().end, 0);
    EXPECT_EQ(few.back().end, 2);
}

TEST(SewingFrames, EverySampleDesign)
{
    const std::string folder = sampleFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "DRAW3D_SAMPLES names no folder of sample designs";
    }
    const int drawn = forEachSampleDesign(folder, [](const std::string& path, Design& design) {
        RenderSettings settings;
        settings.width = 256;
        const std::vector<int> ends = spread(design, 4);
        expectFramesAsFreshRenders(design, settings, {ends[0], ends[2]}, path);
    });
    EXPECT_GT(drawn, 0) << "no design read in " << folder;
}

}  // namespace
