#include "io/formats/FormatReaders.h"
#include "io/records/ByteReader.h"
#include "io/records/MachineRecords.h"
#include "io/records/TextEncoding.h"
#include "io/threads/ColourBlocks.h"

#include <cstring>
#include <string>

namespace draw3d {

// Zeng Hsing ZHS, little-endian: "HSING" near the start and, at byte 0x0F,
// the offsets of the stitch data and of the thread list: a count, each
// block's colour as red, green, blue, then a text (its length in 16 bits) of
// an entry for each block, "&$" chart "&#" name "&#" code "&%". The stitches are 3-byte records of a
// command and two bytes that interleave the bits of dx and dy (signed, in
// 0.1 mm, y running up): bits 0, 2, 4, 6 of the first byte and 1, 3, 5, 7 of
// the second make dx, the others dy. Commands: 02 stitch, 01 jump, 04 colour
// change (its move is not applied), 80 end, 10 a check record without a move.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kOffsetsField = 0x0F;
constexpr std::size_t kRecordSize = 3;
constexpr unsigned char kEvenBits = 0x55;
constexpr unsigned char kOddBits = 0xAA;

MachineRecord decodeZhs(const unsigned char* record)
{
    const int dx = signedByte(static_cast<unsigned char>((record[1] & kEvenBits) | (record[2] & kOddBits)));
    const int dy = signedByte(static_cast<unsigned char>((record[2] & kEvenBits) | (record[1] & kOddBits)));
    switch (record[0]) {
    case 0x02:
        return MachineRecord{Command::Stitch, dx, dy};
    case 0x01:
        return MachineRecord{Command::Jump, dx, dy};
    case 0x04:
        return MachineRecord{Command::ColourChange};
    case 0x80:
        return MachineRecord{Command::End};
    case 0x10:
        return MachineRecord{Command::Nothing};
    default:
        return MachineRecord{Command::Unknown};
    }
}

bool recognisesZhs(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= kOffsetsField + 8 && std::memcmp(bytes.data(), "HSING", 5) == 0;
}

// The pieces of `text` between the separators.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<ThreadProperty> blockThreads(const std::vector<unsigned char>& bytes, std::size_t listOffset)
{
    ByteReader list(bytes, listOffset, "the ZHS thread list");
    const unsigned count = list.u8();
    std::vector<GColor> colours;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned red = list.u8();
        const unsigned green = list.u8();
        const unsigned blue = list.u8();
        colours.emplace_back(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                             static_cast<unsigned char>(blue));
    }
    // The names and codes, where the text is there; colours without them otherwise.
    std::vector<std::string> entries;
    if (list.position() + 2 <= bytes.size()) {
        const std::size_t length = list.u16le();
        if (list.position() + length <= bytes.size()) {
            entries = split(list.text(length), "&$");
        }
    }
    std::vector<ThreadProperty> threads;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::vector<std::string> fields =
            i + 1 < entries.size() ? split(entries[i + 1], "&#") : std::vector<std::string>();
        const std::string name = fields.size() > 1 ? fields[1] : std::string();
        std::string code = fields.size() > 2 ? fields[2] : std::string();
        if (code.size() >= 2 && code.compare(code.size() - 2, 2, "&%") == 0) {
            code.erase(code.size() - 2);
        }
        threads.emplace_back(colours[i], asUtf8(name), asUtf8(code));
    }
    return threads;
}

Design readZhs(const std::vector<unsigned char>& bytes)
{
    ByteReader header(bytes, kOffsetsField, "the ZHS header");
    const std::uint32_t stitchField = header.u32le();
    const std::uint32_t listOffset = header.u32le();
    const std::size_t stitchOffset = stitchDataOffset(stitchField, header.position(), bytes.size(), kOffsetsField);
    MachineDesign records(StitchCursor::YAxis::Up, stitchOffset);
    const std::size_t offset = readFixedRecords(bytes, stitchOffset, kRecordSize, decodeZhs, records);
    Design design = records.finish(offset, bytes.size());
    try {
        assignBlockThreads(design, blockThreads(bytes, listOffset));
    } catch (const FileEndsError&) {
        // The stitches are worth more than their colours.
        design.warnings.push_back("the thread list at byte " + std::to_string(listOffset) +
                                  " runs past the end of the file; default colours are used");
    }
    return design;
}

}  // namespace

DesignFormat zhsFormat()
{
    return DesignFormat{"ZHS", {"zhs"}, recognisesZhs, readZhs};
}

}  // namespace draw3d
