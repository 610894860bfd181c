#pragma once

#include "io/Design.h"

namespace draw3d {

// The design shipped inside the command: a flower in several colours with
// satin petals and leaves, a filled centre, running stitches, jumps, trims,
// colour changes and a run of round and shaped sequins. Units of 0.1 mm.
Design demoDesign();

}  // namespace draw3d
