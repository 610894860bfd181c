#pragma once

#include <string>
#include <vector>

// Machine-embroidery files written byte by byte, the way the machines'
// formats lay them out, for the readers and the command to read back.

// Tajima DST: a 512-byte header and 3-byte records; y runs up in the file.
class DstBytes {
public:
    enum class Record { Stitch, Jump, ColourChange, SequinMode, End };

    // A header like the ones machine software writes; its counts and
    // extents need not agree with the records.
    explicit DstBytes(const std::string& label = "TEST", int stitchCount = 0, int colourChanges = 0,
                      const std::vector<std::string>& extraFields = {});

    // A record moving by (dx, dy), each within -121..121.
    DstBytes& add(int dx, int dy, Record kind = Record::Stitch);
    DstBytes& end() { return add(0, 0, Record::End); }
    // Raw bytes, for files that stop inside a record or carry stray bytes.
    DstBytes& raw(const std::vector<unsigned char>& bytes);

    std::vector<unsigned char> bytes;
};

// Melco EXP: 2-byte stitches and 4-byte commands after 0x80; y runs up.
class ExpBytes {
public:
    ExpBytes& stitch(int dx, int dy);
    ExpBytes& command(unsigned char code, int dx, int dy);
    ExpBytes& colourChange() { return command(0x01, 0, 0); }
    ExpBytes& jump(int dx, int dy) { return command(0x04, dx, dy); }
    ExpBytes& trim() { return command(0x80, 7, 0); }
    ExpBytes& raw(const std::vector<unsigned char>& bytes);

    std::vector<unsigned char> bytes;
};
