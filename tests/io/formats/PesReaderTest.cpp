/*
 * Builds PEC and PES files in memory, reads them and compares the resulting stitches, threads,
 * warnings and errors with written-out expectations. A PEC file is a short signature followed by a
 * PEC block, while a PES file also carries an offset to such a block and a description that may
 * list threads. The PEC tests therefore settle how stitch records and chart colours are read, and
 * the PES tests build on that to show when listed threads replace the chart's. Damaged input falls
 * into three groups: cuts that keep a partial design with a warning, descriptions that are ignored
 * silently, and errors that carry a byte position.
 */
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// The two terms are kept apart because errors about the block as a whole are placed at byte 8, its
// first byte, while errors about records count from the sum, 536.
constexpr std::size_t kPecStitches = 8 + 528;  // where a PEC file's stitch data starts

// The last argument is the thread's code, which for a chart colour is its chart index as text, so
// index 20 must come back as Black with code "20".
const ThreadProperty kBlack(GColor(0, 0, 0), "Black", "20");
const ThreadProperty kRed(GColor(237, 23, 31), "Red", "5");
const ThreadProperty kYellow(GColor(255, 255, 0), "Yellow", "13");

TEST(PecReader, ReadsEveryRecordKindWithYRunningDownAsInTheFile)
{
    // Moves are relative, so each expected position is a running sum: 10 - 64 = -54 and 20 + 63 =
    // 83. The pairs -64, 63 and -2048, 2047 are the limits of the one-byte and two-byte
    // coordinates. In the raw record x is the single byte 5 and y is 0x8100 without its top bit,
    // 256, which leads from (-2102, 2130) to (-2097, 2386). The flags are tried on x alone, on y
    // alone and mixed, and 0x20 on x prevails over 0x10 on y.
    const Design design = readAs(pecFile(PecBlockBytes({20, 5, 20})
                                             .stitch(10, 20)
                                             .stitch(-64, 63)
                                             .stitch(-2048, 2047)
                                             .raw({0x05, 0x81, 0x00})  // short x, long y
                                             .longMove(5, -3, 0x10, 0)
                                             .longMove(1, 1, 0, 0x10)
                                             .longMove(-7, 2, 0x20, 0)
                                             .longMove(3, 3, 0x20, 0x10)
                                             .longMove(0, 10, 0, 0)
                                             .colourChange()
                                             .stitch(1, -1)
                                             .colourChange()
                                             .stitch(0, 5)
                                             .end()),
                                 "design.pec", "PEC");
    // Colour changes and the end add a stitch at the position already reached. A change carries
    // the colour of the block it opens, so the second one is listed with colour 0, not 1.
    expectStitches(design, {
                               {10, 20, VStitch::Normal, 0},
                               {-54, 83, VStitch::Normal, 0},
                               {-2102, 2130, VStitch::Normal, 0},
                               {-2097, 2386, VStitch::Normal, 0},
                               {-2092, 2383, VStitch::Jump, 0},
                               {-2091, 2384, VStitch::Jump, 0},
                               {-2098, 2386, VStitch::JumpTrim, 0},
                               {-2095, 2389, VStitch::JumpTrim, 0},
                               {-2095, 2399, VStitch::Normal, 0},
                               {-2095, 2399, VStitch::ColorChange, 1},
                               {-2094, 2398, VStitch::Normal, 1},
                               {-2094, 2398, VStitch::ColorChange, 0},
                               {-2094, 2403, VStitch::Normal, 0},
                               {-2094, 2403, VStitch::EndRewind, 0},
                           });
    // The colour table names chart index 20 twice: one thread, used by two blocks.
    expectThreads(design, {kBlack, kRed});
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    EXPECT_TRUE(design.warnings.empty());
}

TEST(PecReader, ChartIndicesWithoutAColourGiveANamedGreyThread)
{
    // Index 64 is the last one here with a chart entry, and 0 and 65 lie just outside on either
    // side. Each of those still gets a thread of its own, so later blocks keep their numbering.
    const Design design = readAs(pecFile(PecBlockBytes({0, 64, 65}).stitch(1, 1).colourChange().stitch(1, 1)
                                             .colourChange().stitch(1, 1).end()),
                                 "design.pec", "PEC");
    expectThreads(design, {ThreadProperty(GColor::MediumGrey, "unknown PEC thread 0"),
                           ThreadProperty(GColor(255, 200, 200), "Applique", "64"),
                           ThreadProperty(GColor::MediumGrey, "unknown PEC thread 65")});
}

TEST(PecReader, ABlockWithoutColourTableHasNoThreads)
{
    const Design design = readAs(pecFile(PecBlockBytes({}).stitch(1, 1).end()), "design.pec", "PEC");
    EXPECT_TRUE(design.threads.empty());
    // The two are the stitch itself and the end record, which is kept as a stitch too.
    EXPECT_EQ(design.stitches.size(), 2u);
}

TEST(PecReader, MoreColourBlocksThanTheTableNamesTakeItsThreadsInTurn)
{
    // Three blocks share a table of two entries, so the third starts again at the first thread
    // instead of indexing past the table.
    const Design design = readAs(pecFile(PecBlockBytes({20, 5}).stitch(1, 1).colourChange().stitch(1, 1)
                                             .colourChange().stitch(1, 1).end()),
                                 "design.pec", "PEC");
    expectThreads(design, {kBlack, kRed});
    // Stitches and colour changes alternate, so index 4 is the sole stitch of the third block:
    // stitch, change, stitch, change, stitch.
    EXPECT_EQ(design.stitches[4].getColor(), 0);
}

TEST(PecReader, AFileCutShortKeepsItsWholeRecordsWithAWarning)
{
    // The first stitch fills two bytes, so a broken second record begins at kPecStitches + 2. The
    // warning names that start and not the byte where data ran out, even when a complete x
    // precedes the missing y. In the last case both records are whole and just the end is absent:
    // 100 exceeds the one-byte limit of 63, the second stitch takes four bytes, and the file ends
    // at 2 + 4 = 6 past the start.
    expectCuts({
                   {"inside a long coordinate", pecFile(PecBlockBytes({20}).stitch(1, 1).raw({0x81})), 1,
                    insideRecordAt(kPecStitches + 2)},
                   {"inside the long y", pecFile(PecBlockBytes({20}).stitch(1, 1).raw({0x05, 0x81})), 1,
                    insideRecordAt(kPecStitches + 2)},
                   {"inside a colour change", pecFile(PecBlockBytes({20}).stitch(1, 1).raw({0xFE, 0xB0})), 1,
                    insideRecordAt(kPecStitches + 2)},
                   {"without its end", pecFile(PecBlockBytes({20}).stitch(1, 1).stitch(100, 0)), 2,
                    "no end record before the end of the file at byte " + std::to_string(kPecStitches + 6)},
               },
               "cut.pec", "PEC");
}

TEST(PecReader, FilesThatAreNotPecAreErrorsWithTheirPlace)
{
    std::vector<unsigned char> shortHeader = pecFile(PecBlockBytes({20}));
    // 300 bytes hold the signature and the label but stop short of byte 536, where the stitches
    // would begin.
    shortHeader.resize(300);
    std::vector<unsigned char> noLabel = pecFile(PecBlockBytes({20}).stitch(1, 1).end());
    noLabel[8] = 'X';
    // Copied from noLabel, so this file has both faults. Expecting the signature message shows
    // that the signature is checked before the label.
    std::vector<unsigned char> notPec = noLabel;
    notPec[1] = 'X';
    using Where = DesignError::Where;
    // A block without a single stitch is an error rather than an empty design, whether or not an
    // end record is there. The unknown code stands ahead of the first stitch and is reported at
    // its own first byte.
    expectErrors({
                     {"no signature", notPec, "not a PEC file: it does not begin with \"#PEC\"", Where::Byte, 0},
                     {"header cut short", shortHeader, "the file ends inside the PEC header", Where::Byte, 8},
                     {"no label", noLabel, "no PEC block at this place (a PEC block begins with \"LA:\")", Where::Byte,
                      8},
                     {"only the end", pecFile(PecBlockBytes({20}).end()), "no stitch records in the PEC block",
                      Where::Byte, kPecStitches},
                     {"nothing after the header", pecFile(PecBlockBytes({20})), "no stitch records in the PEC block",
                      Where::Byte, kPecStitches},
                     {"unknown code", pecFile(PecBlockBytes({20}).raw({0xFE, 0x12, 0x00}).stitch(1, 1)),
                      "unknown PEC code fe 12", Where::Byte, kPecStitches},
                 },
                 "broken.pec");
}

// A PES file whose description lists these threads, for a block of this colour table.
std::vector<unsigned char> listedPes(const std::string& version, const std::vector<unsigned char>& colourTable)
{
    // The block gets one stitch for each table entry, with a colour change between neighbours, so
    // block n belongs to entry n of the table.
    PecBlockBytes block(colourTable);
    block.stitch(1, 1);
    // Starts at 1 because the first colour needs no change before it.
    for (std::size_t i = 1; i < colourTable.size(); ++i) {
        block.colourChange().stitch(1, 1);
    }
    block.end();
    // The fifth field ties a thread to a chart index, here 20, 25 and 99. Index 13 is left out on
    // purpose, so a table that uses it has a block with no listed thread.
    const std::vector<PesThread> threads = {{"900", 1, 2, 3, "20"}, {"086", 246, 74, 138, "25"},
                                            {"777", 9, 9, 9, "99"}};
    // The version is passed twice because the layout of the description depends on it and has to
    // agree with the one in the signature.
    return pesFile(version, pesDescription(version, threads), block);
}

TEST(PesReader, ReadsTheStitchesOfItsPecBlockThroughTheChartInVersionOne)
{
    // Goes through the same stitch records as a PEC file, with indices 13 and 20 resolved by the
    // chart. The trimmed move starts from the position held across the colour change: 3 - 300 =
    // -297.
    const Design design = readAs(pesFile("0001", {0x00, 0x00, 0x01, 0x00}, PecBlockBytes({13, 20}).stitch(3, 4)
                                                                                .colourChange()
                                                                                .longMove(-300, 0, 0x20, 0)
                                                                                .stitch(1, 1)
                                                                                .end()),
                                 "design.pes", "PES");
    expectStitches(design, {
                               {3, 4, VStitch::Normal, 0},
                               {3, 4, VStitch::ColorChange, 1},
                               {-297, 4, VStitch::JumpTrim, 1},
                               {-296, 5, VStitch::Normal, 1},
                               {-296, 5, VStitch::EndRewind, 1},
                           });
    expectThreads(design, {kYellow, kBlack});
}

TEST(PesReader, VersionsThatListThreadsGiveTheirColoursAndCodes)
{
    // Each version gets its own file, since its description is laid out differently, yet all must
    // give the same threads.
    for (const char* version : {"0050", "0055", "0056", "0060", "0070", "0080"}) {
        const Design design = readAs(listedPes(version, {20, 25, 13, 20, 99}), "design.pes", "PES");
        SCOPED_TRACE(version);
        // Blocks take the listed thread matched to their chart index, named as
        // the chart names it; a block no listed thread matches keeps the chart's.
        expectThreads(design, {ThreadProperty(GColor(1, 2, 3), "Black", "900"),
                               ThreadProperty(GColor(246, 74, 138), "Deep Rose", "086"), kYellow,
                               ThreadProperty(GColor(9, 9, 9), "EMBROIDERY", "777")});
        // One entry per block of the table 20, 25, 13, 20, 99. The fourth block repeats index 20
        // and so shares thread 0, which leaves 3 for the last.
        const unsigned char blockColours[] = {0, 1, 2, 0, 3};
        std::size_t block = 0;
        for (const VStitch& stitch : design.stitches) {
            // Counted before the comparison because the change stitch itself already has the new
            // block's colour.
            block += stitch.isColorChange() ? 1 : 0;
            EXPECT_EQ(stitch.getColor(), blockColours[block]);
        }
    }
}

// As open-source tools write it: one thread per colour block, in block
// order, with its description where the chart index would be. The PEC table
// holds the nearest chart colours, which are not the design's.
TEST(PesReader, AListWithoutChartIndicesGivesEachBlockItsOwnThread)
{
    // The first and third blocks have the same chart index but different listed threads. Matching
    // through the table would merge them, so three separate threads can only come from block
    // order.
    PecBlockBytes block({51, 59, 51});
    block.stitch(1, 1).colourChange().stitch(1, 1).colourChange().stitch(1, 1).end();
    const std::vector<PesThread> threads = {
        {"100", 200, 16, 46, "thread 0"}, {"101", 31, 95, 191, "thread 1"}, {"102", 242, 197, 0, "thread 2"}};
    const Design design = readAs(pesFile("0060", pesDescription("0060", threads), block), "design.pes", "PES");
    expectThreads(design, {ThreadProperty(GColor(200, 16, 46), "thread 0", "100"),
                           ThreadProperty(GColor(31, 95, 191), "thread 1", "101"),
                           ThreadProperty(GColor(242, 197, 0), "thread 2", "102")});
    // Unlike the chart-matched list, this one gives the third block thread 2 and not a return to
    // 0.
    const unsigned char blockColours[] = {0, 1, 2};
    std::size_t blockNumber = 0;
    for (const VStitch& stitch : design.stitches) {
        blockNumber += stitch.isColorChange() ? 1 : 0;
        EXPECT_EQ(stitch.getColor(), blockColours[blockNumber]);
    }
}

TEST(PesReader, DescriptionStringsMayHoldAnyTextButNoControlCharacters)
{
    PecBlockBytes block({20});
    block.stitch(1, 1).end();
    // 0xE9 is a Latin-1 letter and must come out as the two UTF-8 bytes c3 a9 in the thread's
    // code.
    std::vector<unsigned char> description = pesDescription("0060", {{"9\xe9", 1, 2, 3, "20"}});
    description[5] = 0xC9;  // "star" becomes "\xc9tar", Latin-1 text
    expectThreads(readAs(pesFile("0060", description, block), "design.pes", "PES"),
                  {ThreadProperty(GColor(1, 2, 3), "Black", "9\xc3\xa9")});
    // One control character in the design's name discards the whole description: the thread
    // further on is intact, yet the block falls back to the chart's Black.
    description[5] = 0x07;
    expectThreads(readAs(pesFile("0060", description, block), "design.pes", "PES"), {kBlack});
}

TEST(PesReader, ADescriptionThatDoesNotReadAsExpectedLeavesTheChartColours)
{
    PecBlockBytes block({20});
    block.stitch(1, 1).end();
    // Its index matches the block's, so if the list were accepted the thread would have code
    // "900". Getting kBlack with code "20" proves that it was not used.
    const std::vector<PesThread> threads = {{"900", 1, 2, 3, "20"}};
    std::vector<unsigned char> garbled = pesDescription("0060", threads);
    garbled[4] = 3;  // the name's length now swallows bytes that are not text
    garbled[5] = 0x01;
    std::vector<unsigned char> cut = pesDescription("0060", threads);
    // The offset still leads to a good PEC block, but the last fields of the list would now have
    // to be read out of that block.
    cut.resize(cut.size() - 12);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"a version without a known layout", pesFile("0090", pesDescription("0080", threads), block)},
        {"a version before thread lists", pesFile("0040", pesDescription("0060", threads), block)},
        {"a version that is not a number", pesFile("00A0", pesDescription("0060", threads), block)},
        {"programmable fills before the list", pesFile("0060", pesDescription("0060", threads, 1), block)},
        {"strings that are not text", pesFile("0060", garbled, block)},
        {"a list that runs into the PEC block", pesFile("0060", cut, block)},
    };
    for (const Case& c : cases) {
        const Design design = readAs(c.bytes, "design.pes", "PES");
        SCOPED_TRACE(c.what);
        expectThreads(design, {kBlack});
        // Falling back to the chart is silent, because the stitches are complete.
        EXPECT_TRUE(design.warnings.empty());
    }
}

TEST(PesReader, APecBlockOffsetOutsideTheFileOrAtNoBlockIsAnError)
{
    std::vector<unsigned char> beyond = pesFile("0001", {}, PecBlockBytes({20}).stitch(1, 1).end());
    // The offset starts at byte 8, after signature and version, low byte first. Setting its two
    // low bytes gives 65535, far past the end of this small file.
    beyond[8] = 0xFF;
    beyond[9] = 0xFF;
    std::vector<unsigned char> inside = pesFile("0001", {0, 0, 0, 0}, PecBlockBytes({20}).stitch(1, 1).end());
    // 13 lies past the header, within the four description bytes, so the offset itself is
    // acceptable and the error is placed where it points. An offset that is out of range is
    // reported at byte 8, where it is stored.
    inside[8] = 13;
    std::vector<unsigned char> inHeader = inside;
    inHeader[8] = 4;
    // Signature and version alone are eight bytes, so the file stops exactly where the offset
    // should begin.
    std::vector<unsigned char> tooShort = textBytes("#PES0001");
    using Where = DesignError::Where;
    expectErrors({
                     {"offset beyond the file", beyond, "the PEC block's offset 65535 lies outside the file",
                      Where::Byte, 8},
                     {"offset at no block", inside, "no PEC block at this place (a PEC block begins with \"LA:\")",
                      Where::Byte, 13},
                     {"offset into the header", inHeader, "the PEC block's offset 4 lies inside the PES header",
                      Where::Byte, 8},
                     {"no room for the offset", tooShort,
                      "not a PES file: it does not begin with \"#PES\", a version and the PEC block's offset",
                      Where::Byte, 0},
                 },
                 "broken.pes");
}

}  // namespace
