#pragma once

#include "io/Design.h"
#include "platform/Export.h"

#include <string>
#include <vector>

namespace draw3d {

// Files of thread colours that go with a design file of the same name, for
// the formats that carry no colours (DST, EXP): one thread a colour block.

struct ThreadList {
    std::vector<ThreadProperty> threads;
    std::vector<std::string> warnings;  // a file cut short, say
};

struct ThreadFileFormat {
    const char* name;       // short upper-case name, e.g. "COL"
    const char* extension;  // lower case, without the dot
    // Throws DesignError when the bytes are not a thread list of this format.
    ThreadList (*read)(const std::vector<unsigned char>& bytes);
};

DRAW3D_IO_API const std::vector<ThreadFileFormat>& threadFileFormats();

// The format of a thread file by its path's extension; null when none has it.
DRAW3D_IO_API const ThreadFileFormat* findThreadFileFormat(const std::string& path);

}  // namespace draw3d
