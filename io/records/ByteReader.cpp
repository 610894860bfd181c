/*
 * Reads numbers and text from a byte vector through one checked step: the readers all go through
 * take, which tests the bounds and moves the position on. A failed read leaves the position where
 * it was.
 */
#include "io/records/ByteReader.h"

namespace draw3d {

void ByteReader::seek(std::size_t position)
{
    // The end itself is a valid position; only a read of one or more bytes from there fails.
    if (position > end_) {
        throw FileEndsError("the file ends inside " + part_, DesignError::Where::Byte, end_);
    }
    position_ = position;
}

void ByteReader::skip(std::size_t count)
{
    take(count);
}

const unsigned char* ByteReader::take(std::size_t count)
{
    // The constructor does not check the starting position, so it is tested first; otherwise end_
    // - position_ could wrap round. Comparing count with the difference also avoids an overflowing
    // sum.
    if (position_ > end_ || count > end_ - position_) {
        throw FileEndsError("the file ends inside " + part_, DesignError::Where::Byte, position_);
    }
    const unsigned char* field = bytes_.data() + position_;
    position_ += count;
    return field;
}

unsigned ByteReader::u8()
{
    return *take(1);
}

unsigned ByteReader::u16le()
{
    const unsigned char* b = take(2);
    return b[0] | static_cast<unsigned>(b[1]) << 8;
}

unsigned ByteReader::u16be()
{
    const unsigned char* b = take(2);
    return static_cast<unsigned>(b[0]) << 8 | b[1];
}

int ByteReader::s16be()
{
    // Narrowing to 16 bits brings back the sign: the bytes ff fe read as 65534 and become -2.
    return static_cast<std::int16_t>(u16be());
}

std::uint32_t ByteReader::u32le()
{
    const unsigned char* b = take(4);
    return b[0] | static_cast<std::uint32_t>(b[1]) << 8 | static_cast<std::uint32_t>(b[2]) << 16 |
           static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint32_t ByteReader::u32be()
{
    const unsigned char* b = take(4);
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

std::int32_t ByteReader::s32be()
{
    return static_cast<std::int32_t>(u32be());
}

std::string ByteReader::text(std::size_t count)
{
    const unsigned char* b = take(count);
    return std::string(reinterpret_cast<const char*>(b), count);
}

}  // namespace draw3d
