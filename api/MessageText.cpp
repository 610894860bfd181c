/*
 * Turns bytes and counts into text fit for a message line. printableText takes its input from the
 * front, copying printable ASCII and the UTF-8 sequences that printableSequence accepts, and
 * escaping other bytes one at a time. withThousands works apart from them, on decimal digits.
 */
#include "api/MessageText.h"

#include <cstdio>

namespace draw3d {

namespace {

void appendEscaped(std::string& text, unsigned char byte)
{
    // Room for a backslash, the x, two hex digits and the terminating zero.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    text += escaped;
}

// The length of the UTF-8 sequence at the start of the text that encodes a
// printable character, or 0.
std::size_t printableSequence(std::string_view text)
{
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned long point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) {
            return 0;
        }
        point = point << 6 | (next & 0x3Fu);
    }
    // Indexed by length, the least code point that needs that many bytes. It refuses overlong
    // forms: E0 80 80 decodes to 0, below 0x800.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool control = point >= 0x80 && point <= 0x9F;
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (point < least[length] || point > 0x10FFFF || control || surrogate) {
        return 0;
    }
    return length;
}

}  // namespace

std::string printableText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        std::size_t length = 1;
        if (c >= 0x20 && c < 0x7F) {
            shown.push_back(static_cast<char>(c));
        } else if (c >= 0x80 && (length = printableSequence(text)) > 0) {
            shown.append(text.substr(0, length));
        } else {
            // A refused sequence has set length to 0, and without this reset the loop would not
            // advance.
            length = 1;
            appendEscaped(shown, c);
        }
        text.remove_prefix(length);
    }
    return shown;
}

std::string withThousands(unsigned long long value)
{
    std::string digits = std::to_string(value);
    // Working from the right keeps the positions still to come valid: 268435456 becomes 268435,456
    // at 9, then 268,435,456 at 6.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

}  // namespace draw3d
