/*
 * Builds DST and EXP files in memory for the reader tests. DstBytes writes its header when
 * constructed, and each later call appends behind it; ExpBytes starts empty, since that format has
 * no header here. The appending methods return the object itself, so a whole file can be written
 * as one chain that ends in the bytes member. DST moves are split into balanced-ternary digits,
 * which a table then turns into bits.
 */
#include "io/DesignBytes.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Where each ternary weight of a DST move is set: the byte and the bits for
// +weight and -weight, along x and along y (y up).
struct WeightBits {
    int weight;
    int byte;
    unsigned char xPlus;
    unsigned char xMinus;
    unsigned char yPlus;
    unsigned char yMinus;
};

// Entries run from the lowest weight up, in the order ternaryDigits returns its digits, because
// add pairs the two by index.
constexpr WeightBits kWeights[] = {
    {1, 0, 0x01, 0x02, 0x80, 0x40},  {3, 1, 0x01, 0x02, 0x80, 0x40},  {9, 0, 0x04, 0x08, 0x20, 0x10},
    {27, 1, 0x04, 0x08, 0x20, 0x10}, {81, 2, 0x04, 0x08, 0x20, 0x10},
};

// The balanced-ternary digits (-1, 0, 1) of a value, lowest weight first.
std::vector<int> ternaryDigits(int value)
{
    // 1 + 3 + 9 + 27 + 81 = 121, the most that five digits can hold.
    if (value < -121 || value > 121) {
        throw std::invalid_argument("a DST record moves at most 121 units");
    }
    std::vector<int> digits;
    for (int i = 0; i < 5; ++i) {
        // In C++ -1 % 3 is -1, so 3 is added to bring the remainder into 0..2. A remainder of 2
        // becomes the digit -1 with a carry: 5 gives -1, -1, 1, 0, 0, which is -1 - 3 + 9.
        const int remainder = ((value % 3) + 3) % 3;
        const int digit = remainder == 2 ? -1 : remainder;
        digits.push_back(digit);
        value = (value - digit) / 3;
    }
    return digits;
}

std::string field(const char* code, const std::string& value)
{
    return std::string(code) + ":" + value + "\r";
}

std::string padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

std::string rightAligned(int value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

std::string signedField(int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%c%5d", value < 0 ? '-' : '+', value < 0 ? -value : value);
    return text;
}

}  // namespace

DstBytes::DstBytes(const std::string& label, int stitchCount, int colourChanges,
                   const std::vector<std::string>& extraFields)
{
    std::string header = field("LA", padded(label, 16)) + field("ST", rightAligned(stitchCount, 7)) +
                         field("CO", rightAligned(colourChanges, 3)) + field("+X", rightAligned(100, 5)) +
                         field("-X", rightAligned(100, 5)) + field("+Y", rightAligned(100, 5)) +
                         field("-Y", rightAligned(100, 5)) + field("AX", signedField(0)) +
                         field("AY", signedField(0)) + field("MX", signedField(0)) + field("MY", signedField(0)) +
                         field("PD", "******");
    for (const std::string& extra : extraFields) {
        header += extra + "\r";
    }
    header += '\x1a';
    // Records must start at byte 512, so the rest is filled with blanks. A longer header would be
    // cut here.
    header.resize(512, ' ');
    bytes.assign(header.begin(), header.end());
}

DstBytes& DstBytes::add(int dx, int dy, Record kind)
{
    // The third byte starts with the two low bits that DST records carry. A stitch by (10, 20)
    // comes out as 55 A0 03: x is 1 + 9, y is -1 + 3 - 9 + 27.
    unsigned char record[3] = {0, 0, 0x03};
    const std::vector<int> xDigits = ternaryDigits(dx);
    const std::vector<int> yDigits = ternaryDigits(dy);
    for (std::size_t i = 0; i < 5; ++i) {
        const WeightBits& bits = kWeights[i];
        record[bits.byte] |= xDigits[i] > 0 ? bits.xPlus : xDigits[i] < 0 ? bits.xMinus : 0;
        record[bits.byte] |= yDigits[i] > 0 ? bits.yPlus : yDigits[i] < 0 ? bits.yMinus : 0;
    }
    switch (kind) {
    case Record::Stitch:
        break;
    case Record::Jump:
        record[2] |= 0x80;
        break;
    case Record::ColourChange:
        record[2] |= 0xC0;
        break;
    case Record::SequinMode:
        record[2] |= 0x40;
        break;
    case Record::End:
        // The end record has a fixed form, so the move bits set above are dropped.
        record[0] = 0;
        record[1] = 0;
        record[2] = 0xF3;
        break;
    }
    bytes.insert(bytes.end(), record, record + 3);
    return *this;
}

DstBytes& DstBytes::raw(const std::vector<unsigned char>& extra)
{
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return *this;
}

ExpBytes& ExpBytes::stitch(int dx, int dy)
{
    // Negative moves are stored as two's complement, -1 as FF. Keep dx above -128: that would be
    // stored as 80, the byte that opens a command.
    bytes.push_back(static_cast<unsigned char>(static_cast<signed char>(dx)));
    bytes.push_back(static_cast<unsigned char>(static_cast<signed char>(dy)));
    return *this;
}

ExpBytes& ExpBytes::command(unsigned char code, int dx, int dy)
{
    bytes.push_back(0x80);
    bytes.push_back(code);
    return stitch(dx, dy);
}

ExpBytes& ExpBytes::raw(const std::vector<unsigned char>& extra)
{
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return *this;
}
