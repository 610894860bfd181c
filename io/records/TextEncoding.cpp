/*
 * Checks a whole text for UTF-8 form first and converts only when that fails, so a single byte
 * that does not fit makes all of the text Latin-1.
 */
#include "io/records/TextEncoding.h"

#include <cstddef>

namespace draw3d {

namespace {

// The length of the UTF-8 sequence that starts with this byte, 0 when no sequence can.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, and 0x80 to 0xBF only continue a
    // sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

bool isUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

}  // namespace

std::string asUtf8(const std::string& text)
{
    if (isUtf8(text)) {
        return text;
    }
    std::string converted;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            converted.push_back(c);
        } else {
            // The byte's top two bits go into the lead byte and its low six into the second: 0xE9
            // becomes 0xC3 0xA9.
            converted.push_back(static_cast<char>(0xC0 | byte >> 6));
            converted.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return converted;
}

}  // namespace draw3d
