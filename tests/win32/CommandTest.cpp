// draw3d.exe under Windows: names in any script through the wide API, paths
// and wildcards as Windows users type them, pictures that replace older ones
// whole or not at all, keeping their security, and runs that end cleanly
// with the session.
#include "support/GoldenImage.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh folder whose own name is not ASCII, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        static int count = 0;
        path_ = fs::temp_directory_path() /
                fs::u8path(u8"draw3d-\u00e9t\u00e9-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(count++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    fs::path path(const std::string& utf8Name) const { return path_ / fs::u8path(utf8Name); }
    const fs::path& folder() const { return path_; }

    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
            names.push_back(entry.path().filename().u8string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An argument as the C runtime's parser reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

struct Result {
    DWORD status;
    std::string err;
};

// The command started in the folder with UTF-8 arguments, as a Windows
// program would start it: through the wide command line.
class StartedCommand {
public:
    StartedCommand(const std::vector<std::string>& arguments, const ScratchFolder& scratch)
        : errPath_(fs::temp_directory_path() /
                   ("draw3d-err-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count_++)))
    {
        std::wstring commandLine = quoted(fs::u8path(DRAW3D_COMMAND).wstring());
        for (const std::string& argument : arguments) {
            commandLine += L" " + quoted(fs::u8path(argument).wstring());
        }
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        err_ = CreateFileW(errPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = err_;
        startup.hStdError = err_;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            scratch.folder().c_str(), &startup, &process_)) {
            CloseHandle(err_);
            throw std::runtime_error("cannot start the command");
        }
    }
    StartedCommand(const StartedCommand&) = delete;
    StartedCommand& operator=(const StartedCommand&) = delete;
    ~StartedCommand()
    {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
        CloseHandle(err_);
        std::error_code ignored;
        fs::remove(errPath_, ignored);
    }

    // The command's hidden window that hears of the end of the session, once it has made it.
    HWND sessionWindow() const
    {
        struct Search {
            DWORD process;
            HWND found;
        } search{process_.dwProcessId, nullptr};
        for (int tries = 0; tries < 500 && search.found == nullptr; ++tries) {
            EnumWindows(
                [](HWND window, LPARAM parameter) -> BOOL {
                    auto* wanted = reinterpret_cast<Search*>(parameter);
                    DWORD owner = 0;
                    GetWindowThreadProcessId(window, &owner);
                    // The system gives the thread windows of its own (for input methods) too.
                    wchar_t name[64] = L"";
                    GetClassNameW(window, name, 64);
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

    Result wait()
    {
        WaitForSingleObject(process_.hProcess, 60000);
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        CloseHandle(err_);
        err_ = INVALID_HANDLE_VALUE;
        return Result{status, readFile(errPath_)};
    }

private:
    static inline int count_ = 0;
    fs::path errPath_;
    HANDLE err_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process_{};
};

Result runDraw3d(const std::vector<std::string>& arguments, const ScratchFolder& scratch)
{
    StartedCommand command(arguments, scratch);
    return command.wait();
}

const std::string kSquare = "0 0\n100 0\n100 100\n0 100\n0 0\n";
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

TEST(CommandOnWindows, TheDemoIsTheReviewedPictureUnderANameInAnyScript)
{
    ScratchFolder scratch;
    // The renderer's own pixels, as the reviewed picture has them.
    const Result result =
        runDraw3d({"demo", "--width", "320", "--supersample", "1", "-o", u8"\u82b1-\u00fc.png"}, scratch);
    ASSERT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(scratch.names(), std::vector<std::string>{u8"\u82b1-\u00fc.png"});
    EXPECT_TRUE(matchesGolden(readPngForTest(scratch.path(u8"\u82b1-\u00fc.png").u8string()), "command_demo"));
}

TEST(CommandOnWindows, ADesignNamedInAnyScriptGivesThePictureBesideIt)
{
    ScratchFolder scratch;
    writeFile(scratch.path(u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.txt"), kSquare);
    const Result result = runDraw3d({"render", u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.txt", "--size",
                                     "40x40"},
                                    scratch);
    ASSERT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.png",
                                                         u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.txt"}));
    EXPECT_EQ(readFile(scratch.path(u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.png")).substr(0, 8),
              kPngSignature);
}

TEST(CommandOnWindows, APictureReplacesTheOlderOneWholeOrNotAtAll)
{
    ScratchFolder scratch;
    writeFile(scratch.path("square.txt"), kSquare);
    writeFile(scratch.path("broken.pes"), "not a design");
    writeFile(scratch.path("out.png"), "an older picture");

    // A design that cannot be read leaves the older picture and no temporary file.
    Result result = runDraw3d({"render", "broken.pes", "-o", "out.png"}, scratch);
    EXPECT_EQ(result.status, 1u);
    EXPECT_TRUE(readFile(scratch.path("out.png")) == "an older picture");
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"broken.pes", "out.png", "square.txt"}));

    // A good one replaces it.
    result = runDraw3d({"render", "square.txt", "-o", "out.png", "--size", "32x32"}, scratch);
    ASSERT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(readFile(scratch.path("out.png")).substr(0, 8), kPngSignature);
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"broken.pes", "out.png", "square.txt"}));

    // A folder that is not there is named as the system names it.
    result = runDraw3d({"render", "square.txt", "-o", "no such/out.png"}, scratch);
    EXPECT_EQ(result.status, 1u);
    EXPECT_NE(result.err.find("cannot create a file in the folder"), std::string::npos) << result.err;
}

namespace {

// Every file under the folder, as relative paths with '/' between folders, sorted.
std::vector<std::string> filesUnder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().lexically_relative(folder).generic_u8string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The scratch folder as an absolute path with its drive letter, and in the long-path (\\?\) form.
std::string withDrive(const ScratchFolder& scratch)
{
    return fs::absolute(scratch.folder()).u8string();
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
    const std::vector<std::string> fixture = {"in dir/same.txt", "in dir/same.dst", "in dir/same.pes",
                                              "in dir/two.txt",  "in dir/.hidden.txt", "other/same.txt",
                                              "a/Star.txt",      "b/star.TXT"};
    struct Case {
        const char* what;
        std::vector<std::string> arguments;  // "@" stands for the scratch folder with its drive, "@@" in long form
        DWORD status;
        std::vector<std::string> pictures;  // every PNG afterwards
        std::string message;                // in standard error, when not empty
    };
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
        ScratchFolder scratch;
        for (const std::string& name : fixture) {
            fs::create_directories(scratch.path(name).parent_path());
            writeFile(scratch.path(name), kSquare);
        }
        std::vector<std::string> arguments;
        for (std::string argument : c.arguments) {
            if (argument.rfind("@@", 0) == 0) {
                argument = longForm(scratch) + argument.substr(2);
            } else if (argument.rfind("@", 0) == 0) {
                argument = withDrive(scratch) + argument.substr(1);
            }
            arguments.push_back(argument);
        }
        arguments.insert(arguments.end(), {"--size", "24x24"});
        if (c.arguments[0] != "render") {
            arguments.resize(arguments.size() - 2);
        }
        const Result result = runDraw3d(arguments, scratch);
        EXPECT_EQ(result.status, c.status) << result.err;
        std::vector<std::string> pictures;
        for (const std::string& name : filesUnder(scratch.folder())) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
                pictures.push_back(name);
            }
        }
        EXPECT_EQ(pictures, c.pictures) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("\\/"), std::string::npos) << "separators mixed: " << result.err;
    }
}

TEST(CommandOnWindows, AReplacedPictureKeepsTheOlderFilesSecurityAndAttributes)
{
    ScratchFolder scratch;
    writeFile(scratch.path("square.txt"), kSquare);
    const fs::path older = scratch.path("out.png");
    writeFile(older, "an older picture");
    // Only the owner and the administrators may touch it, inherited rights cut off.
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)(A;;FR;;;BA)", SDDL_REVISION_1,
                                                                     &wanted, nullptr));
    ASSERT_TRUE(SetFileSecurityW(older.c_str(), DACL_SECURITY_INFORMATION, wanted));
    LocalFree(wanted);
    ASSERT_TRUE(SetFileAttributesW(older.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    const auto accessOf = [](const fs::path& path) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        PACL access = nullptr;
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
    const std::wstring before = accessOf(older);

    const Result result = runDraw3d({"render", "square.txt", "-o", "out.png", "--size", "32x32"}, scratch);
    ASSERT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(readFile(older).substr(0, 8), kPngSignature);
    EXPECT_EQ(GetFileAttributesW(older.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(accessOf(older), before);
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"out.png", "square.txt"}));
    SetFileAttributesW(older.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Log-off and shutdown reach the command through its hidden window: the run
// ends as Ctrl+C ends it, the pictures written stay and no temporary file is left.
TEST(CommandOnWindows, TheEndOfTheSessionEndsABatchLeavingNoTemporaryFile)
{
    ScratchFolder scratch;
    std::vector<std::string> arguments = {"render", "-j", "3", "--size", "800x800", "-o", "out"};
    for (int i = 0; i < 80; ++i) {
        const std::string name = "d" + std::to_string(i) + ".txt";
        writeFile(scratch.path(name), "0 0\n" + std::to_string(50 + i) + " 90\n90 0\n0 90\n");
        arguments.push_back(name);
    }
    StartedCommand command(arguments, scratch);
    const HWND window = command.sessionWindow();
    ASSERT_NE(window, nullptr);
    const auto pictures = [&scratch] {
        std::size_t count = 0;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path("out"), ignored)) {
            const std::string name = entry.path().filename().u8string();
            count += name[0] != '.' && entry.path().extension() == ".png" ? 1 : 0;
        }
        return count;
    };
    for (int tries = 0; tries < 3000 && pictures() < 2; ++tries) {
        Sleep(10);
    }
    EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    // The command ends while it handles the message: no answer comes.
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
    const Result result = command.wait();
    EXPECT_EQ(result.status, 129u) << result.err;
    for (const std::string& name : filesUnder(scratch.folder())) {
        EXPECT_NE(name.rfind("out/.", 0), 0u) << "a temporary file is left: " << name;
    }
    EXPECT_GE(pictures(), 1u);
    EXPECT_LT(pictures(), 80u) << "the batch was still running";
}
