#pragma once

#include <string>

namespace draw3d {

// Names and codes in design files are 8-bit text of no stated encoding: text
// whose bytes form UTF-8 sequences is kept, anything else is read as Latin-1 and given as UTF-8.
std::string asUtf8(const std::string& text);

}  // namespace draw3d
