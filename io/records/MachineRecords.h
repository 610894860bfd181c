#pragma once

#include "io/Design.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/StitchCursor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace draw3d {

// The common ground of the machine formats whose records each say one thing
// (sew, travel, cut, change thread, stop): a reader decodes its records into
// MachineRecords and MachineDesign turns them into stitches.

struct MachineRecord {
    enum class Command {
        Stitch,
        Jump,
        Trim,          // a move that comes with it travels
        Stop,
        ColourChange,  // to the next colour
        Needle,        // to the needle `needle`, counted from 1
        End,
        Nothing,       // a record the picture does not show; its move travels
        Unknown,
    };

    Command command;
    int dx = 0;  // in the file's axes
    int dy = 0;
    int needle = 0;
    // What the reader has to say of a record it reads on a guess: a warning,
    // given once with the byte of the first such record.
    const char* remark = nullptr;
};

// Reads records into a design. Needles are colours: needle n draws in colour
// index n - 1, so that a design returning to a needle returns to its colour;
// the needle chosen before the first stitch is the colour the design starts in,
// and of needles chosen one after another the last one counts.
class MachineDesign {
public:
    MachineDesign(StitchCursor::YAxis fileYAxis, std::size_t dataStart) : dataStart_(dataStart), cursor_(fileYAxis) {}

    // Applies the record found at `offset`. An Unknown record, or one that
    // moves past the coordinate range, stops the reading with a warning that
    // names its byte.
    void add(const MachineRecord& record, std::size_t offset);
    // A stitch at a position given in the file's axes rather than by a move.
    void stitchAt(long long x, long long y, std::size_t offset);
    // Stops the reading where the file ends inside the records it promised.
    void cutShort(std::size_t offset);
    // Stops the reading at a record that cannot be read; the fault becomes a
    // warning, or the file's error when nothing was sewn before it.
    void stopAt(const BadRecord& fault);

    // True once the records are over: after the end record, or where the reading stopped.
    bool over() const { return ended_ || stopped_; }

    // Where the records are in design units: 10 a millimetre unless set.
    void setUnitsPerMillimetre(double units) { unitsPerMillimetre_ = units; }

    // The design read so far. Records that stopped at `offset` before their
    // end record (when the format has one) leave a warning; a design without
    // a single stitch is a DesignError: the fault that stopped the reading, or
    // else one at the start of the records.
    Design finish(std::size_t offset, std::size_t fileSize, bool formatHasEnd = true);

private:
    void apply(const MachineRecord& record, std::size_t offset);
    void selectNeedle(int needle, int dx, int dy, std::size_t offset);
    // The colour change to the needle chosen since the last stitch, if any.
    void changeToChosenNeedle(std::size_t offset);

    std::size_t dataStart_;
    StitchCursor cursor_;
    std::vector<std::string> warnings_;
    bool sewn_ = false;
    bool ended_ = false;
    bool stopped_ = false;
    std::optional<unsigned char> chosenNeedleColour_;
    std::vector<const char*> remarked_;
    std::optional<BadRecord> fault_;
    double unitsPerMillimetre_ = 10.0;
};

// The stitch data's offset that a header gives in its field at `field`; a
// DesignError there when it lies inside the header (before `headerEnd`) or
// outside the file.
std::size_t stitchDataOffset(std::uint32_t offset, std::size_t headerEnd, std::size_t fileSize, std::size_t field);

// The DesignError of a file too short for its header.
DesignError shortHeaderError(const std::string& formatName, std::size_t headerSize, std::size_t fileSize);

// How the fault of an unknown record names it: "unknown " + what, then the
// first `bytes` of the record (all of them when 0) in hexadecimal.
struct UnknownNaming {
    const char* what = "command";
    std::size_t bytes = 0;
};

// The fault of a record at `offset` that a reader does not know, naming its
// first `count` bytes: "unknown command 7f 1a".
BadRecord unknownRecord(const UnknownNaming& naming, const unsigned char* record, std::size_t count,
                        std::size_t offset);

// A byte as a sign bit and a seven-bit size, as some formats write their moves.
inline int signAndSize(unsigned char byte)
{
    return (byte & 0x80) != 0 ? -(byte & 0x7F) : byte & 0x7F;
}

// A record moving by two sizes whose signs are bits of its control byte.
inline MachineRecord signedMove(MachineRecord::Command command, unsigned char x, unsigned char y,
                                unsigned char control, unsigned char negativeX, unsigned char negativeY)
{
    MachineRecord record{command};
    record.dx = (control & negativeX) != 0 ? -x : x;
    record.dy = (control & negativeY) != 0 ? -y : y;
    return record;
}

// Reads the fixed-size records from `start` to the end of the file (or to
// their end record) into `design`, each decoded by `decode(bytes)` (which may
// keep a state). Returns the offset where reading stopped.
template <typename Decode>
std::size_t readFixedRecords(const std::vector<unsigned char>& bytes, std::size_t start, std::size_t recordSize,
                             Decode&& decode, MachineDesign& design, UnknownNaming naming = {})
{
    std::size_t offset = start;
    for (; offset + recordSize <= bytes.size(); offset += recordSize) {
        const MachineRecord record = decode(&bytes[offset]);
        if (record.command == MachineRecord::Command::Unknown) {
            design.stopAt(unknownRecord(naming, &bytes[offset], naming.bytes > 0 ? naming.bytes : recordSize, offset));
        } else {
            design.add(record, offset);
        }
        if (design.over()) {
            break;
        }
    }
    return offset;
}

using RecordDecoder = MachineRecord (*)(const unsigned char* record);

// Reads the fixed-size records that follow a header of `headerSize` bytes,
// from the header's end to the end record; y runs up, as on most machines.
Design readRecordsAfterHeader(const std::vector<unsigned char>& bytes, const char* formatName,
                              std::size_t headerSize, std::size_t recordSize, RecordDecoder decode,
                              UnknownNaming naming = {});

// The formats whose stitches are two signed bytes (dx, dy) and whose other
// records start with an escape byte: a record's command and its size in
// bytes, escape included.
struct EscapedRecord {
    MachineRecord record;
    std::size_t size;
};

// Decodes the escape record at `record`, of which `available` bytes (at least
// two) are in the file. It reads no byte past those: when the record is
// longer, it returns only the size, which tells that the file ends inside it.
using EscapeDecoder = EscapedRecord (*)(const unsigned char* record, std::size_t available);

// Reads such records from `start` to the end of the file (or to their end
// record) into `design`; an Unknown escape record's fault names its first
// two bytes. Returns the offset where reading stopped.
std::size_t readEscapedRecords(const std::vector<unsigned char>& bytes, std::size_t start, unsigned char escape,
                               EscapeDecoder decode, MachineDesign& design);

}  // namespace draw3d
