#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"

namespace draw3d {

// Pfaff KSM: a 512-byte header, then 3-byte records of the y and x distances
// in 0.1 mm and a control byte whose bit 0x40 makes the x move negative and
// 0x20 the y move (y runs up). Its low five bits say what the record does.
// The machine travels rather than sews from a trim, a colour change or a
// record that starts a run of jumps until a record that resumes sewing, so
// that the plain records between them are jumps.

namespace {

constexpr std::size_t kHeaderSize = 0x200;
constexpr std::size_t kRecordSize = 3;

enum Code : unsigned char {
    kMove = 0x00,
    kStop = 0x05,
    kTrim = 0x07,
    kEnd = 0x08,
    kFirstNeedle = 0x0B,  // needle 1; up to 0x12, needle 8
    kLastNeedle = 0x12,
    kTrimToo = 0x13,
    kJumpsStart = 0x17,
    kJumpsEnd = 0x18,
    kSewingResumes = 0x19,
    kCut = 0x1B,
    kColourChange = 0x1C,
    kTrimThree = 0x1D,
    // Found in the middle of a design, moving nowhere, with the rest of its
    // records after it; what it tells the machine is not known.
    kUnnamed = 0x1E,
};

Design readKsm(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kHeaderSize) {
        throw shortHeaderError("KSM", kHeaderSize, bytes.size());
    }
    using Command = MachineRecord::Command;
    MachineDesign design(StitchCursor::YAxis::Up, kHeaderSize);
    bool travelling = false;
    const auto decode = [&travelling](const unsigned char* record) {
        const unsigned char code = record[2] & 0x1F;
        MachineRecord decoded = signedMove(Command::Unknown, record[1], record[0], record[2], 0x40, 0x20);
        switch (code) {
        case kMove:
            decoded.command = travelling ? Command::Jump : Command::Stitch;
            break;
        case kJumpsStart:
            decoded.command = Command::Jump;
            travelling = true;
            break;
        case kJumpsEnd:
        case kSewingResumes:
            // The record where sewing resumes is the first stitch after the travel.
            decoded.command = Command::Stitch;
            travelling = false;
            break;
        case kTrim:
        case kTrimToo:
        case kTrimThree:
            decoded.command = Command::Trim;
            travelling = true;
            break;
        case kCut:  // before a colour change or the end, which set the travel themselves
            decoded.command = Command::Trim;
            break;
        case kColourChange:
            decoded.command = Command::ColourChange;
            travelling = true;
            break;
        case kStop:
            decoded.command = Command::Stop;
            break;
        case kUnnamed:
            decoded.command = Command::Nothing;
            decoded.remark = "control code 1e, whose meaning is not known, is read as a record that sews nothing "
                             "and the records after it are read on";
            break;
        case kEnd:
            decoded.command = Command::End;
            break;
        default:
            if (code >= kFirstNeedle && code <= kLastNeedle) {
                decoded.command = Command::Needle;
                decoded.needle = code - kFirstNeedle + 1;
                travelling = true;
            }
            break;
        }
        return decoded;
    };
    const std::size_t offset = readFixedRecords(bytes, kHeaderSize, kRecordSize, decode, design);
    return design.finish(offset, bytes.size());
}

}  // namespace

DesignFormat ksmFormat()
{
    return DesignFormat{"KSM", {"ksm"}, nullptr, readKsm};
}

}  // namespace draw3d
