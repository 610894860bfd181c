#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"

namespace draw3d {

// Toyota's two formats, neither with a header or colours; y runs up.
//
// 10O: 3-byte records of a control byte and the y and x distances in 0.1 mm.
// Bit 0x40 of the control makes the y move negative, bit 0x20 the x move; with
// its low five bits clear the record is a stitch, with 0x10 a jump, and the
// whole byte names the other commands.
//
// 100: 4-byte records of a command byte, an unused byte and the x and y
// distances, each a sign bit (0x80) and a seven-bit size.

namespace {

using Command = MachineRecord::Command;

MachineRecord decode10o(const unsigned char* record)
{
    const unsigned char control = record[0];
    Command command = Command::Unknown;
    switch (control & 0x1F) {
    case 0x00:
        command = Command::Stitch;
        break;
    case 0x10:
        command = Command::Jump;
        break;
    default:
        switch (control) {
        case 0x81:
            command = Command::Trim;
            break;
        case 0x82:
            command = Command::Stop;
            break;
        case 0x85:
            command = Command::ColourChange;
            break;
        case 0x87:
            command = Command::End;
            break;
        case 0x8A:
            command = Command::Nothing;  // the start of the design
            break;
        default:
            break;
        }
    }
    return signedMove(command, record[2], record[1], control, 0x20, 0x40);
}

MachineRecord decode100(const unsigned char* record)
{
    Command command = Command::Unknown;
    switch (record[0]) {
    case 0x61:
        command = Command::Stitch;
        break;
    case 0x01:
    case 0x03:
        command = Command::Jump;
        break;
    case 0x04:
        command = Command::ColourChange;
        break;
    case 0x1F:
        command = Command::End;
        break;
    default:
        break;
    }
    MachineRecord decoded{command};
    decoded.dx = signAndSize(record[2]);
    decoded.dy = signAndSize(record[3]);
    return decoded;
}

Design read10o(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "10O", 0, 3, decode10o);
}

Design read100(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "100", 0, 4, decode100);
}

}  // namespace

DesignFormat toyota10oFormat()
{
    return DesignFormat{"10O", {"10o"}, nullptr, read10o};
}

DesignFormat toyota100Format()
{
    return DesignFormat{"100", {"100"}, nullptr, read100};
}

}  // namespace draw3d
