/*
 * Gathers what a design holds into a DesignFacts and writes that as one line of JSON. designFacts
 * counts the records, splits them into colour blocks, then resolves the threads and the extent;
 * factsJson only formats the result, and failureJson gives the line for a file that gave no
 * design. Both writers build one string through JsonObject, whose scopes decide where the braces
 * close.
 */
#include "api/DesignFacts.h"

#include "api/DesignMeasure.h"
#include "io/formats/TextFormat.h"
#include "io/threads/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace draw3d {

namespace {

// A record with more than one of these bits still counts as one trim.
constexpr unsigned kTrimKinds = VStitch::Trim | VStitch::JumpTrim | VStitch::UpperTrim;

// Appends text as a JSON string. Bytes that are not UTF-8 (a name in a
// file's own code page that the reader could not tell) become U+FFFD, so
// that the line stays valid JSON.
void appendString(std::string& out, const std::string& text)
{
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // A whole sequence of the right length, with no overlong or surrogate forms.
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            // Lead bytes 0x80 to 0xC1 got length 0: they are continuation bytes or could only
            // start an overlong form. The size test comes before the loop so that a sequence cut
            // off by the end of the text is never read past it.
            bool whole = length > 0 && c <= 0xF4 && i + length <= text.size();
            for (std::size_t k = 1; whole && k < length; ++k) {
                whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            }
            // For these lead bytes the second byte has a narrower range. ED A0 80 would be the
            // surrogate U+D800, E0 and F0 with a low second byte are overlong, and F4 90 lies
            // beyond U+10FFFF.
            if (whole && length >= 3) {
                const unsigned char next = static_cast<unsigned char>(text[i + 1]);
                whole = !(c == 0xE0 && next < 0xA0) && !(c == 0xED && next >= 0xA0) && !(c == 0xF0 && next < 0x90) &&
                        !(c == 0xF4 && next >= 0x90);
            }
            if (whole) {
                out.append(text, i, length);
                i += length;
            } else {
                out += "\xEF\xBF\xBD";
                // Only the one bad byte is passed over, so what follows is judged afresh: C3 41
                // gives U+FFFD and then the letter A.
                ++i;
            }
        }
    }
    out += '"';
}

// Millimetres to a hundredth, without trailing zeros: the same text on every platform.
std::string millimetres(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string shown(text);
    // The decimal point stops the erasing, so zeros of the whole part survive: 100.00 becomes
    // "100." and then "100", while 12.50 becomes "12.5".
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') {
        shown.pop_back();
    }
    // A tiny negative value such as -0.001 prints as -0.00 and is cut down to "-0".
    return shown == "-0" ? "0" : shown;
}

// These words go into the JSON, so programs that read it depend on their spelling.
const char* sourceWord(ThreadSource source)
{
    switch (source) {
    case ThreadSource::File:
        return "file";
    case ThreadSource::SideFile:
        return "side-file";
    case ThreadSource::Chart:
        return "chart";
    case ThreadSource::Defaults:
        break;
    }
    return "defaults";
}

// Writes an object straight into a string it does not own: the opening brace when constructed, the
// closing one when destroyed. A nested object must therefore go out of scope before its parent
// writes another key, and the string must outlive both.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    ~JsonObject() { out_ += '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    // Writes the comma where one is needed, then the name and colon, and returns the whole output
    // string. The caller must append exactly one JSON value to it before the next key.
    std::string& key(const char* name)
    {
        out_ += first_ ? "" : ",";
        first_ = false;
        appendString(out_, name);
        out_ += ':';
        return out_;
    }
    void text(const char* name, const std::string& value) { appendString(key(name), value); }
    void number(const char* name, std::size_t value) { key(name) += std::to_string(value); }

private:
    std::string& out_;
    bool first_ = true;
};

}  // namespace

DesignFacts designFacts(Design& design, const std::string& file, const std::string& format,
                        const std::string& coloursFrom, const _DRAW3DPARAM& param)
{
    DesignFacts facts;
    facts.file = file;
    facts.format = format;
    facts.coloursFrom = coloursFrom;
    facts.records = design.stitches.size();
    facts.unitsPerMillimetre = design.unitsPerMillimetre;
    facts.warnings = design.warnings;
    // Kinds are bits, so a record that carries two of them is counted under both, and these counts
    // can add up to more than the number of records.
    for (const StitchKindName& entry : stitchKindNames()) {
        const std::size_t count = static_cast<std::size_t>(
            std::count_if(design.stitches.begin(), design.stitches.end(),
                          [&](const VStitch& stitch) { return (stitch.getKinds() & entry.kind) != 0; }));
        if (count > 0) {
            facts.kinds.emplace_back(entry.name, count);
        }
    }
    int highest = 0;
    // The first record's colour is only provisional: it stays as the block's thread if no normal
    // stitch follows before the block closes.
    BlockFact block{design.stitches.empty() ? 0u : design.stitches.front().getColor(), 0};
    bool blockSewn = false;
    for (const VStitch& stitch : design.stitches) {
        // The open block is closed before this record is counted, so the change belongs to the
        // block it begins. Two changes with no normal stitch between them leave a block of 0
        // stitches, and a design that opens with a change has an empty first block.
        if (stitch.isColorChange()) {
            facts.blocks.push_back(block);
            block = BlockFact{stitch.getColor(), 0};
            blockSewn = false;
        }
        if (stitch.isNormal()) {
            // A block is sewn in the thread of its first stitch.
            if (!blockSewn) {
                block.thread = stitch.getColor();
                blockSewn = true;
            }
            ++block.stitches;
        }
        // The display colour counts too, so that a colour index used only for display also gets a
        // thread below.
        highest = std::max({highest, static_cast<int>(stitch.getColor()), static_cast<int>(stitch.getDisplayColor())});
        // Each kind is tested on its own, not as alternatives, because one record may be several
        // of them.
        facts.stitches += stitch.isNormal() ? 1 : 0;
        facts.jumps += stitch.isJump() ? 1 : 0;
        facts.trims += (stitch.getKinds() & kTrimKinds) != 0 ? 1 : 0;
        facts.colourChanges += stitch.isColorChange() ? 1 : 0;
        facts.stops += stitch.isStop() ? 1 : 0;
        facts.sequins += stitch.isDropSequin() ? 1 : 0;
    }
    // No change record closes the last block, so there is one block more than there are colour
    // changes.
    facts.blocks.push_back(block);

    // The threads drawn: every colour index used has one, the file's listed
    // in turn again when it lists fewer.
    const ThreadSource source = !coloursFrom.empty()       ? ThreadSource::SideFile
                                : design.threads.empty()   ? ThreadSource::Defaults
                                : design.threadsFromChart ? ThreadSource::Chart
                                                           : ThreadSource::File;
    const ThreadPalette palette = paletteFor(design.stitches, design.threads);
    // Without a thread list the number follows from the indexes used: a highest index of 3 gives
    // four threads, including indexes in between that no stitch uses.
    const int count = design.threads.empty() ? highest + 1 : palette.length();
    for (int i = 0; i < count; ++i) {
        const ThreadProperty& thread = palette[i];
        facts.threads.push_back(ThreadFact{thread.getColour(), thread.getName(), thread.getCode(), source});
    }

    // The extent is measured with the caller's settings, so the same design can give other bounds
    // under a different param.
    const DesignMeasure measure = measureDesign(design.stitches, param);
    facts.extent[0] = measure.minX;
    facts.extent[1] = measure.minY;
    facts.extent[2] = measure.maxX;
    facts.extent[3] = measure.maxY;
    facts.sequinRadii[0] = measure.maxSequinXRadius;
    facts.sequinRadii[1] = measure.maxSequinYRadius;
    return facts;
}

std::string factsJson(const DesignFacts& facts)
{
    std::string out;
    {
        // The inner scope matters: the closing brace is written by the destructor, which must run
        // before the string is returned.
        JsonObject object(out);
        object.text("file", facts.file);
        object.text("format", facts.format);
        // Widened before subtracting, as the difference of two int bounds can exceed int.
        const long long width = static_cast<long long>(facts.extent[2]) - facts.extent[0];
        const long long height = static_cast<long long>(facts.extent[3]) - facts.extent[1];
        // An unknown scale gives null for the three millimetre values and avoids a division by
        // zero; the sizes in design units are written either way. A width of 800 units at 10 per
        // millimetre becomes 80.
        const bool known = facts.unitsPerMillimetre > 0.0;
        object.key("width_mm") += known ? millimetres(static_cast<double>(width) / facts.unitsPerMillimetre) : "null";
        object.key("height_mm") += known ? millimetres(static_cast<double>(height) / facts.unitsPerMillimetre) : "null";
        object.key("units_per_mm") += known ? millimetres(facts.unitsPerMillimetre) : "null";
        object.key("width") += std::to_string(width);
        object.key("height") += std::to_string(height);
        // This is a reference to the whole output, not a string of its own, so the array must be
        // closed before another key is written.
        std::string& extent = object.key("extent");
        extent += '[';
        for (int i = 0; i < 4; ++i) {
            extent += (i > 0 ? "," : "") + std::to_string(facts.extent[i]);
        }
        extent += ']';
        object.number("records", facts.records);
        object.number("stitches", facts.stitches);
        object.number("jumps", facts.jumps);
        object.number("trims", facts.trims);
        object.number("colour_changes", facts.colourChanges);
        object.number("stops", facts.stops);
        object.number("sequins", facts.sequins);
        {
            JsonObject kinds(object.key("kinds"));
            for (const auto& [name, count] : facts.kinds) {
                kinds.number(name.c_str(), count);
            }
        }
        object.key("sequin_radii") += "[" + std::to_string(facts.sequinRadii[0]) + "," +
                                      std::to_string(facts.sequinRadii[1]) + "]";
        if (facts.coloursFrom.empty()) {
            object.key("colours_from") += "null";
        } else {
            object.text("colours_from", facts.coloursFrom);
        }
        std::string& threads = object.key("threads");
        threads += '[';
        for (std::size_t i = 0; i < facts.threads.size(); ++i) {
            threads += i > 0 ? "," : "";
            const ThreadFact& thread = facts.threads[i];
            // Destroyed at the end of each pass, which closes its brace before the next comma or
            // the closing bracket.
            JsonObject each(threads);
            each.text("colour", colourText(thread.colour));
            each.text("name", thread.name);
            each.text("code", thread.code);
            each.text("source", sourceWord(thread.source));
        }
        threads += ']';
        std::string& blocks = object.key("blocks");
        blocks += '[';
        for (std::size_t i = 0; i < facts.blocks.size(); ++i) {
            blocks += i > 0 ? "," : "";
            JsonObject each(blocks);
            each.number("thread", facts.blocks[i].thread);
            each.number("stitches", facts.blocks[i].stitches);
        }
        blocks += ']';
        std::string& warnings = object.key("warnings");
        warnings += '[';
        for (std::size_t i = 0; i < facts.warnings.size(); ++i) {
            warnings += i > 0 ? "," : "";
            appendString(warnings, facts.warnings[i]);
        }
        warnings += ']';
    }
    return out;
}

// A reader can tell this line from a design's facts by its "error" key, which factsJson never
// writes at the top level.
std::string failureJson(const std::string& file, const std::string& message)
{
    std::string out;
    {
        JsonObject object(out);
        object.text("file", file);
        object.text("error", message);
    }
    return out;
}

}  // namespace draw3d
