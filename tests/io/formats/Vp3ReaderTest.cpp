#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

using namespace draw3d;

namespace {

const std::vector<unsigned char> kFirstStitches = {
    0x0A, 0x14,                                      // (10, 20)
    0x80, 0x01, 0x01, 0x00, 0xFF, 0x00, 0x80, 0x02,  // a long move by (256, -256)
    0x80, 0x03,                                      // trim
    0xF6, 0xEC,                                      // (-10, -20)
};
const std::vector<unsigned char> kSecondStitches = {0x01, 0x02};

Vp3Bytes twoBlocks(std::uint32_t firstLengthShortBy = 0)
{
    return Vp3Bytes(1000, -2000, 2)
        .block(0, 0, 1, 2, 3, "1234", "Blue sky", kFirstStitches, firstLengthShortBy)
        .block(5050, 2950, 200, 100, 50, "5678", "Cr\xe8me", kSecondStitches);
}

TEST(Vp3Reader, ReadsEachColourBlockFromItsStartWithItsThread)
{
    const Design design = readAs(twoBlocks().bytes, "design.vp3", "VP3");
    // The centre (1000, -2000) and the starts are micrometres with y up; the
    // stitches are 0.1 mm with y down. A long move travels.
    expectStitches(design, {
                               {10, 20, VStitch::Jump, 0},
                               {20, 40, VStitch::Normal, 0},
                               {276, -216, VStitch::Jump, 0},
                               {276, -216, VStitch::Trim, 0},
                               {266, -236, VStitch::Normal, 0},
                               {266, -236, VStitch::ColorChange, 1},
                               {61, -10, VStitch::Jump, 1},
                               {62, -8, VStitch::Normal, 1},
                           });
    // Names that are not UTF-8 are read as Latin-1.
    expectThreads(design, {ThreadProperty(GColor(1, 2, 3), "Blue sky", "1234"),
                           ThreadProperty(GColor(200, 100, 50), "Cr\xc3\xa8me", "5678")});
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    EXPECT_TRUE(design.warnings.empty());
}

TEST(Vp3Reader, ABlockLengthThatFallsShortOfItsStitchDataIsNotTrusted)
{
    for (std::uint32_t shortBy : {1u, 25u, 200u}) {
        const Design design = readAs(twoBlocks(shortBy).bytes, "design.vp3", "VP3");
        EXPECT_EQ(design.stitches.size(), 8u) << shortBy;
        EXPECT_EQ(design.threads.size(), 2u) << shortBy;
        EXPECT_TRUE(design.warnings.empty()) << shortBy;
    }
}

// The bytes of a colour block's tag (00 05 00) among the stitches, just where
// a stated length that falls short ends, do not start a block there.
TEST(Vp3Reader, ABlockTagCountsOnlyWhereTheStitchDataEnds)
{
    const std::vector<unsigned char> chanceTag = {0x0A, 0x14, 0x00, 0x05, 0x00, 0x01, 0x02, 0x03};
    const Design design = readAs(Vp3Bytes(0, 0, 2)
                                     .block(0, 0, 1, 2, 3, "1", "a", chanceTag, 7)
                                     .block(0, 0, 4, 5, 6, "2", "b", kSecondStitches)
                                     .bytes,
                                 "design.vp3", "VP3");
    expectStitches(design, {
                               {10, 20, VStitch::Normal, 0},
                               {10, 25, VStitch::Normal, 0},
                               {10, 26, VStitch::Normal, 0},
                               {12, 29, VStitch::Normal, 0},
                               {12, 29, VStitch::ColorChange, 1},
                               {0, 0, VStitch::Jump, 1},
                               {1, 2, VStitch::Normal, 1},
                           });
    EXPECT_EQ(design.threads.size(), 2u);
    EXPECT_TRUE(design.warnings.empty());
}

// A block's place is the centre plus its start, in micrometres, rounded once:
// 50 + 50 micrometres is one unit, where rounding each would give two.
TEST(Vp3Reader, ABlockStartsAtTheRoundedSumOfTheCentreAndItsStart)
{
    for (const std::int32_t sign : {1, -1}) {
        const Design design = readAs(Vp3Bytes(50 * sign, 50 * sign, 1)
                                         .block(50 * sign, 50 * sign, 1, 2, 3, "1", "a", {0x01, 0x01})
                                         .bytes,
                                     "design.vp3", "VP3");
        const short x = static_cast<short>(sign);
        expectStitches(design, {
                                   {x, static_cast<short>(-x), VStitch::Jump, 0},
                                   {static_cast<short>(x + 1), static_cast<short>(1 - x), VStitch::Normal, 0},
                               });
    }
}

TEST(Vp3Reader, AFileCutShortKeepsItsWholeRecordsWithAWarning)
{
    const Vp3Bytes file = twoBlocks();
    const std::vector<unsigned char>& whole = file.bytes;
    const std::size_t secondBlock = file.blockStarts[1];
    // The first block's stitch data: after the block's tag, length, start,
    // thread, two strings of the thread and the brand, the displacement, and
    // the stitch data's tag, length and three bytes.
    const std::size_t longMove = file.blockStarts[0] + 7 + 8 + 10 + 6 + 10 + 7 + 8 + 7 + 3 + 2;
    const auto cutAt = [&](std::size_t size) {
        return std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    };
    // The last block's stitch data said to run so far that its position
    // plus the length passes 2^32 (and wraps where size_t has 32 bits).
    std::vector<unsigned char> longStitches = whole;
    // Its length comes before three bytes, the stitches and a closing byte.
    const std::size_t lastStitchLength = whole.size() - 1 - kSecondStitches.size() - 3 - 4;
    std::fill_n(longStitches.begin() + static_cast<std::ptrdiff_t>(lastStitchLength), 4, 0xFF);
    expectCuts({
                   {"inside the last stitch", cutAt(whole.size() - 2), 7, insideRecordAt(whole.size() - 3)},
                   {"stitch data said to run past 4 GiB", longStitches, 8, insideRecordAt(whole.size() - 1)},
                   {"inside the second block's header", cutAt(secondBlock + 20), 5, insideRecordAt(secondBlock)},
                   {"inside a long move", cutAt(longMove + 3), 2, insideRecordAt(longMove)},
               },
               "cut.vp3", "VP3");
}

TEST(Vp3Reader, FilesThatAreNotVp3AreErrorsWithTheirPlace)
{
    const Vp3Bytes file = twoBlocks();
    const std::vector<unsigned char>& good = file.bytes;
    std::vector<unsigned char> noSignature = good;
    noSignature[0] = 'X';
    std::vector<unsigned char> badFileTag = good;
    badFileTag[64 + 1] = 0x07;
    std::vector<unsigned char> noMark = good;
    for (std::size_t i = 0; i + 4 <= noMark.size(); ++i) {
        if (noMark[i] == 'x' && noMark[i + 1] == 'x' && noMark[i + 2] == 'P') {
            noMark[i] = 'y';
        }
    }
    const std::size_t afterCentre = 64 + 7 + 2 + 25 + 7 + 8;
    std::vector<unsigned char> noBlocks = Vp3Bytes(0, 0, 0).bytes;
    std::vector<unsigned char> cutFirstBlock = Vp3Bytes(0, 0, 1).block(0, 0, 1, 2, 3, "1", "a", {0x01, 0x01}).bytes;
    const std::size_t firstBlock = noBlocks.size();
    cutFirstBlock.resize(firstBlock + 10);
    std::vector<unsigned char> lostSecondBlock = good;
    const std::size_t secondBlock = file.blockStarts[1];
    lostSecondBlock[secondBlock + 1] = 0x06;
    using Where = DesignError::Where;
    expectErrors({
                     {"no signature", noSignature, "not a VP3 file: it does not begin with \"%vsm%\"", Where::Byte, 0},
                     {"file block tag", badFileTag, "the file block does not begin with its tag 00 02 00",
                      Where::Byte, 64},
                     {"no thread section", noMark, "no thread section (\"xxPP\") in the design block", Where::Byte,
                      afterCentre},
                     {"no colour blocks", noBlocks, "no colour blocks", Where::Byte, firstBlock - 2},
                     {"first block cut", cutFirstBlock, "the file ends inside colour block 1", Where::Byte,
                      firstBlock + 7},
                     {"second block lost", lostSecondBlock,
                      "colour block 2 does not begin with its tag 00 05 00", Where::Byte, secondBlock},
                     {"unknown command",
                      Vp3Bytes(0, 0, 1).block(0, 0, 1, 2, 3, "1", "a", {0x80, 0x07, 0x01, 0x01}).bytes,
                      "unknown command 80 07", Where::Byte, firstBlock + 3 + 4 + 8 + 10 + 3 + 3 + 7 + 8 + 3 + 4 + 3},
                 },
                 "broken.vp3");
}

}  // namespace
