/*
 * Checks the way from text to threads: single colours, colours with alpha, palette files of one
 * thread a line, and comma-separated lists. The last tests take thread lists further, into the
 * palette that paletteFor builds to cover the colour indices of a set of stitches. Failures to
 * parse show in two ways: the single-colour functions return an empty optional, while files and
 * lists throw PaletteError.
 */
#include "io/threads/Palette.h"

#include <gtest/gtest.h>

#include <set>

using namespace draw3d;

namespace {

TEST(Palette, ColoursAreHexDigitsOrNames)
{
    struct Case {
        const char* text;
        std::optional<GColor> colour;
    };
    // Six digits may come without the #, three may not. Each short digit is doubled, so #fa0 is FF
    // AA 00, or 255, 170, 0. Forms with alpha and the name transparent are refused here, and the
    // case of digits and names does not matter.
    const Case cases[] = {
        {"#c8102e", GColor(200, 16, 46)},  {"C8102E", GColor(200, 16, 46)}, {"#000000", GColor(0, 0, 0)},
        {"#FFFFFF", GColor(255, 255, 255)}, {"#fa0", GColor(255, 170, 0)},  {"#c8102e0", std::nullopt},
        {"#g8102e", std::nullopt},         {"", std::nullopt},             {"##c8102", std::nullopt},
        {"fa0", std::nullopt},             {"#c8102eff", std::nullopt},    {"#fa0f", std::nullopt},
        {"red", GColor(255, 0, 0)},        {"RebeccaPurple", GColor(0x66, 0x33, 0x99)},
        {"aliceblue", GColor(0xf0, 0xf8, 0xff)}, {"yellowgreen", GColor(0x9a, 0xcd, 0x32)},
        {"reddish", std::nullopt},         {"transparent", std::nullopt},
        {"navy", GColor(0, 0, 128)},       {"Gold", GColor(255, 215, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseColour(c.text), c.colour) << c.text;
    }
    EXPECT_EQ(colourText(GColor(200, 16, 46)), "#c8102e");
}

TEST(Palette, ABackgroundMayBeSeenThrough)
{
    struct Case {
        const char* text;
        GColor colour;
        unsigned alpha;
    };
    // A single alpha digit is doubled like the others, so #fa08 has alpha 0x88; a colour without
    // alpha is opaque.
    const Case cases[] = {
        {"#c8102e80", GColor(200, 16, 46), 0x80}, {"#fa08", GColor(255, 170, 0), 0x88},
        {"#c8102e", GColor(200, 16, 46), 255},     {"transparent", GColor(0, 0, 0), 0},
        {"navy", GColor(0, 0, 128), 255},
    };
    for (const Case& c : cases) {
        const std::optional<ColourWithAlpha> parsed = parseColourWithAlpha(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->colour, c.colour) << c.text;
        EXPECT_EQ(parsed->alpha, c.alpha) << c.text;
    }
    // With eight digits the # is required, unlike with six.
    EXPECT_FALSE(parseColourWithAlpha("c8102e80"));
}

TEST(Palette, AFileGivesAColourAndOptionallyANameALine)
{
    // A # followed by a space or by nothing starts a comment, as does a semicolon; otherwise it
    // starts a colour. Names lose the blanks around them but keep those inside, and a tab
    // separates as well as a space.
    const std::vector<ThreadProperty> threads =
        parsePaletteText("# my threads\n#c8102e Scarlet Red\n\n  #1946AA\r\n; a note\n#\n#00875a\tEmerald  \n");
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads[0].getColour(), GColor(200, 16, 46));
    EXPECT_EQ(threads[0].getName(), "Scarlet Red");
    EXPECT_EQ(threads[1].getColour(), GColor(0x19, 0x46, 0xAA));
    EXPECT_EQ(threads[1].getName(), "");
    EXPECT_EQ(threads[2].getName(), "Emerald");
}

TEST(Palette, AFileThatIsNotAPaletteNamesTheLine)
{
    struct Case {
        const char* text;
        std::size_t line;
        const char* message;
    };
    const Case cases[] = {
        {"#c8102e\nreddish\n", 2, "not a colour: 'reddish' (expected #rgb, #rrggbb or a colour name)"},
        {"\n\n#12345 short\n", 3, "not a colour: '#12345' (expected #rgb, #rrggbb or a colour name)"},
        {"#comment without a space\n", 1,
         "not a colour: '#comment' (expected #rgb, #rrggbb or a colour name)"},
        {"", 0, "no colours in the palette"},
        {"\n  \n", 0, "no colours in the palette"},
    };
    for (const Case& c : cases) {
        try {
            parsePaletteText(c.text);
            // Reached only if nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.text << ": no error";
        } catch (const PaletteError& error) {
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_EQ(error.line(), c.line);
        }
    }
}

TEST(Palette, AListIsCommaSeparated)
{
    const std::vector<ThreadProperty> threads = parseColourList("#c8102e, 1946aa ,#00875a");
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads[1].getColour(), GColor(0x19, 0x46, 0xAA));
    // An empty item is an error wherever it stands, even after a trailing comma.
    for (const char* bad : {"", "#c8102e,", "#c8102e,,#1946aa", "c8102e;1946aa"}) {
        EXPECT_THROW(parseColourList(bad), PaletteError) << bad;
    }
}

TEST(Palette, TheDefaultThreadsAreDistinct)
{
    // A set drops duplicates, so its size equals the number of threads only if no two share a
    // colour.
    std::set<unsigned long> colours;
    for (const ThreadProperty& thread : defaultThreads()) {
        colours.insert(static_cast<unsigned long>(thread.getColour()));
        EXPECT_FALSE(thread.getName().empty());
    }
    EXPECT_EQ(colours.size(), defaultThreads().size());
    EXPECT_GE(colours.size(), 12u);
}

TEST(Palette, ThreadsAreRepeatedUntilEveryColourIndexHasOne)
{
    const std::vector<ThreadProperty> three = parseColourList("#010101,#020202,#030303");
    // The highest index decides the length: colour 7 needs entries 0 to 7, and entry 7 repeats
    // thread 7 % 3 = 1.
    std::vector<VStitch> stitches = {VStitch(0, 0, VStitch::Normal, 0), VStitch(0, 0, VStitch::Normal, 7)};
    const ThreadPalette palette = paletteFor(stitches, three);
    ASSERT_EQ(palette.length(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(palette[i].getColour(), three[static_cast<std::size_t>(i % 3)].getColour()) << i;
    }

    stitches.back().setDisplayColor(10);
    EXPECT_EQ(paletteFor(stitches, three).length(), 11) << "display colours count too";

    // An empty thread list falls back to the default threads, repeated up to index 255.
    const ThreadPalette fallback = paletteFor({VStitch(0, 0, VStitch::Normal, 255)}, {});
    ASSERT_EQ(fallback.length(), 256);
    const std::size_t n = defaultThreads().size();
    EXPECT_EQ(fallback[255].getColour(), defaultThreads()[255 % n].getColour());
    EXPECT_EQ(paletteFor({VStitch(0, 0)}, {}).length(), static_cast<int>(n)) << "every default thread is offered";
}

}  // namespace
