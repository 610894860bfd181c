#include "io/png/DeflateJoin.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace draw3d {

// The blocks are walked, not inflated: each code is looked up to learn how
// many bits it and its extra bits take, and nothing is written out.

namespace {

[[noreturn]] void notDeflate()
{
    throw std::runtime_error("the PNG encoder made a broken deflate stream");
}

// The stream's bits through a 64-bit buffer, low bits first; past the end
// it reads zeros, and a little way past it gives up.
class BitReader {
public:
    BitReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t position() const { return next_ * 8 - static_cast<std::size_t>(count_); }

    // At least 56 bits in the buffer after this.
    void refill()
    {
        if (next_ + 8 <= size_) {
            std::uint64_t word = 0;
            for (int i = 0; i < 8; ++i) {
                word |= static_cast<std::uint64_t>(data_[next_ + i]) << (8 * i);
            }
            buffer_ |= word << count_;
            next_ += static_cast<std::size_t>((63 - count_) >> 3);
            count_ |= 56;
            return;
        }
        if (next_ > size_ + 8) {
            notDeflate();
        }
        while (count_ <= 56) {
            buffer_ |= static_cast<std::uint64_t>(next_ < size_ ? data_[next_] : 0) << count_;
            ++next_;
            count_ += 8;
        }
    }

    unsigned peek(int bits) const { return static_cast<unsigned>(buffer_ & ((std::uint64_t{1} << bits) - 1)); }

    void skip(int bits)
    {
        buffer_ >>= bits;
        count_ -= bits;
    }

    unsigned take(int bits)
    {
        refill();
        const unsigned value = peek(bits);
        skip(bits);
        return value;
    }

    void toByteBoundary() { skip(count_ & 7); }

    // At the end of a block: it must lie within the bytes.
    void checkWithin() const
    {
        if (position() > size_ * 8) {
            notDeflate();
        }
    }

    // Skips whole bytes of a stored block, from a byte boundary.
    void skipBytes(std::size_t bytes)
    {
        const std::size_t at = position() / 8 + bytes;
        if (at > size_) {
            notDeflate();
        }
        buffer_ = 0;
        count_ = 0;
        next_ = at;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t next_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
};

constexpr int kMaxCodeBits = 15;

constexpr unsigned char kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr unsigned char kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// What a code stands for, as far as walking over it goes.
enum CodeKind : std::uint16_t { kNoCode = 0, kLiteral = 1, kLength = 2, kEndOfBlock = 3 };

enum class Alphabet { Literals, Distances, CodeLengths };

// A canonical Huffman code as one table indexed by the next bits of the
// stream. Each entry holds what the code stands for and how many bits it
// takes with the extra bits after it; for code lengths, the symbol.
class CodeTable {
public:
    void build(const unsigned char* lengths, int symbols, Alphabet alphabet)
    {
        std::array<int, kMaxCodeBits + 1> count{};
        for (int s = 0; s < symbols; ++s) {
            ++count[lengths[s]];
        }
        count[0] = 0;
        bits_ = 1;
        for (int length = 1; length <= kMaxCodeBits; ++length) {
            if (count[length] != 0) {
                bits_ = length;
            }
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
            const std::uint16_t entry = entryFor(alphabet, s, length);
            if (entry == 0) {
                continue;  // a symbol that must not occur
            }
            unsigned reversed = 0;
            for (int i = 0; i < length; ++i) {
                reversed |= ((canonical >> i) & 1u) << (length - 1 - i);
            }
            for (std::size_t at = reversed; at < entries_.size(); at += std::size_t{1} << length) {
                entries_[at] = entry;
            }
        }
    }

    // The entry of the code the buffer starts with (the reader refilled).
    std::uint16_t lookup(const BitReader& reader) const
    {
        const std::uint16_t entry = entries_[reader.peek(bits_)];
        if (entry == 0) {
            notDeflate();
        }
        return entry;
    }

    static int bitsOf(std::uint16_t entry) { return entry & 31; }
    static unsigned valueOf(std::uint16_t entry) { return entry >> 5; }

private:
    static std::uint16_t entryFor(Alphabet alphabet, int symbol, int length)
    {
        unsigned value = 0;
        int bits = length;
        switch (alphabet) {
        case Alphabet::Literals:
            if (symbol > 285) {
                return 0;
            }
            value = symbol < 256 ? kLiteral : symbol == 256 ? kEndOfBlock : kLength;
            bits += symbol > 256 ? kLengthExtraBits[symbol - 257] : 0;
            break;
        case Alphabet::Distances:
            if (symbol > 29) {
                return 0;
            }
            value = kLiteral;
            bits += symbol < 4 ? 0 : symbol / 2 - 1;
            break;
        case Alphabet::CodeLengths:
            value = static_cast<unsigned>(symbol);
            break;
        }
        return static_cast<std::uint16_t>((value << 5) | static_cast<unsigned>(bits));
    }

    std::vector<std::uint16_t> entries_;
    int bits_ = 1;
};

void skipCodedBlock(BitReader& reader, const CodeTable& literals, const CodeTable& distances)
{
    for (;;) {
        reader.refill();
        const std::uint16_t entry = literals.lookup(reader);
        reader.skip(CodeTable::bitsOf(entry));
        const unsigned kind = CodeTable::valueOf(entry);
        if (kind == kLiteral) {
            continue;
        }
        if (kind == kEndOfBlock) {
            return;
        }
        // A length takes at most 20 bits, so the distance's 28 are still there.
        reader.skip(CodeTable::bitsOf(distances.lookup(reader)));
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
    lengthCodes.build(lengthCodeLengths, 19, Alphabet::CodeLengths);
    unsigned char lengths[286 + 32] = {};
    const int total = literalCount + distanceCount;
    for (int at = 0; at < total;) {
        reader.refill();
        const std::uint16_t entry = lengthCodes.lookup(reader);
        reader.skip(CodeTable::bitsOf(entry));
        const auto symbol = static_cast<int>(CodeTable::valueOf(entry));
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
    literals.build(lengths, literalCount, Alphabet::Literals);
    distances.build(lengths + literalCount, distanceCount, Alphabet::Distances);
}

void useFixedCodes(CodeTable& literals, CodeTable& distances)
{
    unsigned char lengths[288];
    for (int s = 0; s < 288; ++s) {
        lengths[s] = static_cast<unsigned char>(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
    }
    literals.build(lengths, 288, Alphabet::Literals);
    unsigned char distanceLengths[30];
    for (unsigned char& length : distanceLengths) {
        length = 5;
    }
    distances.build(distanceLengths, 30, Alphabet::Distances);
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
            reader.skipBytes(length);
        } else if (type == 1) {
            useFixedCodes(literals, distances);
            skipCodedBlock(reader, literals, distances);
        } else if (type == 2) {
            readDynamicCodes(reader, literals, distances);
            skipCodedBlock(reader, literals, distances);
        } else {
            notDeflate();
        }
        reader.checkWithin();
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

}  // namespace draw3d
