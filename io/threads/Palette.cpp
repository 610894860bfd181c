/*
 * Turns text into thread colours and stretches a thread list until it covers the colours a design
 * uses. Palette text is read line by line and a colour list comma by comma; both pass each colour
 * through parseColour, which accepts only the forms without alpha, and both throw PaletteError at
 * the first item that is not a colour. The error carries a line number for palette text, or 0
 * where no line applies.
 */
#include "io/threads/Palette.h"

#include <algorithm>
#include <cstdio>

namespace draw3d {

namespace {

int hexDigit(char c)
{
    // The letter cases add 10, so 'c' gives 12; -1 lets the caller tell a wrong character from the
    // digit 0.
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string_view trimmed(std::string_view text)
{
    // Lines are split at '\n' alone, so the '\r' of a CRLF line end has to be trimmed here.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return std::string_view();
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Blank lines, and lines that start with "# " or ";", say nothing.
bool isCommentLine(std::string_view line)
{
    // A hash directly followed by another character is left for the colour parser, since "#ff8800"
    // is a colour and not a comment.
    return line.empty() || line.front() == ';' || line == "#" ||
           (line.size() > 1 && line[0] == '#' && (line[1] == ' ' || line[1] == '\t'));
}

}  // namespace

std::optional<ColourWithAlpha> parseColourWithAlpha(std::string_view text)
{
    if (text == "transparent") {
        return ColourWithAlpha{GColor(0, 0, 0), 0};
    }
    const bool hashed = !text.empty() && text.front() == '#';
    // Names are tried before digits, and text that is no name falls through, so "ff8800" without a
    // hash can still be read as hexadecimal.
    if (!hashed) {
        if (const std::optional<GColor> named = namedColour(text)) {
            return ColourWithAlpha{*named, 255};
        }
    }
    std::string_view digits = text.substr(hashed ? 1 : 0);
    // "#rgb" and "#rgba" stand for "#rrggbb" and "#rrggbbaa"; without the hash only "rrggbb" is a colour.
    const bool shortForm = hashed && (digits.size() == 3 || digits.size() == 4);
    // "#f80" and "#ff8800" both give 3 channels, "#ff880080" gives 4. An odd length such as 5 also
    // gets a count, but is turned away before the count is used.
    const std::size_t channelCount = shortForm ? digits.size() : digits.size() / 2;
    const bool longForm = digits.size() == 6 || (hashed && digits.size() == 8);
    if (!shortForm && !longForm) {
        return std::nullopt;
    }
    // Alpha starts at 255, so the forms without alpha digits come out opaque.
    unsigned char channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < channelCount; ++i) {
        // The short form uses one digit for both halves: in "#f80" the 8 becomes 8 * 16 + 8 = 136,
        // the same as "88".
        const int high = hexDigit(digits[shortForm ? i : 2 * i]);
        const int low = hexDigit(digits[shortForm ? i : 2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        channels[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return ColourWithAlpha{GColor(channels[0], channels[1], channels[2]), channels[3]};
}

std::optional<GColor> parseColour(std::string_view text)
{
    const std::optional<ColourWithAlpha> colour = parseColourWithAlpha(text);
    if (!colour || colour->alpha != 255 || text == "transparent") {
        return std::nullopt;
    }
    // The forms with an alpha digit pair are for backgrounds only.
    const bool withAlpha = !text.empty() && text.front() == '#' && (text.size() == 9 || text.size() == 5);
    // "#ff8800ff" is refused even though its alpha is 255: the way the colour is written decides
    // here, not only its value.
    return withAlpha ? std::nullopt : std::optional<GColor>(colour->colour);
}

std::string colourText(GColor colour)
{
    // Room for the hash, six digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red(), colour.green(), colour.blue());
    return text;
}

const std::vector<ThreadProperty>& defaultThreads()
{
    // Ordered so that neighbouring colour blocks differ in hue and lightness.
    static const std::vector<ThreadProperty> threads = {
        ThreadProperty(GColor(25, 70, 170), "Royal Blue"),
        ThreadProperty(GColor(200, 16, 46), "Scarlet"),
        ThreadProperty(GColor(0, 135, 80), "Emerald"),
        ThreadProperty(GColor(250, 190, 20), "Sunflower"),
        ThreadProperty(GColor(110, 40, 140), "Purple"),
        ThreadProperty(GColor(240, 110, 20), "Tangerine"),
        ThreadProperty(GColor(30, 30, 30), "Black"),
        ThreadProperty(GColor(90, 170, 230), "Sky Blue"),
        ThreadProperty(GColor(235, 110, 160), "Rose Pink"),
        ThreadProperty(GColor(120, 180, 40), "Leaf Green"),
        ThreadProperty(GColor(120, 70, 30), "Chestnut"),
        ThreadProperty(GColor(0, 160, 170), "Turquoise"),
        ThreadProperty(GColor(160, 165, 170), "Silver Grey"),
        ThreadProperty(GColor(120, 20, 40), "Burgundy"),
        ThreadProperty(GColor(200, 150, 50), "Old Gold"),
    };
    // The list is built on the first call and lives until the program ends, so callers may hold
    // the reference.
    return threads;
}

std::vector<ThreadProperty> parsePaletteText(std::string_view text)
{
    std::vector<ThreadProperty> threads;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before comment lines are skipped, so an error names the line as it stands in the
        // text, starting from 1.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // On the last line there is no '\n'; text then becomes empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (isCommentLine(line)) {
            continue;
        }
        // The colour ends at the first blank and the rest of the line is the thread's name, so a
        // colour name containing a space cannot be used here.
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view colourPart = line.substr(0, space);
        const std::optional<GColor> colour = parseColour(colourPart);
        if (!colour) {
            throw PaletteError("not a colour: '" + std::string(colourPart) + "' (expected " + kColourForms + ")",
                               lineNumber);
        }
        const std::string_view name =
            space == std::string_view::npos ? std::string_view() : trimmed(line.substr(space));
        threads.emplace_back(*colour, std::string(name));
    }
    // Text made up only of comments and blank lines gets this far without a thread.
    if (threads.empty()) {
        throw PaletteError("no colours in the palette", 0);
    }
    return threads;
}

std::vector<ThreadProperty> parseColourList(std::string_view text)
{
    std::vector<ThreadProperty> threads;
    // The item after the last comma is parsed too, so "a,b" takes two rounds. Unlike a blank
    // palette line, an empty item is not skipped but handed to parseColour.
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = trimmed(text.substr(0, comma));
        const std::optional<GColor> colour = parseColour(item);
        if (!colour) {
            throw PaletteError("not a colour: '" + std::string(item) + "' (expected " + kColourForms + ")", 0);
        }
        threads.emplace_back(*colour);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return threads;
}

ThreadPalette paletteFor(const std::vector<VStitch>& stitches, const std::vector<ThreadProperty>& threads)
{
    // Both choices are existing vectors, so the reference copies nothing.
    const std::vector<ThreadProperty>& source = threads.empty() ? defaultThreads() : threads;
    int highest = 0;
    for (const VStitch& stitch : stitches) {
        // The display colour counts as well, since it may be a higher index than the stitch's own
        // colour.
        highest = std::max({highest, static_cast<int>(stitch.getColor()), static_cast<int>(stitch.getDisplayColor())});
    }
    // The highest index needs one entry more than its value. With 3 threads and a highest colour
    // of 4 there are 5 entries, taken from threads 0, 1, 2, 0, 1; a list longer than needed is
    // kept in full.
    const std::size_t count = std::max(source.size(), static_cast<std::size_t>(highest) + 1);
    std::vector<ThreadProperty> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back(source[i % source.size()]);
    }
    return ThreadPalette(std::move(entries));
}

}  // namespace draw3d
