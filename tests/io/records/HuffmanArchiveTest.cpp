#include "io/HuffmanBytes.h"
#include "io/records/HuffmanArchive.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

ExpandedData expand(const std::vector<unsigned char>& data, std::size_t limit = 1 << 20)
{
    return expandHuffmanArchive(data.data(), data.size(), limit);
}

// A block of `codes` codes whose character table has two codes of one bit:
// 0 for the literal 'A' (65) and 1 for `second`; its distances are the
// constant `distanceBits`. The lengths of the character table are coded by a
// table of four two-bit codes: 00 leaves one symbol out, 01 three and more,
// 10 twenty and more, 11 is the length 1.
BitWriter twoCodeBlock(std::uint32_t codes, unsigned second, unsigned distanceBits)
{
    BitWriter bits;
    bits.put(codes, 16);
    bits.put(4, 5).put(2, 3).put(2, 3).put(2, 3).put(0, 2).put(2, 3);
    bits.put(second + 1, 9);
    bits.put(2, 2).put(65 - 20, 9);           // symbols 0 to 64 left out
    bits.put(3, 2);                           // 'A'
    bits.put(2, 2).put(second - 66 - 20, 9);  // up to the second symbol
    bits.put(3, 2);
    bits.put(0, 5).put(distanceBits, 5);
    return bits;
}

TEST(HuffmanArchive, StoredLiteralsExpandToThemselves)
{
    std::vector<unsigned char> data;
    for (int i = 0; i < 600; ++i) {
        data.push_back(static_cast<unsigned char>(i * 37));
    }
    const ExpandedData out = expand(storedArchive(data));
    EXPECT_EQ(out.bytes, data);
    EXPECT_TRUE(out.problem.empty());
    EXPECT_EQ(expand(storedArchive(data), 100).bytes, std::vector<unsigned char>(data.begin(), data.begin() + 100));
}

TEST(HuffmanArchive, CopiesRepeatWhatCameBeforeAndTheEndCodeEnds)
{
    // 257 copies four bytes from one back, overlapping what it writes.
    EXPECT_EQ(expand(twoCodeBlock(3, 257, 0).put(0, 1).put(1, 1).put(0, 1).bytes()).bytes,
              std::vector<unsigned char>(6, 'A'));
    // Distances of two bits: 1 + 2 + 1 = four back.
    BitWriter far = twoCodeBlock(5, 256, 2);
    far.put(0, 1).put(0, 1).put(0, 1).put(0, 1).put(1, 1).put(1, 1);
    EXPECT_EQ(expand(far.bytes()).bytes, std::vector<unsigned char>(7, 'A'));
    // 510 ends the data, whatever follows.
    EXPECT_EQ(expand(twoCodeBlock(4, 510, 0).put(0, 1).put(1, 1).put(0, 1).bytes()).bytes,
              std::vector<unsigned char>(1, 'A'));
}

TEST(HuffmanArchive, ABlockOfLongCopiesStopsAtTheLimit)
{
    // 65535 copies of 256 bytes each from a few bytes: 16 MB if nothing stopped it.
    BitWriter bits = twoCodeBlock(0xFFFF, 509, 0);
    bits.put(0, 1);
    for (int i = 0; i < 0xFFFE; ++i) {
        bits.put(1, 1);
    }
    const ExpandedData out = expand(bits.bytes(), 5000);
    EXPECT_EQ(out.bytes.size(), 5000u);
    EXPECT_TRUE(out.problem.empty());
}

TEST(HuffmanArchive, DataThatCannotExpandSaysWhereAndKeepsWhatCameBefore)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        std::size_t bytes;
        const char* problem;
        std::size_t offset;
    };
    BitWriter tooLong;
    tooLong.put(1, 16).put(0, 5).put(0, 5).put(0, 9).put(0, 9).put(1, 5).put(7, 3).put(0x3FF, 10).put(0, 1);
    BitWriter missingCode;  // one code of two bits: three of the four patterns name nothing
    missingCode.put(2, 16).put(0, 5).put(4, 5).put(1, 9).put(0, 5).put(0, 5).put(0, 2).put(3, 2);
    const Case cases[] = {
        {"a copy before any byte", twoCodeBlock(2, 257, 0).put(1, 1).bytes(), 0,
         "a copy that reaches back before the start of the data", 10},
        {"a copy too far back", twoCodeBlock(3, 257, 3).put(0, 1).put(1, 1).put(0, 2).bytes(), 1,
         "a copy that reaches back before the start of the data", 10},
        {"a code over 16 bits", tooLong.bytes(), 0, "a Huffman code longer than 16 bits in the block", 0},
        {"a code the table lacks", missingCode.bytes(), 1, "a code that its table does not have", 5},
    };
    for (const Case& c : cases) {
        const ExpandedData out = expand(c.data);
        EXPECT_EQ(out.bytes.size(), c.bytes) << c.what;
        EXPECT_EQ(out.problem, c.problem) << c.what;
        EXPECT_EQ(out.problemOffset, c.offset) << c.what;
    }
}

}  // namespace
