// The renderer through its public interface: a drawing record of any values
// over a buffer of up to 256 x 256 pixels, then any sequence of calls of
// every slot with any arguments.

#include "fuzz/FuzzDesign.h"
#include "fuzz/FuzzInput.h"
#include "platform/DrawBuffer.h"
#include "render3d/Draw3D.h"

#include <memory>

namespace {

struct RendererDeleter {
    void operator()(Draw3D* renderer) const { Draw3D::Destroy(renderer); }
};

// A round sequin is traced a step per design unit of its radius, up to the
// largest radius drawn (1e6); that cost is by design. The radii of one input
// are held to a total, so that an input of many huge circles is not taken
// for a hang. Radii that are refused (not positive, not finite, beyond the
// largest) pass unchanged.
class CircleBudget {
public:
    double radius(double wanted)
    {
        if (!(wanted > 0.0 && wanted <= 1e6)) {
            return wanted;
        }
        if (wanted > left_) {
            return 0.0;
        }
        left_ -= wanted;
        return wanted;
    }

private:
    double left_ = 2e6;
};

void callSlots(FuzzInput& in, Draw3D& renderer, double threadWidth)
{
    CircleBudget budget;
    while (!in.empty()) {
        switch (in.byte() % 14) {
        case 0:
            renderer.setColor(in.raw<unsigned long>());
            break;
        case 1:
            renderer.setMaskColor(in.raw<unsigned long>());
            break;
        case 2:
            renderer.setGhostColor(in.raw<unsigned long>());
            break;
        case 3: {
            const double x = in.number();
            renderer.moveTo(x, in.number());
            break;
        }
        case 4: {
            const double x = in.number();
            renderer.lineTo(x, in.number());
            break;
        }
        case 5: {
            const double x = in.number();
            const double y = in.number();
            renderer.drawCircle(x, y, budget.radius(in.number()));
            break;
        }
        case 6:
            renderer.setMaskMode(in.flag());
            break;
        case 7:
            renderer.setGhostMode(in.flag());
            break;
        case 8: {
            const double a = in.number();
            const double b = in.number();
            const double c = in.number();
            renderer.reservedSlot(a, b, c, in.number());
            break;
        }
        case 9: {
            const double x = in.number();
            const double y = in.number();
            const double xRadius = budget.radius(in.number());
            const double yRadius = in.number();
            const int proportional = in.flag() ? in.raw<int>() : 0;
            const double holeRadius = in.number();
            VGUIDWrapper shape = fuzzShape(in);
            renderer.drawSequinShape(x, y, xRadius, yRadius, proportional, holeRadius, &shape, in.number());
            break;
        }
        case 10:
            fuzzCheck(sameBits(renderer.getThreadWidth(), threadWidth), "getThreadWidth gives the width set");
            break;
        case 11:
            threadWidth = in.number();
            renderer.setThreadWidth(threadWidth);
            break;
        case 12: {
            FuzzDesign design(in, 64);
            fuzzCheck(renderer.drawStitches(design.list(), design.count(), design.paletteOrNull(), in.raw<int>()) == 0,
                      "drawStitches returns 0");
            break;
        }
        default:
            // A long run of segments, as a design gives them.
            for (int i = in.byte() % 32; i > 0 && !in.empty(); --i) {
                const double x = in.coordinate();
                renderer.lineTo(x, in.coordinate());
            }
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int width = in.intIn(0, 256);
    const int height = in.intIn(0, 256);
    DrawBuffer buffer(width, height);
    _DRAW3DPARAM param = fuzzRecord(in);
    param.buffer = in.byte() < 8 ? nullptr : &buffer;
    const _DRAW3DPARAM before = param;

    std::unique_ptr<Draw3D, RendererDeleter> renderer(Draw3D::Build(&param));
    fuzzCheck(renderer != nullptr, "a renderer is built");
    fuzzCheck(sameRecord(before, param), "Build leaves the record alone");
    callSlots(in, *renderer, param.threadWidth);
    renderer.reset();

    // Thread pixels are opaque; the rest of the buffer is as it was made.
    for (std::size_t i = 0; i < buffer.pixelCount(); ++i) {
        const unsigned char alpha = buffer.getPixels()[i].alpha;
        fuzzCheck(alpha == 0 || alpha == 255, "every pixel drawn is opaque");
    }
    return 0;
}
