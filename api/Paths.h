#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The name "-" stands for standard input as an input and standard output as an output.
constexpr const char* kStandardStream = "-";

// Whether the character separates folders: '/' everywhere, '\\' too on Windows.
bool isSeparator(char c);
// Whether the character at `at` is the colon of a drive letter ("C:"), on Windows.
bool isDriveColon(const std::string& path, std::size_t at);
// A name ending in a separator names a folder.
bool endsWithSeparator(const std::string& path);
// The name in the folder, joined by the separator the folder's own name uses
// (the system's usual one when it has none).
std::string inFolder(const std::string& folder, const std::string& name);

// Path pieces: "dir/name.ext" gives "dir/", "name" and ".ext".
std::string directoryPart(const std::string& path);
std::string stemPart(const std::string& path);
std::string extensionPart(const std::string& path);

// The extension without its dot, in lower case: "A.PNG" gives "png".
std::string lowerCaseExtension(const std::string& path);

// The text as a line of a message may show it: control characters, and bytes
// that are not UTF-8, written as \xHH, so that no name can start a line of its
// own or send the terminal a command.
std::string printableText(std::string_view text);

// A path as messages name it: printable, and standard input or output in words.
std::string shownPath(const std::string& path, bool isOutput = false);

// A count as people read it: 268435456 gives "268,435,456".
std::string withThousands(unsigned long long value);
