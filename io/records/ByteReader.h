#pragma once

#include "io/Design.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace draw3d {

// The error of a field that runs past the end of the file (or of its part).
class FileEndsError : public DesignError {
public:
    using DesignError::DesignError;
};

// Where a part of `length` bytes from `start` ends, for a length read from the
// file: past any file when the sum does not fit, as it need not where size_t
// has 32 bits.
inline std::size_t partEnd(std::size_t start, std::size_t length)
{
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    return length > most - start ? most : start + length;
}

// A byte as a two's-complement number.
inline int signedByte(unsigned char byte)
{
    return static_cast<signed char>(byte);
}

// Two bytes, the low one first, as a two's-complement number.
inline int signedWord(const unsigned char* bytes)
{
    return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

// Reads the fixed fields of a binary file's headers in order. Every read is
// checked against the end of the file (or of the part being read, when an end
// is given): a field that does not fit throws a DesignError at the field's
// offset (a FileEndsError) saying which part of the file it is in.
class ByteReader {
public:
    ByteReader(const std::vector<unsigned char>& bytes, std::size_t position, std::string part)
        : ByteReader(bytes, position, std::move(part), bytes.size())
    {
    }
    ByteReader(const std::vector<unsigned char>& bytes, std::size_t position, std::string part, std::size_t end)
        : bytes_(bytes), end_(end < bytes.size() ? end : bytes.size()), position_(position), part_(std::move(part))
    {
    }

    std::size_t position() const { return position_; }
    // Names the part of the file that the following fields belong to.
    void setPart(std::string part) { part_ = std::move(part); }

    void seek(std::size_t position);
    void skip(std::size_t count);
    unsigned u8();
    unsigned u16le();
    unsigned u16be();
    int s16be();
    std::uint32_t u32le();
    std::uint32_t u32be();
    std::int32_t s32be();
    std::string text(std::size_t count);

private:
    const unsigned char* take(std::size_t count);

    const std::vector<unsigned char>& bytes_;
    std::size_t end_;
    std::size_t position_;
    std::string part_;
};

}  // namespace draw3d
