/*
 * Keeps the options in one table that serves the command's flags, the fields of the C interface
 * and the help text. Rows are written as chained calls on a small builder, which fill in the kind
 * of value, its range and, where one assignment is enough, a function that stores the value in
 * RenderSettings. Lookups by flag or by field hand out pointers into that table, and
 * optionValueInRange judges a number against the row found. A number should pass that check before
 * it goes to the row's apply function, because the functions cast it without looking at it again.
 */
#include "api/OptionTable.h"

#include <cmath>
#include <limits>

namespace draw3d {

namespace {

// Ranges are held as doubles, whatever the type of the setting. A double holds whole numbers
// exactly up to 2 to the 53rd, so the greatest 32-bit int, 2147483647, and the greatest 32-bit
// unsigned, 4294967295, are exact bounds and the casts in the apply functions lose nothing.
constexpr double kMostInt = std::numeric_limits<int>::max();
constexpr double kMostUnsigned = std::numeric_limits<unsigned>::max();
// Most jobs, or drawing threads, at once: far more than any machine has cores.
constexpr double kMostJobs = 1024;
// Most frames of an animation.
constexpr double kMostFrames = 100000;

// A row being written: the option's name, fields and text, then its value.
struct Row {
    OptionRow row;

    // The braces fill OptionRow by position, so a member added to or moved in that struct has to
    // be matched here. A row starts as Special, with a range of 0 to 0 and no apply function, and
    // stays so unless a chained call changes it. Texts that are not given are empty strings and
    // not null, because the functions below read their first character without a test.
    Row(const char* flag, char shortFlag, const char* fields, const char* placeholder, const char* defaultValue,
        const char* help, unsigned commands, OptionSection section)
        : row{flag,    shortFlag,   fields,       OptionValue::Special, 0.0,  0.0,      false,    "", 0.0, "", "",
              placeholder, defaultValue, help, commands, section, nullptr}
    {
    }

    // The number that apply receives carries nothing for a switch, and the functions given here
    // ignore it: being called is what sets the option. --random-variation is the one that clears a
    // setting, repeatableVariation. Where apply is left null, as for --shadow, the table does not
    // store the option, so a caller has to test the pointer before calling it.
    Row& switched(void (*apply)(RenderSettings&, double) = nullptr)
    {
        row.value = OptionValue::Switch;
        row.apply = apply;
        return *this;
    }
    // Both ends belong to the range. The expected text repeats the range in words, so the two have
    // to be changed together: --frames has kMostFrames as its highest value and "from 1 to 100000"
    // in its text. The functions passed as apply must not capture anything, since they are kept as
    // plain function pointers.
    Row& whole(double lowest, double highest, const char* expected,
               void (*apply)(RenderSettings&, double) = nullptr)
    {
        row.value = OptionValue::WholeNumber;
        row.lowest = lowest;
        row.highest = highest;
        row.expected = expected;
        row.apply = apply;
        return *this;
    }
    // With aboveLowest the low end itself is refused while the high end stays allowed: --fps has 0
    // to 1000 with it, so 0 fails and 1000 passes. --shadow-opacity has 0 to 1 without it, so both
    // 0 and 1 pass.
    Row& real(double lowest, double highest, bool aboveLowest, const char* expected,
              void (*apply)(RenderSettings&, double) = nullptr)
    {
        row.value = OptionValue::RealNumber;
        row.lowest = lowest;
        row.highest = highest;
        row.aboveLowest = aboveLowest;
        row.expected = expected;
        row.apply = apply;
        return *this;
    }
    // Gives a numeric option one word that stands for a number, such as "auto" for kAutoMargin.
    // That number may lie outside the row's range, as optionValueInRange accepts it before looking
    // at the range. It reaches the setting through the same apply function as other values, so
    // that function's cast has to preserve it.
    Row& orAuto(const char* word, double value)
    {
        row.autoWord = word;
        row.autoValue = value;
        return *this;
    }
    // The value of a choice is the position of its word in the list, counted from 0. For
    // "build|cdc", build is 0 and cdc is 1, which is the number the --entry function compares
    // with. Reordering the words of a list therefore changes what their numbers mean.
    Row& choice(const char* choices, const char* expected, void (*apply)(RenderSettings&, double) = nullptr)
    {
        row.value = OptionValue::Choice;
        row.choices = choices;
        row.expected = expected;
        row.lowest = 0.0;
        // Reads row.choices, so that has to be set first. "fast|default|small" has three words and
        // gives a highest value of 2. The list needs at least one word, since the size is unsigned
        // and 0 less 1 would wrap to a huge number.
        row.highest = static_cast<double>(optionChoices(row).size() - 1);
        row.apply = apply;
        return *this;
    }
    // For values that are not a single number or word from a list, such as WxH or a colour. The
    // kind stays as the constructor left it and just the expected text is filled in; the range of
    // 0 to 0 says nothing about such a value, and with no apply function the caller has to parse
    // and store it itself.
    Row& special(const char* expected)
    {
        row.expected = expected;
        return *this;
    }
};

// Unwraps the builders into plain rows and keeps their order, which is the order in which
// optionHelp prints the rows of a section.
std::vector<OptionRow> rows(std::initializer_list<Row> written)
{
    std::vector<OptionRow> table;
    for (const Row& r : written) {
        table.push_back(r.row);
    }
    return table;
}

constexpr OptionSection kDrawing = OptionSection::Drawing;
constexpr OptionSection kReading = OptionSection::Reading;

}  // namespace

// The table is built on the first call and kept until the program ends. The language makes that
// first initialisation safe when several threads arrive at once, and the table is const
// afterwards, so threads can share it without a lock. The pointers that optionRow and
// optionRowOfField return stay valid for the same reason.
const std::vector<OptionRow>& optionTable()
{
    // The first text of a row is its flag without the dashes, then come the short flag (0 for
    // none) and the struct fields it sets, separated by spaces. The last two rows have no flag:
    // they describe fields of the C interface alone, so optionRow skips them, and their section
    // None keeps them out of the help for the other sections. A memory_limit of 0 stays 0 after
    // the shift to bytes, which supersampleWithinLimit takes as a request for defaultMemoryLimit.
    static const std::vector<OptionRow> table = rows({
        Row("output", 'o', "", "PATH",
            "the input's name with .png; demo.png",
            "the picture (default: the input's name with .png;\n"
            "demo.png), or a folder (a name ending in /, or any\n"
            "name with several designs; made when missing)",
            ForDrawing, kDrawing),
        Row("jobs", 'j', "", "N", "one per usable core, as many as fit in the memory limit",
            "designs rendered at once (default: one per usable core, as\n"
            "many as fit in the memory limit); jobs left over\n"
            "share the work of each picture",
            ForRender, kDrawing)
            .whole(1, kMostJobs, "a positive whole number"),
        Row("memory-limit", 0, "", "SIZE", "half of this machine's",
            "memory for the designs and pictures being worked on\n"
            "at once, e.g. 4G (default: half of this machine's)",
            ForRender | ForDemo | ForThumbnail, kDrawing)
            .special("a size such as 4G, 512M or 200000000"),
        Row("quality", 0, "", "Q", "WebP lossless, JPEG 90",
            "WebP and JPEG: lossy quality 1 to 100 (default: WebP\n"
            "lossless, JPEG 90)",
            ForDrawing, kDrawing)
            .whole(1, 100, "a quality of 1 to 100"),
        Row("compression", 0, "", "fast|default|small", "fast",
            "how hard the PNG is compressed: fast (default), the\n"
            "usual zlib level, or smallest file (slowest)",
            ForDrawing, kDrawing)
            .choice("fast|default|small", "fast, default or small"),
        Row("palette", 0, "palette palette_count", "FILE|LIST", "the file's own threads, else a set of distinct ones",
            "thread colours: a file of 'COLOUR [name]' lines or a\n"
            "list 'COLOUR,COLOUR,...', repeated as needed (default:\n"
            "the file's own threads, else a set of distinct ones)",
            ForDrawing, kDrawing),
        Row("size", 's', "", "WxH", "1024 on the longer side",
            "picture size in pixels (default: 1024 on the longer side)", ForDrawing | ForThumbnail, kDrawing)
            .special("a size WxH in positive whole pixels, such as 800x600"),
        Row("width", 0, "", "W", "", "picture width; the height follows the design (or --size)", ForDrawing, kDrawing)
            .special("a positive whole number"),
        Row("height", 0, "", "H", "", "picture height; the width follows the design", ForDrawing, kDrawing)
            .special("a positive whole number"),
        Row("fit", 0, "", "WxH", "", "the largest picture of the design's shape inside WxH", ForDrawing, kDrawing)
            .special("a size WxH in positive whole pixels, such as 800x600"),
        Row("scale", 0, "", "PX_PER_MM", "", "pixels per millimetre of the design (or --size)", ForDrawing, kDrawing)
            .special("a positive number"),
        Row("view", 0, "has_view view_x0 view_y0 view_x1 view_y1", "X0,Y0,X1,Y1", "all of it",
            "the part of the design to draw, design units\n"
            "(default: all of it)",
            ForDrawing, kDrawing)
            .special("four numbers X0,Y0,X1,Y1"),
        Row("background", 0, "background transparent background_opacity", "COLOUR", "#ffffff",
            "the colour under the thread: #rgb, #rrggbb,\n"
            "#rrggbbaa, a colour name, or none (default #ffffff)",
            ForDrawing, kDrawing)
            .special("a colour: #rgb, #rrggbb, #rrggbbaa, a colour name or none"),
        Row("entry", 0, "entry", "build|cdc", "build",
            "draw through a renderer on a buffer (default build)\n"
            "or through the device-context entry",
            ForDrawing, kDrawing)
            .choice("build|cdc", "build or cdc",
                    [](RenderSettings& s, double v) { s.entry = v == 1 ? Entry::DeviceContext : Entry::Build; }),
        Row("margin", 0, "margin", "PX|auto", "auto",
            "room around the design, pixels; auto (default): a\n"
            "hundredth of the picture's longer side",
            ForDrawing, kDrawing)
            .whole(0, kMostInt, "a whole number of pixels, 0 or more",
                   [](RenderSettings& s, double v) { s.margin = static_cast<int>(v); })
            .orAuto("auto", kAutoMargin),
        Row("look", 0, "look", "exact|realistic", "exact",
            "exact (default): the renderer's own pixels; realistic:\n"
            "the threads' own colours, --supersample auto (at least\n"
            "2), thread at its true width, --shadow and a light linen",
            ForDrawing, kDrawing)
            .choice("exact|realistic", "exact or realistic"),
        Row("supersample", 0, "supersample", "N|auto", "auto",
            "draw N times larger (1 to 4) and average in linear\n"
            "light; auto (default): as the thread needs for its\n"
            "true width (1 where no thread is thickened)",
            ForDrawing, kDrawing)
            .whole(1, kMaxSupersample, "1 to 4 or auto",
                   [](RenderSettings& s, double v) { s.supersample = static_cast<int>(v); })
            .orAuto("auto", kAutoSupersample),
        Row("fabric", 0, "fabric has_fabric_color fabric_color", "NAME|COLOUR", "none",
            "a woven ground instead of the background: linen,\n"
            "twill or felt, NAME:#rrggbb, or #rrggbb (linen)\n"
            "(default: none)",
            ForDrawing, kDrawing)
            .special("linen, twill or felt (NAME:#rrggbb for a colour), or #rrggbb"),
        Row("shadow", 0, "shadow", "", "off", "a soft shadow under the thread (default off)", ForDrawing, kDrawing)
            .switched(),
        Row("shadow-offset", 0, "shadow_offset_x shadow_offset_y", "DX,DY", "2,3",
            "its offset, pixels (default 2,3)", ForDrawing, kDrawing)
            .special("an offset DX,DY in whole pixels, such as 2,3"),
        Row("shadow-blur", 0, "shadow_blur", "PX", "4", "how far its edge spreads, pixels (default 4)", ForDrawing,
            kDrawing)
            .whole(0, kMostShadowBlur, "a blur of 0 to 100 pixels"),
        Row("shadow-opacity", 0, "shadow_opacity", "F", "0.35", "its opacity, 0 to 1 (default 0.35)", ForDrawing,
            kDrawing)
            .real(0, 1, false, "an opacity from 0 to 1"),
        Row("light", 0, "light", "ANGLE|none", "135 in the realistic look, none in the exact one",
            "light from one side, with a sheen across the thread:\n"
            "the degrees it comes from, counterclockwise from the\n"
            "right (90: the top), or none (default: 135 in the\n"
            "realistic look, none in the exact one)",
            ForDrawing, kDrawing)
            .real(-360, 360, false, "an angle of -360 to 360 degrees or none")
            .orAuto("none", kNoLight),
        Row("thread-width", 0, "thread_width", "UNITS", "5", "thread width in design units (default 5)", ForDrawing,
            kDrawing)
            .real(0, std::numeric_limits<double>::max(), true, "a positive number",
                  [](RenderSettings& s, double v) { s.param.threadWidth = v; }),
        Row("min-thread-px", 0, "min_thread_px", "N", "2", "least thread width on screen (default 2)", ForDrawing,
            kDrawing)
            .whole(0, kMostInt, "a whole number of pixels, 0 or more",
                   [](RenderSettings& s, double v) { s.param.minThreadPixels = static_cast<int>(v); }),
        Row("max-thread-px", 0, "max_thread_px", "N", "20", "greatest thread width on screen (default 20)",
            ForDrawing, kDrawing)
            .whole(0, kMostInt, "a whole number of pixels, 0 or more",
                   [](RenderSettings& s, double v) { s.param.maxThreadPixels = static_cast<int>(v); }),
        Row("flat-thread-px", 0, "flat_thread_px", "N", "9", "width up to which thin thread may be flat (default 9)",
            ForDrawing, kDrawing)
            .whole(0, kMostInt, "a whole number of pixels, 0 or more",
                   [](RenderSettings& s, double v) { s.param.flatThreadPixels = static_cast<int>(v); }),
        Row("flat-when-thin", 0, "flat_when_thin", "", "off", "draw thin thread flat (default off)", ForDrawing,
            kDrawing)
            .switched([](RenderSettings& s, double) { s.param.flatWhenThin = true; }),
        Row("random-variation", 0, "random_variation", "", "off",
            "vary thread lightness at random, not by position\n"
            "(default off)",
            ForDrawing, kDrawing)
            .switched([](RenderSettings& s, double) { s.param.repeatableVariation = false; }),
        Row("seed", 0, "has_seed seed", "N", "the runtime's", "start of the random variation (default: the runtime's)",
            ForDrawing, kDrawing)
            .whole(0, kMostUnsigned, "a whole number, 0 or more"),
        Row("max-stitch-length", 0, "max_stitch_length", "N", "any",
            "longest stitch drawn, design units (default: any)", ForDrawing, kDrawing)
            .whole(1, kMostInt, "a positive whole number",
                   [](RenderSettings& s, double v) { s.param.maxStitchLength = static_cast<int>(v); }),
        Row("jumps-per-trim", 0, "jumps_per_trim", "N", "3",
            "jumps in a row that cut the thread (default 3; 0: never)", ForDrawing | ForInfo, kDrawing)
            .whole(0, 32767, "a count 0..32767",
                   [](RenderSettings& s, double v) { s.param.numJumpsPerTrim = static_cast<int>(v); }),
        Row("jumps-as-sequins", 0, "jumps_as_sequins", "", "off",
            "jumps inside a sequin run drop sequins (default off)", ForDrawing | ForInfo, kDrawing)
            .switched([](RenderSettings& s, double) { s.param.jumpsAsSequins = true; }),
        Row("mask", 0, "mask_mode", "", "off", "every thread pixel in the mask colour (default off)", ForDrawing,
            kDrawing)
            .switched([](RenderSettings& s, double) { s.maskMode = true; }),
        Row("mask-color", 0, "mask_color", "COLOUR", "black on a light background, white on a dark or transparent one",
            "the mask colour (default: black on a light\n"
            "background, white on a dark or transparent one)",
            ForDrawing, kDrawing),
        // Ghost mode changes what mask mode draws; alone it would change nothing.
        Row("ghost", 0, "ghost_mode", "", "off",
            "the thread shaded in the ghost colour, implies --mask\n"
            "(default off)",
            ForDrawing, kDrawing)
            .switched([](RenderSettings& s, double) {
                s.ghostMode = true;
                // Neither this function nor the one of --mask clears a mode, so the two options
                // give the same settings in either order.
                s.maskMode = true;
            }),
        Row("ghost-color", 0, "ghost_color", "COLOUR", "#808080", "the ghost colour (default #808080)", ForDrawing,
            kDrawing),
        Row("until", 0, "until_stitch", "N|all", "all",
            "draw the design as sewn up to its N-th stitch record\n"
            "(default: all of it)",
            ForRender | ForDemo, kDrawing)
            .whole(0, kMostInt, "a whole number of stitch records, 0 or more, or all",
                   [](RenderSettings& s, double v) { s.untilStitch = static_cast<int>(v); })
            .orAuto("all", kWholeDesign),
        Row("until-block", 0, "until_block", "K|all", "all",
            "draw the design as sewn up to the end of colour block K\n"
            "(from 1; default: all of it)",
            ForRender | ForDemo, kDrawing)
            .whole(1, kMostInt, "a positive whole number of colour blocks, or all",
                   [](RenderSettings& s, double v) { s.untilBlock = static_cast<int>(v); })
            .orAuto("all", kWholeDesign),
        Row("frames", 0, "", "N", "100", "frames of sewing, spread evenly over the stitches\n(default 100)",
            ForAnimate, OptionSection::Animation)
            .whole(1, kMostFrames, "a number of frames from 1 to 100000"),
        Row("fps", 0, "", "N", "25", "frames a second while it sews (default 25)", ForAnimate,
            OptionSection::Animation)
            .real(0.0, 1000.0, true, "a number above 0, up to 1000"),
        Row("duration", 0, "", "SECONDS", "frames / fps",
            "how long the sewing takes, instead of --fps (pauses\n"
            "and the hold not counted; default: frames / fps)",
            ForAnimate, OptionSection::Animation)
            .real(0.0, 86400.0, true, "a number of seconds above 0, up to 86400"),
        Row("pause-at-colour", 0, "", "SECONDS", "0",
            "a pause at the end of each colour block (default 0)", ForAnimate, OptionSection::Animation)
            .real(0.0, 3600.0, false, "a number of seconds from 0 to 3600"),
        Row("hold", 0, "", "SECONDS", "2", "how long the finished design is shown (default 2)", ForAnimate,
            OptionSection::Animation)
            .real(0.0, 3600.0, false, "a number of seconds from 0 to 3600"),
        Row("needle", 0, "", "", "off", "a small marker where the needle is (default off)", ForAnimate,
            OptionSection::Animation)
            .switched(),
        Row("output-format", 0, "", "webp|apng|mp4", "by the output's extension",
            "the animation's format (default: by the output's\n"
            "extension: .webp, .png or .apng, .mp4)",
            ForAnimate, OptionSection::Animation)
            .choice("webp|apng|mp4", "webp, apng or mp4"),
        // One option, two meanings kept apart by their words: no design format is named png, webp or jpeg.
        Row("format", 0, "", "EXT", "by content, else by the file's extension",
            "read input as if named .EXT, for standard input\n"
            "(default: by content, else by the file's extension);\n"
            "render, demo: png, webp or jpeg chooses the picture's\n"
            "format (default: by -o's extension, else png)",
            ForDrawing | ForInfo | ForConvert | ForThumbnail, kReading),
        Row("colours", 0, "", "FILE", "such a file of the design's name beside a design without colours",
            "(render, info) thread colours from a .col, .edr or\n"
            ".inf file, one a colour block (default: such a file\n"
            "of the design's name beside a design without colours)",
            ForRender | ForInfo, kReading),
        Row("json", 0, "", "", "off",
            "(info) the facts as one line of JSON a design, for\n"
            "programs (default off: text)",
            ForInfo, kReading)
            .switched(),
        Row("strict", 0, "", "", "off",
            "a warning (a design cut short, a bad record) is a\n"
            "failure (default off)",
            ForRender | ForInfo | ForConvert, kReading)
            .switched(),
        Row("time-limit", 0, "", "SECONDS", "none; thumbnail: 10",
            "the longest the command may take (default: none;\n"
            "thumbnail: 10); then the designs not yet drawn fail",
            ForDrawing | ForThumbnail, kDrawing)
            .real(0.0, 86400.0, true, "a number of seconds above 0, up to 86400"),
        Row("help", 'h', "", "", "", "this text", ForAny, OptionSection::General).switched(),
        Row("version", 0, "", "", "", "the version", ForAny, OptionSection::General).switched(),
        // The command shares -j out between the designs and the drawing of each picture.
        Row("", 0, "threads", "", "1", "threads that draw the picture together", 0, OptionSection::None)
            .whole(1, kMostJobs, "a positive whole number",
                   [](RenderSettings& s, double v) { s.drawingThreads = static_cast<int>(v); }),
        // The command's --memory-limit is a size for a whole batch; the C interface's is one picture's, in MiB.
        Row("", 0, "memory_limit", "", "0", "the most memory drawing a picture may take, MiB (0: half of the machine's)",
            0, OptionSection::None)
            .whole(0, kMostInt, "0 or a positive whole number of MiB",
                   [](RenderSettings& s, double v) { s.memoryLimit = static_cast<std::uint64_t>(v) << 20; }),
    });
    return table;
}

// Finds a row by its long flag, written as in the table: "jobs", not "--jobs" or "j". The match is
// exact, so abbreviations and other letter case give null, as an unknown flag does.
const OptionRow* optionRow(const std::string& flag)
{
    for (const OptionRow& row : optionTable()) {
        // Without the first test an empty flag would match the rows that exist just for the C
        // interface.
        if (row.flag[0] != '\0' && flag == row.flag) {
            return &row;
        }
    }
    return nullptr;
}

// Finds the row that describes a field of the C struct. Several fields can lead to one row:
// view_x0 and has_view both give the row of --view. A field that no row names, such as
// struct_size, gives null.
const OptionRow* optionRowOfField(const std::string& field)
{
    for (const OptionRow& row : optionTable()) {
        // A space at both ends lets the search below match whole names, wherever they stand in the
        // list. In " mask_color " the name mask_color is found, but color is not, because an
        // underscore and not a space comes before it.
        const std::string fields = std::string(" ") + row.fields + " ";
        if (fields.find(" " + field + " ") != std::string::npos) {
            return &row;
        }
    }
    return nullptr;
}

// Splits the list at its bars, in order, so that an index into the result is the value of that
// choice. A row without choices gives an empty vector.
std::vector<std::string> optionChoices(const OptionRow& row)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* c = row.choices; *c != '\0'; ++c) {
        if (*c == '|') {
            words.push_back(word);
            word.clear();
        } else {
            word += *c;
        }
    }
    // The last word has no bar after it to push it, so it is added here. The test keeps an empty
    // list from yielding one empty word.
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// Tells whether a number is acceptable for a row with a numeric range or a choice. It changes
// nothing and does not apply the value. For a choice the number is the word's index, so
// "webp|apng|mp4" accepts 0, 1 and 2.
bool optionValueInRange(const OptionRow& row, double value)
{
    // This comes before the range test because the number behind the word need not lie in the
    // range. The test for a word matters too: rows without one hold an autoValue of 0, which would
    // otherwise let 0 through for --jobs, whose range starts at 1.
    if (row.autoWord[0] != '\0' && value == row.autoValue) {
        return true;
    }
    // NaN compares false with both bounds and would slip past them, so isfinite has to refuse it.
    if (!std::isfinite(value) || value > row.highest || value < row.lowest || (row.aboveLowest && value == row.lowest)) {
        return false;
    }
    // Whole numbers and choices must also have no fraction: for --jobs 2.5 is refused and 3.0
    // accepted. Without this the casts in the apply functions would silently cut the fraction off.
    const bool whole = row.value == OptionValue::WholeNumber || row.value == OptionValue::Choice;
    return !whole || value == std::floor(value);
}

// Builds the help of one section by walking the whole table, so rows of a section may stand apart:
// --time-limit comes after the reading options but is printed with the drawing ones. The returned
// text ends with a newline if the section has rows.
std::string optionHelp(OptionSection section)
{
    // The name and value in the first 24 columns, the description from the 27th.
    const std::string indent(26, ' ');
    std::string text;
    for (const OptionRow& row : optionTable()) {
        if (row.section != section) {
            continue;
        }
        std::string name = "  ";
        if (row.shortFlag != 0) {
            name += std::string("-") + row.shortFlag + ", ";
        }
        // The two dashes are added here because the table holds bare flags. With the short flag
        // and placeholder the size option reads "  -s, --size WxH".
        name += std::string("--") + row.flag;
        if (row.placeholder[0] != '\0') {
            name += std::string(" ") + row.placeholder;
        }
        // A name of up to 24 characters is padded to 26, leaving at least two spaces before the
        // description. "  -s, --size WxH" has 16 and gets 10 spaces; "  --compression
        // fast|default|small" has 34, so its description starts on the next line behind the full
        // indent.
        text += name.size() + 2 <= indent.size() ? name + std::string(indent.size() - name.size(), ' ')
                                                 : name + "\n" + indent;
        for (const char* c = row.help; *c != '\0'; ++c) {
            text += *c;
            if (*c == '\n') {
                // Help texts carry their own line breaks but no indentation, so continuation lines
                // are aligned here. A help text ending in a newline would leave a line of blanks.
                text += indent;
            }
        }
        text += "\n";
    }
    return text;
}

}  // namespace draw3d
