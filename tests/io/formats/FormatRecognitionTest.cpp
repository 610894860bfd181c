/*
 * Checks which format findDesignFormat picks from a file's bytes and its path together. Each test
 * hands a table of cases to expectFormats, which looks up every one and compares the name found.
 * The cases fix an order of precedence: content that a format recognises wins over the extension,
 * the extension decides when the content does not, and a file that neither settles gives null.
 */
#include "io/DesignBytes.h"
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// The path is only a name to be matched and no such file is opened; the content comes from bytes.
struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* path;
    const char* format;  // null: not recognised
};

// Uses checks that do not stop the test, so one wrong case does not hide those after it. The null
// result is handled before the names are compared, because there would be no name to read.
void expectFormats(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const DesignFormat* format = findDesignFormat(c.bytes, c.path);
        if (c.format == nullptr) {
            EXPECT_EQ(format, nullptr) << c.what << ": taken for " << (format ? format->name : "");
        } else if (format == nullptr) {
            ADD_FAILURE() << c.what << ": not recognised";
        } else {
            EXPECT_STREQ(format->name, c.format) << c.what;
        }
    }
}

// A JEF whose stitch offset is not the size of its header.
std::vector<unsigned char> jefWithOffsetOfItsOwn()
{
    // The two zeros push the stitches from byte 124 to 126, and adding 2 to the offset's low byte
    // keeps it pointing at them. The file stays readable, but its offset no longer equals the
    // header size.
    std::vector<unsigned char> bytes = JefBytes({1}).raw({0, 0}).stitch(1, 1).end().bytes;
    bytes[0] += 2;
    return bytes;
}

std::vector<unsigned char> somePec()
{
    return pecFile(PecBlockBytes({20}).stitch(1, 1).end());
}

TEST(FormatRecognition, FormatsWithASignatureAreKnownByTheirContentWhateverTheirName)
{
    // Almost all the cases use the extension .bin, which names no format, so a match must come
    // from the bytes. The last one goes further: its extension names a different format and still
    // loses.
    expectFormats({
        {"PES", pesFile("0060", pesDescription("0060", {}), PecBlockBytes({20}).stitch(1, 1).end()), "design.bin",
         "PES"},
        {"PEC", somePec(), "design.bin", "PEC"},
        {"VP3", Vp3Bytes(0, 0, 1).block(0, 0, 1, 2, 3, "1", "a", {0x01, 0x01}).bytes, "design.bin", "VP3"},
        {"JEF", JefBytes({1, 2}).stitch(1, 1).end().bytes, "design.bin", "JEF"},
        {"DSB", BarudanBytes(512).add(0x00, 1, 1).add(0x18, 0, 0).bytes, "design.bin", "DSB"},
        {"DSZ", DszBytes().add(0x00, 1, 1).add(0x10, 0, 0).bytes, "design.bin", "DSZ"},
        {"quoted CSV", textBytes("\"#\",\"x\"\n\"*\",\"STITCH\",\"1\",\"1\"\n"), "design.bin", "CSV"},
        {"joined CSV", textBytes("#x\n*JUMP,1,1\n"), "design.bin", "CSV"},
        {"a PES named PEC", pesFile("0001", {}, PecBlockBytes({20}).stitch(1, 1).end()), "design.pec", "PES"},
    });
}

TEST(FormatRecognition, FormatsWithoutASignatureAreKnownByTheirExtension)
{
    // The U01 bytes are built like the DSB case above except for 256 in place of 512, yet they
    // need their extension. Each unnamed twin repeats the same bytes to show that nothing in them
    // is enough.
    expectFormats({
        {"U01", BarudanBytes(256).add(0x00, 1, 1).add(0x18, 0, 0).bytes, "STAR.U01", "U01"},
        {"U01 unnamed", BarudanBytes(256).add(0x00, 1, 1).add(0x18, 0, 0).bytes, "star", nullptr},
        {"XXX", XxxBytes(0).stitch(1, 1).end().bytes, "star.Xxx", "XXX"},
        {"XXX unnamed", XxxBytes(0).stitch(1, 1).end().bytes, "star.bin", nullptr},
        {"JEF with an offset of its own", jefWithOffsetOfItsOwn(), "star.jef", "JEF"},
        {"JEF with an offset of its own, unnamed", jefWithOffsetOfItsOwn(), "star.bin", nullptr},
    });
}

TEST(FormatRecognition, FormatsThatShareAHeaderAreToldApartByTheirRecords)
{
    // The first three cases carry the extension of a sibling format, so a lookup that trusted the
    // name would fail them. The last has records that fit none of the three, and no extension to
    // fall back on.
    expectFormats({
        {"DST", DstBytes().add(1, 1).add(121, -121).end().bytes, "star.dsb", "DST"},
        {"DSB", BarudanBytes(512).add(0x00, 3, 3).add(0x01, 7, 7).add(0x18, 0, 0).bytes, "star.dst", "DSB"},
        {"DSZ", DszBytes().add(0x00, 3, 3).add(0x01, 7, 7).add(0x10, 0, 0).bytes, "star.dst", "DSZ"},
        {"DSB unnamed", BarudanBytes(512).add(0x00, 3, 3).add(0x18, 0, 0).bytes, "star", "DSB"},
        {"neither", DstBytes().raw({0x81, 0x02, 0x04, 0x10, 0x20, 0x00}).bytes, "star", nullptr},
    });
}

TEST(FormatRecognition, TextDesignsAreNotTakenForCsv)
{
    // In the second case the CSV marker stands behind a # on the same line. The joined CSV that is
    // recognised above has its marker at the start of a line, so finding the word somewhere in the
    // text must not be enough.
    expectFormats({
        {"stitch text", textBytes("# a comment\n10 20\n30 40 jump\n"), "design.bin", nullptr},
        {"CSV words in a comment", textBytes("# *STITCH,1,1\n10 20\n"), "design.bin", nullptr},
    });
}

}  // namespace

// A DST whose first record is a jump down by 81 looks, on its own, like a DSZ
// end record; a damaged record later on takes away DST's own claim.
std::vector<unsigned char> damagedDst()
{
    std::vector<unsigned char> bytes =
        DstBytes().add(0, -81, DstBytes::Record::Jump).add(5, 5).add(5, 5).add(5, 5).end().bytes;
    // Records take three bytes after a 512-byte header, so this is the last byte of the third
    // record, 512 + 6 + 2 = 520. Clearing its two low bits, which a DST record has set, spoils
    // that record alone.
    bytes[512 + 3 * 2 + 2] &= 0xFC;
    return bytes;
}

TEST(FormatRecognition, ContentThatNoFormatClaimsWhollyIsTheExtensionsFormat)
{
    std::vector<unsigned char> padded = DstBytes().add(5, 5).add(5, 5).bytes;
    // Thirty zeros make ten more records of three bytes, and no end record was written before
    // them. DST must still claim such a file without help from its name.
    padded.resize(padded.size() + 30, 0x00);
    // The same damaged bytes give DST, DSZ or nothing as the name changes, which shows that the
    // extension is asked only after no content matched. The PES case shows that an intact
    // signature still comes first.
    expectFormats({
        {"a damaged DST", damagedDst(), "star.dst", "DST"},
        {"a damaged DST named DSZ", damagedDst(), "star.dsz", "DSZ"},
        {"a damaged DST unnamed", damagedDst(), "star", nullptr},
        {"a DST padded with zeros", padded, "star.dst", "DST"},
        {"a DST padded with zeros unnamed", padded, "star", "DST"},
        {"a DSB whose end record is followed by more records", BarudanBytes(512).add(0x00, 3, 3).add(0x18, 0, 0).add(0x00, 3, 3).bytes,
         "star", nullptr},
        {"a PES named JEF", pesFile("0001", {}, PecBlockBytes({20}).stitch(1, 1).end()), "design.jef", "PES"},
    });
}
