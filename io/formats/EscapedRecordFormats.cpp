#include "io/formats/FormatReaders.h"
#include "io/records/ByteReader.h"
#include "io/records/MachineRecords.h"

#include <cstring>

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
// readers take it for a stop), E1 to EF needles 1 to 15, 7E and E0 the end.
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
    } else if (command == 0x7E || command == 0xE0) {
        decoded.command = Command::End;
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
    return readEscaped(bytes, kBroHeaderSize, decodeBro);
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
