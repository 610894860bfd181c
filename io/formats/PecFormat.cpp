/*
 * Describes PEC files to the program: a signature test, and a reader that decodes the block after
 * the signature and gives its colour blocks chart threads.
 */
#include "io/formats/FormatReaders.h"
#include "io/formats/PecBlock.h"
#include "io/threads/ColourBlocks.h"

#include <cstring>

namespace draw3d {

// A PEC file: "#PEC0001", then the PEC block that PES files carry too.

namespace {

constexpr char kSignature[] = "#PEC";
constexpr std::size_t kBlockStart = 8;

bool recognisesPec(const std::vector<unsigned char>& bytes)
{
    // The size test comes first so that memcmp stays inside the data; the digits after "#PEC" are
    // not compared.
    return bytes.size() >= kBlockStart && std::memcmp(bytes.data(), kSignature, 4) == 0;
}

Design readPec(const std::vector<unsigned char>& bytes)
{
    if (!recognisesPec(bytes)) {
        throw DesignError("not a PEC file: it does not begin with \"#PEC\"", DesignError::Where::Byte, 0);
    }
    PecBlock block = readPecBlock(bytes, kBlockStart);
    assignBlockThreads(block.design, pecChartThreads(block.colourTable));
    block.design.threadsFromChart = true;
    // A member of a local is not moved implicitly, so a plain return would copy the design.
    return std::move(block.design);
}

}  // namespace

DesignFormat pecFormat()
{
    return DesignFormat{"PEC", {"pec"}, recognisesPec, readPec};
}

}  // namespace draw3d
