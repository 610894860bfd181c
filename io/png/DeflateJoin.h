#pragma once

#include <cstddef>
#include <vector>

namespace draw3d {

// A whole raw deflate stream made to run on into the next: its last block is
// marked as not the last, and after that block's end an empty stored block
// brings the stream to a byte boundary, as a sync flush would have ended it.
// Encoders that only compress whole buffers (libdeflate) end every stream
// with a final block; strips compressed apart are joined through this.
// Throws std::runtime_error when the bytes are not a whole deflate stream.
void makeJoinable(std::vector<unsigned char>& deflated);

// Where the last block of a whole raw deflate stream starts and where it ends,
// in bits from the first byte (the low bit of a byte first).
struct LastBlock {
    std::size_t startBit;
    std::size_t endBit;
};

LastBlock findLastBlock(const unsigned char* data, std::size_t size);

}  // namespace draw3d
