/*
 * Checks of the DST reader against files put together record by record after a 512-byte header.
 * Records hold relative moves with y up, while the design holds absolute positions with y down, so
 * expected values are running sums with y negated. Byte positions in the messages follow from the
 * layout: the first record is at 512 and each takes 3 bytes. Damaged files that still hold
 * stitches must be read with a warning, and files without any must fail with the place of the
 * trouble.
 */
#include "io/Design.h"
#include "io/DesignBytes.h"
#include "io/ReadFailure.h"
#include "io/ReaderChecks.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

using Record = DstBytes::Record;

// The .dst name lets the format be found even where a test spoils the header.
Design readDst(const std::vector<unsigned char>& bytes)
{
    return readAs(bytes, "design.dst", "DST");
}

// Eleven records give twelve stitches, because the colour change that moves becomes a jump and a
// change. The header's counts of 99 and 7 match nothing here and must have no effect.
TEST(DstReader, ReadsEveryRecordKindWithYTurnedDown)
{
    const Design design = readDst(DstBytes("KINDS", 99, 7)
                                      .add(10, 20)
                                      .add(-121, 121)
                                      .add(5, -3, Record::Jump)
                                      .add(0, 0, Record::ColourChange)
                                      .add(1, 1)
                                      .add(0, 0, Record::SequinMode)
                                      .add(30, 0, Record::Jump)
                                      .add(30, 0, Record::Stitch)
                                      .add(0, 0, Record::SequinMode)
                                      .add(-2, 4, Record::ColourChange)
                                      .end()
                                      .bytes);
    expectStitches(design, {
                               {10, -20, VStitch::Normal, 0},
                               {-111, -141, VStitch::Normal, 0},
                               {-106, -138, VStitch::Jump, 0},
                               {-106, -138, VStitch::ColorChange, 1},
                               {-105, -139, VStitch::Normal, 1},
                               {-105, -139, VStitch::SequinStart, 1},
                               {-75, -139, VStitch::DropSequin, 1},
                               {-45, -139, VStitch::Normal, 1},
                               {-45, -139, VStitch::SequinEnd, 1},
                               // A colour change that moves the frame travels there first.
                               {-47, -143, VStitch::Jump, 1},
                               {-47, -143, VStitch::ColorChange, 2},
                               {-47, -143, VStitch::EndRewind, 2},
                           });
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    EXPECT_TRUE(design.warnings.empty());
    EXPECT_TRUE(design.threads.empty());
}

TEST(DstReader, DecodesEveryMoveOfOneRecord)
{
    // 121 is the sum of the weights 1, 3, 9, 27 and 81, the farthest a record can move. Every dy
    // is tried with 23 values of dx, which makes 5589 designs; ASSERT stops at the first that is
    // wrong.
    for (int dx = -121; dx <= 121; dx += 11) {
        for (int dy = -121; dy <= 121; dy += 1) {
            const Design design = readDst(DstBytes().add(dx, dy).end().bytes);
            ASSERT_EQ(design.stitches.front().xval(), dx);
            ASSERT_EQ(design.stitches.front().yval(), -dy);
        }
    }
}

// Sets the bits by hand, so that a mistake shared by the builder and the reader would still show.
TEST(DstReader, RecordBitsAsTheFormatLaysThemOut)
{
    struct Case {
        unsigned char b0, b1, b2;
        int x, y;
        unsigned kinds;
    };
    // Bits of one axis add up: 0x05 in the first byte is 1 + 9, so x = 10. In the third byte 0x20
    // is 81 upwards, which turns into y = -81, and the low bits 03 are in every record.
    const Case cases[] = {
        {0x01, 0x00, 0x03, 1, 0, VStitch::Normal},     {0x02, 0x00, 0x03, -1, 0, VStitch::Normal},
        {0x80, 0x00, 0x03, 0, -1, VStitch::Normal},    {0x40, 0x00, 0x03, 0, 1, VStitch::Normal},
        {0x00, 0x04, 0x03, 27, 0, VStitch::Normal},    {0x00, 0x00, 0x23, 0, -81, VStitch::Normal},
        {0x00, 0x00, 0x0B, -81, 0, VStitch::Normal},   {0x05, 0x00, 0x83, 10, 0, VStitch::Jump},
        {0x00, 0x00, 0xC3, 0, 0, VStitch::ColorChange}, {0x00, 0x00, 0x43, 0, 0, VStitch::SequinStart},
    };
    for (const Case& c : cases) {
        const Design design = readDst(DstBytes().raw({c.b0, c.b1, c.b2}).end().bytes);
        // The record and the end. The colour change in the table does not move, so no jump is put
        // before it.
        ASSERT_EQ(design.stitches.size(), 2u);
        EXPECT_EQ(design.stitches[0].xval(), c.x) << int(c.b0) << " " << int(c.b1) << " " << int(c.b2);
        EXPECT_EQ(design.stitches[0].yval(), c.y) << int(c.b0) << " " << int(c.b1) << " " << int(c.b2);
        EXPECT_EQ(design.stitches[0].getKinds(), c.kinds) << int(c.b0) << " " << int(c.b1) << " " << int(c.b2);
    }
}

TEST(DstReader, TheEndRecordStopsTheRecordsAndStrayBytesAfterItAreIgnored)
{
    // A whole record and one odd byte follow the end; reading on would give a third stitch and a
    // warning about the cut.
    const Design design = readDst(DstBytes().add(3, 3).end().raw({0x00, 0x00, 0x03, 0x1A}).bytes);
    ASSERT_EQ(design.stitches.size(), 2u);
    EXPECT_TRUE(design.warnings.empty());
}

TEST(DstReader, HeaderCountsAndExtentsThatDisagreeAreNotTrusted)
{
    const Design design = readDst(DstBytes("LIES", 5000, 12).add(1, 0).add(1, 0).end().bytes);
    // The two stitches and the end, whatever the header says.
    EXPECT_EQ(design.stitches.size(), 3u);
    EXPECT_TRUE(design.warnings.empty());
}

TEST(DstReader, ThreadColoursInTheHeaderAreRead)
{
    // The second entry has lower-case digits and no code, so both forms of the colour and a
    // missing last field are covered.
    const Design design = readDst(
        DstBytes("COLOURS", 2, 1, {"TC:#C8102E,Scarlet,1147", "TC:#1946aa,Royal"}).add(1, 1).end().bytes);
    ASSERT_EQ(design.threads.size(), 2u);
    EXPECT_EQ(design.threads[0].getColour(), GColor(0xC8, 0x10, 0x2E));
    EXPECT_EQ(design.threads[0].getName(), "Scarlet");
    EXPECT_EQ(design.threads[0].getCode(), "1147");
    EXPECT_EQ(design.threads[1].getColour(), GColor(0x19, 0x46, 0xAA));
    EXPECT_EQ(design.threads[1].getName(), "Royal");
}

TEST(DstReader, AHeaderWithoutDstLabelsIsReadWithAWarning)
{
    std::vector<unsigned char> bytes = DstBytes().add(4, 0).end().bytes;
    // Overwrites the whole header and leaves the records alone, so the stitches must still be
    // read.
    std::fill(bytes.begin(), bytes.begin() + 512, static_cast<unsigned char>('?'));
    const Design design = readDst(bytes);
    EXPECT_EQ(design.stitches.size(), 2u);
    EXPECT_EQ(design.warnings,
              std::vector<std::string>{
                  "the header has none of the labels of a DST header (LA:, ST:, CO: ...); this may not be a DST file"});
    // Ten characters at byte 20, where the ST field stands in a DST header; the rest stays
    // question marks.
    std::copy_n("ST:      2", 10, bytes.begin() + 20);
    EXPECT_TRUE(readDst(bytes).warnings.empty()) << "one label is enough";
}

TEST(DstReader, AFileCutInsideARecordKeepsItsWholeRecordsWithAWarning)
{
    // Two whole records end at 512 + 6 = 518, and the two bytes left over are no record.
    const Design design = readDst(DstBytes().add(4, 0).add(4, 0).raw({0x01, 0x00}).bytes);
    ASSERT_EQ(design.stitches.size(), 2u);
    EXPECT_EQ(design.stitches[1].xval(), 8);
    // The cut is reported alone, without a second warning about the missing end record.
    ASSERT_EQ(design.warnings.size(), 1u);
    EXPECT_EQ(design.warnings[0], "ends inside a record at byte 518; the rest is ignored");
}

TEST(DstReader, AFileWithoutAnEndRecordIsReadWithAWarning)
{
    const Design design = readDst(DstBytes().add(4, 0).add(0, 4).bytes);
    // No EndRewind is added when the file has no end record.
    ASSERT_EQ(design.stitches.size(), 2u);
    ASSERT_EQ(design.warnings.size(), 1u);
    EXPECT_EQ(design.warnings[0], "no end record before the end of the file at byte 518");
}

TEST(DstReader, FilesThatHoldNoDesignAreErrorsWithTheirPlace)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
        std::size_t byte;
    };
    std::vector<unsigned char> shortHeader = DstBytes().bytes;
    // Cut inside the header, so the error is placed at the file's length, 300.
    shortHeader.resize(300);
    // An end record or part of a record does not count as a stitch, so these cases fail like the
    // file with no records, at the byte where the first would start.
    const Case cases[] = {
        {"header cut short", shortHeader, "too short to hold the 512-byte DST header", 300},
        {"no records", DstBytes().bytes, "no stitch records after the header", 512},
        {"only the end", DstBytes().end().bytes, "no stitch records after the header", 512},
        {"only a part of a record", DstBytes().raw({0x01}).bytes, "no stitch records after the header", 512},
    };
    for (const Case& c : cases) {
        const DesignFormat* format = findDesignFormat(c.bytes, "broken.dst");
        ASSERT_NE(format, nullptr) << c.what;
        EXPECT_TRUE(failsWith([&] { return format->read(c.bytes); }, c.message, DesignError::Where::Byte, c.byte))
            << c.what;
    }
}

TEST(DstReader, RecordsWithoutTheirSyncBitsAndZeroPaddingAreReadWithAWarning)
{
    std::vector<unsigned char> unsynced = DstBytes().add(5, 5).add(5, 5).add(5, 5).add(5, 5).end().bytes;
    // The third byte of the second record, which starts at 515. Both bits are cleared here.
    unsynced[512 + 3 + 2] &= 0xFC;
    std::vector<unsigned char> twice = unsynced;
    // The fourth record, at 521, loses only one of the two bits, which is enough for it to be
    // counted. The warning then gives the number and the first place instead of one warning per
    // record.
    twice[512 + 9 + 2] &= 0xFE;
    std::vector<unsigned char> padded = DstBytes().add(5, 5).add(5, 5).bytes;
    // 300 zero bytes would make 100 records without their bits. As they run to the end of the file
    // they must add no stitches, and the design keeps its two.
    padded.resize(padded.size() + 300, 0x00);
    const std::string bits = " the two set bits (03) of the third byte that DST records carry";
    // Shared by the two messages about missing bits, which differ only in number.
    expectCuts({
                   {"one record", unsynced, 5, "the record at byte 515 lacks" + bits + "; it is read all the same"},
                   {"two records", twice, 5,
                    "2 records, the first at byte 515, lack" + bits + "; they are read all the same"},
                   {"zero padding", padded, 2,
                    "no end record; the zero bytes from byte 518 to the end of the file are taken for padding"},
               },
               "design.dst", "DST");
}

TEST(DstReader, IsRecognisedByItsContentWhateverTheFileIsCalled)
{
    // The name has no extension, so only the header and the records can give the format away.
    const std::vector<unsigned char> bytes = DstBytes().add(1, 1).end().bytes;
    const DesignFormat* format = findDesignFormat(bytes, "no-extension");
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->name, "DST");
}

TEST(DstReader, AnotherFormatWithTheSameHeaderIsNotTakenForDst)
{
    // Same header, but records whose third byte lacks the two set bits.
    const std::vector<unsigned char> bytes = DstBytes().raw({0x81, 0x02, 0x04, 0x10, 0x20, 0x00}).bytes;
    EXPECT_EQ(findDesignFormat(bytes, "star.other"), nullptr);
    // The extension, in any case, is enough to choose the reader where the content alone is
    // refused.
    const DesignFormat* byName = findDesignFormat(bytes, "STAR.DST");
    ASSERT_NE(byName, nullptr);
    EXPECT_STREQ(byName->name, "DST");
}

}  // namespace
