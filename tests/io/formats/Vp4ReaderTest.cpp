/*
 * Builds VP4 files from a list of colour blocks and checks the stitches, threads, warnings and
 * errors the reader gives for them. vp4File writes the header and then each block through putWord
 * and putString, which only append, so the order of the calls is the layout of the file. The
 * damage tests patch or shorten the finished bytes, finding the fields by counting back from the
 * end.
 */
#include "io/ReaderChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace draw3d;

namespace {

struct Vp4Block {
    std::string code;
    std::string name;
    unsigned char red, green, blue;
    std::vector<unsigned char> stitches;
    std::int16_t nextX = 0;  // the next block's start, written after all but the last block
    std::int16_t nextY = 0;
};

// Appends the low size bytes of value, lowest first, and drops any higher ones.
void putWord(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Writes a two-byte length and then the characters with no terminator, so text must stay below
// 65536 bytes for the length to hold.
void putString(std::vector<unsigned char>& bytes, const std::string& text)
{
    putWord(bytes, static_cast<std::uint32_t>(text.size()), 2);
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// "%Vp4%", a settings section, the block count and the first block's start, then the blocks.
std::vector<unsigned char> vp4File(std::int16_t startX, std::int16_t startY, const std::vector<Vp4Block>& blocks)
{
    std::vector<unsigned char> bytes = {'%', 'V', 'p', '4', '%', 0x01, 0, 0, 0, 'i', 'n', 'f', 'o', 0, 0, 0, 0};
    putWord(bytes, static_cast<std::uint32_t>(blocks.size()), 4);
    // Going through uint16_t keeps the two's complement bits of a negative start: -10 becomes
    // 0xFFF6 and is written as F6 FF.
    putWord(bytes, static_cast<std::uint16_t>(startX), 2);
    putWord(bytes, static_cast<std::uint16_t>(startY), 2);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Vp4Block& block = blocks[i];
        bytes.insert(bytes.end(), {'t', 'h', 'r', 'd', 0, 0, 0, 0});
        // Gathered separately because their total length has to be written ahead of them.
        std::vector<unsigned char> details;
        putString(details, "Brand");
        putString(details, block.code);
        putString(details, block.name);
        details.insert(details.end(), {0x08, 0x28, block.red, block.green, block.blue, 0, 0});
        putWord(bytes, static_cast<std::uint32_t>(details.size()), 4);
        bytes.insert(bytes.end(), details.begin(), details.end());
        putWord(bytes, static_cast<std::uint32_t>(block.stitches.size()), 4);
        bytes.insert(bytes.end(), block.stitches.begin(), block.stitches.end());
        if (i + 1 < blocks.size()) {
            putWord(bytes, static_cast<std::uint16_t>(block.nextX), 2);
            putWord(bytes, static_cast<std::uint16_t>(block.nextY), 2);
        }
    }
    return bytes;
}

// The first block moves by (10, 20), then by a long move whose words 0x012C and 0xFF9C are 300 and
// -100, and then by (-1, 1). The 80 02 after the long move adds no stitch. The second block moves
// by (1, 1) and trims with 80 03.
const std::vector<Vp4Block> kTwoBlocks = {
    {"1134", "Fire Blue", 0, 0, 200, {0x0A, 0x14, 0x80, 0x01, 0x2C, 0x01, 0x9C, 0xFF, 0x80, 0x02, 0xFF, 0x01}, 50, 60},
    {"1022", "Yellow", 255, 243, 128, {0x01, 0x01, 0x80, 0x03}},
};

TEST(Vp4Reader, ReadsEachBlockFromItsStartWithItsThread)
{
    const Design design = readAs(vp4File(-10, 20, kTwoBlocks), "design.vp4", "VP4");
    // From the start (-10, 20), the moves lead to (0, 40), (300, -60) and (299, -59). The second
    // block starts at (50, 60) itself, not at that distance from where the first one ended.
    expectStitches(design, {
                               {-10, 20, VStitch::Jump, 0},
                               {0, 40, VStitch::Normal, 0},
                               {300, -60, VStitch::Jump, 0},  // a long move travels
                               {299, -59, VStitch::Normal, 0},
                               {299, -59, VStitch::ColorChange, 1},
                               {50, 60, VStitch::Jump, 1},
                               {51, 61, VStitch::Normal, 1},
                               {51, 61, VStitch::Trim, 1},
                           });
    expectThreads(design, {ThreadProperty(GColor(0, 0, 200), "Fire Blue", "1134"),
                           ThreadProperty(GColor(255, 243, 128), "Yellow", "1022")});
    EXPECT_TRUE(design.warnings.empty());
}

TEST(Vp4Reader, AFileCutShortOrABadCommandIsDrawnUpToThereWithAWarning)
{
    // With a start of (0, 0) there is no opening jump, so a whole file gives 7 stitches here, not
    // 8. Losing three bytes leaves only the first half of the second block's stitch, which brings
    // the count to 5.
    std::vector<unsigned char> cut = vp4File(0, 0, kTwoBlocks);
    cut.resize(cut.size() - 3);
    std::vector<Vp4Block> bad = kTwoBlocks;
    bad[1].stitches = {0x01, 0x01, 0x80, 0x09};
    const std::vector<unsigned char> badFile = vp4File(0, 0, bad);
    // Lengths that run far past the file, so far that the field's position
    // plus the length passes 2^32 (and wraps where size_t has 32 bits).
    const std::vector<unsigned char> whole = vp4File(0, 0, kTwoBlocks);
    std::vector<unsigned char> longData = whole;
    // The last block has no next start after it, so its stitches end the file and their length is
    // the four bytes just before them.
    const std::size_t lastDataLength = whole.size() - kTwoBlocks[1].stitches.size() - 4;
    std::fill_n(longData.begin() + static_cast<std::ptrdiff_t>(lastDataLength), 4, 0xFF);
    std::vector<unsigned char> longDetails = whole;
    // Before the data length: the details, three strings ("Brand", the code,
    // the name) and 7 bytes of colour, after their own length.
    const std::size_t lastDetailsLength = lastDataLength - 4 - (2 + 5) - (2 + 4) - (2 + 6) - 7;
    // Details that cannot be read lose the whole second block, leaving the first block's 3
    // stitches, whereas an overlong data length still yields all 7.
    std::fill_n(longDetails.begin() + static_cast<std::ptrdiff_t>(lastDetailsLength), 4, 0xFF);
    expectCuts({
                   {"cut in the last block", cut, 5, insideRecordAt(cut.size() - 1)},
                   {"a bad command", badFile, 6,
                    "unknown command 80 09 at byte " + std::to_string(badFile.size() - 2) + "; the rest is ignored"},
                   {"data said to run past 4 GiB", longData, 7, insideRecordAt(whole.size())},
                   {"thread details said to run past 4 GiB", longDetails, 3, insideRecordAt(whole.size())},
               },
               "cut.vp4", "VP4");
    std::vector<unsigned char> noSignature = vp4File(0, 0, kTwoBlocks);
    noSignature[1] = 'W';
    using Where = DesignError::Where;
    expectErrors({{"no signature", noSignature, "not a VP4 file: it does not begin with \"%Vp4%\"", Where::Byte, 0},
                  {"no blocks", {'%', 'V', 'p', '4', '%', 1, 0, 0}, "no colour block (\"thrd\")", Where::Byte, 5}},
                 "broken.vp4");
}

TEST(Vp4Reader, IsKnownByItsContentWhateverItsName)
{
    // The name claims VP3, yet the signature in the bytes decides.
    readAs(vp4File(0, 0, kTwoBlocks), "design.vp3", "VP4");
}

}  // namespace
