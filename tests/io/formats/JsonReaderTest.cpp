/*
 * Checks how pyembroidery's JSON designs are recognised and read: threads, stitches, rounding,
 * damaged input and errors. Small helpers build the JSON text, which is turned into bytes and
 * handed to readAs, to the table checks expectCuts and expectErrors, or to findDesignFormat. JSON
 * support depends on the build, so each test first looks for the format in designFormats() and is
 * skipped when it is absent. Damage after the first stitch is expected as a warning on a partial
 * design, damage before it as an error.
 */
#include "io/formats/PyembroideryCommands.h"
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace draw3d;

namespace {

bool jsonIsRead()
{
    for (const DesignFormat& format : designFormats()) {
        if (std::string(format.name) == "JSON") {
            return true;
        }
    }
    return false;
}

// Has to be a macro used directly in the test body: GTEST_SKIP returns from the function it stands
// in, so inside a helper function it would only leave the helper and the test would run on.
#define SKIP_WITHOUT_JSON()                                                   \
    if (!jsonIsRead()) {                                                      \
        GTEST_SKIP() << "built without nlohmann's JSON library: JSON not read"; \
    }

// A design as pyembroidery's JSON writer lays it out, with these entries.
std::string pyembroideryJson(const std::vector<std::string>& entries, const std::string& threads = "")
{
    std::string text = "{\n    \"threadlist\": [" + threads + "],\n    \"stitches\": [\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // JSON allows no comma after the last element, so only the entries before it get one. An
        // empty list of entries gives an empty "stitches" array.
        text += "        " + entries[i] + (i + 1 < entries.size() ? ",\n" : "\n");
    }
    // The nested lists, the object and the null under "extras" come after the stitches, so each
    // design built here also checks that a key the reader has no use for is passed over, whatever
    // it holds.
    return text + "    ],\n    \"extras\": {\"name\": \"star\", \"nested\": [[{\"a\": [1, null]}]]}\n}\n";
}

std::string entry(const std::string& command, int x, int y)
{
    // The command comes first in the arguments but last in the entry: entry("STITCH", 30, 40)
    // gives [30, 40, "STITCH"].
    return "[" + std::to_string(x) + ", " + std::to_string(y) + ", \"" + command + "\"]";
}

TEST(JsonReader, ReadsThreadsAndStitchesInTenthsWithYDown)
{
    SKIP_WITHOUT_JSON();
    // The second thread leaves out most keys, has null for others and writes its colour in
    // capitals; it must still read as a plain green without name or number.
    const std::string threads =
        "{\"color\": \"#ff0000\", \"description\": \"red\", \"catalog_number\": \"r1\", \"details\": null, "
        "\"brand\": \"B\", \"chart\": null, \"weight\": null},"
        "{\"color\": \"#00FF00\", \"description\": null, \"catalog_number\": null}";
    // Numbers may be fractions or have an exponent: 25.4 reads as 25, -10.5 as -11, -2.5 as -3 and
    // 1e1 as 10. The sign of y is kept, because the file's y already points down.
    const std::string text = pyembroideryJson(
        {"[0, 0, \"STITCH\"]", "[25.4, -10.5, \"STITCH\"]", "[-2.5, 3, \"JUMP\"]", "[-2.5, 3, \"TRIM\"]",
         "[-2.5, 3, \"COLOR_CHANGE\"]", "[1e1, 2, \"STITCH\"]", "[10, 2, \"END\"]"},
        threads);
    const Design design = readAs(textBytes(text), "design.json", "JSON");
    expectStitches(design, {
                               {0, 0, VStitch::Normal, 0},
                               // Half a tenth rounds away from zero.
                               {25, -11, VStitch::Normal, 0},
                               {-3, 3, VStitch::Jump, 0},
                               {-3, 3, VStitch::Trim, 0},
                               {-3, 3, VStitch::ColorChange, 1},
                               {10, 2, VStitch::Normal, 1},
                               {10, 2, VStitch::EndRewind, 1},
                           });
    expectThreads(design, {ThreadProperty(GColor(255, 0, 0), "red", "r1"), ThreadProperty(GColor(0, 255, 0))});
    EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    // The message after << is evaluated only when the check fails, and then there is at least one
    // warning, so front() is not called on an empty list.
    EXPECT_TRUE(design.warnings.empty()) << design.warnings.front();
}

// Each command pyembroidery writes: drawn as its CSV reader draws it.
TEST(JsonReader, EveryCommandPyembroideryWrites)
{
    SKIP_WITHOUT_JSON();
    expectPyembroideryCommands(
        [](const std::string& command) {
            // The command under test is the second entry, and entries are counted from 1, which is
            // why its warnings are expected to start with "stitch entry 2: ".
            const std::string text = pyembroideryJson(
                {entry("STITCH", 0, 0), entry(command, 10, 20), entry("STITCH", 30, 40), entry("END", 30, 40)});
            return readAs(textBytes(text), "pyembroidery.json", "JSON");
        },
        "stitch entry 2: ");
}

// A design read up to a bad entry or the cut keeps what came before it.
TEST(JsonReader, ABadEntryOrACutIsDrawnUpTo)
{
    SKIP_WITHOUT_JSON();
    // Two entries in one string: the helper pastes it in whole, so whatever follows it in a case
    // below is the third entry of the file.
    const std::string good = "[0, 0, \"STITCH\"], [5, 5, \"STITCH\"]";
    const std::string wellFormed = pyembroideryJson({good});
    // Keeps four characters of the second entry, "[5, ", so the text ends before its y. One whole
    // stitch is left, and the fault is placed at the end of the text.
    const std::string cut = wellFormed.substr(0, wellFormed.find("[5, 5") + 4);
    const std::vector<ExpectedCut> cases = {
        {"an entry of one number", textBytes(pyembroideryJson({good, "[1]"})), 2,
         "stitch entry 3: an entry is [x, y, command], two numbers and a name; the rest is ignored"},
        {"a command that is a number", textBytes(pyembroideryJson({good, "[1, 2, 3]"})), 2,
         "stitch entry 3: an entry is [x, y, command], two numbers and a name; the rest is ignored"},
        {"an entry that nests", textBytes(pyembroideryJson({good, "[[1], 2, \"STITCH\"]"})), 2,
         "stitch entry 3: an entry is [x, y, command], two numbers and a name; the rest is ignored"},
        {"an entry that is an object", textBytes(pyembroideryJson({good, "{\"x\": 1}"})), 2,
         "stitch entry 3: an entry is [x, y, command], two numbers and a name; the rest is ignored"},
        {"far outside the range", textBytes(pyembroideryJson({good, "[1e300, 0, \"STITCH\"]"})), 2,
         "stitch entry 3: the design runs outside the coordinate range -32768..32767 (in tenths of a "
         "millimetre); the rest is ignored"},
        {"cut short", textBytes(cut), 1, "not JSON (or cut short) at byte " + std::to_string(cut.size()) +
                                             "; the rest is ignored"},
        {"text after the design", textBytes("{\"stitches\": [[0, 0, \"STITCH\"]]} {}"), 1,
         "not JSON (or cut short) at byte 33; the rest is ignored"},
        {"a bad thread after the stitches",
         textBytes("{\"stitches\": [[0, 0, \"STITCH\"], [0, 0, \"END\"]], \"threadlist\": [{\"color\": 1}]}"), 2,
         "thread 1: a thread needs its \"color\", written #rrggbb; the rest is ignored"},
        {"no END", textBytes(pyembroideryJson({good})), 2, "no END entry; the file ends after stitch entry 2"},
    };
    expectCuts(cases, "design.json", "JSON");
}

TEST(JsonReader, WhatIsNotADesignIsAnError)
{
    SKIP_WITHOUT_JSON();
    // A bad thread before any stitch is the file's error.
    const auto thread = [](const std::string& text) {
        return textBytes("{\"threadlist\": [" + text + "], \"stitches\": [[0, 0, \"STITCH\"]]}");
    };
    const std::vector<ExpectedError> cases = {
        {"not JSON", textBytes("STITCH 0 0"), "not JSON (or cut short)", DesignError::Where::Byte, 0},
        {"a list", textBytes("[[0, 0, \"STITCH\"]]"),
         "not a pyembroidery JSON design: the file is not one object of threads and stitches",
         DesignError::Where::Nowhere, 0},
        {"a number", textBytes("12"),
         "not a pyembroidery JSON design: the file is not one object of threads and stitches",
         DesignError::Where::Nowhere, 0},
        {"no stitches", textBytes("{\"threadlist\": [], \"extras\": {}}"),
         "not a pyembroidery JSON design: no \"stitches\" list", DesignError::Where::Nowhere, 0},
        {"stitches that are not a list", textBytes("{\"stitches\": {\"0\": [0, 0, \"STITCH\"]}}"),
         "the \"stitches\" are not a list of [x, y, command] entries", DesignError::Where::Nowhere, 0},
        {"no entries", textBytes("{\"stitches\": []}"), "no stitch entries", DesignError::Where::Nowhere, 0},
        {"a first entry that is bad", textBytes("{\"stitches\": [[0, \"STITCH\"]]}"),
         "stitch entry 1: an entry is [x, y, command], two numbers and a name", DesignError::Where::Nowhere, 0},
        {"a thread without its colour", thread("{\"description\": \"red\"}"),
         "thread 1: a thread needs its \"color\", written #rrggbb", DesignError::Where::Nowhere, 0},
        {"a colour by name", thread("{\"color\": \"red\"}"),
         "thread 1: a thread's \"color\" is written #rrggbb", DesignError::Where::Nowhere, 0},
        {"a thread that is a string", thread("\"#ff0000\""),
         "thread 1: a thread is an object with its \"color\"", DesignError::Where::Nowhere, 0},
    };
    expectErrors(cases, "design.json");
}

TEST(JsonReader, KnownByItsFirstKeyWhateverTheName)
{
    SKIP_WITHOUT_JSON();
    const std::string text = pyembroideryJson({entry("STITCH", 0, 0), entry("END", 0, 0)});
    const DesignFormat* format = findDesignFormat(textBytes(text), "design.bin");
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->name, "JSON");
    // None of these starts with a key of a pyembroidery design, and the last has a byte order mark
    // before its brace. Another format may claim them, or none, so the null check has to come
    // before the name is read.
    for (const std::string other : {"{\"name\": 1}", "[]", "\xef\xbb\xbf{\"x\": 0}"}) {
        const DesignFormat* found = findDesignFormat(textBytes(other), "design.bin");
        EXPECT_TRUE(found == nullptr || std::string(found->name) != "JSON") << other;
    }
}

}  // namespace
