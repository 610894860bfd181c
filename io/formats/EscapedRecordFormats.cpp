#include "io/formats/FormatReaders.h"
#include "io/records/ByteReader.h"
#include "io/records/MachineRecords.h"

#include <algorithm>
#include <cstring>

namespace draw3d {

// Formats of 2-byte stitches (signed dx, dy in 0.1 mm, y up) among records
// that start with 0x80, none holding colours (EXP and STX are Melco's, with
// the EXP reader):
//
// Elna EMD: "JEMD" and a 48-byte header; 80 80 and a move is a jump, 80 2A a
// colour change, 80 AD and 80 90 trims, 80 FD the end, 80 7D (at the start) nothing.
//
// Bits & Volts BRO: a 256-byte header; an escape record is 80, a byte, a
// command and a move of two 16-bit numbers: 00 a jump, 03 a trim and a jump,
// 02 a colour change (the files write it where the colour changes; other
// readers take it for a stop), E1 to EF needles 1 to 15, 7E the end. E0 ends
// most files too, but some go on after it with as many records again; there
// it is read as a move and the records after it are read on.
// Both end with an end record.

namespace {

using Command = MachineRecord::Command;

constexpr unsigned char kEscape = 0x80;
constexpr std::size_t kEmdHeaderSize = 0x30;
constexpr std::size_t kBroHeaderSize = 0x100;

EscapedRecord decodeEmd(const unsigned char* record, std::size_t available)
{
    switch (record[1]) {
    case 0x80:
        if (available < 4) {
            return {MachineRecord{Command::Unknown}, 4};
        }
        return {MachineRecord{Command::Jump, signedByte(record[2]), signedByte(record[3])}, 4};
    case 0x2A:
        return {MachineRecord{Command::ColourChange}, 2};
    case 0x7D:
        return {MachineRecord{Command::Nothing}, 2};
    case 0x90:
    case 0xAD:
        return {MachineRecord{Command::Trim}, 2};
    case 0xFD:
        return {MachineRecord{Command::End}, 2};
    default:
        return {MachineRecord{Command::Unknown}, 2};
    }
}

// True when the bytes are nothing but zeros and 0x1A, as files are padded.
bool onlyPaddingAfter(const unsigned char* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](unsigned char byte) { return byte == 0x00 || byte == 0x1A; });
}

EscapedRecord decodeBro(const unsigned char* record, std::size_t available)
{
    constexpr std::size_t size = 7;
    if (available < size) {
        return {MachineRecord{Command::Unknown}, size};
    }
    const unsigned char command = record[2];
    MachineRecord decoded{Command::Unknown, signedWord(record + 3), signedWord(record + 5)};
    if (command == 0x00) {
        decoded.command = Command::Jump;
    } else if (command == 0x03) {
        decoded.command = Command::Trim;
    } else if (command == 0x02) {
        decoded.command = Command::ColourChange;
    } else if (command == 0x7E) {
        decoded.command = Command::End;
    } else if (command == 0xE0) {
        const bool last = onlyPaddingAfter(record + size, available - size);
        decoded.command = last ? Command::End : Command::Nothing;
        decoded.remark = last ? nullptr
                              : "an end code E0 with more records after it, where the other BRO files end, is "
                                "read as a move and the records after it are read on";
    } else if (command > 0xE0 && command < 0xF0) {
        decoded.command = Command::Needle;
        decoded.needle = command - 0xE0;
    }
    return {decoded, size};
}

Design readEscaped(const std::vector<unsigned char>& bytes, std::size_t start, EscapeDecoder decode)
{
    MachineDesign design(StitchCursor::YAxis::Up, start);
    const std::size_t offset = readEscapedRecords(bytes, start, kEscape, decode, design);
    return design.finish(offset, bytes.size());
}

bool recognisesEmd(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= kEmdHeaderSize && std::memcmp(bytes.data(), "JEMD", 4) == 0;
}

Design readEmd(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kEmdHeaderSize) {
        throw shortHeaderError("EMD", kEmdHeaderSize, bytes.size());
    }
    return readEscaped(bytes, kEmdHeaderSize, decodeEmd);
}

Design readBro(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kBroHeaderSize) {
        throw shortHeaderError("BRO", kBroHeaderSize, bytes.size());
    }
    MachineDesign design(StitchCursor::YAxis::Up, kBroHeaderSize);
    const std::size_t offset = readEscapedRecords(bytes, kBroHeaderSize, kEscape, decodeBro, design);
    Design read = design.finish(offset, bytes.size());
    constexpr std::size_t size = 7;
    const bool atTheEnd = offset >= kBroHeaderSize + size && bytes[offset - size] == kEscape &&
                          (bytes[offset - size + 2] == 0x7E || bytes[offset - size + 2] == 0xE0);
    if (atTheEnd && !onlyPaddingAfter(bytes.data() + offset, bytes.size() - offset)) {
        read.warnings.push_back("the end record at byte " + std::to_string(offset - size) + " is followed by " +
                                std::to_string(bytes.size() - offset) + " more bytes, which are not read");
    }
    return read;
}

}  // namespace

DesignFormat emdFormat()
{
    return DesignFormat{"EMD", {"emd"}, recognisesEmd, readEmd};
}

DesignFormat broFormat()
{
    return DesignFormat{"BRO", {"bro"}, nullptr, readBro};
}

}  // namespace draw3d
