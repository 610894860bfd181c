#include "api/Thumbnail.h"
#include "look/LinearLight.h"
#include "support/CommandRunner.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

using namespace draw3d;

namespace {

double meanLinearLight(const DrawBuffer& picture)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        const _DRAWRGBAQUAD p = picture.getPixels()[i];
        sum += LinearLight::fromByte(p.red) + LinearLight::fromByte(p.green) + LinearLight::fromByte(p.blue);
    }
    return sum / (3.0 * LinearLight::kOne * static_cast<double>(picture.pixelCount()));
}

}  // namespace

// A thumbnail is as light as the full-size picture: supersampled, the thread
// is drawn at its true width instead of the least width on screen. (The
// default margin is the same share of either picture.)
TEST(SampleThumbnails, AreAsLightAsTheFullSizePicture)
{
    const char* folder = std::getenv("DRAW3D_SAMPLES");
    if (folder == nullptr || *folder == '\0') {
        GTEST_SKIP() << "DRAW3D_SAMPLES names no folder of sample designs";
    }
    int measured = 0;
    for (const char* name : {"vp3_pembroider_tsp-bw.vp3", "dst_em_geometric_objects.dst"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(folder) + "/" + name;
        if (!fileExists(path)) {
            continue;
        }
        ScratchFolder scratch;
        const CommandResult full = runDraw3d({"render", path, "-o", "full.png"}, scratch.folder());
        ASSERT_EQ(full.status, 0) << full.err;
        const CommandResult thumbnail = runDraw3d(
            {"render", path, "--width", "256", "--supersample", "auto", "-o", "thumb.png"},
            scratch.folder());
        ASSERT_EQ(thumbnail.status, 0) << thumbnail.err;
        const double fullLight = meanLinearLight(readPngForTest(scratch.path("full.png")));
        const double thumbnailLight = meanLinearLight(readPngForTest(scratch.path("thumb.png")));
        EXPECT_NEAR(thumbnailLight / fullLight, 1.0, 0.03) << thumbnailLight << " against " << fullLight;
        ++measured;
    }
    if (measured == 0) {
        GTEST_SKIP() << "neither sample design is in " << folder;
    }
}

namespace {

// A zigzag of `rows` rows, `width` by `height` design units, as stitch text.
std::string zigzagText(int width, int height, int rows)
{
    std::string text = "units=10\n";
    for (int i = 0; i <= rows; ++i) {
        const int y = height * i / rows;
        text += std::to_string(i % 2 == 0 ? 0 : width) + " " + std::to_string(y) + "\n";
    }
    return text;
}

}  // namespace

// The design fits inside the box with its own shape: the longer side fills
// it, nothing is added to the shorter one, and the ground is transparent.
// It is supersampled: edges are partly covered, which the renderer's own
// pixels never are.
TEST(ThumbnailCommand, FitsTheDesignInsideTheBoxOnATransparentGround)
{
    const struct {
        const char* name;
        int width;  // design units
        int height;
        const char* size;
        int expectedWidth;
        int expectedHeight;
    } cases[] = {
        // The view is the design grown by half the thread width (5 units) a side.
        {"wide", 400, 100, "64", 64, 17},
        {"tall", 100, 400, "64", 17, 64},
        {"square", 300, 300, "100", 100, 100},
        {"wide into a tall box", 400, 100, "100x400", 100, 26},
        {"tall into a wide box", 100, 400, "400x100", 26, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        scratch.write("design.txt", zigzagText(c.width, c.height, 8));
        const CommandResult result = runDraw3d({"thumbnail", "-s", c.size, "design.txt", "thumb.png"}, scratch.folder());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const DrawBuffer thumbnail = readPngForTest(scratch.path("thumb.png"));
        EXPECT_EQ(thumbnail.getWidth(), c.expectedWidth);
        EXPECT_EQ(thumbnail.getHeight(), c.expectedHeight);
        int clear = 0;
        int opaque = 0;
        int partial = 0;
        for (std::size_t i = 0; i < thumbnail.pixelCount(); ++i) {
            const int alpha = thumbnail.getPixels()[i].alpha;
            (alpha == 0 ? clear : alpha == 255 ? opaque : partial) += 1;
        }
        EXPECT_GT(clear, 0);
        EXPECT_GT(opaque, 0);
        EXPECT_GT(partial, 0);
    }
}

// --height and --fit size any picture: the height given, or the largest of
// the design's shape inside the box; with --size or --width they are refused.
TEST(ThumbnailCommand, HeightAndFitSizeRenderedPictures)
{
    const struct {
        std::vector<std::string> options;
        int expectedWidth;
        int expectedHeight;
    } cases[] = {
        {{"--height", "50"}, 199, 50},
        {{"--fit", "100x100"}, 100, 25},
        {{"--fit", "1000x30"}, 119, 30},
        {{"--fit=80x80"}, 80, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + (c.options.size() > 1 ? c.options[1] : ""));
        ScratchFolder scratch;
        scratch.write("design.txt", zigzagText(400, 100, 20));
        // The view is the design grown by half the thread width a side: 401 x 101.
        std::vector<std::string> arguments = {"render", "design.txt", "--thread-width", "1", "--margin", "0",
                                              "-o", "out.png"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CommandResult result = runDraw3d(arguments, scratch.folder());
        ASSERT_EQ(result.status, 0) << result.err;
        const DrawBuffer picture = readPngForTest(scratch.path("out.png"));
        EXPECT_EQ(picture.getWidth(), c.expectedWidth);
        EXPECT_EQ(picture.getHeight(), c.expectedHeight);
    }
    ScratchFolder scratch;
    scratch.write("design.txt", zigzagText(400, 100, 20));
    for (const std::vector<std::string>& clash :
         {std::vector<std::string>{"--height", "50", "--width", "20"}, {"--fit", "10x10", "--size", "5x5"},
          {"--fit", "10"}, {"--height", "0"}}) {
        std::vector<std::string> arguments = {"render", "design.txt"};
        arguments.insert(arguments.end(), clash.begin(), clash.end());
        EXPECT_EQ(runDraw3d(arguments, scratch.folder()).status, 2) << clash[0] << " " << clash[2 % clash.size()];
    }
}

// A file that gives no thumbnail ends with status 1 and one line, and
// leaves no output: none made, and an older one (a thumbnail manager's own
// file) as it was.
TEST(ThumbnailCommand, WritesNothingWhenItFails)
{
    ScratchFolder scratch;
    scratch.write("bad.pes", std::string("#PES0001 not a design"));
    scratch.write("unknown.bin", std::string("nothing known"));
    scratch.write("design.txt", zigzagText(400, 100, 40));
    scratch.write("older.png", std::string("older"));
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {"a damaged file", {"thumbnail", "bad.pes", "out.png"}, "read as PES"},
        {"an unknown format", {"thumbnail", "unknown.bin", "out.png"}, "unknown format"},
        {"a missing file", {"thumbnail", "missing.dst", "out.png"}, "No such file"},
        {"over the memory limit", {"thumbnail", "--memory-limit", "1K", "design.txt", "out.png"}, "memory limit"},
        {"over the memory limit, an older output", {"thumbnail", "--memory-limit", "1K", "design.txt", "older.png"},
         "memory limit"},
        {"the input as output", {"thumbnail", "design.txt", "design.txt"}, "input itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = runDraw3d(c.arguments, scratch.folder());
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(fileExists(scratch.path("out.png")));
        const std::vector<unsigned char> older = readBytes(scratch.path("older.png"));
        EXPECT_EQ(std::string(older.begin(), older.end()), "older");
        EXPECT_EQ(readBytes(scratch.path("design.txt")).size(), zigzagText(400, 100, 40).size());
    }
}

// The time limit ends a thumbnail that takes too long, with one line and
// no output.
TEST(ThumbnailCommand, StopsAtTheTimeLimit)
{
    ScratchFolder scratch;
    scratch.write("large.txt", zigzagText(3000, 3000, 200000));
    const CommandResult result =
        runDraw3d({"thumbnail", "--time-limit", "0.001", "-s", "2048", "large.txt", "out.png"}, scratch.folder());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("time limit of 0.001 s"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fileExists(scratch.path("out.png")));
    for (const char* bad : {"0", "-1", "x", "100000"}) {
        EXPECT_EQ(runDraw3d({"thumbnail", "--time-limit", bad, "large.txt", "out.png"}, scratch.folder()).status, 2)
            << bad;
    }
}

// A thumbnail drawn inside another program (no command to end) is stopped
// by its own time limit, with its line; within the limit it is drawn.
TEST(ThumbnailCommand, ADrawingPastItsTimeLimitIsStopped)
{
    const std::string large = zigzagText(3000, 3000, 200000);
    DesignThumbnail slow(std::vector<unsigned char>(large.begin(), large.end()), "large.txt", "large.txt",
                         kThumbnailMemoryLimit, 0.001);
    try {
        slow.draw(Box{2048, 2048});
        ADD_FAILURE() << "drawn past its time limit";
    } catch (const ThumbnailError& error) {
        EXPECT_STREQ(error.what(), "large.txt: not drawn within the time limit of 0.001 s");
    }
    const std::string small = zigzagText(30, 30, 4);
    DesignThumbnail quick(std::vector<unsigned char>(small.begin(), small.end()), "small.txt", "small.txt",
                          kThumbnailMemoryLimit);
    EXPECT_EQ(quick.draw(Box{64, 64}).pixels.getWidth(), 64);
}

// A host's own way to ask for a stop (a Qt thread's interruption, a GLib
// cancellable) stops a thumbnail asked before it is drawn and one asked while
// it is drawn, with its own line; a host that never asks gets its picture.
TEST(ThumbnailCommand, ADrawingTheHostAsksToStopIsStopped)
{
    const std::string large = zigzagText(3000, 3000, 200000);
    DesignThumbnail thumbnail(std::vector<unsigned char>(large.begin(), large.end()), "large.txt", "large.txt",
                              kThumbnailMemoryLimit, 0.0);
    // Yes from the first question, or only from the second on, which the
    // timer's thread asks while the drawing is under way.
    for (const int noes : {0, 1}) {
        std::atomic<int> asked{0};
        thumbnail.stopWhen([&asked, noes] { return asked++ >= noes; });
        try {
            thumbnail.draw(Box{2048, 2048});
            ADD_FAILURE() << "drawn although the host asked it to stop (" << noes << " noes)";
        } catch (const ThumbnailStopped& error) {
            EXPECT_STREQ(error.what(), "large.txt: not drawn: the program stopped it");
        }
    }
    const std::string small = zigzagText(30, 30, 4);
    DesignThumbnail quick(std::vector<unsigned char>(small.begin(), small.end()), "small.txt", "small.txt",
                          kThumbnailMemoryLimit);
    quick.stopWhen([] { return false; });
    EXPECT_EQ(quick.draw(Box{64, 64}).pixels.getWidth(), 64);
}

// render, demo and animate take the time limit too: the designs not drawn by then
// fail, each with its line, and leave no picture; within it they are drawn.
TEST(ThumbnailCommand, RenderDemoAndAnimateStopAtTheTimeLimit)
{
    ScratchFolder scratch;
    scratch.write("large.txt", zigzagText(3000, 3000, 200000));
    scratch.write("small.txt", zigzagText(30, 30, 4));
    const CommandResult stopped = runDraw3d(
        {"render", "--time-limit", "0.001", "-s", "2048x2048", "large.txt", "small.txt", "-o", "out/"}, scratch.folder());
    EXPECT_EQ(stopped.status, 1);
    for (const char* name : {"large.txt", "small.txt"}) {
        EXPECT_NE(stopped.err.find(std::string(name) + ": not drawn within the time limit (see --time-limit)\n"),
                  std::string::npos)
            << stopped.err;
    }
    EXPECT_NE(stopped.err.find("0 of 2 designs rendered, 2 failed"), std::string::npos) << stopped.err;
    EXPECT_TRUE(namesIn(scratch.path("out")).empty());
    const CommandResult demo = runDraw3d({"demo", "--time-limit", "0.001", "-s", "4000x4000"}, scratch.folder());
    EXPECT_EQ(demo.status, 1);
    EXPECT_EQ(demo.err, "draw3d: demo: not drawn within the time limit (see --time-limit)\n");
    EXPECT_FALSE(fileExists(scratch.path("demo.png")));
    const CommandResult animated =
        runDraw3d({"animate", "--time-limit", "0.001", "-s", "1024x1024", "large.txt", "-o", "large.apng"},
                  scratch.folder());
    EXPECT_EQ(animated.status, 1);
    EXPECT_EQ(animated.err, "draw3d: large.txt: not animated within the time limit (see --time-limit)\n");
    EXPECT_FALSE(fileExists(scratch.path("large.apng")));
    const CommandResult drawn = runDraw3d({"render", "--time-limit", "60", "small.txt"}, scratch.folder());
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(fileExists(scratch.path("small.png")));
}

#if !defined(_WIN32)
// The output is written into the file of that name itself, which a thumbnail
// manager holds open and reads back: a second name of it sees the picture.
TEST(ThumbnailCommand, WritesIntoTheOutputFileItself)
{
    ScratchFolder scratch;
    scratch.write("design.txt", zigzagText(400, 100, 40));
    scratch.write("given.png", std::string());
    ASSERT_EQ(::link(scratch.path("given.png").c_str(), scratch.path("held.png").c_str()), 0);
    const CommandResult result = runDraw3d({"thumbnail", "design.txt", "given.png"}, scratch.folder());
    ASSERT_EQ(result.status, 0) << result.err;
    const DrawBuffer held = readPngForTest(scratch.path("held.png"));
    EXPECT_EQ(held.getWidth(), 256);
    EXPECT_EQ((std::vector<std::string>{"design.txt", "given.png", "held.png"}), scratch.names());
}
#endif
