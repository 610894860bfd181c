// The scratch folders and the runs of the command on Windows: paths through
// the wide API, the command started with CreateProcess on a wide command line.
#include "support/CommandRunner.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Takes the bytes as UTF-8 whatever the process's code page is; the plain fs::path constructor
// would read a narrow string in the ANSI code page here. Paths go back to strings through
// u8string(), the inverse.
fs::path pathOf(const std::string& utf8)
{
    return fs::u8path(utf8);
}

// Binary mode leaves line ends as the command wrote them. A file that cannot be opened reads as
// empty text, with no exception.
std::string readText(const fs::path& path)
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
        // Backslashes are special to the parser only before a quote, so the run is held back until
        // the next character is known. For a\"b the count is 1 at the quote: 1 * 2 + 1 = 3
        // backslashes go out, then the quote. Before any other character the run is copied
        // unchanged.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Owns one handle and closes it once, hence no copies. CreateFileW reports failure as
// INVALID_HANDLE_VALUE, other calls as null, so neither is closed.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

ScratchFolder::ScratchFolder(const std::string& stem)
{
    static unsigned count = 0;
    // The process id keeps test programs running side by side apart; the count separates folders
    // made within one tick.
    const fs::path folder = fs::temp_directory_path() / pathOf(stem + "-" + std::to_string(GetCurrentProcessId()) +
                                                               "-" + std::to_string(GetTickCount64()) + "-" +
                                                               std::to_string(count++));
    std::error_code error;
    // create_directories also returns false when the folder is already there, so an existing
    // folder is refused rather than shared.
    if (!fs::create_directories(folder, error)) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    folder_ = folder.u8string();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing; what cannot be removed stays behind.
    fs::remove_all(pathOf(folder_), ignored);
}

std::string ScratchFolder::write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    const std::string target = path(name);
    std::ofstream out(pathOf(target), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed through write(), so it is caught here too.
    if (!out) {
        throw std::runtime_error("cannot write " + target);
    }
    return target;
}

std::string ScratchFolder::write(const std::string& name, const std::string& text) const
{
    return write(name, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<std::string> ScratchFolder::names() const
{
    return namesIn(folder_);
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(pathOf(folder), error)) {
        names.push_back(entry.path().filename().u8string());
    }
    // The order of a directory listing is unspecified; sorting lets tests compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(pathOf(path), std::ios::binary);
    // Throws, so that a missing file is not taken for an empty one.
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(pathOf(path), error);
}

RunningCommand::RunningCommand(const std::vector<std::string>& arguments, const std::string& folder,
                               const CommandSetting& setting)
{
    // Refused before anything starts, so a test cannot run with its setting silently ignored.
    if (setting.inputThroughPipe || setting.zerosAfterInput > 0 || setting.outputToTerminal ||
        setting.fileSizeLimit >= 0 || setting.oneProcessOnly) {
        throw std::logic_error("a setting of the command's process that only POSIX systems give");
    }
    // The command's output goes to files outside the folder, so that listing
    // the folder shows only what the command wrote there.
    capture_.write("in", setting.input);
    // CreateProcessW gets no separate program name below, so the first quoted word of the line is
    // the program; the quotes hold a path with spaces together.
    std::wstring commandLine = quoted(pathOf(DRAW3D_COMMAND).wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + quoted(pathOf(argument).wstring());
    }
    // TRUE makes the three handles inheritable; together with the TRUE passed to CreateProcessW
    // this is what lets the command use them.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto open = [&](const char* name, DWORD access, DWORD disposition) {
        return CreateFileW(pathOf(capture_.path(name)).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const Handle in(open("in", GENERIC_READ, OPEN_EXISTING));
    const Handle out(open("out", GENERIC_WRITE, CREATE_ALWAYS));
    const Handle err(open("err", GENERIC_WRITE, CREATE_ALWAYS));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    // Wine, starting many processes at once while the whole suite runs,
    // now and then fails to start one that starts the next time.
    bool started = false;
    DWORD failure = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) {
            Sleep(200);
        }
        // CreateProcessW may write into the command line, so it needs the string's own modifiable
        // buffer. The folder becomes the current directory, against which relative names in the
        // arguments are resolved.
        started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 pathOf(folder).c_str(), &startup, &process) != 0;
        // Read at once, before another system call can replace the error code.
        failure = started ? 0 : GetLastError();
    }
    if (!started) {
        // Thrown from the constructor, so the destructor, which needs a valid process_, does not
        // run.
        throw std::runtime_error("cannot start the command (error " + std::to_string(failure) + ")");
    }
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    processId_ = process.dwProcessId;
}

RunningCommand::~RunningCommand()
{
    // A zero wait only asks whether the command still runs. TerminateProcess returns before the
    // process is gone, so the second wait makes sure its files are closed.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
}

CommandResult RunningCommand::wait()
{
    // Stays -1 when the command has not ended after 60 seconds and is killed here. Both output
    // files are read only after the process has ended, so they are complete.
    int status = -1;
    if (WaitForSingleObject(process_, 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        status = static_cast<int>(code);
    } else {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    return CommandResult{status, readText(pathOf(capture_.path("out"))), readText(pathOf(capture_.path("err")))};
}

CommandResult runDraw3d(const std::vector<std::string>& arguments, const std::string& folder,
                        const CommandSetting& setting)
{
    // The temporary lives until wait() has returned; its destructor then finds the process ended
    // and just closes the handle.
    return RunningCommand(arguments, folder, setting).wait();
}
