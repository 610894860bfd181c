#pragma once

#include "io/Design.h"
#include "platform/Export.h"

#include <vector>

namespace draw3d {

// Gives every colour block of a design its thread. The blocks are counted by
// the colour changes among the stitches; block b is sewn with blockThreads[b],
// taken in turn again when the file lists fewer threads than it has blocks.
// A thread used by several blocks appears once in the design's threads, and
// every stitch gets the index of its block's thread there. Throws DesignError
// when the blocks use more than the 256 threads a colour index can name.
DRAW3D_IO_API void assignBlockThreads(Design& design, const std::vector<ThreadProperty>& blockThreads);

}  // namespace draw3d
