/*
 * Builds small embroidery files in memory, byte by byte, as input for tests of the readers. A
 * builder's constructor writes the header, and its other methods append to the same bytes and
 * return the builder, so a file is spelled out as one chain of calls in file order. Most counts
 * and lengths are written from what the caller passes and do not follow later calls. Vp3Bytes is
 * the exception: it keeps the offsets of its length fields and fills them in as blocks arrive.
 */
#include "io/ThreadFormatBytes.h"

#include "io/DesignBytes.h"

#include <stdexcept>

namespace {

void append(std::vector<unsigned char>& bytes, const std::vector<unsigned char>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void appendText(std::vector<unsigned char>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Lowest byte first: 0x1234 in two bytes is 34 12. The size may be at most 4, the width of the
// value, and bits above the size are dropped.
void appendLittle(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Same as appendLittle but highest byte first, so 0x1234 becomes 12 34.
void appendBig(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Overwrites four bytes that must already be there. It serves for lengths known only after the
// data behind them has been written.
void putBig(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * (3 - i)));
    }
}

// Throws rather than wrap, so a test with too large a move fails at once instead of building a
// different file. A move of -3 becomes 0xFD.
unsigned char signedByte(int value)
{
    if (value < -128 || value > 127) {
        throw std::invalid_argument("a byte move is -128..127");
    }
    return static_cast<unsigned char>(static_cast<signed char>(value));
}

// Drops the sign, which the caller has to put into the command byte of the record.
unsigned char magnitude(int value)
{
    if (value < -127 || value > 127) {
        throw std::invalid_argument("a three-byte record moves at most 127");
    }
    return static_cast<unsigned char>(value < 0 ? -value : value);
}

// A PES description string: a length byte and the text.
void appendPesString(std::vector<unsigned char>& bytes, const std::string& text)
{
    // One byte holds the length, so the text may have at most 255 bytes.
    bytes.push_back(static_cast<unsigned char>(text.size()));
    appendText(bytes, text);
}

// A VP3 string: a two-byte length and the bytes.
void appendVp3String(std::vector<unsigned char>& bytes, const std::string& text)
{
    appendBig(bytes, static_cast<std::uint32_t>(text.size()), 2);
    appendText(bytes, text);
}

void appendVp3WideString(std::vector<unsigned char>& bytes, const std::string& text)
{
    // The length counts bytes, not characters, and each character takes two, a zero first. "ab"
    // becomes 00 04 00 61 00 62.
    appendBig(bytes, static_cast<std::uint32_t>(2 * text.size()), 2);
    for (char c : text) {
        bytes.push_back(0);
        bytes.push_back(static_cast<unsigned char>(c));
    }
}

}  // namespace

PecBlockBytes::PecBlockBytes(const std::vector<unsigned char>& colourTable, const std::string& label)
{
    std::string text = "LA:" + label;
    // Pads or cuts to 19 characters, so that the carriage return is always byte 19 and a label
    // keeps at most 16 characters.
    text.resize(19, ' ');
    text += '\r';
    appendText(bytes, text);
    bytes.resize(48, ' ');
    bytes[34] = 6;   // thumbnail width in bytes
    bytes[35] = 38;  // and height in pixels
    // Byte 48 holds the number of colours less one, so two colours give 1. With no colours that
    // would be -1, and 0xFF is written for it.
    bytes.push_back(colourTable.empty() ? 0xFF : static_cast<unsigned char>(colourTable.size() - 1));
    append(bytes, colourTable);
    // The table is padded to offset 512, whatever its length, and must fit the 463 bytes from 49.
    // With the 16 bytes that follow, the stitches start at 528.
    bytes.resize(512, ' ');
    append(bytes, {0x00, 0x00, 0x00, 0x00, 0x00, 0x31, 0xFF, 0xF0, 0xE8, 0x03, 0xE8, 0x03, 0xE0, 0x01, 0xB0, 0x01});
}

PecBlockBytes& PecBlockBytes::stitch(int dx, int dy)
{
    const bool shortX = dx >= -64 && dx <= 63;
    const bool shortY = dy >= -64 && dy <= 63;
    // A short move has seven bits per axis and a clear top bit. If either axis does not fit, both
    // are written long: (100, 0) becomes 80 64 80 00.
    if (!shortX || !shortY) {
        return longMove(dx, dy, 0, 0);
    }
    bytes.push_back(static_cast<unsigned char>(dx & 0x7F));
    bytes.push_back(static_cast<unsigned char>(dy & 0x7F));
    return *this;
}

PecBlockBytes& PecBlockBytes::longMove(int dx, int dy, unsigned char xFlags, unsigned char yFlags)
{
    for (const auto& [value, flags] : {std::pair<int, unsigned char>(dx, xFlags), {dy, yFlags}}) {
        if (value < -2048 || value > 2047) {
            throw std::invalid_argument("a PEC move is -2048..2047");
        }
        // The mask leaves the low twelve bits in two's complement. For -100 that is 0xF9C, written
        // as 8F 9C when there are no flags. The flags share the first byte with the top four bits
        // of the value, so they must stay out of its low half.
        const unsigned twelveBits = static_cast<unsigned>(value) & 0xFFF;
        bytes.push_back(static_cast<unsigned char>(0x80 | flags | twelveBits >> 8));
        bytes.push_back(static_cast<unsigned char>(twelveBits & 0xFF));
    }
    return *this;
}

PecBlockBytes& PecBlockBytes::colourChange()
{
    // The last byte is the same for every change; it does not count or alternate.
    append(bytes, {0xFE, 0xB0, 0x02});
    return *this;
}

PecBlockBytes& PecBlockBytes::end()
{
    bytes.push_back(0xFF);
    return *this;
}

PecBlockBytes& PecBlockBytes::raw(const std::vector<unsigned char>& more)
{
    append(bytes, more);
    return *this;
}

std::vector<unsigned char> pecFile(const PecBlockBytes& block)
{
    std::vector<unsigned char> bytes;
    // These eight characters push every offset inside the block up by eight.
    appendText(bytes, "#PEC0001");
    append(bytes, block.bytes);
    return bytes;
}

std::vector<unsigned char> pesDescription(const std::string& version, const std::vector<PesThread>& threads,
                                          unsigned programmableFills)
{
    const int number = std::stoi(version);
    // The gaps on either side of the image name depend on the version: 38 and 26 bytes from 80 on,
    // 36 and 24 from 60 to 79, and 24 and 24 below that.
    const std::size_t beforeImage = number >= 80 ? 38 : number >= 60 ? 36 : 24;
    const std::size_t afterImage = number >= 80 ? 26 : 24;
    std::vector<unsigned char> bytes = {0x01, 0x00, '0', '1'};
    for (const char* text : {"star", "", "someone", "", ""}) {  // name, category, author, keywords, comments
        appendPesString(bytes, text);
    }
    bytes.resize(bytes.size() + beforeImage, 0);
    appendPesString(bytes, "");
    bytes.resize(bytes.size() + afterImage, 0);
    // Only the count is written. No fill data follows, whatever the number is.
    appendLittle(bytes, programmableFills, 2);
    appendLittle(bytes, 0, 2);  // motifs
    appendLittle(bytes, 0, 2);  // feather patterns
    appendLittle(bytes, static_cast<std::uint32_t>(threads.size()), 2);
    for (const PesThread& thread : threads) {
        appendPesString(bytes, thread.code);
        append(bytes, {thread.red, thread.green, thread.blue, 0x00, 0x0A, 0x00, 0x00, 0x00});
        appendPesString(bytes, thread.chartIndex);
        appendPesString(bytes, "EMBROIDERY");
        appendPesString(bytes, "");
    }
    append(bytes, {0x00, 0x00});  // no design objects follow
    return bytes;
}

std::vector<unsigned char> pesFile(const std::string& version, const std::vector<unsigned char>& description,
                                   const PecBlockBytes& block)
{
    std::vector<unsigned char> bytes;
    appendText(bytes, "#PES" + version);
    // The offset of the PEC block, counted from the start of the file: eight characters of
    // signature and version, these four bytes, then the description. It is right only for a
    // version of four characters, and a description of 100 bytes gives 112.
    appendLittle(bytes, static_cast<std::uint32_t>(12 + description.size()), 4);
    append(bytes, description);
    append(bytes, block.bytes);
    return bytes;
}

JefBytes::JefBytes(const std::vector<std::int32_t>& chartIndices)
{
    const std::uint32_t count = static_cast<std::uint32_t>(chartIndices.size());
    // The offset of the first stitch. The fixed fields below add up to 116 bytes, and each thread
    // adds four in each of the two tables at the end, so two threads give 132. Any change to the
    // fields has to be carried over here.
    appendLittle(bytes, 116 + 8 * count, 4);
    appendLittle(bytes, 20, 4);
    appendText(bytes, "20240102030405");
    append(bytes, {0x00, 0x00});
    appendLittle(bytes, count, 4);
    appendLittle(bytes, 0, 4);  // stitch points: not trusted, so not filled in
    appendLittle(bytes, 0, 4);  // hoop A
    for (int i = 0; i < 4; ++i) {
        appendLittle(bytes, 100, 4);
    }
    for (int i = 0; i < 16; ++i) {
        appendLittle(bytes, 0xFFFFFFFF, 4);
    }
    for (std::int32_t index : chartIndices) {
        appendLittle(bytes, static_cast<std::uint32_t>(index), 4);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        appendLittle(bytes, 13, 4);
    }
}

JefBytes& JefBytes::stitch(int dx, int dy)
{
    bytes.push_back(signedByte(dx));
    bytes.push_back(signedByte(dy));
    return *this;
}

JefBytes& JefBytes::command(unsigned char code, int dx, int dy)
{
    // The two bytes announce the command, and its move follows in the same form as a plain stitch.
    append(bytes, {0x80, code});
    return stitch(dx, dy);
}

JefBytes& JefBytes::end()
{
    append(bytes, {0x80, 0x10});
    return *this;
}

JefBytes& JefBytes::raw(const std::vector<unsigned char>& more)
{
    append(bytes, more);
    return *this;
}

Vp3Bytes::Vp3Bytes(std::int32_t centreX, std::int32_t centreY, int blockCount)
{
    appendText(bytes, "%vsm%");
    bytes.push_back(0);
    appendVp3WideString(bytes, "Produced by     Software Ltd");
    append(bytes, {0x00, 0x02, 0x00});
    // Remembered before the placeholder is written, so that block() can find the field again.
    // Until a block is added both lengths stay zero.
    fileBlockLength_ = bytes.size();
    appendBig(bytes, 0, 4);
    appendVp3String(bytes, "");
    bytes.resize(bytes.size() + 25, 0);
    append(bytes, {0x00, 0x03, 0x00});
    designBlockLength_ = bytes.size();
    appendBig(bytes, 0, 4);
    appendBig(bytes, static_cast<std::uint32_t>(centreX), 4);
    appendBig(bytes, static_cast<std::uint32_t>(centreY), 4);
    bytes.resize(bytes.size() + 47, 0);
    appendText(bytes, "xxPP");
    append(bytes, {0x01, 0x00});
    appendVp3WideString(bytes, "Produced by     Software Ltd");
    // The count comes from the caller and is not checked against the calls of block(), so a test
    // can announce more blocks than it adds.
    appendBig(bytes, static_cast<std::uint32_t>(blockCount), 2);
}

Vp3Bytes& Vp3Bytes::block(std::int32_t x, std::int32_t y, unsigned char red, unsigned char green,
                          unsigned char blue, const std::string& code, const std::string& name,
                          const std::vector<unsigned char>& stitches, std::uint32_t lengthShortBy)
{
    // Kept so that a test can work out positions inside a block without repeating the layout.
    blockStarts.push_back(bytes.size());
    append(bytes, {0x00, 0x05, 0x00});
    const std::size_t lengthField = bytes.size();
    appendBig(bytes, 0, 4);
    appendBig(bytes, static_cast<std::uint32_t>(x), 4);
    appendBig(bytes, static_cast<std::uint32_t>(y), 4);
    append(bytes, {0x01, 0x00, red, green, blue, 0x00, 0x00, 0x00, 0x05, 0x28});
    appendVp3String(bytes, code);
    appendVp3String(bytes, name);
    appendVp3String(bytes, "brand");
    bytes.resize(bytes.size() + 8, 0);
    append(bytes, {0x00, 0x01, 0x00});
    // Counts the three bytes that come before the stitches, but not the zero after them. Four
    // stitch bytes give 7.
    appendBig(bytes, static_cast<std::uint32_t>(3 + stitches.size()), 4);
    append(bytes, {0x0A, 0xF6, 0x00});
    append(bytes, stitches);
    bytes.push_back(0);
    // The length covers what follows its own four bytes: 48 plus the sizes of code, name and
    // stitches. A code of 1, a name of 3 and 4 stitch bytes give 56. lengthShortBy makes the block
    // claim less than it holds.
    putBig(bytes, lengthField, static_cast<std::uint32_t>(bytes.size() - lengthField - 4) - lengthShortBy);
    // Both outer blocks run to the end of the data, so their lengths are written again after each
    // block, and the last call leaves the final values. They count the real bytes, even when
    // lengthShortBy is used.
    for (std::size_t field : {fileBlockLength_, designBlockLength_}) {
        putBig(bytes, field, static_cast<std::uint32_t>(bytes.size() - field - 4));
    }
    return *this;
}

XxxBytes::XxxBytes(unsigned colourCount)
{
    // The header is zero except for the colour count, low byte first, so the stitches start at
    // offset 256. Later calls of colour() do not change the count.
    bytes.resize(256, 0);
    bytes[0x27] = static_cast<unsigned char>(colourCount);
    bytes[0x28] = static_cast<unsigned char>(colourCount >> 8);
}

XxxBytes& XxxBytes::stitch(int dx, int dy)
{
    bytes.push_back(signedByte(dx));
    bytes.push_back(signedByte(dy));
    return *this;
}

XxxBytes& XxxBytes::command(unsigned char code, int dx, int dy)
{
    append(bytes, {0x7F, code});
    return stitch(dx, dy);
}

XxxBytes& XxxBytes::longMove(int dx, int dy)
{
    bytes.push_back(0x7D);
    // The cast keeps the two's complement, and the low 16 bits are written: -300 becomes D4 FE.
    // Moves must fit in 16 bits, as there is no range check here.
    appendLittle(bytes, static_cast<std::uint32_t>(dx), 2);
    appendLittle(bytes, static_cast<std::uint32_t>(dy), 2);
    return *this;
}

XxxBytes& XxxBytes::end()
{
    append(bytes, {0x7F, 0x7F, 0x02, 0x14, 0x00, 0x00});
    return *this;
}

XxxBytes& XxxBytes::colour(unsigned char red, unsigned char green, unsigned char blue)
{
    // Goes wherever the chain has got to, so the calls decide the place of the colours in the
    // file.
    append(bytes, {0x00, red, green, blue});
    return *this;
}

XxxBytes& XxxBytes::raw(const std::vector<unsigned char>& more)
{
    append(bytes, more);
    return *this;
}

BarudanBytes::BarudanBytes(std::size_t headerSize)
{
    // At this size the header is a real one borrowed from DstBytes; at other sizes it is just a
    // run of '0' characters.
    if (headerSize == 512) {
        bytes = DstBytes("STAR").bytes;
    } else {
        bytes.assign(headerSize, '0');
    }
}

BarudanBytes& BarudanBytes::add(unsigned char command, int dx, int dy)
{
    // The signs travel in the command byte, 0x40 for a negative dy and 0x20 for a negative dx, and
    // dy is written before dx. add(0, 5, -3) gives C0 03 05. The command itself must leave those
    // two bits clear.
    bytes.push_back(static_cast<unsigned char>(0x80 | command | (dy < 0 ? 0x40 : 0) | (dx < 0 ? 0x20 : 0)));
    bytes.push_back(magnitude(dy));
    bytes.push_back(magnitude(dx));
    return *this;
}

BarudanBytes& BarudanBytes::raw(const std::vector<unsigned char>& more)
{
    append(bytes, more);
    return *this;
}

DszBytes::DszBytes() : bytes(DstBytes("STAR").bytes) {}

DszBytes& DszBytes::add(unsigned char commandBits, int dx, int dy)
{
    bytes.push_back(magnitude(dy));
    bytes.push_back(magnitude(dx));
    // Here the command byte comes last, and the sign bits are the other way round from
    // BarudanBytes: 0x20 for dy and 0x40 for dx. add(0, 5, -3) gives 03 05 A0.
    bytes.push_back(static_cast<unsigned char>(0x80 | commandBits | (dy < 0 ? 0x20 : 0) | (dx < 0 ? 0x40 : 0)));
    return *this;
}

DszBytes& DszBytes::raw(const std::vector<unsigned char>& more)
{
    append(bytes, more);
    return *this;
}

std::vector<unsigned char> textBytes(const std::string& text)
{
    // Copies just the characters, with no zero at the end.
    return std::vector<unsigned char>(text.begin(), text.end());
}
