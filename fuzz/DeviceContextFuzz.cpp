// The one-call entry: any stitches and any drawing record onto a small device
// context of any origin.

#include "fuzz/FuzzDesign.h"
#include "fuzz/FuzzInput.h"
#include "platform/DrawBuffer.h"
#include "render3d/Draw3D.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The entry opens a buffer over the stitches' whole extent at the device
// context's scale (a caller's matter, see docs/limits.md); the scale is held low
// enough that the buffer stays a small picture.
constexpr double kLargestBufferSide = 128.0;

double deviceScale(std::uint8_t selector, int extent)
{
    const double wanted = (1 + selector / 16 % 4) / (1.0 + selector % 16);
    return std::min(wanted, kLargestBufferSide / std::max(extent, 1));
}

template <typename Coordinate>
int extentOf(const FuzzDesign& design, Coordinate coordinate)
{
    if (design.stitches.empty()) {
        return 0;
    }
    int low = coordinate(design.stitches.front());
    int high = low;
    for (const VStitch& stitch : design.stitches) {
        low = std::min<int>(low, coordinate(stitch));
        high = std::max<int>(high, coordinate(stitch));
    }
    return high - low;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    CDC dc(in.intIn(0, 64), in.intIn(0, 64));
    const double originX = in.number();
    const double originY = in.number();
    const std::uint8_t scaleX = in.byte();
    const std::uint8_t scaleY = in.byte();
    _DRAW3DPARAM param = fuzzRecord(in);
    const int blitMode = in.raw<int>();
    const bool negativeCount = in.byte() < 8;
    FuzzDesign design(in, 256);

    try {
        dc.setOrigin(originX, originY);
    } catch (const std::invalid_argument&) {
        // A device context's origin is finite: the platform refuses others.
    }
    dc.setScale(deviceScale(scaleX, extentOf(design, [](const VStitch& s) { return s.xval(); })),
                deviceScale(scaleY, extentOf(design, [](const VStitch& s) { return s.yval(); })));

    const _DRAW3DPARAM before = param;
    const int count = negativeCount ? -design.count() : design.count();
    fuzzCheck(draw3DOnCDC(&dc, &param, design.list(), count, design.paletteOrNull(), blitMode) == 0,
              "draw3DOnCDC returns 0");
    fuzzCheck(sameRecord(before, param), "the caller's record is left alone");
    return 0;
}
