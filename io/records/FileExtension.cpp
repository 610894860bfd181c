/*
 * Cuts out the text after a path's last dot and lowers its case, giving nothing when a folder
 * separator follows that dot.
 */
#include "io/records/FileExtension.h"

#include <cctype>

namespace draw3d {

std::string lowerCaseExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        // tolower is undefined for negative characters other than EOF, hence the unsigned cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

}  // namespace draw3d
