#pragma once

// The fields of draw3d_options (draw3d_c.h), in the struct's order, each with
// the kind of its value: Int (int), Double, Unsigned (uint32_t: a colour
// 0xRRGGBB or a seed) or Pointer. The C interface copies and reads the fields through
// this list, the WebAssembly module tells its script where they lie from it,
// and the Python binding's test holds its struct against it.
#define DRAW3D_OPTION_FIELDS(FIELD)                                                                                    \
    FIELD(struct_size, Int)                                                                                            \
    FIELD(has_view, Int)                                                                                               \
    FIELD(view_x0, Double)                                                                                             \
    FIELD(view_y0, Double)                                                                                             \
    FIELD(view_x1, Double)                                                                                             \
    FIELD(view_y1, Double)                                                                                             \
    FIELD(background, Unsigned)                                                                                        \
    FIELD(transparent, Int)                                                                                            \
    FIELD(palette, Pointer)                                                                                            \
    FIELD(palette_count, Int)                                                                                          \
    FIELD(entry, Int)                                                                                                  \
    FIELD(thread_width, Double)                                                                                        \
    FIELD(min_thread_px, Int)                                                                                          \
    FIELD(max_thread_px, Int)                                                                                          \
    FIELD(flat_thread_px, Int)                                                                                         \
    FIELD(flat_when_thin, Int)                                                                                         \
    FIELD(max_stitch_length, Int)                                                                                      \
    FIELD(jumps_per_trim, Int)                                                                                         \
    FIELD(jumps_as_sequins, Int)                                                                                       \
    FIELD(random_variation, Int)                                                                                       \
    FIELD(has_seed, Int)                                                                                               \
    FIELD(seed, Unsigned)                                                                                              \
    FIELD(mask_mode, Int)                                                                                              \
    FIELD(mask_color, Unsigned)                                                                                        \
    FIELD(ghost_mode, Int)                                                                                             \
    FIELD(ghost_color, Unsigned)                                                                                       \
    FIELD(margin, Int)                                                                                                 \
    FIELD(look, Int)                                                                                                   \
    FIELD(supersample, Int)                                                                                            \
    FIELD(fabric, Int)                                                                                                 \
    FIELD(has_fabric_color, Int)                                                                                       \
    FIELD(fabric_color, Unsigned)                                                                                      \
    FIELD(shadow, Int)                                                                                                 \
    FIELD(shadow_offset_x, Int)                                                                                        \
    FIELD(shadow_offset_y, Int)                                                                                        \
    FIELD(shadow_blur, Int)                                                                                            \
    FIELD(shadow_opacity, Double)                                                                                      \
    FIELD(background_opacity, Double)                                                                                  \
    FIELD(threads, Int)                                                                                                \
    FIELD(memory_limit, Int)                                                                                             \
    FIELD(until_stitch, Int)                                                                                           \
    FIELD(until_block, Int)                                                                                            \
    FIELD(light, Double)

namespace draw3d {

// The kinds of the fields, as the WebAssembly module's script numbers them.
enum class OptionFieldKind { Int = 0, Double = 1, Unsigned = 2, Pointer = 3 };

}  // namespace draw3d
