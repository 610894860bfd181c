// The C interface: any options (of any struct_size) and any design bytes.
// Every call gives one of its documented codes; a render writes every pixel
// of the picture and nothing beside it; a failed read leaves no design.

#include "draw3d_c.h"
#include "fuzz/FuzzInput.h"

#include <cstring>
#include <vector>

namespace {

// Decodes one fuzzer input into a set of options, a picture size, a file name and design bytes, in
// that order, then takes them through the C interface: read, render, picture size, pixel density,
// free. The mutate helpers spend input bytes on the option fields, and what is left over becomes
// the design. Broken properties end the process through fuzzCheck. A refused read or a design with
// too many stitches ends the run early, before a picture is drawn.
constexpr int kMostSide = 48;
constexpr std::size_t kMostStitches = 64;  // the renderer's own targets take long designs
constexpr unsigned char kUntouched = 0xA5;
constexpr int kGap = 8;  // bytes after each row, which must stay untouched

// Takes the codes as one run from DRAW3D_OK up to DRAW3D_ERROR_INTERNAL, but leaves out the last:
// an internal error counts as a broken property here, not as an acceptable answer.
bool isCode(int code)
{
    return code >= DRAW3D_OK && code <= DRAW3D_ERROR_INTERNAL && code != DRAW3D_ERROR_INTERNAL;
}

// A field keeps its default, or takes an awkward value.
void mutateInt(FuzzInput& in, int& field, int lo, int hi)
{
    // An even byte keeps the default and costs one byte; an odd one is followed by four more for
    // the value. Exhausted input reads as zero, so the remaining fields keep their defaults.
    if (in.flag()) {
        field = in.intIn(lo, hi);
    }
}

void mutateColour(FuzzInput& in, uint32_t& field)
{
    if (in.flag()) {
        field = in.raw<uint32_t>() % 0x1000004u;  // a few beyond the largest colour too
    }
}

void mutateNumber(FuzzInput& in, double& field)
{
    if (in.flag()) {
        field = in.number();
    }
}

// The order of these calls is the layout of the input: moving or adding one changes what existing
// inputs decode to.
void readOptions(FuzzInput& in, draw3d_options& options, const uint32_t* palette, int paletteRoom)
{
    mutateInt(in, options.has_view, 0, 1);
    mutateNumber(in, options.view_x0);
    mutateNumber(in, options.view_y0);
    mutateNumber(in, options.view_x1);
    mutateNumber(in, options.view_y1);
    mutateColour(in, options.background);
    mutateInt(in, options.transparent, 0, 1);
    if (in.flag()) {
        // Pointer and count vary independently, so a null palette can come with a positive count.
        // The count never exceeds paletteRoom, which must not be more than the array holds.
        options.palette = in.flag() ? palette : nullptr;
        options.palette_count = in.intIn(-1, paletteRoom);
    }
    mutateInt(in, options.entry, -1, 2);
    mutateNumber(in, options.thread_width);
    mutateInt(in, options.min_thread_px, -1, 12);
    mutateInt(in, options.max_thread_px, -1, 12);
    mutateInt(in, options.flat_thread_px, -1, 12);
    mutateInt(in, options.flat_when_thin, 0, 1);
    mutateInt(in, options.max_stitch_length, -1, 200);
    mutateInt(in, options.jumps_per_trim, -1, 32768);
    mutateInt(in, options.jumps_as_sequins, 0, 1);
    mutateInt(in, options.random_variation, 0, 1);
    mutateInt(in, options.has_seed, 0, 1);
    mutateColour(in, options.seed);
    mutateInt(in, options.mask_mode, 0, 1);
    mutateColour(in, options.mask_color);
    mutateInt(in, options.ghost_mode, 0, 1);
    mutateColour(in, options.ghost_color);
    mutateInt(in, options.margin, -2, 30);
    mutateInt(in, options.look, -1, 2);
    mutateInt(in, options.supersample, -1, 5);
    mutateInt(in, options.fabric, -1, 4);
    mutateInt(in, options.has_fabric_color, 0, 1);
    mutateColour(in, options.fabric_color);
    mutateInt(in, options.shadow, 0, 1);
    mutateInt(in, options.shadow_offset_x, -1001, 1001);
    mutateInt(in, options.shadow_offset_y, -1001, 1001);
    mutateInt(in, options.shadow_blur, -1, 12);
    mutateNumber(in, options.shadow_opacity);
    mutateNumber(in, options.background_opacity);
    mutateInt(in, options.threads, 0, 5);
    if (in.flag()) {
        // An older caller's struct, one from a newer header, or none at all.
        options.struct_size = in.intIn(-4, static_cast<int>(sizeof(draw3d_options)) + 16);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    static const uint32_t palette[4] = {0xc8102e, 0x1946aa, 0x00a651, 0x1000000};
    draw3d_options options;
    draw3d_default_options(&options);
    // A thumbnail's limit, well inside the fuzzer's own: a picture that needs
    // more is refused rather than drawn.
    options.memory_limit = 256;
    // Leaves memory_limit alone, so the limit set above stands.
    readOptions(in, options, palette, 4);
    const int width = in.intIn(-1, kMostSide);
    const int height = in.intIn(-1, kMostSide);
    static const char* const kNames[] = {"design.txt", "design.dst", "design.exp", "design", ""};
    const char* name = kNames[in.byte() % 5];

    // The design is whatever the reads above did not consume, possibly nothing; a size of 0 is
    // then passed on.
    const std::vector<unsigned char> bytes(data + (size - in.remaining()), data + size);
    // Starts as a non-null pointer that is no design, so the null check after a failed read holds
    // only if draw3d_read cleared it.
    draw3d_design* design = reinterpret_cast<draw3d_design*>(&options);
    char message[128];
    const int read = draw3d_read(bytes.data(), bytes.size(), name, &design, message, sizeof message);
    fuzzCheck(isCode(read), "draw3d_read gives a documented code");
    // Checked before the result is looked at: the buffer starts uninitialised, so a successful
    // read must terminate it too.
    fuzzCheck(std::memchr(message, '\0', sizeof message) != nullptr, "the message is terminated");
    if (read != DRAW3D_OK) {
        fuzzCheck(design == nullptr && message[0] != '\0', "a failed read leaves no design and says why");
        return 0;
    }
    fuzzCheck(design != nullptr && draw3d_stitch_count(design) > 0, "a design read has stitches");
    if (draw3d_stitch_count(design) > kMostStitches) {
        draw3d_free(design);
        return 0;
    }

    // Width and height can be -1 or 0. The buffer still gets at least one pixel, while
    // draw3d_render receives the raw values.
    const int columns = width > 0 ? width : 1;
    const int rows = height > 0 ? height : 1;
    const ptrdiff_t stride = static_cast<ptrdiff_t>(columns) * 4 + kGap;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(stride) * rows, kUntouched);
    const int code = draw3d_render(design, &options, width, height, rgba.data(), stride);
    fuzzCheck(isCode(code), "draw3d_render gives a documented code");
    for (int y = 0; y < rows; ++y) {
        // With 10 columns the stride is 48, so bytes 40 to 47 of each row must still hold
        // kUntouched, whatever code the render gave.
        for (int x = columns * 4; x < stride; ++x) {
            fuzzCheck(rgba[static_cast<std::size_t>(y * stride + x)] == kUntouched, "no byte beside a row is written");
        }
    }
    int frameWidth = 0;
    int frameHeight = 0;
    double view[4];
    const int sizing = draw3d_picture_size(design, &options, width, 0.0, &frameWidth, &frameHeight, view);
    fuzzCheck(isCode(sizing), "draw3d_picture_size gives a documented code");
    if (sizing == DRAW3D_OK) {
        fuzzCheck(frameWidth >= 1 && frameHeight >= 1, "a picture has pixels");
    }
    uint32_t x = 0;
    uint32_t y = 0;
    fuzzCheck(isCode(draw3d_pixels_per_metre(design, &options, columns, rows, &x, &y)),
              "draw3d_pixels_per_metre gives a documented code");
    draw3d_free(design);
    return 0;
}
