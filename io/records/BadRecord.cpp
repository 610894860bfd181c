/*
 * Words the faults found in records and decides whether they end a reading quietly or as an error.
 * readUpToBadRecord turns a BadRecord into a warning and hands it back, so that a caller left with
 * nothing to draw can pass it on to throwNothingRead.
 */
#include "io/records/BadRecord.h"

#include <cstdio>

namespace draw3d {

std::string unknownBytes(const char* what, std::initializer_list<unsigned> bytes)
{
    std::string message = std::string("unknown ") + what;
    for (unsigned byte : bytes) {
        // Room for a space, two digits and the terminating zero; the mask below keeps a larger
        // value to two digits.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", byte & 0xFFu);
        message += hex;
    }
    return message;
}

std::string badRecordWarning(const BadRecord& fault)
{
    std::string place;
    switch (fault.where()) {
    case DesignError::Where::Byte:
        place = " at byte " + std::to_string(fault.position());
        break;
    case DesignError::Where::Line:
        place = " on line " + std::to_string(fault.position());
        break;
    case DesignError::Where::Nowhere:
        break;
    }
    return fault.what() + place + "; the rest is ignored";
}

std::optional<BadRecord> readUpToBadRecord(Design& design, const std::function<void()>& readRecords)
{
    try {
        // Other errors, a FileEndsError among them, are not caught here and still fail the whole
        // reading.
        readRecords();
    } catch (const BadRecord& fault) {
        design.warnings.push_back(badRecordWarning(fault));
        return fault;
    }
    return std::nullopt;
}

void throwNothingRead(const std::optional<BadRecord>& fault, const DesignError& nothingRead)
{
    if (fault) {
        throw *fault;
    }
    throw nothingRead;
}

}  // namespace draw3d
