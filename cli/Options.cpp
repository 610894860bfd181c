/*
 * Turns the command's arguments into one Options value, or throws UsageError, and builds the usage
 * text. parseOptions finds the command, then goes through the arguments from left to right: it
 * looks up the row of each option, checks that the command accepts it and passes its text to
 * handleOption. There a handler of the command goes before the row's own apply rule, and both get
 * their values from the small parsers at the top. Some handlers also note in lookGiven which parts
 * of the look were asked for. Rules that join several options run after the last argument, and the
 * realistic look and the mask colour come after those checks.
 */
#include "cli/Options.h"

#include "api/MemoryBudget.h"
#include "api/OptionTable.h"
#include "api/MessageText.h"
#include "api/Thumbnail.h"
#include "io/Design.h"
#include "io/threads/Palette.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

using namespace draw3d;

namespace {

// One command as it is typed, with the bit that parseOptions tests against an option row's
// commands to see whether the option applies.
struct CommandName {
    const char* name;
    Command command;
    unsigned mask;
};

// A command added here that takes files also needs a case in checkInputCount, whose default
// refuses every input. The error for an unknown command and the usage text list the names
// separately.
const CommandName kCommands[] = {
    {"render", Command::Render, ForRender},    {"demo", Command::Demo, ForDemo},
    {"shapes", Command::Shapes, ForShapes},    {"info", Command::Info, ForInfo},
    {"convert", Command::Convert, ForConvert}, {"thumbnail", Command::Thumbnail, ForThumbnail},
    {"animate", Command::Animate, ForAnimate},
};

// The message reads as one sentence, so expected has to be a noun phrase such as "a positive
// number".
std::string optionValueError(const std::string& option, const std::string& value, const char* expected)
{
    return option + ": '" + value + "' is not " + expected;
}

// Reads the whole text as a decimal number with both bounds included. from_chars skips no spaces
// and takes no plus sign, so " 5" and "+5" fail at once, and "5px" fails because the reading stops
// before the end. A number too large for long long comes back as an error, not as a wrapped value.
long long wholeNumber(const std::string& option, const std::string& text, long long lowest, long long highest,
                      const char* expected)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest) {
        throw UsageError(optionValueError(option, text, expected));
    }
    return value;
}

double realNumber(const std::string& option, const std::string& text, const char* expected)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", so the finite test is what keeps them out of the
    // settings. Exponents such as "1e3" are accepted, and the decimal sign is a point in any
    // locale.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        throw UsageError(optionValueError(option, text, expected));
    }
    return value;
}

int positiveInt(const std::string& option, const std::string& text)
{
    // The upper bound is int's own, so the cast loses nothing.
    return static_cast<int>(wholeNumber(option, text, 1, std::numeric_limits<int>::max(), "a positive whole number"));
}

double positiveReal(const std::string& option, const std::string& text)
{
    const double value = realNumber(option, text, "a positive number");
    // realNumber has refused what is not a finite number; what is left to refuse here is zero and
    // below.
    if (!(value > 0.0)) {
        throw UsageError(optionValueError(option, text, "a positive number"));
    }
    return value;
}

GColor colour(const std::string& option, const std::string& text)
{
    const std::optional<GColor> parsed = parseColour(text);
    if (!parsed) {
        // The joined text is a temporary that lives until the end of the full expression, by which
        // time optionValueError has copied it into the message.
        throw UsageError(optionValueError(option, text, (std::string("a colour: ") + kColourForms).c_str()));
    }
    return *parsed;
}

void parseBackground(const std::string& option, const std::string& text, RenderSettings& render)
{
    // "none" is turned into a colour with alpha 0 so that it takes the same path as a colour
    // written with an alpha.
    const std::optional<ColourWithAlpha> parsed =
        text == "none" ? ColourWithAlpha{GColor(0, 0, 0), 0} : parseColourWithAlpha(text);
    if (!parsed) {
        throw UsageError(optionValueError(option, text, "a colour: #rgb, #rrggbb, #rrggbbaa, a colour name or none"));
    }
    render.background = parsed->colour;
    render.backgroundAlpha = parsed->alpha;
    // A fully transparent colour leaves no background colour at all, so "#12345600" ends up the
    // same as "none": no colour, and backgroundAlpha 0.
    if (parsed->alpha == 0) {
        render.background.reset();
    }
}

// Works like wholeNumber, but a number above the row's highest gets a message that states the
// limit.
int jobCount(const OptionRow& row, const std::string& option, const std::string& text)
{
    const long long most = static_cast<long long>(row.highest);
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // On overflow from_chars still moves past all the digits but leaves value at 0, so comparing
    // value with most would miss it; the error code has to be tested too. stop == end keeps text
    // such as "99999x" for the general message below.
    if (stop == end && !text.empty() && (error == std::errc::result_out_of_range || value > most)) {
        throw UsageError(option + ": '" + text + "' is too large: at most " + withThousands(most) + " jobs");
    }
    // Zero, negative numbers and text that is no number are refused here with the row's own
    // wording.
    return static_cast<int>(wholeNumber(option, text, 1, most, row.expected));
}

std::string formatExtensions()
{
    std::string list;
    for (const DesignFormat& format : designFormats()) {
        for (const std::string& extension : format.extensions) {
            list += (list.empty() ? "" : ", ") + extension;
        }
    }
    return list;
}

std::string formatOption(const std::string& option, const std::string& text)
{
    // One leading dot is dropped, so ".DST" and "dst" both become "dst". A lone "." is left as it
    // is and then matches no extension unless the table holds it.
    std::string extension = text.size() > 1 && text.front() == '.' ? text.substr(1) : text;
    // Only the text is put in lower case, not the candidates, so an extension in the format table
    // must be in lower case to be found.
    for (char& c : extension) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    for (const DesignFormat& format : designFormats()) {
        for (const std::string& candidate : format.extensions) {
            if (candidate == extension) {
                return extension;
            }
        }
    }
    throw UsageError(option + ": '" + text + "' is not the extension of a format draw3d reads (" + formatExtensions() +
                     ")");
}

// Splits at the first "x": "800x600" gives width 800 and height 600. In "800x600x2" the second
// part is "600x2", which is not a whole number, so it is refused. The x must be a small letter.
void parseSize(const std::string& option, const std::string& text, RenderSettings& render)
{
    const char* expected = "a size WxH in positive whole pixels, such as 800x600";
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        throw UsageError(optionValueError(option, text, expected));
    }
    // positiveInt would name just the half it was given; the error is replaced by one that quotes
    // the whole size.
    try {
        render.width = positiveInt(option, text.substr(0, x));
        render.height = positiveInt(option, text.substr(x + 1));
    } catch (const UsageError&) {
        throw UsageError(optionValueError(option, text, expected));
    }
}

Box parseFit(const std::string& option, const std::string& text)
{
    // The scratch settings exist only to reuse parseSize. It either throws or sets both width and
    // height, so both may be read without a test.
    RenderSettings sized;
    parseSize(option, text, sized);
    return Box{*sized.width, *sized.height};
}

// thumbnail's -s: the side of a square box, or a box WxH.
Box thumbnailBox(const std::string& option, const std::string& text)
{
    if (text.find('x') != std::string::npos) {
        return parseFit(option, text);
    }
    // A single number is the side of a square: "256" gives a box of 256 by 256. The limit
    // kMaxPictureSide applies before the cast to int.
    const int side = static_cast<int>(wholeNumber(option, text, 1, kMaxPictureSide, "a size N or WxH in pixels"));
    return Box{side, side};
}

View parseView(const std::string& option, const std::string& text)
{
    const char* expected = "four numbers X0,Y0,X1,Y1";
    double corners[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', at);
        // The first three numbers must have a comma after them and the fourth must not, so both
        // too few and too many numbers are refused. For "0,0,10,5" the commas are found at 1, 3
        // and 6, and the last search finds none.
        if ((i < 3) != (comma != std::string::npos)) {
            throw UsageError(optionValueError(option, text, expected));
        }
        const std::string corner = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        try {
            corners[i] = realNumber(option, corner, expected);
        } catch (const UsageError&) {
            throw UsageError(optionValueError(option, text, expected));
        }
        // After the fourth number comma is npos and the sum wraps round to 0, but the loop ends
        // there and at is not used again.
        at = comma + 1;
    }
    const View view{corners[0], corners[1], corners[2], corners[3]};
    // Equal corners are refused as well, so a view that is returned has a width and height above
    // zero.
    if (!(view.x1 > view.x0 && view.y1 > view.y0)) {
        throw UsageError(option + ": '" + text + "' is empty: X1 must be above X0 and Y1 above Y0");
    }
    // Two finite corners can lie so far apart that their difference is infinite: X0 of -1e308 and
    // X1 of 1e308 would give 2e308, which is above the largest double.
    if (!std::isfinite(view.x1 - view.x0) || !std::isfinite(view.y1 - view.y0)) {
        throw UsageError(option + ": '" + text + "' is wider than a number can measure");
    }
    return view;
}

Fabric parseFabric(const std::string& option, const std::string& text)
{
    const struct {
        const char* name;
        Weave weave;
    } weaves[] = {{"linen", Weave::Linen}, {"twill", Weave::Twill}, {"felt", Weave::Felt}};
    const std::size_t colon = text.find(':');
    // Without a colon the length is npos and the name is the whole text. "felt:#204080" gives the
    // name "felt" and leaves the colour for the part after the colon.
    const std::string name = text.substr(0, colon);
    for (const auto& w : weaves) {
        if (name == w.name) {
            // The weave's default colour stays unless a colon follows the name.
            Fabric fabric{w.weave, defaultFabricColour(w.weave)};
            if (colon != std::string::npos) {
                fabric.colour = colour(option, text.substr(colon + 1));
            }
            return fabric;
        }
    }
    // Text that starts with no known weave may still be a bare colour, which means linen in that
    // colour. The whole text is tried, colon included.
    if (const std::optional<GColor> plain = parseColour(text)) {
        return Fabric{Weave::Linen, *plain};
    }
    throw UsageError(optionValueError(option, text, "linen, twill or felt (NAME:#rrggbb for a colour), or #rrggbb"));
}

void parseShadowOffset(const std::string& option, const std::string& text, Shadow& shadow)
{
    const char* expected = "an offset DX,DY in whole pixels, such as 2,3";
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        throw UsageError(optionValueError(option, text, expected));
    }
    try {
        // Each part may run from -1000 to 1000. In "2,3,4" the second part is "3,4", which
        // wholeNumber refuses, so a third number needs no test of its own.
        shadow.offsetX = static_cast<int>(wholeNumber(option, text.substr(0, comma), -1000, 1000, expected));
        shadow.offsetY = static_cast<int>(wholeNumber(option, text.substr(comma + 1), -1000, 1000, expected));
    } catch (const UsageError&) {
        throw UsageError(optionValueError(option, text, expected));
    }
}

// The shadow that a shadow option changes, switched on.
Shadow& shadowOf(Options& o)
{
    // A shadow that is already there is kept, so several shadow options add up in any order:
    // --shadow-blur followed by --shadow-offset changes one and the same shadow.
    if (!o.render.shadow) {
        o.render.shadow = Shadow{};
    }
    o.lookGiven.shadow = true;
    return *o.render.shadow;
}

// Call this before storing a size, since it looks at what earlier options stored. The same option
// given twice is refused too. Testing render.height is not needed: parseSize sets it together with
// the width, and --height alone is stored in fit.
void checkOneSize(const RenderSettings& render)
{
    if (render.width || render.pixelsPerMillimetre || render.fit) {
        throw UsageError("give one of --size, --width, --height, --fit and --scale, once");
    }
}

// A value as its row reads it: a switch is 1, a choice its index.
double rowValue(const OptionRow& row, const std::string& option, const std::string& text)
{
    switch (row.value) {
    case OptionValue::Switch:
        return 1.0;
    case OptionValue::WholeNumber:
        // The row's special word is tried before the text is read as a number, and its autoValue
        // is returned without the range test. An empty autoWord means that the row has none.
        if (row.autoWord[0] != '\0' && text == row.autoWord) {
            return row.autoValue;
        }
        return static_cast<double>(wholeNumber(option, text, static_cast<long long>(row.lowest),
                                               static_cast<long long>(row.highest), row.expected));
    case OptionValue::RealNumber: {
        if (row.autoWord[0] != '\0' && text == row.autoWord) {
            return row.autoValue;
        }
        const double value = realNumber(option, text, row.expected);
        if (!optionValueInRange(row, value)) {
            throw UsageError(optionValueError(option, text, row.expected));
        }
        return value;
    }
    case OptionValue::Choice: {
        const std::vector<std::string> words = optionChoices(row);
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (text == words[i]) {
                // The place of the word in the row's list is the value. Callers index their own
                // tables with it, so the order of the words matters.
                return static_cast<double>(i);
            }
        }
        throw UsageError(optionValueError(option, text, row.expected));
    }
    case OptionValue::Special:
        break;
    }
    // A Special row has no general reading, so its handler must not call rowValue. Getting here is
    // a mistake in the program, not in the arguments, and so it is not a UsageError.
    throw std::logic_error("--" + std::string(row.flag) + " is read by its own rule");
}

using Handler = std::function<void(Options&, const OptionRow& row, const std::string& option, const std::string& value)>;

// What the command does with the options that the settings' own rule of
// their row does not carry out alone.
const std::vector<std::pair<std::string, Handler>>& commandHandlers()
{
    // Built on the first call and kept. Each key must equal the flag of its row, without the
    // dashes; if it does not, handleOption passes it by and falls back on the row's apply.
    static const std::vector<std::pair<std::string, Handler>> handlers = {
        {"output", [](Options& o, auto&, auto&, auto& v) { o.output = v; }},
        {"jobs", [](Options& o, auto& row, auto& n, auto& v) { o.jobs = jobCount(row, n, v); }},
        {"memory-limit",
         [](Options& o, auto& row, auto& n, auto& v) {
             o.memoryLimit = parseMemorySize(v);
             if (!o.memoryLimit) {
                 throw UsageError(optionValueError(n, v, row.expected));
             }
         }},
        {"format",
         [](Options& o, auto&, auto& n, auto& v) {
             // The option has two meanings: the name of a picture format chooses what render and
             // demo write, and other text is the extension of an input format. They go into
             // separate fields, so render can be given the option once for each.
             const std::optional<PictureFormat> picture = pictureFormatNamed(v);
             if (!picture) {
                 o.format = formatOption(n, v);
             } else if (o.command != Command::Render && o.command != Command::Demo) {
                 throw UsageError(n + ": " + v + " is a picture format; here " + n + " names the input's format");
             } else if (!pictureFormatAvailable(*picture)) {
                 throw UsageError(n + " " + v + ": this build of draw3d does not write " +
                                  pictureFormatName(*picture) + " pictures");
             } else {
                 o.pictureFormat = picture;
             }
         }},
        {"quality", [](Options& o, auto& row, auto& n, auto& v) { o.quality = static_cast<int>(rowValue(row, n, v)); }},
        {"palette", [](Options& o, auto&, auto&, auto& v) { o.palette = v; }},
        {"colours", [](Options& o, auto&, auto&, auto& v) { o.colours = v; }},
        {"strict", [](Options& o, auto&, auto&, auto&) { o.strict = true; }},
        {"json", [](Options& o, auto&, auto&, auto&) { o.json = true; }},
        {"size",
         [](Options& o, auto&, auto& n, auto& v) {
             checkOneSize(o.render);
             if (o.command == Command::Thumbnail) {
                 // The thumbnail's size is a box to fit inside, not the exact picture size that
                 // --size sets for other commands.
                 o.render.fit = thumbnailBox(n, v);
             } else {
                 parseSize(n, v, o.render);
             }
         }},
        {"height",
         [](Options& o, auto&, auto& n, auto& v) {
             checkOneSize(o.render);
             // A height alone is kept as a box of width 0, so checkOneSize notices it through fit.
             o.render.fit = Box{0, positiveInt(n, v)};
         }},
        {"fit",
         [](Options& o, auto&, auto& n, auto& v) {
             checkOneSize(o.render);
             o.render.fit = parseFit(n, v);
         }},
        {"time-limit", [](Options& o, auto& row, auto& n, auto& v) { o.timeLimit = rowValue(row, n, v); }},
        {"width",
         [](Options& o, auto&, auto& n, auto& v) {
             checkOneSize(o.render);
             o.render.width = positiveInt(n, v);
         }},
        {"scale",
         [](Options& o, auto&, auto& n, auto& v) {
             checkOneSize(o.render);
             o.render.pixelsPerMillimetre = positiveReal(n, v);
         }},
        {"view", [](Options& o, auto&, auto& n, auto& v) { o.render.view = parseView(n, v); }},
        {"background",
         [](Options& o, auto&, auto& n, auto& v) {
             parseBackground(n, v, o.render);
             // --background and --fabric set the same flag, as either one counts as a choice of
             // ground.
             o.lookGiven.ground = true;
         }},
        {"look", [](Options& o, auto& row, auto& n, auto& v) { o.realistic = rowValue(row, n, v) == 1.0; }},
        {"supersample",
         [](Options& o, auto& row, auto& n, auto& v) {
             // A handler replaces the general path in handleOption, so it has to call the row's
             // apply itself. It exists to set the flag after it.
             row.apply(o.render, rowValue(row, n, v));
             o.lookGiven.supersample = true;
         }},
        {"fabric",
         [](Options& o, auto&, auto& n, auto& v) {
             o.render.fabric = parseFabric(n, v);
             o.lookGiven.ground = true;
         }},
        {"shadow", [](Options& o, auto&, auto&, auto&) { shadowOf(o); }},
        {"light",
         [](Options& o, auto& row, auto& n, auto& v) {
             const double angle = rowValue(row, n, v);
             // kNoLight stands for no light and empties the setting. The flag is set in both
             // cases, so switching the light off also counts as a choice.
             o.render.light = angle == kNoLight ? std::nullopt : std::optional<Light>(Light{angle});
             o.lookGiven.light = true;
         }},
        {"max-thread-px",
         [](Options& o, auto& row, auto& n, auto& v) {
             row.apply(o.render, rowValue(row, n, v));
             o.lookGiven.threadLimit = true;
         }},
        {"shadow-offset", [](Options& o, auto&, auto& n, auto& v) { parseShadowOffset(n, v, shadowOf(o)); }},
        {"shadow-blur",
         [](Options& o, auto& row, auto& n, auto& v) { shadowOf(o).blur = static_cast<int>(rowValue(row, n, v)); }},
        {"shadow-opacity", [](Options& o, auto& row, auto& n, auto& v) { shadowOf(o).opacity = rowValue(row, n, v); }},
        {"compression",
         [](Options& o, auto& row, auto& n, auto& v) {
             const PngCompression levels[] = {PngCompression::Fast, PngCompression::Default, PngCompression::Small};
             // The index is the place of the word in the row's choices, so this array must keep
             // the same order and be at least as long as that list.
             o.compression = levels[static_cast<int>(rowValue(row, n, v))];
         }},
        {"seed",
         [](Options& o, auto& row, auto& n, auto& v) { o.render.seed = static_cast<unsigned>(rowValue(row, n, v)); }},
        {"mask-color", [](Options& o, auto&, auto& n, auto& v) { o.render.maskColour = colour(n, v); }},
        {"ghost-color", [](Options& o, auto&, auto& n, auto& v) { o.render.ghostColour = colour(n, v); }},
        {"frames",
         [](Options& o, auto& row, auto& n, auto& v) { o.animation.frames = static_cast<int>(rowValue(row, n, v)); }},
        {"fps",
         [](Options& o, auto& row, auto& n, auto& v) {
             // --fps and --duration each look for the other, so the pair is refused in either
             // order. Repeating one of them is allowed, and the last value stays.
             if (o.animation.duration) {
                 throw UsageError("give one of --fps and --duration");
             }
             o.animation.fps = rowValue(row, n, v);
         }},
        {"duration",
         [](Options& o, auto& row, auto& n, auto& v) {
             if (o.animation.fps) {
                 throw UsageError("give one of --fps and --duration");
             }
             o.animation.duration = rowValue(row, n, v);
         }},
        {"pause-at-colour",
         [](Options& o, auto& row, auto& n, auto& v) { o.animation.pauseAtColour = rowValue(row, n, v); }},
        {"hold", [](Options& o, auto& row, auto& n, auto& v) { o.animation.hold = rowValue(row, n, v); }},
        {"needle", [](Options& o, auto&, auto&, auto&) { o.animation.needle = true; }},
        {"output-format",
         [](Options& o, auto& row, auto& n, auto& v) {
             const AnimationFormat formats[] = {AnimationFormat::WebP, AnimationFormat::Apng, AnimationFormat::Mp4};
             // As with the compression levels, the array must follow the order of the row's
             // choices.
             o.animation.format = formats[static_cast<int>(rowValue(row, n, v))];
         }},
        {"help", [](Options& o, auto&, auto&, auto&) { o.command = Command::Help; }},
        {"version", [](Options& o, auto&, auto&, auto&) { o.command = Command::Version; }},
    };
    return handlers;
}

void handleOption(Options& options, const OptionRow& row, const std::string& option, const std::string& value)
{
    // The command's handlers are searched first. An option that has both a handler and an apply
    // rule thus gets the latter only if the handler calls it.
    for (const auto& [flag, handler] : commandHandlers()) {
        if (flag == row.flag) {
            handler(options, row, option, value);
            return;
        }
    }
    // Neither rule exists for this row, which is a gap in the tables and not a usage error.
    if (row.apply == nullptr) {
        throw std::logic_error(option + " has neither a rule of the command nor one of the settings");
    }
    row.apply(options.render, rowValue(row, option, value));
}

const OptionRow* findShort(char name)
{
    for (const OptionRow& row : optionTable()) {
        // A shortFlag of 0 marks a row that has no short form.
        if (row.shortFlag != 0 && row.shortFlag == name) {
            return &row;
        }
    }
    return nullptr;
}

// Runs after all arguments are read, since files and options may be mixed. Help and version return
// from parseOptions before they get here.
void checkInputCount(const Options& options, const char* commandName)
{
    const std::size_t count = options.inputs.size();
    switch (options.command) {
    case Command::Render:
    case Command::Info:
        if (count == 0) {
            throw UsageError(std::string(commandName) + ": no design file given");
        }
        break;
    case Command::Convert:
        if (count != 2) {
            throw UsageError("convert: expected an input design and an output file: .txt, .dst, .exp, .jef, .pes or -");
        }
        break;
    case Command::Thumbnail:
        if (count != 2) {
            throw UsageError("thumbnail: expected an input design and an output picture");
        }
        break;
    case Command::Animate:
        if (count != 1) {
            throw UsageError("animate: expected one input design");
        }
        break;
    default:
        // Commands that work on no file end up here, and the message names the first input that is
        // too many.
        if (count != 0) {
            throw UsageError(std::string(commandName) + ": unexpected argument '" + options.inputs.front() + "'");
        }
        break;
    }
}

// Settings that only one of the two entries can carry out.
void checkEntry(const RenderSettings& render)
{
    if (render.entry != Entry::DeviceContext) {
        return;
    }
    if (render.maskMode || render.ghostMode || render.maskColour || render.ghostColour) {
        throw UsageError("--mask, --ghost, --mask-color and --ghost-color need --entry build");
    }
    // kWholeDesign is the value of a limit that was not set, so any other value means that one was
    // asked for.
    if (render.untilStitch != kWholeDesign || render.untilBlock != kWholeDesign) {
        throw UsageError("--until and --until-block need --entry build");
    }
}

void checkRange(const Options& options)
{
    // Tested here and not while reading, so that the order of the two options does not matter.
    if (options.render.untilStitch != kWholeDesign && options.render.untilBlock != kWholeDesign) {
        throw UsageError("give one of --until and --until-block");
    }
    if (options.command == Command::Animate && options.render.entry == Entry::DeviceContext) {
        throw UsageError("animate: the frames need --entry build");
    }
}

}  // namespace

// The arguments must start with the command, not with the program's name. Help and version,
// wherever they are met as options, return at once: what was read before them has been checked,
// what follows has not.
Options parseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    if (arguments.empty()) {
        throw UsageError("no command given");
    }
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h" || first == "help") {
        options.command = Command::Help;
        return options;
    }
    if (first == "--version") {
        options.command = Command::Version;
        return options;
    }
    const CommandName* command = nullptr;
    for (const CommandName& candidate : kCommands) {
        if (first == candidate.name) {
            command = &candidate;
        }
    }
    if (command == nullptr) {
        throw UsageError("unknown command '" + first + "' (commands: render, demo, shapes, info, convert, thumbnail, animate)");
    }
    options.command = command->command;

    // Set by "--"; from then on even names that begin with a dash are files.
    bool onlyFiles = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is shorter than two characters and is therefore an input, which is how
        // standard input and output are named. An empty argument is kept as an input too.
        if (onlyFiles || argument.size() < 2 || argument[0] != '-') {
            options.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        const OptionRow* spec = nullptr;
        std::string name;
        std::optional<std::string> value;
        if (argument[1] == '-') {
            // "--size=800x600" gives the name "--size" and the value "800x600". The split is at
            // the first equals sign, so later ones stay in the value; without one, the name is the
            // whole argument.
            const std::size_t equals = argument.find('=');
            name = argument.substr(0, equals);
            spec = optionRow(name.substr(2));
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            }
        } else {
            // The rest of a short option is its value: "-s256" is -s with "256". Short switches
            // therefore cannot be run together, as the second letter would be a value and be
            // refused below.
            name = argument.substr(0, 2);
            spec = findShort(argument[1]);
            if (argument.size() > 2) {
                value = argument.substr(2);
            }
        }
        if (spec == nullptr) {
            throw UsageError("unknown option " + name);
        }
        if ((spec->commands & command->mask) == 0) {
            throw UsageError(std::string(command->name) + ": " + name + " does not apply");
        }
        const bool takesValue = spec->value != OptionValue::Switch;
        // "--size=" holds a value, if an empty one, and so does not take the next argument.
        if (takesValue && !value) {
            if (i + 1 >= arguments.size()) {
                throw UsageError(name + " needs a value");
            }
            // The next argument is taken whatever it looks like, which lets "-o -" and
            // "--shadow-offset -2,3" work. Moving i on keeps it from being read again as an option
            // or a file.
            value = arguments[++i];
        } else if (!takesValue && value) {
            throw UsageError(name + " takes no value");
        }
        handleOption(options, *spec, name, value.value_or(std::string()));
        // Returning before the checks below lets "render --help" work without a design file.
        if (options.command == Command::Help || options.command == Command::Version) {
            return options;
        }
    }
    checkInputCount(options, command->name);
    // The default box is set only now: if it were there from the start, checkOneSize would take it
    // for a size the user gave and refuse --size.
    if (options.command == Command::Thumbnail && !options.render.fit) {
        options.render.fit = Box{kThumbnailSide, kThumbnailSide};
    }
    // Both checks look at the settings as the options left them, so they come before the look and
    // the mask colour.
    checkEntry(options.render);
    checkRange(options);
    if (options.realistic) {
        // Waiting until all options are read makes the place of --look unimportant, and lookGiven
        // passes on which parts were given by options.
        useRealisticLook(options.render, options.lookGiven);
    }
    chooseMaskColour(options.render);
    return options;
}

namespace {

// The formats, "NAME (.ext ...)" each, in lines of at most 79 characters.
std::string formatList()
{
    const std::string indent = "  ";
    std::string text;
    std::string line = indent;
    const std::vector<DesignFormat>& formats = designFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        std::string item = formats[i].name;
        for (std::size_t k = 0; k < formats[i].extensions.size(); ++k) {
            item += (k == 0 ? " (." : " .") + formats[i].extensions[k];
        }
        item += i + 1 < formats.size() ? ")," : ")";
        // The 1 is the space between items. A line of 60 characters takes an item of 18, which
        // makes 79; one of 19 starts a new line. The first test keeps an item that is too long by
        // itself from leaving an empty line before it.
        if (line.size() > indent.size() && line.size() + 1 + item.size() > 79) {
            text += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + item;
    }
    // The loop adds a line to text only when the next item does not fit, so the last one is still
    // waiting here.
    return text + line + "\n";
}

}  // namespace

std::string usageText()
{
    // The raw strings are printed exactly as they stand, line breaks and indents included. The
    // first begins right after the bracket; the later ones begin with a line break, which leaves
    // an empty line between sections.
    std::string text = R"(usage: draw3d COMMAND [OPTIONS] [FILE...]

Paints machine-embroidery designs as shaded thread and writes PNG pictures, and
WebP or JPEG ones where this build has them.

commands:
  render IN... [-o OUT]   a picture a design; with several designs -o names a folder
  demo [-o demo.png]      renders the built-in design
  shapes                  lists the sequin shapes: identifier, name, eccentric
  info IN...              stitch counts, colour changes, extent, sequin radii
  convert IN OUT          writes a design as OUT's extension says: for a machine as
                          .dst, .exp, .jef or .pes; as stitch text as .txt or -
  thumbnail [-s N] IN OUT the design's PNG thumbnail inside N x N (default 256),
                          for file managers: transparent, in the realistic look
  animate IN -o OUT       the design sewn stitch by stitch: animated WebP or PNG

A file named - is standard input (IN) or standard output (-o -, convert's OUT).

input formats, known by their content or else by their extension:
)";
    text += formatList();
    text += R"(
options for render and demo:
)";
    text += optionHelp(OptionSection::Drawing);
    text += R"(
options for render, info and convert:
)";
    text += optionHelp(OptionSection::Reading);
    text += "  --jumps-per-trim N, --jumps-as-sequins   as above, for info's counts\n";
    text += R"(
options for thumbnail:
  -s, --size N|WxH        the box the picture fits inside (default 256)
  --memory-limit SIZE     memory for reading and drawing the design
                          (default 256M); a design that needs more fails
  --format EXT            as above
)";
    text += optionHelp(OptionSection::Thumbnail);
    text += R"(
options for animate (and those for render and demo):
)";
    // The added line break sets the general options apart, as they have no heading of their own.
    text += optionHelp(OptionSection::Animation) + "\n";
    text += optionHelp(OptionSection::General);
    text += R"(
Colours are #rgb, #rrggbb or a colour name such as navy or crimson.
exit status: 0 every design rendered, 1 some design failed, 2 usage error,
128 + N when ended by signal N (130 for Ctrl-C); no temporary file is left.
)";
    return text;
}
