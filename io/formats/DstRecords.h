#pragma once

#include "io/Design.h"

#include <cstddef>
#include <vector>

// Reads Tajima's 3-byte records from `start` to their end record, as DST
// writes them and the formats that took them over with a header of their own
// (or none). Throws DesignError when no record moves the needle.
Design readDstRecords(const std::vector<unsigned char>& bytes, std::size_t start);
