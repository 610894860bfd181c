/*
 * Checks the HUS and VIP readers, whose files hold commands, x moves and y moves as three
 * separately compressed streams. A record exists only where all three streams supply a value, so
 * damage to one of them limits the whole design. One list of records and one list of expected
 * stitches serve both formats, which differ here in how they store colours. Other cases alter
 * header fields or write compressed bits by hand to reach the warnings and errors.
 */
#include "io/HuffmanBytes.h"
#include "io/ReaderChecks.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// The same code can give different stitches depending on its move: 0x88 without one is a trim in
// place, and with 2, 2 it is a jump and trim in a single stitch. 0x84 with 3, 3 becomes a jump and
// then a change, so nine records give ten stitches.
const std::vector<CompressedRecord> kEveryKind = {
    {0x80, 10, 20}, {0x81, 5, -5}, {0x84, 0, 0},  {0x80, 1, 1},  {0x88, 0, 0},
    {0x88, 2, 2},   {0x84, 3, 3},  {0x80, -1, -1}, {0x90, 0, 0},
};

const std::vector<ExpectedStitch> kEveryKindRead = {
    {10, -20, VStitch::Normal, 0},      {15, -15, VStitch::Jump, 0},   {15, -15, VStitch::ColorChange, 1},
    {16, -16, VStitch::Normal, 1},      {16, -16, VStitch::Trim, 1},   {18, -18, VStitch::JumpTrim, 1},
    {21, -21, VStitch::Jump, 1},  // a colour change that moves travels first
    {21, -21, VStitch::ColorChange, 2}, {20, -20, VStitch::Normal, 2}, {20, -20, VStitch::EndRewind, 2},
};

TEST(HusReader, ReadsEveryRecordKindWithYTurnedDownAndTheChartsThreads)
{
    // The numbers 1, 3 and 28 are chart indices, not the threads' own numbers: index 1 gives Blue,
    // number 005. Names and numbers come from the reader's chart.
    const Design design = readAs(husFile(kEveryKind, {1, 3, 28}), "design.hus", "HUS");
    expectStitches(design, kEveryKindRead);
    expectThreads(design, {ThreadProperty(GColor(0, 0, 231), "Blue", "005"),
                           ThreadProperty(GColor(255, 0, 0), "Red", "014"),
                           ThreadProperty(GColor(181, 165, 132), "Light Brown", "029")});
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    EXPECT_TRUE(design.warnings.empty());
}

TEST(VipReader, ReadsTheSameRecordsAndItsMaskedColours)
{
    // VIP stores the colour values themselves, so its threads come back with a colour but no name
    // or number.
    const Design design = readAs(vipFile(kEveryKind, {0x102030, 0xFFFFFF, 0x00C800}), "design.vip", "VIP");
    expectStitches(design, kEveryKindRead);
    expectThreads(design, {ThreadProperty(GColor(0x10, 0x20, 0x30)), ThreadProperty(GColor(255, 255, 255)),
                           ThreadProperty(GColor(0, 200, 0))});
    EXPECT_TRUE(design.warnings.empty());
}

TEST(HusReader, AFileCutShortOrABadRecordIsDrawnUpToThereWithAWarning)
{
    const std::vector<CompressedRecord> four = {{0x80, 1, 1}, {0x80, 2, 2}, {0x80, 3, 3}, {0x80, 4, 4}};
    std::vector<unsigned char> cut = husFile(four, {1});
    cut.resize(cut.size() - 3);  // the y data keeps its first literal whole
    std::vector<unsigned char> claimsMore = husFile({{0x80, 1, 1}, {0x80, 2, 2}}, {1});
    // Bytes 4 to 7 hold the record count, so this claims 4294967295 records. The reader has to
    // stop at the two that the streams supply.
    claimsMore[4] = claimsMore[5] = claimsMore[6] = claimsMore[7] = 0xFF;
    // Record numbers in the warnings count from 0, so record 2 is the third one, and the two
    // before it are kept. The good record after the unknown command is dropped.
    expectCuts({
                   {"an unknown command", husFile({{0x80, 1, 1}, {0x80, 2, 2}, {0x07, 0, 0}, {0x80, 3, 3}}, {1}), 2,
                    "unknown command 07 at record 2; drawn up to it"},
                   {"cut in the y data", cut, 1, "the stitch data ends after 1 of its 4 records; the rest is missing"},
                   {"more records claimed", claimsMore, 2,
                    "the stitch data ends after 2 of its 4294967295 records; the rest is missing"},
               },
               "cut.hus", "HUS");
}

TEST(HusReader, FilesThatAreNotHusAreErrorsWithTheirPlace)
{
    std::vector<unsigned char> shortHeader = husFile(kEveryKind, {1});
    // The 4-byte offset at byte 28 would end at byte 32, so with 30 bytes it is the field that the
    // error points to.
    shortHeader.resize(30);
    std::vector<unsigned char> offsetOutside = husFile(kEveryKind, {1});
    // Leaves only the third byte set, and 0x7F0000 is 8323072, far beyond the end of the file.
    offsetOutside[24] = offsetOutside[25] = offsetOutside[27] = 0;
    offsetOutside[26] = 0x7F;
    std::vector<unsigned char> offsetsBackwards = husFile(kEveryKind, {1});
    // Makes the command offset's second byte one more than that of the x offset. This puts the
    // commands after the x data whatever the two low bytes are.
    offsetsBackwards[21] = static_cast<unsigned char>(offsetsBackwards[25] + 1);
    const std::string backwards = "the offset of the command data, " +
                                  std::to_string(offsetsBackwards[20] | offsetsBackwards[21] << 8) +
                                  ", lies outside the file or past the data after it";
    // y data whose distance table has a code of 17 bits
    std::vector<unsigned char> badY = husFile(kEveryKind, {1});
    // The y stream comes last, so cutting the file at its offset and appending other bits replaces
    // that stream alone. The other two remain readable, and the error must name the y data.
    const std::size_t y = badY[28] | badY[29] << 8;
    badY.resize(y);
    BitWriter tooLong;
    // The last three values write the code length: 7 in three bits, then ten 1 bits that each add
    // one, then a 0 to stop, so 7 + 10 = 17. The values before them are a block size of 1 and two
    // tables without codes.
    tooLong.put(1, 16).put(0, 5).put(0, 5).put(0, 9).put(0, 9).put(1, 5).put(7, 3).put(0x3FF, 10).put(0, 1);
    const std::vector<unsigned char> tooLongBytes = tooLong.bytes();
    badY.insert(badY.end(), tooLongBytes.begin(), tooLongBytes.end());
    using Where = DesignError::Where;
    expectErrors({
                     {"header cut short", shortHeader, "the file ends inside the HUS header", Where::Byte, 28},
                     {"x data outside", offsetOutside,
                      "the offset of the x data, 8323072, lies outside the file or past the data after it", Where::Byte,
                      24},
                     {"command data after the x data", offsetsBackwards, backwards.c_str(), Where::Byte, 20},
                     {"y data that cannot be expanded", badY,
                      "the compressed y data cannot be expanded: a Huffman code longer than 16 bits in the block",
                      Where::Byte, y},
                     {"only the end", husFile({{0x90, 0, 0}}, {1}), "no stitch records", Where::Byte, 44},
                 },
                 "broken.hus");
}

TEST(HusReader, HusAndVipAreKnownByTheirContentWhateverTheirName)
{
    // VIP content under a .hus name must still be read as VIP. The file that starts with 5D FC
    // shows that HUS has a second accepted opening.
    readAs(husFile(kEveryKind, {1}), "design.bin", "HUS");
    readAs(vipFile(kEveryKind, {0}), "design.hus", "VIP");
    std::vector<unsigned char> otherMagic = husFile(kEveryKind, {1});
    otherMagic[0] = 0x5D;
    otherMagic[1] = 0xFC;
    readAs(otherMagic, "design.bin", "HUS");
}

// A block whose character table is one symbol of no bits gives 65,535 bytes
// from 7: a header that asks for any number of records gets no more than 256
// for each byte of the file.
TEST(HusReader, AFewBytesCannotAskForMoreRecordsThanTheFileCouldHold)
{
    const auto constantStream = [](unsigned char byte) {
        BitWriter bits;
        // The fields add up to 54 bits, which fill 7 bytes. The block claims 0xFFFF values, and as
        // its only symbol needs no bits, each of them comes out as the given byte.
        bits.put(0xFFFF, 16).put(0, 5).put(0, 5).put(0, 9).put(byte, 9).put(0, 5).put(0, 5);
        return bits.bytes();
    };
    std::vector<unsigned char> file = husFile({}, {1});
    for (const auto& [field, byte] : {std::pair<std::size_t, unsigned char>{20, 0x80}, {24, 0x01}, {28, 0x01}}) {
        // The size before the append is where the new stream will start, so the offset has to be
        // set first. Only the low byte is written, which requires the file to stay below 256
        // bytes.
        file[field] = static_cast<unsigned char>(file.size());
        const std::vector<unsigned char> stream = constantStream(byte);
        file.insert(file.end(), stream.begin(), stream.end());
    }
    file[4] = file[5] = file[6] = file[7] = 0xFF;
    // Has to be computed after the three streams are in, because they count towards the file's
    // size. Below 256 bytes the limit is at most 255 * 256 = 65280, less than the 65535 values in
    // each stream, so it is the limit that ends the reading.
    const std::size_t most = 256 * file.size();
    const Design design = readAs(file, "many.hus", "HUS");
    EXPECT_EQ(design.stitches.size(), most);
    ASSERT_EQ(design.warnings.size(), 1u);
    EXPECT_EQ(design.warnings[0], "the header's 4294967295 records are more than a file of this size holds; the first " +
                                      std::to_string(most) + " are read");
}

}  // namespace
