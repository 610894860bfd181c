// What the module's JavaScript needs beyond the C interface: where each field
// of draw3d_options lies, so that the script fills the struct by name and
// never by offsets of its own.
#include "draw3d_c.h"

#include <cstddef>

namespace {

// Gives a script the layout of draw3d_options as this build compiled it. A table pairs each listed
// field's name with its byte offset and a kind, and two exported C functions hand out the struct's
// total size and one table row per call. A caller can take the size to reserve memory, then ask
// for rows from index 0 upward until the call returns 1. The kinds cross to the script as plain
// integers, so renumbering them changes the exported interface.
enum class OptionKind { Int = 0, Double = 1, Unsigned = 2, Pointer = 3 };

struct OptionField {
    const char* name;
    // Counted in bytes from the start of the struct, including any padding the compiler put before
    // the field.
    std::size_t offset;
    // Set by hand, and the compiler does not check it against the member's type. A double listed
    // as Int would be written with too few bytes, and an int listed as Double would spill over
    // what follows it.
    OptionKind kind;
};

// A field added to draw3d_options stays unknown to the script until it has a row here. Row order
// need not follow the struct, since each offset comes from offsetof. The member struct_size has no
// row.
const OptionField kOptionFields[] = {
    {"has_view", offsetof(draw3d_options, has_view), OptionKind::Int},
    {"view_x0", offsetof(draw3d_options, view_x0), OptionKind::Double},
    {"view_y0", offsetof(draw3d_options, view_y0), OptionKind::Double},
    {"view_x1", offsetof(draw3d_options, view_x1), OptionKind::Double},
    {"view_y1", offsetof(draw3d_options, view_y1), OptionKind::Double},
    {"background", offsetof(draw3d_options, background), OptionKind::Unsigned},
    {"transparent", offsetof(draw3d_options, transparent), OptionKind::Int},
    {"palette", offsetof(draw3d_options, palette), OptionKind::Pointer},
    {"palette_count", offsetof(draw3d_options, palette_count), OptionKind::Int},
    {"entry", offsetof(draw3d_options, entry), OptionKind::Int},
    {"thread_width", offsetof(draw3d_options, thread_width), OptionKind::Double},
    {"min_thread_px", offsetof(draw3d_options, min_thread_px), OptionKind::Int},
    {"max_thread_px", offsetof(draw3d_options, max_thread_px), OptionKind::Int},
    {"flat_thread_px", offsetof(draw3d_options, flat_thread_px), OptionKind::Int},
    {"flat_when_thin", offsetof(draw3d_options, flat_when_thin), OptionKind::Int},
    {"max_stitch_length", offsetof(draw3d_options, max_stitch_length), OptionKind::Int},
    {"jumps_per_trim", offsetof(draw3d_options, jumps_per_trim), OptionKind::Int},
    {"jumps_as_sequins", offsetof(draw3d_options, jumps_as_sequins), OptionKind::Int},
    {"random_variation", offsetof(draw3d_options, random_variation), OptionKind::Int},
    {"has_seed", offsetof(draw3d_options, has_seed), OptionKind::Int},
    {"seed", offsetof(draw3d_options, seed), OptionKind::Unsigned},
    {"mask_mode", offsetof(draw3d_options, mask_mode), OptionKind::Int},
    {"mask_color", offsetof(draw3d_options, mask_color), OptionKind::Unsigned},
    {"ghost_mode", offsetof(draw3d_options, ghost_mode), OptionKind::Int},
    {"ghost_color", offsetof(draw3d_options, ghost_color), OptionKind::Unsigned},
    {"margin", offsetof(draw3d_options, margin), OptionKind::Int},
    {"look", offsetof(draw3d_options, look), OptionKind::Int},
    {"supersample", offsetof(draw3d_options, supersample), OptionKind::Int},
    {"fabric", offsetof(draw3d_options, fabric), OptionKind::Int},
    {"has_fabric_color", offsetof(draw3d_options, has_fabric_color), OptionKind::Int},
    {"fabric_color", offsetof(draw3d_options, fabric_color), OptionKind::Unsigned},
    {"shadow", offsetof(draw3d_options, shadow), OptionKind::Int},
    {"shadow_offset_x", offsetof(draw3d_options, shadow_offset_x), OptionKind::Int},
    {"shadow_offset_y", offsetof(draw3d_options, shadow_offset_y), OptionKind::Int},
    {"shadow_blur", offsetof(draw3d_options, shadow_blur), OptionKind::Int},
    {"shadow_opacity", offsetof(draw3d_options, shadow_opacity), OptionKind::Double},
    {"background_opacity", offsetof(draw3d_options, background_opacity), OptionKind::Double},
};

}  // namespace

extern "C" {

// sizeof(draw3d_options) of this build.
DRAW3D_C_API int draw3d_options_size(void)
{
    // Includes padding, so it can exceed the sum of the field sizes.
    return static_cast<int>(sizeof(draw3d_options));
}

// Field index of draw3d_options: its name, byte offset and kind (0 int,
// 1 double, 2 uint32_t, 3 pointer). Returns 0, or 1 past the last field.
DRAW3D_C_API int draw3d_option_field(int index, const char** name, int* offset, int* kind)
{
    // The row count comes from the array itself, so a new row widens the range without an edit
    // here. With the present 37 rows, indexes 0 to 36 pass and 37 ends the walk.
    if (index < 0 || static_cast<std::size_t>(index) >= sizeof kOptionFields / sizeof kOptionFields[0]) {
        // The three outputs keep their old values on this path.
        return 1;
    }
    // All three pointers are written through unconditionally, so each must point to storage. The
    // name handed out is a string literal that lives as long as the module and must not be freed.
    const OptionField& field = kOptionFields[index];
    *name = field.name;
    *offset = static_cast<int>(field.offset);
    *kind = static_cast<int>(field.kind);
    return 0;
}

}
