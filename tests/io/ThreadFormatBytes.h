#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files of the formats that carry their threads, written byte by byte the way
// the formats lay them out, for the readers to read back.

// The PEC block: a 512-byte header with the colour table, 16 bytes of sizes,
// then the stitch data (y runs down).
class PecBlockBytes {
public:
    // One PEC chart index per colour block; an empty table writes 0xFF ("none").
    explicit PecBlockBytes(const std::vector<unsigned char>& colourTable, const std::string& label = "TEST");

    // A move in the short form (one byte each, -64..63) where it fits, else the long form.
    PecBlockBytes& stitch(int dx, int dy);
    // A move in the long form (two bytes each, -2048..2047), with these flag
    // bits (0x10 jump, 0x20 trim) in the first byte of x or of y.
    PecBlockBytes& longMove(int dx, int dy, unsigned char xFlags, unsigned char yFlags);
    PecBlockBytes& colourChange();
    PecBlockBytes& end();
    PecBlockBytes& raw(const std::vector<unsigned char>& bytes);

    std::vector<unsigned char> bytes;
};

// "#PEC0001" and the block.
std::vector<unsigned char> pecFile(const PecBlockBytes& block);

// A thread of the list of a PES description.
struct PesThread {
    std::string code;
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    std::string chartIndex;
};

// The description that PES versions 5 to 8 write before the PEC block: the
// design's strings, the image name and, after three counts of programmable
// fills, motifs and feather patterns, the thread list.
std::vector<unsigned char> pesDescription(const std::string& version, const std::vector<PesThread>& threads,
                                          unsigned programmableFills = 0);

// "#PES" and the version, the PEC block's offset, the description and the block.
std::vector<unsigned char> pesFile(const std::string& version, const std::vector<unsigned char>& description,
                                   const PecBlockBytes& block);

// Janome JEF: the header with a chart index per colour block, then 2-byte
// stitches and 0x80 commands (y runs up).
class JefBytes {
public:
    explicit JefBytes(const std::vector<std::int32_t>& chartIndices);

    JefBytes& stitch(int dx, int dy);
    JefBytes& command(unsigned char code, int dx, int dy);
    JefBytes& end();
    JefBytes& raw(const std::vector<unsigned char>& bytes);

    std::vector<unsigned char> bytes;
};

// VP3: a header with the design's centre, then colour blocks (big-endian).
class Vp3Bytes {
public:
    // The centre in micrometres, y up.
    Vp3Bytes(std::int32_t centreX, std::int32_t centreY, int blockCount);

    // A colour block starting at (x, y) micrometres from the centre (y up),
    // with its thread and stitch bytes. `lengthShortBy` makes the block's stated
    // length fall short of the stitch data, as some writers do.
    Vp3Bytes& block(std::int32_t x, std::int32_t y, unsigned char red, unsigned char green, unsigned char blue,
                    const std::string& code, const std::string& name, const std::vector<unsigned char>& stitches,
                    std::uint32_t lengthShortBy = 0);

    std::vector<unsigned char> bytes;
    std::vector<std::size_t> blockStarts;  // where each colour block begins

private:
    std::size_t fileBlockLength_ = 0;  // where the lengths of the enclosing blocks are
    std::size_t designBlockLength_ = 0;
};

// Singer XXX: a 256-byte header with the colour count, 2-byte stitches, 0x7F
// commands and 0x7D long moves (y runs up), and the colours after the end.
class XxxBytes {
public:
    explicit XxxBytes(unsigned colourCount);

    XxxBytes& stitch(int dx, int dy);
    XxxBytes& command(unsigned char code, int dx, int dy);
    XxxBytes& longMove(int dx, int dy);
    XxxBytes& end();
    XxxBytes& colour(unsigned char red, unsigned char green, unsigned char blue);
    XxxBytes& raw(const std::vector<unsigned char>& bytes);

    std::vector<unsigned char> bytes;
};

// Barudan U01 (256-byte header) and DSB (512-byte DST-like header): records
// of a control byte, then the y and x distances; y runs up.
class BarudanBytes {
public:
    explicit BarudanBytes(std::size_t headerSize);

    // A record of this command (the control's low five bits) moving by (dx, dy).
    BarudanBytes& add(unsigned char command, int dx, int dy);
    BarudanBytes& raw(const std::vector<unsigned char>& bytes);

    std::vector<unsigned char> bytes;
};

// ZSK DSZ: a 512-byte DST-like header, then records of the y and x distances
// and a control byte (0x80, sign bits and these command bits); y runs up.
class DszBytes {
public:
    DszBytes();

    DszBytes& add(unsigned char commandBits, int dx, int dy);
    DszBytes& raw(const std::vector<unsigned char>& bytes);

    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> textBytes(const std::string& text);
