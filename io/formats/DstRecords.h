#pragma once

#include "io/Design.h"

#include <cstddef>
#include <vector>

namespace draw3d {

// The move each bit of a Tajima record stands for: bit `mask` of byte `byte`
// moves by (dx, dy), y counted up as the file counts it.
struct DstMoveBit {
    int byte;
    unsigned char mask;
    int dx;
    int dy;
};

inline constexpr DstMoveBit kDstMoveBits[] = {
    {0, 0x80, 0, 1},   {0, 0x40, 0, -1},  {0, 0x20, 0, 9},   {0, 0x10, 0, -9},  {0, 0x08, -9, 0},
    {0, 0x04, 9, 0},   {0, 0x02, -1, 0},  {0, 0x01, 1, 0},   {1, 0x80, 0, 3},   {1, 0x40, 0, -3},
    {1, 0x20, 0, 27},  {1, 0x10, 0, -27}, {1, 0x08, -27, 0}, {1, 0x04, 27, 0},  {1, 0x02, -3, 0},
    {1, 0x01, 3, 0},   {2, 0x20, 0, 81},  {2, 0x10, 0, -81}, {2, 0x08, -81, 0}, {2, 0x04, 81, 0},
};

// Reads Tajima's 3-byte records from `start` to their end record, as DST
// writes them and the formats that took them over with a header of their own
// (or none). Throws DesignError when no record moves the needle.
Design readDstRecords(const std::vector<unsigned char>& bytes, std::size_t start);

}  // namespace draw3d
