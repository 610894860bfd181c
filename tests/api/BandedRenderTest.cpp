// A picture drawn by several threads, each a band of its rows, is the
// picture one thread draws, bit for bit: the built-in design with every
// look, and every sample design when DRAW3D_SAMPLES names their folder.
#include "api/DemoDesign.h"
#include "api/Render.h"
#include "io/Design.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

bool samePixels(const DrawBuffer& a, const DrawBuffer& b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
           std::memcmp(a.getPixels(), b.getPixels(), a.pixelCount() * sizeof(_DRAWRGBAQUAD)) == 0;
}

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
    const char* folder = std::getenv("DRAW3D_SAMPLES");
    if (folder == nullptr || *folder == '\0') {
        GTEST_SKIP() << "DRAW3D_SAMPLES names no folder of sample designs";
    }
    int drawn = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        std::ifstream file(path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                               std::istreambuf_iterator<char>());
        const DesignFormat* format = findDesignFormat(bytes, path);
        if (format == nullptr) {
            continue;
        }
        Design design;
        try {
            design = format->read(bytes);
        } catch (const DesignError&) {
            continue;
        }
        if (design.stitches.empty()) {
            continue;
        }
        RenderSettings settings;
        settings.width = 512;
        expectBandsDrawAsOne(design, settings, path);
        ++drawn;
    }
    EXPECT_GT(drawn, 0) << "no design read in " << folder;
}

}  // namespace
