/*
 * Writes small PCS, PCQ, PCD and PCM files in memory and checks what the reader makes of them. One
 * builder produces both byte orders from the same calls, so a single list of expected stitches
 * serves all four formats, and just the way colours are stored differs. The remaining tests cut or
 * spoil such files and check for a partial design with a warning or an error with its byte
 * position.
 */
#include "io/ReaderChecks.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace draw3d;

namespace {

// A PCS, PCQ or PCD file (little-endian) or a PCM file (big-endian): the
// header with its colours, then nine-byte records of positions in 1/256 of a
// sixth of a millimetre (y up) and a control byte.
class PcBytes {
public:
    // Lays down two fixed bytes, the colour count, the colours and two zero bytes. Records
    // therefore start at byte 6 + 4n for n little-endian colours, which take four bytes each, and
    // at 6 + 2n for chart indices.
    PcBytes(bool bigEndian, const std::vector<unsigned long>& colours) : bigEndian_(bigEndian)
    {
        bytes = {'2', 3};
        put(static_cast<std::uint32_t>(colours.size()), 2);
        for (unsigned long colour : colours) {
            if (bigEndian_) {
                put(static_cast<std::uint32_t>(colour), 2);  // a chart index
            } else {
                bytes.insert(bytes.end(), {static_cast<unsigned char>(colour >> 16),
                                           static_cast<unsigned char>(colour >> 8), static_cast<unsigned char>(colour), 0});
            }
        }
        put(0, 2);
    }

    // A position in sixths of a millimetre and 256ths of them.
    PcBytes& record(long x, long y, unsigned char control, unsigned char colour = 0)
    {
        for (const long value : {x, y}) {
            // The shift rounds down and the fraction is always added, so negative values work too:
            // -128 becomes whole -1, stored as 0xFFFFFF, and fraction 128, which is -1 + 128/256 =
            // -0.5.
            const auto whole = static_cast<std::uint32_t>(value >> 8) & 0xFFFFFF;
            const auto fraction = static_cast<unsigned char>(value & 0xFF);
            if (bigEndian_) {
                bytes.insert(bytes.end(), {static_cast<unsigned char>(whole >> 16), static_cast<unsigned char>(whole >> 8),
                                           static_cast<unsigned char>(whole), value == x && control == 1 ? colour : fraction});
            } else {
                // A record with control byte 1 selects a colour, and its number takes the place of
                // x's fraction. In this byte order the fraction comes first, in the other one
                // last.
                bytes.push_back(value == x && control == 1 ? colour : fraction);
                bytes.insert(bytes.end(), {static_cast<unsigned char>(whole), static_cast<unsigned char>(whole >> 8),
                                           static_cast<unsigned char>(whole >> 16)});
            }
        }
        bytes.push_back(control);
        return *this;
    }
    PcBytes& stitch(long x, long y) { return record(x * 256, y * 256, 0); }
    PcBytes& end()
    {
        // A full record of zeros and four bytes more. The reader takes it as the end and not as a
        // stitch at the origin.
        bytes.insert(bytes.end(), 9 + 4, 0);
        return *this;
    }

    std::vector<unsigned char> bytes;

private:
    void put(std::uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i) {
            // Picks the byte for position i: for a two-byte value the shifts run 8, 0 in
            // big-endian order and 0, 8 otherwise.
            const int shift = bigEndian_ ? 8 * (size - 1 - i) : 8 * i;
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    }

    bool bigEndian_;
};

PcBytes everyKind(bool bigEndian, const std::vector<unsigned long>& colours)
{
    // 61 sixths are 101.67 tenths and round to 102, and 121 gives -202 because y changes sign. The
    // half sixth in 128 is 0.83 and rounds to 1. The later colour record holds position 0, 0, but
    // the change is expected at (1, 1), where the last stitch ended.
    return PcBytes(bigEndian, colours)
        .record(0, 0, 0x01, 0)
        .record(60 * 256, 120 * 256, 0x04)
        .stitch(61, 121)
        .record(128, -128, 0x00)
        .record(0, 0, 0x01, 1)
        .stitch(-6, -6)
        .end();
}

// Sixths of a millimetre in tenths, rounded; the first colour record chooses
// the first thread, a later one changes to the thread it numbers.
const std::vector<ExpectedStitch> kEveryKindRead = {
    {100, -200, VStitch::Jump, 0}, {102, -202, VStitch::Normal, 0}, {1, 1, VStitch::Normal, 0},
    {1, 1, VStitch::ColorChange, 1}, {-10, 10, VStitch::Normal, 1},   {-10, 10, VStitch::EndRewind, 1},
};

TEST(PfaffPcReader, ReadsPositionsInSixthsOfAMillimetreWithTheColoursTheyName)
{
    for (const char* path : {"design.pcs", "design.pcq", "design.pcd"}) {
        SCOPED_TRACE(path);
        // Skips the seven characters of "design."; the extension in capitals is the expected
        // format name.
        const std::string extension = std::string(path).substr(7);
        std::string name = extension;
        for (char& c : name) {
            c = static_cast<char>(c - 'a' + 'A');
        }
        const Design design = readAs(everyKind(false, {0x010203, 0xC8102E}).bytes, path, name.c_str());
        expectStitches(design, kEveryKindRead);
        expectThreads(design, {ThreadProperty(GColor(1, 2, 3)), ThreadProperty(GColor(200, 16, 46))});
        EXPECT_TRUE(design.warnings.empty());
    }
    // PCM stores chart indices instead of colour values, and 8 and 15 stand for red and white.
    const Design pcm = readAs(everyKind(true, {8, 15}).bytes, "design.pcm", "PCM");
    expectStitches(pcm, kEveryKindRead);
    expectThreads(pcm, {ThreadProperty(GColor(255, 0, 0)), ThreadProperty(GColor(255, 255, 255))});
}

TEST(PfaffPcReader, AFileCutShortOrABadRecordIsDrawnUpToThereWithAWarning)
{
    std::vector<unsigned char> cut = PcBytes(false, {0x010203}).stitch(1, 1).stitch(2, 2).bytes;
    // The header with one colour takes 10 bytes and the first record 9, so this is 19. Both cases
    // share that layout, which puts the bad control byte, the ninth of its record, at 27.
    const std::size_t second = cut.size() - 9;
    cut.resize(cut.size() - 4);
    expectCuts({
                   {"cut short", cut, 1, insideRecordAt(second)},
                   {"a bad control byte", PcBytes(false, {0x010203}).stitch(1, 1).record(0, 0, 0x10).stitch(2, 2).bytes,
                    1, "unknown control byte 10 at byte " + std::to_string(second + 8) + "; the rest is ignored"},
               },
               "cut.pcs", "PCS");
}

TEST(PfaffPcReader, FilesThatHoldNoDesignAreErrorsWithTheirPlace)
{
    std::vector<unsigned char> shortHeader = PcBytes(false, {0x010203, 0x040506}).bytes;
    // Two colours make a header of 14 bytes, so this ends within the first colour, and the error
    // is placed at the end of the file.
    shortHeader.resize(7);
    using Where = DesignError::Where;
    expectErrors({
                     {"header cut short", shortHeader, "the file ends inside the PCS header", Where::Byte, 7},
                     {"only a travel", PcBytes(false, {}).record(256, 256, 0x04).end().bytes, "no stitch records",
                      Where::Byte, 6},
                 },
                 "broken.pcs");
    // Indices run from 0 to 15, so 16 is the first one outside. Byte 4 is where the first colour
    // is stored, and the good stitch after it does not save the file.
    expectErrors({{"a colour not in the chart", PcBytes(true, {16}).stitch(1, 1).bytes,
                   "colour 16 is not in the 16-colour chart", Where::Byte, 4}},
                 "broken.pcm");
}

}  // namespace
