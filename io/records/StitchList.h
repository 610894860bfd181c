#pragma once

#include "platform/VStitch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace draw3d {

// The stitches of a design as a reader collects them, compactly: a stitch
// record takes 44 bytes, but while a file is read most stitches are a point,
// kinds and a colour. Those take 8 bytes here, in blocks that are never moved
// or copied as the list grows; the few stitches that set any other field keep
// a whole record beside them. Turning the list into the design's vector of
// records makes that vector once, at its final size.
class StitchList {
public:
    StitchList() = default;
    StitchList(StitchList&&) noexcept = default;
    StitchList& operator=(StitchList&&) noexcept = default;

    void push_back(const VStitch& stitch);
    void emplace_back(short x, short y, unsigned kinds, unsigned char colour)
    {
        push_back(VStitch(x, y, kinds, colour));
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    VStitch operator[](std::size_t index) const;
    VStitch back() const { return (*this)[size_ - 1]; }

    // Gives every stitch so far this colour and display colour (at once,
    // however many there are: the colours are applied as the list is read).
    void recolourAll(unsigned char colour)
    {
        recolouredUpTo_ = size_;
        recolour_ = colour;
    }

    // The records, in order; the list is left empty, its blocks given back
    // as they are copied.
    std::vector<VStitch> release();
    operator std::vector<VStitch>() && { return release(); }

    // The bytes the list holds for this many plain stitches.
    static constexpr std::size_t kBytesPerStitch = 8;

private:
    struct Packed {
        std::int16_t x;
        std::int16_t y;
        std::uint16_t kinds;
        std::uint8_t colour;
        std::uint8_t displayColour;
    };
    static_assert(sizeof(Packed) == kBytesPerStitch, "a plain stitch takes 8 bytes");

    static constexpr std::size_t kBlockShift = 12;
    static constexpr std::size_t kBlockSize = std::size_t(1) << kBlockShift;

    Packed& packed(std::size_t index) const { return blocks_[index >> kBlockShift][index & (kBlockSize - 1)]; }
    // The index into whole_ of the stitch kept whole, or whole_.size().
    std::size_t wholeIndex(std::size_t index) const;
    static VStitch unpacked(const Packed& p);
    void recoloured(VStitch& stitch, std::size_t index) const;

    std::vector<std::unique_ptr<Packed[]>> blocks_;
    std::size_t size_ = 0;
    // Stitches that need more than a packed record, by index, in order.
    std::vector<std::pair<std::size_t, VStitch>> whole_;
    // The stitches before this index have the colour recolour_.
    std::size_t recolouredUpTo_ = 0;
    unsigned char recolour_ = 0;
};

}  // namespace draw3d
