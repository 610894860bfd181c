#pragma once

// The commands pyembroidery writes in its stitch lists (CSV and JSON), and
// what the readers of both draw for each.
#include "io/Design.h"
#include "io/ReaderChecks.h"

#include <functional>
#include <string>
#include <vector>

// Commands that draw the same between a stitch at (0, 0) and one at (30, 40),
// each given at (10, 20): the stitches read, and a part of the one warning
// (none when empty).
struct PyembroideryCommandCase {
    std::vector<std::string> commands;
    std::vector<ExpectedStitch> read;
    std::string warning;
};

// Every command pyembroidery writes.
std::vector<PyembroideryCommandCase> pyembroideryCommandCases();

// Reads each command of each case, between those stitches and an END at
// (30, 40), with `read(command)`, and checks its stitches; a warning must
// also begin with `warningPlace` (where the reader says it was).
void expectPyembroideryCommands(const std::function<draw3d::Design(const std::string&)>& read,
                                const std::string& warningPlace);
