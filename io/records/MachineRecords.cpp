/*
 * Builds a Design from the records of machine formats. The reading functions turn bytes into
 * MachineRecords, and MachineDesign applies them in order to its cursor. A needle chosen after
 * sewing has begun waits as a colour until a later stitch, colour change, end record or finish
 * settles it. A BadRecord becomes a warning and stops the design; it reaches the caller as an
 * error only if nothing was sewn. finish must come last and only once, because it moves the
 * stitches and warnings out.
 */
#include "io/records/MachineRecords.h"

#include "io/records/BadRecord.h"
#include "io/records/EscapedRecords.h"
#include "io/records/StitchRecords.h"

#include <algorithm>
#include <cstdio>

namespace draw3d {

void MachineDesign::add(const MachineRecord& record, std::size_t offset)
{
    // A remark is reported once, at the first record that carries it, and before the record is
    // applied, so that it precedes the warning of a fault in the same record.
    if (record.remark != nullptr && std::find(remarked_.begin(), remarked_.end(), record.remark) == remarked_.end()) {
        remarked_.push_back(record.remark);
        warnings_.push_back(std::string(record.remark) + " (first at byte " + std::to_string(offset) + ")");
    }
    try {
        apply(record, offset);
    } catch (const BadRecord& fault) {
        stopAt(fault);
    }
}

void MachineDesign::apply(const MachineRecord& record, std::size_t offset)
{
    using Command = MachineRecord::Command;
    const int dx = record.dx;
    const int dy = record.dy;
    const bool moves = dx != 0 || dy != 0;
    switch (record.command) {
    case Command::Stitch:
        // The waiting change has to go in before the stitch, or the stitch would be sewn in the
        // old colour.
        changeToChosenNeedle(offset);
        cursor_.add(dx, dy, VStitch::Normal, offset);
        sewn_ = true;
        break;
    case Command::Jump:
        cursor_.add(dx, dy, VStitch::Jump, offset);
        break;
    case Command::Trim:
        cursor_.add(dx, dy, moves ? VStitch::JumpTrim : VStitch::Trim, offset);
        break;
    case Command::Stop:
        addControl(cursor_, dx, dy, VStitch::Stop, offset);
        break;
    case Command::ColourChange:
        changeToChosenNeedle(offset);
        // The cast wraps, so the colour after 255 is 0.
        addColourChange(cursor_, dx, dy, static_cast<unsigned char>(cursor_.colour + 1), offset);
        break;
    case Command::Needle:
        selectNeedle(record.needle, dx, dy, offset);
        break;
    case Command::End:
        changeToChosenNeedle(offset);
        addControl(cursor_, dx, dy, VStitch::EndRewind, offset);
        ended_ = true;
        break;
    case Command::Nothing:
        // The movement is kept as a jump; dropping it would shift everything that follows.
        if (moves) {
            cursor_.add(dx, dy, VStitch::Jump, offset);
        }
        break;
    case Command::Unknown:
        // add catches this and turns it into a warning, so it does not leave the class from here.
        throw BadRecord("unknown record", DesignError::Where::Byte, offset);
    }
}

void MachineDesign::selectNeedle(int needle, int dx, int dy, std::size_t offset)
{
    // Needles count from 1 and colours from 0: needle 3 gives colour 2.
    const unsigned char colour = static_cast<unsigned char>(needle - 1);
    if (sewn_) {
        // The change waits for the next stitch (or the end), so that needles
        // chosen one after another with nothing sewn between them make one change.
        chosenNeedleColour_ = colour;
    } else {
        // Nothing is sewn yet, so the needle sets the starting colour without a colour change, and
        // jumps already recorded take that colour too.
        cursor_.colour = colour;
        cursor_.stitches.recolourAll(colour);
    }
    if (dx != 0 || dy != 0) {
        cursor_.add(dx, dy, VStitch::Jump, offset);
    }
}

void MachineDesign::changeToChosenNeedle(std::size_t offset)
{
    // Choosing the current colour again adds no change. With colour 2 in use, needles 5 and then 3
    // leave colour 2 waiting, which is simply dropped.
    if (chosenNeedleColour_ && *chosenNeedleColour_ != cursor_.colour) {
        addColourChange(cursor_, 0, 0, *chosenNeedleColour_, offset);
    }
    chosenNeedleColour_.reset();
}

// Takes a position rather than a movement and does not pass through add, so it has to catch a
// BadRecord itself.
void MachineDesign::stitchAt(long long x, long long y, std::size_t offset)
{
    try {
        changeToChosenNeedle(offset);
        addAt(cursor_, x, y, VStitch::Normal, offset);
        sewn_ = true;
    } catch (const BadRecord& fault) {
        stopAt(fault);
    }
}

void MachineDesign::cutShort(std::size_t offset)
{
    // No fault is stored here, so if nothing was sewn, finish reports missing stitch records
    // instead of this.
    warnings_.push_back(endsInsideRecord(offset));
    stopped_ = true;
}

void MachineDesign::stopAt(const BadRecord& fault)
{
    warnings_.push_back(badRecordWarning(fault));
    // Kept besides the warning because finish throws it when no stitch came before it.
    fault_ = fault;
    stopped_ = true;
}

Design MachineDesign::finish(std::size_t offset, std::size_t fileSize, bool formatHasEnd)
{
    // A needle chosen after the last stitch still gets its colour change, unless a fault or a cut
    // record stopped the reading.
    if (!stopped_) {
        try {
            changeToChosenNeedle(offset);
        } catch (const BadRecord& fault) {
            stopAt(fault);
        }
    }
    // Jumps and control records alone do not count as a drawing. This must come after the step
    // above, which may still store a fault.
    if (!sewn_) {
        throwNothingRead(fault_, DesignError(dataStart_ > 0 ? "no stitch records after the header" : "no stitch records",
                                             DesignError::Where::Byte, dataStart_));
    }
    Design design;
    design.unitsPerMillimetre = unitsPerMillimetre_;
    design.warnings = std::move(warnings_);
    // Without an end record in the format, reading all 800 bytes of an 800-byte file is complete,
    // while stopping at 797 earns the warning. A format that has an end record gets it in both
    // cases.
    if (!over() && (formatHasEnd || offset < fileSize)) {
        design.warnings.push_back(unfinishedRecords(offset, fileSize));
    }
    design.stitches = std::move(cursor_.stitches);
    return design;
}

// Both limits are accepted: with a header end of 100 and a file of 300 bytes, 100 to 300 pass, and
// 300 means no data. Errors point at `field`, the place given for the offset, not at where it
// leads.
std::size_t stitchDataOffset(std::uint32_t offset, std::size_t headerEnd, std::size_t fileSize, std::size_t field)
{
    const std::string said = "the stitch data's offset " + std::to_string(offset);
    if (offset < headerEnd) {
        throw DesignError(said + " lies inside the header", DesignError::Where::Byte, field);
    }
    if (offset > fileSize) {
        throw DesignError(said + " lies outside the file", DesignError::Where::Byte, field);
    }
    return offset;
}

DesignError shortHeaderError(const std::string& formatName, std::size_t headerSize, std::size_t fileSize)
{
    return DesignError("too short to hold the " + std::to_string(headerSize) + "-byte " + formatName + " header",
                       DesignError::Where::Byte, fileSize);
}

BadRecord unknownRecord(const UnknownNaming& naming, const unsigned char* record, std::size_t count,
                        std::size_t offset)
{
    std::string message = std::string("unknown ") + naming.what;
    for (std::size_t i = 0; i < count; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, " %02x", record[i]);
        message += digits;
    }
    return BadRecord(message, DesignError::Where::Byte, offset);
}

Design readRecordsAfterHeader(const std::vector<unsigned char>& bytes, const char* formatName,
                              std::size_t headerSize, std::size_t recordSize, RecordDecoder decode,
                              UnknownNaming naming)
{
    // Checked first, because the records are read from headerSize onwards.
    if (bytes.size() < headerSize) {
        throw shortHeaderError(formatName, headerSize, bytes.size());
    }
    MachineDesign design(StitchCursor::YAxis::Up, headerSize);
    const std::size_t offset = readFixedRecords(bytes, headerSize, recordSize, decode, design, naming);
    return design.finish(offset, bytes.size());
}

std::size_t readEscapedRecords(const std::vector<unsigned char>& bytes, std::size_t start, unsigned char escape,
                               EscapeDecoder decode, MachineDesign& design)
{
    // Shared by the lambdas below: escapedSize fills it and escaped uses it. This relies on the
    // walk calling them one after the other for the same record.
    EscapedRecord decoded{MachineRecord{MachineRecord::Command::Unknown}, 0};
    std::optional<std::size_t> unknownAt;
    const auto escapedSize = [&](const unsigned char* record, std::size_t available) -> std::size_t {
        if (record[0] != escape) {
            return 0;
        }
        decoded = decode(record, available);
        // A decoder must give a size above 0 even for an unknown record, since the walk takes 0
        // for a stitch.
        return decoded.size;
    };
    const auto stitch = [&](int dx, int dy, std::size_t offset) {
        design.add(MachineRecord{MachineRecord::Command::Stitch, dx, dy}, offset);
        return !design.over();
    };
    const auto escaped = [&](const unsigned char* record, std::size_t offset) {
        if (decoded.record.command == MachineRecord::Command::Unknown) {
            // Two bytes can be shown whatever the record's size, because the walk goes on only
            // while at least two are left.
            design.stopAt(unknownRecord(UnknownNaming{}, record, 2, offset));
            unknownAt = offset;
            return false;
        }
        design.add(decoded.record, offset);
        return !design.over();
    };
    const std::size_t end = readEscapedRecords(bytes, start, bytes.size(), escapedSize, stitch, escaped);
    // Reading stops at an unknown record, not after it.
    return unknownAt.value_or(end);
}

}  // namespace draw3d
