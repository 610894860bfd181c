#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"

namespace draw3d {

// Tajima TBF: a 1536-byte header of fields, among them "DO:" at byte 0x107
// with the needle of each colour block in turn (one byte each, to 256) and
// "DA:" at 0x20B with each needle's colour ('E', red, green, blue, a space);
// then 3-byte records of x and y as signed bytes (y runs up) and a command.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kNeedleOrder = 0x10A;
constexpr std::size_t kNeedleOrderSize = 0x100;
constexpr std::size_t kNeedleColours = 0x20E;
constexpr std::size_t kColourSize = 5;
constexpr unsigned char kColourMark = 'E';
constexpr std::size_t kHeaderSize = 0x600;
constexpr std::size_t kRecordSize = 3;

enum Code : unsigned char {
    kStitch = 0x80,
    kNeedleChange = 0x81,
    kTrim = 0x86,
    kEnd = 0x8F,
    kJump = 0x90,  // a trim when it does not move
    kStop = 0x40,
};

std::vector<ThreadProperty> needleColours(const std::vector<unsigned char>& bytes)
{
    std::vector<ThreadProperty> threads;
    for (std::size_t i = kNeedleColours; i + kColourSize <= kHeaderSize && bytes[i] == kColourMark;
         i += kColourSize) {
        threads.emplace_back(GColor(bytes[i + 1], bytes[i + 2], bytes[i + 3]));
    }
    return threads;
}

Design readTbf(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kHeaderSize) {
        throw shortHeaderError("TBF", kHeaderSize, bytes.size());
    }
    MachineDesign design(StitchCursor::YAxis::Up, kHeaderSize);
    // Block 0 sews with the first needle of the order, each change with the next.
    std::size_t block = 0;
    const auto needleOf = [&bytes](std::size_t index) {
        return index < kNeedleOrderSize ? bytes[kNeedleOrder + index] : 0;
    };
    if (needleOf(0) != 0) {
        design.add(MachineRecord{Command::Needle, 0, 0, needleOf(0)}, kNeedleOrder);
    }
    const auto decode = [&block, &needleOf](const unsigned char* record) {
        MachineRecord decoded{Command::Unknown, signedByte(record[0]), signedByte(record[1])};
        const bool moves = decoded.dx != 0 || decoded.dy != 0;
        switch (record[2]) {
        case kStitch:
            decoded.command = Command::Stitch;
            break;
        case kJump:
            decoded.command = moves ? Command::Jump : Command::Trim;
            break;
        case kTrim:
            decoded.command = Command::Trim;
            break;
        case kStop:
            decoded.command = Command::Stop;
            break;
        case kEnd:
            decoded.command = Command::End;
            break;
        case kNeedleChange: {
            // A block without a needle in the order (0, or past the order's end) is a stop.
            const unsigned char needle = needleOf(++block);
            decoded.command = needle != 0 ? Command::Needle : Command::Stop;
            decoded.needle = needle;
            break;
        }
        default:
            break;
        }
        return decoded;
    };
    const std::size_t offset = readFixedRecords(bytes, kHeaderSize, kRecordSize, decode, design);
    Design read = design.finish(offset, bytes.size());
    read.threads = needleColours(bytes);
    return read;
}

}  // namespace

DesignFormat tbfFormat()
{
    return DesignFormat{"TBF", {"tbf"}, nullptr, readTbf};
}

}  // namespace draw3d
