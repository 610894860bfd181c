// The machine-format writers: any design, of any stitches, units and threads,
// is written by each writer or refused with a DesignError, and a written file
// of a design that sews reads back by the format's reader without a warning.

#include "fuzz/FuzzInput.h"
#include "io/Design.h"
#include "io/formats/DesignWriters.h"

#include <string>
#include <vector>

using namespace draw3d;

namespace {

// Takes the units first, then up to 8 threads, then stitches until the input runs out, so the
// early bytes of an input shape the whole design.
Design fuzzDesign(FuzzInput& in)
{
    static constexpr double kUnits[] = {10.0, 0.0, 1.0, 100.0, 2.5, 1e-300, 1e9};
    Design design;
    design.unitsPerMillimetre = kUnits[in.byte() % std::size(kUnits)];
    const int threads = in.byte() % 9;
    for (int i = 0; i < threads; ++i) {
        const unsigned char r = in.byte();
        const unsigned char g = in.byte();
        const unsigned char b = in.byte();
        const std::size_t nameLength = in.byte() % 4;
        const char nameCharacter = static_cast<char>(in.byte());
        design.threads.emplace_back(GColor(r, g, b), std::string(nameLength, nameCharacter));
    }
    while (!in.empty()) {
        // Separate statements fix the order of the reads, which the arguments of one call would
        // not.
        const auto x = in.raw<short>();
        const auto y = in.raw<short>();
        // The mask drops the bits outside AllKinds but lets any mix of kinds through. The colour
        // below may be any byte, so it can name a thread the design does not have.
        const unsigned kinds = in.raw<std::uint16_t>() & VStitch::AllKinds;
        const unsigned char colour = in.byte();
        design.stitches.emplace_back(x, y, kinds, colour);
        design.stitches.back().setDisplayColor(in.byte());
    }
    return design;
}

// One stitch that is normal and not auto-cleaned is enough. The read-back is limited to such
// designs because a reader may refuse a file with nothing sewn, as readBarudanRecords does.
bool sews(const Design& design)
{
    for (const VStitch& stitch : design.stitches) {
        if (stitch.isAutoCleaned() == 0 && stitch.isNormal() != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const Design design = fuzzDesign(in);
    for (const DesignWriter& writer : designWriters()) {
        std::vector<std::string> warnings;
        std::vector<unsigned char> bytes;
        try {
            // The text argument reuses up to 24 leading bytes of the input, so it can hold any
            // characters.
            bytes = writer.write(design, std::string(data, data + std::min<std::size_t>(size, 24)), warnings);
        } catch (const DesignError& error) {
            fuzzCheck(error.what()[0] != '\0', "a writer's refusal says something");
            continue;
        }
        const std::string path = std::string("design.") + writer.extension;
        const DesignFormat* format = findDesignFormat(bytes, path);
        // The null test has to come first, since the name is read through the pointer. The
        // std::string makes this compare characters, not addresses. Designs that do not sew are
        // held to this too.
        fuzzCheck(format != nullptr && std::string(format->name) == writer.name,
                  "a written file is recognised as its format");
        if (!sews(design)) {
            continue;
        }
        try {
            const Design back = format->read(bytes);
            fuzzCheck(back.warnings.empty(), "a written file reads back without a warning");
        } catch (const DesignError&) {
            fuzzCheck(false, "a written file of a design that sews reads back");
        }
    }
    return 0;
}
