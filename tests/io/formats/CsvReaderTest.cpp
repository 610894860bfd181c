/*
 * Feeds the CSV reader text in several dialects and checks the stitches, threads, warnings and
 * errors. Two dialects give millimetres with y running up, which become tenths with y negated; the
 * numbered one is already in tenths with y running down and keeps its signs. The texts go through
 * readAs or expectErrors, so recognition is exercised on the way. PyembroideryCsv builds the
 * numbered rows for the later tests, keeping the last place so that it can also write relative
 * moves.
 */
#include "io/formats/PyembroideryCommands.h"
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

// As one digitizing program writes it: every field quoted, the row's marker a field of its own.
const char kQuoted[] =
    "\"#\",\"Embroidery CSV\"\n"
    "\n"
    "\"#\",\"[THREAD_NUMBER]\",\"[RED]\",\"[GREEN]\",\"[BLUE]\",\"[DESCRIPTION]\",\"[CATALOG_NUMBER]\"\n"
    "\"$\",\"1\",\"255\",  \"0\",  \"0\",\"red\",  \"r1\"\n"
    "\"$\",\"2\",  \"0\",\"255\",  \"0\",\"green\",\"g2\"\n"
    "\"*\",\"JUMP\",   \"2.5\",  \"0\"\n"
    "\"*\",\"STITCH\", \"2.5\",  \"0\"\n"
    "\"*\",\"STITCH\", \"2.5\", \"5\"\n"
    "\"*\",\"TRIM\",   \"1\", \"1\"\n"
    "\"*\",\"COLOR\",  \"1\", \"1\"\n"
    "\"*\",\"STITCH\", \"-1\", \"-1.2\"\n"
    "\"*\",\"COLOR\",  \"0\", \"0\"\n"
    "\"*\",\"STOP\",   \"0\", \"0\"\n"
    "\"*\",\"STITCH\", \"0.3\", \"0\"\n"
    "\"*\",\"END\",\"0.0\",\"0.0\"\n"
    "\"*\",\"STITCH\", \"9\", \"9\"\n";

TEST(CsvReader, ReadsTheQuotedRowsWithYTurnedDownInTenthsOfAMillimetre)
{
    // Blank lines, # rows and spaces between a comma and an opening quote must leave no trace in
    // the design.
    const Design design = readAs(textBytes(kQuoted), "design.csv", "CSV");
    // Values are multiplied by 10 and y changes sign, so (-1, -1.2) becomes (-10, 12). The first
    // COLOR is where the TRIM was and adds no jump; the second is at another place and does, as
    // does the END. The trim itself moves from (25, -50) to (10, -10) without a jump before it.
    // The STITCH after END is dropped.
    expectStitches(design, {
                               {25, 0, VStitch::Jump, 0},
                               {25, 0, VStitch::Normal, 0},
                               {25, -50, VStitch::Normal, 0},
                               {10, -10, VStitch::Trim, 0},
                               {10, -10, VStitch::ColorChange, 1},
                               {-10, 12, VStitch::Normal, 1},
                               // A colour change away from the last point travels there first.
                               {0, 0, VStitch::Jump, 1},
                               {0, 0, VStitch::ColorChange, 0},
                               {0, 0, VStitch::Stop, 0},
                               {3, 0, VStitch::Normal, 0},
                               {0, 0, VStitch::Jump, 0},
                               {0, 0, VStitch::EndRewind, 0},
                           });
    // With these two threads the second COLOR leads back to colour 0 rather than on to a third.
    expectThreads(design, {ThreadProperty(GColor(255, 0, 0), "red", "r1"),
                           ThreadProperty(GColor(0, 255, 0), "green", "g2")});
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    EXPECT_TRUE(design.warnings.empty());
}

// As another writes it: unquoted, the marker joined to the first field, Latin-1
// text, variables, and relative moves where the absolute ones are blank.
const char kJoined[] =
    "\"#CSV Embroidery File\"\r\n"
    "\"#\xa9 1997-2022 Somebody\r\n"
    "#Lines beginning with > are variables\r\n"
    ">\"AX\",\"+    0\"\r\n"
    "$0,0,255,0,\"Mint Gr\xfcn\",\"Thread 502\"\r\n"
    "*JUMP,-3.600000,-9.300000,-3.600000,-9.300000,9.972462,-999.000000,-999.000000\r\n"
    "*STITCH,-3.600000,-9.300000,0.000000,0.000000,0.000000,-999.000000,-999.000000\r\n"
    "*STITCH,,,1.250000,-0.050000,0,0,0\r\n"
    "*END,0.000000,0.000000\r\n";

TEST(CsvReader, ReadsTheJoinedRowsAndRelativeMoves)
{
    // The second comment row opens a quote and does not close it; the rows after it must still be
    // read as rows of their own.
    const Design design = readAs(textBytes(kJoined), "design.csv", "CSV");
    // The relative move is rounded before it is added: 1.25 mm becomes 13 units, and -36 + 13
    // gives -23, where rounding the sum of -23.5 would give -24. In y, -0.05 mm becomes -1, which
    // turned down takes 93 to 94.
    expectStitches(design, {
                               {-36, 93, VStitch::Jump, 0},
                               {-36, 93, VStitch::Normal, 0},
                               {-23, 94, VStitch::Normal, 0},
                               {0, 0, VStitch::Jump, 0},
                               {0, 0, VStitch::EndRewind, 0},
                           });
    // The Latin-1 byte FC comes out as the two UTF-8 bytes C3 BC.
    expectThreads(design, {ThreadProperty(GColor(0, 255, 0), "Mint Gr\xc3\xbcn", "Thread 502")});
    EXPECT_TRUE(design.warnings.empty());
}

// As open-source embroidery tools write it: numbered entries in tenths of a
// millimetre with y running down, threads as "#rrggbb", "None" for a blank.
const char kNumbered[] =
    "\"#\",\"[VAR_NAME]\",\"[VAR_VALUE]\"\n"
    "\">\",\"STITCH_COUNT:\",\"4\"\n"
    "\"$\",\"0\",\"#c8102e\",\"thread 0\",\"None\",\"100\",\"None\",\"None\"\n"
    "\"$\",\"1\",\"#1F5FBF\",\"thread 1\",\"Brand\",\"None\",\"None\",\"None\"\n"
    "\"#\",\"[STITCH_INDEX]\",\"[STITCH_TYPE]\",\"[X]\",\"[Y]\"\n"
    "\"*\",\"0\",\"JUMP\",\"-5\",\"-16\"\n"
    "\"*\",\"1\",\"STITCH\",\"-5\",\"0\"\n"
    "\"*\",\"2\",\"TRIM\",\"-5\",\"0\"\n"
    "\"*\",\"3\",\"COLOR_CHANGE t1\",\"12.5\",\"-0.4\"\n"
    "\"*\",\"4\",\"STITCH\",\"20\",\"30\"\n"
    "\"*\",\"5\",\"STOP\"\n"
    "\"*\",\"6\",\"END\",\"20\",\"30\"\n";

TEST(CsvReader, ReadsTheNumberedDialectInTenthsWithYRunningDown)
{
    const Design design = readAs(textBytes(kNumbered), "design.csv", "CSV");
    // There is no scaling and no change of sign here: 12.5 rounds to 13 and -0.4 to 0. The
    // COLOR_CHANGE lies away from (-5, 0), so a jump goes first. The STOP row has no place at all
    // and stays at the last point, (20, 30).
    expectStitches(design, {
                               {-5, -16, VStitch::Jump, 0},
                               {-5, 0, VStitch::Normal, 0},
                               {-5, 0, VStitch::Trim, 0},
                               {13, 0, VStitch::Jump, 0},
                               {13, 0, VStitch::ColorChange, 1},
                               {20, 30, VStitch::Normal, 1},
                               {20, 30, VStitch::Stop, 1},
                               {20, 30, VStitch::EndRewind, 1},
                           });
    // The hex digits may be in either case: 1F5FBF is 31, 95, 191. The code is the field after the
    // one holding "Brand", so thread 1, with "None" there, gets an empty code, and "Brand" appears
    // in neither its name nor its code.
    expectThreads(design, {ThreadProperty(GColor(200, 16, 46), "thread 0", "100"),
                           ThreadProperty(GColor(31, 95, 191), "thread 1", "")});
    EXPECT_TRUE(design.warnings.empty());
    using Where = DesignError::Where;
    // The number after the marker selects this dialect, and with it messages that differ from
    // those for rows in millimetres. A STITCH with a blank y is an error, although the STOP above
    // may leave out both values.
    expectErrors({
                     {"unknown command", textBytes("*,0,HOP,1,1\n*,1,STITCH,1,1\n"),
                      "unknown stitch-list command 'HOP'", Where::Line, 1},
                     {"no y", textBytes("*,0,STITCH,1,\n"), "a numbered entry needs x and y in tenths of a millimetre",
                      Where::Line, 1},
                     {"bad colour", textBytes("$,0,#12345g,a\n*,0,STITCH,1,1\n"),
                      "a thread's colour is written #rrggbb", Where::Line, 1},
                 },
                 "broken.csv");
}

TEST(CsvReader, AByteOrderMarkAndCarriageReturnsAreNotPartOfTheRows)
{
    // Left in place, the mark would hide the * that makes the first line a row, and the carriage
    // return would cling to the last number of each row.
    const Design design = readAs(textBytes("\xEF\xBB\xBF*STITCH,1,2\r\n*END,1,2\r\n"), "design.csv", "CSV");
    expectStitches(design, {{10, -20, VStitch::Normal, 0}, {10, -20, VStitch::EndRewind, 0}});
}

TEST(CsvReader, MillimetresAreRoundedToTenthsHalfAwayFromZero)
{
    struct Case {
        const char* millimetres;
        short units;
    };
    // 1.25 mm is 12.5 units and goes to 13, -1.25 to -13, while 1.249 is 12.49 and goes to 12. The
    // last three rows show spellings that must be accepted: a plus sign, a point with no digits
    // after it and one with none before it.
    const Case cases[] = {{"1.25", 13},  {"-1.25", -13}, {"1.249", 12}, {"0.05", 1},
                          {"-0.04", 0}, {"+2", 20},      {"7.", 70},    {".5", 5}};
    for (const Case& c : cases) {
        const std::string text = std::string("*STITCH,") + c.millimetres + ",0\n*END,0,0\n";
        const Design design = readAs(textBytes(text), "design.csv", "CSV");
        EXPECT_EQ(design.stitches.front().xval(), c.units) << c.millimetres;
    }
}

TEST(CsvReader, AFileCutShortKeepsItsWholeRowsWithAWarning)
{
    expectCuts({
                   {"inside a line", textBytes("*STITCH,1,1\n*STITCH,2,2\n*STITCH,3"), 2,
                    "ends inside line 3; the rest is ignored"},
                   {"without its end", textBytes("*STITCH,1,1\n*STITCH,2,2\n"), 2,
                    "no END entry; the file ends after line 2"},
               },
               "cut.csv", "CSV");
}

TEST(CsvReader, RowsThatDoNotParseAreErrorsNamingTheLine)
{
    using Where = DesignError::Where;
    // The same message covers a missing value, text that is no number and a bad relative move.
    const char* entryNeedsXY = "an entry needs x and y in millimetres (or, where they are blank, relative x and y)";
    const char* colourRange = "a thread's red, green and blue are whole numbers from 0 to 255";
    const char* outside = "the design runs outside the coordinate range -32768..32767 (in tenths of a millimetre)";
    expectErrors({
                     {"not a row", textBytes("#\nhello\n*STITCH,1,1\n"),
                      "not a row of an embroidery CSV (rows begin with #, >, $ or *)", Where::Line, 2},
                     {"unknown entry", textBytes("*HOP,1,1\n*STITCH,1,1\n"), "unknown stitch-list entry 'HOP'",
                      Where::Line, 1},
                     {"no y", textBytes("*STITCH,1\n"), entryNeedsXY, Where::Line, 1},
                     {"not a number", textBytes("*STITCH,1.2.3,1\n"), entryNeedsXY, Where::Line, 1},
                     {"an exponent", textBytes("*STITCH,1e3,1\n"), entryNeedsXY, Where::Line, 1},
                     {"a bad relative move", textBytes("*STITCH,,,x,1\n"), entryNeedsXY, Where::Line, 1},
                     {"thread row too short", textBytes("$1,2,3\n"),
                      "a thread row needs its number, red, green and blue", Where::Line, 1},
                     {"colour too large", textBytes("$1,256,0,0\n"), colourRange, Where::Line, 1},
                     {"colour negative", textBytes("$1,-1,0,0\n"), colourRange, Where::Line, 1},
                     {"x too far", textBytes("*STITCH,3276.8,0\n"), outside, Where::Line, 1},
                     {"y too far down", textBytes("*STITCH,0,-3276.75\n"), outside, Where::Line, 1},
                     {"no entries", textBytes("\"#\",\"nothing\"\n$1,2,3,4\n"), "no stitch-list entries",
                      Where::Nowhere, 0},
                     {"nothing at all", textBytes(""), "no stitch-list entries", Where::Nowhere, 0},
                 },
                 "broken.csv");
}

TEST(CsvReader, TheNumberedDialectIsKnownByItsContent)
{
    // The .bin name gives no hint, so the format has to be found from the bytes.
    const DesignFormat* format = findDesignFormat(textBytes(kNumbered), "design.bin");
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->name, "CSV");
}

// The three stitch lists pyembroidery writes: absolute places, then also
// the move from the entry before, then also its length and angle.
enum class Dialect { Absolute, Deltas, Displacement };

// Writes the file's opening rows on construction and one numbered row for each call of row(),
// which returns the object so that calls can be chained. The rows depend on the order of the
// calls, since index and last place carry over from one to the next.
class PyembroideryCsv {
public:
    explicit PyembroideryCsv(Dialect dialect) : dialect_(dialect)
    {
        // The metadata rows are there to trip a reader that splits at line breaks first: one
        // quoted value runs over several lines and another holds a comma and doubled quotes. None
        // of it may turn up as a row.
        text_ = "\"#\",\"[VAR_NAME]\",\"[VAR_VALUE]\"\n\">\",\"STITCH_COUNT:\",\"3\"\n\n"
                "\"#\",\"[METADATA_NAME]\",\"[METADATA]\"\n\"@\",\"pec_graphic_0\",\"\n  ##  \n #  # \n\"\n"
                "\"@\",\"name\",\"a, \"\"quoted\"\" name\"\n\n";
    }

    PyembroideryCsv& row(const std::string& command, int x, int y)
    {
        // The first row is measured from (0, 0), later ones from the row before: after (10, 20), a
        // row at (30, 40) gets the move (20, 20).
        const int dx = x - x_;
        const int dy = y - y_;
        text_ += "\"*\",\"" + std::to_string(index_++) + "\",\"" + command + "\",\"" + std::to_string(x) + "\",\"" +
                 std::to_string(y) + "\"";
        if (dialect_ != Dialect::Absolute) {
            text_ += ",\"" + std::to_string(dx) + "\",\"" + std::to_string(dy) + "\"";
        }
        if (dialect_ == Dialect::Displacement) {
            // The length is written with six decimals, so a move of (10, 20) gives 22.360680. The
            // angle is the same constant in each row.
            text_ += ",\"" + std::to_string(std::hypot(dx, dy)) + "\",\"0.25\"";
        }
        text_ += "\n";
        x_ = x;
        y_ = y;
        return *this;
    }

    // The reference is valid as long as the object is; a temporary builder lasts until the end of
    // the full expression, long enough for textBytes to read it.
    const std::string& text() const { return text_; }

private:
    Dialect dialect_;
    std::string text_;
    int index_ = 0;
    int x_ = 0;
    int y_ = 0;
};

// Each command pyembroidery writes, in each dialect.
TEST(CsvReader, EveryCommandPyembroideryWritesInEachDialect)
{
    for (const Dialect dialect : {Dialect::Absolute, Dialect::Deltas, Dialect::Displacement}) {
        SCOPED_TRACE("dialect " + std::to_string(static_cast<int>(dialect)));
        expectPyembroideryCommands(
            [dialect](const std::string& command) {
                // A fresh builder for each command restarts the index and the last place. The
                // command sits at (10, 20), away from the stitches on both sides, so a place lost
                // or misread would show.
                PyembroideryCsv csv(dialect);
                csv.row("STITCH", 0, 0).row(command, 10, 20).row("STITCH", 30, 40).row("END", 30, 40);
                return readAs(textBytes(csv.text()), "pyembroidery.csv", "CSV");
            },
            "");
    }
}

// Changes with nothing sewn between them make one, to the colour of the last.
TEST(CsvReader, ChangesInARowMakeOneColourChange)
{
    struct Case {
        std::vector<std::string> commands;
        unsigned char colour;
    };
    // Needle n is colour n - 1, so n8 followed by n2 ends in colour 1. Two COLOR_BREAKs advance by
    // one colour, not two, and the jump and trim in the last case do not count as sewing, so n4 is
    // superseded by n6 and colour 5.
    const Case cases[] = {
        {{"NEEDLE_SET n8", "NEEDLE_SET n2"}, 1},
        {{"COLOR_CHANGE", "NEEDLE_SET n3"}, 2},
        {{"COLOR_BREAK", "COLOR_BREAK"}, 1},
        {{"NEEDLE_SET n4", "JUMP", "TRIM", "NEEDLE_SET n6"}, 5},
    };
    for (const Case& c : cases) {
        PyembroideryCsv csv(Dialect::Absolute);
        // This stitch puts the commands after the start of sewing, where a needle command is a
        // change and not the choice of the first colour.
        csv.row("STITCH", 0, 0);
        for (const std::string& command : c.commands) {
            csv.row(command, 10, 20);
        }
        csv.row("STITCH", 30, 40).row("END", 30, 40);
        const Design design = readAs(textBytes(csv.text()), "pyembroidery.csv", "CSV");
        std::size_t changes = 0;
        for (const VStitch& stitch : design.stitches) {
            changes += stitch.isColorChange() != 0 ? 1 : 0;
        }
        EXPECT_EQ(changes, 1u) << c.commands.front();
        // The last stitch comes from the END row, so its colour shows which change was still in
        // force at the end.
        EXPECT_EQ(design.stitches.back().getColor(), c.colour) << c.commands.front();
    }
    // Before the first stitch a needle sets the colour the design starts in,
    // while a colour change opens the next block.
    const Design needle = readAs(textBytes(PyembroideryCsv(Dialect::Absolute)
                                               .row("NEEDLE_SET n3", 0, 0)
                                               .row("STITCH", 5, 5)
                                               .row("END", 5, 5)
                                               .text()),
                                 "needle.csv", "CSV");
    // The NEEDLE_SET row leaves no stitch of its own, and n3 appears as colour 2 from the first
    // stitch on.
    expectStitches(needle, {{5, 5, VStitch::Normal, 2}, {5, 5, VStitch::EndRewind, 2}});
}

}  // namespace
