#pragma once

#include "api/DesignLoading.h"
#include "cli/Batch.h"
#include "cli/Options.h"

#include <string>

// Gives a design the colours of a thread file: the one --colours names, or
// else, for a design that carries no colours, a file of the same name beside
// it with a thread-file extension (.col, .edr, .inf). Block b of the design
// gets thread b. Notes in the design which file it was. False (reported) when
// the file --colours names cannot be read; a file found beside the design
// that cannot be read is reported as a warning and passed over.
bool giveThreadFileColours(draw3d::LoadedDesign& loaded, const std::string& path, const Options& options,
                           Reporter& reporter);
