/*
 * Checks the SEW and SHV readers against files put together byte by byte, so that the expected
 * offsets can be worked out from the two builders. Both formats store relative moves in two signed
 * bytes and use 0x80 to introduce a command, but they change colour differently. SEW has a command
 * for it, while SHV counts the records of each colour block. Damage after the first stitch gives a
 * warning, and a broken header or a file without stitches is an error.
 */
#include "io/ReaderChecks.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace draw3d;

// SEW and SHV, written byte by byte.

namespace {

// SEW: the colour count and chart indices, zeros up to byte 0x1D78, then the stitches.
std::vector<unsigned char> sewFile(const std::vector<std::uint16_t>& chartIndices,
                                   const std::vector<unsigned char>& stitches)
{
    // The count takes two bytes, low byte first, and only the low one is filled, which is enough
    // for the one or two colours used here.
    std::vector<unsigned char> bytes = {static_cast<unsigned char>(chartIndices.size()), 0};
    for (std::uint16_t index : chartIndices) {
        bytes.push_back(static_cast<unsigned char>(index));
        bytes.push_back(static_cast<unsigned char>(index >> 8));
    }
    // Pads up to the fixed place where the stitches begin, byte 7544, however many indices were
    // written.
    bytes.resize(0x1D78, 0);
    bytes.insert(bytes.end(), stitches.begin(), stitches.end());
    return bytes;
}

TEST(SewReader, ReadsEveryRecordKindWithYTurnedDownAndTheChartsThreads)
{
    // The pair 0x0A, 0x14 is a move of 10, 20, and 0xFB is -5 as a signed byte. Commands 0x02 and
    // 0x04 both come out as a jump, and 0x10 ends the design. The indices 1 and 78 select Black
    // and Bamboo from the chart.
    const Design design = readAs(sewFile({1, 78}, {0x0A, 0x14, 0x80, 0x02, 0x05, 0xFB, 0x80, 0x01, 0x00, 0x00, 0x01,
                                                   0x01, 0x80, 0x04, 0x02, 0x02, 0x80, 0x10, 0x00, 0x00}),
                                 "design.sew", "SEW");
    expectStitches(design, {
                               {10, -20, VStitch::Normal, 0},
                               {15, -15, VStitch::Jump, 0},
                               {15, -15, VStitch::ColorChange, 1},
                               {16, -16, VStitch::Normal, 1},
                               {18, -18, VStitch::Jump, 1},
                               {18, -18, VStitch::EndRewind, 1},
                           });
    expectThreads(design, {ThreadProperty(GColor(0, 0, 0), "Black", "1"),
                           ThreadProperty(GColor(227, 190, 129), "Bamboo", "78")});
    EXPECT_TRUE(design.warnings.empty());
}

TEST(SewReader, AFileCutShortOrABadCommandIsDrawnUpToThereWithAWarning)
{
    // One stitch fills bytes 7544 and 7545, so all three warnings name 7546, which is 0x1D7A. For
    // the cut and the bad command that is where the record starts; for the missing end it is the
    // file's length.
    expectCuts({
                   {"inside a command", sewFile({1}, {0x01, 0x01, 0x80, 0x02, 0x05}), 1, insideRecordAt(0x1D7A)},
                   {"without its end", sewFile({1}, {0x01, 0x01}), 1,
                    "no end record before the end of the file at byte 7546"},
                   {"a bad command", sewFile({1}, {0x01, 0x01, 0x80, 0x08, 0x00, 0x00, 0x01, 0x01}), 1,
                    "unknown command 80 08 at byte 7546; the rest is ignored"},
               },
               "cut.sew", "SEW");
    std::vector<unsigned char> shortHeader = sewFile({1}, {});
    shortHeader.resize(100);
    using Where = DesignError::Where;
    // The second file holds a jump and an end, which shows that travel without a stitch does not
    // count as a design.
    expectErrors({{"header cut short", shortHeader, "too short to hold the SEW header, which ends at byte 7544",
                   Where::Byte, 100},
                  {"no stitches", sewFile({1}, {0x80, 0x02, 0x01, 0x01, 0x80, 0x10}), "no stitch records", Where::Byte,
                   0x1D78}},
                 "broken.sew");
}

// SHV: the name, a 4 x 3 picture, the colour blocks (records, chart index), then the records.
std::vector<unsigned char> shvFile(const std::vector<std::pair<std::uint32_t, unsigned char>>& blocks,
                                   const std::vector<unsigned char>& records)
{
    // The fixed part takes 124 bytes: 86 zeros, 7 for the name and picture size, 12 zeros, the
    // block count and 18 more zeros. Each colour block then adds 14.
    std::vector<unsigned char> bytes(0x56, 0);
    bytes.insert(bytes.end(), {4, 'T', 'E', 'S', 'T', 4, 3});
    bytes.resize(bytes.size() + 4 + 2 * 4, 0);
    bytes.push_back(static_cast<unsigned char>(blocks.size()));
    bytes.resize(bytes.size() + 18, 0);
    for (const auto& [count, index] : blocks) {
        // The record count is written high byte first, unlike the chart indices in SEW.
        bytes.insert(bytes.end(), {static_cast<unsigned char>(count >> 24), static_cast<unsigned char>(count >> 16),
                                   static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count), index});
        bytes.resize(bytes.size() + 9, 0);
    }
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

TEST(ShvReader, ReadsTravelsAndChangesColourWhenABlocksRecordsAreDone)
{
    // Block 1: a long travel (three records), a move that travels too, the
    // travel's end and a stitch; block 2: two stitches.
    const Design design = readAs(shvFile({{6, 1}, {2, 3}}, {0x80, 0x01, 0x01, 0x00, 0xFF, 0x00, 0x02, 0x02, 0x80, 0x02,
                                                          0x0A, 0x14, 0x01, 0xFF, 0x01, 0xFF}),
                                 "design.shv", "SHV");
    expectStitches(design, {
                               {256, -256, VStitch::Jump, 0},
                               {258, -254, VStitch::Jump, 0},
                               {268, -234, VStitch::Normal, 0},
                               {268, -234, VStitch::ColorChange, 1},
                               {269, -235, VStitch::Normal, 1},
                               {270, -236, VStitch::Normal, 1},
                           });
    expectThreads(design, {ThreadProperty(GColor(0, 0, 255), "Blue", "1"),
                           ThreadProperty(GColor(255, 0, 0), "Red", "3")});
    EXPECT_TRUE(design.warnings.empty());
}

TEST(ShvReader, AFileCutShortOrABadCommandIsDrawnUpToThereWithAWarning)
{
    // An empty record list gives the offset of the first record, so the expected places follow the
    // builder's layout. The stitch before the damage takes two bytes, hence records + 2.
    const std::size_t records = shvFile({{3, 1}}, {}).size();
    expectCuts({
                   {"inside a travel", shvFile({{3, 1}}, {0x01, 0x01, 0x80, 0x01, 0x00}), 1, insideRecordAt(records + 2)},
                   {"a bad command", shvFile({{3, 1}}, {0x01, 0x01, 0x80, 0x07, 0x01, 0x01}), 1,
                    "unknown command 80 07 at byte " + std::to_string(records + 2) + "; the rest is ignored"},
               },
               "cut.shv", "SHV");
    std::vector<unsigned char> cutHeader = shvFile({{3, 1}}, {});
    // Leaves the name, the picture size and one more byte. Bytes 0x56 to 0x5C are whole, so the
    // error points to 0x5D, the first field that does not fit.
    cutHeader.resize(0x56 + 8);
    using Where = DesignError::Where;
    expectErrors({{"header cut short", cutHeader, "the file ends inside the SHV header", Where::Byte, 0x5D}},
                 "broken.shv");
}

}  // namespace
