#pragma once

#include <string>

// The command's own ways with the paths it is given.

// The name "-" stands for standard input as an input and standard output as an output.
constexpr const char* kStandardStream = "-";

// The extension without its dot, in lower case: "A.PNG" gives "png".
std::string lowerCaseExtension(const std::string& path);

// A path as messages name it: printable, and standard input or output in words.
std::string shownPath(const std::string& path, bool isOutput = false);
