/*
 * Checks how G-code text becomes stitches: each G0 or G1 move with an X or Y adds one, in tenths
 * of a millimetre and with both axes negated. The reader carries state from line to line, namely
 * the position, the unit and absolute or relative mode, so the cases depend on the order of their
 * lines. A bad line ends the drawing with a warning, and text without moves is an error.
 */
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// As pyembroidery writes it: statistics and threads in comments, each stitch
// a G00 to its place (x and y turned) and a G00 of the needle's Z.
const char kWritten[] =
    "(STITCH_COUNT: 4)\n"
    "(Thread0: #c8102e Random None None)\n"
    "(Thread1: #1946aa Random None None)\n"
    "G00 X-0.100 Y-15.100\n"
    "G00 Z0.0\n"
    "G00 X1.250 Y-15.000\n"
    "G00 Z10.0\n"
    "M00\n"
    "G00 X1.250 Y0.5\n"
    "M30\n"
    "G00 X9 Y9\n";

TEST(GcodeReader, ReadsStitchesChangesAndThreadsWithTheAxesTurned)
{
    // The Z lines add no stitches. X1.250 becomes -12.5 and is rounded away from zero to -13, and
    // Y0.5 becomes -5. M00 gives the colour change at the place already reached, and M30 ends the
    // design, so the move to X9 Y9 after it must not appear.
    const Design design = readAs(textBytes(kWritten), "design.gcode", "GCODE");
    expectStitches(design, {
                               {1, 151, VStitch::Normal, 0},
                               {-13, 150, VStitch::Normal, 0},
                               {-13, 150, VStitch::ColorChange, 1},
                               {-13, -5, VStitch::Normal, 1},
                               {-13, -5, VStitch::EndRewind, 1},
                           });
    expectThreads(design, {ThreadProperty(GColor(200, 16, 46)), ThreadProperty(GColor(25, 70, 170))});
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    EXPECT_TRUE(design.warnings.empty());
}

TEST(GcodeReader, UnitsModesAndWordsLeftOut)
{
    struct Case {
        const char* what;
        const char* text;
        std::vector<ExpectedStitch> read;
    };
    // An inch is 25.4 mm, so X-1 under G20 gives 254, while the same word after G21 gives 10.
    // Under G91 the words add to the last position: 10 and then 5 more give 15, and G90 makes X0
    // Y0 the origin again. In the last case G28, M3 and the comment add nothing, and the slash
    // does not hide its line.
    const Case cases[] = {
        {"inches", "G20\nG1 X-1 Y-0.5\nG21\nG1 X-1 Y-1\n", {{254, 127, VStitch::Normal, 0}, {10, 10, VStitch::Normal, 0}}},
        {"relative places", "G91\nG1 X-1 Y-1\nG1 X-0.5 Y0\nG90\nG1 X0 Y0\n",
         {{10, 10, VStitch::Normal, 0}, {15, 10, VStitch::Normal, 0}, {0, 0, VStitch::Normal, 0}}},
        {"an axis left out stays", "G1 X-1 Y-2\nG1 Y-3\nG91\nG1 X-1\n",
         {{10, 20, VStitch::Normal, 0}, {10, 30, VStitch::Normal, 0}, {20, 30, VStitch::Normal, 0}}},
        {"lower case, comments, other codes and no spaces", "g0x-1y-1 ; first\nG28\nM3 S100\n(only a comment)\n/G1X-2Y-2\n",
         {{10, 10, VStitch::Normal, 0}, {20, 20, VStitch::Normal, 0}}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to failures reported from inside the shared helper.
        SCOPED_TRACE(c.what);
        expectStitches(readAs(textBytes(c.text), "design.nc", "GCODE"), c.read);
    }
}

TEST(GcodeReader, ABadLineIsDrawnUpToAndNothingToDrawIsAnError)
{
    expectCuts({{"a word without a number", textBytes("G1 X-1 Y-1\nG1 X\nG1 X-2 Y-2\n"), 1,
                 "the word X needs a number on line 2; the rest is ignored"},
                {"not a word", textBytes("G1 X-1 Y-1\n#!\n"), 1, "not a G-code word: '#' on line 2; the rest is ignored"},
                {"too far", textBytes("G1 X-1 Y-1\nG1 X-4000 Y0\n"), 1,
                 "the design runs outside the coordinate range -32768..32767 (in tenths of a millimetre) on line 2; "
                 "the rest is ignored"}},
               "cut.gcode", "GCODE");
    expectErrors({{"no moves", textBytes("(nothing)\nG21\nM30\n"), "no G0 or G1 moves", DesignError::Where::Nowhere, 0}},
                 "empty.gcode");
}

}  // namespace
