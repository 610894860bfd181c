#pragma once

#include <cstddef>
#include <string>

namespace draw3d {

// The parts of a path as the system separates them.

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

}  // namespace draw3d
