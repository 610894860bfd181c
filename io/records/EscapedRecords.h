#pragma once

#include "io/records/ByteReader.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace draw3d {

// The records of the formats whose stitches are two signed bytes (dx, dy) and
// whose other records begin with an escape byte: the walk that tells the two
// apart and hands on only records that lie wholly inside the bytes.
//
// Walks from `offset` up to `end` (or the end of the bytes, if sooner).
// `escapedSize(record, available)` sees a record's first two bytes, and may
// look at as many as are available there; it gives 0 for a stitch, else the
// size of the escape record, escape included. A stitch goes to
// `stitch(dx, dy, offset)` and an escape record that the bytes hold whole to
// `escaped(record, offset)`; each returns false when the records are over (an
// end record, or a reader that stopped). Returns the offset after the last
// record taken, or else that of the record the bytes cannot hold.
template <typename EscapedSize, typename Stitch, typename Escaped>
std::size_t readEscapedRecords(const std::vector<unsigned char>& bytes, std::size_t offset, std::size_t end,
                               EscapedSize&& escapedSize, Stitch&& stitch, Escaped&& escaped)
{
    constexpr std::size_t kStitchSize = 2;
    const std::size_t stop = std::min(end, bytes.size());
    while (offset < stop && stop - offset >= kStitchSize) {
        const unsigned char* record = &bytes[offset];
        const std::size_t size = escapedSize(record, stop - offset);
        if (size == 0) {
            const std::size_t at = offset;
            offset += kStitchSize;
            if (!stitch(signedByte(record[0]), signedByte(record[1]), at)) {
                break;
            }
            continue;
        }
        if (size > stop - offset) {
            break;
        }
        const std::size_t at = offset;
        offset += size;
        if (!escaped(record, at)) {
            break;
        }
    }
    return offset;
}

}  // namespace draw3d
