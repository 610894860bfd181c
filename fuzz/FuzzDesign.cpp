/*
 * Turns the fuzzer's bytes into stitches, palettes, sequin shapes and drawing records for the fuzz
 * targets. All of it is read front to back from one FuzzInput, so the order of the reads is the
 * input format, and a read added or moved changes the meaning of what follows. The helpers mostly
 * spend one selector byte on choosing between ordinary and odd values. The constructor fills the
 * stitches first and takes their addresses last, because the pointer list must not outlive a move
 * of the storage.
 */
#include "fuzz/FuzzDesign.h"

#include "platform/GSequinShapeTable.h"

#include <algorithm>

namespace {

// Mostly one kind, as real designs have; sometimes any mixture of kinds.
unsigned stitchKinds(FuzzInput& in)
{
    // Three selectors in four give a single kind: 35 gives 35 % 16 = 3, so bit 3 alone is set. The
    // rest take sixteen bits of input, cut down to the kinds that exist.
    const std::uint8_t selector = in.byte();
    if (selector < 192) {
        return 1u << (selector % 16);
    }
    return in.raw<std::uint16_t>() & VStitch::AllKinds;
}

// A sequin setting: mostly not given, otherwise a small or any value.
unsigned short sequinValue(FuzzInput& in, unsigned short notGiven)
{
    // Half of the selectors leave the setting out, the next 96 give 0 to 255, and the last 32 any
    // 16-bit value.
    const std::uint8_t selector = in.byte();
    if (selector < 128) {
        return notGiven;
    }
    if (selector < 224) {
        return in.byte();
    }
    return in.raw<unsigned short>();
}

}  // namespace

VGUIDWrapper fuzzShape(FuzzInput& in)
{
    // Copied from the table once and kept for the whole run. The remainder in case 2 needs it to
    // have at least one entry.
    static const std::vector<GSequinShapeTable::Entry> builtIn = gSequinShapeManager.list();
    switch (in.byte() % 4) {
    case 0:
        return VGUIDWrapper(0);
    case 1:
        return VGUIDWrapper::roundShape();
    case 2:
        return builtIn[in.byte() % builtIn.size()].identifier;
    default:
        return VGUIDWrapper(in.raw<VGUIDWrapper::Bytes>());
    }
}

_DRAW3DPARAM fuzzRecord(FuzzInput& in)
{
    _DRAW3DPARAM param;
    param.xMin = in.number();
    param.yMin = in.number();
    param.xMax = in.number();
    param.yMax = in.number();
    param.threadWidth = in.number();
    // When a flag is clear its fields keep the values the record was built with.
    if (in.flag()) {
        param.maxStitchLength = in.raw<std::int32_t>();
    }
    if (in.flag()) {
        param.minThreadPixels = in.raw<std::int32_t>();
        param.maxThreadPixels = in.raw<std::int32_t>();
        param.flatThreadPixels = in.raw<std::int32_t>();
    }
    param.numJumpsPerTrim = in.raw<std::int32_t>();
    param.jumpsAsSequins = in.flag();
    param.flatWhenThin = in.flag();
    param.repeatableVariation = in.flag();
    return param;
}

bool sameRecord(const _DRAW3DPARAM& a, const _DRAW3DPARAM& b)
{
    // Compares bits because fuzzRecord can put NaN into these fields, and with == a record holding
    // NaN would differ from itself.
    const auto same = sameBits;
    return a.buffer == b.buffer && same(a.xMin, b.xMin) && same(a.yMin, b.yMin) && same(a.xMax, b.xMax) &&
           same(a.yMax, b.yMax) && same(a.threadWidth, b.threadWidth) && a.maxStitchLength == b.maxStitchLength &&
           a.minThreadPixels == b.minThreadPixels && a.maxThreadPixels == b.maxThreadPixels &&
           a.flatThreadPixels == b.flatThreadPixels && a.numJumpsPerTrim == b.numJumpsPerTrim &&
           a.jumpsAsSequins == b.jumpsAsSequins && same(a.reservedA, b.reservedA) &&
           same(a.reservedB, b.reservedB) && same(a.reservedC, b.reservedC) && a.flatWhenThin == b.flatWhenThin &&
           a.repeatableVariation == b.repeatableVariation;
}

FuzzDesign::FuzzDesign(FuzzInput& in, int maxStitches)
{
    const std::uint8_t paletteSelector = in.byte();
    // The colours are read even when the palette is withheld: 241 adds 241 % 6 = 1 colour, yet
    // paletteOrNull gives null.
    hasPalette = paletteSelector < 240;
    const int paletteLength = paletteSelector % 6;
    for (int i = 0; i < paletteLength; ++i) {
        palette.add(ThreadProperty(GColor(static_cast<unsigned long>(in.raw<std::uint32_t>()))));
    }

    const int wanted = static_cast<int>(in.raw<std::uint16_t>() % (maxStitches + 1));
    // A stitch takes at least seven bytes while input lasts, so a quarter of the bytes left is
    // room enough. With 100 bytes left and 256 wanted it reserves 25, and a short input cannot ask
    // for much memory.
    stitches.reserve(std::min<std::size_t>(static_cast<std::size_t>(wanted), in.remaining() / 4));
    // Where each entry of the list points: a stitch, or nothing (-1).
    std::vector<int> entries;
    // Ends with the input, so the list may be shorter than wanted instead of being filled up with
    // zero stitches.
    while (!in.empty() && static_cast<int>(entries.size()) < wanted) {
        const short x = in.coordinate();
        const short y = in.coordinate();
        VStitch stitch(x, y, stitchKinds(in), static_cast<unsigned char>(in.byte() % 8));
        const std::uint8_t extras = in.byte();
        // Of 256 values, 4 give a null entry, the 32 below them a stitch with every setting read,
        // and the other 220 a plain stitch. A null entry has already used up its coordinates and
        // kinds.
        if (extras >= 32 && extras < 36) {
            entries.push_back(-1);
            continue;
        }
        if (extras < 32) {
            stitch.setDisplayColor(in.byte());
            stitch.setFlags(in.byte());
            stitch.setData(in.raw<unsigned short>());
            stitch.setSequinXRadius(sequinValue(in, 0));
            stitch.setSequinYRadius(sequinValue(in, 0));
            stitch.setSequinIsProportionalResize(sequinValue(in, VStitch::NoProportional));
            stitch.setSequinHoleRadius(sequinValue(in, 0));
            stitch.setSequinBorderRadius(sequinValue(in, 0));
            stitch.setSequinNeedle(sequinValue(in, 0));
            stitch.setSequinAngle(sequinValue(in, VStitch::NoAngle));
            stitch.setSequinShape(fuzzShape(in));
        }
        // Keeps the index, taken before the push, since an address could go stale if the vector
        // grew.
        entries.push_back(static_cast<int>(stitches.size()));
        stitches.push_back(stitch);
    }
    // The stitches are complete here. Adding one later could move them and leave these pointers
    // dangling.
    for (int entry : entries) {
        pointers.push_back(entry < 0 ? nullptr : &stitches[static_cast<std::size_t>(entry)]);
    }
}

bool FuzzDesign::owns(const VStitch* stitch) const
{
    // Judged by address, so an equal copy held elsewhere does not count.
    return !stitches.empty() && stitch >= stitches.data() && stitch < stitches.data() + stitches.size();
}
