// The expander of HUS and VIP stitch data on its own: any bytes expand to at
// most the limit asked for, and a problem is placed inside the data.

#include "fuzz/FuzzInput.h"
#include "io/records/HuffmanArchive.h"

using namespace draw3d;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first two bytes choose the limit, so that runs reach it and run past the data.
    if (size < 2) {
        return 0;
    }
    const std::size_t limit = static_cast<std::size_t>(data[0] | data[1] << 8) * 64;
    const ExpandedData out = expandHuffmanArchive(data + 2, size - 2, limit);
    fuzzCheck(out.bytes.size() <= limit, "the expanded data stays within the limit");
    fuzzCheck(out.problem.empty() || out.problemOffset <= size - 2, "a problem lies inside the data");
    return 0;
}
