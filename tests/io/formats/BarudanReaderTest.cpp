/*
 * Builds U01 and DSB files record by record and checks what the reader makes of them: places,
 * kinds, colours, warnings for a file cut short and errors for one that cannot be read. Each test
 * loops over kFlavours, so both formats must give the same result from the same records, with
 * offsets shifted by the header's size. The distances in the records are relative, so each
 * expected place is the running sum of the moves so far, with y negated.
 */
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// The two Barudan formats differ only in their headers.
struct Flavour {
    const char* path;
    const char* name;
    std::size_t headerSize;
};
// The path takes part in recognition and the name is what readAs demands of the format found, so
// the two must agree in each row.
const Flavour kFlavours[] = {{"design.u01", "U01", 256}, {"design.dsb", "DSB", 512}};

TEST(BarudanReader, ReadsEveryCommandWithYTurnedDownAndNeedlesAsColours)
{
    for (const Flavour& flavour : kFlavours) {
        SCOPED_TRACE(flavour.name);
        // The fifteen records give fifteen stitches, one each. Commands 0x00, 0x02 and 0x04 sew,
        // 0x01, 0x03 and 0x05 jump, and from 0x09 on a needle's colour is the command less 9, so
        // 0x0A gives colour 1.
        const Design design = readAs(BarudanBytes(flavour.headerSize)
                                         .add(0x00, 10, 20)
                                         .add(0x02, -5, 5)
                                         .add(0x04, 1, -1)
                                         .add(0x01, 100, 0)
                                         .add(0x03, 0, 10)
                                         .add(0x05, -1, 0)
                                         .add(0x06, 0, 0)
                                         .add(0x07, 2, 2)
                                         .add(0x08, 0, 0)
                                         .add(0x0A, 0, 0)
                                         .add(0x00, 1, 1)
                                         .add(0x0A, 3, 0)
                                         .add(0x09, 0, 0)
                                         .add(0x00, 1, 0)
                                         .add(0x18, 0, 0)
                                         .bytes,
                                     flavour.path, flavour.name);
        // The first two records show the sum: (10, 20) lands on (10, -20), and (-5, 5) then leads
        // to (5, -25). The second 0x0A asks for the needle already in use, so its move of 3 is
        // left as a plain jump.
        expectStitches(design, {
                                   {10, -20, VStitch::Normal, 0},
                                   {5, -25, VStitch::Normal, 0},
                                   {6, -24, VStitch::Normal, 0},
                                   {106, -24, VStitch::Jump, 0},
                                   {106, -34, VStitch::Jump, 0},
                                   {105, -34, VStitch::Jump, 0},
                                   {105, -34, VStitch::Trim, 0},
                                   {107, -36, VStitch::JumpTrim, 0},
                                   {107, -36, VStitch::Stop, 0},
                                   {107, -36, VStitch::ColorChange, 1},  // needle 2
                                   {108, -37, VStitch::Normal, 1},
                                   {111, -37, VStitch::Jump, 1},  // needle 2 again: no change
                                   {111, -37, VStitch::ColorChange, 0},  // back to needle 1
                                   {112, -37, VStitch::Normal, 0},
                                   {112, -37, VStitch::EndRewind, 0},
                               });
        EXPECT_TRUE(design.threads.empty());
        EXPECT_TRUE(design.warnings.empty());
    }
}

TEST(BarudanReader, TheNeedleChosenBeforeTheFirstStitchIsTheFirstColour)
{
    for (const Flavour& flavour : kFlavours) {
        // Command 0x0C is needle 4, so colour 3. It holds for the jump before it as well, and the
        // record itself becomes a jump with no colour change, because nothing has been sewn yet in
        // another colour.
        const Design design = readAs(
            BarudanBytes(flavour.headerSize).add(0x01, 5, 0).add(0x0C, 1, 0).add(0x00, 1, 1).add(0x18, 0, 0).bytes,
            flavour.path, flavour.name);
        expectStitches(design, {
                                   {5, 0, VStitch::Jump, 3},
                                   {6, 0, VStitch::Jump, 3},
                                   {7, -1, VStitch::Normal, 3},
                                   {7, -1, VStitch::EndRewind, 3},
                               });
    }
}

TEST(BarudanReader, AFileCutShortKeepsItsWholeRecordsWithAWarning)
{
    for (const Flavour& flavour : kFlavours) {
        const std::size_t header = flavour.headerSize;
        // A record takes three bytes, so the one whole record ends at header + 3: 259 for U01 and
        // 515 for DSB. That is where the broken record of the first case begins and also where the
        // file of the second case ends. Neither case gains an end stitch, hence the count of 1.
        expectCuts({
                       {"inside a record", BarudanBytes(header).add(0x00, 1, 1).raw({0x80, 0x01}).bytes, 1,
                        insideRecordAt(header + 3)},
                       {"without its end", BarudanBytes(header).add(0x00, 1, 1).bytes, 1,
                        "no end record before the end of the file at byte " + std::to_string(header + 3)},
                   },
                   flavour.path, flavour.name);
    }
}

TEST(BarudanReader, FilesThatAreNotBarudanAreErrorsWithTheirPlace)
{
    for (const Flavour& flavour : kFlavours) {
        const std::size_t header = flavour.headerSize;
        std::vector<unsigned char> shortHeader = BarudanBytes(header).bytes;
        // Recognition must still find the format in these 100 bytes, or readError would have no
        // reader to call. The position expected is the length of the file, where the header breaks
        // off.
        shortHeader.resize(100);
        using Where = DesignError::Where;
        // The 99 in the message is hexadecimal: command 0x19 in the low five bits together with
        // the 0x80 bit. A good stitch follows it, so the error cannot be for want of stitches. In
        // the last case a jump and an end do not count as stitches, and the place given is the
        // first byte after the header.
        expectErrors({
                         {"header cut short", shortHeader,
                          header == 256 ? "too short to hold the 256-byte U01 header"
                                        : "too short to hold the 512-byte DSB header",
                          Where::Byte, 100},
                         {"unknown control", BarudanBytes(header).add(0x19, 0, 0).add(0x00, 1, 1).bytes,
                          "unknown control byte 99", Where::Byte, header},
                         {"no stitches", BarudanBytes(header).add(0x01, 1, 1).add(0x18, 0, 0).bytes,
                          "no stitch records after the header", Where::Byte, header},
                     },
                     flavour.path);
    }
}

}  // namespace
