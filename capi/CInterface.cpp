/*
 * Exposes the C++ renderer to C callers through opaque handles, plain structs and integer codes. A
 * picture entry checks its pointers, lays the caller's options over this library's defaults,
 * checks the picture's size, and then turns the options into RenderSettings and draws inside
 * guarded(), so that exceptions become codes. Designs, crews and frame sequences live on the heap
 * until the caller frees them; a frame sequence points to its design, so the design has to outlive
 * its use. Drawing calls list a cancel flag with the design, under its lock, and that list is how
 * draw3d_cancel reaches them from another thread.
 */
#include "draw3d_c.h"

#include "api/DemoDesign.h"
#include "api/DesignFacts.h"
#include "api/DesignLoading.h"
#include "api/DesignMeasure.h"
#include "api/Files.h"
#include "api/MessageText.h"
#include "api/OptionFields.h"
#include "api/OptionTable.h"
#include "api/Paths.h"
#include "api/PictureFormats.h"
#include "api/Render.h"
#include "api/Thumbnail.h"
#include "io/formats/DesignWriters.h"
#include "io/png/PngWriter.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/Palette.h"
#include "io/threads/ThreadFiles.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace draw3d;

// The mutex keeps this object from being copied or moved, so draw3d_read_threads replaces the
// inner design and leaves the handle where it is. The lock and the list are mutable because
// drawing takes a const design and still has to list its flag.
struct draw3d_design {
    draw3d_design(Design read, const char* format, std::string file, std::string colours)
        : design(std::move(read)), formatName(format), fileName(std::move(file)), coloursFrom(std::move(colours))
    {
    }

    Design design;
    // Not owned: it is the name of the reader's format entry, or a literal "" for the demo design,
    // and has to stay valid as long as the handle does.
    const char* formatName;
    // draw3d_read_file stores the path here unchanged, not the printable form that its messages
    // use; the demo design leaves it empty.
    std::string fileName;     // as draw3d_read was given it
    std::string coloursFrom;  // the thread-colour file of draw3d_read_threads, if any
    // The cancel flags of the calls drawing the design now, for draw3d_cancel.
    mutable std::mutex drawingLock;
    // Each pointer leads to a flag in a running call's frame or in a draw3d_frames. CancelListing
    // adds and removes them, and the list may be touched only with drawingLock held.
    mutable std::vector<std::atomic<bool>*> drawing;
};

// A render holds turn from before its drawing until its pixels are copied out, so a second call on
// the same crew waits, while calls on other crews go on.
struct draw3d_crew {
    explicit draw3d_crew(int threads) : threads(threads) {}

    DrawingThreads threads;
    std::mutex turn;  // one call on the crew at a time
};

// settings.cancel points at the cancelled member of the same object, so the object must stay where
// it was allocated; the atomic member rules out copies and moves. The design is borrowed, not
// owned.
struct draw3d_frames {
    const draw3d_design* design;
    RenderSettings settings;
    // Null after a rebuild in draw3d_frames_render has failed, so each entry that uses it tests it
    // first.
    std::unique_ptr<SewingFrames> frames;
    int width;
    int height;
    // The settings' cancel flag, for draw3d_frames_cancel from any thread.
    mutable std::atomic<bool> cancelled{false};
};

// The last field of every version of the options ends the struct, with no
// padding after it, so that each version has a size of its own.
static_assert(sizeof(draw3d_options) % 8 == 0, "the options end on an 8-byte boundary");
// This has to name the last field. When a field is appended after light, the sum falls short of
// the struct's size and the build stops until the line is brought up to date.
static_assert(offsetof(draw3d_options, light) + sizeof(double) == sizeof(draw3d_options),
              "no padding after the last field of the options");
// defaultOptions copies untilStitch and untilBlock across as they are, and checkOptions compares
// the fields with the C constant, so the two values have to agree.
static_assert(DRAW3D_WHOLE_DESIGN == kWholeDesign, "the whole design is the same value on both sides");

namespace {

// A colour field holds 0xRRGGBB with its top byte zero, so 0x1000000 and above are refused;
// DRAW3D_COLOR_AUTO gets past this limit only for the mask colour.
constexpr uint32_t kLargestColour = 0xFFFFFF;
// It also serves as the mark for "not given": a ghost_color of 0x808080 is never passed on to the
// settings and does not count as a ghost option when the entry is DRAW3D_ENTRY_CDC.
constexpr uint32_t kDefaultGhostColour = 0x808080;
// Palette entries past this count are neither checked nor used: with a palette_count of 300, only
// palette[0] to palette[255] are read.
constexpr int kMostPaletteColours = 256;
// The pixels a sequence of frames keeps to go back to.
constexpr size_t kFramesPlacesMemory = size_t{64} << 20;

// Cuts the text to fit and always ends it with a zero byte: "stitch" into a buffer of 5 becomes
// "stit" and the terminator.
void copyMessage(const std::string& text, char* message, size_t messageSize)
{
    // A caller that wants no text passes no buffer. The test for zero is also needed by the
    // subtraction below, where messageSize - 1 would wrap round to the largest size_t.
    if (message == nullptr || messageSize == 0) {
        return;
    }
    const size_t length = text.size() < messageSize - 1 ? text.size() : messageSize - 1;
    std::memcpy(message, text.data(), length);
    message[length] = '\0';
}

// The command's defaults, from the settings both share.
draw3d_options defaultOptions()
{
    // The defaults are read from default-constructed settings, so a changed default there reaches
    // C callers without an edit here.
    const RenderSettings settings;
    const _DRAW3DPARAM& param = settings.param;
    const Shadow shadow;
    // The braces set every field to zero first, so whatever is not assigned below, such as
    // has_view, has_seed, the palette and shadow, starts out as off or empty.
    draw3d_options options{};
    options.struct_size = static_cast<int>(sizeof(draw3d_options));
    options.background = 0xFFFFFF;
    options.entry = DRAW3D_ENTRY_BUILD;
    options.thread_width = param.threadWidth;
    options.min_thread_px = param.minThreadPixels;
    options.max_thread_px = param.maxThreadPixels;
    options.flat_thread_px = param.flatThreadPixels;
    options.max_stitch_length = param.maxStitchLength;
    options.jumps_per_trim = param.numJumpsPerTrim;
    options.mask_color = DRAW3D_COLOR_AUTO;
    options.ghost_color = kDefaultGhostColour;
    options.margin = settings.margin;
    options.look = DRAW3D_LOOK_EXACT;
    options.supersample = settings.supersample;
    options.fabric = DRAW3D_FABRIC_NONE;
    options.shadow_offset_x = shadow.offsetX;
    options.shadow_offset_y = shadow.offsetY;
    options.shadow_blur = shadow.blur;
    options.shadow_opacity = shadow.opacity;
    // The C side counts opacity from 0 to 1 and the settings from 0 to 255. settingsFor rounds
    // back to the nearest step, so a default of 255 goes out as 1.0 and returns as 255.
    options.background_opacity = settings.backgroundAlpha / 255.0;
    options.threads = settings.drawingThreads;
    options.until_stitch = settings.untilStitch;
    options.until_block = settings.untilBlock;
    options.light = DRAW3D_LIGHT_LOOK;
    return options;
}

// Where each field of the options lies. A caller's struct may be shorter than
// this library's: only the fields that lie wholly within its size are its own.
struct FieldSpan {
    // Spelled just as the field is in the struct, since fieldNamed matches it against the field
    // name in an option's row.
    const char* name;
    size_t offset;
    size_t length;
    OptionFieldKind kind;
};

// One entry for each field of the list, with the name made from the token and the place and length
// taken from the compiler's own layout, so the table cannot drift from the struct.
#define DRAW3D_FIELD(field, kind) \
    FieldSpan{#field, offsetof(draw3d_options, field), sizeof(draw3d_options::field), OptionFieldKind::kind},
constexpr FieldSpan kOptionFields[] = {DRAW3D_OPTION_FIELDS(DRAW3D_FIELD)};
#undef DRAW3D_FIELD

// Every byte of the struct belongs to a field of the list, but for the
// padding the next field's alignment asks for.
constexpr bool fieldsCoverTheStruct()
{
    size_t end = 0;
    for (const FieldSpan& field : kOptionFields) {
        // A field must not start before the last one ended, and a gap must be shorter than the
        // field itself. A double at 8 after an int that ends at 4 leaves a gap of 4, less than 8,
        // and passes as padding; an int at 8 after an end of 4 leaves 4, not less than 4, and
        // fails.
        if (field.offset < end || field.offset - end >= field.length) {
            return false;
        }
        end = field.offset + field.length;
    }
    // The loop sees gaps only in front of listed fields; this comparison catches a field missing
    // from the end of the list.
    return end == sizeof(draw3d_options);
}
static_assert(fieldsCoverTheStruct(), "DRAW3D_OPTION_FIELDS lists every field of draw3d_options in order");

const FieldSpan* fieldNamed(const std::string& name)
{
    // The whole name has to match. A row whose text is not exactly one field's name gets nullptr,
    // and sharedOptions then gives that row the value 0.
    for (const FieldSpan& field : kOptionFields) {
        if (name == field.name) {
            return &field;
        }
    }
    return nullptr;
}

// A field's value as a number.
double fieldValue(const draw3d_options& options, const FieldSpan& field)
{
    // The field's type is known only from its kind, so the bytes are copied into a variable of
    // that type instead of being read through a cast pointer. An int or a uint32_t fits a double
    // exactly, so no value is rounded; a pointer field gives 0.
    const unsigned char* at = reinterpret_cast<const unsigned char*>(&options) + field.offset;
    switch (field.kind) {
    case OptionFieldKind::Int: {
        int value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    case OptionFieldKind::Double: {
        double value = 0.0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    case OptionFieldKind::Unsigned: {
        uint32_t value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    case OptionFieldKind::Pointer:
        break;
    }
    return 0.0;
}

// The options that the command and this interface read alike, each from the
// one field of its row, with the field's value.
struct SharedOption {
    const OptionRow* row;
    double value;
};

// Rows without an apply function are left out; checkOptions and settingsFor read such fields by
// hand. The result points into the table that optionTable() returns, so that table has to outlive
// the list.
std::vector<SharedOption> sharedOptions(const draw3d_options& o)
{
    std::vector<SharedOption> shared;
    for (const OptionRow& row : optionTable()) {
        if (row.apply != nullptr) {
            const FieldSpan* field = fieldNamed(row.fields);
            shared.push_back({&row, field != nullptr ? fieldValue(o, *field) : 0.0});
        }
    }
    return shared;
}

// A row's range, for the fields that this interface reads by its own rule.
bool inRowRange(const char* flag, double value)
{
    // A flag that has no row counts as out of range, so a misspelt flag here refuses the value
    // instead of letting it through.
    const OptionRow* row = optionRow(flag);
    return row != nullptr && optionValueInRange(*row, value);
}

// Copies the fields that lie wholly within the first size bytes.
void copyFields(const void* from, void* to, size_t size)
{
    // A field that straddles the end of the size is left out whole: with a size of 12, a double at
    // offset 8 would need 16 bytes, so the target keeps what it had. struct_size is one of the
    // fields, so it is copied too.
    for (const FieldSpan& field : kOptionFields) {
        if (field.offset + field.length <= size) {
            std::memcpy(static_cast<unsigned char*>(to) + field.offset,
                        static_cast<const unsigned char*>(from) + field.offset, field.length);
        }
    }
}

// The caller's options as this library's struct. Returns a code.
int readOptions(const draw3d_options* given, draw3d_options& options)
{
    if (given == nullptr) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    // struct_size is the first thing read, because the caller may own fewer bytes than this
    // library's struct. A size larger than the struct means fields that this library does not
    // know, and it is refused rather than ignored.
    if (given->struct_size < static_cast<int>(sizeof(int)) ||
        given->struct_size > static_cast<int>(sizeof(draw3d_options))) {
        return DRAW3D_ERROR_VERSION;
    }
    // The defaults go in first and the caller's fields over them, so a program built with a
    // shorter struct gets this library's default for each field it does not have. The values
    // themselves are not checked until checkOptions.
    options = defaultOptions();
    copyFields(given, &options, static_cast<size_t>(given->struct_size));
    return DRAW3D_OK;
}

// Each cast keeps the low eight bits: 0x336699 gives red 0x33, green 0x66 and blue 0x99. Anything
// in the top byte is dropped, so DRAW3D_COLOR_AUTO has to be sorted out before the call.
GColor colourOf(uint32_t rgb)
{
    return GColor(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                  static_cast<unsigned char>(rgb));
}

// The strict comparisons refuse an empty or reversed view. The last two tests are for corners that
// are finite but too far apart: from -1e308 to 1e308 the width overflows to infinity.
bool validView(const draw3d_options& o)
{
    return std::isfinite(o.view_x0) && std::isfinite(o.view_y0) && std::isfinite(o.view_x1) &&
           std::isfinite(o.view_y1) && o.view_x1 > o.view_x0 && o.view_y1 > o.view_y0 &&
           std::isfinite(o.view_x1 - o.view_x0) && std::isfinite(o.view_y1 - o.view_y0);
}

// A number as the command would have been given it: "-1", "0.5".
std::string numberText(double value)
{
    // The fewest digits that give the number back (std::to_chars of a double is not in every library yet).
    char text[40];
    // Whole numbers are printed apart because the loop below would stop too early for them: 100000
    // at one digit is "1e+05", which reads back as the same number. Infinity and NaN fail this
    // test and go on to the loop.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // 0.5 is found at one digit. Seventeen digits are enough for any IEEE double, so the loop ends
    // with a text that reads back exactly; NaN never equals itself, so it runs through to the end
    // and gives its name.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

std::string colourFieldText(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

// The message for a value the row does not take, in the command's words: "--flag: 'value' is not ...".
std::string rowMessage(const char* flag, const std::string& value)
{
    // Both the command's flag and its expected text come from the same row, so the wording follows
    // the table; without a row the message ends in "is not valid".
    const OptionRow* row = optionRow(flag);
    return std::string("--") + flag + ": '" + value + "' is not " + (row != nullptr ? row->expected : "valid");
}

// Checks the options as the command checks its arguments; a value it does
// not take gets the command's message for it in why, a field the command has
// no words for one of its own. Returns a code.
int checkOptions(const draw3d_options& o, std::string& why)
{
    // The first fault found is the one reported, so the order of the checks in this function
    // decides which message a caller with several wrong values sees. Switches are passed over
    // here, since any number other than zero means on.
    for (const SharedOption& option : sharedOptions(o)) {
        if (option.row->value != OptionValue::Switch && !optionValueInRange(*option.row, option.value)) {
            const std::string value = numberText(option.value);
            why = *option.row->flag != '\0'
                      ? rowMessage(option.row->flag, value)
                      : std::string(option.row->fields) + ": '" + value + "' is not " + option.row->expected;
            return DRAW3D_ERROR_ARGUMENT;
        }
    }
    // The corners count only when has_view is set, so leftover numbers in them do no harm
    // otherwise.
    if (o.has_view && !validView(o)) {
        const std::string view = numberText(o.view_x0) + "," + numberText(o.view_y0) + "," +
                                 numberText(o.view_x1) + "," + numberText(o.view_y1);
        const bool finite = std::isfinite(o.view_x0) && std::isfinite(o.view_y0) && std::isfinite(o.view_x1) &&
                            std::isfinite(o.view_y1);
        // Finiteness is asked first, since a NaN corner would fail the comparisons as well and be
        // reported as an empty view. What is left after the second test is the view whose width or
        // height overflows.
        why = !finite ? rowMessage("view", view)
              : !(o.view_x1 > o.view_x0 && o.view_y1 > o.view_y0)
                  ? "--view: '" + view + "' is empty: X1 must be above X0 and Y1 above Y0"
                  : "--view: '" + view + "' is wider than a number can measure";
        return DRAW3D_ERROR_ARGUMENT;
    }
    const struct {
        const char* field;
        uint32_t value;
        bool mayBeAuto;
    } colours[] = {{"background", o.background, false},
                   {"mask_color", o.mask_color, true},
                   {"ghost_color", o.ghost_color, false},
                   {"fabric_color", o.fabric_color, false}};
    // The colours are checked even when the mode that would use them is off, so a bad fabric_color
    // is refused without a fabric.
    for (const auto& colour : colours) {
        if (colour.value > kLargestColour && !(colour.mayBeAuto && colour.value == DRAW3D_COLOR_AUTO)) {
            why = std::string(colour.field) + ": " + colourFieldText(colour.value) +
                  " is not a colour 0xRRGGBB" + (colour.mayBeAuto ? " or DRAW3D_COLOR_AUTO" : "");
            return DRAW3D_ERROR_ARGUMENT;
        }
    }
    // A count of 0 may come with a null array. This has to stand before the loop below, which
    // reads through the pointer.
    if (o.palette_count < 0 || (o.palette_count > 0 && o.palette == nullptr)) {
        why = "palette: " + std::to_string(o.palette_count) + " colours " +
              (o.palette_count < 0 ? "are not a count" : "and no array of them");
        return DRAW3D_ERROR_ARGUMENT;
    }
    const int paletteColours = o.palette_count < kMostPaletteColours ? o.palette_count : kMostPaletteColours;
    for (int i = 0; i < paletteColours; ++i) {
        if (o.palette[i] > kLargestColour) {
            why = "palette: colour " + std::to_string(i + 1) + ", " + colourFieldText(o.palette[i]) +
                  ", is not a colour 0xRRGGBB";
            return DRAW3D_ERROR_ARGUMENT;
        }
    }
    if (!inRowRange("look", o.look)) {
        why = rowMessage("look", numberText(o.look));
        return DRAW3D_ERROR_ARGUMENT;
    }
    // settingsFor takes a fabric that is neither twill nor felt as linen, so an unknown number has
    // to be stopped here.
    if (o.fabric < DRAW3D_FABRIC_NONE || o.fabric > DRAW3D_FABRIC_FELT) {
        why = rowMessage("fabric", numberText(o.fabric));
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (o.shadow_offset_x < -1000 || o.shadow_offset_x > 1000 || o.shadow_offset_y < -1000 ||
        o.shadow_offset_y > 1000) {
        why = rowMessage("shadow-offset", std::to_string(o.shadow_offset_x) + "," + std::to_string(o.shadow_offset_y));
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (!inRowRange("shadow-blur", o.shadow_blur)) {
        why = rowMessage("shadow-blur", numberText(o.shadow_blur));
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (!inRowRange("shadow-opacity", o.shadow_opacity)) {
        why = rowMessage("shadow-opacity", numberText(o.shadow_opacity));
        return DRAW3D_ERROR_ARGUMENT;
    }
    // Written as the negation of the good range so that NaN, for which both comparisons are false,
    // is refused too.
    if (!(o.background_opacity >= 0.0 && o.background_opacity <= 1.0)) {
        why = "background_opacity: '" + numberText(o.background_opacity) + "' is not an opacity from 0 to 1";
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (o.until_stitch != DRAW3D_WHOLE_DESIGN && o.until_block != DRAW3D_WHOLE_DESIGN) {
        why = "give one of --until and --until-block";
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (o.light != DRAW3D_LIGHT_LOOK && !inRowRange("light", o.light)) {
        why = rowMessage("light", numberText(o.light));
        return DRAW3D_ERROR_ARGUMENT;
    }
    // Counts a mask or ghost colour that differs from its default as a request, even with both
    // modes off.
    const bool maskOrGhost = o.mask_mode || o.ghost_mode || o.mask_color != DRAW3D_COLOR_AUTO ||
                             o.ghost_color != kDefaultGhostColour;
    // Each value is valid alone and only the combination is refused, hence DRAW3D_ERROR_OPTIONS
    // and not DRAW3D_ERROR_ARGUMENT.
    if (o.entry == DRAW3D_ENTRY_CDC && maskOrGhost) {
        why = "--mask, --ghost, --mask-color and --ghost-color need --entry build";
        return DRAW3D_ERROR_OPTIONS;
    }
    return DRAW3D_OK;
}

// The command's settings for these options, checked as the command checks its
// arguments. Returns a code.
int settingsFor(const draw3d_options& o, RenderSettings& settings)
{
    // Expects freshly constructed settings: palette colours are appended, and options that are not
    // given leave their members as they were. The text in why is dropped here;
    // draw3d_check_options is the entry that hands it to the caller.
    std::string why;
    if (const int code = checkOptions(o, why)) {
        return code;
    }
    const std::vector<SharedOption> shared = sharedOptions(o);
    if (o.has_view) {
        settings.view = View{o.view_x0, o.view_y0, o.view_x1, o.view_y1};
    }
    // Rounds to the nearest of 256 steps: 0.5 gives floor(128.0) = 128, and 1.0 gives floor(255.5)
    // = 255.
    settings.backgroundAlpha = static_cast<unsigned char>(std::floor(o.background_opacity * 255.0 + 0.5));
    // An opacity that rounds to 0 is treated as transparent: 0.001 * 255 + 0.5 is 0.755, which
    // floors to 0, so the picture gets no background colour at all.
    if (o.transparent || settings.backgroundAlpha == 0) {
        settings.background.reset();
    } else {
        settings.background = colourOf(o.background);
    }
    const int colours = o.palette_count < kMostPaletteColours ? o.palette_count : kMostPaletteColours;
    for (int i = 0; i < colours; ++i) {
        settings.threads.emplace_back(colourOf(o.palette[i]));
    }
    for (const SharedOption& option : shared) {
        // A switch's function runs only when its field is not zero; the other rows are applied
        // whatever their value, zero and defaults included.
        if (option.row->value != OptionValue::Switch || option.value != 0.0) {
            option.row->apply(settings, option.value);
        }
    }
    // The seed needs a flag of its own because 0 may be a seed the caller wants.
    if (o.has_seed) {
        settings.seed = o.seed;
    }
    if (o.mask_color != DRAW3D_COLOR_AUTO) {
        settings.maskColour = colourOf(o.mask_color);
    }
    if (o.ghost_color != kDefaultGhostColour) {
        settings.ghostColour = colourOf(o.ghost_color);
    }
    if (o.fabric != DRAW3D_FABRIC_NONE) {
        const Weave weave = o.fabric == DRAW3D_FABRIC_TWILL  ? Weave::Twill
                            : o.fabric == DRAW3D_FABRIC_FELT ? Weave::Felt
                                                             : Weave::Linen;
        // Without has_fabric_color the weave's own default colour is used, so black, which is 0,
        // can still be asked for as a fabric colour.
        settings.fabric = Fabric{weave, o.has_fabric_color ? colourOf(o.fabric_color) : defaultFabricColour(weave)};
    }
    if (o.shadow) {
        settings.shadow = Shadow{o.shadow_offset_x, o.shadow_offset_y, o.shadow_blur, o.shadow_opacity};
    }
    // DRAW3D_LIGHT_LOOK and DRAW3D_LIGHT_NONE both leave the light unset here. They part below:
    // only NONE counts as a choice of the caller's that the realistic look is told about.
    if (o.light != DRAW3D_LIGHT_LOOK && o.light != DRAW3D_LIGHT_NONE) {
        settings.light = Light{o.light};
    }
    if (o.look == DRAW3D_LOOK_REALISTIC) {
        // A field at its default counts as not given, as an option left out on the command line.
        const draw3d_options defaults = defaultOptions();
        LookChoices given;
        given.supersample = o.supersample != defaults.supersample;
        given.shadow = o.shadow != 0;
        given.threadLimit = o.max_thread_px != defaults.max_thread_px;
        given.light = o.light != DRAW3D_LIGHT_LOOK;
        // Four fields together make one choice, the ground: a fabric, transparency, another colour
        // or another opacity is enough. Asking for the default white background looks the same as
        // not asking.
        given.ground = o.fabric != DRAW3D_FABRIC_NONE || o.transparent || o.background != defaults.background ||
                       o.background_opacity != defaults.background_opacity;
        useRealisticLook(settings, given);
    }
    // Comes last, once the background, threads, fabric, light and look are settled.
    chooseMaskColour(settings);
    return DRAW3D_OK;
}

// The settings of the command's picture at width x height ("--size WxH").
// Returns a code.
int pictureSettings(const draw3d_options& known, int width, int height, RenderSettings& settings)
{
    // The size is stored without a check, because pictureEntry has already turned down a picture
    // of a wrong size before its work gets here.
    if (const int code = settingsFor(known, settings)) {
        return code;
    }
    settings.width = width;
    settings.height = height;
    return DRAW3D_OK;
}

// Checks a caller's picture: its size, then its stride. Returns a code.
int checkPictureSize(int width, int height)
{
    if (width < 1 || height < 1) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    // The product is taken in 64 bits: two sides of 65535 each give 4,294,836,225 pixels, more
    // than a 32-bit int can hold.
    if (width > kMaxPictureSide || height > kMaxPictureSide ||
        static_cast<long long>(width) * height > kMaxPicturePixels) {
        return DRAW3D_ERROR_TOO_LARGE;
    }
    return DRAW3D_OK;
}

int checkPicture(const void* rgba, int width, int height, ptrdiff_t stride)
{
    if (rgba == nullptr) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (const int code = checkPictureSize(width, height)) {
        return code;
    }
    // A row of 100 pixels needs at least 400 bytes; 416 leaves 16 bytes of padding. The lower
    // bound also refuses negative strides, and the upper one keeps row times stride from
    // overflowing. The division relies on the size check above having made sure that height is at
    // least 1.
    if (stride < static_cast<ptrdiff_t>(width) * 4 || stride > PTRDIFF_MAX / height) {
        return DRAW3D_ERROR_STRIDE;
    }
    return DRAW3D_OK;
}

void copyView(const Frame& frame, double view[4])
{
    view[0] = frame.view.x0;
    view[1] = frame.view.y0;
    view[2] = frame.view.x1;
    view[3] = frame.view.y1;
}

int codeOf(const RenderError& error)
{
    switch (error.cause()) {
    case RenderError::Cause::TooLarge:
        return DRAW3D_ERROR_TOO_LARGE;
    case RenderError::Cause::Memory:
        return DRAW3D_ERROR_MEMORY;
    case RenderError::Cause::Cancelled:
        return DRAW3D_ERROR_CANCELLED;
    // Leaves the switch for the return below it, which also stands for any cause that has no case
    // here.
    case RenderError::Cause::Settings:
        break;
    }
    return DRAW3D_ERROR_OPTIONS;
}

// Runs the work of a function and turns whatever it throws into a code, so
// that no exception leaves the C interface.
template <typename Work>
int guarded(Work work)
{
    // A code that the work returns passes through unchanged. The handlers run from the particular
    // to the general, so an exception type that is to have a code of its own needs its handler
    // above the last one.
    try {
        return work();
    } catch (const RenderError& error) {
        return codeOf(error);
    } catch (const FileError&) {
        return DRAW3D_ERROR_FILE;
    } catch (const std::bad_alloc&) {
        return DRAW3D_ERROR_MEMORY;
    } catch (...) {
        return DRAW3D_ERROR_INTERNAL;
    }
}

// The same for the reading entries, which also tell the caller why in its
// message buffer: a design's own fault in the reader's words, the rest in
// the code's.
template <typename Work>
int reporting(char* message, size_t message_size, Work work)
{
    // A FileError has no handler here and would end as an internal error, so draw3d_read_file
    // catches it itself. On success the work has to empty the message, since nothing here does.
    try {
        return work();
    } catch (const LoadError& error) {
        copyMessage(error.what(), message, message_size);
        return DRAW3D_ERROR_DESIGN;
    } catch (const std::bad_alloc&) {
        copyMessage(draw3d_error_text(DRAW3D_ERROR_MEMORY), message, message_size);
        return DRAW3D_ERROR_MEMORY;
    } catch (...) {
        copyMessage(draw3d_error_text(DRAW3D_ERROR_INTERNAL), message, message_size);
        return DRAW3D_ERROR_INTERNAL;
    }
}

// The start the picture entries share, each step with its code: the entry's
// own arguments (false: a pointer is null or a number out of range), then the
// caller's picture (`pictureCode`: what checkPicture or checkPictureSize
// said of it); then the work, guarded.
template <typename Work>
int pictureEntry(bool arguments, int pictureCode, Work work)
{
    // pictureCode was worked out before this call, as function arguments are, so checkPicture has
    // to bear null pointers and bad sizes by itself. A fault in the arguments still wins over one
    // in the picture.
    if (!arguments) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (pictureCode != DRAW3D_OK) {
        return pictureCode;
    }
    return guarded(work);
}

// The same with the caller's options, read between the arguments and the
// picture; the work is given the settings of the command's picture at
// width x height.
template <typename Work>
int pictureEntry(bool arguments, const draw3d_options* options, int width, int height, int pictureCode, Work work)
{
    if (!arguments) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    // The options' version is judged before the picture, so a call that has both wrong gets
    // DRAW3D_ERROR_VERSION.
    draw3d_options known;
    if (const int code = readOptions(options, known)) {
        return code;
    }
    // The option values are checked only inside the guarded work, after the picture's size, so a
    // picture that is too large is reported before a bad option. The settings live in this
    // function object's call, for as long as the work runs.
    return pictureEntry(true, pictureCode, [&]() -> int {
        RenderSettings settings;
        if (const int code = pictureSettings(known, width, height, settings)) {
            return code;
        }
        return work(settings);
    });
}

#if defined(DRAW3D_WITH_PNG)
// Writes the caller's pixels as a picture file, as the command writes its pictures.
int writeFile(const char* path, const unsigned char* rgba, int width, int height, ptrdiff_t stride,
              std::optional<PixelsPerMetre> density, const PictureEncoding& encoding)
{
    if (path == nullptr || path[0] == '\0') {
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (const int code = checkPicture(rgba, width, height, stride)) {
        return code;
    }
    // WebP's own limit on a side.
    if (encoding.format == PictureFormat::Webp && (width > 16383 || height > 16383)) {
        return DRAW3D_ERROR_TOO_LARGE;
    }
    return guarded([&]() -> int {
        Picture picture{DrawBuffer(width, height), density};
        _DRAWRGBAQUAD* pixel = picture.pixels.getPixels();
        bool opaque = true;
        for (int y = 0; y < height; ++y) {
            const unsigned char* in = rgba + static_cast<ptrdiff_t>(y) * stride;
            // The picture's pixels are filled blue first, so the caller's bytes 2, 1, 0 and 3 go
            // in that order. The picture's rows follow each other without gaps, while the caller's
            // start anew at y * stride, which skips any padding.
            for (int x = 0; x < width; ++x, ++pixel, in += 4) {
                *pixel = _DRAWRGBAQUAD{in[2], in[1], in[0], in[3]};
                opaque = opaque && in[3] == 255;
            }
        }
        // JPEG holds no alpha, so one pixel with an alpha below 255 is enough to refuse the
        // picture. Nothing has been written to the path by then.
        if (encoding.format == PictureFormat::Jpeg && !opaque) {
            return DRAW3D_ERROR_ARGUMENT;
        }
        // The picture is encoded whole in memory before the file is touched, so an encoder that
        // fails leaves the path as it was.
        writeOutputFile(path, encodePicture(picture, encoding));
        return DRAW3D_OK;
    });
}

// The format is not set here: this relies on a default PictureEncoding being PNG.
int writePng(const char* path, const unsigned char* rgba, int width, int height, ptrdiff_t stride,
             std::optional<PixelsPerMetre> density, const PngOptions& png = PngOptions{})
{
    PictureEncoding encoding;
    encoding.png = png;
    return writeFile(path, rgba, width, height, stride, density, encoding);
}
#endif

// A call's cancel flag, listed with its design while the call draws, so
// that draw3d_cancel reaches it.
class CancelListing {
public:
    // The flag has to be declared before its listing, so that the listing is destroyed first and
    // the design never holds a pointer to a flag that is gone. A draw3d_cancel made before this
    // point does not touch the flag.
    CancelListing(const draw3d_design* design, std::atomic<bool>& flag) : design_(design), flag_(&flag)
    {
        const std::lock_guard<std::mutex> lock(design_->drawingLock);
        design_->drawing.push_back(flag_);
    }
    // Taking the lock waits for a draw3d_cancel that is still going through the list, so the flag
    // may end its life once this returns. The search counts on finding the flag, which holds
    // because only this destructor removes entries.
    ~CancelListing()
    {
        const std::lock_guard<std::mutex> lock(design_->drawingLock);
        design_->drawing.erase(std::find(design_->drawing.begin(), design_->drawing.end(), flag_));
    }
    // Two copies would each remove the flag from the list, though it was added once.
    CancelListing(const CancelListing&) = delete;
    CancelListing& operator=(const CancelListing&) = delete;

private:
    const draw3d_design* design_;
    std::atomic<bool>* flag_;
};

// A picture's pixels as the caller's RGBA rows.
void copyPixels(const Picture& picture, unsigned char* rgba, ptrdiff_t stride)
{
    // Writes four bytes for each pixel and leaves the padding at the end of the caller's rows
    // untouched. The buffer must have been checked against this picture's own width and height.
    const _DRAWRGBAQUAD* pixel = picture.pixels.getPixels();
    for (int y = 0; y < picture.pixels.getHeight(); ++y) {
        unsigned char* out = rgba + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < picture.pixels.getWidth(); ++x, ++pixel, out += 4) {
            out[0] = pixel->red;
            out[1] = pixel->green;
            out[2] = pixel->blue;
            out[3] = pixel->alpha;
        }
    }
}

// Rendering reads the stitches and never changes them, although the core's
// calls take them without const.
Design& readOnly(const draw3d_design* design)
{
    // Several calls may draw one design at once without a lock on its stitches, so the cast holds
    // only while the functions given this reference leave the design alone.
    return const_cast<Design&>(design->design);
}

}  // namespace

extern "C" {

// The parentheses round the name keep a function-like macro of that name from expanding here. It
// writes this library's full struct, so the caller's has to be at least as large.
void(draw3d_default_options)(draw3d_options* options)
{
    if (options != nullptr) {
        *options = defaultOptions();
    }
}

void draw3d_default_options_size(draw3d_options* options, size_t size)
{
    // A size too small for struct_size could not record itself, and one above INT_MAX would not
    // fit the field; in both cases nothing is written.
    if (options == nullptr || size < sizeof(int) || size > INT_MAX) {
        return;
    }
    const draw3d_options defaults = defaultOptions();
    copyFields(&defaults, options, size);
    // Replaces the library's size, which the copy put there, with the caller's, so that
    // readOptions later reads only the fields the caller owns. A size beyond this library's struct
    // is recorded too, and readOptions then answers DRAW3D_ERROR_VERSION.
    options->struct_size = static_cast<int>(size);
}

int draw3d_check_options(const draw3d_options* options, char* message, size_t message_size)
{
    // A null message is allowed with a size of 0, for callers that want only the code; with any
    // other size it is a mistake.
    if (options == nullptr || (message == nullptr && message_size > 0)) {
        copyMessage("draw3d_check_options: a NULL argument", message, message_size);
        return DRAW3D_ERROR_ARGUMENT;
    }
    draw3d_options known;
    if (const int code = readOptions(options, known)) {
        copyMessage(draw3d_error_text(code), message, message_size);
        return code;
    }
    try {
        std::string why;
        // When the options pass, why is still empty and the copy clears the caller's buffer, so an
        // old message does not linger.
        const int code = checkOptions(known, why);
        copyMessage(why, message, message_size);
        return code;
    } catch (const std::bad_alloc&) {
        copyMessage(draw3d_error_text(DRAW3D_ERROR_MEMORY), message, message_size);
        return DRAW3D_ERROR_MEMORY;
    }
}

// The result is packed as 0xAARRGGBB: opaque red is 0xFFFF0000. The colour fields of the options
// take no more than 0xFFFFFF, so a caller has to split off the alpha byte before storing the
// colour there.
int draw3d_parse_color(const char* option, const char* text, int with_alpha, uint32_t* color, char* message,
                       size_t message_size)
{
    if (option == nullptr || text == nullptr || color == nullptr || (message == nullptr && message_size > 0)) {
        copyMessage("draw3d_parse_color: a NULL argument", message, message_size);
        return DRAW3D_ERROR_ARGUMENT;
    }
    try {
        const std::string_view given(text);
        std::optional<ColourWithAlpha> parsed;
        if (with_alpha) {
            // Only the form with alpha knows "none", which comes out as 0, black at alpha 0.
            // Without alpha a plain colour gets 255.
            parsed = given == "none" ? ColourWithAlpha{GColor(0, 0, 0), 0} : parseColourWithAlpha(given);
        } else if (const std::optional<GColor> plain = parseColour(given)) {
            parsed = ColourWithAlpha{*plain, 255};
        }
        if (!parsed) {
            // The command's words for the options that take colours.
            const std::string expected = with_alpha ? optionRow("background")->expected
                                                    : std::string("a colour: ") + kColourForms;
            copyMessage(std::string(option) + ": '" + text + "' is not " + expected, message, message_size);
            return DRAW3D_ERROR_ARGUMENT;
        }
        *color = static_cast<uint32_t>(parsed->alpha) << 24 | static_cast<uint32_t>(parsed->colour.red()) << 16 |
                 static_cast<uint32_t>(parsed->colour.green()) << 8 | parsed->colour.blue();
        copyMessage(std::string(), message, message_size);
        return DRAW3D_OK;
    } catch (const std::bad_alloc&) {
        copyMessage(draw3d_error_text(DRAW3D_ERROR_MEMORY), message, message_size);
        return DRAW3D_ERROR_MEMORY;
    }
}

int draw3d_read(const void* bytes, size_t size, const char* file_name, draw3d_design** design, char* message,
                size_t message_size)
{
    // Cleared before any check, so after a failure the caller holds null, which draw3d_free
    // accepts, and not a stale pointer.
    if (design != nullptr) {
        *design = nullptr;
    }
    if (bytes == nullptr || file_name == nullptr || design == nullptr || (message == nullptr && message_size > 0)) {
        copyMessage("draw3d_read: a NULL argument", message, message_size);
        return DRAW3D_ERROR_ARGUMENT;
    }
    return reporting(message, message_size, [&]() -> int {
        const std::string name(file_name);
        // Checked before the bytes are copied, so an oversized input costs no memory.
        if (size > kMaxInputBytes) {
            copyMessage(name + ": is " + std::to_string(size) + " bytes, too large for a design", message,
                        message_size);
            return DRAW3D_ERROR_DESIGN;
        }
        const auto* first = static_cast<const unsigned char*>(bytes);
        // The reader is given its own copy of the bytes, so the caller may release the buffer as
        // soon as this call returns.
        LoadedDesign loaded = readDesignBytes(std::vector<unsigned char>(first, first + size), name);
        *design = new draw3d_design{std::move(loaded.design), loaded.format->name, name, std::string()};
        copyMessage(std::string(), message, message_size);
        return DRAW3D_OK;
    });
}

int draw3d_read_file(const char* path, draw3d_design** design, char* message, size_t message_size)
{
    if (design != nullptr) {
        *design = nullptr;
    }
    if (path == nullptr || design == nullptr || (message == nullptr && message_size > 0)) {
        copyMessage("draw3d_read_file: a NULL argument", message, message_size);
        return DRAW3D_ERROR_ARGUMENT;
    }
    return reporting(message, message_size, [&]() -> int {
        // The printable form is for messages only; the file is opened, and the design's file name
        // kept, with the path as given.
        const std::string name = printableText(path);
        std::vector<unsigned char> bytes;
        // Caught here to put the file's name before the reason and to answer DRAW3D_ERROR_FILE;
        // left to reporting(), it would come out as an internal error.
        try {
            bytes = readInputFile(path);
        } catch (const FileError& error) {
            copyMessage(name + ": " + error.what(), message, message_size);
            return DRAW3D_ERROR_FILE;
        }
        LoadedDesign loaded = readDesignBytes(bytes, path, name);
        *design = new draw3d_design{std::move(loaded.design), loaded.format->name, std::string(path), std::string()};
        copyMessage(std::string(), message, message_size);
        return DRAW3D_OK;
    });
}

// The design must not be in use by another call meanwhile, since drawingLock guards only the list
// of flags. Names, codes and warnings obtained earlier from the design are no longer valid once
// this succeeds.
int draw3d_read_threads(draw3d_design* design, const void* bytes, size_t size, const char* file_name, char* message,
                        size_t message_size)
{
    if (design == nullptr || bytes == nullptr || file_name == nullptr || (message == nullptr && message_size > 0)) {
        copyMessage("draw3d_read_threads: a NULL argument", message, message_size);
        return DRAW3D_ERROR_ARGUMENT;
    }
    const std::string name(file_name);
    if (size > kMaxInputBytes) {
        copyMessage(name + ": is " + std::to_string(size) + " bytes, too large for a thread-colour file", message,
                    message_size);
        return DRAW3D_ERROR_DESIGN;
    }
    try {
        const auto* first = static_cast<const unsigned char*>(bytes);
        const ThreadList list = readThreadFileBytes(std::vector<unsigned char>(first, first + size), name);
        // The threads are assigned to a copy that is moved in only at the end, so a file that
        // cannot be used leaves the design with its old colours and warnings.
        Design coloured = design->design;
        assignBlockThreads(coloured, list.threads);
        // Added after the warnings the design already has, each with the file's name in front to
        // tell them from the design's own.
        for (const std::string& warning : list.warnings) {
            coloured.warnings.push_back(name + ": " + warning);
        }
        design->design = std::move(coloured);
        design->coloursFrom = name;
        copyMessage(std::string(), message, message_size);
        return DRAW3D_OK;
    } catch (const DesignError& error) {
        copyMessage(name + ": " + threadFileErrorText(error), message, message_size);
        return DRAW3D_ERROR_DESIGN;
    } catch (const std::bad_alloc&) {
        copyMessage(draw3d_error_text(DRAW3D_ERROR_MEMORY), message, message_size);
        return DRAW3D_ERROR_MEMORY;
    } catch (...) {
        copyMessage(draw3d_error_text(DRAW3D_ERROR_INTERNAL), message, message_size);
        return DRAW3D_ERROR_INTERNAL;
    }
}

int draw3d_demo(draw3d_design** design)
{
    if (design == nullptr) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    *design = nullptr;
    return guarded([&]() -> int {
        *design = new draw3d_design{demoDesign(), "", std::string(), std::string()};
        return DRAW3D_OK;
    });
}

// Null is allowed. No call may still be drawing the design, and a frame sequence started from it
// must not render afterwards.
void draw3d_free(draw3d_design* design)
{
    delete design;
}

const char* draw3d_format_name(const draw3d_design* design)
{
    return design == nullptr ? "" : design->formatName;
}

size_t draw3d_stitch_count(const draw3d_design* design)
{
    return design == nullptr ? 0 : design->design.stitches.size();
}

size_t draw3d_thread_count(const draw3d_design* design)
{
    return design == nullptr ? 0 : design->design.threads.size();
}

size_t draw3d_warning_count(const draw3d_design* design)
{
    return design == nullptr ? 0 : design->design.warnings.size();
}

// The text belongs to the design and lasts until the design is freed or its colours are read anew.
// An index past the end gives null, so a caller can count up until it gets one.
const char* draw3d_warning(const draw3d_design* design, size_t index)
{
    if (design == nullptr || index >= design->design.warnings.size()) {
        return nullptr;
    }
    return design->design.warnings[index].c_str();
}

size_t draw3d_colour_change_count(const draw3d_design* design)
{
    if (design == nullptr) {
        return 0;
    }
    size_t changes = 0;
    for (const VStitch& stitch : design->design.stitches) {
        changes += stitch.isColorChange() ? 1 : 0;
    }
    return changes;
}

// Either result may be null when it is not wanted. A caller can walk the blocks from 0 until
// DRAW3D_ERROR_ARGUMENT comes back; each call works out the block ends again from all the
// stitches.
int draw3d_colour_block(const draw3d_design* design, size_t block, size_t* end, int* colour)
{
    if (design == nullptr) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    return guarded([&]() -> int {
        const std::vector<int> ends = colourBlockEnds(design->design.stitches);
        if (block >= ends.size()) {
            return DRAW3D_ERROR_ARGUMENT;
        }
        // A block starts where the one before it ended: with ends of 120 and 300, block 1 covers
        // stitches 120 to 299.
        const size_t start = block == 0 ? 0 : static_cast<size_t>(ends[block - 1]);
        if (end != nullptr) {
            *end = static_cast<size_t>(ends[block]);
        }
        if (colour != nullptr) {
            // The colour is that of the block's first stitch. An empty block at the very end
            // starts at the stitch count, where there is no stitch to read, and gets 0.
            const std::vector<VStitch>& stitches = design->design.stitches;
            *colour = start < stitches.size() ? stitches[start].getColor() : 0;
        }
        return DRAW3D_OK;
    });
}

// Each result may be null. The name and code point into the design's own thread, so getName and
// getCode have to return references and not copies; the colour is 0xRRGGBB with no alpha, the form
// the options' palette takes.
int draw3d_thread(const draw3d_design* design, size_t index, uint32_t* colour, const char** name, const char** code)
{
    if (design == nullptr || index >= design->design.threads.size()) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    const ThreadProperty& thread = design->design.threads[index];
    const GColor rgb = thread.getColour();
    if (colour != nullptr) {
        *colour = static_cast<uint32_t>(rgb.red()) << 16 | static_cast<uint32_t>(rgb.green()) << 8 |
                  static_cast<uint32_t>(rgb.blue());
    }
    if (name != nullptr) {
        *name = thread.getName().c_str();
    }
    if (code != nullptr) {
        *code = thread.getCode().c_str();
    }
    return DRAW3D_OK;
}

int draw3d_extent(const draw3d_design* design, const draw3d_options* options, int extent[4])
{
    if (design == nullptr || extent == nullptr) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    draw3d_options known;
    if (const int code = readOptions(options, known)) {
        return code;
    }
    return guarded([&]() -> int {
        RenderSettings settings;
        if (const int code = settingsFor(known, settings)) {
            return code;
        }
        // Measured on a copy, so the design's own stitches stay as they are whatever the measuring
        // does to the list.
        std::vector<VStitch> stitches = design->design.stitches;
        const DesignMeasure measure = measureDesign(stitches, settings.param);
        extent[0] = measure.minX;
        extent[1] = measure.minY;
        extent[2] = measure.maxX;
        extent[3] = measure.maxY;
        return DRAW3D_OK;
    });
}

int draw3d_info_json(const draw3d_design* design, const draw3d_options* options, char* text, size_t size,
                     size_t* length)
{
    if (design == nullptr || length == nullptr || (text == nullptr && size > 0)) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    draw3d_options known;
    if (const int code = readOptions(options, known)) {
        return code;
    }
    return guarded([&]() -> int {
        RenderSettings settings;
        if (const int code = settingsFor(known, settings)) {
            return code;
        }
        const std::string json = factsJson(
            designFacts(readOnly(design), design->fileName, design->formatName, design->coloursFrom, settings.param));
        *length = json.size();
        // Writes the whole text with its terminator or nothing: 500 characters need a size of 501.
        // The call succeeds either way, so a caller asks for the length with size 0, allocates one
        // byte more and calls again, or compares size with length.
        if (size > json.size()) {
            std::memcpy(text, json.c_str(), json.size() + 1);
        }
        return DRAW3D_OK;
    });
}

namespace {

int renderOn(draw3d_crew* crew, const draw3d_design* design, const draw3d_options* options, int width, int height,
             unsigned char* rgba, ptrdiff_t stride)
{
    return pictureEntry(design != nullptr, options, width, height, checkPicture(rgba, width, height, stride),
                        [&](RenderSettings& settings) -> int {
        std::atomic<bool> cancelled{false};
        // Listed before the wait for the crew below, so draw3d_cancel also reaches a call that is
        // still waiting for its turn.
        const CancelListing listing(design, cancelled);
        settings.cancel = &cancelled;
        // Stays empty without a crew. With one, it is declared out here so that the lock lasts
        // until the pixels are copied and not just to the end of the if.
        std::unique_lock<std::mutex> turn;
        if (crew != nullptr) {
            turn = std::unique_lock<std::mutex>(crew->turn);
            settings.crew = &crew->threads;
        }
        // The copy starts only when the whole picture is done: if renderDesign throws, on a cancel
        // or for lack of memory, the caller's pixels are left untouched.
        copyPixels(renderDesign(readOnly(design), settings), rgba, stride);
        return DRAW3D_OK;
    });
}

}  // namespace

int draw3d_render(const draw3d_design* design, const draw3d_options* options, int width, int height,
                  unsigned char* rgba, ptrdiff_t stride)
{
    return renderOn(nullptr, design, options, width, height, rgba, stride);
}

draw3d_crew* draw3d_crew_new(int threads)
{
    // The range is that of the threads option, whose row has to exist, as the pointer is followed
    // without a test. A number out of range and a failure to start the threads both give null.
    if (!optionValueInRange(*optionRowOfField("threads"), threads)) {
        return nullptr;
    }
    try {
        return new draw3d_crew(threads);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// No render may be using the crew or waiting for its turn when it is freed.
void draw3d_crew_free(draw3d_crew* crew)
{
    delete crew;
}

int draw3d_render_with(draw3d_crew* crew, const draw3d_design* design, const draw3d_options* options, int width,
                       int height, unsigned char* rgba, ptrdiff_t stride)
{
    // Refused here, because renderOn would take a null crew as a wish to draw without one.
    if (crew == nullptr) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    return renderOn(crew, design, options, width, height, rgba, stride);
}

int draw3d_frames_start(const draw3d_design* design, const draw3d_options* options, int width, int height,
                        draw3d_frames** frames)
{
    if (frames != nullptr) {
        *frames = nullptr;
    }
    return pictureEntry(design != nullptr && frames != nullptr, options, width, height,
                        checkPictureSize(width, height), [&](RenderSettings& settings) -> int {
        // The runtime's rand would be held from one call to the next.
        if (!settings.param.repeatableVariation) {
            return DRAW3D_ERROR_OPTIONS;
        }
        std::unique_ptr<draw3d_frames> made(new draw3d_frames{design, settings, nullptr, width, height});
        // Set before the SewingFrames is made from these settings, so that they already carry the
        // flag that draw3d_frames_cancel raises. If the making throws, the unique_ptr frees the
        // object and the caller's pointer stays null.
        made->settings.cancel = &made->cancelled;
        made->frames = std::make_unique<SewingFrames>(readOnly(design), made->settings, kFramesPlacesMemory);
        *frames = made.release();
        return DRAW3D_OK;
    });
}

int draw3d_thumbnail_size(const draw3d_design* design, int box_width, int box_height, int* width, int* height)
{
    return pictureEntry(design != nullptr && width != nullptr && height != nullptr,
                        checkPictureSize(box_width, box_height), [&]() -> int {
        // The same settings and the same frameFor as in draw3d_thumbnail, so the size told here is
        // the one that call will ask the buffer to hold.
        const Frame frame = frameFor(readOnly(design), thumbnailSettings(Box{box_width, box_height}));
        *width = frame.width;
        *height = frame.height;
        return DRAW3D_OK;
    });
}

// The two densities come back as 0 when the picture has none, which is also how
// draw3d_write_png_with and draw3d_write_picture are told to write none.
int draw3d_thumbnail(const draw3d_design* design, int box_width, int box_height, int threads, unsigned char* rgba,
                     ptrdiff_t stride, uint32_t* x_per_metre, uint32_t* y_per_metre)
{
    const bool arguments = design != nullptr && x_per_metre != nullptr && y_per_metre != nullptr &&
                           optionValueInRange(*optionRowOfField("threads"), threads);
    return pictureEntry(arguments, checkPictureSize(box_width, box_height), [&]() -> int {
        RenderSettings settings = thumbnailSettings(Box{box_width, box_height});
        settings.drawingThreads = threads;
        const Frame frame = frameFor(readOnly(design), settings);
        // The buffer is measured against the thumbnail's real size, known only now, and not
        // against the box, so it needs no more than draw3d_thumbnail_size said.
        if (const int code = checkPicture(rgba, frame.width, frame.height, stride)) {
            return code;
        }
        std::atomic<bool> cancelled{false};
        const CancelListing listing(design, cancelled);
        settings.cancel = &cancelled;
        const Picture picture = renderDesign(readOnly(design), settings);
        const _DRAWRGBAQUAD* pixel = picture.pixels.getPixels();
        for (int y = 0; y < frame.height; ++y) {
            unsigned char* out = rgba + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < frame.width; ++x, ++pixel, out += 4) {
                out[0] = pixel->red;
                out[1] = pixel->green;
                out[2] = pixel->blue;
                out[3] = pixel->alpha;
            }
        }
        *x_per_metre = picture.density ? picture.density->x : 0;
        *y_per_metre = picture.density ? picture.density->y : 0;
        return DRAW3D_OK;
    });
}

int draw3d_frames_render(draw3d_frames* frames, size_t end, unsigned char* rgba, ptrdiff_t stride)
{
    if (frames == nullptr) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    if (const int code = checkPicture(rgba, frames->width, frames->height, stride)) {
        return code;
    }
    // frames is null after a rebuild has failed, and the sequence then refuses every later call.
    // end may equal the stitch count, which asks for the finished picture.
    if (!frames->frames || end > static_cast<size_t>(frames->frames->stitchCount())) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    return guarded([&]() -> int {
        // Clears what an earlier cancel left behind, so a cancelled sequence can be used again; a
        // cancel counts only for a call that is already past this line.
        frames->cancelled.store(false);
        const CancelListing listing(frames->design, frames->cancelled);
        // Going forward only adds stitches. With 500 drawn and an end of 200, a sequence that
        // cannot go back is thrown away and drawn again from the first stitch.
        if (end < static_cast<size_t>(frames->frames->drawn()) && !frames->frames->goesBack()) {
            // A picture too large to keep a place: from the start again.
            frames->frames.reset();
            // The old sequence is gone before the new one is made, so the two are not held in
            // memory together. If the making throws, the pointer stays null.
            frames->frames =
                std::make_unique<SewingFrames>(readOnly(frames->design), frames->settings, kFramesPlacesMemory);
        }
        copyPixels(frames->frames->pictureUntil(static_cast<int>(end)), rgba, stride);
        return DRAW3D_OK;
    });
}

// Takes no lock, since the flag is atomic. It stops this sequence alone, where draw3d_cancel stops
// every call listed with the design; the sequence must not be freed meanwhile.
void draw3d_frames_cancel(const draw3d_frames* frames)
{
    if (frames != nullptr) {
        frames->cancelled.store(true);
    }
}

size_t draw3d_frames_drawn(const draw3d_frames* frames)
{
    return frames == nullptr || !frames->frames ? 0 : static_cast<size_t>(frames->frames->drawn());
}

void draw3d_frames_free(draw3d_frames* frames)
{
    delete frames;
}

int draw3d_view(const draw3d_design* design, const draw3d_options* options, int width, int height, double view[4])
{
    return pictureEntry(design != nullptr && view != nullptr, options, width, height, checkPictureSize(width, height),
                        [&](RenderSettings& settings) -> int {
        const Frame frame = frameFor(readOnly(design), settings);
        copyView(frame, view);
        return DRAW3D_OK;
    });
}

int draw3d_picture_size(const draw3d_design* design, const draw3d_options* options, int width, double pixels_per_mm,
                        int* picture_width, int* picture_height, double view[4])
{
    if (design == nullptr || picture_width == nullptr || picture_height == nullptr || view == nullptr) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    draw3d_options known;
    if (const int code = readOptions(options, known)) {
        return code;
    }
    // At most one of width and pixels_per_mm may be above 0; with both at 0 the settings' own size
    // stands. The negated comparison refuses NaN, and infinity is asked for separately.
    if (width < 0 || !(pixels_per_mm >= 0.0) || !std::isfinite(pixels_per_mm) ||
        (width > 0 && pixels_per_mm > 0.0)) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    return guarded([&]() -> int {
        RenderSettings settings;
        if (const int code = settingsFor(known, settings)) {
            return code;
        }
        if (width > 0) {
            settings.width = width;
        } else if (pixels_per_mm > 0.0) {
            settings.pixelsPerMillimetre = pixels_per_mm;
        }
        const Frame frame = frameFor(readOnly(design), settings);
        *picture_width = frame.width;
        *picture_height = frame.height;
        copyView(frame, view);
        return DRAW3D_OK;
    });
}

int draw3d_pixels_per_metre(const draw3d_design* design, const draw3d_options* options, int width, int height,
                            uint32_t* x_per_metre, uint32_t* y_per_metre)
{
    const bool arguments =
        design != nullptr && x_per_metre != nullptr && y_per_metre != nullptr && width >= 1 && height >= 1;
    return pictureEntry(arguments, options, width, height, checkPictureSize(width, height),
                        [&](RenderSettings& settings) -> int {
        const std::optional<PixelsPerMetre> density = densityOf(frameFor(readOnly(design), settings), design->design);
        // Without a density the two results are left unwritten, so a caller has to look at the
        // code before reading them.
        if (!density) {
            return DRAW3D_ERROR_OPTIONS;
        }
        *x_per_metre = density->x;
        *y_per_metre = density->y;
        return DRAW3D_OK;
    });
}

#if defined(_WIN32)
int draw3d_paint_hdc(HDC__* dc, const draw3d_design* design, const draw3d_options* options, int x, int y, int width,
                     int height, unsigned long rop)
{
    // There is no pixel buffer to check: the DC is passed only as a pointer that is not null, with
    // the tightest stride, so that checkPicture comes down to the limits on the size.
    return pictureEntry(design != nullptr && dc != nullptr, options, width, height,
                        checkPicture(dc, width, height, static_cast<ptrdiff_t>(width) * 4),
                        [&](RenderSettings& settings) -> int {
        std::atomic<bool> cancelled{false};
        const CancelListing listing(design, cancelled);
        settings.cancel = &cancelled;
        const Picture picture = renderDesign(readOnly(design), settings);
        // Within guarded() alone, an invalid_argument from the drawing context would become an
        // internal error; here it is put down to the caller's arguments.
        try {
            // The DC's device pixels one for one, whatever its own mapping.
            CDC device(dc);
            device.setOrigin(0.0, 0.0);
            device.setScale(1.0, 1.0);
            CDCBuffer buffer(&device, x, y, width, height);
            // Both buffers hold width x height pixels of the same type with no gap between rows,
            // so one copy moves the whole picture.
            std::memcpy(buffer.getBuffer()->getPixels(), picture.pixels.getPixels(),
                        picture.pixels.pixelCount() * sizeof(_DRAWRGBAQUAD));
            return buffer.blit(static_cast<int>(rop)) == 0 ? DRAW3D_OK : DRAW3D_ERROR_ARGUMENT;
        } catch (const std::invalid_argument&) {
            return DRAW3D_ERROR_ARGUMENT;
        }
    });
}
#endif

#if defined(DRAW3D_WITH_PNG)
int draw3d_write_png(const char* path, const unsigned char* rgba, int width, int height, ptrdiff_t stride)
{
    return writePng(path, rgba, width, height, stride, std::nullopt);
}

int draw3d_write_png_density(const char* path, const unsigned char* rgba, int width, int height, ptrdiff_t stride,
                             uint32_t x_per_metre, uint32_t y_per_metre)
{
    if (x_per_metre < 1 || y_per_metre < 1) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    return writePng(path, rgba, width, height, stride, PixelsPerMetre{x_per_metre, y_per_metre});
}

int draw3d_write_png_with(const char* path, const unsigned char* rgba, int width, int height, ptrdiff_t stride,
                          uint32_t x_per_metre, uint32_t y_per_metre, int compression, int threads)
{
    // Two zeros mean no density. One zero beside another number is refused below, so 11811 and 0
    // give DRAW3D_ERROR_ARGUMENT.
    const bool density = x_per_metre != 0 || y_per_metre != 0;
    if ((density && (x_per_metre < 1 || y_per_metre < 1)) || compression < DRAW3D_COMPRESSION_FAST ||
        compression > DRAW3D_COMPRESSION_SMALL || !optionValueInRange(*optionRowOfField("threads"), threads)) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    // Indexed by the C constant, so the order has to follow DRAW3D_COMPRESSION_FAST to
    // DRAW3D_COMPRESSION_SMALL, counted from 0; the range check above keeps the index inside.
    const PngCompression compressions[] = {PngCompression::Fast, PngCompression::Default, PngCompression::Small};
    return writePng(path, rgba, width, height, stride,
                    density ? std::optional<PixelsPerMetre>(PixelsPerMetre{x_per_metre, y_per_metre}) : std::nullopt,
                    PngOptions{compressions[compression], threads});
}
#endif

// The language makes a local static once even when several threads call at the same time. The
// pointer stays valid to the end of the program and is not the caller's to free.
const char* draw3d_design_extensions(void)
{
    // Made once, from the readers' own table; a static the callers share.
    static const std::string extensions = [] {
        std::string text;
        for (const DesignFormat& format : designFormats()) {
            for (const std::string& extension : format.extensions) {
                text += (text.empty() ? "" : " ") + extension;
            }
        }
        return text;
    }();
    return extensions.c_str();
}

int draw3d_picture_format_available(int format)
{
    const PictureFormat formats[] = {PictureFormat::Png, PictureFormat::Webp, PictureFormat::Jpeg};
#if defined(DRAW3D_WITH_PNG)
    // The range is tested before the array is indexed, so an unknown number gives 0. The order of
    // formats has to match the DRAW3D_PICTURE constants, counted from 0.
    return format >= DRAW3D_PICTURE_PNG && format <= DRAW3D_PICTURE_JPEG && pictureFormatAvailable(formats[format]);
#else
    // The WebAssembly module writes no files.
    (void)formats;
    (void)format;
    return 0;
#endif
}

#if defined(DRAW3D_WITH_PNG)
int draw3d_write_picture(const char* path, const unsigned char* rgba, int width, int height, ptrdiff_t stride,
                         uint32_t x_per_metre, uint32_t y_per_metre, int format, int quality)
{
    const bool density = x_per_metre != 0 || y_per_metre != 0;
    if (path == nullptr || (density && (x_per_metre < 1 || y_per_metre < 1)) || quality < 0 || quality > 100 ||
        format < DRAW3D_PICTURE_BY_NAME || format > DRAW3D_PICTURE_JPEG) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    PictureEncoding encoding;
    if (format == DRAW3D_PICTURE_BY_NAME) {
        const std::string name(path);
        // Finds the last dot or separator, whichever is later: "a.b.png" gives "png", while in
        // "out.d/picture" the slash comes last, so the name has no extension and is refused.
        const std::size_t dot = name.find_last_of("./\\");
        const std::optional<PictureFormat> named =
            dot != std::string::npos && name[dot] == '.' ? pictureFormatNamed(name.substr(dot + 1)) : std::nullopt;
        if (!named) {
            return DRAW3D_ERROR_ARGUMENT;
        }
        encoding.format = *named;
    } else {
        const PictureFormat formats[] = {PictureFormat::Png, PictureFormat::Webp, PictureFormat::Jpeg};
        encoding.format = formats[format];
    }
    if (!pictureFormatAvailable(encoding.format)) {
        return DRAW3D_ERROR_UNAVAILABLE;
    }
    // A quality of 0 means the encoder's own default. PNG loses nothing and has no quality to set,
    // so a number given for it is refused instead of ignored.
    if (quality > 0 && encoding.format == PictureFormat::Png) {
        return DRAW3D_ERROR_ARGUMENT;
    }
    encoding.quality = quality > 0 ? std::optional<int>(quality) : std::nullopt;
    return writeFile(path, rgba, width, height, stride,
                     density ? std::optional<PixelsPerMetre>(PixelsPerMetre{x_per_metre, y_per_metre}) : std::nullopt,
                     encoding);
}
#endif

int draw3d_write_design(const draw3d_design* design, const char* path, char* message, size_t message_size)
{
    if (design == nullptr || path == nullptr || path[0] == '\0' || (message == nullptr && message_size > 0)) {
        copyMessage("draw3d_write_design: a NULL argument or an empty path", message, message_size);
        return DRAW3D_ERROR_ARGUMENT;
    }
    try {
        const DesignWriter* writer = findDesignWriter(path);
        if (writer == nullptr) {
            copyMessage(std::string(path) + ": not a file that designs are written in (" + designWriterExtensions() +
                            ")",
                        message, message_size);
            return DRAW3D_ERROR_ARGUMENT;
        }
        std::vector<std::string> warnings;
        std::vector<unsigned char> bytes;
        // The design is converted whole in memory before the file is opened, so one that the
        // format cannot hold leaves nothing at the path. The inner handlers add the path and the
        // reason, which the outer ones do not know.
        try {
            bytes = writer->write(design->design, stemPart(path), warnings);
        } catch (const DesignError& error) {
            copyMessage(std::string(path) + ": not converted to " + writer->name + ": " + error.what(), message,
                        message_size);
            return DRAW3D_ERROR_DESIGN;
        }
        try {
            writeOutputFile(path, bytes);
        } catch (const FileError& error) {
            copyMessage(std::string(path) + ": " + error.what(), message, message_size);
            return DRAW3D_ERROR_FILE;
        }
        // After a success the message holds the writer's warnings, a line each, or is empty. A
        // caller has to go by the code, since text in the buffer does not mean failure.
        std::string text;
        for (const std::string& warning : warnings) {
            text += warning + "\n";
        }
        copyMessage(text, message, message_size);
        return DRAW3D_OK;
    } catch (const std::bad_alloc&) {
        copyMessage(draw3d_error_text(DRAW3D_ERROR_MEMORY), message, message_size);
        return DRAW3D_ERROR_MEMORY;
    } catch (...) {
        copyMessage(draw3d_error_text(DRAW3D_ERROR_INTERNAL), message, message_size);
        return DRAW3D_ERROR_INTERNAL;
    }
}

// The texts are literals, so they need no freeing and stay valid. The entries in this interface
// also use them as messages when they have no words of their own, so a new code needs a case here.
const char* draw3d_error_text(int code)
{
    switch (code) {
    case DRAW3D_OK:
        return "no error";
    case DRAW3D_ERROR_ARGUMENT:
        return "an argument is NULL, below 1 or outside its range";
    case DRAW3D_ERROR_VERSION:
        return "the options come from a newer version of the library, or have no size";
    case DRAW3D_ERROR_TOO_LARGE:
        return "a picture too large to hold (at most 65535 pixels a side and 2^28 in all, within the memory limit)";
    case DRAW3D_ERROR_STRIDE:
        return "the stride is shorter than a row of pixels, or so long that the rows run past the end of memory";
    case DRAW3D_ERROR_DESIGN:
        return "not a design that can be read";
    case DRAW3D_ERROR_OPTIONS:
        return "the options ask for what this design cannot give";
    case DRAW3D_ERROR_MEMORY:
        return "not enough memory";
    case DRAW3D_ERROR_FILE:
        return "the file cannot be written";
    case DRAW3D_ERROR_INTERNAL:
        return "an unforeseen failure inside the library";
    case DRAW3D_ERROR_UNAVAILABLE:
        return "this build of the library does not write that picture format";
    case DRAW3D_ERROR_CANCELLED:
        return "cancelled by draw3d_cancel";
    default:
        return "an unknown code";
    }
}

void draw3d_cancel(const draw3d_design* design)
{
    if (design == nullptr) {
        return;
    }
    // While the lock is held no listed call can end its CancelListing, so each flag still exists
    // when it is set. This only raises the flags and does not wait for the drawing to stop; calls
    // that list themselves later are not affected.
    const std::lock_guard<std::mutex> lock(design->drawingLock);
    for (std::atomic<bool>* flag : design->drawing) {
        flag->store(true);
    }
}

const char* draw3d_version(void)
{
    return DRAW3D_VERSION;
}

}  // extern "C"
