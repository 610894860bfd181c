/*
 * Builds small XXX files in memory, has them read as designs and compares the stitches, threads,
 * warnings and errors with exact expectations. XxxBytes starts with a 256-byte header and appends
 * records, end and colours in call order, so the chain of calls is the layout of the file and
 * fixes the byte places in the messages. A fault after a stitch leaves a shortened design with a
 * warning; a fault before the first one makes the file an error.
 */
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

TEST(XxxReader, ReadsEveryRecordKindWithYTurnedDownAndTheColoursAfterTheEnd)
{
    // Moves are relative and y is negated as they add up: (10, 20) gives (10, -20), then (-128,
    // 124) gives (10 - 128, -20 - 124) = (-118, -144).
    const Design design = readAs(XxxBytes(3)
                                     .stitch(10, 20)
                                     .stitch(-128, 124)
                                     .longMove(1000, -500)
                                     .command(0x01, 5, 5)
                                     .command(0x03, 0, 0)
                                     .command(0x03, -2, 2)
                                     .command(0x08, 0, 0)
                                     .stitch(1, 1)
                                     .command(0x0A, 3, 0)
                                     .stitch(0, -1)
                                     .end()
                                     .colour(10, 20, 30)
                                     .colour(40, 50, 60)
                                     .colour(70, 80, 90)
                                     .bytes,
                                 "design.xxx", "XXX");
    // One record may become two stitches: 0x0A with a move of 3 gives a jump to x 889 still in
    // colour 1, then the change there, which already carries colour 2. Command 0x03 is a Trim in
    // place and a JumpTrim when it moves.
    expectStitches(design, {
                               {10, -20, VStitch::Normal, 0},
                               {-118, -144, VStitch::Normal, 0},
                               {882, 356, VStitch::Jump, 0},
                               {887, 351, VStitch::Jump, 0},
                               {887, 351, VStitch::Trim, 0},
                               {885, 349, VStitch::JumpTrim, 0},
                               {885, 349, VStitch::ColorChange, 1},
                               {886, 348, VStitch::Normal, 1},
                               {889, 348, VStitch::Jump, 1},
                               {889, 348, VStitch::ColorChange, 2},
                               {889, 349, VStitch::Normal, 2},
                               {889, 349, VStitch::EndRewind, 2},
                           });
    expectThreads(design, {ThreadProperty(GColor(10, 20, 30)), ThreadProperty(GColor(40, 50, 60)),
                           ThreadProperty(GColor(70, 80, 90))});
    EXPECT_TRUE(design.warnings.empty());
}

TEST(XxxReader, CommandCodesOfColourChangesAndEnds)
{
    struct Case {
        unsigned char code;
        unsigned kind;
    };
    // Colour changes are 0x08 plus a needle number, above 0x17 too.
    const Case cases[] = {{0x08, VStitch::ColorChange}, {0x09, VStitch::ColorChange}, {0x17, VStitch::ColorChange},
                          {0x18, VStitch::EndRewind},   {0x1A, VStitch::ColorChange}, {0x45, VStitch::ColorChange},
                          {0x7E, VStitch::ColorChange}, {0x7F, VStitch::EndRewind}};
    for (const Case& c : cases) {
        // The command stands between two stitches and moves nothing, so what it became is the
        // stitch at index 1.
        const Design design = readAs(XxxBytes(0).stitch(1, 1).command(c.code, 0, 0).stitch(1, 1).end().bytes,
                                     "design.xxx", "XXX");
        ASSERT_GE(design.stitches.size(), 2u) << int(c.code);
        EXPECT_EQ(design.stitches[1].getKinds(), c.kind) << int(c.code);
    }
}

TEST(XxxReader, TheColoursAreAsManyAsTheHeaderSaysAndTheFileHolds)
{
    // Three colour blocks each time; blocks beyond the colours read take them in turn.
    XxxBytes threeBlocks(3);
    threeBlocks.stitch(1, 1).command(0x08, 0, 0).stitch(1, 1).command(0x08, 0, 0).stitch(1, 1).end();
    // Each file starts from a copy because the calls append to the object itself. The last two
    // bytes are too few for the third colour the header promises.
    const Design twoOfThree =
        readAs(XxxBytes(threeBlocks).colour(1, 2, 3).colour(4, 5, 6).raw({0x00, 7}).bytes, "design.xxx", "XXX");
    expectThreads(twoOfThree, {ThreadProperty(GColor(1, 2, 3)), ThreadProperty(GColor(4, 5, 6))});
    // Stitch 4 lies in block number 2, and 2 modulo 2 colours is 0.
    EXPECT_EQ(twoOfThree.stitches[4].getColor(), 0);
    std::vector<unsigned char> oneOfTwo = XxxBytes(threeBlocks).colour(1, 2, 3).colour(4, 5, 6).bytes;
    // Lowers the header's colour count from 3 to 1, so the second colour stays unread although the
    // file holds it.
    oneOfTwo[0x27] = 1;
    expectThreads(readAs(oneOfTwo, "design.xxx", "XXX"), {ThreadProperty(GColor(1, 2, 3))});
}

// The number after the bytes counts the whole records kept. After the 256-byte header and one
// stitch of two bytes the next record starts at 258; two stitches end at 260.
TEST(XxxReader, AFileCutShortKeepsItsWholeRecordsWithAWarning)
{
    // Without the end there are no colours either.
    expectCuts({
                   {"inside a stitch", XxxBytes(1).stitch(1, 1).raw({0x05}).bytes, 1, insideRecordAt(258)},
                   {"inside a long move", XxxBytes(1).stitch(1, 1).raw({0x7D, 0x00, 0x01}).bytes, 1,
                    insideRecordAt(258)},
                   {"inside a command", XxxBytes(1).stitch(1, 1).raw({0x7F, 0x01, 0x00}).bytes, 1,
                    insideRecordAt(258)},
                   {"without its end", XxxBytes(1).stitch(1, 1).stitch(2, 2).bytes, 2,
                    "no end record before the end of the file at byte 260"},
               },
               "cut.xxx", "XXX");
    EXPECT_TRUE(readAs(XxxBytes(1).stitch(1, 1).colour(1, 2, 3).bytes, "cut.xxx", "XXX").threads.empty());
}

TEST(XxxReader, FilesThatAreNotXxxAreErrorsWithTheirPlace)
{
    std::vector<unsigned char> shortHeader = XxxBytes(1).bytes;
    shortHeader.resize(100);
    using Where = DesignError::Where;
    expectErrors({
                     {"header cut short", shortHeader, "too short to hold the 256-byte XXX header", Where::Byte, 100},
                     {"unknown command", XxxBytes(1).command(0x02, 0, 0).stitch(1, 1).end().bytes,
                      "unknown command 7f 02", Where::Byte, 256},
                     {"only the end", XxxBytes(1).end().bytes, "no stitch records after the header", Where::Byte,
                      256},
                 },
                 "broken.xxx");
}

}  // namespace
