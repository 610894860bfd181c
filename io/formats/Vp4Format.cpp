#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/EscapedRecords.h"
#include "io/records/StitchRecords.h"
#include "io/records/TextEncoding.h"
#include "io/threads/ColourBlocks.h"

#include <algorithm>
#include <cstring>

namespace draw3d {

// VP4, little-endian, as the sample files show it: "%Vp4%" and tagged
// sections of the design's settings, then the number of colour blocks and
// the first block's start (two 16-bit numbers, 0.1 mm from the design's
// origin, y running down), then each
// colour block as a "thrd" section: four bytes, the length of the thread's
// details (brand, code and name, each a 16-bit length and the text, then two
// bytes, red, green and blue, and two bytes), the length of the stitch data
// and the data, and, but for the last block, the next block's start.
// The stitch data is two signed bytes (dx, dy) a stitch; 0x80 in the x place
// starts a command: 80 01 and two 16-bit numbers a long travel, 80 02 nothing,
// 80 03 a trim.

namespace {

constexpr char kSignature[] = "%Vp4%";
constexpr char kThreadTag[] = "thrd";

constexpr unsigned char kEscape = 0x80;
constexpr unsigned char kLongTravel = 0x01;
constexpr unsigned char kNothing = 0x02;
constexpr unsigned char kTrim = 0x03;

bool recognisesVp4(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 5 && std::memcmp(bytes.data(), kSignature, 5) == 0;
}

std::string vp4String(ByteReader& reader)
{
    return asUtf8(reader.text(reader.u16le()));
}

ThreadProperty readThread(ByteReader& reader, std::size_t end)
{
    vp4String(reader);  // brand
    const std::string code = vp4String(reader);
    const std::string name = vp4String(reader);
    if (end < reader.position() + 7) {
        throw DesignError("the thread's details end before its colour", DesignError::Where::Byte, reader.position());
    }
    reader.seek(end - 5);
    const auto red = static_cast<unsigned char>(reader.u8());
    const auto green = static_cast<unsigned char>(reader.u8());
    const auto blue = static_cast<unsigned char>(reader.u8());
    reader.seek(end);
    return ThreadProperty(GColor(red, green, blue), name, code);
}

// A long travel is six bytes, every other command two.
std::size_t recordSize(const unsigned char* record, std::size_t)
{
    if (record[0] != kEscape) {
        return 0;
    }
    return record[1] == kLongTravel ? 6 : 2;
}

void readStitches(const std::vector<unsigned char>& bytes, std::size_t offset, std::size_t end, StitchCursor& cursor,
                  bool& sewn)
{
    const auto stitch = [&](int dx, int dy, std::size_t at) {
        cursor.add(dx, dy, VStitch::Normal, at);
        sewn = true;
        return true;
    };
    const auto command = [&](const unsigned char* record, std::size_t at) {
        const unsigned char code = record[1];
        if (code == kLongTravel) {
            cursor.add(signedWord(record + 2), signedWord(record + 4), VStitch::Jump, at);
        } else if (code == kTrim) {
            cursor.add(0, 0, VStitch::Trim, at);
        } else if (code != kNothing) {
            throw BadRecord(unknownBytes("command", {kEscape, code}), DesignError::Where::Byte, at);
        }
        return true;
    };
    offset = readEscapedRecords(bytes, offset, end, recordSize, stitch, command);
    if (offset < end) {
        throw FileEndsError("the stitch data ends inside a record", DesignError::Where::Byte, offset);
    }
}

Design readVp4(const std::vector<unsigned char>& bytes)
{
    if (!recognisesVp4(bytes)) {
        throw DesignError("not a VP4 file: it does not begin with \"%Vp4%\"", DesignError::Where::Byte, 0);
    }
    const auto tag = std::search(bytes.begin(), bytes.end(), kThreadTag, kThreadTag + 4);
    const std::size_t first = static_cast<std::size_t>(tag - bytes.begin());
    if (tag == bytes.end() || first < 13) {
        throw DesignError("no colour block (\"thrd\")", DesignError::Where::Byte, 5);
    }
    ByteReader reader(bytes, first - 8, "the VP4 colour blocks");
    const std::uint32_t blockCount = reader.u32le();
    Design design;
    StitchCursor cursor(StitchCursor::YAxis::Down);
    bool sewn = false;
    std::vector<ThreadProperty> threads;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        // Each block travels to its start, after the colour change that begins it.
        std::size_t startField = reader.position();
        int startX = signedWord(&bytes[startField]);
        int startY = signedWord(&bytes[startField + 2]);
        reader.skip(4);
        for (std::uint32_t block = 0; block < blockCount; ++block) {
            const std::size_t start = reader.position();
            try {
                if (reader.text(4) != kThreadTag) {
                    throw BadRecord("colour block " + std::to_string(block + 1) + " does not begin with \"thrd\"",
                                    DesignError::Where::Byte, start);
                }
                reader.skip(4);
                const std::size_t detailsLength = reader.u32le();
                const std::size_t detailsEnd = partEnd(reader.position(), detailsLength);
                threads.push_back(readThread(reader, detailsEnd));
                if (block > 0) {
                    addColourChange(cursor, 0, 0, static_cast<unsigned char>(cursor.colour + 1), start);
                }
                if (startX != cursor.x || startY != cursor.y) {
                    addAt(cursor, startX, startY, VStitch::Jump, startField);
                }
                const std::size_t dataLength = reader.u32le();
                const std::size_t dataStart = reader.position();
                const std::size_t dataEnd = std::min(bytes.size(), partEnd(dataStart, dataLength));
                readStitches(bytes, dataStart, dataEnd, cursor, sewn);
                if (dataEnd < partEnd(dataStart, dataLength)) {
                    throw FileEndsError("the file ends inside colour block " + std::to_string(block + 1),
                                        DesignError::Where::Byte, dataEnd);
                }
                reader.seek(dataEnd);
                if (block + 1 < blockCount) {
                    startField = reader.position();
                    startX = static_cast<std::int16_t>(reader.u16le());
                    startY = static_cast<std::int16_t>(reader.u16le());
                }
            } catch (const FileEndsError& cut) {
                design.warnings.push_back(endsInsideRecord(cut.position()));
                return;
            }
        }
    });
    if (!sewn) {
        throwNothingRead(fault, DesignError("no stitch records", DesignError::Where::Byte, first));
    }
    design.stitches = std::move(cursor.stitches);
    assignBlockThreads(design, threads);
    return design;
}

}  // namespace

DesignFormat vp4Format()
{
    return DesignFormat{"VP4", {"vp4"}, recognisesVp4, readVp4};
}

}  // namespace draw3d
