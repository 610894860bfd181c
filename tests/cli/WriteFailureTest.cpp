// The command's writes under failing system calls, a folder moved while a
// picture is written, and temporary files left by earlier runs. The failures
// are injected by a library preloaded into the command (FailingCalls.c).

#include "support/CommandRunner.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kSquare = "0 0\n40 0\n40 40\n0 40\n0 0\n";
const std::string kOlder = "the older picture";

bool isPng(const std::vector<unsigned char>& bytes)
{
    return bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

CommandSetting failing(const std::string& call, int error)
{
    CommandSetting setting;
    // The sanitizer's run-time library need not come first when the library is preloaded.
    setting.environment = {"LD_PRELOAD=" DRAW3D_FAILING_CALLS, "DRAW3D_FAIL=" + call,
                           "DRAW3D_FAIL_ERRNO=" + std::to_string(error), "ASAN_OPTIONS=verify_asan_link_order=0"};
    return setting;
}

TEST(WriteFailure, EachFailingCallKeepsTheOlderPictureAndLeavesNoTemporaryFile)
{
    struct Case {
        const char* call;
        int error;
        int status;
        bool replaced;  // the new picture in place, else the older file as it was
    };
    const Case cases[] = {
        {"open", EIO, 1, false},         {"open", ENOSPC, 1, false},         {"open", EINTR, 0, true},
        {"write", EIO, 1, false},        {"write", ENOSPC, 1, false},        {"write", EINTR, 0, true},
        {"fsync", EIO, 1, false},        {"fsync", ENOSPC, 1, false},        {"fsync", EINTR, 0, true},
        {"close", EIO, 1, false},        {"close", ENOSPC, 1, false},        {"close", EINTR, 0, true},
        {"rename", EIO, 1, false},       {"rename", ENOSPC, 1, false},       {"rename", EINTR, 0, true},
        // The rename is done when the folder is flushed: the new picture is whole, but
        // not known to last through a crash, which is reported.
        {"folder-fsync", EIO, 1, true},  {"folder-fsync", ENOSPC, 1, true}, {"folder-fsync", EINTR, 0, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.call) + " fails with " + std::strerror(c.error);
        ScratchFolder scratch;
        scratch.write("a.txt", kSquare);
        scratch.write("a.png", kOlder);
        const CommandResult result = runDraw3d({"render", "a.txt"}, scratch.folder(), failing(c.call, c.error));
        EXPECT_EQ(result.status, c.status) << what << ": " << result.err;
        if (c.status != 0) {
            EXPECT_NE(result.err.find(std::string("draw3d: a.png: cannot ")), std::string::npos) << what << ": " << result.err;
            EXPECT_NE(result.err.find(std::strerror(c.error)), std::string::npos) << what << ": " << result.err;
        } else {
            EXPECT_EQ(result.err, "") << what;
        }
        const std::vector<unsigned char> picture = readBytes(scratch.path("a.png"));
        if (c.replaced) {
            EXPECT_TRUE(isPng(picture)) << what << ": the new picture is whole";
        } else {
            EXPECT_EQ(std::string(picture.begin(), picture.end()), kOlder) << what << ": the older file is kept";
        }
        EXPECT_EQ(scratch.names(), (std::vector<std::string>{"a.png", "a.txt"})) << what << ": no temporary file";
    }
}

// A folder moved while a picture is written takes the picture along, not a temporary file.
TEST(WriteFailure, AFolderMovedDuringTheWriteGetsThePictureAndNoTemporaryFile)
{
    ScratchFolder scratch;
    scratch.write("a.txt", kSquare);
    ::mkdir(scratch.path("out").c_str(), 0777);
    CommandSetting setting;
    setting.environment = {"LD_PRELOAD=" DRAW3D_FAILING_CALLS, "DRAW3D_MOVE_FOLDER=out:moved",
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    const CommandResult result = runDraw3d({"render", "a.txt", "-o", "out/a.png"}, scratch.folder(), setting);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"a.txt", "moved"}));
    EXPECT_EQ(namesIn(scratch.path("moved")), std::vector<std::string>{"a.png"});
    EXPECT_TRUE(isPng(readBytes(scratch.path("moved/a.png"))));
}

// Runs that were killed leave their temporary files; the next run that writes
// in the folder removes those of its own kind that no one is writing.
TEST(WriteFailure, TemporaryFilesLeftByEarlierRunsAreSwept)
{
    ScratchFolder scratch;
    scratch.write("a.txt", kSquare);
    const std::string stale = ".b.png.draw3d-Xy12Za";
    const std::string fresh = ".c.png.draw3d-Ab34Cd";
    const std::string held = ".d.png.draw3d-Ef56Gh";
    const std::string notOurs = ".e.png.Ij78Kl";
    const std::string oddLetters = ".f.png.draw3d-Mn-0Op";
    for (const std::string& name : {stale, fresh, held, notOurs, oddLetters}) {
        scratch.write(name, std::string("part of a picture"));
    }
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const std::string& name : {stale, held, notOurs, oddLetters}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, scratch.path(name).c_str(), anHourAgo, 0), 0);
    }
    // A writer still at work holds its lock.
    const int writer = ::open(scratch.path(held).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const CommandResult result = runDraw3d({"render", "a.txt"}, scratch.folder());
    ::close(writer);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{fresh, held, notOurs, oddLetters, "a.png", "a.txt"}));
}

}  // namespace
