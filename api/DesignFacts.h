#pragma once

#include "io/Design.h"
#include "render3d/Draw3DParam.h"

#include <cstddef>
#include <string>
#include <vector>

namespace draw3d {

// What a design is, as data for programs: the facts `draw3d info --json`
// writes a line of, the C interface gives as text and the Python and npm
// packages as a dictionary. docs/design-info.schema.json describes the JSON.

// Where a design's threads come from.
enum class ThreadSource { File, SideFile, Chart, Defaults };

struct ThreadFact {
    GColor colour;
    std::string name;
    std::string code;
    ThreadSource source;
};

// A run of stitches between colour changes, in sewing order.
struct BlockFact {
    std::size_t thread;    // index into the threads
    std::size_t stitches;  // sewn records (of the normal kind)
};

struct DesignFacts {
    std::string file;
    std::string format;
    std::size_t records = 0;
    std::size_t stitches = 0;
    std::size_t jumps = 0;
    std::size_t trims = 0;
    std::size_t colourChanges = 0;
    std::size_t stops = 0;
    std::size_t sequins = 0;
    // Records of each kind, by the kind's word in stitch text; kinds with none left out.
    std::vector<std::pair<std::string, std::size_t>> kinds;
    int extent[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 in design units, as `info` gives it
    double unitsPerMillimetre = 0.0;  // 0 when not known
    unsigned sequinRadii[2] = {0, 0};  // the largest, x and y, design units
    std::string coloursFrom;  // the thread-colour file that gave the threads, if one did
    std::vector<ThreadFact> threads;
    std::vector<BlockFact> blocks;
    std::vector<std::string> warnings;
};

// The facts of a design read from `file` as `format`. The threads are the
// ones it is drawn in, one for each colour index its stitches use (and every
// one the file lists). The interpreter settings of param decide the extent.
// The stitches must not be empty.
DesignFacts designFacts(Design& design, const std::string& file, const std::string& format,
                        const std::string& coloursFrom, const _DRAW3DPARAM& param);

// The facts as one line of JSON, without a line end.
std::string factsJson(const DesignFacts& facts);

// The line of a design that could not be read: its file and the message.
std::string failureJson(const std::string& file, const std::string& message);

}  // namespace draw3d
