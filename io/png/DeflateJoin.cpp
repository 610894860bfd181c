#include "io/png/DeflateJoin.h"

#include <array>
#include <cstdint>
#include <stdexcept>

// The blocks are walked, not inflated: each code is looked up to learn how
// many bits it and its extra bits take, and nothing is written out.

namespace {

[[noreturn]] void notDeflate()
{
    throw std::runtime_error("the PNG encoder made a broken deflate stream");
}

class BitReader {
public:
    BitReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t position() const { return bit_; }

    // The next 32 bits, zeros past the end.
    std::uint32_t peek() const
    {
        const std::size_t byte = bit_ >> 3;
        std::uint64_t word = 0;
        if (byte + 8 <= size_) {
            for (int i = 0; i < 8; ++i) {
                word |= static_cast<std::uint64_t>(data_[byte + i]) << (8 * i);
            }
        } else {
            for (std::size_t i = 0; byte + i < size_; ++i) {
                word |= static_cast<std::uint64_t>(data_[byte + i]) << (8 * i);
            }
        }
        return static_cast<std::uint32_t>(word >> (bit_ & 7));
    }

    void skip(std::size_t bits)
    {
        bit_ += bits;
        if (bit_ > size_ * 8) {
            notDeflate();
        }
    }

    unsigned take(int bits)
    {
        const unsigned value = peek() & ((1u << bits) - 1);
        skip(static_cast<std::size_t>(bits));
        return value;
    }

    void toByteBoundary() { skip((8 - (bit_ & 7)) & 7); }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t bit_ = 0;
};

constexpr int kMaxCodeBits = 15;

// A canonical Huffman code as one table indexed by the next bits of the
// stream: each entry the symbol and the code's length, 0 where no code begins.
class CodeTable {
public:
    void build(const unsigned char* lengths, int symbols)
    {
        std::array<int, kMaxCodeBits + 1> count{};
        for (int s = 0; s < symbols; ++s) {
            ++count[lengths[s]];
        }
        count[0] = 0;
        bits_ = 0;
        for (int length = 1; length <= kMaxCodeBits; ++length) {
            if (count[length] != 0) {
                bits_ = length;
            }
        }
        if (bits_ == 0) {
            bits_ = 1;  // no codes: every lookup finds none
        }
        std::array<unsigned, kMaxCodeBits + 2> next{};
        unsigned code = 0;
        for (int length = 1; length <= kMaxCodeBits; ++length) {
            code = (code + static_cast<unsigned>(count[length - 1])) << 1;
            next[length] = code;
        }
        entries_.assign(std::size_t{1} << bits_, 0);
        for (int s = 0; s < symbols; ++s) {
            const int length = lengths[s];
            if (length == 0) {
                continue;
            }
            const unsigned canonical = next[length]++;
            if (canonical >= (1u << length)) {
                notDeflate();  // more codes than the lengths allow
            }
            unsigned reversed = 0;
            for (int i = 0; i < length; ++i) {
                reversed |= ((canonical >> i) & 1u) << (length - 1 - i);
            }
            const auto entry = static_cast<std::uint16_t>((s << 4) | length);
            for (std::size_t at = reversed; at < entries_.size(); at += std::size_t{1} << length) {
                entries_[at] = entry;
            }
        }
    }

    int decode(BitReader& reader) const
    {
        const std::uint16_t entry = entries_[reader.peek() & ((1u << bits_) - 1)];
        if (entry == 0) {
            notDeflate();
        }
        reader.skip(entry & 15u);
        return entry >> 4;
    }

private:
    std::vector<std::uint16_t> entries_;
    int bits_ = 1;
};

constexpr unsigned char kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr unsigned char kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

int distanceExtraBits(int symbol)
{
    return symbol < 4 ? 0 : symbol / 2 - 1;
}

void skipCodedBlock(BitReader& reader, const CodeTable& literals, const CodeTable& distances)
{
    for (;;) {
        const int symbol = literals.decode(reader);
        if (symbol < 256) {
            continue;
        }
        if (symbol == 256) {
            return;
        }
        if (symbol > 285) {
            notDeflate();
        }
        reader.skip(kLengthExtraBits[symbol - 257]);
        const int distance = distances.decode(reader);
        if (distance > 29) {
            notDeflate();
        }
        reader.skip(static_cast<std::size_t>(distanceExtraBits(distance)));
    }
}

void readDynamicCodes(BitReader& reader, CodeTable& literals, CodeTable& distances)
{
    const int literalCount = static_cast<int>(reader.take(5)) + 257;
    const int distanceCount = static_cast<int>(reader.take(5)) + 1;
    const int lengthCodeCount = static_cast<int>(reader.take(4)) + 4;
    unsigned char lengthCodeLengths[19] = {};
    for (int i = 0; i < lengthCodeCount; ++i) {
        lengthCodeLengths[kCodeLengthOrder[i]] = static_cast<unsigned char>(reader.take(3));
    }
    CodeTable lengthCodes;
    lengthCodes.build(lengthCodeLengths, 19);
    unsigned char lengths[286 + 32] = {};
    const int total = literalCount + distanceCount;
    for (int at = 0; at < total;) {
        const int symbol = lengthCodes.decode(reader);
        int repeat = 1;
        unsigned char value = 0;
        if (symbol < 16) {
            value = static_cast<unsigned char>(symbol);
        } else if (symbol == 16) {
            if (at == 0) {
                notDeflate();
            }
            value = lengths[at - 1];
            repeat = 3 + static_cast<int>(reader.take(2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(reader.take(3));
        } else {
            repeat = 11 + static_cast<int>(reader.take(7));
        }
        if (at + repeat > total) {
            notDeflate();
        }
        for (; repeat > 0; --repeat) {
            lengths[at++] = value;
        }
    }
    literals.build(lengths, literalCount);
    distances.build(lengths + literalCount, distanceCount);
}

void useFixedCodes(CodeTable& literals, CodeTable& distances)
{
    unsigned char lengths[288];
    for (int s = 0; s < 288; ++s) {
        lengths[s] = static_cast<unsigned char>(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
    }
    literals.build(lengths, 288);
    unsigned char distanceLengths[30];
    for (unsigned char& length : distanceLengths) {
        length = 5;
    }
    distances.build(distanceLengths, 30);
}

}  // namespace

LastBlock findLastBlock(const unsigned char* data, std::size_t size)
{
    BitReader reader(data, size);
    CodeTable literals;
    CodeTable distances;
    for (;;) {
        const std::size_t start = reader.position();
        const bool last = reader.take(1) == 1;
        const unsigned type = reader.take(2);
        if (type == 0) {
            reader.toByteBoundary();
            const unsigned length = reader.take(16);
            const unsigned complement = reader.take(16);
            if ((length ^ complement) != 0xFFFFu) {
                notDeflate();
            }
            reader.skip(std::size_t{length} * 8);
        } else if (type == 1) {
            useFixedCodes(literals, distances);
            skipCodedBlock(reader, literals, distances);
        } else if (type == 2) {
            readDynamicCodes(reader, literals, distances);
            skipCodedBlock(reader, literals, distances);
        } else {
            notDeflate();
        }
        if (last) {
            return LastBlock{start, reader.position()};
        }
    }
}

void makeJoinable(std::vector<unsigned char>& deflated)
{
    const LastBlock block = findLastBlock(deflated.data(), deflated.size());
    deflated[block.startBit >> 3] &= static_cast<unsigned char>(~(1u << (block.startBit & 7)));
    // The empty stored block's header (three zero bits) and the padding after
    // it: the bits past the end are cleared, and the block's lengths follow.
    const std::size_t headerEnd = block.endBit + 3;
    const std::size_t bytes = (headerEnd + 7) >> 3;
    deflated.resize(bytes, 0);
    if ((block.endBit & 7) != 0) {
        deflated[block.endBit >> 3] &= static_cast<unsigned char>((1u << (block.endBit & 7)) - 1);
    }
    for (std::size_t i = (block.endBit + 7) >> 3; i < bytes; ++i) {
        deflated[i] = 0;
    }
    const unsigned char lengths[4] = {0x00, 0x00, 0xFF, 0xFF};
    deflated.insert(deflated.end(), lengths, lengths + 4);
}
