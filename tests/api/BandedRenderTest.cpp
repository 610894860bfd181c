// A picture drawn by several threads, each a band of its rows, is the
// picture one thread draws, bit for bit: the built-in design with every
// look, and every sample design when DRAW3D_SAMPLES names their folder.
#include "api/DemoDesign.h"
#include "api/Render.h"
#include "io/Design.h"

#include "SampleDesigns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace draw3d;

namespace {

void expectBandsDrawAsOne(Design& design, RenderSettings settings, const std::string& what)
{
    settings.drawingThreads = 1;
    const DrawBuffer one = renderDesign(design, settings).pixels;
    for (const int threads : {2, 3, 8}) {
        settings.drawingThreads = threads;
        EXPECT_TRUE(samePixels(renderDesign(design, settings).pixels, one)) << what << ", " << threads << " threads";
    }
}

TEST(BandedRender, TheBuiltInDesignInEveryLook)
{
    Design design = demoDesign();
    RenderSettings exact;
    expectBandsDrawAsOne(design, exact, "exact");
    RenderSettings small;
    small.width = 256;
    expectBandsDrawAsOne(design, small, "256 wide");
    RenderSettings thin;
    thin.width = 700;
    thin.param.flatWhenThin = true;
    thin.param.threadWidth = 2.0;
    expectBandsDrawAsOne(design, thin, "thin and flat");
    RenderSettings realistic;
    realistic.width = 400;
    useRealisticLook(realistic, LookChoices{});
    expectBandsDrawAsOne(design, realistic, "realistic");
    RenderSettings ghost;
    ghost.width = 300;
    ghost.maskMode = true;
    ghost.ghostMode = true;
    ghost.ghostColour = GColor(10, 200, 90);
    expectBandsDrawAsOne(design, ghost, "ghost");
    RenderSettings mask;
    mask.width = 300;
    mask.maskMode = true;
    chooseMaskColour(mask);
    expectBandsDrawAsOne(design, mask, "mask");
    // A picture of fewer rows than threads.
    RenderSettings strip;
    strip.width = 400;
    strip.height = 2;
    strip.margin = 0;
    expectBandsDrawAsOne(design, strip, "two rows");
}

TEST(BandedRender, EverySampleDesign)
{
    const std::string folder = sampleFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "DRAW3D_SAMPLES names no folder of sample designs";
    }
    const int drawn = forEachSampleDesign(folder, [](const std::string& path, Design& design) {
        RenderSettings settings;
        settings.width = 512;
        expectBandsDrawAsOne(design, settings, path);
    });
    EXPECT_GT(drawn, 0) << "no design read in " << folder;
}

}  // namespace
