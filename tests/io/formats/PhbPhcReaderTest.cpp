/*
 * Builds small PHB and PHC files byte by byte and checks that the readers reach the PEC stitches
 * inside them. phbFile and phcFile lay down a chain of section lengths with putLittle and append
 * the caller's stitch bytes last, so a test can shorten or replace the stitches without moving
 * anything before them. The tests hand these bytes to the shared checks as good files, as damaged
 * files and under misleading names.
 */
#include "io/ReaderChecks.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace draw3d;

namespace {

// Stores the low size bytes of value at offset at, lowest byte first. The vector grows with zeros
// when the field lies past its end, and is never shortened.
void putLittle(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int size)
{
    if (bytes.size() < at + static_cast<std::size_t>(size)) {
        bytes.resize(at + static_cast<std::size_t>(size), 0);
    }
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A stitch, a colour change, a stitch and the end, as PEC writes them.
const std::vector<unsigned char> kPecStitches = {0x03, 0x04, 0xFE, 0xB0, 0x02, 0x01, 0x01, 0xFF};

// PHB: colours at 0x71; section lengths lead from 0x54 to 0x80, 0x90 and
// 0xA0, and the stitches follow a colour count of one at 0xAE.
std::vector<unsigned char> phbFile(const std::vector<unsigned char>& stitches)
{
    std::vector<unsigned char> bytes = {'#', 'P', 'H', 'B', '0', '0', '0', '3'};
    putLittle(bytes, 0x54, 0x80 - 0x52, 4);
    putLittle(bytes, 0x71, 2, 2);
    // insert appends, so the two thread numbers land at 0x73 and 0x74 only because the count just
    // written ends the vector. Writing a later field first would push them out of place.
    bytes.insert(bytes.end(), {20, 5});
    // This length counts from two bytes into its section, 0x80 + 2 + 0x0E = 0x90, while the next
    // counts from its own start, 0x90 + 0x10 = 0xA0.
    putLittle(bytes, 0x80, 0x90 - 0x80 - 2, 4);
    putLittle(bytes, 0x90, 0xA0 - 0x90, 4);
    putLittle(bytes, 0xA0 + 14, 1, 1);
    bytes.resize(0xA0 + 15 + 1 + 0x15, 0);
    bytes.insert(bytes.end(), stitches.begin(), stitches.end());
    return bytes;
}

// PHC: colours at 0x4D; sections from 0x60 + 0x10, of 4 and 6 bytes, then a
// colour count of two.
std::vector<unsigned char> phcFile(const std::vector<unsigned char>& stitches)
{
    std::vector<unsigned char> bytes = {'#', 'P', 'H', 'C', '0', '0', '0', '1'};
    putLittle(bytes, 0x2B, 0x10, 1);
    putLittle(bytes, 0x30, 0x60, 2);
    putLittle(bytes, 0x4D, 2, 2);
    bytes.insert(bytes.end(), {20, 5});
    // The first length has two bytes and the second four: 0x70 + 2 + 4 = 0x76, then 0x76 + 4 + 6 =
    // 0x80. The colour count sits ten bytes further on.
    putLittle(bytes, 0x70, 4, 2);
    putLittle(bytes, 0x76, 6, 4);
    putLittle(bytes, 0x8A, 2, 1);
    bytes.resize(0x8A + 1 + 2 + 0x1D, 0);
    bytes.insert(bytes.end(), stitches.begin(), stitches.end());
    return bytes;
}

TEST(PhbPhcReader, FindTheirPecStitchesThroughTheirSectionsWithTheChartsThreads)
{
    for (const auto& [file, path, name] :
         {std::make_tuple(phbFile(kPecStitches), "design.phb", "PHB"), std::make_tuple(phcFile(kPecStitches), "design.phc", "PHC")}) {
        SCOPED_TRACE(name);
        const Design design = readAs(file, path, name);
        expectStitches(design, {
                                   {3, 4, VStitch::Normal, 0},
                                   {3, 4, VStitch::ColorChange, 1},
                                   {4, 5, VStitch::Normal, 1},
                                   {4, 5, VStitch::EndRewind, 1},
                               });
        expectThreads(design, {ThreadProperty(GColor(0, 0, 0), "Black", "20"),
                               ThreadProperty(GColor(237, 23, 31), "Red", "5")});
        EXPECT_TRUE(design.warnings.empty());
    }
}

TEST(PhbPhcReader, AFileCutShortOrLengthsThatLeadOutsideTheFile)
{
    const std::vector<unsigned char> cut(kPecStitches.begin(), kPecStitches.end() - 2);
    const std::size_t phbStart = phbFile({}).size();
    // The cut data ends after the first byte of the stitch at offset 5, so the stitch and the
    // colour change before it are the 2 that remain.
    expectCuts({{"PEC data cut short", phbFile(cut), 2, insideRecordAt(phbStart + 5)}}, "cut.phb", "PHB");
    std::vector<unsigned char> farSection = phbFile(kPecStitches);
    // 0x80 + 2 + 0xFFFFFFF0 is 0x100000072, which in 32 bits would wrap to 0x72, back inside the
    // file.
    putLittle(farSection, 0x80, 0xFFFFFFF0, 4);
    std::vector<unsigned char> noSignature = phcFile(kPecStitches);
    noSignature[3] = 'X';
    using Where = DesignError::Where;
    expectErrors({{"a section past the end", farSection, "the file ends inside the PHB sections", Where::Byte,
                   farSection.size()},
                  {"no stitches", phbFile({0xFF}), "no stitch records in the PEC stitch data", Where::Byte, phbStart}},
                 "broken.phb");
    expectErrors({{"no signature", noSignature, "not a PHC file: it does not begin with \"#PHC\"", Where::Byte, 0}},
                 "broken.phc");
}

TEST(PhbPhcReader, AreKnownByTheirContentWhateverTheirName)
{
    readAs(phbFile(kPecStitches), "design.bin", "PHB");
    readAs(phcFile(kPecStitches), "design.phb", "PHC");
}

}  // namespace
