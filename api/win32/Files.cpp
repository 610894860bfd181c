// The file system on Windows: paths in UTF-8 through the wide API, pictures
// written to a temporary file beside the target and moved into its place.
#include "api/Files.h"

#include "api/Paths.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace {

std::wstring wide(const std::string& path)
{
    if (path.empty()) {
        return std::wstring();
    }
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                           nullptr, 0);
    if (length < 1) {
        throw FileError("the name is not UTF-8");
    }
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), text.data(),
                        length);
    return text;
}

std::string utf8(const wchar_t* text, int length)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    }
    return out;
}

// The cause of an error in the words the command uses on every system, so
// that its messages read alike wherever it runs; the system's own sentence,
// without its closing full stop, for the rarer ones.
std::string describe(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_DIRECTORY:
        return "Not a directory";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "File exists";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_FILENAME_EXCED_RANGE:
        return "File name too long";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "Cannot allocate memory";
    case ERROR_WRITE_PROTECT:
        return "Read-only file system";
    default:
        break;
    }
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string sentence = length > 0 ? utf8(text, static_cast<int>(length)) : "error " + std::to_string(error);
    LocalFree(text);
    while (!sentence.empty() && (sentence.back() == '\n' || sentence.back() == '\r' || sentence.back() == '.' ||
                                 sentence.back() == ' ')) {
        sentence.pop_back();
    }
    if (!sentence.empty() && sentence[0] >= 'A' && sentence[0] <= 'Z') {
        sentence[0] = static_cast<char>(sentence[0] - 'A' + 'a');
    }
    return sentence;
}

FileError systemError(const char* what, DWORD error = GetLastError())
{
    return FileError(std::string(what) + ": " + describe(error));
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Closes now, reporting whether the system took every byte.
    bool close()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

DWORD attributesOf(const std::string& path)
{
    try {
        return GetFileAttributesW(wide(path).c_str());
    } catch (const FileError&) {
        return INVALID_FILE_ATTRIBUTES;
    }
}

// A name for a temporary file no other writer in this or another process uses.
std::wstring temporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = directoryPart(path);
    const std::string name = path.substr(folder.size());
    const std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + "-" +
                               std::to_string(GetTickCount64());
    return wide(folder + "." + name + "." + unique + ".tmp");
}

// The temporary files of unfinished writes, removed when the process is interrupted.
std::mutex temporariesMutex;
std::set<std::wstring> temporaries;

class Temporary {
public:
    explicit Temporary(std::wstring name) : name_(std::move(name))
    {
        const std::lock_guard<std::mutex> lock(temporariesMutex);
        temporaries.insert(name_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary()
    {
        const std::lock_guard<std::mutex> lock(temporariesMutex);
        temporaries.erase(name_);
    }
    const std::wstring& name() const { return name_; }

private:
    std::wstring name_;
};

BOOL WINAPI removeTemporariesAndExit(DWORD event)
{
    {
        const std::lock_guard<std::mutex> lock(temporariesMutex);
        for (const std::wstring& name : temporaries) {
            DeleteFileW(name.c_str());
        }
    }
    // As a shell reports a process ended by the interrupt or the hang-up.
    ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 128 + 2 : 128 + 1);
}

FileError tooLarge(const std::string& size)
{
    return FileError("is " + size + " bytes, too large for a design (at most " + withThousands(kMaxInputBytes) +
                     " bytes)");
}

bool writeAll(HANDLE file, const std::vector<unsigned char>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t left = bytes.size() - written;
        const DWORD part = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD put = 0;
        if (!WriteFile(file, bytes.data() + written, part, &put, nullptr) || put == 0) {
            return false;
        }
        written += put;
    }
    return true;
}

std::vector<unsigned char> readAll(HANDLE file)
{
    const DWORD type = GetFileType(file);
    DWORD mode = 0;
    const bool terminal = type == FILE_TYPE_CHAR && GetConsoleMode(file, &mode);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE && !terminal) {
        throw FileError("is a device, not a design file");
    }
    std::vector<unsigned char> bytes;
    if (type == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size)) {
            throw systemError("cannot read");
        }
        if (static_cast<unsigned long long>(size.QuadPart) > kMaxInputBytes) {
            throw tooLarge(withThousands(static_cast<unsigned long long>(size.QuadPart)));
        }
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    unsigned char chunk[65536];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) {
                return bytes;
            }
            throw systemError("cannot read", error);
        }
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() + got > kMaxInputBytes) {
            throw tooLarge("more than " + withThousands(kMaxInputBytes));
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// Where a symbolic link leads, followed to its end; the path itself otherwise.
std::string followLinks(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    Handle file(CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        throw systemError("cannot read the link");
    }
    wchar_t target[32768];
    const DWORD length = GetFinalPathNameByHandleW(file.get(), target, 32768, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= 32768) {
        throw systemError("cannot read the link");
    }
    return utf8(target, static_cast<int>(length));
}

void replaceFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const std::wstring target = wide(path);
    const Temporary temporary(temporaryName(path));
    Handle file(CreateFileW(temporary.name().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file.valid()) {
        throw systemError("cannot create a file in the folder");
    }
    bool ok = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    ok = file.close() && ok;
    if (ok && MoveFileExW(temporary.name().c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return;
    }
    error = error != ERROR_SUCCESS ? error : GetLastError();
    DeleteFileW(temporary.name().c_str());
    throw systemError("cannot write", error);
}

void writeDirectly(const std::string& path, const std::vector<unsigned char>& bytes)
{
    Handle file(CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        throw systemError("cannot open");
    }
    if (!writeAll(file.get(), bytes)) {
        throw systemError("cannot write");
    }
}

}  // namespace

std::vector<unsigned char> readInputFile(const std::string& path)
{
    if (isDirectory(path)) {
        throw FileError("is a folder, not a design file");
    }
    Handle file(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        throw systemError("cannot open");
    }
    return readAll(file.get());
}

std::vector<unsigned char> readStandardInput()
{
    return readAll(GetStdHandle(STD_INPUT_HANDLE));
}

void writeStandardOutput(const std::vector<unsigned char>& bytes)
{
    if (!writeAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes)) {
        throw systemError("cannot write");
    }
}

void writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const std::string target = followLinks(path);
    const DWORD attributes = attributesOf(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            throw systemError("cannot write", error);
        }
        replaceFile(target, bytes);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileError("is a folder");
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        writeDirectly(target, bytes);
    } else {
        replaceFile(target, bytes);
    }
}

void writeOutputFileInPlace(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const DWORD attributes = attributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileError("is a folder");
    }
    const std::wstring name = wide(path);
    Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        throw systemError("cannot write");
    }
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    bool ok = SetEndOfFile(file.get()) && writeAll(file.get(), bytes);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (!ok) {
        SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
        SetEndOfFile(file.get());
    }
    if (!file.close() && ok) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        if (!existed) {
            DeleteFileW(name.c_str());
        }
        throw systemError("cannot write", error);
    }
}

void checkOutputFolder(const std::string& path)
{
    const std::string target = followLinks(path);
    const std::string folder = directoryPart(target);
    const std::string name = folder.empty() ? "." : folder;
    const DWORD attributes = attributesOf(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        throw systemError("cannot create a file in the folder");
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw systemError("cannot create a file in the folder", ERROR_DIRECTORY);
    }
    // Whether a file can be made there is known only by making one.
    Handle probe(CreateFileW(temporaryName(target).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!probe.valid()) {
        throw systemError("cannot create a file in the folder");
    }
}

void removeTemporaryFilesOnInterrupt()
{
    SetConsoleCtrlHandler(removeTemporariesAndExit, TRUE);
}

bool sameFile(const std::string& a, const std::string& b)
{
    const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        try {
            Handle file(CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0;
        } catch (const FileError&) {
            return false;
        }
    };
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return identity(a, first) && identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::string resolvedFolder(const std::string& folder)
{
    try {
        Handle file(CreateFileW(wide(folder.empty() ? "." : folder).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        wchar_t resolved[32768];
        const DWORD length =
            file.valid() ? GetFinalPathNameByHandleW(file.get(), resolved, 32768, FILE_NAME_NORMALIZED) : 0;
        return length > 0 && length < 32768 ? utf8(resolved, static_cast<int>(length)) : folder;
    } catch (const FileError&) {
        return folder;
    }
}

bool isDirectory(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isRegularFile(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool standardOutputIsTerminal()
{
    DWORD mode = 0;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return GetFileType(output) == FILE_TYPE_CHAR && GetConsoleMode(output, &mode);
}

void makeDirectory(const std::string& path)
{
    if (!CreateDirectoryW(wide(path).c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (!(error == ERROR_ALREADY_EXISTS && isDirectory(path))) {
            throw systemError("cannot make the folder", error);
        }
    }
}
