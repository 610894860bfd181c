#pragma once

#include "platform/Export.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace draw3d {

// A design as read from a file: its stitches in the library's design units
// (y running down the picture), its threads when the file names them, and the
// warnings the reader had (a file cut short, say), each a complete sentence.
struct Design {
    std::vector<VStitch> stitches;
    std::vector<ThreadProperty> threads;  // empty when the file carries no colours
    // The threads are a thread chart's, picked by the indices the file gives, not colours the file holds.
    bool threadsFromChart = false;
    double unitsPerMillimetre = 10.0;     // 0 when the format's unit is not known
    std::vector<std::string> warnings;
};

// A file that cannot be read as a design. The position is a byte offset for
// binary formats and a line number for text formats.
class DRAW3D_IO_API DesignError : public std::runtime_error {
public:
    enum class Where { Nowhere, Byte, Line };

    explicit DesignError(const std::string& message, Where where = Where::Nowhere, std::size_t position = 0)
        : std::runtime_error(message), where_(where), position_(position)
    {
    }

    Where where() const { return where_; }
    std::size_t position() const { return position_; }

private:
    Where where_;
    std::size_t position_;
};

// One design file format: how it is recognised and how it is read. Both
// functions take any bytes at all: they read only within them, ask for
// memory in proportion to them and keep no state, so that different threads
// may read at once.
struct DesignFormat {
    const char* name;                     // short upper-case name, e.g. "DST"
    std::vector<std::string> extensions;  // lower case, without the dot
    // True when the bytes carry this format's signature; null for formats that have none.
    bool (*recognises)(const std::vector<unsigned char>& bytes);
    // Reads the whole file; throws DesignError when it is not a design of this
    // format, std::bad_alloc when memory runs out. A file cut short or damaged
    // after its first stitch gives the stitches before the damage and a warning.
    Design (*read)(const std::vector<unsigned char>& bytes);
};

// Every format the readers know, in the order recognition tries them.
DRAW3D_IO_API const std::vector<DesignFormat>& designFormats();

// The format of a file: by content where a format's signature matches,
// otherwise by the path's extension; null when neither says. Where the
// signatures of several formats match, or none does, the extension decides.
DRAW3D_IO_API const DesignFormat* findDesignFormat(const std::vector<unsigned char>& bytes, const std::string& path);

}  // namespace draw3d
