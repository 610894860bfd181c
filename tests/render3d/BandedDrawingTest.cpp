// The pieces of the drawing on threads, each on its own: where the bands of
// rows lie, and the state a part of the list starts from.

#include "support/RandomBetween.h"
#include "support/RendererFixture.h"

#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BandedDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

std::vector<VStitch*> pointersTo(std::vector<VStitch>& stitches)
{
    std::vector<VStitch*> pointers;
    for (VStitch& stitch : stitches) {
        pointers.push_back(&stitch);
    }
    return pointers;
}

// Normal stitches at random between rows `low` and `high` of a 100-unit view.
std::vector<VStitch> stitchesBetween(unsigned seed, int count, int low, int high)
{
    std::mt19937 random(seed);
    std::vector<VStitch> stitches;
    for (int i = 0; i < count; ++i) {
        stitches.emplace_back(static_cast<short>(randomBetween(random, 0, 99)),
                              static_cast<short>(randomBetween(random, low, high)), VStitch::Normal, 0);
    }
    return stitches;
}

struct PlanCase {
    std::string name;
    int height;
    int bands;
    int stitchLow, stitchHigh;  // the rows the stitches lie in
    int expectedBands;
};

TEST(BandPlan, CutsThePictureIntoBandsOfARowAtLeast)
{
    const std::vector<PlanCase> cases = {
        {"stitches spread", 100, 4, 0, 99, 4},
        {"stitches in the top rows", 100, 4, 0, 9, 4},
        {"as many bands as rows", 6, 6, 0, 99, 6},
        {"more bands than rows", 3, 8, 0, 99, 3},
        {"every stitch outside the picture", 50, 3, 200, 300, 3},
    };
    for (const PlanCase& c : cases) {
        std::vector<VStitch> stitches = stitchesBetween(1, 500, c.stitchLow, c.stitchHigh);
        std::vector<VStitch*> pointers = pointersTo(stitches);
        RendererSetup setup;
        setup.height = c.height;
        DrawBuffer buffer(setup.width, setup.height);
        const BandPlan plan(setup.param(buffer), pointers.data(), static_cast<int>(pointers.size()), c.height,
                            c.bands);
        ASSERT_EQ(plan.bands(), c.expectedBands) << c.name;
        EXPECT_EQ(plan.firstRow(0), 0) << c.name;
        EXPECT_EQ(plan.endRow(plan.bands() - 1), c.height) << c.name;
        ASSERT_EQ(plan.bandOfRow().size(), static_cast<std::size_t>(c.height)) << c.name;
        for (int b = 0; b < plan.bands(); ++b) {
            EXPECT_LT(plan.firstRow(b), plan.endRow(b)) << c.name << ", band " << b;
            if (b > 0) {
                EXPECT_EQ(plan.firstRow(b), plan.endRow(b - 1)) << c.name << ", band " << b;
            }
            for (int row = plan.firstRow(b); row < plan.endRow(b); ++row) {
                EXPECT_EQ(plan.bandOfRow()[static_cast<std::size_t>(row)], static_cast<std::uint32_t>(b))
                    << c.name << ", row " << row;
            }
        }
    }
}

// A band's weight is its stitch points and its rows: where the stitches
// crowd, the bands are narrow.
TEST(BandPlan, GivesTheRowsWhereStitchesCrowdNarrowBands)
{
    std::vector<VStitch> stitches = stitchesBetween(2, 4000, 0, 19);
    std::vector<VStitch*> pointers = pointersTo(stitches);
    const RendererSetup setup;
    DrawBuffer buffer(setup.width, setup.height);
    const BandPlan plan(setup.param(buffer), pointers.data(), static_cast<int>(pointers.size()), setup.height, 2);
    ASSERT_EQ(plan.bands(), 2);
    // Half the weight: the rows weigh as much as the points, and the points
    // lie in the top fifth.
    EXPECT_GT(plan.endRow(0), 5);
    EXPECT_LT(plan.endRow(0), 20);
}

ThreadPalette sixThreads()
{
    return ThreadPalette{GColor(0, 0, 0),       GColor(0, 0, 60),    GColor(200, 20, 30),
                         GColor(30, 140, 60), GColor(128, 128, 128), GColor(240, 150, 180)};
}

// A walk of normal stitches of colour 2 after `opening`.
std::vector<VStitch> walkAfter(std::vector<VStitch> opening, int count)
{
    std::mt19937 random(3);
    int x = 50;
    int y = 50;
    for (int i = 0; i < count; ++i) {
        x = std::clamp(x + randomBetween(random, -9, 9), 0, 99);
        y = std::clamp(y + randomBetween(random, -9, 9), 0, 99);
        opening.emplace_back(static_cast<short>(x), static_cast<short>(y), VStitch::Normal, 2);
    }
    return opening;
}

struct StartCase {
    std::string name;
    std::vector<VStitch> stitches;
    bool startsAsTheRunEnds;
};

// A part started from the stitches just before it is in the state a run of
// the list from its start comes to there, unless the state reaches further
// back than those stitches.
TEST(NotedPart, StartedFromItsLeadInIsInTheStateOfAStraightRun)
{
    VStitch displayed(50, 50, VStitch::ColorChange, 2);
    displayed.setDisplayColor(5);
    const std::vector<StartCase> cases = {
        {"a walk of one thread", walkAfter({VStitch(50, 50, VStitch::Normal, 2)}, 1000), true},
        {"a colour change long before", walkAfter({VStitch(50, 50, VStitch::Normal, 0),
                                                   VStitch(50, 50, VStitch::ColorChange, 2)},
                                                  1000),
         true},
        // The stitches after it carry their colour index, not the colour
        // shown: the lead-in starts in the wrong thread.
        {"a display colour long before", walkAfter({VStitch(50, 50, VStitch::Normal, 0), displayed}, 1000), false},
        // Chain stitching is set by the first stitch and holds on.
        {"a chain stitch setting long before", walkAfter({VStitch(50, 50, VStitch::Normal | VStitch::Chain, 2)}, 1000),
         false},
    };
    for (StartCase c : cases) {
        std::vector<VStitch*> pointers = pointersTo(c.stitches);
        const RendererSetup setup;
        DrawBuffer buffer(setup.width, setup.height);
        _DRAW3DPARAM record = setup.param(buffer);
        const ThreadPalette palette = sixThreads();
        const Draw3DModes modes;
        const std::size_t budget = coverageBudget(setup.width, setup.height);
        const int at = 800;

        NotedPart straight(&record, modes, palette, budget);
        ASSERT_TRUE(straight.ready());
        straight.startAtListStart(pointers.data());
        straight.noteStitches(pointers.data(), 0, at);
        ASSERT_EQ(straight.end(), at) << c.name;

        NotedPart fromLeadIn(&record, modes, palette, budget);
        ASSERT_TRUE(fromLeadIn.ready());
        fromLeadIn.startFromLeadIn(pointers.data(), at);
        EXPECT_EQ(fromLeadIn.startMatchesEnd(straight), c.startsAsTheRunEnds) << c.name;
    }
}

}  // namespace
