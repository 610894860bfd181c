// A stitch list drawn back to front (DeferredCoverage) gives exactly the
// pixels of drawing in order, one covering at a time.

#include "support/RandomBetween.h"
#include "support/ShadingTestRenderer.h"

#include "platform/GSequinShapeTable.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BandedDrawing.h"
#include "render3d/DeferredCoverage.h"
#include "render3d/Draw3D.h"
#include "render3d/DrawingThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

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
    Draw3DModes bandModes;  // the same, for a renderer a band at a time
};

std::vector<PictureCase> pictureCases()
{
    const auto none = [](BufferDraw3D&) {};
    std::vector<PictureCase> cases;
    for (double width : {1.0, 2.0, 3.0, 3.5, 4.0, 6.5, 8.0, 13.0}) {
        RendererSetup setup = viewOf(220, 220, -10.0, -10.0, 210.0, 210.0);
        setup.threadWidth = width;
        cases.push_back({"width " + std::to_string(width), setup, none, {}});
        setup.flatWhenThin = true;
        cases.push_back({"flat, width " + std::to_string(width), setup, none, {}});
    }
    // Zoomed in, so that stitches run off the buffer; and zoomed out.
    cases.push_back({"zoomed in", viewOf(300, 200, 60.0, 70.0, 120.0, 110.0), none, {}});
    cases.push_back({"zoomed out", viewOf(64, 48, -10.0, -10.0, 210.0, 210.0), none, {}});
    RendererSetup random = viewOf(220, 220, -10.0, -10.0, 210.0, 210.0);
    random.repeatableVariation = false;
    cases.push_back({"random variation", random, none, {}});
    const RendererSetup plain = viewOf(220, 220, -10.0, -10.0, 210.0, 210.0);
    Draw3DModes mask;
    mask.maskMode = true;
    cases.push_back({"mask mode", plain, [](BufferDraw3D& r) { r.setMaskMode(true); }, mask});
    Draw3DModes ghost;
    ghost.setGhostColor = true;
    ghost.ghostColor = 0x30A050;
    ghost.maskMode = true;
    ghost.ghostMode = true;
    cases.push_back({"ghost mode", plain,
                     [](BufferDraw3D& r) {
                         r.setGhostColor(0x30A050);
                         r.setMaskMode(true);
                         r.setGhostMode(true);
                     },
                     ghost});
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
        DeferredCoverage deferred(renderer->direct, 40 * sizeof(ShadingState));
        {
            const BufferDraw3D::Diverted diverted(*renderer.operator->(), deferred);
            renderer->StitchDraw3D::drawStitches(pointers.data(), count, &palette, 0);
        }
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

// The list drawn a band of rows a thread: the pixels are those of one
// renderer, whatever the number of bands (more threads than rows included).
TEST(DrawnInBands, GivesThePictureOfOneRenderer)
{
    // Kept from picture to picture, and fewer than some drawings ask for.
    DrawingThreads kept(5);
    for (const unsigned seed : {21u, 22u}) {
        std::vector<VStitch> stitches = crowdedDesign(seed, 2000);
        std::vector<VStitch*> pointers;
        for (VStitch& stitch : stitches) {
            pointers.push_back(&stitch);
        }
        const std::vector<PictureCase> pictures = pictureCases();
        for (const PictureCase& picture : pictures) {
            const DrawBuffer one = drawn(picture, stitches, Order::BackToFront);
            // More bands than rows once, as it costs a renderer per band.
            std::vector<int> bandCounts = {1, 2, 3, 7, 16};
            if (seed == 21u && &picture == &pictures.front()) {
                bandCounts.push_back(picture.setup.height + 7);
            }
            for (const int threads : bandCounts) {
                DrawBuffer banded(picture.setup.width, picture.setup.height);
                _DRAW3DPARAM param = picture.setup.param(banded);
                std::srand(7);
                EXPECT_EQ(drawStitchesInBands(&param, picture.bandModes, pointers.data(),
                                              static_cast<int>(pointers.size()), eightThreads(), threads),
                          0);
                EXPECT_EQ(firstDifference(banded, one), -1) << picture.name << ", " << threads << " bands";
                DrawBuffer onKept(picture.setup.width, picture.setup.height);
                param = picture.setup.param(onKept);
                std::srand(7);
                EXPECT_EQ(drawStitchesInBands(&param, picture.bandModes, pointers.data(),
                                              static_cast<int>(pointers.size()), eightThreads(), threads, &kept),
                          0);
                EXPECT_EQ(firstDifference(onKept, one), -1) << picture.name << ", " << threads << " bands, kept";
            }
        }
    }
}

// The threads living in this process, where the system tells (-1 elsewhere).
int threadsOfThisProcess()
{
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error)) {
        ++count;
    }
    return error || count == 0 ? -1 : count;
}

// One crew kept for many pictures, as a batch or a caller of the C interface
// keeps it: a list long enough to be noted in several stretches, pictures of
// other sizes and modes between, each the picture of one renderer; the
// crew's threads and the pieces it keeps are as many after the last picture
// as after the first, so nothing piles up from one picture to the next; let
// go, the pieces are made again.
TEST(DrawnInBands, ManyPicturesOnOneCrewGiveThePicturesOfOneRendererAndKeepNoMore)
{
    DrawingThreads kept(4);
    if (kept.threads() < 4) {
        GTEST_SKIP() << "this system starts no more threads (the WebAssembly build)";
    }
    // 4 parts of at most 2 MiB / 4 of notes, about 48 bytes a stitch: 3 stretches or more.
    std::vector<VStitch> longList = crowdedDesign(41, 140000);
    std::vector<VStitch> shortList = crowdedDesign(42, 1500);
    const auto pointersOf = [](std::vector<VStitch>& stitches) {
        std::vector<VStitch*> pointers;
        for (VStitch& stitch : stitches) {
            pointers.push_back(&stitch);
        }
        return pointers;
    };
    std::vector<VStitch*> longPointers = pointersOf(longList);
    std::vector<VStitch*> shortPointers = pointersOf(shortList);
    std::vector<PictureCase> pictures;
    for (const PictureCase& picture : pictureCases()) {
        if (picture.name == "width 4.000000" || picture.name == "zoomed out" || picture.name == "mask mode") {
            pictures.push_back(picture);
        }
    }
    ASSERT_EQ(pictures.size(), 3u);
    PictureCase small = pictures[0];
    small.name = "64 x 64";
    small.setup = viewOf(64, 64, -10.0, -10.0, 210.0, 210.0);
    small.setup.threadWidth = 4.0;
    std::vector<DrawBuffer> expected;
    for (const PictureCase& picture : pictures) {
        expected.push_back(drawn(picture, shortList, Order::BackToFront));
    }
    const DrawBuffer longExpected = drawn(small, longList, Order::BackToFront);
    int threadsAfterFirst = -1;
    std::size_t partsAfterFirst = 0;
    std::size_t bandsAfterFirst = 0;
    for (int round = 0; round < 6; ++round) {
        DrawBuffer longPicture(small.setup.width, small.setup.height);
        _DRAW3DPARAM param = small.setup.param(longPicture);
        EXPECT_EQ(drawStitchesInBands(&param, small.bandModes, longPointers.data(),
                                      static_cast<int>(longPointers.size()), eightThreads(), 4, &kept),
                  0);
        EXPECT_EQ(firstDifference(longPicture, longExpected), -1) << "the long list, round " << round;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const int threads = 2 + (round + static_cast<int>(i)) % 3;
            DrawBuffer picture(pictures[i].setup.width, pictures[i].setup.height);
            param = pictures[i].setup.param(picture);
            EXPECT_EQ(drawStitchesInBands(&param, pictures[i].bandModes, shortPointers.data(),
                                          static_cast<int>(shortPointers.size()), eightThreads(), threads, &kept),
                      0);
            EXPECT_EQ(firstDifference(picture, expected[i]), -1)
                << pictures[i].name << ", " << threads << " threads, round " << round;
        }
        if (round == 0) {
            threadsAfterFirst = threadsOfThisProcess();
            partsAfterFirst = kept.bandPool().partsKept();
            bandsAfterFirst = kept.bandPool().bandsKept();
        }
    }
    EXPECT_EQ(threadsOfThisProcess(), threadsAfterFirst);
    EXPECT_EQ(kept.bandPool().partsKept(), partsAfterFirst);
    EXPECT_EQ(kept.bandPool().bandsKept(), bandsAfterFirst);
    // A part a thread and the one kept across stretches; a band a thread.
    EXPECT_LE(partsAfterFirst, 5u);
    EXPECT_LE(bandsAfterFirst, 4u);
    // Let go, they are made afresh for the next picture.
    kept.releaseKept();
    EXPECT_EQ(kept.bandPool().partsKept(), 0u);
    DrawBuffer afterRelease(small.setup.width, small.setup.height);
    _DRAW3DPARAM param = small.setup.param(afterRelease);
    EXPECT_EQ(drawStitchesInBands(&param, small.bandModes, longPointers.data(), static_cast<int>(longPointers.size()),
                                  eightThreads(), 4, &kept),
              0);
    EXPECT_EQ(firstDifference(afterRelease, longExpected), -1) << "after the pieces were let go";
}

// Parts of the list drawn on other threads start from the state the
// stitches just before them leave; where the state reaches further back (a
// chain-stitch setting, a sequin run's radius set by its first drop, a
// display colour the stitches do not carry), they are drawn again from the
// state the part before ended in. The pictures stay those of one renderer.
TEST(DrawnInBands, StateFromLongBeforeAPartGivesThePictureOfOneRenderer)
{
    std::mt19937 random(31);
    std::vector<VStitch> stitches;
    int x = 100;
    int y = 100;
    const auto walk = [&] {
        x = std::clamp(x + randomBetween(random, -12, 12), 0, 200);
        y = std::clamp(y + randomBetween(random, -12, 12), 0, 200);
    };
    stitches.emplace_back(static_cast<short>(x), static_cast<short>(y), VStitch::Normal | VStitch::Chain, 0);
    for (int i = 0; i < 1500; ++i) {
        walk();
        stitches.emplace_back(static_cast<short>(x), static_cast<short>(y), VStitch::Normal, 0);
    }
    VStitch change(static_cast<short>(x), static_cast<short>(y), VStitch::ColorChange, 2);
    change.setDisplayColor(5);
    stitches.push_back(change);
    stitches.emplace_back(static_cast<short>(x), static_cast<short>(y), VStitch::Normal | VStitch::SequinStart, 2);
    for (int i = 0; i < 1500; ++i) {
        walk();
        VStitch drop(static_cast<short>(x), static_cast<short>(y), VStitch::DropSequin, 2);
        if (i == 0) {
            drop.setSequinXRadius(9);
        }
        stitches.push_back(drop);
    }
    std::vector<VStitch*> pointers;
    for (VStitch& stitch : stitches) {
        pointers.push_back(&stitch);
    }
    for (const PictureCase& picture : pictureCases()) {
        if (picture.name != "width 3.000000" && picture.name != "mask mode") {
            continue;
        }
        const DrawBuffer one = drawn(picture, stitches, Order::BackToFront);
        for (const int threads : {2, 5, 8}) {
            DrawBuffer banded(picture.setup.width, picture.setup.height);
            _DRAW3DPARAM param = picture.setup.param(banded);
            EXPECT_EQ(drawStitchesInBands(&param, picture.bandModes, pointers.data(),
                                          static_cast<int>(pointers.size()), eightThreads(), threads),
                      0);
            EXPECT_EQ(firstDifference(banded, one), -1) << picture.name << ", " << threads << " threads";
        }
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
    EXPECT_EQ(backToFront->coverage, &backToFront->direct);
    EXPECT_TRUE(backToFront->state.shading == inOrder->state.shading);
    EXPECT_EQ(backToFront->state.fromX, inOrder->state.fromX);
    EXPECT_EQ(backToFront->state.recentIndex, inOrder->state.recentIndex);
}

}  // namespace
