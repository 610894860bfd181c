/*
 * Runs bytes through format recognition and then the format's reader, and compares the design or
 * the DesignError that comes out with tables of expected values. expectCuts gets its designs
 * through readAs and expectErrors its errors through readError, so in both the path takes part in
 * choosing the format. Failures carry the case's text or the entry's index, so that the row at
 * fault can be found.
 */
#include "io/ReaderChecks.h"

#include <gtest/gtest.h>

using namespace draw3d;

Design readAs(const std::vector<unsigned char>& bytes, const std::string& path, const char* formatName)
{
    const DesignFormat* format = findDesignFormat(bytes, path);
    if (format == nullptr) {
        ADD_FAILURE() << path << ": no format found";
        // ASSERT macros need a void function, so the failure is recorded by hand and an empty
        // design lets the caller go on.
        return Design();
    }
    EXPECT_STREQ(format->name, formatName) << path;
    return format->read(bytes);
}

void expectStitches(const Design& design, const std::vector<ExpectedStitch>& expected)
{
    // A wrong count ends this helper before the loop could index past the shorter list; the
    // calling test still runs on.
    ASSERT_EQ(design.stitches.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const VStitch& stitch = design.stitches[i];
        EXPECT_EQ(stitch.xval(), expected[i].x) << "stitch " << i;
        EXPECT_EQ(stitch.yval(), expected[i].y) << "stitch " << i;
        EXPECT_EQ(stitch.getKinds(), expected[i].kinds) << "stitch " << i;
        EXPECT_EQ(stitch.getColor(), expected[i].colour) << "stitch " << i;
        // One expected value serves both getters, so a reader must leave the two equal.
        EXPECT_EQ(stitch.getDisplayColor(), expected[i].colour) << "stitch " << i;
    }
}

void expectThreads(const Design& design, const std::vector<ThreadProperty>& expected)
{
    ASSERT_EQ(design.threads.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ThreadProperty& thread = design.threads[i];
        EXPECT_EQ(static_cast<unsigned long>(thread.getColour()), static_cast<unsigned long>(expected[i].getColour()))
            << "thread " << i;
        EXPECT_EQ(thread.getName(), expected[i].getName()) << "thread " << i;
        EXPECT_EQ(thread.getCode(), expected[i].getCode()) << "thread " << i;
    }
}

std::optional<DesignError> readError(const std::vector<unsigned char>& bytes, const std::string& path)
{
    const DesignFormat* format = findDesignFormat(bytes, path);
    if (format == nullptr) {
        ADD_FAILURE() << path << ": no format found";
        return std::nullopt;
    }
    try {
        format->read(bytes);
    } catch (const DesignError& error) {
        return error;
    }
    ADD_FAILURE() << path << ": read without an error";
    return std::nullopt;
}

void expectCuts(const std::vector<ExpectedCut>& cases, const std::string& path, const char* formatName)
{
    for (const ExpectedCut& c : cases) {
        const Design design = readAs(c.bytes, path, formatName);
        EXPECT_EQ(design.stitches.size(), c.stitches) << c.what;
        // Guards warnings[0]. When it fails the function returns and later cases are not run,
        // whereas expectErrors goes on to its next case.
        ASSERT_EQ(design.warnings.size(), 1u) << c.what;
        EXPECT_EQ(design.warnings[0], c.warning) << c.what;
    }
}

std::string insideRecordAt(std::size_t offset)
{
    return "ends inside a record at byte " + std::to_string(offset) + "; the rest is ignored";
}

void expectErrors(const std::vector<ExpectedError>& cases, const std::string& path)
{
    for (const ExpectedError& c : cases) {
        const std::optional<DesignError> error = readError(c.bytes, path);
        if (!error) {
            ADD_FAILURE() << c.what;
            continue;
        }
        EXPECT_STREQ(error->what(), c.message) << c.what;
        EXPECT_EQ(error->where(), c.where) << c.what;
        EXPECT_EQ(error->position(), c.position) << c.what;
    }
}
