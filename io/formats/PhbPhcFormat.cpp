#include "io/formats/FormatReaders.h"
#include "io/formats/PecBlock.h"
#include "io/records/ByteReader.h"
#include "io/threads/ColourBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace draw3d {

// Brother PHB and PHC, little-endian: "#PHB" or "#PHC" and a version, the
// colour blocks' PEC chart indices, and sections whose lengths lead to PEC
// stitch data (0.1 mm, y running down). PHB lists its colours at 0x71 and
// chains three section lengths from 0x54; PHC lists its colours at 0x4D and
// finds its sections from the offsets at 0x2B and 0x30. Before the stitches
// both have a colour count and that many bytes, and a fixed run of bytes.

namespace {

bool hasSignature(const std::vector<unsigned char>& bytes, const char* signature)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 4) == 0;
}

bool recognisesPhb(const std::vector<unsigned char>& bytes)
{
    return hasSignature(bytes, "#PHB");
}

bool recognisesPhc(const std::vector<unsigned char>& bytes)
{
    return hasSignature(bytes, "#PHC");
}

std::vector<unsigned> chartIndices(ByteReader& reader)
{
    const unsigned count = reader.u16le();
    std::vector<unsigned> indices;
    for (unsigned i = 0; i < count; ++i) {
        indices.push_back(reader.u8());
    }
    return indices;
}

// Moves the reader to a place worked out from the file's lengths, which may lie anywhere.
void seekTo(ByteReader& reader, std::uint64_t position)
{
    reader.seek(static_cast<std::size_t>(std::min<std::uint64_t>(position, SIZE_MAX)));
}

Design readPecBased(const std::vector<unsigned char>& bytes, const std::vector<unsigned>& colours,
                    std::size_t stitchStart)
{
    Design design;
    readPecStitches(bytes, stitchStart, design, "the PEC stitch data");
    assignBlockThreads(design, pecChartThreads(colours));
    return design;
}

Design readPhb(const std::vector<unsigned char>& bytes)
{
    if (!recognisesPhb(bytes)) {
        throw DesignError("not a PHB file: it does not begin with \"#PHB\"", DesignError::Where::Byte, 0);
    }
    ByteReader reader(bytes, 0x71, "the PHB header");
    const std::vector<unsigned> colours = chartIndices(reader);
    reader.setPart("the PHB sections");
    reader.seek(0x54);
    const std::uint64_t first = 0x52 + static_cast<std::uint64_t>(reader.u32le());
    seekTo(reader, first);
    const std::uint64_t second = first + reader.u32le() + 2;
    seekTo(reader, second);
    const std::uint64_t third = second + reader.u32le();
    seekTo(reader, third + 14);
    seekTo(reader, third + 15 + reader.u8() + 0x15);
    return readPecBased(bytes, colours, reader.position());
}

Design readPhc(const std::vector<unsigned char>& bytes)
{
    if (!recognisesPhc(bytes)) {
        throw DesignError("not a PHC file: it does not begin with \"#PHC\"", DesignError::Where::Byte, 0);
    }
    ByteReader reader(bytes, 0x4D, "the PHC header");
    const std::vector<unsigned> colours = chartIndices(reader);
    reader.setPart("the PHC sections");
    reader.seek(0x2B);
    const unsigned beforeSections = reader.u8();
    reader.seek(0x30);
    std::uint64_t place = static_cast<std::uint64_t>(reader.u16le()) + beforeSections;
    seekTo(reader, place);
    place += 2 + static_cast<std::uint64_t>(reader.u16le());
    seekTo(reader, place);
    place += 4 + static_cast<std::uint64_t>(reader.u32le()) + 10;
    seekTo(reader, place);
    seekTo(reader, place + 1 + reader.u8() + 0x1D);
    return readPecBased(bytes, colours, reader.position());
}

}  // namespace

DesignFormat phbFormat()
{
    return DesignFormat{"PHB", {"phb"}, recognisesPhb, readPhb};
}

DesignFormat phcFormat()
{
    return DesignFormat{"PHC", {"phc"}, recognisesPhc, readPhc};
}

}  // namespace draw3d
