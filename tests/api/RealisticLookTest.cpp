// The realistic look's colours and scale, measured on fills as a user sees
// them: the mean of a fill in linear light against the thread's colour.
#include "api/ColourSwatch.h"
#include "api/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

using namespace draw3d;

namespace {

RenderSettings realistic()
{
    RenderSettings settings;
    useRealisticLook(settings, LookChoices{});
    return settings;
}

double fillDifference(GColor thread, const RenderSettings& settings)
{
    const LinearColour mean = swatchMean(thread, settings);
    return colourDifference(labOfLinear(mean.red, mean.green, mean.blue), labOf(thread));
}

std::string hex(GColor c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red(), c.green(), c.blue());
    return text;
}

}  // namespace

// The renderer's own shading lifts dark threads and darkens bright ones;
// the realistic look's fills come within sight of the thread at both ends.
TEST(RealisticLook, FillsHaveTheirThreadsColours)
{
    const RenderSettings look = realistic();
    const RenderSettings exact;
    const struct {
        GColor thread;
        double exactAtLeast;  // how far the renderer's own fill is from it
    } cases[] = {
        {GColor(0, 0, 0), 4.0},       {GColor(0, 50, 0), 15.0},    {GColor(192, 48, 96), 1.0},
        {GColor(255, 255, 0), 6.0},   {GColor(255, 255, 255), 2.0}, {GColor(42, 19, 1), 10.0},
    };
    for (const auto& c : cases) {
        EXPECT_LE(fillDifference(c.thread, look), 4.0) << hex(c.thread);
        EXPECT_GE(fillDifference(c.thread, exact), c.exactAtLeast) << hex(c.thread);
    }
}

// Along a ramp of greys from black and one of dark greens each fill is
// lighter than the one before, as its thread is.
TEST(RealisticLook, LightnessKeepsItsOrder)
{
    const RenderSettings look = realistic();
    for (const bool green : {false, true}) {
        double before = -1.0;
        for (int v = green ? 24 : 0; v <= 96; v += 8) {
            const GColor thread = green ? GColor(0, static_cast<unsigned char>(v), 0)
                                        : GColor(static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                                                 static_cast<unsigned char>(v));
            const LinearColour mean = swatchMean(thread, look);
            const double lightness = labOfLinear(mean.red, mean.green, mean.blue).l;
            EXPECT_GT(lightness, before) << hex(thread);
            before = lightness;
        }
    }
}

// Close up, thread keeps its true width: rows 0.4 mm apart of 0.5 mm
// thread leave no ground between them at 80 pixels a millimetre, where the
// renderer's own limit of 20 pixels would open them up.
TEST(RealisticLook, NoGroundShowsBetweenRowsCloseUp)
{
    for (const bool limited : {false, true}) {
        RenderSettings settings;
        LookChoices given;
        given.ground = true;
        given.shadow = true;
        given.threadLimit = limited;
        useRealisticLook(settings, given);
        settings.background = GColor(255, 0, 255);
        settings.view = View{60, 60, 100, 100};
        settings.pixelsPerMillimetre = 80.0;
        Design swatch = colourSwatch(GColor(40, 90, 200));
        const Picture picture = renderDesign(swatch, settings);
        std::size_t ground = 0;
        for (std::size_t i = 0; i < picture.pixels.pixelCount(); ++i) {
            const _DRAWRGBAQUAD p = picture.pixels.getPixels()[i];
            ground += p.red > 200 && p.green < 60 && p.blue > 200;
        }
        if (limited) {
            EXPECT_GT(ground, picture.pixels.pixelCount() / 10);
        } else {
            EXPECT_EQ(ground, 0u);
        }
    }
}

// The sheen follows the stitch: lit from the top, rows running across the
// light shine more than columns running toward it. Turned, a swatch's
// stitches fall a little differently, so the light's share is what it adds
// to the rows beyond what it adds to the columns.
TEST(RealisticLook, TheSheenFollowsTheStitch)
{
    const GColor thread(192, 48, 96);
    const auto rowsLighterBy = [&thread](const std::optional<Light>& light) {
        RenderSettings settings = realistic();
        settings.light = light;
        const LinearColour rows = swatchMean(thread, settings, 10.0, 0.0);
        const LinearColour columns = swatchMean(thread, settings, 10.0, 90.0);
        return labOfLinear(rows.red, rows.green, rows.blue).l - labOfLinear(columns.red, columns.green, columns.blue).l;
    };
    const double unlit = rowsLighterBy(std::nullopt);
    EXPECT_GT(rowsLighterBy(Light{90.0}) - unlit, 2.0);
    EXPECT_LT(rowsLighterBy(Light{0.0}) - unlit, -2.0);
}

// Where a stitch meets the next row sewn over its edge, the light falls off
// on it toward that edge (the contact shadow); its middle, away from the
// meeting, is lit as the stitch alone is, and without light the stitch
// alone and beside its neighbour are the same where both show it.
TEST(RealisticLook, TheContactShadowFallsWhereAStitchMeetsItsNeighbour)
{
    // Stitch one along y = 0 and the next row 0.4 mm below, over its lower
    // edge: at 40 px/mm stitch one shows on rows 30 to 45 of the picture.
    const auto column = [](bool neighbour, bool lit) {
        Design design;
        design.threads.emplace_back(GColor(40, 90, 200));
        design.unitsPerMillimetre = 10.0;
        for (const auto& p : {std::pair<short, short>{0, 0}, {100, 0}, {100, 4}, {0, 4}}) {
            if (neighbour || p.second == 0) {
                design.stitches.emplace_back(p.first, p.second);
            }
        }
        RenderSettings settings = realistic();
        if (!lit) {
            settings.light.reset();
        }
        settings.view = View{20, -10, 80, 14};
        settings.pixelsPerMillimetre = 40.0;
        const Picture picture = renderDesign(design, settings);
        std::vector<int> lightness;
        for (int y = 0; y < picture.pixels.getHeight(); ++y) {
            const _DRAWRGBAQUAD p =
                picture.pixels.getPixels()[static_cast<std::size_t>(y) * picture.pixels.getWidth() + 120];
            lightness.push_back(p.red + p.green + p.blue);
        }
        return lightness;
    };
    for (const bool lit : {false, true}) {
        const std::vector<int> alone = column(false, lit);
        const std::vector<int> beside = column(true, lit);
        ASSERT_EQ(alone.size(), 96u);
        for (int y = 31; y <= 40; ++y) {
            EXPECT_EQ(beside[y], alone[y]) << y;
        }
        if (lit) {
            EXPECT_LT(beside[42], alone[42]);
            EXPECT_LT(beside[44], alone[44] - 15);
        } else {
            EXPECT_EQ(beside[42], alone[42]);
            EXPECT_EQ(beside[44], alone[44]);
        }
    }
}
