/*
 * Keeps every stitch as a packed record in blocks of 4096, and a stitch that needs more a second
 * time, whole, in whole_, whose entries stay sorted because indexes only grow. Reading an index
 * prefers the whole copy, then lays the bulk recolouring over the result. Releasing walks both
 * stores in step and leaves the list empty.
 */
#include "io/records/StitchList.h"

#include <algorithm>

namespace draw3d {

namespace {

// True when the point, kinds and colours say all there is to the stitch.
bool isPlain(const VStitch& stitch)
{
    // Kinds above 0xFFFF would lose their high bits in the 16-bit packed field, so such a stitch
    // is kept whole.
    return stitch.getKinds() <= 0xFFFF && stitch.getFlags() == 0 && stitch.getData() == 0 &&
           stitch.getSequinXRadius() == 0 && stitch.getSequinYRadius() == 0 &&
           stitch.getSequinIsProportionalResize() == VStitch::NoProportional && stitch.getSequinHoleRadius() == 0 &&
           stitch.getSequinBorderRadius() == 0 && stitch.getSequinNeedle() == 0 &&
           stitch.getSequinAngle() == VStitch::NoAngle && !stitch.getSequinShape().isValid();
}

}  // namespace

void StitchList::push_back(const VStitch& stitch)
{
    // A block is due when size_ reaches a multiple of 4096: at 4096 the index 4096 >> 12 is 1,
    // equal to the one block held. The second test reuses a block left by a push that threw before
    // size_ grew.
    if ((size_ & (kBlockSize - 1)) == 0 && (size_ >> kBlockShift) == blocks_.size()) {
        blocks_.push_back(std::make_unique<Packed[]>(kBlockSize));
    }
    packed(size_) = Packed{stitch.xval(), stitch.yval(), static_cast<std::uint16_t>(stitch.getKinds()),
                           stitch.getColor(), stitch.getDisplayColor()};
    if (!isPlain(stitch)) {
        whole_.emplace_back(size_, stitch);
    }
    ++size_;
}

std::size_t StitchList::wholeIndex(std::size_t index) const
{
    if (whole_.empty()) {
        return 0;
    }
    const auto found = std::lower_bound(whole_.begin(), whole_.end(), index,
                                        [](const std::pair<std::size_t, VStitch>& entry, std::size_t wanted) {
                                            return entry.first < wanted;
                                        });
    return found != whole_.end() && found->first == index ? static_cast<std::size_t>(found - whole_.begin())
                                                         : whole_.size();
}

VStitch StitchList::operator[](std::size_t index) const
{
    const std::size_t whole = wholeIndex(index);
    VStitch stitch = whole < whole_.size() ? whole_[whole].second : unpacked(packed(index));
    recoloured(stitch, index);
    return stitch;
}

VStitch StitchList::unpacked(const Packed& p)
{
    VStitch stitch(p.x, p.y, p.kinds, p.colour);
    stitch.setDisplayColor(p.displayColour);
    return stitch;
}

void StitchList::recoloured(VStitch& stitch, std::size_t index) const
{
    // Stitches added after the recolouring lie at or past the mark and keep their own colours.
    if (index < recolouredUpTo_) {
        stitch.setColor(recolour_);
        stitch.setDisplayColor(recolour_);
    }
}

std::vector<VStitch> StitchList::release()
{
    std::vector<VStitch> stitches;
    stitches.reserve(size_);
    auto whole = whole_.begin();
    for (std::size_t i = 0; i < size_; ++i) {
        // Both stores are in index order, so one iterator that moves on only at a match finds
        // every whole stitch without searching.
        if (whole != whole_.end() && whole->first == i) {
            stitches.push_back(whole->second);
            ++whole;
        } else {
            stitches.push_back(unpacked(packed(i)));
        }
        recoloured(stitches.back(), i);
        // After stitch 4095 block 0 has been read to its end and is freed, which limits how much
        // is held twice; a partly filled last block goes with the reset below.
        if (((i + 1) & (kBlockSize - 1)) == 0) {
            blocks_[i >> kBlockShift].reset();
        }
    }
    *this = StitchList();
    return stitches;
}

}  // namespace draw3d
