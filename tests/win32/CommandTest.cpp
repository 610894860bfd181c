// draw3d.exe under Windows: names in any script through the wide API, and
// pictures that replace older ones whole or not at all.
#include "support/GoldenImage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh folder whose own name is not ASCII, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        static int count = 0;
        // The process id keeps test programs running side by side apart, and the counter separates
        // the folders within one process. u8path reads the bytes as UTF-8, where a path made from
        // a narrow string would go through the system's code page.
        path_ = fs::temp_directory_path() /
                fs::u8path(u8"draw3d-\u00e9t\u00e9-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(count++));
        // Process ids are reused, so a folder left by an earlier run may already carry this name;
        // its files would show up in names().
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    fs::path path(const std::string& utf8Name) const { return path_ / fs::u8path(utf8Name); }
    const fs::path& folder() const { return path_; }

    // Lists whatever lies in the folder, so comparing with the exact list also shows that no
    // temporary file was left behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
            names.push_back(entry.path().filename().u8string());
        }
        // Directory iteration has no fixed order, so the names are sorted by their bytes to match
        // the lists in the tests.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

// Binary mode keeps line ends as they are given. The stream closes on return, so the bytes are on
// file before the command starts.
void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Wraps the argument so that blanks do not split it, and puts a backslash before an inner quote:
// a"b becomes "a\"b".
std::wstring quoted(const std::wstring& argument)
{
    std::wstring out = L"\"";
    for (wchar_t c : argument) {
        if (c == L'"') {
            out += L'\\';
        }
        out += c;
    }
    return out + L"\"";
}

// err holds what the command wrote to standard output as well as to standard error, since both go
// to the same file.
struct Result {
    DWORD status;
    std::string err;
};

// Runs the command in the folder with UTF-8 arguments, as a Windows program
// would start it: through the wide command line.
Result runDraw3d(const std::vector<std::string>& arguments, const ScratchFolder& scratch)
{
    std::wstring commandLine = quoted(fs::u8path(DRAW3D_COMMAND).wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + quoted(fs::u8path(argument).wstring());
    }
    // The handle must be inheritable, and CreateProcessW must be told to pass handles on, for the
    // child to write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The file lies outside the scratch folder, so it does not turn up in names().
    const fs::path errPath = fs::temp_directory_path() / ("draw3d-err-" + std::to_string(GetCurrentProcessId()));
    HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three standard handles set below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = err;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the modifiable buffer. The child
    // starts in the scratch folder, so a relative name such as out.png is resolved there.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        scratch.folder().c_str(), &startup, &process)) {
        CloseHandle(err);
        throw std::runtime_error("cannot start the command");
    }
    // The wait ends after 60 seconds at the latest. A command still running then has the status
    // STILL_ACTIVE, 259, which is neither the 0 nor the 1 the tests expect.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // This handle does not share deletion, so it has to be closed before the file can be removed
    // below.
    CloseHandle(err);
    Result result{status, readFile(errPath)};
    fs::remove(errPath);
    return result;
}

const std::string kSquare = "0 0\n100 0\n100 100\n0 100\n0 0\n";
// The eight bytes that open a PNG file, which is why the tests compare the first eight.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

TEST(CommandOnWindows, TheDemoIsTheReviewedPictureUnderANameInAnyScript)
{
    ScratchFolder scratch;
    const Result result = runDraw3d({"demo", "--width", "320", "-o", u8"\u82b1-\u00fc.png"}, scratch);
    ASSERT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(scratch.names(), std::vector<std::string>{u8"\u82b1-\u00fc.png"});
    EXPECT_TRUE(matchesGolden(readPngForTest(scratch.path(u8"\u82b1-\u00fc.png").u8string()), "command_demo"));
}

TEST(CommandOnWindows, ADesignNamedInAnyScriptGivesThePictureBesideIt)
{
    ScratchFolder scratch;
    writeFile(scratch.path(u8"\u00f1and\u00fa \u0434\u0438\u0437\u0430\u0439\u043d.txt"), kSquare);
    // No output name is given, so the command has to derive it from the design's, with .png in
    // place of .txt. The name mixes accented Latin letters, a blank and Cyrillic.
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
    // Compared as a bool, so a failure does not print the bytes of a picture.
    EXPECT_TRUE(readFile(scratch.path("out.png")) == "an older picture");
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"broken.pes", "out.png", "square.txt"}));

    // A good one replaces it.
    result = runDraw3d({"render", "square.txt", "-o", "out.png", "--size", "32x32"}, scratch);
    ASSERT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(readFile(scratch.path("out.png")).substr(0, 8), kPngSignature);
    // The same three names as before: the picture was replaced in place and nothing was left
    // beside it.
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"broken.pes", "out.png", "square.txt"}));

    // A folder that is not there is named as the system names it.
    result = runDraw3d({"render", "square.txt", "-o", "no such/out.png"}, scratch);
    // The missing folder is not created; the command fails with a message that speaks of the
    // folder.
    EXPECT_EQ(result.status, 1u);
    EXPECT_NE(result.err.find("cannot create a file in the folder"), std::string::npos) << result.err;
}
