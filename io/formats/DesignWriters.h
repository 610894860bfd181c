#pragma once

#include "io/Design.h"
#include "platform/Export.h"

#include <string>
#include <vector>

namespace draw3d {

// A file format that designs can be written in: the stitch text and the
// machine formats DST, EXP, JEF and PES.
struct DesignWriter {
    const char* name;       // short upper-case name, as DesignFormat names it
    const char* extension;  // lower case, without the dot
    // The file's bytes; `label` is the design's name where the format has a
    // field for it. Adds to `warnings` what the format cannot hold (sequins
    // in a format without them, say), each a sentence. Throws DesignError
    // when the design cannot be written in the format at all (a design
    // larger than its coordinates reach, more colour blocks than it counts).
    std::vector<unsigned char> (*write)(const Design& design, const std::string& label,
                                        std::vector<std::string>& warnings);
};

DRAW3D_IO_API const std::vector<DesignWriter>& designWriters();

// The writer for a path's extension (any case); null when there is none.
DRAW3D_IO_API const DesignWriter* findDesignWriter(const std::string& path);

// The writers' extensions, for messages: ".txt, .dst, .exp, .jef or .pes".
DRAW3D_IO_API std::string designWriterExtensions();

}  // namespace draw3d
