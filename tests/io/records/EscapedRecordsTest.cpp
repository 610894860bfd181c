/*
 * Runs readEscapedRecords over short byte vectors and checks what it hands out and where it stops.
 * walk() gives it sizeOf to measure escape records and two callbacks that log into one string, so
 * a single comparison covers kinds, values, order and offsets. The second test swaps sizeOf for a
 * lambda that notes how many bytes it is told are left.
 */
#include "io/records/EscapedRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

// A format of the shape: 80 01 and two bytes is a four-byte command, 80 02 the
// two-byte end, any other escape record two bytes.
std::size_t sizeOf(const unsigned char* record, std::size_t)
{
    // Zero means no escape record starts here, so the walk takes two bytes as a stitch.
    if (record[0] != 0x80) {
        return 0;
    }
    return record[1] == 0x01 ? 4 : 2;
}

struct Walk {
    std::string seen;  // "s dx dy @offset" a stitch, "e code @offset" an escape record
    std::size_t offset;
};

Walk walk(const std::vector<unsigned char>& bytes, std::size_t start, std::size_t end)
{
    Walk result{};
    const auto stitch = [&](int dx, int dy, std::size_t at) {
        result.seen += "s " + std::to_string(dx) + " " + std::to_string(dy) + " @" + std::to_string(at) + "; ";
        return true;
    };
    const auto escaped = [&](const unsigned char* record, std::size_t at) {
        result.seen += "e " + std::to_string(record[1]) + " @" + std::to_string(at) + "; ";
        // False stops the walk after the end record, which still counts as read: 80 02 at 0 gives
        // offset 2.
        return record[1] != 0x02;
    };
    result.offset = readEscapedRecords(bytes, start, end, sizeOf, stitch, escaped);
    return result;
}

TEST(EscapedRecords, EveryRecordIsTakenWholeAndTheWalkStopsWhereTheRecordsDo)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        std::size_t start;
        std::size_t end;
        std::string seen;
        std::size_t offset;
    };
    const std::size_t all = 1000;
    // Deltas are signed bytes, so FF is -1. A record that does not fit whole stays unread: with
    // end 5 the four-byte command at 2 has three bytes, and the offset remains 2.
    const Case cases[] = {
        {"stitches around a command", {0x01, 0xFF, 0x80, 0x01, 0x05, 0x06, 0x7F, 0x80}, 0, all,
         "s 1 -1 @0; e 1 @2; s 127 -128 @6; ", 8},
        {"a command cut short", {0x01, 0x02, 0x80, 0x01, 0x05}, 0, all, "s 1 2 @0; ", 2},
        {"the end record", {0x80, 0x02, 0x01, 0x01}, 0, all, "e 2 @0; ", 2},
        {"a byte left over", {0x01, 0x02, 0x07}, 0, all, "s 1 2 @0; ", 2},
        {"an end inside the bytes", {0x01, 0x02, 0x80, 0x01, 0x05, 0x06}, 0, 5, "s 1 2 @0; ", 2},
        {"a start after the end", {0x01, 0x02, 0x03, 0x04}, 3, 2, "", 3},
        {"a start inside", {0x09, 0x01, 0x02, 0x03, 0x04}, 1, all, "s 1 2 @1; s 3 4 @3; ", 5},
    };
    for (const Case& c : cases) {
        const Walk got = walk(c.bytes, c.start, c.end);
        EXPECT_EQ(got.seen, c.seen) << c.what;
        EXPECT_EQ(got.offset, c.offset) << c.what;
    }
}

TEST(EscapedRecords, TheSizeOfARecordSeesOnlyTheBytesThatAreThere)
{
    const std::vector<unsigned char> bytes = {0x01, 0x02, 0x80, 0x07, 0x80, 0x07, 0x03};
    std::vector<std::size_t> available;
    const auto sizeOfRecord = [&](const unsigned char* record, std::size_t left) -> std::size_t {
        available.push_back(left);
        return record[0] == 0x80 ? 2 : 0;
    };
    const auto go = [](auto&&...) { return true; };
    EXPECT_EQ(readEscapedRecords(bytes, 0, 6, sizeOfRecord, go, go), 6u);
    // Counted to the end argument 6, not to the vector's 7 bytes.
    EXPECT_EQ(available, (std::vector<std::size_t>{6, 4, 2}));
}

}  // namespace
