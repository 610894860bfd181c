#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"

namespace draw3d {

// Machine formats of fixed 3-byte records after a header of fixed size,
// none holding colours; y runs up in all of them.
//
// Inbro INB: an 8 KB header; records of the x and y distances in 0.1 mm and a
// control byte whose bit 0x40 makes x negative and 0x20 y; its low four bits
// say stitch (0), colour change (1), jump (2) or end (4).
//
// Gunold STC: a 40-byte header; records of x and y as signed bytes and a
// command: 1 stitch, 0 jump, 25 end, and 2 to 24 the needle of that number
// (the first block sews with needle 1).
//
// ZSK's ZXY: a header whose length is in its bytes 1 and 2 (big-endian, not
// counting those three bytes); records of a control byte and the x and y
// distances, bit 0x08 of the control making x negative and 0x04 y. Without
// other bits the record is a stitch, with 0x02 a jump; 0x20 is a command
// named by the next byte: 0 chooses the needle in the third, 2 trims, FF ends.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kInbHeaderSize = 0x2000;
constexpr std::size_t kStcHeaderSize = 0x28;
constexpr std::size_t kZxyLengthField = 3;

MachineRecord decodeInb(const unsigned char* record)
{
    const unsigned char control = record[2];
    Command command = Command::Unknown;
    switch (control & 0x0F) {
    case 0x00:
        command = Command::Stitch;
        break;
    case 0x01:
        command = Command::ColourChange;
        break;
    case 0x02:
        command = Command::Jump;
        break;
    case 0x04:
        command = Command::End;
        break;
    default:
        break;
    }
    return signedMove(command, record[0], record[1], control, 0x40, 0x20);
}

MachineRecord decodeStc(const unsigned char* record)
{
    MachineRecord decoded{Command::Unknown};
    const unsigned char command = record[2];
    if (command == 0x01) {
        decoded.command = Command::Stitch;
    } else if (command == 0x00) {
        decoded.command = Command::Jump;
    } else if (command == 0x19) {
        decoded.command = Command::End;
    } else if (command >= 0x02 && command <= 0x18) {
        decoded.command = Command::Needle;
        decoded.needle = command;
    }
    if (decoded.command != Command::Needle) {
        decoded.dx = signedByte(record[0]);
        decoded.dy = signedByte(record[1]);
    }
    return decoded;
}

MachineRecord decodeZxy(const unsigned char* record)
{
    const unsigned char control = record[0];
    if (control == 0x20) {
        MachineRecord decoded{Command::Unknown};
        if (record[1] == 0xFF) {
            decoded.command = Command::End;
        } else if (record[1] == 0x02) {
            decoded.command = Command::Trim;
        } else if (record[1] == 0x00 && record[2] > 0) {
            decoded.command = Command::Needle;
            decoded.needle = record[2];
        }
        return decoded;
    }
    Command command = Command::Unknown;
    if ((control & ~0x0Cu) == 0x00) {
        command = Command::Stitch;
    } else if ((control & ~0x0Cu) == 0x02) {
        command = Command::Jump;
    }
    return signedMove(command, record[1], record[2], control, 0x08, 0x04);
}

Design readInb(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "INB", kInbHeaderSize, 3, decodeInb);
}

Design readStc(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "STC", kStcHeaderSize, 3, decodeStc);
}

Design readZxy(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kZxyLengthField) {
        throw shortHeaderError("ZXY", kZxyLengthField, bytes.size());
    }
    const std::size_t headerSize = kZxyLengthField + (static_cast<std::size_t>(bytes[1]) << 8 | bytes[2]);
    return readRecordsAfterHeader(bytes, "ZXY", headerSize, 3, decodeZxy);
}

}  // namespace

DesignFormat inbFormat()
{
    return DesignFormat{"INB", {"inb"}, nullptr, readInb};
}

DesignFormat stcFormat()
{
    return DesignFormat{"STC", {"stc"}, nullptr, readStc};
}

DesignFormat zxyFormat()
{
    return DesignFormat{"ZXY", {"zxy"}, nullptr, readZxy};
}

}  // namespace draw3d
