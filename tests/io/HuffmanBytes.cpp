/*
 * Builds the HUS and VIP files that the reader tests take apart. BitWriter gathers bits and packs
 * them into bytes, storedArchive uses it to wrap data in one block of plain literals, and
 * compressedFile puts three such blocks behind a header and a colour section. husFile and vipFile
 * supply the magic number and the colours in their own encoding.
 */
#include "io/HuffmanBytes.h"

#include <stdexcept>

// Appends the low `count` bits of the value, highest first: put(5, 3) adds 1, 0, 1. Higher bits
// are dropped without notice, and `count` may not exceed 32, the width of the value.
BitWriter& BitWriter::put(std::uint32_t value, unsigned count)
{
    for (unsigned i = count; i > 0; --i) {
        bits_.push_back(((value >> (i - 1)) & 1u) != 0);
    }
    return *this;
}

std::vector<unsigned char> BitWriter::bytes() const
{
    // Rounds up to whole bytes; the unused low bits of the last one stay 0. The three bits 1, 0, 1
    // become the single byte 0xA0.
    std::vector<unsigned char> out((bits_.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits_.size(); ++i) {
        if (bits_[i]) {
            out[i / 8] = static_cast<unsigned char>(out[i / 8] | 0x80 >> (i % 8));
        }
    }
    return out;
}

std::vector<unsigned char> storedArchive(const std::vector<unsigned char>& data)
{
    // The block's count field has 16 bits, and put would cut a larger size down silently.
    if (data.size() > 0xFFFF) {
        throw std::invalid_argument("one block holds up to 65535 codes");
    }
    BitWriter bits;
    bits.put(static_cast<std::uint32_t>(data.size()), 16);
    // A table size of 0 followed by one symbol means that this symbol is meant each time and costs
    // no bits. The 256 code lengths announced next therefore take no space at all.
    bits.put(0, 5).put(10, 5);  // every character's length is coded as 10, which is 8 bits
    bits.put(256, 9);           // the 256 literals
    bits.put(0, 5).put(0, 5);   // distances: none needed
    for (unsigned char byte : data) {
        // Codes of equal length are numbered in symbol order, so with 256 codes of 8 bits the code
        // for 65 is 65 itself.
        bits.put(byte, 8);
    }
    return bits.bytes();
}

namespace {

constexpr std::size_t kHeaderSize = 42;

// Overwrites bytes that must already exist, lowest first: 0x0102 in two bytes is stored as 02 01.
void putLittle(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

void appendLittle(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    bytes.resize(bytes.size() + static_cast<std::size_t>(size));
    putLittle(bytes, bytes.size() - static_cast<std::size_t>(size), value, size);
}

// The header and colours given, then the three streams.
std::vector<unsigned char> compressedFile(std::uint32_t magic, const std::vector<unsigned char>& colourSection,
                                          std::uint32_t colourCount, const std::vector<CompressedRecord>& records)
{
    std::vector<unsigned char> bytes(kHeaderSize, 0);
    putLittle(bytes, 0, magic, 4);
    putLittle(bytes, 4, static_cast<std::uint32_t>(records.size()), 4);
    putLittle(bytes, 8, colourCount, 4);
    bytes.insert(bytes.end(), colourSection.begin(), colourSection.end());
    std::vector<unsigned char> streams[3];
    for (const CompressedRecord& record : records) {
        streams[0].push_back(record.command);
        // Moves must fit a signed byte, -128 to 127; -5 is stored as 0xFB.
        streams[1].push_back(static_cast<unsigned char>(static_cast<signed char>(record.dx)));
        streams[2].push_back(static_cast<unsigned char>(static_cast<signed char>(record.dy)));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // The offset has to be noted before the stream is appended, while the file's size is still
        // the stream's start. The three offsets go to bytes 20, 24 and 28.
        putLittle(bytes, 20 + 4 * i, static_cast<std::uint32_t>(bytes.size()), 4);
        const std::vector<unsigned char> packed = storedArchive(streams[i]);
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    }
    return bytes;
}

}  // namespace

std::vector<unsigned char> husFile(const std::vector<CompressedRecord>& records,
                                   const std::vector<std::uint16_t>& chartIndices)
{
    std::vector<unsigned char> colours;
    for (std::uint16_t index : chartIndices) {
        appendLittle(colours, index, 2);
    }
    return compressedFile(0x00C8AF5B, colours, static_cast<std::uint32_t>(chartIndices.size()), records);
}

std::vector<unsigned char> vipFile(const std::vector<CompressedRecord>& records,
                                   const std::vector<std::uint32_t>& colours)
{
    // Each byte is masked with the key's byte and with the masked byte before it.
    static const unsigned char key[] = {0x2E, 0x82, 0xE4, 0x6F, 0x38, 0xA9, 0xDC, 0xC6,
                                        0x7B, 0xB6, 0x28, 0xAC, 0xFD, 0xAA, 0x8A, 0x4E};
    // The key's 16 bytes cover four bytes for each of four colours.
    if (colours.size() > sizeof key / 4) {
        throw std::invalid_argument("up to four colours");
    }
    std::vector<unsigned char> section;
    appendLittle(section, static_cast<std::uint32_t>(4 * colours.size()), 4);
    unsigned char previous = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const unsigned char plain[4] = {static_cast<unsigned char>(colours[i] >> 16),
                                        static_cast<unsigned char>(colours[i] >> 8),
                                        static_cast<unsigned char>(colours[i]), 0};
        for (std::size_t k = 0; k < 4; ++k) {
            // `previous` is carried across colours too, so each masked byte depends on all those
            // before it.
            previous = static_cast<unsigned char>(plain[k] ^ key[4 * i + k] ^ previous);
            section.push_back(previous);
        }
    }
    return compressedFile(0x0190FC5D, section, static_cast<std::uint32_t>(colours.size()), records);
}

std::size_t compressedStreamsStart(const std::vector<unsigned char>& file)
{
    // The top byte is widened before its shift, because shifting it by 24 as an int could run into
    // the sign bit.
    return file[20] | file[21] << 8 | file[22] << 16 | static_cast<std::size_t>(file[23]) << 24;
}
