// What the module's JavaScript needs beyond the C interface: where each field
// of draw3d_options lies, so that the script fills the struct by name and
// never by offsets of its own.
#include "draw3d_c.h"

#include "api/OptionFields.h"

#include <cstddef>
#include <cstring>
#include <vector>

using namespace draw3d;

namespace {

struct OptionField {
    const char* name;
    std::size_t offset;
    OptionFieldKind kind;
};

#define DRAW3D_FIELD(field, kind) OptionField{#field, offsetof(draw3d_options, field), OptionFieldKind::kind},
const OptionField kAllFields[] = {DRAW3D_OPTION_FIELDS(DRAW3D_FIELD)};
#undef DRAW3D_FIELD

// The fields a script sets: not the struct's own size, and not the drawing
// threads, as the module is built without threads.
std::vector<OptionField> scriptFields()
{
    std::vector<OptionField> fields;
    for (const OptionField& field : kAllFields) {
        if (std::strcmp(field.name, "struct_size") != 0 && std::strcmp(field.name, "threads") != 0) {
            fields.push_back(field);
        }
    }
    return fields;
}

const std::vector<OptionField> kOptionFields = scriptFields();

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
    if (index < 0 || static_cast<std::size_t>(index) >= kOptionFields.size()) {
        return 1;
    }
    const OptionField& field = kOptionFields[index];
    *name = field.name;
    *offset = static_cast<int>(field.offset);
    *kind = static_cast<int>(field.kind);
    return 0;
}

}
