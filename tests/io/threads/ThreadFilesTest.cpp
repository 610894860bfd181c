/*
 * Reads small COL, EDR and INF thread files built in memory and checks their colours, warnings and
 * errors. readThreads() picks the format by the path's extension, as a caller with a real file
 * would, and expectColours() compares the result with 0xRRGGBB numbers. The tests separate two
 * outcomes: a file cut short after some whole threads gives those with a warning, while one that
 * gives no usable list throws DesignError with a line or byte position.
 */
#include "io/ReaderChecks.h"
#include "io/ThreadFormatBytes.h"
#include "io/threads/ThreadFiles.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

ThreadList readThreads(const std::vector<unsigned char>& bytes, const std::string& path)
{
    const ThreadFileFormat* format = findThreadFileFormat(path);
    // Reports the missing format and returns an empty list, so that the null pointer is not called
    // through.
    if (format == nullptr) {
        ADD_FAILURE() << path << ": no thread-file format";
        return ThreadList();
    }
    return format->read(bytes);
}

void expectColours(const ThreadList& list, const std::vector<unsigned long>& colours)
{
    ASSERT_EQ(list.threads.size(), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const GColor expected(static_cast<unsigned char>(colours[i] >> 16), static_cast<unsigned char>(colours[i] >> 8),
                              static_cast<unsigned char>(colours[i]));
        // Both sides go through the same GColor conversion, so the test does not depend on the
        // byte order of the number it gives.
        EXPECT_EQ(static_cast<unsigned long>(list.threads[i].getColour()), static_cast<unsigned long>(expected))
            << "thread " << i;
    }
}

// INF: three numbers and the count, then records of a length, a number, the
// colour, two bytes and two texts ended by zeros.
std::vector<unsigned char> infFile(const std::vector<std::pair<unsigned long, std::string>>& threads)
{
    // Sixteen bytes of four big-endian numbers; the count is the last, and only its low byte is
    // filled.
    std::vector<unsigned char> bytes = {0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0x6C, 0, 0, 0,
                                        static_cast<unsigned char>(threads.size())};
    for (std::size_t i = 0; i < threads.size(); ++i) {
        const std::string& name = threads[i].second;
        // Nine fixed bytes, the length field's own two among them, plus the name twice with a zero
        // each: Navy gives 11 + 8 = 19. Only the low byte is stored, so a name may have at most
        // 122 characters.
        const std::size_t length = 11 + 2 * name.size();
        const unsigned long rgb = threads[i].first;
        const std::vector<unsigned char> record = {
            0, static_cast<unsigned char>(length), 0, static_cast<unsigned char>(i + 1),
            static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8), static_cast<unsigned char>(rgb),
            0, 0};
        bytes.insert(bytes.end(), record.begin(), record.end());
        for (int copy = 0; copy < 2; ++copy) {
            bytes.insert(bytes.end(), name.begin(), name.end());
            bytes.push_back(0);
        }
    }
    return bytes;
}

TEST(ThreadFiles, ReadEachFormatsColoursInOrder)
{
    // The third line has blanks after its commas, which the reader must accept; its leading number
    // becomes the thread's code.
    const ThreadList col = readThreads(textBytes("3\r\n1,0,0,200\r\n2,255,243,128\r\n7, 1, 2, 3\r\n"), "a.col");
    expectColours(col, {0x0000C8, 0xFFF380, 0x010203});
    EXPECT_EQ(col.threads[2].getCode(), "7");
    EXPECT_TRUE(col.warnings.empty());

    const ThreadList edr = readThreads({0, 0, 200, 0, 255, 243, 128, 0}, "a.EDR");
    expectColours(edr, {0x0000C8, 0xFFF380});
    EXPECT_TRUE(edr.warnings.empty());

    const ThreadList inf = readThreads(infFile({{0x0000C8, "Navy"}, {0xFF00FF, "Pink"}}), "a.inf");
    expectColours(inf, {0x0000C8, 0xFF00FF});
    EXPECT_EQ(inf.threads[1].getName(), "Pink");
    EXPECT_TRUE(inf.warnings.empty());

    // The extension has to belong to a known thread format, and a bare col without a dot has none.
    EXPECT_EQ(findThreadFileFormat("a.dst"), nullptr);
    EXPECT_EQ(findThreadFileFormat("col"), nullptr);
}

TEST(ThreadFiles, AFileCutShortKeepsItsWholeThreadsWithAWarning)
{
    std::vector<unsigned char> inf = infFile({{0x0000C8, "Navy"}, {0xFF00FF, "Pink"}});
    // Leaves the second record incomplete. It starts at 16 + 19 = 35, the offset its warning
    // names.
    inf.resize(inf.size() - 3);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* path;
        std::size_t threads;
        std::string warning;
    };
    // The position in a warning is where the incomplete record starts, not where the bytes run
    // out: the six EDR bytes hold one thread of four, and the next begins at 4.
    const Case cases[] = {
        {"COL", textBytes("3\n1,0,0,200\n2,255,243,128\n"), "a.col", 2, "lists 2 of its 3 threads before it ends"},
        {"EDR", {0, 0, 200, 0, 255, 243}, "a.edr", 1, insideRecordAt(4)},
        {"INF", inf, "a.inf", 1, insideRecordAt(35)},
    };
    for (const Case& c : cases) {
        const ThreadList list = readThreads(c.bytes, c.path);
        EXPECT_EQ(list.threads.size(), c.threads) << c.what;
        ASSERT_EQ(list.warnings.size(), 1u) << c.what;
        EXPECT_EQ(list.warnings[0], c.warning) << c.what;
    }
}

TEST(ThreadFiles, FilesThatAreNotThreadListsAreErrorsWithTheirPlace)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* path;
        const char* message;
        DesignError::Where where;
        std::size_t position;
    };
    using Where = DesignError::Where;
    std::vector<unsigned char> shortRecord = infFile({{0x0000C8, "Navy"}});
    // Byte 17 is the low half of the first record's length, which turns 19 into 4, less than the
    // nine fixed bytes.
    shortRecord[17] = 4;
    const Case cases[] = {
        {"no count", textBytes("x\n1,2,3,4\n"), "a.col", "the first line is the number of threads, 0 to 256",
         Where::Line, 1},
        {"a colour over 255", textBytes("2\n1,2,3,4\n2,256,0,0\n"), "a.col",
         "a thread line is its number, red, green and blue (0 to 255), separated by commas", Where::Line, 3},
        {"no thread in EDR", {1, 2}, "a.edr", "no threads: a thread is four bytes", Where::Byte, 2},
        {"INF header cut", {0, 0, 0, 1}, "a.inf", "the file ends inside the INF header", Where::Byte, 12},
        {"INF record too short", shortRecord, "a.inf", "a thread record of 4 bytes; it needs 9 or more", Where::Byte,
         16},
    };
    for (const Case& c : cases) {
        try {
            readThreads(c.bytes, c.path);
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const DesignError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
            EXPECT_EQ(error.where(), c.where) << c.what;
            EXPECT_EQ(error.position(), c.position) << c.what;
        }
    }
}

}  // namespace
