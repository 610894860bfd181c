#include "io/records/HuffmanArchive.h"

#include <algorithm>
#include <cstdint>

namespace draw3d {

namespace {

constexpr unsigned kLongestCode = 16;
constexpr int kCopyOfThree = 256;  // the character of the shortest copy
constexpr int kShortestCopy = 3;
constexpr int kEnd = 510;
// The count of codes and three tables that give one symbol each.
constexpr std::uint64_t kShortestBlockHeader = 16 + 10 + 18 + 10;

class BitSource {
public:
    BitSource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    // The next `count` bits (up to 32) as a number, without taking them.
    std::uint32_t peek(unsigned count) const
    {
        if (count == 0) {
            return 0;
        }
        const std::size_t byte = position_ / 8;
        std::uint64_t window = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            window = window << 8 | (byte + i < size_ ? data_[byte + i] : 0u);
        }
        const unsigned skipped = static_cast<unsigned>(position_ % 8);
        return static_cast<std::uint32_t>(window >> (40 - skipped - count) & ((std::uint64_t{1} << count) - 1));
    }
    void take(unsigned count) { position_ += count; }
    std::uint32_t read(unsigned count)
    {
        const std::uint32_t value = peek(count);
        take(count);
        return value;
    }
    bool exhausted() const { return left() == 0; }
    // True once a read has gone past the end: what it read is not in the data.
    bool overran() const { return position_ > static_cast<std::uint64_t>(size_) * 8; }
    std::uint64_t left() const
    {
        const std::uint64_t total = static_cast<std::uint64_t>(size_) * 8;
        return position_ < total ? total - position_ : 0;
    }
    std::size_t byte() const { return static_cast<std::size_t>(std::min<std::uint64_t>(position_ / 8, size_)); }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::uint64_t position_ = 0;
};

// A Huffman table: each symbol's code length, the codes given out from the
// shortest to the longest and, within a length, from the lowest symbol up.
// A table of one symbol and no lengths gives that symbol for no bits.
class HuffmanTable {
public:
    static HuffmanTable constant(int symbol)
    {
        HuffmanTable table;
        table.constant_ = symbol;
        return table;
    }

    // Empty `problem` when the lengths make a table.
    static HuffmanTable fromLengths(const std::vector<unsigned>& lengths, std::string& problem)
    {
        HuffmanTable table;
        table.lengths_ = lengths;
        table.width_ = lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
        if (table.width_ > kLongestCode) {
            problem = "a Huffman code longer than 16 bits";
            return table;
        }
        table.symbols_.assign(std::size_t{1} << table.width_, -1);
        std::size_t next = 0;
        for (unsigned length = 1; length <= table.width_; ++length) {
            const std::size_t span = std::size_t{1} << (table.width_ - length);
            for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
                if (lengths[symbol] != length) {
                    continue;
                }
                for (std::size_t k = 0; k < span && next < table.symbols_.size(); ++k) {
                    table.symbols_[next++] = static_cast<int>(symbol);
                }
            }
        }
        return table;
    }

    // The symbol whose code comes next, taking its bits; -1 when no code of the table does.
    int decode(BitSource& bits) const
    {
        if (constant_ >= 0) {
            return constant_;
        }
        if (width_ == 0) {
            return -1;
        }
        const int symbol = symbols_[bits.peek(width_)];
        if (symbol >= 0) {
            bits.take(lengths_[static_cast<std::size_t>(symbol)]);
        }
        return symbol;
    }

private:
    int constant_ = -1;
    unsigned width_ = 0;
    std::vector<int> symbols_;  // by the next `width_` bits
    std::vector<unsigned> lengths_;
};

// A code length of 0 to 6 in three bits; 7 and more as 7 and a run of ones.
unsigned variableLength(BitSource& bits)
{
    unsigned length = bits.read(3);
    if (length == 7) {
        for (int i = 0; i < 13 && bits.read(1) == 1; ++i) {
            ++length;
        }
    }
    return length;
}

class Expander {
public:
    Expander(const unsigned char* data, std::size_t size, std::size_t limit) : bits_(data, size), limit_(limit) {}

    ExpandedData run();

private:
    bool loadBlock();
    HuffmanTable lengthTable();
    HuffmanTable characterTable(const HuffmanTable& lengths);
    HuffmanTable distanceTable();
    bool fail(const std::string& problem, std::size_t offset)
    {
        out_.problem = problem;
        out_.problemOffset = offset;
        return false;
    }

    BitSource bits_;
    std::size_t limit_;
    ExpandedData out_;
    long codesLeft_ = 0;
    HuffmanTable characters_;
    HuffmanTable distances_;
    std::string tableProblem_;
};

HuffmanTable Expander::lengthTable()
{
    const unsigned count = bits_.read(5);
    if (count == 0) {
        return HuffmanTable::constant(static_cast<int>(bits_.read(5)));
    }
    std::vector<unsigned> lengths(count, 0);
    for (unsigned index = 0; index < count; ++index) {
        if (index == 3) {  // up to three lengths after the third may be left out as zeros
            index += bits_.read(2);
            if (index >= count) {
                break;
            }
        }
        lengths[index] = variableLength(bits_);
    }
    return HuffmanTable::fromLengths(lengths, tableProblem_);
}

HuffmanTable Expander::characterTable(const HuffmanTable& lengthCodes)
{
    const unsigned count = bits_.read(9);
    if (count == 0) {
        return HuffmanTable::constant(static_cast<int>(bits_.read(9)));
    }
    std::vector<unsigned> lengths(count, 0);
    std::size_t index = 0;
    while (index < count && tableProblem_.empty()) {
        const int code = lengthCodes.decode(bits_);
        if (code < 0) {
            tableProblem_ = "a code length that its table has no code for";
        } else if (code == 0) {
            index += 1;  // runs of symbols left out
        } else if (code == 1) {
            index += 3 + bits_.read(4);
        } else if (code == 2) {
            index += 20 + bits_.read(9);
        } else {
            lengths[index++] = static_cast<unsigned>(code - 2);
        }
    }
    return tableProblem_.empty() ? HuffmanTable::fromLengths(lengths, tableProblem_) : HuffmanTable();
}

HuffmanTable Expander::distanceTable()
{
    const unsigned count = bits_.read(5);
    if (count == 0) {
        return HuffmanTable::constant(static_cast<int>(bits_.read(5)));
    }
    std::vector<unsigned> lengths(count, 0);
    for (unsigned& length : lengths) {
        length = variableLength(bits_);
    }
    return HuffmanTable::fromLengths(lengths, tableProblem_);
}

bool Expander::loadBlock()
{
    const std::size_t start = bits_.byte();
    if (bits_.left() < kShortestBlockHeader) {
        return false;  // only the padding of the last byte is left
    }
    codesLeft_ = static_cast<long>(bits_.read(16));
    const HuffmanTable lengths = lengthTable();
    if (tableProblem_.empty()) {
        characters_ = characterTable(lengths);
    }
    if (tableProblem_.empty()) {
        distances_ = distanceTable();
    }
    return tableProblem_.empty() || fail(tableProblem_ + " in the block", start);
}

ExpandedData Expander::run()
{
    std::vector<unsigned char>& bytes = out_.bytes;
    while (bytes.size() < limit_ && !bits_.exhausted()) {
        // A block of no codes still gives one, as the writers expect.
        if (codesLeft_ <= 0 && !loadBlock()) {
            break;
        }
        --codesLeft_;
        const std::size_t at = bits_.byte();
        const int character = characters_.decode(bits_);
        if (character < 0) {
            fail("a code that its table does not have", at);
            break;
        }
        if (bits_.overran()) {
            break;  // a code cut off by the end of the data
        }
        if (character < kCopyOfThree) {
            bytes.push_back(static_cast<unsigned char>(character));
            continue;
        }
        if (character == kEnd) {
            break;
        }
        const std::size_t length = static_cast<std::size_t>(character - kCopyOfThree + kShortestCopy);
        const int distanceBits = distances_.decode(bits_);
        if (distanceBits < 0) {
            fail("a distance code that its table does not have", at);
            break;
        }
        std::size_t back = 1;
        if (distanceBits > 0) {
            const unsigned extra = static_cast<unsigned>(distanceBits - 1);
            back += (std::size_t{1} << extra) + bits_.read(extra);
        }
        if (bits_.overran()) {
            break;
        }
        if (back > bytes.size()) {
            fail("a copy that reaches back before the start of the data", at);
            break;
        }
        const std::size_t from = bytes.size() - back;
        const std::size_t count = std::min(length, limit_ - bytes.size());
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char copied = bytes[from + i];  // a copy may overlap what it writes
            bytes.push_back(copied);
        }
    }
    return std::move(out_);
}

}  // namespace

ExpandedData expandHuffmanArchive(const unsigned char* data, std::size_t size, std::size_t limit)
{
    return Expander(data, size, limit).run();
}

}  // namespace draw3d
