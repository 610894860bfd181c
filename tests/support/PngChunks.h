/*
 * Checks the PNG signature, then steps from chunk to chunk and copies the size from IHDR and the
 * density from pHYs into a plain record. No pixel data is decompressed and the chunk checksums are
 * passed over.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

// What a PNG file says in its chunks about its size and its physical size,
// read by walking the chunks: enough for tests, on every platform.
struct PngChunks {
    // Set once an IHDR of 13 bytes is found; until then width and height are just their zero
    // defaults.
    bool valid = false;
    unsigned long width = 0;
    unsigned long height = 0;
    bool physical = false;
    unsigned long xPerMetre = 0;
    unsigned long yPerMetre = 0;
    int unit = 0;  // 1: the metre
};

// Each cast precedes its shift because a byte promotes to int, where 0x80 shifted by 24 would not
// fit. Bytes 0, 0, 1, 44 give 256 + 44 = 300.
inline unsigned long pngBigEndian(const unsigned char* bytes)
{
    return static_cast<unsigned long>(bytes[0]) << 24 | static_cast<unsigned long>(bytes[1]) << 16 |
           static_cast<unsigned long>(bytes[2]) << 8 | bytes[3];
}

inline PngChunks readPngChunks(const std::vector<unsigned char>& bytes)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngChunks chunks;
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) {
        return chunks;
    }
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const unsigned long length = pngBigEndian(&bytes[at]);
        const unsigned char* type = &bytes[at + 4];
        const unsigned char* data = &bytes[at + 8];
        // The 12 covers the length, type and checksum fields, 4 bytes each. A chunk running past
        // the end stops the walk, and what earlier chunks gave is kept.
        if (at + 12 + length > bytes.size()) {
            break;
        }
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            chunks.valid = true;
            chunks.width = pngBigEndian(data);
            chunks.height = pngBigEndian(data + 4);
        } else if (std::memcmp(type, "pHYs", 4) == 0 && length == 9) {
            chunks.physical = true;
            chunks.xPerMetre = pngBigEndian(data);
            chunks.yPerMetre = pngBigEndian(data + 4);
            chunks.unit = data[8];
        }
        // An IHDR at offset 8 with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + static_cast<std::size_t>(length);
    }
    return chunks;
}
