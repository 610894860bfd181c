/*
 * Turns a line-based text into a design and a design back into such text. Reading cuts the text at
 * newlines and sends each line to one of three parsers, for threads, units or a stitch; a word
 * that does not parse throws a BadRecord carrying the line's number, which ends the reading.
 * Writing goes through the same tables of kind names and numeric keys as reading, so a name
 * changed there changes both directions at once. Values equal to a default are left out on
 * writing, which relies on the reader filling in the same defaults. The helpers pass views into
 * the caller's text, so that text must outlive the whole read.
 */
#include "io/formats/TextFormat.h"

#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/StitchList.h"
#include "io/threads/Palette.h"
#include "platform/GSequinShapeTable.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace draw3d {

namespace {


// A stitch that is no kind at all still needs a word of its own on a line.
constexpr const char* kNoKind = "none";

// A numeric field of the stitch record, with the value that means "not given".
struct NumericKey {
    const char* name;
    // The largest value a line may give. It must fit the type that the setter casts to, because
    // the cast itself checks nothing.
    unsigned maximum;
    // The writer omits a field holding this value and the reader then never calls the setter, so a
    // newly built VStitch has to hold the same value for the field to survive a round trip.
    unsigned notGiven;
    unsigned (*get)(const VStitch&);
    void (*set)(VStitch&, unsigned);
};

// "display" defaults to the colour and so is handled beside this table.
const NumericKey kNumericKeys[] = {
    {"flags", 255, 0, [](const VStitch& s) -> unsigned { return s.getFlags(); },
     [](VStitch& s, unsigned v) { s.setFlags(static_cast<unsigned char>(v)); }},
    {"data", 65535, 0, [](const VStitch& s) -> unsigned { return s.getData(); },
     [](VStitch& s, unsigned v) { s.setData(static_cast<unsigned short>(v)); }},
    {"sx", 65535, 0, [](const VStitch& s) -> unsigned { return s.getSequinXRadius(); },
     [](VStitch& s, unsigned v) { s.setSequinXRadius(static_cast<unsigned short>(v)); }},
    {"sy", 65535, 0, [](const VStitch& s) -> unsigned { return s.getSequinYRadius(); },
     [](VStitch& s, unsigned v) { s.setSequinYRadius(static_cast<unsigned short>(v)); }},
    {"prop", 65535, VStitch::NoProportional,
     [](const VStitch& s) -> unsigned { return s.getSequinIsProportionalResize(); },
     [](VStitch& s, unsigned v) { s.setSequinIsProportionalResize(static_cast<unsigned short>(v)); }},
    {"hole", 65535, 0, [](const VStitch& s) -> unsigned { return s.getSequinHoleRadius(); },
     [](VStitch& s, unsigned v) { s.setSequinHoleRadius(static_cast<unsigned short>(v)); }},
    {"border", 65535, 0, [](const VStitch& s) -> unsigned { return s.getSequinBorderRadius(); },
     [](VStitch& s, unsigned v) { s.setSequinBorderRadius(static_cast<unsigned short>(v)); }},
    {"needle", 65535, 0, [](const VStitch& s) -> unsigned { return s.getSequinNeedle(); },
     [](VStitch& s, unsigned v) { s.setSequinNeedle(static_cast<unsigned short>(v)); }},
    {"angle", 65535, VStitch::NoAngle, [](const VStitch& s) -> unsigned { return s.getSequinAngle(); },
     [](VStitch& s, unsigned v) { s.setSequinAngle(static_cast<unsigned short>(v)); }},
};

constexpr const char* kUnitsKey = "units";

// A shape given by the name of a shape in the table, or by its identifier.
std::optional<VGUIDWrapper> shapeNamed(std::string_view text)
{
    // Names are tried before identifiers and the first entry with the name wins, so a name that
    // looks like an identifier hides the identifier.
    for (const GSequinShapeTable::Entry& entry : gSequinShapeManager.list()) {
        if (text == entry.name) {
            return entry.identifier;
        }
    }
    // An empty result here is what makes the stitch reader report an unknown shape.
    return VGUIDWrapper::fromString(text);
}

// The shape's name when it reads back as the same shape, else its identifier.
std::string shapeText(const VGUIDWrapper& shape)
{
    for (const GSequinShapeTable::Entry& entry : gSequinShapeManager.list()) {
        if (entry.identifier == shape) {
            // Whitespace in a name would split it into two words and a '#' would cut the rest of
            // the line off as a comment, so such names give way to the identifier.
            const bool oneWord = !entry.name.empty() && entry.name.find_first_of(" \t\r\n#=") == std::string::npos;
            // Looking the name up again catches two entries that share a name: the lookup finds
            // the first, so the second has to be written by its identifier.
            if (oneWord && shapeNamed(entry.name) == shape) {
                return entry.name;
            }
        }
    }
    return shape.toString();
}

// A word of the file as a message shows it: in quotes, at most 40 bytes, with
// bytes that are not printable ASCII written as \xHH.
std::string quoted(std::string_view word)
{
    // Counts bytes of the word before escaping, so 40 unprintable bytes still give 160 characters
    // between the quotes.
    constexpr std::size_t kLongest = 40;
    std::string text = "'";
    for (std::size_t i = 0; i < word.size() && i < kLongest; ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7F) {
            text.push_back(static_cast<char>(c));
        } else {
            // Room for the backslash, the x, two hex digits and the terminating null.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text + (word.size() > kLongest ? "'..." : "'");
}

BadRecord lineError(const std::string& message, std::size_t line)
{
    return BadRecord(message, DesignError::Where::Line, line);
}

std::optional<long long> parseInteger(std::string_view text)
{
    // from_chars takes a minus but no plus, so one leading plus is dropped here. A lone "+" is
    // kept and then fails to parse.
    if (text.size() > 1 && text.front() == '+') {
        text.remove_prefix(1);
    }
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be used up, so "12x" is refused although from_chars reads 12 from it.
    // A number too large for long long also ends here and is reported as not a whole number.
    if (error != std::errc() || stop != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

unsigned parseField(std::string_view key, std::string_view text, unsigned maximum, std::size_t line)
{
    const std::optional<long long> value = parseInteger(text);
    if (!value) {
        throw lineError(std::string(key) + " is not a whole number: " + quoted(text), line);
    }
    // The comparison is made in long long, before narrowing; cast first, -1 would become a huge
    // unsigned value and 256 would become 0 in a byte. With a maximum of 255, "color=256" gives
    // "color 256 is outside 0..255".
    if (*value < 0 || *value > static_cast<long long>(maximum)) {
        throw lineError(std::string(key) + " " + std::to_string(*value) + " is outside 0.." + std::to_string(maximum),
                        line);
    }
    return static_cast<unsigned>(*value);
}

short parseCoordinate(const char* axis, std::string_view text, std::size_t line)
{
    const std::optional<long long> value = parseInteger(text);
    if (!value) {
        throw lineError(std::string(axis) + " is not a whole number: " + quoted(text), line);
    }
    // Coordinates are held as 16-bit signed numbers, so 32768 is an error rather than wrapping
    // round to -32768.
    if (*value < std::numeric_limits<short>::min() || *value > std::numeric_limits<short>::max()) {
        throw lineError(std::string(axis) + " " + std::to_string(*value) + " is out of range -32768..32767", line);
    }
    return static_cast<short>(*value);
}

unsigned parseKinds(std::string_view text, std::size_t line)
{
    // "none" counts only as the entire word; in a list such as "none,jump" it is looked up in the
    // table like any other name and is not found.
    if (text == kNoKind) {
        return 0;
    }
    unsigned kinds = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma the count is npos and the view takes all that is left. A trailing comma,
        // as in "jump,", leaves an empty last word, which matches no name and is an error.
        const std::string_view word = text.substr(0, comma);
        bool known = false;
        for (const StitchKindName& entry : stitchKindNames()) {
            if (word == entry.name) {
                kinds |= entry.kind;
                known = true;
            }
        }
        if (!known) {
            throw lineError("unknown stitch kind " + quoted(word), line);
        }
        if (comma == std::string_view::npos) {
            return kinds;
        }
        text.remove_prefix(comma + 1);
    }
}

// The words of the line into `words`, whose memory serves line after line.
void splitWords(std::string_view line, std::vector<std::string_view>& words)
{
    // The views point into `line`, so they are good only as long as its characters are, and only
    // until the next call refills the vector.
    words.clear();
    std::size_t at = 0;
    while (true) {
        // A carriage return counts as a space, so lines ending in CR LF give the same words as
        // lines ending in LF.
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos) {
            return;
        }
        const std::size_t end = line.find_first_of(" \t\r", at);
        words.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) {
            return;
        }
        at = end;
    }
}

double parseUnits(std::string_view text, std::size_t line)
{
    // A stream in the classic locale rather than from_chars, whose reading of
    // doubles not every standard library has, nor strtod, which follows the
    // caller's locale.
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // fail() has to be asked before peek(): a number that runs to the end of the text sets eofbit,
    // and peek() then sets failbit as well. The peek finds leftovers, so "10mm" is refused.
    const bool whole = !in.fail() && in.peek() == std::char_traits<char>::eof();
    // The stream would accept a leading plus, so it is turned away by hand. Zero is refused too,
    // since 0.0 in the design stands for units that are not known.
    if (text.empty() || text[0] == '+' || !whole || !std::isfinite(value) || value <= 0.0) {
        throw lineError("units must be a positive number of design units per millimetre, not " + quoted(text),
                        line);
    }
    return value;
}

// Parses the words of one stitch line. An object serves a single line, as the keys it has seen are
// never cleared, and it refers to the caller's words instead of copying them, so they must stay
// unchanged until read() returns.
class StitchLineReader {
public:
    StitchLineReader(const std::vector<std::string_view>& words, std::size_t line) : words_(words), line_(line) {}

    VStitch read()
    {
        if (words_.size() < 2) {
            throw lineError("expected x and y", line_);
        }
        VStitch stitch(parseCoordinate("x", words_[0], line_), parseCoordinate("y", words_[1], line_));
        std::size_t next = 2;
        // The kinds can stand only in third place and are told from a key by having no '='.
        // Without them the stitch keeps the kinds its constructor gave it, which the writer takes
        // to be Normal.
        if (next < words_.size() && words_[next].find('=') == std::string_view::npos) {
            stitch.setKinds(parseKinds(words_[next], line_));
            ++next;
        }
        // Held back until all keys are read, because its default is the stitch's final colour and
        // "color" may come after "display". "10 20 color=5" shows colour 5, while "10 20 display=3
        // color=5" has colour 5 and shows 3.
        std::optional<unsigned> display;
        for (; next < words_.size(); ++next) {
            const std::string_view word = words_[next];
            const std::size_t equals = word.find('=');
            if (equals == std::string_view::npos) {
                throw lineError("expected key=value, not " + quoted(word), line_);
            }
            const std::string_view key = word.substr(0, equals);
            const std::string_view value = word.substr(equals + 1);
            // A repeated key is an error even when both values agree, instead of the last one
            // winning.
            remember(key);
            if (key == "color") {
                stitch.setColor(static_cast<unsigned char>(parseField(key, value, 255, line_)));
            } else if (key == "display") {
                display = parseField(key, value, 255, line_);
            } else if (key == "shape") {
                const std::optional<VGUIDWrapper> shape = shapeNamed(value);
                if (!shape) {
                    throw lineError("unknown sequin shape " + quoted(value), line_);
                }
                stitch.setSequinShape(*shape);
            } else {
                setNumeric(stitch, key, value);
            }
        }
        stitch.setDisplayColor(static_cast<unsigned char>(display.value_or(stitch.getColor())));
        return stitch;
    }

private:
    // A plain search is enough, as a line has few distinct keys: an unknown one ends the reading
    // before another can be added.
    void remember(std::string_view key)
    {
        for (std::string_view seen : seenKeys_) {
            if (seen == key) {
                throw lineError("key " + quoted(key) + " is given twice", line_);
            }
        }
        seenKeys_.push_back(key);
    }

    void setNumeric(VStitch& stitch, std::string_view key, std::string_view value)
    {
        for (const NumericKey& field : kNumericKeys) {
            if (key == field.name) {
                // The table's maximum bounds the value before the setter narrows it, so the cast
                // loses nothing.
                field.set(stitch, parseField(key, value, field.maximum, line_));
                return;
            }
        }
        throw lineError("unknown key " + quoted(key), line_);
    }

    const std::vector<std::string_view>& words_;
    std::size_t line_;
    std::vector<std::string_view> seenKeys_;
};

// Names come out in the order of the table, whatever order the line that was read had them in.
// Zero needs its own word, since an empty list would not read back.
std::string kindsText(unsigned kinds)
{
    if (kinds == 0) {
        return kNoKind;
    }
    std::string text;
    for (const StitchKindName& entry : stitchKindNames()) {
        if ((kinds & entry.kind) != 0) {
            if (!text.empty()) {
                text.push_back(',');
            }
            text += entry.name;
        }
    }
    return text;
}

std::string unitsText(double unitsPerMillimetre)
{
    char text[40];
    // Seventeen significant digits tell any two doubles apart, at the price of a long text for
    // some: 0.1 is written as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", unitsPerMillimetre);
    return text;
}

constexpr std::string_view kThreadWord = "thread";
constexpr std::string_view kSpaces = " \t\r";

bool isThreadLine(std::string_view line)
{
    const std::size_t start = line.find_first_not_of(kSpaces);
    // compare() clamps the length to what the line has left, so a line shorter than the word is
    // simply unequal.
    if (start == std::string_view::npos || line.compare(start, kThreadWord.size(), kThreadWord) != 0) {
        return false;
    }
    const std::size_t after = start + kThreadWord.size();
    // The word has to end here, so "threads" is not a thread line and goes on to be parsed, and
    // refused, as a stitch.
    return after == line.size() || kSpaces.find(line[after]) != std::string_view::npos;
}

// A value in double quotes, where \" and \\ stand for themselves and \xHH for any byte.
std::string readQuoted(std::string_view& rest, std::size_t line)
{
    // `rest` must begin with the opening quote, which is skipped unchecked. On return it begins
    // just after the closing quote, so the caller carries on from there.
    std::string value;
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() != '"') {
        char c = rest.front();
        rest.remove_prefix(1);
        if (c == '\\') {
            if (!rest.empty() && (rest.front() == '"' || rest.front() == '\\')) {
                c = rest.front();
                // Exactly two hex digits are taken: \x41 is 'A', and in \x412 the 2 is an ordinary
                // character. Checking them first also means stoi cannot throw.
                rest.remove_prefix(1);
            } else if (rest.size() >= 3 && rest[0] == 'x' && std::isxdigit(static_cast<unsigned char>(rest[1])) != 0 &&
                       std::isxdigit(static_cast<unsigned char>(rest[2])) != 0) {
                c = static_cast<char>(std::stoi(std::string(rest.substr(1, 2)), nullptr, 16));
                rest.remove_prefix(3);
            } else {
                throw lineError("unknown escape in a quoted value: expected \\\", \\\\ or \\xHH", line);
            }
        }
        value.push_back(c);
    }
    if (rest.empty()) {
        throw lineError("a quoted value has no closing quote", line);
    }
    rest.remove_prefix(1);
    return value;
}

// "thread COLOUR [name=\"...\"] [code=\"...\"] [# comment]": the next thread
// of the design, for the colour index after the one before.
ThreadProperty readThreadLine(std::string_view line, std::size_t lineNumber)
{
    // Needs a line that isThreadLine has accepted; on a blank line the search would give npos and
    // the offset would be meaningless.
    std::string_view rest = line.substr(line.find_first_not_of(kSpaces) + kThreadWord.size());
    auto skipSpaces = [&rest] {
        const std::size_t next = rest.find_first_not_of(kSpaces);
        rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    };
    // Takes the characters up to the first stop, or all the rest if there is none, and leaves the
    // stop itself in `rest` for the caller to look at. The result may be empty.
    auto word = [&rest](std::string_view stops) {
        const std::size_t end = rest.find_first_of(stops);
        const std::string_view found = rest.substr(0, end);
        rest.remove_prefix(found.size());
        return found;
    };
    skipSpaces();
    // Only spaces end the colour, so the '#' of "#c8102e" belongs to it. A '#' opens a comment
    // only where a key could begin, as the loop below tests.
    const std::string_view colourWord = word(kSpaces);
    const std::optional<GColor> colour = parseColour(colourWord);
    if (!colour) {
        throw lineError("a thread line needs a colour such as #c8102e, not " + quoted(colourWord), lineNumber);
    }
    std::optional<std::string> name;
    std::optional<std::string> code;
    for (skipSpaces(); !rest.empty() && rest.front() != '#'; skipSpaces()) {
        const std::string_view key = word(" \t\r=");
        // The '=' must follow the key directly: in "name = x" the key ends at the space and the
        // line is refused.
        if (rest.empty() || rest.front() != '=') {
            throw lineError("expected key=value, not " + quoted(key), lineNumber);
        }
        rest.remove_prefix(1);
        // Pointing at the optional lets one path serve both keys. An optional that holds an empty
        // string still counts as given, so name="" followed by another name is a repeat.
        std::optional<std::string>* field = key == "name" ? &name : key == "code" ? &code : nullptr;
        if (field == nullptr) {
            throw lineError("unknown thread key " + quoted(key) + " (expected name or code)", lineNumber);
        }
        if (*field) {
            throw lineError("key " + quoted(key) + " is given twice", lineNumber);
        }
        *field = !rest.empty() && rest.front() == '"' ? readQuoted(rest, lineNumber) : std::string(word(kSpaces));
    }
    // A key left out and one given as "" both end as an empty string, which is why the writer can
    // omit empty names and codes.
    return ThreadProperty(*colour, name.value_or(std::string()), code.value_or(std::string()));
}

// A value as readQuoted reads it back.
std::string quotedValue(const std::string& value)
{
    std::string text = "\"";
    for (const char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

Design readTextBytes(const std::vector<unsigned char>& bytes)
{
    // The bytes are viewed, not copied.
    return readTextDesign(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// The words for the kinds, shared by parseKinds and kindsText. A new name must be free of spaces,
// commas, '=' and '#', and must not be "none", or it could not be read back from a line.
const std::vector<StitchKindName>& stitchKindNames()
{
    static const std::vector<StitchKindName> names = {
        {"normal", VStitch::Normal},
        {"jump", VStitch::Jump},
        {"needleup", VStitch::NeedleUp},
        {"trim", VStitch::Trim},
        {"jumptrim", VStitch::JumpTrim},
        {"uppertrim", VStitch::UpperTrim},
        {"color", VStitch::ColorChange},
        {"end", VStitch::EndRewind},
        {"autocleaned", VStitch::AutoCleaned},
        {"chain", VStitch::Chain},
        {"moss", VStitch::Moss},
        {"stop", VStitch::Stop},
        {"drop", VStitch::DropSequin},
        {"seqstart", VStitch::SequinStart},
        {"seqend", VStitch::SequinEnd},
        {"changeover", VStitch::ChangeOver},
    };
    return names;
}

Design readTextDesign(std::string_view text)
{
    Design design;
    // Hand-written designs do not say what their units measure unless a units line does.
    design.unitsPerMillimetre = 0.0;
    std::size_t lineNumber = 0;
    // Gathered outside the design and moved in at the end, so what was read before a bad line is
    // still at hand when the reading stops there.
    StitchList stitches;
    std::vector<std::string_view> words;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        while (!text.empty()) {
            ++lineNumber;
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // A last line without a newline is read like the others, and a newline at the very end
            // does not start another line.
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            // A thread line reads its own comments: its colour and quoted names may hold '#'.
            if (isThreadLine(line)) {
                design.threads.push_back(readThreadLine(line, lineNumber));
                continue;
            }
            // With no '#' the count is npos and the whole line stays. A line that is only a
            // comment becomes empty and is skipped below.
            line = line.substr(0, line.find('#'));
            splitWords(line, words);
            if (words.empty()) {
                continue;
            }
            const std::string_view first = words.front();
            const std::size_t equals = first.find('=');
            // A stitch line starts with a bare number, so an '=' in the first word can only mean
            // units. Such a line may stand anywhere, and a later one replaces the value of an
            // earlier one.
            if (equals != std::string_view::npos) {
                if (first.substr(0, equals) != kUnitsKey || words.size() != 1) {
                    throw lineError("expected x and y, or units=N, not " + quoted(first), lineNumber);
                }
                design.unitsPerMillimetre = parseUnits(first.substr(equals + 1), lineNumber);
                continue;
            }
            stitches.push_back(StitchLineReader(words, lineNumber).read());
        }
    });
    // Threads or units alone do not make a design. With at least one stitch, a bad line further on
    // does not throw here: the design keeps what came before it.
    if (stitches.empty()) {
        throwNothingRead(fault, DesignError("no stitches in the text"));
    }
    design.stitches = std::move(stitches);
    return design;
}

// Writes the units, the threads and then a line for each stitch. Threads carry no index, so their
// order is what ties them to the colours. A Normal stitch at 10, -5 with colour and display colour
// 2 and nothing else set becomes "10 -5 color=2".
std::string writeTextDesign(const Design& design)
{
    std::string text = "# draw3d stitch text: x y [kinds] [key=value ...], design units, y down\n";
    // Unknown units are left out, and the reader starts from the same 0.0.
    if (design.unitsPerMillimetre > 0.0) {
        text += std::string(kUnitsKey) + "=" + unitsText(design.unitsPerMillimetre) + "\n";
    }
    for (const ThreadProperty& thread : design.threads) {
        text += std::string(kThreadWord) + " " + colourText(thread.getColour());
        text += thread.getName().empty() ? "" : " name=" + quotedValue(thread.getName());
        text += thread.getCode().empty() ? "" : " code=" + quotedValue(thread.getCode());
        text += "\n";
    }
    for (const VStitch& stitch : design.stitches) {
        text += std::to_string(stitch.xval()) + " " + std::to_string(stitch.yval());
        // Only Normal may be omitted, as it is what a line without kinds reads as; a stitch of no
        // kind is written as "none".
        if (stitch.getKinds() != VStitch::Normal) {
            text += " " + kindsText(stitch.getKinds());
        }
        if (stitch.getColor() != 0) {
            text += " color=" + std::to_string(stitch.getColor());
        }
        // Compared with the colour and not with zero, because the colour is the reader's default;
        // a display colour of 0 on a stitch of colour 5 has to be written.
        if (stitch.getDisplayColor() != stitch.getColor()) {
            text += " display=" + std::to_string(stitch.getDisplayColor());
        }
        for (const NumericKey& field : kNumericKeys) {
            const unsigned value = field.get(stitch);
            if (value != field.notGiven) {
                text += std::string(" ") + field.name + "=" + std::to_string(value);
            }
        }
        if (stitch.getSequinShape().isValid()) {
            text += " shape=" + shapeText(stitch.getSequinShape());
        }
        text += "\n";
    }
    return text;
}

// The null stands where spxFormat passes its test of the content: such a text has no fixed opening
// to test for, as even the heading written above is just a comment.
DesignFormat textFormat()
{
    return DesignFormat{"TXT", {"txt"}, nullptr, readTextBytes};
}

}  // namespace draw3d
