#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/StitchRecords.h"

#include <algorithm>
#include <cmath>

namespace draw3d {

// The Pfaff PC formats. PCS, PCQ and PCD, little-endian: a version byte, a
// hoop byte, the number of colours and each colour as red, green, blue and a
// byte unused; the number of records, then records of nine bytes: x and y
// as positions in sixths of a millimetre (y running up), each a fraction byte
// and a 24-bit whole, then a control byte: 0 a stitch, bit 0x04 a travel to
// the position, bit 0x01 a change to the colour that the x fraction byte
// numbers. The records end with the file, or with zero bytes. PCM, big-endian, numbers its colours in a fixed chart and writes
// each position's whole before its fraction.

namespace {

constexpr std::size_t kRecordSize = 9;
constexpr unsigned char kColourChange = 0x01;
constexpr unsigned char kTravel = 0x04;

// Positions are 1/256 of a sixth of a millimetre; design units are tenths.
constexpr double kFileUnitsPerDesignUnit = 256.0 * 6.0 / 10.0;

// PCM's chart: its sixteen colours by index.
constexpr unsigned long kPcmChart[] = {
    0x000000, 0x000080, 0x0000FF, 0x008080, 0x00FFFF, 0x800080, 0xFF00FF, 0x800000,
    0xFF0000, 0x008000, 0x00FF00, 0x808000, 0xFFFF00, 0x808080, 0xC0C0C0, 0xFFFFFF,
};

long long designUnits(long long position)
{
    return std::llround(static_cast<double>(position) / kFileUnitsPerDesignUnit);
}

// A 24-bit two's-complement whole and its fraction byte, as one number.
long long fixedPoint(unsigned long whole, unsigned char fraction)
{
    const long long value = static_cast<long long>(whole & 0xFFFFFF);
    return ((value & 0x800000) != 0 ? value - 0x1000000 : value) * 256 + fraction;
}

struct PcLayout {
    const char* name;
    bool bigEndian;
};

struct PcRecord {
    long long x;
    long long y;
    unsigned char colour;  // of a colour change
    unsigned char control;
};

PcRecord decodeRecord(const unsigned char* r, bool bigEndian)
{
    if (bigEndian) {
        return {fixedPoint(static_cast<unsigned long>(r[0]) << 16 | r[1] << 8 | r[2], r[3]),
                fixedPoint(static_cast<unsigned long>(r[4]) << 16 | r[5] << 8 | r[6], r[7]), r[3], r[8]};
    }
    return {fixedPoint(r[1] | r[2] << 8 | static_cast<unsigned long>(r[3]) << 16, r[0]),
            fixedPoint(r[5] | r[6] << 8 | static_cast<unsigned long>(r[7]) << 16, r[4]), r[0], r[8]};
}

bool allZero(const std::vector<unsigned char>& bytes, std::size_t from)
{
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                       [](unsigned char b) { return b == 0; });
}

Design readPc(const std::vector<unsigned char>& bytes, const PcLayout& layout)
{
    ByteReader reader(bytes, 2, std::string("the ") + layout.name + " header");
    Design design;
    if (layout.bigEndian) {
        const unsigned count = reader.u16be();
        for (unsigned i = 0; i < count; ++i) {
            const std::size_t at = reader.position();
            const unsigned index = reader.u16be();
            if (index >= std::size(kPcmChart)) {
                throw DesignError("colour " + std::to_string(index) + " is not in the 16-colour chart",
                                  DesignError::Where::Byte, at);
            }
            const unsigned long rgb = kPcmChart[index];
            design.threads.emplace_back(GColor(static_cast<unsigned char>(rgb >> 16),
                                               static_cast<unsigned char>(rgb >> 8), static_cast<unsigned char>(rgb)));
        }
    } else {
        const unsigned count = reader.u16le();
        for (unsigned i = 0; i < count; ++i) {
            const auto red = static_cast<unsigned char>(reader.u8());
            const auto green = static_cast<unsigned char>(reader.u8());
            const auto blue = static_cast<unsigned char>(reader.u8());
            reader.skip(1);
            design.threads.emplace_back(GColor(red, green, blue));
        }
    }
    reader.skip(2);  // the number of records, which the records need not agree with
    if (design.threads.size() > 256) {
        design.threads.resize(256);  // as many as a colour index can name
    }
    const std::size_t first = reader.position();
    StitchCursor cursor(StitchCursor::YAxis::Up);
    std::size_t offset = first;
    bool sewn = false;
    bool ended = false;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        for (; offset + kRecordSize <= bytes.size(); offset += kRecordSize) {
            // Writers end with a record of zeros (a stitch at the origin, read
            // as it stands) and perhaps a few zero bytes more: that is the end.
            if (allZero(bytes, offset)) {
                ended = true;
                break;
            }
            const PcRecord record = decodeRecord(&bytes[offset], layout.bigEndian);
            if ((record.control & kColourChange) != 0) {
                // The thread it names; before the first stitch it only chooses the first thread.
                const unsigned char colour =
                    record.colour < design.threads.size() ? record.colour : static_cast<unsigned char>(cursor.colour + 1);
                if (cursor.stitches.empty()) {
                    cursor.colour = colour;
                } else {
                    addColourChange(cursor, 0, 0, colour, offset);
                }
            } else if ((record.control & kTravel) != 0) {
                addAt(cursor, designUnits(record.x), designUnits(record.y), VStitch::Jump, offset);
            } else if (record.control == 0) {
                addAt(cursor, designUnits(record.x), designUnits(record.y), VStitch::Normal, offset);
                sewn = true;
            } else {
                throw BadRecord(unknownBytes("control byte", {record.control}), DesignError::Where::Byte,
                                offset + kRecordSize - 1);
            }
        }
    });
    if (!sewn) {
        throwNothingRead(fault, DesignError("no stitch records", DesignError::Where::Byte, first));
    }
    if (!fault && !ended && offset < bytes.size()) {
        design.warnings.push_back(endsInsideRecord(offset));
    }
    if (ended) {
        cursor.add(0, 0, VStitch::EndRewind, offset);
    }
    design.stitches = std::move(cursor.stitches);
    if (design.threads.empty()) {
        return design;
    }
    for (VStitch& stitch : design.stitches) {
        if (stitch.getColor() >= design.threads.size()) {
            stitch.setColor(static_cast<unsigned char>(stitch.getColor() % design.threads.size()));
            stitch.setDisplayColor(stitch.getColor());
        }
    }
    return design;
}

Design readPcs(const std::vector<unsigned char>& bytes)
{
    return readPc(bytes, {"PCS", false});
}

Design readPcq(const std::vector<unsigned char>& bytes)
{
    return readPc(bytes, {"PCQ", false});
}

Design readPcd(const std::vector<unsigned char>& bytes)
{
    return readPc(bytes, {"PCD", false});
}

Design readPcm(const std::vector<unsigned char>& bytes)
{
    return readPc(bytes, {"PCM", true});
}

}  // namespace

DesignFormat pcsFormat()
{
    return DesignFormat{"PCS", {"pcs"}, nullptr, readPcs};
}

DesignFormat pcqFormat()
{
    return DesignFormat{"PCQ", {"pcq"}, nullptr, readPcq};
}

DesignFormat pcdFormat()
{
    return DesignFormat{"PCD", {"pcd"}, nullptr, readPcd};
}

DesignFormat pcmFormat()
{
    return DesignFormat{"PCM", {"pcm"}, nullptr, readPcm};
}

}  // namespace draw3d
