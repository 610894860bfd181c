#include "cli/Options.h"

#include "api/MemoryBudget.h"
#include "api/Paths.h"
#include "io/Design.h"
#include "io/threads/Palette.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace {

enum CommandMask : unsigned {
    ForRender = 1u << 0,
    ForDemo = 1u << 1,
    ForInfo = 1u << 2,
    ForConvert = 1u << 3,
    ForShapes = 1u << 4,
    ForDrawing = ForRender | ForDemo,
    ForAny = ForRender | ForDemo | ForInfo | ForConvert | ForShapes,
};

struct CommandName {
    const char* name;
    Command command;
    unsigned mask;
};

const CommandName kCommands[] = {
    {"render", Command::Render, ForRender},    {"demo", Command::Demo, ForDemo},
    {"shapes", Command::Shapes, ForShapes},    {"info", Command::Info, ForInfo},
    {"convert", Command::Convert, ForConvert},
};

std::string optionValueError(const std::string& option, const std::string& value, const char* expected)
{
    return option + ": '" + value + "' is not " + expected;
}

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
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        throw UsageError(optionValueError(option, text, expected));
    }
    return value;
}

int positiveInt(const std::string& option, const std::string& text)
{
    return static_cast<int>(wholeNumber(option, text, 1, std::numeric_limits<int>::max(), "a positive whole number"));
}

int pixelCount(const std::string& option, const std::string& text)
{
    return static_cast<int>(
        wholeNumber(option, text, 0, std::numeric_limits<int>::max(), "a whole number of pixels, 0 or more"));
}

double positiveReal(const std::string& option, const std::string& text)
{
    const double value = realNumber(option, text, "a positive number");
    if (!(value > 0.0)) {
        throw UsageError(optionValueError(option, text, "a positive number"));
    }
    return value;
}

GColor colour(const std::string& option, const std::string& text)
{
    const std::optional<GColor> parsed = parseColour(text);
    if (!parsed) {
        throw UsageError(optionValueError(option, text, (std::string("a colour: ") + kColourForms).c_str()));
    }
    return *parsed;
}

void parseBackground(const std::string& option, const std::string& text, RenderSettings& render)
{
    const std::optional<ColourWithAlpha> parsed =
        text == "none" ? ColourWithAlpha{GColor(0, 0, 0), 0} : parseColourWithAlpha(text);
    if (!parsed) {
        throw UsageError(optionValueError(option, text, "a colour: #rgb, #rrggbb, #rrggbbaa, a colour name or none"));
    }
    render.background = parsed->colour;
    render.backgroundAlpha = parsed->alpha;
    if (parsed->alpha == 0) {
        render.background.reset();
    }
}

// Most jobs at once: far more than any machine has cores.
constexpr long long kMostJobs = 1024;

int jobCount(const std::string& option, const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (stop == end && !text.empty() && (error == std::errc::result_out_of_range || value > kMostJobs)) {
        throw UsageError(option + ": '" + text + "' is too large: at most " + withThousands(kMostJobs) + " jobs");
    }
    return static_cast<int>(wholeNumber(option, text, 1, kMostJobs, "a positive whole number"));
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
    std::string extension = text.size() > 1 && text.front() == '.' ? text.substr(1) : text;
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

void parseSize(const std::string& option, const std::string& text, RenderSettings& render)
{
    const char* expected = "a size WxH in positive whole pixels, such as 800x600";
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        throw UsageError(optionValueError(option, text, expected));
    }
    try {
        render.width = positiveInt(option, text.substr(0, x));
        render.height = positiveInt(option, text.substr(x + 1));
    } catch (const UsageError&) {
        throw UsageError(optionValueError(option, text, expected));
    }
}

View parseView(const std::string& option, const std::string& text)
{
    const char* expected = "four numbers X0,Y0,X1,Y1";
    double corners[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', at);
        if ((i < 3) != (comma != std::string::npos)) {
            throw UsageError(optionValueError(option, text, expected));
        }
        const std::string corner = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        try {
            corners[i] = realNumber(option, corner, expected);
        } catch (const UsageError&) {
            throw UsageError(optionValueError(option, text, expected));
        }
        at = comma + 1;
    }
    const View view{corners[0], corners[1], corners[2], corners[3]};
    if (!(view.x1 > view.x0 && view.y1 > view.y0)) {
        throw UsageError(option + ": '" + text + "' is empty: X1 must be above X0 and Y1 above Y0");
    }
    if (!std::isfinite(view.x1 - view.x0) || !std::isfinite(view.y1 - view.y0)) {
        throw UsageError(option + ": '" + text + "' is wider than a number can measure");
    }
    return view;
}

int supersampling(const std::string& option, const std::string& text)
{
    if (text == "auto") {
        return kAutoSupersample;
    }
    return static_cast<int>(wholeNumber(option, text, 1, kMaxSupersample, "1 to 4 or auto"));
}

Fabric parseFabric(const std::string& option, const std::string& text)
{
    const struct {
        const char* name;
        Weave weave;
    } weaves[] = {{"linen", Weave::Linen}, {"twill", Weave::Twill}, {"felt", Weave::Felt}};
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    for (const auto& w : weaves) {
        if (name == w.name) {
            Fabric fabric{w.weave, defaultFabricColour(w.weave)};
            if (colon != std::string::npos) {
                fabric.colour = colour(option, text.substr(colon + 1));
            }
            return fabric;
        }
    }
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
        shadow.offsetX = static_cast<int>(wholeNumber(option, text.substr(0, comma), -1000, 1000, expected));
        shadow.offsetY = static_cast<int>(wholeNumber(option, text.substr(comma + 1), -1000, 1000, expected));
    } catch (const UsageError&) {
        throw UsageError(optionValueError(option, text, expected));
    }
}

// The shadow that a shadow option changes, switched on.
Shadow& shadowOf(Options& o)
{
    if (!o.render.shadow) {
        o.render.shadow = Shadow{};
    }
    o.lookGiven.shadow = true;
    return *o.render.shadow;
}

void checkOneSize(const RenderSettings& render)
{
    if (render.width || render.pixelsPerMillimetre) {
        throw UsageError("give one of --size, --width and --scale, once");
    }
}

using Handler = std::function<void(Options&, const std::string& option, const std::string& value)>;

struct OptionSpec {
    const char* longName;
    char shortName;  // 0: none
    bool takesValue;
    unsigned commands;
    Handler handle;
};

const std::vector<OptionSpec>& optionSpecs()
{
    static const std::vector<OptionSpec> specs = {
        {"output", 'o', true, ForDrawing, [](Options& o, auto&, auto& v) { o.output = v; }},
        {"jobs", 'j', true, ForRender, [](Options& o, auto& n, auto& v) { o.jobs = jobCount(n, v); }},
        {"memory-limit", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             o.memoryLimit = parseMemorySize(v);
             if (!o.memoryLimit) {
                 throw UsageError(optionValueError(n, v, "a size such as 4G, 512M or 200000000"));
             }
         }},
        {"format", 0, true, ForRender | ForInfo | ForConvert,
         [](Options& o, auto& n, auto& v) { o.format = formatOption(n, v); }},
        {"palette", 0, true, ForDrawing, [](Options& o, auto&, auto& v) { o.palette = v; }},
        {"colours", 0, true, ForRender | ForInfo, [](Options& o, auto&, auto& v) { o.colours = v; }},
        {"strict", 0, false, ForRender | ForInfo | ForConvert, [](Options& o, auto&, auto&) { o.strict = true; }},
        {"size", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             checkOneSize(o.render);
             parseSize(n, v, o.render);
         }},
        {"width", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             checkOneSize(o.render);
             o.render.width = positiveInt(n, v);
         }},
        {"scale", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             checkOneSize(o.render);
             o.render.pixelsPerMillimetre = positiveReal(n, v);
         }},
        {"view", 0, true, ForDrawing, [](Options& o, auto& n, auto& v) { o.render.view = parseView(n, v); }},
        {"background", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             parseBackground(n, v, o.render);
             o.lookGiven.ground = true;
         }},
        {"margin", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) { o.render.margin = v == "auto" ? kAutoMargin : pixelCount(n, v); }},
        {"look", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             if (v != "exact" && v != "realistic") {
                 throw UsageError(optionValueError(n, v, "exact or realistic"));
             }
             o.realistic = v == "realistic";
         }},
        {"supersample", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             o.render.supersample = supersampling(n, v);
             o.lookGiven.supersample = true;
         }},
        {"fabric", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             o.render.fabric = parseFabric(n, v);
             o.lookGiven.ground = true;
         }},
        {"shadow", 0, false, ForDrawing, [](Options& o, auto&, auto&) { shadowOf(o); }},
        {"shadow-offset", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) { parseShadowOffset(n, v, shadowOf(o)); }},
        {"shadow-blur", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             shadowOf(o).blur =
                 static_cast<int>(wholeNumber(n, v, 0, kMostShadowBlur, "a blur of 0 to 100 pixels"));
         }},
        {"shadow-opacity", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             const double opacity = realNumber(n, v, "an opacity from 0 to 1");
             if (!(opacity >= 0.0 && opacity <= 1.0)) {
                 throw UsageError(optionValueError(n, v, "an opacity from 0 to 1"));
             }
             shadowOf(o).opacity = opacity;
         }},
        {"compression", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             if (v == "fast") {
                 o.compression = PngCompression::Fast;
             } else if (v == "default") {
                 o.compression = PngCompression::Default;
             } else if (v == "small") {
                 o.compression = PngCompression::Small;
             } else {
                 throw UsageError(optionValueError(n, v, "fast, default or small"));
             }
         }},
        {"entry", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             if (v == "build") {
                 o.render.entry = Entry::Build;
             } else if (v == "cdc") {
                 o.render.entry = Entry::DeviceContext;
             } else {
                 throw UsageError(optionValueError(n, v, "build or cdc"));
             }
         }},
        {"thread-width", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) { o.render.param.threadWidth = positiveReal(n, v); }},
        {"min-thread-px", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) { o.render.param.minThreadPixels = pixelCount(n, v); }},
        {"max-thread-px", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) { o.render.param.maxThreadPixels = pixelCount(n, v); }},
        {"flat-thread-px", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) { o.render.param.flatThreadPixels = pixelCount(n, v); }},
        {"flat-when-thin", 0, false, ForDrawing, [](Options& o, auto&, auto&) { o.render.param.flatWhenThin = true; }},
        {"random-variation", 0, false, ForDrawing,
         [](Options& o, auto&, auto&) { o.render.param.repeatableVariation = false; }},
        {"seed", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) {
             o.render.seed = static_cast<unsigned>(
                 wholeNumber(n, v, 0, std::numeric_limits<unsigned>::max(), "a whole number, 0 or more"));
         }},
        {"max-stitch-length", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) { o.render.param.maxStitchLength = positiveInt(n, v); }},
        {"jumps-per-trim", 0, true, ForDrawing | ForInfo,
         [](Options& o, auto& n, auto& v) {
             o.render.param.numJumpsPerTrim = static_cast<int>(wholeNumber(n, v, 0, 32767, "a count 0..32767"));
         }},
        {"jumps-as-sequins", 0, false, ForDrawing | ForInfo,
         [](Options& o, auto&, auto&) { o.render.param.jumpsAsSequins = true; }},
        {"mask-color", 0, true, ForDrawing, [](Options& o, auto& n, auto& v) { o.render.maskColour = colour(n, v); }},
        {"ghost-color", 0, true, ForDrawing,
         [](Options& o, auto& n, auto& v) { o.render.ghostColour = colour(n, v); }},
        {"mask", 0, false, ForDrawing, [](Options& o, auto&, auto&) { o.render.maskMode = true; }},
        {"ghost", 0, false, ForDrawing,
         [](Options& o, auto&, auto&) {
             // Ghost mode changes what mask mode draws; alone it would change nothing.
             o.render.ghostMode = true;
             o.render.maskMode = true;
         }},
        {"help", 'h', false, ForAny, [](Options& o, auto&, auto&) { o.command = Command::Help; }},
        {"version", 0, false, ForAny, [](Options& o, auto&, auto&) { o.command = Command::Version; }},
    };
    return specs;
}

const OptionSpec* findLong(const std::string& name)
{
    for (const OptionSpec& spec : optionSpecs()) {
        if (name == spec.longName) {
            return &spec;
        }
    }
    return nullptr;
}

const OptionSpec* findShort(char name)
{
    for (const OptionSpec& spec : optionSpecs()) {
        if (spec.shortName != 0 && spec.shortName == name) {
            return &spec;
        }
    }
    return nullptr;
}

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
            throw UsageError("convert: expected an input design and an output .txt file (or -)");
        }
        break;
    default:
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
}

}  // namespace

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
        throw UsageError("unknown command '" + first + "' (commands: render, demo, shapes, info, convert)");
    }
    options.command = command->command;

    bool onlyFiles = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyFiles || argument.size() < 2 || argument[0] != '-') {
            options.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::string name;
        std::optional<std::string> value;
        if (argument[1] == '-') {
            const std::size_t equals = argument.find('=');
            name = argument.substr(0, equals);
            spec = findLong(name.substr(2));
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            }
        } else {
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
        if (spec->takesValue && !value) {
            if (i + 1 >= arguments.size()) {
                throw UsageError(name + " needs a value");
            }
            value = arguments[++i];
        } else if (!spec->takesValue && value) {
            throw UsageError(name + " takes no value");
        }
        spec->handle(options, name, value.value_or(std::string()));
        if (options.command == Command::Help || options.command == Command::Version) {
            return options;
        }
    }
    checkInputCount(options, command->name);
    checkEntry(options.render);
    if (options.realistic) {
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
        if (line.size() > indent.size() && line.size() + 1 + item.size() > 79) {
            text += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + item;
    }
    return text + line + "\n";
}

}  // namespace

std::string usageText()
{
    std::string text = R"(usage: draw3d COMMAND [OPTIONS] [FILE...]

Paints machine-embroidery designs as shaded thread and writes PNG pictures.

commands:
  render IN... [-o OUT]   one PNG per design; with several designs -o names a folder
  demo [-o demo.png]      renders the built-in design
  shapes                  lists the sequin shapes: identifier, name, eccentric
  info IN...              stitch counts, colour changes, extent, sequin radii
  convert IN OUT.txt      writes a design as stitch text

A file named - is standard input (IN) or standard output (-o -, convert's OUT).

input formats, known by their content or else by their extension:
)";
    text += formatList();
    text += R"(
options for render and demo:
  -o, --output PATH       the picture (default: the input's name with .png;
                          demo.png), or a folder (a name ending in /, or any
                          name with several designs; made when missing)
  -j, --jobs N            designs rendered at once (default: one per core, as
                          many as fit in the memory limit); jobs left over
                          share the work of each picture
  --memory-limit SIZE     memory for the designs and pictures being worked on
                          at once, e.g. 4G (default: half of this machine's)
  --compression fast|default|small
                          how hard the PNG is compressed: fast (default), the
                          usual zlib level, or smallest file (slowest)
  --palette FILE|LIST     thread colours: a file of 'COLOUR [name]' lines or a
                          list 'COLOUR,COLOUR,...', repeated as needed (default:
                          the file's own threads, else a set of distinct ones)
  --size WxH              picture size in pixels (default: 1024 on the longer side)
  --width W               picture width; the height follows the design (or --size)
  --scale PX_PER_MM       pixels per millimetre of the design (or --size)
  --view X0,Y0,X1,Y1      the part of the design to draw, design units
                          (default: all of it)
  --background COLOUR     the colour under the thread: #rgb, #rrggbb,
                          #rrggbbaa, a colour name, or none (default #ffffff)
  --entry build|cdc       draw through a renderer on a buffer (default build)
                          or through the device-context entry
  --margin PX|auto        room around the design, pixels; auto (default): a
                          hundredth of the picture's longer side
  --look exact|realistic  exact (default): the renderer's own pixels; realistic:
                          --supersample auto (at least 2), --shadow and a light linen
  --supersample N|auto    draw N times larger (1 to 4) and average in linear
                          light; auto: as the thread needs for its true width
                          (default 1)
  --fabric NAME|COLOUR    a woven ground instead of the background: linen,
                          twill or felt, NAME:#rrggbb, or #rrggbb (linen)
                          (default: none)
  --shadow                a soft shadow under the thread (default off)
  --shadow-offset DX,DY   its offset, pixels (default 2,3)
  --shadow-blur PX        how far its edge spreads, pixels (default 4)
  --shadow-opacity F      its opacity, 0 to 1 (default 0.35)
  --thread-width UNITS    thread width in design units (default 5)
  --min-thread-px N       least thread width on screen (default 2)
  --max-thread-px N       greatest thread width on screen (default 20)
  --flat-thread-px N      width up to which thin thread may be flat (default 9)
  --flat-when-thin        draw thin thread flat (default off)
  --random-variation      vary thread lightness at random, not by position
                          (default off)
  --seed N                start of the random variation (default: the runtime's)
  --max-stitch-length N   longest stitch drawn, design units (default: any)
  --jumps-per-trim N      jumps in a row that cut the thread (default 3; 0: never)
  --jumps-as-sequins      jumps inside a sequin run drop sequins (default off)
  --mask                  every thread pixel in the mask colour (default off)
  --mask-color COLOUR     the mask colour (default: black on a light
                          background, white on a dark or transparent one)
  --ghost                 the thread shaded in the ghost colour, implies --mask
                          (default off)
  --ghost-color COLOUR    the ghost colour (default #808080)

options for render, info and convert:
  --format EXT            read input as if named .EXT, for standard input
                          (default: by content, else by the file's extension)
  --colours FILE          (render, info) thread colours from a .col, .edr or
                          .inf file, one a colour block (default: such a file
                          of the design's name beside a design without colours)
  --strict                a warning (a design cut short, a bad record) is a
                          failure (default off)
  --jumps-per-trim N, --jumps-as-sequins   as above, for info's counts

  -h, --help              this text
  --version               the version

Colours are #rgb, #rrggbb or a colour name such as navy or crimson.
exit status: 0 every design rendered, 1 some design failed, 2 usage error,
128 + N when ended by signal N (130 for Ctrl-C); no temporary file is left.
)";
    return text;
}
