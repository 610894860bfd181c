/*
 * Checks how EXP bytes become a design, with records built by ExpBytes and read through the format
 * that findDesignFormat returns. Moves in the file are relative, so an expected position is the
 * running sum of the moves before it, with y negated. The tests separate two outcomes of bad
 * input: a file with whole records before the damage gives a design and one warning, while a file
 * with nothing to draw is an error tied to a byte.
 */
#include "io/Design.h"
#include "io/DesignBytes.h"
#include "io/ReadFailure.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// No bytes are passed, so the extension alone has to pick the format, and the capitals show that
// its case does not matter.
const DesignFormat& expFormat()
{
    const DesignFormat* format = findDesignFormat({}, "design.EXP");
    EXPECT_NE(format, nullptr);
    EXPECT_STREQ(format->name, "EXP");
    return *format;
}

TEST(ExpReader, ReadsStitchesAndEveryCommandWithYTurnedDown)
{
    // Nine records go in and ten stitches come out, because the change with a move of 5, 5 becomes
    // two. The second stitch ends at 10 - 127 = -117 and -(20 + 127) = -147. Command 0x02 is read
    // as a normal stitch, and the last move of -128 takes y from -105 to 23.
    const Design design = expFormat().read(ExpBytes()
                                               .stitch(10, 20)
                                               .stitch(-127, 127)
                                               .jump(100, -50)
                                               .trim()
                                               .command(0x02, 3, 4)
                                               .colourChange()
                                               .stitch(-1, -1)
                                               .command(0x01, 5, 5)
                                               .stitch(0, -128)
                                               .bytes);
    struct Expected {
        short x;
        short y;
        unsigned kinds;
        unsigned char colour;
    };
    const Expected expected[] = {
        {10, -20, VStitch::Normal, 0},     {-117, -147, VStitch::Normal, 0},   {-17, -97, VStitch::Jump, 0},
        {-17, -97, VStitch::Trim, 0},      {-14, -101, VStitch::Normal, 0},    {-14, -101, VStitch::ColorChange, 1},
        {-15, -100, VStitch::Normal, 1},
        // A colour change that moves the frame travels there first.
        {-10, -105, VStitch::Jump, 1},     {-10, -105, VStitch::ColorChange, 2}, {-10, 23, VStitch::Normal, 2},
    };
    // Stops the test on a different count, since the loop indexes both lists by the same i.
    ASSERT_EQ(design.stitches.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(design.stitches[i].xval(), expected[i].x) << "stitch " << i;
        EXPECT_EQ(design.stitches[i].yval(), expected[i].y) << "stitch " << i;
        EXPECT_EQ(design.stitches[i].getKinds(), expected[i].kinds) << "stitch " << i;
        EXPECT_EQ(design.stitches[i].getColor(), expected[i].colour) << "stitch " << i;
    }
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    EXPECT_TRUE(design.warnings.empty());
}

TEST(ExpReader, AFileCutInsideARecordKeepsItsWholeRecordsWithAWarning)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        std::size_t stitches;
        const char* warning;
    };
    // The byte in each warning is where the incomplete record starts, not where the file ends: two
    // stitches of two bytes put the stray 0x05 at byte 4.
    const Case cases[] = {
        {"half a stitch", ExpBytes().stitch(1, 1).stitch(2, 2).raw({0x05}).bytes, 2,
         "ends inside a record at byte 4; the rest is ignored"},
        {"a command cut after its code", ExpBytes().stitch(1, 1).raw({0x80, 0x04}).bytes, 1,
         "ends inside a record at byte 2; the rest is ignored"},
        {"a command cut after its first move byte", ExpBytes().stitch(1, 1).raw({0x80, 0x04, 0x10}).bytes, 1,
         "ends inside a record at byte 2; the rest is ignored"},
    };
    for (const Case& c : cases) {
        const Design design = expFormat().read(c.bytes);
        EXPECT_EQ(design.stitches.size(), c.stitches) << c.what;
        ASSERT_EQ(design.warnings.size(), 1u) << c.what;
        EXPECT_EQ(design.warnings[0], c.warning) << c.what;
    }
}

TEST(ExpReader, FilesThatHoldNoDesignAreErrorsWithTheirPlace)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
        std::size_t byte;
    };
    // An unknown command is an error here because it is the first record and leaves nothing to
    // keep, even though a good stitch follows it.
    const Case cases[] = {
        {"empty", {}, "no stitch records", 0},
        {"one byte", {0x10}, "no stitch records", 0},
        {"an unknown command", ExpBytes().command(0x33, 0, 0).stitch(1, 1).bytes, "unknown command 80 33", 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWith([&] { return expFormat().read(c.bytes); }, c.message, DesignError::Where::Byte, c.byte))
            << c.what;
    }
}

TEST(ExpReader, IsKnownOnlyByItsExtension)
{
    // The same valid bytes are used throughout, so only the path decides. A bare "exp" has no dot,
    // and in "exp.d/design" the dot belongs to the folder, so neither counts as an extension.
    const std::vector<unsigned char> bytes = ExpBytes().stitch(1, 1).bytes;
    EXPECT_EQ(findDesignFormat(bytes, "design.bin"), nullptr);
    EXPECT_EQ(findDesignFormat(bytes, "exp"), nullptr);
    EXPECT_EQ(findDesignFormat(bytes, "exp.d/design"), nullptr);
    ASSERT_NE(findDesignFormat(bytes, "folder.x/design.exp"), nullptr);
}

}  // namespace
