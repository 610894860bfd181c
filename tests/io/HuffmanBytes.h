#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Compressed streams as HUS and VIP files hold them, written bit by bit, and
// the files around them.

// Writes bits from the most significant down, as the streams are read.
class BitWriter {
public:
    BitWriter& put(std::uint32_t value, unsigned count);
    std::vector<unsigned char> bytes() const;

private:
    std::vector<bool> bits_;
};

// One block in which every byte is a literal of eight bits: the form writers
// use when they do not compress.
std::vector<unsigned char> storedArchive(const std::vector<unsigned char>& data);

// A HUS or VIP file of these records (command, dx, dy; y up) and colours: for
// HUS each a chart index, for VIP each red, green and blue.
struct CompressedRecord {
    unsigned char command;
    int dx;
    int dy;
};
std::vector<unsigned char> husFile(const std::vector<CompressedRecord>& records,
                                   const std::vector<std::uint16_t>& chartIndices);
std::vector<unsigned char> vipFile(const std::vector<CompressedRecord>& records,
                                   const std::vector<std::uint32_t>& colours);

// The offset of the first stream (the commands) in a file written by these.
std::size_t compressedStreamsStart(const std::vector<unsigned char>& file);
