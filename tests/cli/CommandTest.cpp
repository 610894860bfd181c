/*
 * Tests the draw3d command from the outside: designs built in memory or written as text go into a
 * scratch folder, runDraw3d runs one command there, and the test checks its status, its messages
 * and the picture or file it made. Pictures are compared with stored golden images, with each
 * other, or by a few chosen pixels where an exact picture would tie the test to too much. Other
 * tests pin the wording of errors and warnings, the sizes and resolution of pictures, and
 * conversion between formats. The DST and EXP builders at the top supply the binary designs, and
 * several tests share the same golden DST, so a change to it alters the pictures as well as the
 * counts that info reports.
 */
#include "io/Design.h"
#include "io/DesignBytes.h"
#include "platform/GColor.h"
#include "support/CommandRunner.h"
#include "support/GoldenImage.h"
#include "support/PngChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace draw3d;

namespace {

using Record = DstBytes::Record;

// A small design with every DST record kind: satin, a run of jumps that the
// machine trims, a colour change, running stitch and a sequin run.
std::vector<unsigned char> goldenDst()
{
    DstBytes dst("GOLDEN", 60, 1);
    // Fourteen stitches, each 3 units on and alternately 40 up and 40 down. The seven pairs cancel
    // in y, so the satin ends at x 42 on the line it began on.
    for (int i = 0; i < 14; ++i) {
        dst.add(3, i % 2 == 0 ? 40 : -40);
    }
    // Three jumps in a row, which the reader is to treat as a trimmed thread; with the later jump
    // before the sequins they make the four jumps that info counts.
    dst.add(20, 10, Record::Jump).add(20, 10, Record::Jump).add(20, 0, Record::Jump);
    dst.add(0, 0, Record::ColourChange);
    // Four steps of two stitches in y and two in x: 16 running stitches that climb 120 units and
    // move on by 120.
    for (int i = 0; i < 4; ++i) {
        dst.add(0, 15).add(0, 15);
        dst.add(15, 0).add(15, 0);
    }
    // The first SequinMode record switches the mode on and the second, after the loop, switches it
    // off; info reports them as seqstart and seqend.
    dst.add(-60, 50, Record::Jump).add(0, 0, Record::SequinMode);
    for (int i = 0; i < 4; ++i) {
        // Between the two mode records a jump means a dropped sequin, so these four count as drops
        // and not as jumps.
        dst.add(-25, 0, Record::Jump);
    }
    // A last ordinary stitch after the sequins shows that sewing goes on once the mode is off.
    dst.add(0, 0, Record::SequinMode).add(-5, -5).end();
    return dst.bytes;
}

// A zigzag triangle, a jump and a trim, a colour change and a running stitch.
std::vector<unsigned char> goldenExp()
{
    ExpBytes exp;
    for (int i = 0; i < 20; ++i) {
        // The swing narrows from 60 units to 3: the first steps are 60, -57, 54 and -51, and the
        // twentieth is -3. This draws the triangle while x moves on by 80.
        exp.stitch(4, i % 2 == 0 ? 60 - 3 * i : -(60 - 3 * i));
    }
    exp.jump(30, 20).trim().colourChange();
    for (int i = 0; i < 8; ++i) {
        exp.stitch(-12, 6);
    }
    exp.command(0x02, -10, -10);
    return exp.bytes;
}

// Sewn thread, chain stitch and sequins of several shapes, as hand-written text.
const char* const kGoldenText = R"(# sequins of the built-in shapes along a sewn line
units=10
0 0
60 0
60 6
0 6 chain data=3
0 30 jump
0 30 trim
10 30
10 30 seqstart
10 30 drop sx=9 sy=9 shape=round
40 30 drop shape=star
70 30 drop shape=heart sx=11 sy=9
100 30 drop shape=teardrop angle=30 sx=12 sy=6 prop=0
130 30 drop shape=flower
130 30 seqend
140 60 color color=2
140 60
100 60
100 70
)";

// Everything after the named files is what the command left behind.
std::vector<std::string> leftBehind(const ScratchFolder& scratch, const std::vector<std::string>& inputs)
{
    // Names are compared exactly and kept in the order names() gives them. With an empty input
    // list everything in the folder counts as left behind.
    std::vector<std::string> extra;
    for (const std::string& name : scratch.names()) {
        bool isInput = false;
        for (const std::string& input : inputs) {
            isInput = isInput || name == input;
        }
        if (!isInput) {
            extra.push_back(name);
        }
    }
    return extra;
}

// Runs one command on one input in a folder of its own and returns the decoded picture, which
// outlives the folder because it is held in memory. Standard error must be empty, so a design that
// draws correctly but gives a warning fails too. The checks are EXPECTs, since ASSERT cannot be
// used in a function that returns a value.
DrawBuffer renderedPicture(const std::vector<std::string>& arguments, const std::string& input,
                           const std::vector<unsigned char>& bytes, const std::string& picture)
{
    ScratchFolder scratch;
    scratch.write(input, bytes);
    const CommandResult result = runDraw3d(arguments, scratch.folder());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return readPngForTest(scratch.path(picture));
}

TEST(Command, DrawsEachInputFormatAsTheReviewedPicture)
{
    // One input, the command that draws it and the name of the stored picture to compare with. The
    // arguments must name the same file as the input field, because the bytes are written under
    // that name.
    struct Case {
        const char* golden;
        const char* input;
        std::vector<unsigned char> bytes;
        std::vector<std::string> arguments;
    };
    const std::string text = kGoldenText;
    // The golden DST is used twice, through the default entry and through the cdc entry, each with
    // its own stored picture, as the two entries do not have to agree pixel for pixel.
    const Case cases[] = {
        {"command_dst", "design.dst", goldenDst(), {"render", "design.dst", "--width", "160"}},
        {"command_exp", "design.exp", goldenExp(), {"render", "design.exp", "--width", "160"}},
        {"command_txt", "design.txt", std::vector<unsigned char>(text.begin(), text.end()),
         {"render", "design.txt", "--size", "200x80"}},
        {"command_dst_cdc", "design.dst", goldenDst(), {"render", "design.dst", "--entry", "cdc"}},
    };
    for (const Case& c : cases) {
        // Every input here is called design.something, so the command names each picture
        // design.png.
        EXPECT_TRUE(matchesGolden(renderedPicture(c.arguments, c.input, c.bytes, "design.png"), c.golden));
    }
}

// The renderer's own pixels: at this width the demo's thread is thickened,
// which by default would be supersampled.
TEST(Command, TheDemoIsTheReviewedPicture)
{
    ScratchFolder scratch;
    const CommandResult result = runDraw3d({"demo", "--width", "320", "--supersample", "1"}, scratch.folder());
    ASSERT_EQ(result.status, 0) << result.err;
    // Without -o the demo writes demo.png into the current folder, and nothing else.
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"demo.png"});
    EXPECT_TRUE(matchesGolden(readPngForTest(scratch.path("demo.png")), "command_demo"));
}

// Where the thread is wide enough on its own, auto supersampling draws once
// (no partly covered pixel on a transparent ground), while the realistic look
// still draws twice over for smooth edges.
TEST(Command, RealisticLookSmoothsEdgesWhereAutoNeedsNoSupersampling)
{
    const struct {
        // The transparent ground matters in both cases: on an opaque one every pixel would have
        // alpha 255 and nothing could be counted. The shadow is switched off in the realistic case
        // because its own half-transparent pixels would be counted as smooth edges.
        std::vector<std::string> arguments;
        bool partlyCovered;
    } cases[] = {
        {{"demo", "--scale", "12", "--background", "none", "--supersample", "auto"}, false},
        {{"demo", "--scale", "12", "--background", "none", "--look", "realistic", "--shadow-opacity", "0"}, true},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        const CommandResult result = runDraw3d(c.arguments, scratch.folder());
        ASSERT_EQ(result.status, 0) << result.err;
        const DrawBuffer picture = readPngForTest(scratch.path("demo.png"));
        int partial = 0;
        for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
            const int alpha = picture.getPixels()[i].alpha;
            // Adds 1 for a pixel that is neither empty nor fully covered.
            partial += alpha != 0 && alpha != 255;
        }
        // 1000 pixels is a wide threshold, not an exact count: the plain case must stay at or
        // below it and the realistic one must pass it.
        EXPECT_EQ(partial > 1000, c.partlyCovered) << partial;
    }
}

// By default a picture is supersampled exactly when its thread, thinner on
// screen than --min-thread-px, would be thickened; otherwise it is the
// renderer's own picture, as with --supersample 1. At 10 px/mm a unit is a
// pixel, so the thread width is its width on screen.
TEST(Command, AutoSupersamplingIsTheDefaultExactlyWhereThreadIsThickened)
{
    const struct {
        std::vector<std::string> options;
        // Whether the thread is below the minimum width on screen. The first two rows place the
        // default minimum between 1.9 and 2.1 pixels; later rows move it with --min-thread-px, so
        // 1.9 is wide enough for a minimum of 1 and 2.9 is too thin for a minimum of 3.
        bool thickened;
    } cases[] = {
        {{"--thread-width", "1.9"}, true},
        {{"--thread-width", "2.1"}, false},
        {{"--thread-width", "1.9", "--min-thread-px", "1"}, false},
        {{"--thread-width", "2.9", "--min-thread-px", "3"}, true},
        {{"--thread-width", "5"}, false},
        {{"--thread-width", "1.9", "--entry", "cdc"}, true},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        // units=10 means ten units to a millimetre, so at --scale 10 one unit is one pixel. The
        // outline and the slanting lines inside it give edges in several directions, where
        // supersampling shows.
        scratch.write("z.txt", std::string("units=10\n0 0\n300 0\n300 120\n0 120\n0 10\n290 20\n10 110\n"));
        DrawBuffer pictures[2] = {DrawBuffer(0, 0), DrawBuffer(0, 0)};
        // The first round leaves the choice to the default, the second forces --supersample 1, the
        // renderer's own picture.
        for (int own = 0; own < 2; ++own) {
            std::vector<std::string> arguments = {"render", "z.txt", "-o", "z.png", "--scale", "10"};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            if (own == 1) {
                arguments.insert(arguments.end(), {"--supersample", "1"});
            }
            const CommandResult result = runDraw3d(arguments, scratch.folder());
            ASSERT_EQ(result.status, 0) << result.err;
            pictures[own] = readPngForTest(scratch.path("z.png"));
        }
        // std::equal below reads as many pixels from the second picture as the first one has, so
        // the counts must agree before it runs.
        ASSERT_EQ(pictures[0].pixelCount(), pictures[1].pixelCount());
        // The pixel type is compared field by field through the lambda, since it is the four
        // channels that have to match.
        const bool same = std::equal(pictures[0].getPixels(), pictures[0].getPixels() + pictures[0].pixelCount(),
                                     pictures[1].getPixels(), [](const _DRAWRGBAQUAD& a, const _DRAWRGBAQUAD& b) {
                                         return a.blue == b.blue && a.green == b.green && a.red == b.red &&
                                                a.alpha == b.alpha;
                                     });
        // Equal pictures mean that the default did not supersample. options[1] is the thread
        // width, printed to tell the rows apart.
        EXPECT_EQ(same, !c.thickened) << c.options[1];
    }
}

// The realistic look through the command: supersampled, on linen, with a
// shadow; and on a transparent ground, the shadow partly transparent.
TEST(Command, TheRealisticDemoIsTheReviewedPicture)
{
    // Both cases leave the supersampling, cloth and shadow to the look's own defaults, so a change
    // to one of those defaults shows up here as a changed picture.
    const struct {
        std::vector<std::string> arguments;
        const char* golden;
    } cases[] = {
        {{"demo", "--width", "320", "--look", "realistic"}, "command_demo_realistic"},
        {{"demo", "--width", "320", "--look", "realistic", "--background", "none"}, "command_demo_transparent"},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        const CommandResult result = runDraw3d(c.arguments, scratch.folder());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(matchesGolden(readPngForTest(scratch.path("demo.png")), c.golden));
    }
}

// A round sequin in the realistic look is a filled disc that shows at a
// thumbnail's scale and close up; the renderer's own is a ring of dots.
TEST(Command, RealisticSequinsAreFilledDiscsAtEveryScale)
{
    // The first sequin of the example: centre (40, 0), radius 22 units.
    const struct {
        const char* what;
        std::vector<std::string> frame;
        // Where the sequin falls in the picture, in pixels. For the thumbnail 500 units fill 128
        // pixels, 0.256 each: the centre is at (40 + 60) * 0.256 = 25.6 across and 60 * 0.256 =
        // 15.36 down, and the radius is 22 * 0.256 = 5.63. At 40 px/mm a unit is 4 pixels, so (40
        // - 18) * 4 = 88, and the radius is 88 as well. A change to a view means working these out
        // again.
        double centreX, centreY, radius;
    } scales[] = {
        {"a thumbnail", {"--view", "-60,-60,440,60", "--width", "128"}, 25.6, 15.36, 5.63},
        {"40 px/mm", {"--view", "18,-22,62,22", "--scale", "40"}, 88.0, 88.0, 88.0},
    };
    for (const auto& scale : scales) {
        // Both looks are drawn at each scale, so the test shows a difference between them and not
        // just that the realistic one passes.
        for (const bool realistic : {false, true}) {
            ScratchFolder scratch;
            std::vector<std::string> arguments = {"render", std::string(DRAW3D_EXAMPLE_DESIGNS) + "/sequins.txt",
                                                  "-o", "out.png", "--background", "#ffffff"};
            arguments.insert(arguments.end(), scale.frame.begin(), scale.frame.end());
            if (realistic) {
                arguments.insert(arguments.end(), {"--look", "realistic"});
            }
            const CommandResult result = runDraw3d(arguments, scratch.folder());
            ASSERT_EQ(result.status, 0) << result.err;
            const DrawBuffer picture = readPngForTest(scratch.path("out.png"));
            // Between the hole and the rim: how much of it is not the white ground.
            int inside = 0;
            int coloured = 0;
            for (int y = 0; y < picture.getHeight(); ++y) {
                for (int x = 0; x < picture.getWidth(); ++x) {
                    // Distance from the sequin's centre as a fraction of its radius, which lets
                    // one pair of limits serve both scales.
                    const double d = std::hypot(x - scale.centreX, y - scale.centreY) / scale.radius;
                    // Skips the hole in the middle and the rim with its blended edge, where a
                    // filled disc and a ring of dots would be hard to tell apart.
                    if (d < 0.3 || d > 0.8) {
                        continue;
                    }
                    // Pixels are stored row by row; the cast makes the multiplication run in
                    // size_t instead of int.
                    const _DRAWRGBAQUAD p = picture.getPixels()[static_cast<std::size_t>(y) * picture.getWidth() + x];
                    ++inside;
                    // The ground is white, 255 in each channel, so one channel below 200 is enough
                    // to call the pixel coloured.
                    coloured += std::min({p.red, p.green, p.blue}) < 200;
                }
            }
            // Guards the division below: if the ring missed the picture, the share would be zero
            // divided by zero.
            ASSERT_GT(inside, 0) << scale.what;
            // A share rather than a count, because the ring holds some dozens of pixels in the
            // thumbnail and thousands close up.
            const double share = static_cast<double>(coloured) / inside;
            if (realistic) {
                EXPECT_GT(share, 0.9) << scale.what;
            } else {
                EXPECT_LT(share, 0.3) << scale.what;
            }
        }
    }
}

TEST(Command, BadInputGivesOneLineNamingTheFileAndLeavesNoPicture)
{
    struct Case {
        const char* what;
        // Name and content of each input. The bytes are kept so that the test can check afterwards
        // that the command did not touch them.
        std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    auto text = [](const std::string& t) { return std::vector<unsigned char>(t.begin(), t.end()); };
    std::vector<unsigned char> shortDst = DstBytes().bytes;
    // A builder with no records yields just the 512-byte header; cutting it to 100 bytes gives the
    // "at byte 100" of the message.
    shortDst.resize(100);
    // Two whole records of 3 bytes after the 512-byte header end at 518; the two loose bytes then
    // begin a third record that is never completed. Hence "at byte 518" in the message.
    const std::vector<unsigned char> cutDst = DstBytes().add(5, 5).add(5, 5).raw({0x01, 0x02}).bytes;
    const Case cases[] = {
        {"a missing file", {}, {"render", "gone.dst"}, 1,
         "draw3d: gone.dst: cannot open: No such file or directory\n"},
        {"a folder", {}, {"render", "."}, 1, "draw3d: .: is a folder, not a design file\n"},
        {"a DST too short for its header", {{"short.dst", shortDst}}, {"render", "short.dst"}, 1,
         "draw3d: short.dst: read as DST: too short to hold the 512-byte DST header (at byte 100)\n"},
        {"a DST without records", {{"empty.dst", DstBytes().bytes}}, {"render", "empty.dst"}, 1,
         "draw3d: empty.dst: read as DST: no stitch records after the header (at byte 512)\n"},
        {"an EXP without records", {{"empty.exp", {}}}, {"render", "empty.exp"}, 1,
         "draw3d: empty.exp: read as EXP: no stitch records (at byte 0)\n"},
        {"an EXP with an unknown command", {{"odd.exp", ExpBytes().command(0x40, 0, 0).stitch(1, 1).bytes}},
         {"render", "odd.exp"}, 1, "draw3d: odd.exp: read as EXP: unknown command 80 40 (at byte 0)\n"},
        {"a text line that does not parse", {{"bad.txt", text("# x y\n\n2 2 sideways\n")}}, {"render", "bad.txt"},
         1, "draw3d: bad.txt:3: read as TXT: unknown stitch kind 'sideways'\n"},
        {"a coordinate out of range", {{"far.txt", text("40000 0\n0 0\n")}}, {"render", "far.txt"}, 1,
         "draw3d: far.txt:1: read as TXT: x 40000 is out of range -32768..32767\n"},
        {"a bad record under --strict", {{"odd.exp", ExpBytes().stitch(1, 1).command(0x40, 0, 0).bytes}},
         {"render", "--strict", "odd.exp"}, 1,
         "draw3d: odd.exp: failed under --strict: unknown command 80 40 at byte 2; the rest is ignored\n"},
        {"a text without stitches", {{"none.txt", text("# nothing\n")}}, {"render", "none.txt"}, 1,
         "draw3d: none.txt: read as TXT: no stitches in the text\n"},
        {"a cut-short DST under --strict", {{"cut.dst", cutDst}}, {"render", "--strict", "cut.dst"}, 1,
         "draw3d: cut.dst: failed under --strict: ends inside a record at byte 518; the rest is ignored\n"},
        {"an empty CSV names no line", {{"empty.csv", {}}}, {"render", "empty.csv"}, 1,
         "draw3d: empty.csv: read as CSV: no stitch-list entries\n"},
        {"a picture too large to hold", {{"wide.txt", text("units=10\n0 0\n30000 10\n")}},
         {"render", "wide.txt", "--scale", "100"}, 1,
         "draw3d: wide.txt: the picture would be 300050x150 pixels, more than can be held (at most 65,535 a "
         "side and 268,435,456 pixels in all)\n"},
        {"a device-context buffer too large to hold", {{"wide.txt", text("0 0\n30000 10\n")}},
         {"render", "wide.txt", "--entry", "cdc", "--view", "0,0,10,10", "--size", "100x100"}, 1,
         "draw3d: wide.txt: the device-context entry's buffer over the whole design would be 300000x100 pixels, more "
         "than can be held (at most 65,535 a side and 268,435,456 pixels in all)\n"},
        {"--scale without units", {{"plain.txt", text("0 0\n10 10\n")}}, {"render", "plain.txt", "--scale", "4"}, 1,
         "draw3d: plain.txt: --scale needs the design's units, which the file does not give\n"},
        {"the device-context entry on a flat design", {{"flat.txt", text("0 0\n50 0\n")}},
         {"render", "flat.txt", "--entry", "cdc"}, 1,
         "draw3d: flat.txt: the design has no width or no height, and the device-context entry draws over exactly "
         "its extent\n"},
        {"a folder that is not there", {{"a.txt", text("0 0\n9 9\n")}}, {"render", "a.txt", "-o", "no/such/a.png"},
         1, "draw3d: no/such/a.png: cannot create a file in the folder: No such file or directory\n"},
        {"a picture that would replace its input", {{"a.png", text("0 0\n9 9\n")}},
         {"render", "--format", "txt", "a.png"}, 1,
         "draw3d: a.png: not rendered: the picture a.png would replace the input a.png\n"},
        {"a text that would replace its input", {{"a.txt", text("0 0\n9 9\n")}}, {"convert", "a.txt", "./a.txt"}, 1,
         "draw3d: a.txt: not converted: ./a.txt is the input itself\n"},
        {"a design wider than PES reaches", {{"wide.txt", text("units=10\n-32000 0\n32000 0\n")}},
         {"convert", "wide.txt", "wide.pes"}, 1,
         "draw3d: wide.txt: not converted to PES: the design reaches 32000 tenths of a millimetre from the origin, "
         "beyond the format's 16383\n"},
        {"sequins in a format without them, under --strict",
         {{"s.txt", text("0 0\n10 0 seqstart\n20 0 drop\n30 0 seqend\n")}}, {"convert", "--strict", "s.txt", "s.exp"},
         1, "draw3d: s.exp: failed under --strict: EXP holds no sequins: each sequin is written as a stitch where it "
            "drops\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        std::vector<std::string> inputs;
        for (const auto& [name, bytes] : c.files) {
            scratch.write(name, bytes);
            inputs.push_back(name);
        }
        const CommandResult result = runDraw3d(c.arguments, scratch.folder());
        EXPECT_EQ(result.status, c.status) << c.what;
        // The whole of standard error is compared, so a second line or a repeated message fails
        // the case.
        EXPECT_EQ(result.err, c.message) << c.what;
        // Checks for a partly written picture, a temporary file or a folder made on the way,
        // whatever its name.
        EXPECT_EQ(leftBehind(scratch, inputs), std::vector<std::string>()) << c.what;
        for (const auto& [name, bytes] : c.files) {
            // Matters most for the cases in which the output would be the input itself: the
            // refusal has to come before anything is opened for writing.
            EXPECT_EQ(readBytes(scratch.path(name)), bytes) << c.what << ": the input is untouched";
        }
    }
}

TEST(Command, AnUnknownFormatIsNamed)
{
    ScratchFolder scratch;
    scratch.write("notes.xyz", std::string("hello"));
    const CommandResult result = runDraw3d({"render", "notes.xyz"}, scratch.folder());
    EXPECT_EQ(result.status, 1);
    // Only the start is compared, since the message goes on with the known formats and that list
    // may change.
    EXPECT_EQ(result.err.rfind("draw3d: notes.xyz: unknown format: neither its content nor its extension says ", 0),
              0u)
        << result.err;
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"notes.xyz"});
}

TEST(Command, ACutShortFileIsDrawnAsFarAsItGoesWithOneWarning)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* warning;
    };
    // The offsets follow from the record sizes. A DST record has 3 bytes after a 512-byte header,
    // so two stitches end at 518; an EXP stitch has 2 bytes and no header, so two end at 4. In
    // open.dst the records are whole and only the end record is lacking. In odd.exp the stitch
    // after the unknown command is not read, as the rest is ignored.
    const Case cases[] = {
        {"cut.dst", DstBytes().add(40, 0).add(0, 40).raw({0x01, 0x02}).bytes,
         "draw3d: cut.dst: warning: ends inside a record at byte 518; the rest is ignored\n"},
        {"open.dst", DstBytes().add(40, 0).add(0, 40).bytes,
         "draw3d: open.dst: warning: no end record before the end of the file at byte 518\n"},
        {"cut.exp", ExpBytes().stitch(40, 0).stitch(0, 40).raw({0x80, 0x01, 0x00}).bytes,
         "draw3d: cut.exp: warning: ends inside a record at byte 4; the rest is ignored\n"},
        {"odd.exp", ExpBytes().stitch(40, 0).stitch(0, 40).command(0x40, 0, 0).stitch(9, 9).bytes,
         "draw3d: odd.exp: warning: unknown command 80 40 at byte 4; the rest is ignored\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        scratch.write(c.name, c.bytes);
        // Without --strict the damage is only a warning: the status stays 0 and the stitches
        // before it are drawn.
        const CommandResult result = runDraw3d({"render", c.name, "-o", "out.png"}, scratch.folder());
        EXPECT_EQ(result.status, 0) << c.name;
        // Equality with the one warning also proves that the same damage is not reported twice.
        EXPECT_EQ(result.err, c.warning);
        EXPECT_TRUE(fileExists(scratch.path("out.png"))) << c.name;
    }
}

TEST(Command, BytesThatMayNotBeADstWarnAndFailUnderStrict)
{
    ScratchFolder scratch;
    // The size of a DST header and ten records of 3 bytes, so the length gives no reason for a
    // complaint.
    std::vector<unsigned char> noise(512 + 30);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        // A fixed formula instead of a random source, so each run sees the same bytes: the first
        // is 13 and the second 151, from 7932 modulo 251.
        noise[i] = static_cast<unsigned char>((i * 7919 + 13) % 251);
    }
    scratch.write("noise.dst", noise);
    const std::string warning =
        "noise.dst: warning: the header has none of the labels of a DST header (LA:, ST:, CO: ...); this may not be "
        "a DST file\n";
    const CommandResult plain = runDraw3d({"info", "noise.dst"}, scratch.folder());
    EXPECT_EQ(plain.status, 0);
    // Only the first warning is pinned; the noise after the header may give rise to others, whose
    // text does not matter here.
    EXPECT_EQ(plain.err.rfind("draw3d: " + warning, 0), 0u) << plain.err;
    const CommandResult strict = runDraw3d({"render", "noise.dst", "--strict"}, scratch.folder());
    EXPECT_EQ(strict.status, 1);
    // Under --strict the same finding becomes the error, and the listing below shows that no
    // picture was written.
    EXPECT_NE(strict.err.find("noise.dst: failed under --strict: the header has none"), std::string::npos)
        << strict.err;
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"noise.dst"});
}

TEST(Command, SettingsThatMakeNoSenseAreUsageErrors)
{
    struct Case {
        std::vector<std::string> arguments;
        // The part between "draw3d: " and the hint to try --help; the loop adds both.
        std::string message;
    };
    // The cases run from single values that cannot be read, through options that exclude one
    // another, to options that the chosen command does not take and a command line with nothing on
    // it. The messages quote the value as it was typed, so a new case should do the same.
    const Case cases[] = {
        {{"render", "a.txt", "--size", "0x10"},
         "--size: '0x10' is not a size WxH in positive whole pixels, such as 800x600"},
        {{"render", "a.txt", "--size", "-5x5"},
         "--size: '-5x5' is not a size WxH in positive whole pixels, such as 800x600"},
        {{"render", "a.txt", "--size", "wide"},
         "--size: 'wide' is not a size WxH in positive whole pixels, such as 800x600"},
        {{"render", "a.txt", "--width", "0"}, "--width: '0' is not a positive whole number"},
        {{"render", "a.txt", "-j", "99999999999"}, "-j: '99999999999' is too large: at most 1,024 jobs"},
        {{"render", "a.txt", "--jobs=2000"}, "--jobs: '2000' is too large: at most 1,024 jobs"},
        {{"render", "a.txt", "-j", "0"}, "-j: '0' is not a positive whole number"},
        {{"render", "a.txt", "--width=1e3"}, "--width: '1e3' is not a positive whole number"},
        {{"render", "a.txt", "--scale", "-2"}, "--scale: '-2' is not a positive number"},
        {{"render", "a.txt", "--scale", "nan"}, "--scale: 'nan' is not a positive number"},
        {{"render", "a.txt", "--view", "0,0,0,10"},
         "--view: '0,0,0,10' is empty: X1 must be above X0 and Y1 above Y0"},
        {{"render", "a.txt", "--view", "-1e308,0,1e308,1"},
         "--view: '-1e308,0,1e308,1' is wider than a number can measure"},
        {{"render", "a.txt", "--view", "0,0,10"}, "--view: '0,0,10' is not four numbers X0,Y0,X1,Y1"},
        {{"render", "a.txt", "--view", "a,b,c,d"}, "--view: 'a,b,c,d' is not four numbers X0,Y0,X1,Y1"},
        {{"render", "a.txt", "--width", "10", "--scale", "2"}, "give one of --size, --width, --height, --fit and --scale, once"},
        {{"render", "a.txt", "--thread-width", "0"}, "--thread-width: '0' is not a positive number"},
        {{"render", "a.txt", "--background", "blu"},
         "--background: 'blu' is not a colour: #rgb, #rrggbb, #rrggbbaa, a colour name or none"},
        {{"render", "a.txt", "--mask-color", "#11223344"},
         "--mask-color: '#11223344' is not a colour: #rgb, #rrggbb or a colour name"},
        {{"render", "a.txt", "--entry", "gdi"}, "--entry: 'gdi' is not build or cdc"},
        {{"render", "a.txt", "--entry", "cdc", "--mask"},
         "--mask, --ghost, --mask-color and --ghost-color need --entry build"},
        {{"render", "a.txt", "--palette", "#12"},
         "--palette: '#12' is neither a palette file nor a list of colours: not a colour: '#12' (expected #rgb, #rrggbb or a colour name)"},
        {{"render", "a.txt", "--palette", "threads.txt"}, "--palette: threads.txt: no such file, and not a colour"},
        {{"render", "a.txt", "--palette", "red,blu"},
         "--palette: 'red,blu' is neither a palette file nor a list of colours: not a colour: 'blu' (expected #rgb, "
         "#rrggbb or a colour name)"},
        {{"render", "a.txt", "-o", "b.txt", "--format", "txt", "-", "-"}, "standard input (-) can be read only once"},
        {{"render", "a.txt", "--size"}, "--size needs a value"},
        {{"render", "a.txt", "--strict=yes"}, "--strict takes no value"},
        {{"render", "a.txt", "--colour", "1"}, "unknown option --colour"},
        {{"render"}, "render: no design file given"},
        {{"info", "a.txt", "--size", "9x9"}, "info: --size does not apply"},
        {{"convert", "a.txt"}, "convert: expected an input design and an output file: .txt, .dst, .exp, .jef, .pes or -"},
        {{"convert", "a.txt", "a.png"}, "convert: the output must be a .txt, .dst, .exp, .jef or .pes file or - (standard output), not a.png"},
        {{"paint", "a.txt"},
         "unknown command 'paint' (commands: render, demo, shapes, info, convert, thumbnail, animate)"},
        {{"render", "a.txt", "--until", "-1"}, "--until: '-1' is not a whole number of stitch records, 0 or more, or all"},
        {{"render", "a.txt", "--until-block", "0"},
         "--until-block: '0' is not a positive whole number of colour blocks, or all"},
        {{"render", "a.txt", "--until", "3", "--until-block", "1"}, "give one of --until and --until-block"},
        {{"render", "a.txt", "--until", "3", "--entry", "cdc"}, "--until and --until-block need --entry build"},
        {{"animate", "a.txt", "--frames", "0"}, "--frames: '0' is not a number of frames from 1 to 100000"},
        {{"animate", "a.txt", "--fps", "0"}, "--fps: '0' is not a number above 0, up to 1000"},
        {{"animate", "a.txt", "--fps", "10", "--duration", "3"}, "give one of --fps and --duration"},
        {{"animate", "a.txt", "--pause-at-colour", "-1"}, "--pause-at-colour: '-1' is not a number of seconds from 0 to 3600"},
        {{"animate", "a.txt", "-o", "a.gif"}, "-o a.gif: name the animation .webp, .png or .apng, or give --output-format"},
        {{"animate", "a.txt", "-o", "a.mp4"}, "animate: this draw3d was built without MP4 video (FFmpeg's libraries)"},
        {{"animate", "a.txt", "--until", "3"}, "animate: --until does not apply"},
        {{"animate", "a.txt", "--entry", "cdc"}, "animate: the frames need --entry build"},
        {{"animate", "a.txt", "b.txt"}, "animate: expected one input design"},
        {{}, "no command given"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        // A valid design exists under the name used in these commands, so a missing or unreadable
        // a.txt cannot be what causes the failure.
        scratch.write("a.txt", std::string("0 0\n10 10\n"));
        const CommandResult result = runDraw3d(c.arguments, scratch.folder());
        // 2 marks a command line that makes no sense, as against 1 for a design that could not be
        // processed.
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.err, "draw3d: " + c.message + "\ntry 'draw3d --help'\n");
        // The settings are refused before drawing starts, so not even a picture of the valid
        // design may appear.
        EXPECT_EQ(scratch.names(), std::vector<std::string>{"a.txt"}) << c.message;
    }
}

TEST(Command, AFailedDesignKeepsTheOlderPictureAndTheBatchGoesOn)
{
    ScratchFolder scratch;
    scratch.write("good.txt", std::string("0 0\n30 30\n"));
    scratch.write("bad.txt", std::string("nope\n0 0\n"));
    const std::vector<unsigned char> older = {'o', 'l', 'd'};
    // Stands for the result of an earlier run. A command that emptied or removed the old picture
    // before reading the design would lose it here.
    scratch.write("bad.png", older);
    const CommandResult result = runDraw3d({"render", "good.txt", "bad.txt", "-j", "2"}, scratch.folder());
    // One failure is enough to make the whole batch return 1, although the other design was drawn.
    EXPECT_EQ(result.status, 1);
    // The error comes first and the summary last, also with two jobs at work.
    EXPECT_EQ(result.err, "draw3d: bad.txt:1: read as TXT: expected x and y\ndraw3d: 1 of 2 designs rendered, 1 failed\n");
    EXPECT_EQ(readBytes(scratch.path("bad.png")), older);
    // good.png is there although its neighbour failed, and no temporary file of the failed design
    // remains.
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"bad.png", "bad.txt", "good.png", "good.txt"}));
}

TEST(Command, SeveralDesignsRenderInParallelAsTheyDoOneByOne)
{
    ScratchFolder scratch;
    std::vector<std::string> arguments = {"render"};
    for (int i = 0; i < 6; ++i) {
        DstBytes dst;
        for (int k = 0; k < 30; ++k) {
            // The step grows with i, so d0 is 90 units long and d5 is 240. Different designs make
            // a mix-up of pictures between jobs visible.
            dst.add(3 + i, k % 2 == 0 ? 50 : -50);
        }
        const std::string name = "d" + std::to_string(i) + ".dst";
        scratch.write(name, dst.end().bytes);
        arguments.push_back(name);
    }
    std::vector<std::string> serial = arguments;
    // The variation is switched on with a fixed seed because it is what threads could disturb: if
    // the designs shared one stream of random numbers, the order in which jobs ran would change
    // the pictures.
    serial.insert(serial.end(), {"-o", "serial", "-j", "1", "--random-variation", "--seed", "7"});
    std::vector<std::string> parallel = arguments;
    parallel.insert(parallel.end(), {"-o", "parallel", "-j", "6", "--random-variation", "--seed", "7"});
    const CommandResult one = runDraw3d(serial, scratch.folder());
    const CommandResult many = runDraw3d(parallel, scratch.folder());
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(many.err, "draw3d: 6 of 6 designs rendered\n");
    for (int i = 0; i < 6; ++i) {
        const std::string name = "/d" + std::to_string(i) + ".png";
        // Compares files that differ only in how many jobs made them, byte for byte.
        EXPECT_EQ(readBytes(scratch.path("serial" + name)), readBytes(scratch.path("parallel" + name))) << name;
    }
}

TEST(Command, PicturesAreNamedAfterTheirInputs)
{
    ScratchFolder scratch;
    const std::string line = "0 0\n20 20\n";
    scratch.write("star.txt", line);
    // Shares its stem with star.txt, so both pictures would be star.png if the extension were
    // dropped.
    scratch.write("star.exp", ExpBytes().stitch(20, 20).bytes);
    scratch.write("moon.txt", line);
    ASSERT_EQ(runDraw3d({"render", "moon.txt"}, scratch.folder()).status, 0);
    EXPECT_TRUE(fileExists(scratch.path("moon.png")));
    // With several designs -o names a folder, which is made here. The two stars keep their
    // extensions to stay apart, while moon.txt has no rival and becomes plain moon.png.
    ASSERT_EQ(runDraw3d({"render", "star.txt", "star.exp", "moon.txt", "-o", "pictures"}, scratch.folder()).status, 0);
    EXPECT_TRUE(fileExists(scratch.path("pictures/star.txt.png")));
    EXPECT_TRUE(fileExists(scratch.path("pictures/star.exp.png")));
    EXPECT_TRUE(fileExists(scratch.path("pictures/moon.png")));
    // Depends on the run above having made the folder: with a single design, a name without an
    // extension is taken as a folder only if that folder exists.
    ASSERT_EQ(runDraw3d({"render", "moon.txt", "-o", "pictures"}, scratch.folder()).status, 0)
        << "one input and -o naming a folder puts the picture in it";
}

// What the size test needs to know of a PNG. The zeros and false remain when the file could not be
// found.
struct PngFacts {
    int width = 0;
    int height = 0;
    // Whether the PNG states its resolution; the two numbers below then give pixels per metre in
    // each direction.
    bool physical = false;
    unsigned long xPerMetre = 0;
    unsigned long yPerMetre = 0;
};

PngFacts pngFacts(const std::string& path)
{
    PngFacts facts;
    if (!fileExists(path)) {
        // ADD_FAILURE records the failure without leaving the function, which has to return a
        // value; the caller then sees zeros.
        ADD_FAILURE() << "no " << path;
        return facts;
    }
    const PngChunks chunks = readPngChunks(readBytes(path));
    facts.width = static_cast<int>(chunks.width);
    facts.height = static_cast<int>(chunks.height);
    facts.physical = chunks.physical;
    facts.xPerMetre = chunks.xPerMetre;
    facts.yPerMetre = chunks.yPerMetre;
    return facts;
}

TEST(Command, SizeOptionsAndThePhysicalSize)
{
    ScratchFolder scratch;
    // 200 x 100 units of sewn thread; the view grows by half the 5-unit thread
    // on every side, and the picture by the margin (a hundredth of its longer
    // side), unless a view is given.
    scratch.write("box.dst", DstBytes().add(0, 0).add(100, 0).add(100, 0).add(0, -100).end().bytes);
    // The same kind of shape as text without a units line. The command cannot know its real size,
    // so the last case expects no resolution in the PNG.
    scratch.write("box.txt", std::string("0 0\n200 0\n200 100\n"));
    struct Case {
        std::vector<std::string> arguments;
        int width;
        int height;
        bool physical;
        unsigned long xPerMetre;
    };
    // At --scale 20 a unit is 2 pixels: 205 by 105 units with the thread make 410x210, and a
    // margin of 4 on each side gives 418x218. With --width 426 the margin is 4 as well, so 418
    // pixels cover 20.5 mm, which is 20390 per metre. By default 1024 less two margins of 10
    // leaves 1004 pixels over 20.5 mm, hence 48976. With a view of 400 units, 1024 pixels cover 40
    // mm: 25600 per metre and no margin.
    const Case cases[] = {
        {{"render", "box.dst"}, 1024, 534, true, 48976},
        {{"render", "box.dst", "--width", "426"}, 426, 222, true, 20390},
        {{"render", "box.dst", "--scale", "20"}, 418, 218, true, 20000},
        {{"render", "box.dst", "--scale", "20", "--margin", "0"}, 410, 210, true, 20000},
        {{"render", "box.dst", "--scale", "20", "--margin", "8"}, 426, 226, true, 20000},
        {{"render", "box.dst", "--size", "300x300"}, 300, 300, true, 14341},
        {{"render", "box.dst", "--view", "0,0,400,100", "--size", "40x20"}, 40, 20, true, 1000},
        {{"render", "box.dst", "--view", "0,0,400,100"}, 1024, 256, true, 25600},
        {{"render", "box.dst", "--entry", "cdc"}, 200, 100, true, 10000},
        {{"render", "box.txt", "--width", "100"}, 100, 52, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // Each case overwrites the same out.png; the ASSERT on the status stops the test before a
        // picture left from the case before could be read.
        arguments.insert(arguments.end(), {"-o", "out.png"});
        const CommandResult result = runDraw3d(arguments, scratch.folder());
        ASSERT_EQ(result.status, 0) << result.err;
        const PngFacts facts = pngFacts(scratch.path("out.png"));
        EXPECT_EQ(facts.width, c.width) << c.arguments.back();
        EXPECT_EQ(facts.height, c.height) << c.arguments.back();
        EXPECT_EQ(facts.physical, c.physical) << c.arguments.back();
        // The label is the last argument of the case, usually the value of its final option.
        EXPECT_EQ(facts.xPerMetre, c.xPerMetre) << c.arguments.back();
    }
}

TEST(Command, TheBackgroundIsWhiteUnlessTold)
{
    ScratchFolder scratch;
    scratch.write("a.txt", std::string("0 0\n100 100\n"));
    struct Case {
        const char* background;
        // The fields are in the order blue, green, red, alpha, so #102030 is written as 0x30,
        // 0x20, 0x10.
        _DRAWRGBAQUAD corner;
    };
    // The short form #123 doubles each digit and means #112233. The eight-digit form carries the
    // alpha last: 80 at the end of #10203080 becomes alpha 0x80. Both none and transparent give a
    // pixel of zeros.
    const Case cases[] = {
        {nullptr, {255, 255, 255, 255}},
        {"none", {0, 0, 0, 0}},
        {"#102030", {0x30, 0x20, 0x10, 255}},
        {"#123", {0x33, 0x22, 0x11, 255}},
        {"teal", {0x80, 0x80, 0x00, 255}},
        {"#10203080", {0x30, 0x20, 0x10, 0x80}},
        {"transparent", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"render", "a.txt", "--width", "50"};
        // A null pointer stands for leaving the option out, which is how the white default is
        // tested.
        if (c.background != nullptr) {
            arguments.insert(arguments.end(), {"--background", c.background});
        }
        ASSERT_EQ(runDraw3d(arguments, scratch.folder()).status, 0);
        const DrawBuffer picture = readPngForTest(scratch.path("a.png"));
        // The last pixel of the first row. The design is one diagonal line, and this is a corner
        // that the thread does not reach, so the pixel shows the ground alone.
        const _DRAWRGBAQUAD corner = picture.getPixels()[static_cast<std::size_t>(picture.getWidth()) - 1];
        EXPECT_EQ(corner.blue, c.corner.blue);
        EXPECT_EQ(corner.green, c.corner.green);
        EXPECT_EQ(corner.red, c.corner.red);
        EXPECT_EQ(corner.alpha, c.corner.alpha);
    }
}

TEST(Command, MaskAndGhostShowOnTheBackground)
{
    ScratchFolder scratch;
    scratch.write("a.txt", std::string("0 50\n100 50\n"));
    struct Case {
        std::vector<std::string> options;
        bool flat;  // every thread pixel the mask colour
        // Read only when flat is true; the ghost case leaves it at its default.
        GColor mask;
    };
    // Without --mask-color the mask takes a colour that stands out from the ground: black on
    // white, but white on navy and on a transparent ground.
    const Case cases[] = {
        {{"--mask"}, true, GColor(0, 0, 0)},
        {{"--mask", "--background", "navy"}, true, GColor(255, 255, 255)},
        {{"--mask", "--background", "none"}, true, GColor(255, 255, 255)},
        {{"--mask", "--mask-color", "red"}, true, GColor(255, 0, 0)},
        {{"--ghost"}, false, GColor()},
    };
    for (const Case& c : cases) {
        // The thread is green, so a mask or ghost that let the palette through would be noticed
        // below.
        std::vector<std::string> arguments = {"render", "a.txt", "--size", "100x20", "--palette", "#00ff00"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(runDraw3d(arguments, scratch.folder()).status, 0) << c.options.back();
        const DrawBuffer picture = readPngForTest(scratch.path("a.png"));
        // Row 10, column 50 of a picture 100 pixels wide and 20 high: the middle of the horizontal
        // thread.
        const _DRAWRGBAQUAD middle = picture.getPixels()[10 * 100 + 50];
        // Two rows above the middle, still on the thread but nearer its edge, where shading would
        // make a difference.
        const _DRAWRGBAQUAD edge = picture.getPixels()[8 * 100 + 50];
        if (c.flat) {
            EXPECT_EQ(GColor(middle.red, middle.green, middle.blue), c.mask) << c.options.back();
            // The middle and the edge must have the same colour, which shows that the mask is
            // filled flat and not shaded.
            EXPECT_EQ(GColor(edge.red, edge.green, edge.blue), c.mask) << c.options.back();
        } else {
            // Equal red and green rule out the palette's green, where green would be the stronger.
            EXPECT_EQ(middle.red, middle.green) << "--ghost shades the thread in the grey ghost colour";
            EXPECT_NE(edge.red, middle.red) << "--ghost shades the thread";
        }
    }
}

TEST(Command, ThePaletteOptionColoursTheThreads)
{
    ScratchFolder scratch;
    scratch.write("a.txt", std::string("0 50\n100 50\n"));
    // A palette file has a colour and then a name on each line. It holds the same green as the
    // list given on the command line, so both ways must pass the same checks.
    scratch.write("threads.txt", std::string("#00ff00 Green\n"));
    for (const char* palette : {"#00ff00", "threads.txt"}) {
        ASSERT_EQ(runDraw3d({"render", "a.txt", "--size", "100x20", "--palette", palette}, scratch.folder()).status,
                  0);
        const DrawBuffer picture = readPngForTest(scratch.path("a.png"));
        const _DRAWRGBAQUAD middle = picture.getPixels()[10 * 100 + 50];
        // The thread is shaded, so its exact colour is not fixed; a pure green keeps red and blue
        // equal and green above them at any brightness.
        EXPECT_EQ(middle.red, middle.blue) << palette;
        EXPECT_GT(middle.green, middle.red) << palette;
    }
    // The first palette is valid and the second is a stitch file. Its first line starts with 0,
    // which is not a colour, and the error has to name that file and line.
    const CommandResult bad =
        runDraw3d({"render", "a.txt", "--palette", "threads.txt", "--palette", "a.txt"}, scratch.folder());
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "draw3d: --palette: a.txt:1: not a colour: '0' (expected #rgb, #rrggbb or a colour name)\n"
                       "try 'draw3d --help'\n");
}

TEST(Command, InfoReportsCountsExtentAndSequinRadii)
{
    ScratchFolder scratch;
    scratch.write("design.dst", goldenDst());
    const CommandResult result = runDraw3d({"info", "design.dst"}, scratch.folder());
    ASSERT_EQ(result.status, 0) << result.err;
    // The counts follow goldenDst: 14 satin stitches, 16 running and 1 last make 31 normal, and
    // with 4 jumps, 4 drops, a colour change, an end and the two sequin marks there are 43. DST
    // counts y upwards and the design downwards, so the highest point, 20 + 120 + 50 = 190,
    // appears as -190. In x the range starts at 3, where the first stitch lands, and reaches 102 +
    // 120 = 222; the origin itself is not counted.
    EXPECT_EQ(result.out, "design.dst: DST, 43 stitches\n"
                          "  kinds: normal 31, jump 4, color 1, end 1, drop 4, seqstart 1, seqend 1\n"
                          "  colour changes: 1, colours used: 2, threads in the file: 0\n"
                          "  extent: x 3..222, y -190..0 (219 x 190 units, 21.9 x 19.0 mm)\n"
                          "  largest sequin radii: x 25, y 25 units\n");
}

TEST(Command, ConvertWritesTextThatRendersTheSame)
{
    ScratchFolder scratch;
    scratch.write("design.dst", goldenDst());
    ASSERT_EQ(runDraw3d({"convert", "design.dst", "design.txt"}, scratch.folder()).status, 0);
    ASSERT_EQ(runDraw3d({"render", "design.dst", "-o", "from-dst.png", "--width", "90"}, scratch.folder()).status, 0);
    ASSERT_EQ(runDraw3d({"render", "design.txt", "-o", "from-txt.png", "--width", "90"}, scratch.folder()).status, 0);
    // The files are compared whole, so the text must carry everything that affects the picture:
    // the stitch kinds, the colour change, the sequins and also the units, since a DST picture
    // states its resolution.
    EXPECT_EQ(readBytes(scratch.path("from-dst.png")), readBytes(scratch.path("from-txt.png")));
}

TEST(Command, ConvertWritesMachineFilesByTheOutputsExtension)
{
    ScratchFolder scratch;
    scratch.write("design.dst", goldenDst());
    // The names serve three purposes: the extension of the output, the format in the warning and
    // the format that info reports. Since they are in capitals, the test also shows that the
    // extension is accepted in that form.
    for (const char* format : {"DST", "EXP", "JEF", "PES"}) {
        std::string name = std::string("copy.") + format;
        const CommandResult converted = runDraw3d({"convert", "design.dst", name}, scratch.folder());
        ASSERT_EQ(converted.status, 0) << converted.err;
        // The design's sequin run is DST's own; the other formats sew a stitch where each would drop.
        EXPECT_EQ(converted.err, std::string(format) == "DST"
                                     ? ""
                                     : "draw3d: " + name + ": warning: " + format +
                                           " holds no sequins: each sequin is written as a stitch where it drops\n");
        // Reads the copy back through the command, so a file that was written but cannot be
        // recognised fails here.
        const CommandResult info = runDraw3d({"info", name}, scratch.folder());
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info.out.rfind(name + ": " + format + ", ", 0), 0u) << info.out;
        // The counts of stitches may differ from format to format, so only the one colour change
        // is checked, which each of them must keep.
        EXPECT_NE(info.out.find("colour changes: 1,"), std::string::npos) << info.out;
    }
}

TEST(Command, ShapesListsTheBuiltInShapes)
{
    ScratchFolder scratch;
    const CommandResult result = runDraw3d({"shapes"}, scratch.folder());
    ASSERT_EQ(result.status, 0);
    // The identifier and the name together form a fixed line. Designs may refer to a shape by
    // either, so changing the identifier of a shape would be noticed here.
    EXPECT_NE(result.out.find("6a1f0c3e-52b4-4d8a-9e07-3c5b81f2d460 round\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" teardrop eccentric\n"), std::string::npos) << result.out;
    // The word eccentric belongs to some shapes only: the teardrop must carry it and the star must
    // not.
    EXPECT_EQ(result.out.find(" star eccentric"), std::string::npos) << result.out;
}

TEST(Command, TheExampleDesignsReadWithoutAWarning)
{
    ScratchFolder scratch;
    for (const char* name : {"star.txt", "square.txt", "sequins.txt"}) {
        // With --strict a warning becomes a failure, so the status alone would show it; the
        // message is printed to say what was found.
        const CommandResult result =
            runDraw3d({"render", std::string(DRAW3D_EXAMPLE_DESIGNS) + "/" + name, "-o", "out.png", "--strict"},
                      scratch.folder());
        EXPECT_EQ(result.status, 0) << name << ": " << result.err;
        EXPECT_EQ(result.err, "") << name;
    }
}

TEST(Command, HelpAndVersion)
{
    ScratchFolder scratch;
    const CommandResult help = runDraw3d({"--help"}, scratch.folder());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: draw3d COMMAND", 0), 0u);
    // Goes through the formats the library knows, so a newly added one must also appear in the
    // help, written as its name followed by its first extension in brackets.
    for (const DesignFormat& format : designFormats()) {
        EXPECT_NE(help.out.find(std::string(format.name) + " (." + format.extensions.front()), std::string::npos)
            << format.name << " is listed with its extension";
    }
    const CommandResult renderHelp = runDraw3d({"render", "--help"}, scratch.folder());
    // Asking for help after a command gives the same text as asking without one.
    EXPECT_EQ(renderHelp.out, help.out);
    const CommandResult version = runDraw3d({"--version"}, scratch.folder());
    EXPECT_EQ(version.status, 0);
    // Only the program's name is checked, so the test need not change with each release.
    EXPECT_EQ(version.out.rfind("draw3d ", 0), 0u);
}

#if !defined(_WIN32)
// What these commands print is all they do: a full disk fails them.
TEST(Command, PrintingToAFullDiskFails)
{
    ScratchFolder scratch;
    scratch.write("a.txt", std::string("0 0\n40 0\n40 40\n"));
    CommandSetting full;
    // A Linux device that accepts being opened but fails each write for lack of space. Short
    // output usually waits in a buffer, so the error may not show until the buffer is flushed; a
    // command that did not check that step would return 0.
    full.outputFile = "/dev/full";
    // Four commands whose only result is printed text, from the help to a report on a design.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--version"}, {"shapes"}, {"info", "a.txt"}}) {
        const CommandResult result = runDraw3d(arguments, scratch.folder(), full);
        EXPECT_EQ(result.status, 1) << arguments.front();
        EXPECT_EQ(result.err, "draw3d: standard output: cannot write: No space left on device\n") << arguments.front();
    }
}
#endif

TEST(Command, ADesignWithNothingSewnWarnsAndFailsUnderStrict)
{
    ScratchFolder scratch;
    // Two jumps and an end record: the file is well formed and has an extent, but no thread is
    // laid and no sequin dropped.
    scratch.write("jumps.dst", DstBytes().add(40, 0, Record::Jump).add(0, 40, Record::Jump).end().bytes);
    const std::string what = "jumps.dst: %s: nothing in it is sewn (no stitch leaves thread, no sequin is dropped); "
                             "its picture is the background alone\n";
    // Puts the kind of message in place of the %s, whose two characters are skipped by the + 2.
    // The warning and the strict error then share one text and differ only in that word.
    auto line = [&](const char* kind) { return "draw3d: " + what.substr(0, what.find("%s")) + kind + what.substr(what.find("%s") + 2); };
    const CommandResult plain = runDraw3d({"render", "jumps.dst", "--size", "20x20"}, scratch.folder());
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, line("warning"));
    const DrawBuffer picture = readPngForTest(scratch.path("jumps.png"));
    for (int i = 0; i < picture.getWidth() * picture.getHeight(); ++i) {
        const _DRAWRGBAQUAD pixel = picture.getPixels()[i];
        // An ASSERT, so a picture that is wrong throughout gives one failure with its first bad
        // pixel and not four hundred.
        ASSERT_TRUE(pixel.red == 255 && pixel.green == 255 && pixel.blue == 255) << "the ground alone, at " << i;
    }
    ::remove(scratch.path("jumps.png").c_str());
    const CommandResult strict = runDraw3d({"render", "jumps.dst", "--strict"}, scratch.folder());
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err, line("failed under --strict"));
    // The picture of the first run was removed above, so a jumps.png found here could only come
    // from the strict run.
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"jumps.dst"});
}

}  // namespace
