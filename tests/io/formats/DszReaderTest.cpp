/*
 * Checks of the DSZ reader on files built from a 512-byte header and 3-byte records, each with a
 * kind and a relative move. Moves are summed and y is negated to get the expected stitches. A cut
 * file must keep its whole records and warn, while one without a header or without stitches must
 * fail at a known byte.
 */
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// Both 0x06 and 0x02 change the colour. The second moves by (3, 3), so eight records give nine
// stitches. The move of -127 on both axes takes (10, -20) to (-117, 107), which shows that the
// moves are signed bytes.
TEST(DszReader, ReadsEveryRecordKindWithYTurnedDown)
{
    const Design design = readAs(DszBytes()
                                     .add(0x00, 10, 20)
                                     .add(0x00, -127, -127)
                                     .add(0x01, 5, -5)
                                     .add(0x06, 0, 0)
                                     .add(0x00, 1, 1)
                                     .add(0x02, 3, 3)
                                     .add(0x00, 0, -1)
                                     .add(0x10, 0, 0)
                                     .bytes,
                                 "design.dsz", "DSZ");
    expectStitches(design, {
                               {10, -20, VStitch::Normal, 0},
                               {-117, 107, VStitch::Normal, 0},
                               {-112, 112, VStitch::Jump, 0},
                               {-112, 112, VStitch::ColorChange, 1},
                               {-111, 111, VStitch::Normal, 1},
                               {-108, 108, VStitch::Jump, 1},  // a colour change that moves travels first
                               {-108, 108, VStitch::ColorChange, 2},
                               {-108, 109, VStitch::Normal, 2},
                               {-108, 109, VStitch::EndRewind, 2},
                           });
    EXPECT_TRUE(design.threads.empty());
    EXPECT_TRUE(design.warnings.empty());
}

// Trims (0x1B) carry bit 0x10 too, which marks the end only in records 0x10
// and 0x11: the design goes on after them.
TEST(DszReader, ATrimIsATrimAndTheDesignGoesOnAfterIt)
{
    const Design design = readAs(DszBytes()
                                     .add(0x00, 2, 2)
                                     .add(0x1B, 0, 0)
                                     .add(0x01, 4, 0)
                                     .add(0x1B, 1, -1)
                                     .add(0x00, 0, 3)
                                     .add(0x11, 0, 0)
                                     .bytes,
                                 "design.dsz", "DSZ");
    expectStitches(design, {
                               {2, -2, VStitch::Normal, 0},
                               {2, -2, VStitch::Trim, 0},
                               {6, -2, VStitch::Jump, 0},
                               {7, -1, VStitch::JumpTrim, 0},
                               {7, -4, VStitch::Normal, 0},
                               {7, -4, VStitch::EndRewind, 0},
                           });
    EXPECT_TRUE(design.warnings.empty());
}

TEST(DszReader, AFileCutShortKeepsItsWholeRecordsWithAWarning)
{
    // One record ends at 512 + 3 = 515, where both warnings point. A single odd byte there is a
    // cut record; nothing there is a missing end.
    expectCuts({
                   {"inside a record", DszBytes().add(0x00, 1, 1).raw({0x01}).bytes, 1, insideRecordAt(515)},
                   {"without its end", DszBytes().add(0x00, 1, 1).bytes, 1,
                    "no end record before the end of the file at byte 515"},
               },
               "cut.dsz", "DSZ");
}

TEST(DszReader, FilesThatAreNotDszAreErrorsWithTheirPlace)
{
    std::vector<unsigned char> shortHeader = DszBytes().bytes;
    shortHeader.resize(100);
    using Where = DesignError::Where;
    // A jump and an end alone hold no stitch, so that file is refused although it has whole
    // records. The error is placed where the records start, at 512, and the one for the short
    // header at the file's length, 100.
    expectErrors({
                     {"header cut short", shortHeader, "too short to hold the 512-byte DSZ header", Where::Byte, 100},
                     {"no stitches", DszBytes().add(0x01, 1, 1).add(0x10, 0, 0).bytes,
                      "no stitch records after the header", Where::Byte, 512},
                 },
                 "broken.dsz");
}

}  // namespace
