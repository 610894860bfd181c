#pragma once

#include "cli/Options.h"
#include "io/Design.h"

#include <string>
#include <vector>

// The animation's format: --output-format, else the output's extension.
// Throws UsageError for neither, or a format this build cannot write.
AnimationFormat animationFormat(const std::string& output, const AnimationOptions& animation);

// The file of the design sewn frame by frame, with a progress bar on
// standard error when it is a terminal. Throws RenderError, and
// std::runtime_error when the encoder fails.
std::vector<unsigned char> animationFile(draw3d::Design& design, const draw3d::RenderSettings& settings,
                                         const Options& options, AnimationFormat format);
