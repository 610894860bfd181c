#pragma once

#include <string>

namespace draw3d {

// The extension of a path's last component, lower case, without the dot;
// empty when the name has none. Both '/' and '\' end a folder's name, so that
// a Windows path's folder with a dot in it (C:\my.designs\rose) gives none.
std::string lowerCaseExtension(const std::string& path);

}  // namespace draw3d
