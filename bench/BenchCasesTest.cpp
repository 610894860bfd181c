// Checks of the benchmark's designs, and of the pictures draw3d renders from
// them: the renderer may get faster, never different.

#include "bench/BenchCases.h"

#include "platform/PixelFormat.h"
#include "support/GoldenImage.h"
#include "support/ShadingPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

double stitchLength(const VStitch& a, const VStitch& b) { return a.getPoint().distance(b.getPoint()); }

TEST(SyntheticDesign, SameRecipeGivesSameStitches)
{
    const DesignRecipe recipe{5000, 1024, 0.3, 7, {}};
    const SyntheticDesign first = generateDesign(recipe);
    const SyntheticDesign second = generateDesign(recipe);
    ASSERT_EQ(first.stitches.size(), second.stitches.size());
    for (std::size_t i = 0; i < first.stitches.size(); ++i) {
        ASSERT_EQ(first.stitches[i].getPoint(), second.stitches[i].getPoint()) << "stitch " << i;
        ASSERT_EQ(first.stitches[i].getKinds(), second.stitches[i].getKinds()) << "stitch " << i;
        ASSERT_EQ(first.stitches[i].getColor(), second.stitches[i].getColor()) << "stitch " << i;
    }
    EXPECT_NE(generateDesign({5000, 1024, 0.3, 8, {}}).stitches[100].getPoint(), first.stitches[100].getPoint());
}

TEST(SyntheticDesign, HoldsEveryKindOfRecordWithinTheDesign)
{
    for (const BenchCase& bench : syntheticCases()) {
        const SyntheticDesign design = generateDesign(bench.recipe);
        ASSERT_EQ(design.stitches.size(), static_cast<std::size_t>(bench.recipe.stitchCount)) << bench.name;
        EXPECT_TRUE(design.stitches.back().isEndRewind()) << bench.name;
        unsigned kinds = 0;
        std::set<int> colours;
        for (const VStitch& stitch : design.stitches) {
            kinds |= stitch.getKinds();
            colours.insert(stitch.getColor());
            ASSERT_GE(stitch.xval(), 0);
            ASSERT_LE(stitch.xval(), bench.recipe.extent);
            ASSERT_GE(stitch.yval(), 0);
            ASSERT_LE(stitch.yval(), bench.recipe.extent);
        }
        for (unsigned kind : {VStitch::Normal, VStitch::Jump, VStitch::Trim, VStitch::ColorChange}) {
            EXPECT_NE(kinds & kind, 0u) << bench.name << " kind " << kind;
        }
        EXPECT_EQ((kinds & VStitch::DropSequin) != 0, bench.recipe.sequinShare > 0.0) << bench.name;
        EXPECT_GE(colours.size(), 8u) << bench.name;
    }
}

// Sewn stitches (normal to normal) run from about 1 mm (the turns of a fill,
// rounded to whole units) to 7 mm and a little (a 7 mm satin stitch slanted by
// its spacing); sequin tacks and run ends may be shorter.
TEST(SyntheticDesign, SewnStitchesAreOneToSevenMillimetres)
{
    const SyntheticDesign design = generateDesign(syntheticCases()[1].recipe);
    int sewn = 0;
    int longer = 0;
    for (std::size_t i = 1; i < design.stitches.size(); ++i) {
        const VStitch& a = design.stitches[i - 1];
        const VStitch& b = design.stitches[i];
        if (a.getKinds() == VStitch::Normal && b.getKinds() == VStitch::Normal) {
            const double length = stitchLength(a, b);
            ++sewn;
            EXPECT_GE(length, 9.0) << "stitch " << i;
            EXPECT_LE(length, 80.0) << "stitch " << i;
            longer += length > 60.0 ? 1 : 0;
        }
    }
    EXPECT_GT(sewn, 15000);
    EXPECT_GT(longer, 100);
}

// The lightness bands of the shading rules: below 10, 10 to 29, 30 to 120,
// 121 to 199, 200 to 229 and from 230 (the conversion's scale ends at 240).
TEST(BenchPalette, HoldsTwoColoursOfEveryLightnessBand)
{
    const int bandStarts[] = {0, 10, 30, 121, 200, 230};
    int perBand[6] = {};
    bool nearWhite = false;
    bool lightYellow = false;
    const ThreadPalette palette = benchPalette();
    for (int i = 0; i < palette.length(); ++i) {
        const GColor colour = palette[i].getColour();
        const _DRAWHLSAQUAD hls = RGBtoHLS({colour.blue(), colour.green(), colour.red(), 255});
        int band = 0;
        while (band < 5 && hls.lightness >= bandStarts[band + 1]) {
            ++band;
        }
        ++perBand[band];
        nearWhite |= colour.red() > 192 && colour.green() > 192 && colour.blue() > 192;
        lightYellow |= colour.red() > 192 && colour.green() > 192 && colour.blue() <= 192;
    }
    for (int band = 0; band < 6; ++band) {
        EXPECT_GE(perBand[band], 2) << "lightness from " << bandStarts[band];
    }
    EXPECT_TRUE(nearWhite);
    EXPECT_TRUE(lightYellow);
}

// draw3d's pictures of the benchmark's designs, each looked at and then
// stored as its checksum: the synthetic cases as the benchmark renders them,
// and variants that reach the other shading paths (thread widths that are not
// powers of two, no rounding at 3 pixels, the 20-pixel clamp, flat thread,
// mask and ghost modes, the random variation).
struct StoredPicture {
    const char* name;
    int benchCase;  // index into syntheticCases()
    std::function<void(PictureSetup&)> vary;
    std::uint64_t checksum;
};

const StoredPicture kStoredPictures[] = {
    {"a", 0, [](PictureSetup&) {}, 0xc00345b41a8d8205},
    {"b", 1, [](PictureSetup&) {}, 0xd06c8429f7a601a2},
    {"c", 2, [](PictureSetup&) {}, 0x37f791f1000f06eb},
    {"d", 3, [](PictureSetup&) {}, 0x12273a3131e52804},
    {"b_thread_5_3px", 1, [](PictureSetup& s) { s.threadWidth = 5.3; }, 0x917a60df05944c32},
    {"b_thread_6_5px", 1, [](PictureSetup& s) { s.threadWidth = 6.5; }, 0xec5d0f3ca434a627},
    {"b_thread_3px", 1, [](PictureSetup& s) { s.threadWidth = 3.0; }, 0xe7580b7d3413813a},
    {"b_thread_20px", 1, [](PictureSetup& s) { s.threadWidth = 30.0; }, 0x364b814bd01211a5},
    {"b_flat", 1, [](PictureSetup& s) { s.flatWhenThin = true; }, 0xf311d2ae6e612d22},
    {"c_flat", 2, [](PictureSetup& s) { s.flatWhenThin = true; }, 0x70a4bbf4850bc7d4},
    {"d_flat_7px", 3, [](PictureSetup& s) { s.flatWhenThin = true; s.threadWidth = 7.0; }, 0x2b70beaa017362d0},
    {"b_mask", 1, [](PictureSetup& s) { s.maskMode = true; }, 0x3351abf2ca92fe65},
    {"b_ghost", 1, [](PictureSetup& s) { s.maskMode = true; s.ghostMode = true; }, 0x80019208d3c21f1a},
    {"b_random", 1, [](PictureSetup& s) { s.repeatableVariation = false; }, 0x23595eeb3fda967a},
};

// One renderer, and bands of rows a thread each, bit for bit, on each
// shading path.
TEST(BenchPictures, Draw3dDrawsTheStoredPictures)
{
    const std::vector<BenchCase> cases = syntheticCases();
    for (const ShadingPath& path : shadingPaths()) {
        SCOPED_TRACE(path.name);
        const ShadingPathInUse use(path);
        for (const StoredPicture& stored : kStoredPictures) {
            const BenchCase& bench = cases[static_cast<std::size_t>(stored.benchCase)];
            PictureSetup setup = bench.setup;
            stored.vary(setup);
            BenchDesign design(generateDesign(bench.recipe));
            for (const int threads : {1, 2, 6}) {
                DrawBuffer picture(setup.width, setup.height);
                // The random variation draws on rand: start it from a known state.
                std::srand(1);
                if (threads == 1) {
                    renderWithDraw3d(design, setup, picture);
                } else {
                    renderInBands(design, setup, picture, threads);
                }
                const std::string name = stored.name + std::string(threads == 1 ? "" : "_bands");
                const std::uint64_t checksum = pictureChecksum(picture);
                EXPECT_EQ(checksum, stored.checksum) << name << ": checksum 0x" << std::hex << checksum
                                                     << ", the picture is in bench_" << name << ".actual.png";
                if (checksum != stored.checksum) {
                    writePngForTest(picture, "bench_" + name + ".actual.png");
                }
            }
        }
    }
}

}  // namespace
