#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/Palette.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace draw3d {

// G-code as embroidery tools write it for machines driven like plotters: a
// line of words, each a letter and a number (G00 X12.5 Y-3.0), comments in
// parentheses or after ';'. G0 and G1 with X or Y put the needle in there;
// G20 or G70 switches to inches, G21 or G71 back to millimetres, G90 to
// absolute and G91 to relative places; M0 and M1 change colour, M2 and M30
// end. Other codes (the Z of each penetration, speeds, homing) draw nothing.
// The axes are turned, x and y, as pyembroidery's writer turns them for the
// machines it writes for; comments "(ThreadN: #rrggbb ...)" give the threads.

namespace {

constexpr double kUnitsPerMillimetre = 10.0;

// A decimal number ("-7.35", "+2", ".5"), read digit by digit so that no
// locale comes into it. Nothing when the text is not such a number.
std::optional<double> decimal(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        ++i;
    }
    double value = 0.0;
    double scale = 1.0;
    bool fraction = false;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !fraction) {
            fraction = true;
        } else if (c >= '0' && c <= '9' && digits < 18) {
            ++digits;
            if (fraction) {
                scale /= 10.0;
                value += (c - '0') * scale;
            } else {
                value = value * 10.0 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// The words of a line, by letter (lower case), and the comment it carries.
struct Line {
    std::optional<double> words[26];
    std::string comment;

    const std::optional<double>& operator[](char letter) const { return words[letter - 'a']; }
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

Line parseLine(std::string_view text, std::size_t lineNumber)
{
    Line line;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || (c == '/' && i == 0)) {
            ++i;
        } else if (c == '(') {
            const std::size_t close = text.find(')', i);
            line.comment = std::string(text.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else if (c == ';') {
            line.comment = std::string(text.substr(i + 1));
            break;
        } else if (isLetter(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
                ++end;
            }
            const std::size_t start = end;
            while (end < text.size() && (std::string_view("0123456789+-.").find(text[end]) != std::string_view::npos)) {
                ++end;
            }
            const std::optional<double> value = decimal(text.substr(start, end - start));
            if (!value) {
                throw BadRecord(std::string("the word ") + c + " needs a number", DesignError::Where::Line,
                                lineNumber);
            }
            line.words[(c | 0x20) - 'a'] = *value;
            i = end;
        } else {
            throw BadRecord(std::string("not a G-code word: '") + c + "'", DesignError::Where::Line, lineNumber);
        }
    }
    return line;
}

bool is(const std::optional<double>& word, double code)
{
    return word && *word == code;
}

Design readGcode(const std::vector<unsigned char>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Design design;
    design.unitsPerMillimetre = kUnitsPerMillimetre;
    std::vector<ThreadProperty> threads;
    StitchCursor cursor(StitchCursor::YAxis::Down);
    bool absolute = true;
    double unitsPerFileUnit = kUnitsPerMillimetre;
    bool sewn = false;
    bool ended = false;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        while (start < text.size() && !ended) {
            ++lineNumber;
            const std::size_t newline = text.find('\n', start);
            const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
            const Line line = parseLine(text.substr(start, end - start), lineNumber);
            start = end + 1;
            if (line.comment.rfind("Thread", 0) == 0) {
                const std::size_t colour = line.comment.find(' ');
                const std::size_t after = line.comment.find(' ', colour == std::string::npos ? colour : colour + 1);
                if (colour != std::string::npos) {
                    const std::optional<GColor> parsed =
                        parseColour(line.comment.substr(colour + 1, after == std::string::npos ? after : after - colour - 1));
                    if (parsed) {
                        threads.emplace_back(*parsed);
                    }
                }
            }
            const std::optional<double>& g = line['g'];
            if (is(g, 20) || is(g, 70)) {
                unitsPerFileUnit = 254.0;
            } else if (is(g, 21) || is(g, 71)) {
                unitsPerFileUnit = kUnitsPerMillimetre;
            } else if (is(g, 90)) {
                absolute = true;
            } else if (is(g, 91)) {
                absolute = false;
            } else if ((is(g, 0) || is(g, 1)) && (line['x'] || line['y'])) {
                // A word left out keeps its axis where it is.
                const double here[2] = {absolute ? -cursor.x / unitsPerFileUnit : 0.0,
                                        absolute ? -cursor.y / unitsPerFileUnit : 0.0};
                const double fileX = line['x'].value_or(here[0]);
                const double fileY = line['y'].value_or(here[1]);
                const double x = -fileX * unitsPerFileUnit + (absolute ? 0.0 : cursor.x);
                const double y = -fileY * unitsPerFileUnit + (absolute ? 0.0 : cursor.y);
                constexpr double lowest = std::numeric_limits<short>::min();
                constexpr double highest = std::numeric_limits<short>::max();
                if (!(x >= lowest - 0.5 && x < highest + 0.5 && y >= lowest - 0.5 && y < highest + 0.5)) {
                    throw BadRecord("the design runs outside the coordinate range -32768..32767 (in tenths of a "
                                    "millimetre)",
                                    DesignError::Where::Line, lineNumber);
                }
                addAt(cursor, std::llround(x), std::llround(y), VStitch::Normal, 0);
                sewn = true;
            }
            const std::optional<double>& m = line['m'];
            if (is(m, 0) || is(m, 1)) {
                addColourChange(cursor, 0, 0, static_cast<unsigned char>(cursor.colour + 1), 0);
            } else if (is(m, 2) || is(m, 30)) {
                cursor.add(0, 0, VStitch::EndRewind, 0);
                ended = true;
            }
        }
    });
    if (!sewn) {
        throwNothingRead(fault, DesignError("no G0 or G1 moves"));
    }
    design.stitches = std::move(cursor.stitches);
    assignBlockThreads(design, threads);
    return design;
}

}  // namespace

DesignFormat gcodeFormat()
{
    return DesignFormat{"GCODE", {"gcode", "g-code", "ngc", "nc", "g"}, nullptr, readGcode};
}

}  // namespace draw3d
