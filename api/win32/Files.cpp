// The file system on Windows: paths in UTF-8 through the wide API, pictures
// written to a temporary file beside the target and moved into its place.
#include "api/Files.h"

#include "api/Paths.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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

// The class of the hidden window that hears of the end of the session.
constexpr const wchar_t* kEndSessionWindowClass = L"draw3d end of session";

[[noreturn]] void removeTemporariesAndExit(UINT status)
{
    {
        const std::lock_guard<std::mutex> lock(temporariesMutex);
        for (const std::wstring& name : temporaries) {
            DeleteFileW(name.c_str());
        }
    }
    // At once, as _exit would: no library's detach code, which could wait
    // for a lock held by a thread that is stopped mid-write.
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status);
}

// As a shell reports a process ended by the interrupt or the hang-up.
constexpr UINT kInterruptStatus = 128 + 2;
constexpr UINT kHangUpStatus = 128 + 1;

BOOL WINAPI endOnConsoleEvent(DWORD event)
{
    removeTemporariesAndExit(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? kInterruptStatus : kHangUpStatus);
}

LRESULT CALLBACK endSessionProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYENDSESSION) {
        return TRUE;
    }
    if (message == WM_ENDSESSION && wParam) {
        removeTemporariesAndExit(kHangUpStatus);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A program that has loaded the graphics or window libraries (draw3d.dll
// draws on device contexts) hears of log-off and shutdown only through a
// top-level window: a hidden one, on a thread of its own.
void watchForEndOfSession()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = endSessionProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kEndSessionWindowClass;
    if (RegisterClassW(&windowClass) == 0 ||
        CreateWindowExW(0, kEndSessionWindowClass, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                        windowClass.hInstance, nullptr) == nullptr) {
        return;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
}

// Upper case as file names are compared: the same in every language (no
// Turkish dotted I), one character for one.
std::wstring folded(const std::wstring& name)
{
    std::wstring upper(name.size(), L'\0');
    if (name.empty() || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(),
                                      static_cast<int>(name.size()), upper.data(), static_cast<int>(upper.size()),
                                      nullptr, nullptr, 0) != static_cast<int>(name.size())) {
        return name;
    }
    return upper;
}

// Whether the name matches the pattern: * stands for any run of characters, ? for any one.
bool matchesPattern(const std::wstring& pattern, const std::wstring& name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::wstring::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') {
        ++p;
    }
    return p == pattern.size();
}

// The names in the folder that match the pattern, sorted as the names are compared.
std::vector<std::string> matchingNames(const std::string& folder, const std::string& pattern)
{
    const std::wstring wanted = folded(wide(pattern));
    std::vector<std::pair<std::wstring, std::string>> found;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(wide(inFolder(folder, "*")).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return {};
    }
    do {
        const std::wstring name = entry.cFileName;
        const bool hidden = name[0] == L'.' && wanted[0] != L'.';
        if (name != L"." && name != L".." && !hidden && matchesPattern(wanted, folded(name))) {
            found.emplace_back(folded(name), utf8(name.c_str(), static_cast<int>(name.size())));
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& each : found) {
        names.push_back(each.second);
    }
    return names;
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

// The attributes a replaced file keeps.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives the new file the older one's security descriptor, before any byte
// is in it, as replacing the file in place would have kept it: who may read
// it stays as it was. The owner and group go with it where this user may set them.
DWORD takeSecurityFrom(const std::wstring& older, const std::wstring& file)
{
    const SECURITY_INFORMATION wanted =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(older.c_str(), wanted, nullptr, 0, &size);
    if (size == 0) {
        return GetLastError();
    }
    std::vector<unsigned char> descriptor(size);
    if (!GetFileSecurityW(older.c_str(), wanted, descriptor.data(), size, &size)) {
        return GetLastError();
    }
    // Whole, as the older file has it: its inherited entries and whether it takes any.
    if (SetFileSecurityW(file.c_str(), wanted, descriptor.data()) ||
        SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data())) {
        return ERROR_SUCCESS;
    }
    return GetLastError();
}

bool takeAttributesFrom(DWORD attributes, HANDLE file)
{
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes & kKeptAttributes;
    return basic.FileAttributes == 0 || SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// The bytes go to a temporary file, which takes over the older file's
// security and attributes, is flushed and then moved over the older one in
// one step, written through. A read-only older file is replaced too, as on
// other systems, where that is the folder's to allow.
void replaceFile(const std::string& path, const std::vector<unsigned char>& bytes, DWORD olderAttributes)
{
    const std::wstring target = wide(path);
    const bool older = olderAttributes != INVALID_FILE_ATTRIBUTES;
    const Temporary temporary(temporaryName(path));
    // Shared for deletion, so that an interruption can remove it while it is being written.
    Handle file(CreateFileW(temporary.name().c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        throw systemError("cannot create a file in the folder");
    }
    DWORD error = older ? takeSecurityFrom(target, temporary.name()) : ERROR_SUCCESS;
    bool ok = error == ERROR_SUCCESS && writeAll(file.get(), bytes) && FlushFileBuffers(file.get()) &&
              (!older || takeAttributesFrom(olderAttributes, file.get()));
    error = ok || error != ERROR_SUCCESS ? error : GetLastError();
    ok = file.close() && ok;
    const bool readOnly = older && (olderAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (ok && readOnly) {
        ok = SetFileAttributesW(target.c_str(), olderAttributes & ~FILE_ATTRIBUTE_READONLY) != 0;
    }
    if (ok && MoveFileExW(temporary.name().c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return;
    }
    error = error != ERROR_SUCCESS ? error : GetLastError();
    if (readOnly) {
        SetFileAttributesW(target.c_str(), olderAttributes);
    }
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
        replaceFile(target, bytes, INVALID_FILE_ATTRIBUTES);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileError("is a folder");
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        writeDirectly(target, bytes);
    } else {
        replaceFile(target, bytes, attributes);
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
    SetConsoleCtrlHandler(endOnConsoleEvent, TRUE);
    try {
        std::thread(watchForEndOfSession).detach();
    } catch (const std::system_error&) {
        // Without the thread the console's own events still end the run cleanly.
    }
}

std::string nameForComparison(const std::string& path)
{
    try {
        const std::wstring name = folded(wide(path));
        return utf8(name.c_str(), static_cast<int>(name.size()));
    } catch (const FileError&) {
        return path;
    }
}

ExpandedInputs expandWildcards(const std::vector<std::string>& inputs)
{
    ExpandedInputs expanded;
    for (const std::string& input : inputs) {
        const std::string folder = directoryPart(input);
        const std::string pattern = input.substr(folder.size());
        if (pattern.find_first_of("*?") == std::string::npos) {
            expanded.files.push_back(input);
            continue;
        }
        std::vector<std::string> names;
        try {
            names = matchingNames(folder, pattern);
        } catch (const FileError&) {
            // A name that is not UTF-8 matches nothing.
        }
        if (names.empty()) {
            expanded.unmatched.push_back(input);
        }
        for (const std::string& name : names) {
            expanded.files.push_back(folder + name);
        }
    }
    return expanded;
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
