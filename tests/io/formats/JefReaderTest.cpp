/*
 * Checks the JEF reader on files from JefBytes, which takes the colour table and then the records
 * in order. The reader joins two sources: colour change commands in the records, and the table
 * entry for the block each one starts. That entry decides whether the command becomes a stop or a
 * change and whether the thread number advances. With one colour the header is 124 bytes long, and
 * the byte positions expected in warnings and errors count from there.
 */
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// These are the chart entries for indices 1, 3 and 78. The last text is the thread's own number,
// not its index.
const ThreadProperty kBlack(GColor(0, 0, 0), "Black", "002");
const ThreadProperty kYellow(GColor(255, 255, 23), "Yellow", "204");
const ThreadProperty kBamboo(GColor(227, 172, 129), "Bamboo", "224");

TEST(JefReader, ReadsEveryRecordKindWithYTurnedDown)
{
    // The moves add up from record to record: x goes 10, then 10 - 127 = -117, then -112 after the
    // jump of 5. The last stitch has a y of -5, which takes the result from -149 up to -144. The
    // end record adds a stitch of its own at the last position.
    const Design design = readAs(JefBytes({1, 3, 78})
                                     .stitch(10, 20)
                                     .stitch(-127, 127)
                                     .command(0x02, 5, -3)
                                     .command(0x01, 0, 0)
                                     .stitch(1, 1)
                                     .command(0x01, 4, 4)
                                     .stitch(0, -5)
                                     .end()
                                     .bytes,
                                 "design.jef", "JEF");
    expectStitches(design, {
                               {10, -20, VStitch::Normal, 0},
                               {-117, -147, VStitch::Normal, 0},
                               {-112, -144, VStitch::Jump, 0},
                               {-112, -144, VStitch::ColorChange, 1},
                               {-111, -145, VStitch::Normal, 1},
                               // A colour change that moves the frame travels first.
                               {-107, -149, VStitch::Jump, 1},
                               {-107, -149, VStitch::ColorChange, 2},
                               {-107, -144, VStitch::Normal, 2},
                               {-107, -144, VStitch::EndRewind, 2},
                           });
    expectThreads(design, {kBlack, kYellow, kBamboo});
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    EXPECT_TRUE(design.warnings.empty());
}

// A colour change to a table entry 0 is a stop; a block whose index the chart
// does not have keeps the thread before it.
TEST(JefReader, IndexZeroIsAStopAndAnUnknownIndexKeepsThePreviousThread)
{
    // Three identical commands give three different results. Entry 0 makes a stop and the colour
    // stays 0; entry 79 makes a colour change, but the colour still stays 0; entry 1 makes a
    // change and moves on to colour 1. Four table entries therefore leave only two threads, and
    // colour numbers count threads, not blocks.
    const Design design = readAs(JefBytes({3, 0, 79, 1})
                                     .stitch(1, 1)
                                     .command(0x01, 0, 0)
                                     .stitch(1, 1)
                                     .command(0x01, 0, 0)
                                     .stitch(1, 1)
                                     .command(0x01, 0, 0)
                                     .stitch(1, 1)
                                     .end()
                                     .bytes,
                                 "design.jef", "JEF");
    expectStitches(design, {
                               {1, -1, VStitch::Normal, 0},
                               {1, -1, VStitch::Stop, 0},
                               {2, -2, VStitch::Normal, 0},
                               {2, -2, VStitch::ColorChange, 0},
                               {3, -3, VStitch::Normal, 0},
                               {3, -3, VStitch::ColorChange, 1},
                               {4, -4, VStitch::Normal, 1},
                               {4, -4, VStitch::EndRewind, 1},
                           });
    expectThreads(design, {kYellow, kBlack});
}

TEST(JefReader, LeadingUnknownIndicesTakeTheFirstKnownThreadAndNoneKnownGivesNoThreads)
{
    // Two stitches with one change between them, so that the two table entries are the only thing
    // that varies.
    const auto twoBlocks = [](const std::vector<std::int32_t>& indices) {
        return readAs(JefBytes(indices).stitch(1, 1).command(0x01, 0, 0).stitch(1, 1).end().bytes, "design.jef",
                      "JEF");
    };
    // The first block has no earlier thread to keep, so it shares Yellow with the block after it,
    // and one thread is listed.
    expectThreads(twoBlocks({0, 3}), {kYellow});
    expectThreads(twoBlocks({-1, 79}), {});
    // Stitch 1 is the command between the two blocks. It stays a colour change even though there
    // are no threads at all.
    EXPECT_EQ(twoBlocks({-1, 79}).stitches[1].getKinds(), VStitch::ColorChange);
}

TEST(JefReader, AColourCountBeyondTheHeadersTablesIsNotTrusted)
{
    std::vector<unsigned char> bytes = JefBytes({3}).stitch(1, 1).command(0x01, 0, 0).stitch(1, 1).end().bytes;
    // Byte 24 holds the colour count. It now claims 50 while the table was built for one entry, so
    // the reader must not take the bytes after it for more colours.
    bytes[24] = 50;
    const Design design = readAs(bytes, "design.jef", "JEF");
    expectThreads(design, {kYellow});
    // Stitch 3 is the end record, after a stitch, a change and a stitch. The second block has no
    // entry of its own and so keeps the thread before it, number 0.
    EXPECT_EQ(design.stitches[3].getColor(), 0);
}

TEST(JefReader, AFileCutShortKeepsItsWholeRecordsWithAWarning)
{
    // A stitch after the 124-byte header ends at 126, and all three cut records start there,
    // however many of their bytes remain. In the last case a whole jump of four bytes follows, so
    // the file ends at 130, and both records are kept with only the end missing.
    expectCuts({
                   {"inside a stitch", JefBytes({1}).stitch(1, 1).raw({0x05}).bytes, 1, insideRecordAt(126)},
                   {"inside a command's code", JefBytes({1}).stitch(1, 1).raw({0x80}).bytes, 1, insideRecordAt(126)},
                   {"inside a command's move", JefBytes({1}).stitch(1, 1).raw({0x80, 0x02, 0x05}).bytes, 1,
                    insideRecordAt(126)},
                   {"without its end", JefBytes({1}).stitch(1, 1).command(0x02, 9, 9).bytes, 2,
                    "no end record before the end of the file at byte 130"},
               },
               "cut.jef", "JEF");
}

TEST(JefReader, FilesThatAreNotJefAreErrorsWithTheirPlace)
{
    std::vector<unsigned char> shortHeader = JefBytes({1}).bytes;
    // The error is placed at byte 50, the length of the shortened file.
    shortHeader.resize(50);
    std::vector<unsigned char> offsetBeyond = JefBytes({1}).stitch(1, 1).end().bytes;
    // Sets the offset's second byte: 0x7C for 124 plus 0x1000 gives 4220, past the end of this
    // short file.
    offsetBeyond[1] = 0x10;
    std::vector<unsigned char> offsetInHeader = JefBytes({1}).stitch(1, 1).end().bytes;
    // Points the offset 24 bytes before the header's end, which must be refused, since header
    // fields would otherwise be read as stitches.
    offsetInHeader[0] = 100;
    using Where = DesignError::Where;
    // Errors about the offset point to byte 0, where that field is stored, and the others to the
    // record data at 124. An unknown command is an error here because no record comes before it.
    // An end record alone counts as no stitches, just like a file without records.
    expectErrors({
                     {"header cut short", shortHeader, "the file ends inside the JEF header", Where::Byte, 50},
                     {"stitches beyond the file", offsetBeyond, "the stitch data's offset 4220 lies outside the file",
                      Where::Byte, 0},
                     {"stitches inside the header", offsetInHeader,
                      "the stitch data's offset 100 lies inside the header", Where::Byte, 0},
                     {"unknown command", JefBytes({1}).command(0x07, 0, 0).stitch(1, 1).end().bytes,
                      "unknown command 80 07", Where::Byte, 124},
                     {"only the end", JefBytes({1}).end().bytes, "no stitch records", Where::Byte, 124},
                     {"no records", JefBytes({1}).bytes, "no stitch records", Where::Byte, 124},
                 },
                 "broken.jef");
}

}  // namespace
