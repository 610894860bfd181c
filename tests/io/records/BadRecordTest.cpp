/*
 * Feeds files of many stitch formats, each with one bad record, to their readers and checks what
 * is left of the design. When something was drawn before the fault, the stitches up to it stay and
 * a single warning names the place; otherwise the fault is the error of the whole file. Binary
 * formats count places in bytes from 0, text formats in lines from 1.
 */
#include "io/DesignBytes.h"
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

std::string ignoredFrom(const std::string& fault)
{
    return fault + "; the rest is ignored";
}

struct BadRecordCase {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* path;
    const char* format;
    std::size_t stitches;  // read before the bad record
    std::string warning;
};

// Records that each move by the same step, far enough to leave the coordinate range.
template <typename Bytes, typename Step>
Bytes repeated(Bytes bytes, int count, Step step)
{
    for (int i = 0; i < count; ++i) {
        step(bytes);
    }
    return bytes;
}

TEST(BadRecord, OneBadRecordEndsTheDesignThereWithAWarningNamingItsByte)
{
    // Where the stitches begin in the PEC and PES files built here; a fault after one stitch of
    // two bytes is therefore at this place plus 2.
    constexpr std::size_t pecStitches = 8 + 528;
    constexpr std::size_t pesStitches = 12 + 528;
    // Built ahead of the table because its expected warning needs the block's start as well as the
    // bytes.
    const Vp3Bytes vp3 = Vp3Bytes(0, 0, 1).block(0, 0, 1, 2, 3, "1", "a", {0x01, 0x01, 0x80, 0x07, 0x01, 0x01});
    const std::string outside = "the design runs outside the coordinate range -32768..32767";
    const BadRecordCase cases[] = {
        {"U01 control byte", BarudanBytes(256).add(0, 1, 1).add(0, 1, 1).add(0x19, 0, 0).add(0, 1, 1).add(0x18, 0, 0).bytes,
         "a.u01", "U01", 2, ignoredFrom("unknown control byte 99 at byte 262")},
        {"DSB control byte", BarudanBytes(512).add(0, 1, 1).add(0x1f, 0, 0).add(0, 1, 1).add(0x18, 0, 0).bytes,
         "a.dsb", "DSB", 1, ignoredFrom("unknown control byte 9f at byte 515")},
        {"DSZ beyond the range", repeated(DszBytes(), 300, [](DszBytes& b) { b.add(0, 127, 0); }).bytes, "a.dsz", "DSZ",
         258, ignoredFrom(outside + " at byte " + std::to_string(512 + 258 * 3))},
        {"DST beyond the range", repeated(DstBytes(), 280, [](DstBytes& b) { b.add(121, 0); }).bytes, "a.dst", "DST", 270,
         ignoredFrom(outside + " at byte " + std::to_string(512 + 270 * 3))},
        {"EXP command", ExpBytes().stitch(1, 1).command(0x33, 0, 0).stitch(1, 1).bytes, "a.exp", "EXP", 1,
         ignoredFrom("unknown command 80 33 at byte 2")},
        {"EXP beyond the range", repeated(ExpBytes(), 300, [](ExpBytes& b) { b.stitch(0, 127); }).bytes, "a.exp", "EXP",
         258, ignoredFrom(outside + " at byte " + std::to_string(258 * 2))},
        {"JEF command", JefBytes({1}).stitch(1, 1).command(0x07, 0, 0).stitch(1, 1).end().bytes, "a.jef", "JEF", 1,
         ignoredFrom("unknown command 80 07 at byte 126")},
        {"PEC code", pecFile(PecBlockBytes({20}).stitch(1, 1).raw({0xFE, 0x12, 0x00}).stitch(1, 1).end()), "a.pec",
         "PEC", 1, ignoredFrom("unknown PEC code fe 12 at byte " + std::to_string(pecStitches + 2))},
        {"PEC beyond the range",
         pecFile(repeated(PecBlockBytes({20}), 17, [](PecBlockBytes& b) { b.longMove(2047, 0, 0, 0); })), "a.pec",
         "PEC", 16, ignoredFrom(outside + " at byte " + std::to_string(pecStitches + 16 * 4))},
        {"PES code", pesFile("0001", {}, PecBlockBytes({20}).stitch(1, 1).raw({0xFE, 0x12, 0x00}).stitch(1, 1).end()),
         "a.pes", "PES", 1, ignoredFrom("unknown PEC code fe 12 at byte " + std::to_string(pesStitches + 2))},
        {"VP3 command", vp3.bytes, "a.vp3", "VP3", 1,
         ignoredFrom("unknown command 80 07 at byte " + std::to_string(vp3.blockStarts[0] + 58))},
        {"XXX command", XxxBytes(1).stitch(1, 1).command(0x02, 0, 0).stitch(1, 1).end().bytes, "a.xxx", "XXX", 1,
         ignoredFrom("unknown command 7f 02 at byte 258")},
        {"CSV entry", textBytes("*STITCH,1,1\n*HOP,1,1\n*STITCH,2,2\n*END,2,2\n"), "a.csv", "CSV", 1,
         ignoredFrom("unknown stitch-list entry 'HOP' on line 2")},
        {"CSV beyond the range", textBytes("*STITCH,0,3276.8\n*STITCH,3276.8,0\n*END,0,0\n"), "a.csv", "CSV", 1,
         ignoredFrom(outside + " (in tenths of a millimetre) on line 2")},
        {"text kind", textBytes("0 0\n1 1\n2 2 sideways\n3 3\n"), "a.txt", "TXT", 2,
         ignoredFrom("unknown stitch kind 'sideways' on line 3")},
        {"text beyond the range", textBytes("0 0\n40000 0\n1 1\n"), "a.txt", "TXT", 1,
         ignoredFrom("x 40000 is out of range -32768..32767 on line 2")},
    };
    for (const BadRecordCase& c : cases) {
        const Design design = readAs(c.bytes, c.path, c.format);
        // The exact count also shows that no end stitch is added after the fault and that the good
        // records behind it are not read.
        EXPECT_EQ(design.stitches.size(), c.stitches) << c.what;
        // Comparing the whole list rules out a second warning, for instance about the end record
        // that the repeated moves lack.
        EXPECT_EQ(design.warnings, std::vector<std::string>{c.warning}) << c.what;
    }
}

// Here the message and its place are separate values, without the note that the rest is ignored.
// The jump takes three bytes after the 256 of the header, so the fault behind it is at 259.
TEST(BadRecord, ABadFirstRecordIsTheFilesError)
{
    using Where = DesignError::Where;
    expectErrors({{"U01 control byte", BarudanBytes(256).add(0x19, 0, 0).add(0, 1, 1).bytes,
                   "unknown control byte 99", Where::Byte, 256}},
                 "a.u01");
    expectErrors({{"EXP command", ExpBytes().command(0x33, 0, 0).stitch(1, 1).bytes, "unknown command 80 33",
                   Where::Byte, 0}},
                 "a.exp");
    // Jumps alone draw nothing: the fault after them is the error.
    expectErrors({{"U01 control byte after a jump", BarudanBytes(256).add(0x01, 5, 5).add(0x19, 0, 0).bytes,
                   "unknown control byte 99", Where::Byte, 259}},
                 "a.u01");
    expectErrors({{"text", textBytes("# a comment\nsideways\n0 0\n"), "expected x and y", Where::Line, 2}},
                 "a.txt");
}

}  // namespace
