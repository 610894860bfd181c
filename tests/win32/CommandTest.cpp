// draw3d.exe under Windows: names in any script through the wide API, paths
// and wildcards as Windows users type them, pictures that replace older ones
// whole or not at all, keeping their security, and runs that end cleanly
// with the session.
#include "support/CommandRunner.h"
#include "support/GoldenImage.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch folder whose own name is not ASCII.
const std::string kScratchStem = u8"draw3d-\u00e9t\u00e9";

fs::path pathIn(const ScratchFolder& scratch, const std::string& utf8Name)
{
    return fs::u8path(scratch.path(utf8Name));
}

std::string readText(const std::string& path)
{
    const std::vector<unsigned char> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The command's hidden window that hears of the end of the session, once it has made it.
HWND sessionWindowOf(const RunningCommand& command)
{
    // Carries the wanted process in and the window out through EnumWindows' single LPARAM, since a
    // lambda used as a system callback cannot capture.
    struct Search {
        DWORD process;
        HWND found;
    } search{command.processId(), nullptr};
    // The window appears some time after the process starts, so the search repeats: 500 tries, 10
    // ms apart, about five seconds. Null is returned when none turned up, which the caller must
    // check.
    for (int tries = 0; tries < 500 && search.found == nullptr; ++tries) {
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
                auto* wanted = reinterpret_cast<Search*>(parameter);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                // The system gives the thread windows of its own (for input methods) too.
                wchar_t name[64] = L"";
                GetClassNameW(window, name, 64);
                // Both tests are needed: the class name alone would also match another draw3d run
                // going on at the same time. Returning FALSE ends the enumeration.
                if (owner == wanted->process && std::wstring(name) == L"draw3d end of session") {
                    wanted->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            Sleep(10);
        }
    }
    return search.found;
}

// A closed outline of five points, the last repeating the first.
const std::string kSquare = "0 0\n100 0\n100 100\n0 100\n0 0\n";
// Eight bytes, the length the tests cut from the front of a picture. The hex escape \x89 ends at
// the P because P is not a hex digit.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

TEST(CommandOnWindows, TheDemoIsTheReviewedPictureUnderANameInAnyScript)
{
    ScratchFolder scratch(kScratchStem);
    // The renderer's own pixels, as the reviewed picture has them.
    const CommandResult result = runDraw3d(
        {"demo", "--width", "320", "--supersample", "1", "-o", u8"\u82b1-\u00fc.png"}, scratch.folder());
    // ASSERT rather than EXPECT: without a successful run there is no picture to read below.
    ASSERT_EQ(result.status, 0) << result.err;
    // The whole listing is compared, so a leftover temporary file or a misspelt name fails here as
    // well.
    EXPECT_EQ(scratch.names(), std::vector<std::string>{u8"\u82b1-\u00fc.png"});
    EXPECT_TRUE(matchesGolden(readPngForTest(scratch.path(u8"\u82b1-\u00fc.png")), "command_demo"));
}

TEST(CommandOnWindows, ADesignNamedInAnyScriptGivesThePictureBesideIt)
{
    ScratchFolder scratch(kScratchStem);
    scratch.write(u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.txt", kSquare);
    // No -o is given, so the picture takes the design's folder and stem, with .png for .txt.
    const CommandResult result = runDraw3d(
        {"render", u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.txt", "--size", "40x40"}, scratch.folder());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.png",
                                                         u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.txt"}));
    EXPECT_EQ(readText(scratch.path(u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.png")).substr(0, 8),
              kPngSignature);
}

TEST(CommandOnWindows, APictureReplacesTheOlderOneWholeOrNotAtAll)
{
    ScratchFolder scratch(kScratchStem);
    scratch.write("square.txt", kSquare);
    // The extension promises a format that the content does not have, so reading fails after the
    // arguments have been accepted.
    scratch.write("broken.pes", "not a design");
    scratch.write("out.png", "an older picture");

    // A design that cannot be read leaves the older picture and no temporary file.
    CommandResult result = runDraw3d({"render", "broken.pes", "-o", "out.png"}, scratch.folder());
    EXPECT_EQ(result.status, 1);
    // Compared inside EXPECT_TRUE, so a failure does not print the bytes of a picture.
    EXPECT_TRUE(readText(scratch.path("out.png")) == "an older picture");
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"broken.pes", "out.png", "square.txt"}));

    // A good one replaces it.
    result = runDraw3d({"render", "square.txt", "-o", "out.png", "--size", "32x32"}, scratch.folder());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(scratch.path("out.png")).substr(0, 8), kPngSignature);
    // The same three names as before: the new picture took the old one's place and nothing was
    // left beside it.
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"broken.pes", "out.png", "square.txt"}));

    // A folder that is not there is named as the system names it.
    result = runDraw3d({"render", "square.txt", "-o", "no such/out.png"}, scratch.folder());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot create a file in the folder"), std::string::npos) << result.err;
}

namespace {

// Every file under the folder, as relative paths with '/' between folders, sorted.
std::vector<std::string> filesUnder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Relative names with '/' let the expected lists be written once, such as "in
            // dir/same.png", wherever the scratch folder lies. Folders themselves are not listed,
            // and names starting with a dot are.
            names.push_back(entry.path().lexically_relative(folder).generic_u8string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The scratch folder as an absolute path with its drive letter, and in the long-path (\\?\) form.
std::string withDrive(const ScratchFolder& scratch)
{
    return fs::absolute(fs::u8path(scratch.folder())).u8string();
}

std::string longForm(const ScratchFolder& scratch)
{
    return "\\\\?\\" + withDrive(scratch);
}

}  // namespace

// The designs every case starts from: stitch text, some under names whose
// extensions say other formats (read as text under --format txt).
TEST(CommandOnWindows, PathsAndWildcardsAsWindowsUsersTypeThem)
{
    // Chosen to collide: one name in two folders, one stem with three extensions, and two names
    // differing only in case. The dotted file is there for a wildcard to pass over.
    const std::vector<std::string> fixture = {"in dir/same.txt", "in dir/same.dst", "in dir/same.pes",
                                              "in dir/two.txt",  "in dir/.hidden.txt", "other/same.txt",
                                              "a/Star.txt",      "b/star.TXT"};
    struct Case {
        const char* what;
        std::vector<std::string> arguments;  // "@" stands for the scratch folder with its drive, "@@" in long form
        // In these cases 2 goes with a command line refused before drawing, and 1 with inputs that
        // are missing or match nothing, even when other designs were drawn.
        int status;
        // An empty list is a check too: the case must leave no picture anywhere under the scratch
        // folder.
        std::vector<std::string> pictures;  // every PNG afterwards
        std::string message;                // in standard error, when not empty
    };
    // The expected names follow the clashes. Alone, in dir\same.txt gives same.png. With
    // other\same.txt going to the same folder, the two become in dir-same.txt.png and
    // other-same.txt.png. With same.dst and same.pes from one folder the extension is enough:
    // same.dst.png and same.pes.png. One file given twice gets the same name both times, so it is
    // refused.
    const std::vector<Case> cases = {
        {"backslashes, one name in two folders",
         {"render", "in dir\\same.txt", "other\\same.txt", "-o", "q3"},
         0,
         {"q3/in dir-same.txt.png", "q3/other-same.txt.png"},
         ""},
        {"backslashes, one stem with two extensions (the batch that ran away)",
         {"render", "in dir\\same.dst", "in dir\\same.pes", "--format", "txt", "-o", "q3"},
         0,
         {"q3/same.dst.png", "q3/same.pes.png"},
         ""},
        {"mixed separators, one name in two folders, beside the inputs",
         {"render", "in dir/same.txt", "other\\same.txt"},
         0,
         {"in dir/same.png", "other/same.png"},
         ""},
        {"names differing in case only clash",
         {"render", "a\\Star.txt", "b/star.TXT", "-o", "out"},
         0,
         {"out/a-Star.txt.png", "out/b-star.TXT.png"},
         ""},
        {"a trailing backslash on -o names a folder",
         {"render", "in dir\\same.txt", "-o", "o1\\"},
         0,
         {"o1/same.png"},
         ""},
        {"a picture's name without an extension is refused, named with its separators",
         {"render", "in dir\\same.txt", "-o", "@\\o5\\same"},
         2,
         {},
         "\\o5\\same: name the picture .png (or give --format), or end a new folder's name in /"},
        {"one file given twice is refused, named with its separators",
         {"render", "in dir\\same.txt", "in dir\\same.txt", "-o", "o4\\"},
         2,
         {},
         "would both be drawn to o4\\in dir-same.txt.png"},
        {"drive letters, absolute and relative to the drive's folder",
         {"render", "@\\in dir\\same.txt", "C:other\\same.txt", "-o", "@\\d1\\"},
         0,
         {"d1/in dir-same.txt.png", "d1/other-same.txt.png"},
         ""},
        {"long-form paths",
         {"render", "@@\\in dir\\same.txt", "@@\\other\\same.txt", "-o", "@@\\u1"},
         0,
         {"u1/in dir-same.txt.png", "u1/other-same.txt.png"},
         ""},
        {"a missing long-form input is named as typed",
         {"render", "@@\\nowhere\\same.txt", "-o", "x.png"},
         1,
         {},
         "\\nowhere\\same.txt: cannot open: No such file or directory"},
        {"a wildcard matching several, sorted, hidden names left out",
         {"render", "in dir\\*.txt", "-o", "w\\"},
         0,
         {"w/same.png", "w/two.png"},
         "2 of 2 designs rendered"},
        {"a wildcard matching one, case aside",
         {"render", "in dir\\T?O.*", "-o", "one.png"},
         0,
         {"one.png"},
         ""},
        {"a wildcard matching nothing is named, the others go on",
         {"render", "in dir\\*.u01", "in dir\\two.txt", "-o", "n"},
         1,
         {"n/two.png"},
         "in dir\\*.u01: no file matches"},
        {"only wildcards matching nothing",
         {"info", "nowhere\\*.pes"},
         1,
         {},
         "nowhere\\*.pes: no file matches"},
        {"a quoted name with spaces and no wildcard is taken as it is",
         {"render", "in dir\\two.txt"},
         0,
         {"in dir/two.png"},
         ""},
        {"convert takes the one file a wildcard matches",
         {"convert", "in dir\\tw*", "copy.txt"},
         0,
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so pictures from an earlier case cannot be counted in this
        // one.
        ScratchFolder scratch(kScratchStem);
        for (const std::string& name : fixture) {
            // Opening a file for writing does not create its folders, so they are made first.
            fs::create_directories(pathIn(scratch, name).parent_path());
            scratch.write(name, kSquare);
        }
        std::vector<std::string> arguments;
        for (std::string argument : c.arguments) {
            // The longer mark is tested first, because "@@" also begins with "@". The rest is
            // appended as it stands: "@\o5\same" becomes the scratch folder's path followed by
            // \o5\same.
            if (argument.rfind("@@", 0) == 0) {
                argument = longForm(scratch) + argument.substr(2);
            } else if (argument.rfind("@", 0) == 0) {
                argument = withDrive(scratch) + argument.substr(1);
            }
            arguments.push_back(argument);
        }
        arguments.insert(arguments.end(), {"--size", "24x24"});
        // Only render is run with --size; for info and convert the two words just added are taken
        // off again.
        if (c.arguments[0] != "render") {
            arguments.resize(arguments.size() - 2);
        }
        const CommandResult result = runDraw3d(arguments, scratch.folder());
        EXPECT_EQ(result.status, c.status) << result.err;
        std::vector<std::string> pictures;
        for (const std::string& name : filesUnder(fs::u8path(scratch.folder()))) {
            // The length is tested first because size() - 4 would wrap around for a shorter name
            // and make compare throw.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
                pictures.push_back(name);
            }
        }
        EXPECT_EQ(pictures, c.pictures) << result.err;
        // The message may stand anywhere in the error text, so the cases need not spell out the
        // scratch folder's path, which changes with each run.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Looks for a backslash directly followed by a slash, as joining "o4\" and a file name
        // with '/' would give.
        EXPECT_EQ(result.err.find("\\/"), std::string::npos) << "separators mixed: " << result.err;
    }
}

TEST(CommandOnWindows, AReplacedPictureKeepsTheOlderFilesSecurityAndAttributes)
{
    ScratchFolder scratch(kScratchStem);
    scratch.write("square.txt", kSquare);
    scratch.write("out.png", "an older picture");
    const fs::path older = pathIn(scratch, "out.png");
    // Only the owner and the administrators may touch it, inherited rights cut off.
    PSECURITY_DESCRIPTOR wanted = nullptr;
    // A protected list (P) takes nothing from the folder: full access for the owner, read access
    // for administrators. A new file given only the folder's inherited rights would therefore show
    // a different list afterwards.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)(A;;FR;;;BA)", SDDL_REVISION_1,
                                                                     &wanted, nullptr));
    ASSERT_TRUE(SetFileSecurityW(older.c_str(), DACL_SECURITY_INFORMATION, wanted));
    // The conversion allocated the descriptor with LocalAlloc; SetFileSecurityW has already
    // applied it to the file.
    LocalFree(wanted);
    // A read-only file refuses an ordinary open for writing, so the command has to replace it
    // another way and still carry both attributes over.
    ASSERT_TRUE(SetFileAttributesW(older.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    // Gives a file's access list as text, so that two lists can be compared and printed with ==.
    const auto accessOf = [](const fs::path& path) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        PACL access = nullptr;
        // The list returned in access lies inside the descriptor, so freeing the descriptor below
        // releases both.
        if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &access,
                                  nullptr, &descriptor) != ERROR_SUCCESS) {
            return std::wstring(L"unreadable");
        }
        wchar_t* text = nullptr;
        ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr);
        std::wstring shown = text != nullptr ? text : L"none";
        LocalFree(text);
        LocalFree(descriptor);
        return shown;
    };
    // Read back from the file instead of reusing the literal above, since the system may write the
    // same rights in another form.
    const std::wstring before = accessOf(older);

    const CommandResult result =
        runDraw3d({"render", "square.txt", "-o", "out.png", "--size", "32x32"}, scratch.folder());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(scratch.path("out.png")).substr(0, 8), kPngSignature);
    // Only these two bits are compared; others, such as the archive bit, may differ on a newly
    // written file.
    EXPECT_EQ(GetFileAttributesW(older.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(accessOf(older), before);
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"out.png", "square.txt"}));
    // Clears the read-only attribute so that the scratch folder's destructor can delete the file.
    SetFileAttributesW(older.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Log-off and shutdown reach the command through its hidden window: the run
// ends as Ctrl+C ends it, the pictures written stay and no temporary file is left.
TEST(CommandOnWindows, TheEndOfTheSessionEndsABatchLeavingNoTemporaryFile)
{
    ScratchFolder scratch(kScratchStem);
    // Eighty designs at 800x800 on three jobs are meant to keep the batch busy long enough for the
    // message to arrive in the middle of it.
    std::vector<std::string> arguments = {"render", "-j", "3", "--size", "800x800", "-o", "out"};
    for (int i = 0; i < 80; ++i) {
        const std::string name = "d" + std::to_string(i) + ".txt";
        // The second point moves with i, from 50 to 129, so each design differs from the others.
        scratch.write(name, "0 0\n" + std::to_string(50 + i) + " 90\n90 0\n0 90\n");
        arguments.push_back(name);
    }
    // Held as a RunningCommand because the test must act while it runs; runDraw3d would return
    // only after the end. If an assertion below leaves the test early, the destructor stops the
    // process.
    RunningCommand command(arguments, scratch.folder());
    const HWND window = sessionWindowOf(command);
    ASSERT_NE(window, nullptr);
    // Counts finished pictures only: names beginning with a dot are the temporary files. Until the
    // command has made the out folder the iteration is empty and the count is 0.
    const auto pictures = [&scratch] {
        std::size_t count = 0;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(pathIn(scratch, "out"), ignored)) {
            const std::string name = entry.path().filename().u8string();
            count += name[0] != '.' && entry.path().extension() == ".png" ? 1 : 0;
        }
        return count;
    };
    // Waits up to about 30 seconds for two pictures, so that the session ends with some work done
    // and some still to do. Running out of tries is not a failure in itself; the checks at the end
    // decide.
    for (int tries = 0; tries < 3000 && pictures() < 2; ++tries) {
        Sleep(10);
    }
    // SendMessageW blocks until the window has answered, so the question is settled before the end
    // of the session is announced.
    EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    // The command ends while it handles the message: no answer comes.
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
    const CommandResult result = command.wait();
    // Shows that the command ended by itself: had wait() been forced to kill it, the status would
    // be -1.
    EXPECT_EQ(result.status, 129) << result.err;
    for (const std::string& name : filesUnder(fs::u8path(scratch.folder()))) {
        // With a start of 0, rfind matches only at the front, so 0 means a dotted name directly
        // inside out.
        EXPECT_NE(name.rfind("out/.", 0), 0u) << "a temporary file is left: " << name;
    }
    // The two bounds belong together: at least one picture survived the end, and fewer than all 80
    // were made, so the message did cut the batch short.
    EXPECT_GE(pictures(), 1u);
    EXPECT_LT(pictures(), 80u) << "the batch was still running";
}
