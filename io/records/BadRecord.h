#pragma once

#include "io/Design.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace draw3d {

// A record that the reader cannot make sense of: an unknown control byte or
// command, a bad line of a text format, or a move that takes the design past
// the coordinate range. One such byte must not lose the whole design, so a
// reader stops there and keeps what came before it (readUpToBadRecord).
class BadRecord : public DesignError {
public:
    using DesignError::DesignError;
};

// The message of bytes no reader knows, in hexadecimal:
// unknownBytes("control byte", {0x1f}) is "unknown control byte 1f".
std::string unknownBytes(const char* what, std::initializer_list<unsigned> bytes);

// The warning of a record that ended the reading: the fault and its place,
// "unknown control byte 1f at byte 530; the rest is ignored".
std::string badRecordWarning(const BadRecord& fault);

// Runs `readRecords`, a reader's loop over its stitch records. A BadRecord
// thrown there ends the reading at that record: the stitches read before it
// stay, and the fault becomes one of the design's warnings, naming its place
// ("unknown control byte 1f at byte 530; the rest is ignored"), which --strict
// makes a failure. Returns the fault, so that a reader that has nothing to
// draw before it can throw it as the file's error instead.
std::optional<BadRecord> readUpToBadRecord(Design& design, const std::function<void()>& readRecords);

// The error of a file that gives nothing to draw: the fault that stopped its
// reading when there was one (it says more), otherwise `nothingRead`.
[[noreturn]] void throwNothingRead(const std::optional<BadRecord>& fault, const DesignError& nothingRead);

}  // namespace draw3d
