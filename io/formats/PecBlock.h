#pragma once

#include "io/Design.h"

#include <cstddef>
#include <vector>

namespace draw3d {

// The PEC block, which a PEC file holds after its 8-byte signature and which
// ends every PES file: a 512-byte header with the label and the colour table,
// 16 more bytes of sizes, then the stitch data, in 0.1 mm with y running down.
struct PecBlock {
    Design design;                      // the stitches and warnings, no threads yet
    std::vector<unsigned> colourTable;  // the PEC chart index of each colour block
};

// Reads the block that starts (with "LA:") at byte `start`. Throws DesignError.
PecBlock readPecBlock(const std::vector<unsigned char>& bytes, std::size_t start);

// Reads PEC stitch data from byte `start` to its end code into the design's
// stitches and warnings; `part` names where it is, for the error of data
// without a stitch. Throws DesignError.
void readPecStitches(const std::vector<unsigned char>& bytes, std::size_t start, Design& design, const char* part);

// The thread of each colour block through the fixed PEC thread chart.
std::vector<ThreadProperty> pecChartThreads(const std::vector<unsigned>& colourTable);

}  // namespace draw3d
