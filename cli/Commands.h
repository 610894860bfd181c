#pragma once

#include "cli/Options.h"

// Each command returns the process's exit status: 0 when every design was
// handled, 1 when any failed. Usage errors leave as UsageError.
int runRender(const Options& options);
int runDemo(const Options& options);
int runShapes(const Options& options);
int runInfo(const Options& options);
int runConvert(const Options& options);

// The command the options name, --help and --version included.
int runCommand(const Options& options);
