#pragma once

#include "io/Design.h"

#include <cstddef>
#include <vector>

namespace draw3d {

// Reads Barudan's 3-byte records (a control byte, then the y and x distances)
// after a header of `headerSize` bytes, as U01, DSB and Barudan's DAT write them.
Design readBarudanRecords(const std::vector<unsigned char>& bytes, std::size_t headerSize, const char* formatName);

}  // namespace draw3d
