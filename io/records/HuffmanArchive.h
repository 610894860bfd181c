#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace draw3d {

// The compression of the stitch data of HUS and VIP files: LZ77 with Huffman
// codes, in blocks. A block begins with the number of codes it holds (16
// bits), then the code lengths of its three Huffman tables: the one that codes
// the character table's lengths, the character table (literal bytes 0-255,
// copies of 3 to 256 bytes as 256-509, and 510 for the end) and the table of
// a copy's distance, as a number of bits that follow. Bits are read from the
// most significant down; past the end of the data they read as zeros.

struct ExpandedData {
    std::vector<unsigned char> bytes;
    // Empty when the data expanded to its end (or to the limit); otherwise
    // what was wrong, at byte `problemOffset` of the compressed data. The
    // bytes are those expanded before it.
    std::string problem;
    std::size_t problemOffset = 0;
};

// Expands data[0, size) to at most `limit` bytes, which bounds the memory and
// time whatever the data asks for.
ExpandedData expandHuffmanArchive(const unsigned char* data, std::size_t size, std::size_t limit);

}  // namespace draw3d
