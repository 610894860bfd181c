#include "io/formats/DstRecords.h"
#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"

namespace draw3d {

// Formats that carry Tajima's 3-byte records under another header: Happy's
// TAP (none at all) and Eltac's EXY (256 bytes). Neither holds colours.

namespace {

constexpr std::size_t kExyHeaderSize = 0x100;

Design readTap(const std::vector<unsigned char>& bytes)
{
    return readDstRecords(bytes, 0);
}

Design readExy(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kExyHeaderSize) {
        throw shortHeaderError("EXY", kExyHeaderSize, bytes.size());
    }
    return readDstRecords(bytes, kExyHeaderSize);
}

}  // namespace

DesignFormat tapFormat()
{
    return DesignFormat{"TAP", {"tap"}, nullptr, readTap};
}

DesignFormat exyFormat()
{
    return DesignFormat{"EXY", {"exy"}, nullptr, readExy};
}

}  // namespace draw3d
