/*
 * Checks the text form of a design in both directions: what readTextDesign makes of each kind of
 * line, and that writeTextDesign produces text which reads back to the same design. The round
 * trips go through expectSameStitches, which compares stitches property by property, and
 * builtInShape supplies the identifiers behind shape names. The error tests are tables of a bad
 * text with its exact message and line. The last test covers how the format is chosen for a file.
 */
#include "io/Design.h"
#include "io/DesignBytes.h"
#include "io/ReadFailure.h"
#include "io/formats/TextFormat.h"
#include "platform/GSequinShapeTable.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// Compares through the getters one at a time, so a failure names both the property and the stitch.
// A property added to VStitch needs a line here, or the round trips will not notice its loss.
void expectSameStitches(const std::vector<VStitch>& actual, const std::vector<VStitch>& expected)
{
    // Stops this helper before the loop could index past a shorter list. It returns only from
    // here, so the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const VStitch& a = actual[i];
        const VStitch& e = expected[i];
        EXPECT_EQ(a.xval(), e.xval()) << "stitch " << i;
        EXPECT_EQ(a.yval(), e.yval()) << "stitch " << i;
        EXPECT_EQ(a.getKinds(), e.getKinds()) << "stitch " << i;
        EXPECT_EQ(a.getColor(), e.getColor()) << "stitch " << i;
        EXPECT_EQ(a.getDisplayColor(), e.getDisplayColor()) << "stitch " << i;
        EXPECT_EQ(a.getFlags(), e.getFlags()) << "stitch " << i;
        EXPECT_EQ(a.getData(), e.getData()) << "stitch " << i;
        EXPECT_EQ(a.getSequinXRadius(), e.getSequinXRadius()) << "stitch " << i;
        EXPECT_EQ(a.getSequinYRadius(), e.getSequinYRadius()) << "stitch " << i;
        EXPECT_EQ(a.getSequinIsProportionalResize(), e.getSequinIsProportionalResize()) << "stitch " << i;
        EXPECT_EQ(a.getSequinHoleRadius(), e.getSequinHoleRadius()) << "stitch " << i;
        EXPECT_EQ(a.getSequinBorderRadius(), e.getSequinBorderRadius()) << "stitch " << i;
        EXPECT_EQ(a.getSequinNeedle(), e.getSequinNeedle()) << "stitch " << i;
        EXPECT_EQ(a.getSequinAngle(), e.getSequinAngle()) << "stitch " << i;
        EXPECT_EQ(a.getSequinShape(), e.getSequinShape()) << "stitch " << i;
    }
}

// Searches the built-in table by exact name. An unknown name marks the test as failed but still
// returns a default identifier, since a fatal assertion cannot be used in a function that returns
// a value.
VGUIDWrapper builtInShape(const char* name)
{
    for (const GSequinShapeTable::Entry& entry : gSequinShapeManager.list()) {
        if (entry.name == name) {
            return entry.identifier;
        }
    }
    ADD_FAILURE() << "no built-in shape " << name;
    return VGUIDWrapper();
}

TEST(TextFormat, ReadsCoordinatesKindsAndEveryKey)
{
    // Ten lines, of which the comment, the blank line and the units line give no stitch, leaving
    // seven. The others also vary the layout: a plus sign, a trailing comment, tabs, doubled
    // spaces and a carriage return before the newline.
    const Design design = readTextDesign(
        "# a comment line\n"
        "\n"
        "units=10\n"
        "-32768 32767\n"
        "+5 -7 jump,trim   # trailing comment\n"
        "1 2 color color=3 display=9\n"
        "\t3  4\tdrop sx=20 sy=30 prop=0 hole=4 border=2 needle=3 angle=45 shape=star flags=7 data=65535\r\n"
        "0 0 none\n"
        "9 9 seqstart color=200\n"
        "8 8 shape=6a1f0c3e-52B4-4d8a-9e07-3c5b81f2d460\n");
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    ASSERT_EQ(design.stitches.size(), 7u);
    const std::vector<VStitch>& s = design.stitches;
    EXPECT_EQ(s[0].xval(), -32768);
    EXPECT_EQ(s[0].yval(), 32767);
    EXPECT_EQ(s[0].getKinds(), VStitch::Normal);
    EXPECT_EQ(s[1].xval(), 5);
    EXPECT_EQ(s[1].getKinds(), VStitch::Jump | VStitch::Trim);
    // The same word serves twice on this line: bare it is the kind, and with a value it is the
    // colour key.
    EXPECT_EQ(s[2].getKinds(), VStitch::ColorChange);
    EXPECT_EQ(s[2].getColor(), 3);
    EXPECT_EQ(s[2].getDisplayColor(), 9);
    EXPECT_EQ(s[3].getKinds(), VStitch::DropSequin);
    EXPECT_EQ(s[3].getSequinXRadius(), 20);
    EXPECT_EQ(s[3].getSequinYRadius(), 30);
    EXPECT_EQ(s[3].getSequinIsProportionalResize(), 0);
    EXPECT_EQ(s[3].getSequinHoleRadius(), 4);
    EXPECT_EQ(s[3].getSequinBorderRadius(), 2);
    EXPECT_EQ(s[3].getSequinNeedle(), 3);
    EXPECT_EQ(s[3].getSequinAngle(), 45);
    EXPECT_EQ(s[3].getSequinShape(), builtInShape("star"));
    EXPECT_EQ(s[3].getFlags(), 7);
    EXPECT_EQ(s[3].getData(), 65535);
    // The word none leaves no kind bits set, whereas a line without a kind word, such as the
    // first, reads as Normal.
    EXPECT_EQ(s[4].getKinds(), 0u);
    EXPECT_EQ(s[5].getColor(), 200);
    // With no display key the display colour follows color; the third stitch shows that a given
    // one takes precedence.
    EXPECT_EQ(s[5].getDisplayColor(), 200);
    // A shape can be given by identifier instead of by name, and its hex digits may mix upper and
    // lower case.
    EXPECT_TRUE(s[6].getSequinShape().isCircle());
    // Keys that are absent are "not given".
    EXPECT_EQ(s[0].getSequinIsProportionalResize(), VStitch::NoProportional);
    EXPECT_EQ(s[0].getSequinAngle(), VStitch::NoAngle);
    EXPECT_FALSE(s[0].getSequinShape().isValid());
}

TEST(TextFormat, EveryKindHasItsWord)
{
    // Collects the bits of the kinds that have a word. Comparing the result with AllKinds catches
    // a kind that was added without one.
    unsigned all = 0;
    std::string line = "0 0 ";
    for (const StitchKindName& entry : stitchKindNames()) {
        const Design design = readTextDesign(std::string("1 1 ") + entry.name + "\n");
        EXPECT_EQ(design.stitches.at(0).getKinds(), entry.kind) << entry.name;
        all |= entry.kind;
        // entry.kind is already in all at this point, so the two are equal only for the first
        // entry, which therefore gets no comma before it.
        line += std::string(all == entry.kind ? "" : ",") + entry.name;
    }
    EXPECT_EQ(all, VStitch::AllKinds);
    EXPECT_EQ(readTextDesign(line).stitches.at(0).getKinds(), VStitch::AllKinds);
}

TEST(TextFormat, WritingAndReadingBackGivesTheSameStitches)
{
    Design design;
    design.unitsPerMillimetre = 12.5;
    unsigned kinds = 0;
    for (const StitchKindName& entry : stitchKindNames()) {
        kinds |= entry.kind;
        // The remainder keeps x between 0 and 999, which fits a short however high the kind's bit
        // is.
        design.stitches.emplace_back(static_cast<short>(entry.kind % 1000), -3, entry.kind, 4);
    }
    // The corners of the ranges: the lowest and highest coordinate, every named kind at once and
    // the highest colour. The next stitch has no kinds, which must not come back as Normal.
    design.stitches.emplace_back(-32768, 32767, kinds, 255);
    design.stitches.emplace_back(0, 0, 0u, 0);
    VStitch sequin(10, 20, VStitch::DropSequin | VStitch::SequinStart, 7);
    // Differs from the colour, 7, so the writer cannot leave it to be filled in from there.
    sequin.setDisplayColor(2);
    sequin.setFlags(255);
    sequin.setData(1234);
    sequin.setSequinXRadius(65535);
    sequin.setSequinYRadius(1);
    sequin.setSequinIsProportionalResize(0);
    sequin.setSequinHoleRadius(9);
    sequin.setSequinBorderRadius(3);
    sequin.setSequinNeedle(12);
    // More than a full turn, and it has to come back as 400 rather than reduced to 40.
    sequin.setSequinAngle(400);
    sequin.setSequinShape(builtInShape("teardrop"));
    design.stitches.push_back(sequin);
    VStitch unknownShape(1, 1);
    // An identifier with no built-in name, so the text must carry its digits, as the last check
    // confirms.
    unknownShape.setSequinShape(VGUIDWrapper(std::string_view("01234567-89ab-cdef-0123-456789abcdef")));
    // Zero counts as a given angle. If the writer left it out, the reader would report NoAngle.
    unknownShape.setSequinAngle(0);
    design.stitches.push_back(unknownShape);

    const std::string text = writeTextDesign(design);
    const Design back = readTextDesign(text);
    expectSameStitches(back.stitches, design.stitches);
    EXPECT_EQ(back.unitsPerMillimetre, 12.5);
    EXPECT_NE(text.find("shape=teardrop"), std::string::npos) << "built-in shapes are written by name";
    EXPECT_NE(text.find("shape=01234567-89ab-cdef-0123-456789abcdef"), std::string::npos);
}

TEST(TextFormat, AMachineFileConvertedToTextReadsBackTheSame)
{
    // No stitches are listed as expected, because the design read from these DST records is itself
    // the reference. Whatever that reader makes of jumps, colour changes and sequin mode has to
    // survive the trip through text.
    const std::vector<unsigned char> bytes = DstBytes()
                                                 .add(20, 20)
                                                 .add(-40, 10, DstBytes::Record::Jump)
                                                 .add(0, 0, DstBytes::Record::ColourChange)
                                                 .add(0, 0, DstBytes::Record::SequinMode)
                                                 .add(15, 0, DstBytes::Record::Jump)
                                                 .add(0, 0, DstBytes::Record::SequinMode)
                                                 .end()
                                                 .bytes;
    const Design design = findDesignFormat(bytes, "a.dst")->read(bytes);
    const Design back = readTextDesign(writeTextDesign(design));
    expectSameStitches(back.stitches, design.stitches);
    EXPECT_EQ(back.unitsPerMillimetre, design.unitsPerMillimetre);
}

TEST(TextFormat, ThreadLinesGiveTheThreadsInOrder)
{
    // The quoted name on the third thread holds escaped quotes, an escaped backslash, a # that
    // must not start a comment and \x0a for a newline. Its keys also come in the opposite order,
    // and its code needs no quotes.
    const Design design = readTextDesign("units=10\n"
                                         "thread #c8102e name=\"Christmas Red\" code=\"1147\"  # the first\n"
                                         "  thread navy\n"
                                         "thread #fa0 code=A-7 name=\"say \\\"hi\\\" \\\\ #5\\x0a\"\n"
                                         "0 0\n10 10 color=2\n");
    ASSERT_EQ(design.threads.size(), 3u);
    // Hex pairs taken as red, green and blue: c8 is 200, 10 is 16 and 2e is 46.
    EXPECT_EQ(design.threads[0].getColour(), GColor(200, 16, 46));
    EXPECT_EQ(design.threads[0].getName(), "Christmas Red");
    EXPECT_EQ(design.threads[0].getCode(), "1147");
    EXPECT_EQ(design.threads[1].getColour(), GColor(0, 0, 128));
    EXPECT_EQ(design.threads[1].getName(), "");
    EXPECT_EQ(design.threads[2].getName(), "say \"hi\" \\ #5\n");
    EXPECT_EQ(design.threads[2].getCode(), "A-7");
    EXPECT_EQ(design.stitches.size(), 2u);

    const Design back = readTextDesign(writeTextDesign(design));
    ASSERT_EQ(back.threads.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.threads[i].getColour(), design.threads[i].getColour()) << i;
        EXPECT_EQ(back.threads[i].getName(), design.threads[i].getName()) << i;
        EXPECT_EQ(back.threads[i].getCode(), design.threads[i].getCode()) << i;
    }
    // The newlines on both sides pin the whole line: the name comes before the code, and the
    // comment from the source text is not written back.
    EXPECT_NE(writeTextDesign(design).find("\nthread #c8102e name=\"Christmas Red\" code=\"1147\"\n"),
              std::string::npos);
}

TEST(TextFormat, ThreadLinesThatDoNotParseNameTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"thread\n", "a thread line needs a colour such as #c8102e, not ''"},
        {"thread #12 name=x\n", "a thread line needs a colour such as #c8102e, not '#12'"},
        {"thread red colour=1\n", "unknown thread key 'colour' (expected name or code)"},
        {"thread red name\n", "expected key=value, not 'name'"},
        {"thread red name=a name=b\n", "key 'name' is given twice"},
        {"thread red name=\"open\n", "a quoted value has no closing quote"},
        {"thread red name=\"\\q\"\n", "unknown escape in a quoted value: expected \\\", \\\\ or \\xHH"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWith([&] { return readTextDesign(c.text); }, c.message, DesignError::Where::Line, 1))
            << c.text;
    }
}

TEST(TextFormat, TextWithoutAUnitsLineHasUnknownUnits)
{
    const Design design = readTextDesign("1 1\n");
    EXPECT_EQ(design.unitsPerMillimetre, 0.0);
    // Zero stands for unknown units and must not be written, because the reader rejects units=0
    // and the text could not be read back.
    EXPECT_EQ(writeTextDesign(design).find("units="), std::string::npos);
}

TEST(TextFormat, LinesThatDoNotParseAreErrorsNamingTheLine)
{
    struct Case {
        const char* text;
        std::size_t line;
        const char* message;
    };
    const Case cases[] = {
        {"# 1 1\n\n7\n1 1\n", 3, "expected x and y"},
        {"x 1\n", 1, "x is not a whole number: 'x'"},
        {"1 1.5\n", 1, "y is not a whole number: '1.5'"},
        {"32768 0\n", 1, "x 32768 is out of range -32768..32767"},
        {"0 -32769\n", 1, "y -32769 is out of range -32768..32767"},
        {"0 0 jumps\n", 1, "unknown stitch kind 'jumps'"},
        {"0 0 jump,,trim\n", 1, "unknown stitch kind ''"},
        {"0 0 normal jump\n", 1, "expected key=value, not 'jump'"},
        {"0 0 colour=1\n", 1, "unknown key 'colour'"},
        {"0 0 color=256\n", 1, "color 256 is outside 0..255"},
        {"0 0 sx=-1\n", 1, "sx -1 is outside 0..65535"},
        {"0 0 angle=65536\n", 1, "angle 65536 is outside 0..65535"},
        {"0 0 needle=two\n", 1, "needle is not a whole number: 'two'"},
        {"0 0 color=1 color=2\n", 1, "key 'color' is given twice"},
        {"0 0 shape=moon\n", 1, "unknown sequin shape 'moon'"},
        {"# c\nunits=0\n", 2, "units must be a positive number of design units per millimetre, not '0'"},
        {"units=ten\n", 1, "units must be a positive number of design units per millimetre, not 'ten'"},
        {"speed=3\n", 1, "expected x and y, or units=N, not 'speed=3'"},
        {"0 0 \x01\xff\n", 1, "unknown stitch kind '\\x01\\xff'"},
        {"0 abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n", 1,
         "y is not a whole number: 'abcdefghijklmnopqrstuvwxyzabcdefghijklmn'..."},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWith([&] { return readTextDesign(c.text); }, c.message, DesignError::Where::Line, c.line))
            << c.text;
    }
}

TEST(TextFormat, TextWithoutStitchesIsAnError)
{
    for (const char* text : {"", "# only a comment\n", "units=10\n\n"}) {
        // No single line is to blame here, so the error carries Nowhere and 0 instead of a line.
        EXPECT_TRUE(failsWith([&] { return readTextDesign(text); }, "no stitches in the text",
                              DesignError::Where::Nowhere, 0))
            << "'" << text << "'";
    }
}

TEST(TextFormat, IsKnownByItsExtension)
{
    // A DST header also begins with LA:, and this line would not parse as a stitch, so the
    // extension has to settle the choice. Its capitals must not matter.
    const std::string text = "LA:1 2\n";
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    const DesignFormat* format = findDesignFormat(bytes, "notes.TXT");
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->name, "TXT");
}

}  // namespace
