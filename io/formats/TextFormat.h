#pragma once

#include "io/Design.h"
#include "platform/Export.h"

#include <string>
#include <string_view>
#include <vector>

namespace draw3d {

// The plain stitch text format: one stitch a line, "x y [kinds] [key=value ...]",
// x and y integers in design units with y running down; '#' starts a comment.
// A line "units=N" gives the design units per millimetre.

// The word of each stitch kind, in the order a line lists them.
struct StitchKindName {
    const char* name;
    unsigned kind;
};
DRAW3D_IO_API const std::vector<StitchKindName>& stitchKindNames();

// Reads the text. A bad line ends the reading there, with a warning naming
// it; throws DesignError naming the line when no stitch comes before it.
DRAW3D_IO_API Design readTextDesign(std::string_view text);

// Writes every stitch so that reading the text back gives the same stitches.
DRAW3D_IO_API std::string writeTextDesign(const Design& design);

}  // namespace draw3d
