// The file system on Windows: paths in UTF-8 through the wide API, pictures
// written to a temporary file beside the target and moved into its place.
#include "api/Files.h"

#include <windows.h>

#include <atomic>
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

// The system's sentence for an error code, without its closing full stop.
std::string describe(DWORD error)
{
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

// Either slash separates folders, and a drive's colon ends its name.
std::size_t lastSeparator(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? 0 : slash + 1;
}

std::size_t extensionDot(const std::string& path)
{
    const std::size_t start = lastSeparator(path);
    const std::size_t dot = path.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    return dot == std::string::npos || dot <= start ? std::string::npos : dot;
}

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
    const std::string name = path.substr(lastSeparator(path));
    const std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + "-" +
                               std::to_string(GetTickCount64());
    return wide(directoryPart(path) + "." + name + "." + unique + ".tmp");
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
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        throw systemError("cannot read");
    }
    if (static_cast<unsigned long long>(size.QuadPart) > kMaxInputBytes) {
        throw FileError("is " + std::to_string(size.QuadPart) + " bytes, too large for a design");
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
            throw systemError("cannot read");
        }
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() + got > kMaxInputBytes) {
            throw FileError("is too large for a design");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const std::wstring target = wide(path);
    const std::wstring temporary = temporaryName(path);
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        throw systemError("cannot create a file in the folder");
    }
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        const std::size_t left = bytes.size() - written;
        const DWORD part = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD put = 0;
        ok = WriteFile(file.get(), bytes.data() + written, part, &put, nullptr) && put > 0;
        written += put;
    }
    ok = ok && FlushFileBuffers(file.get());
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    ok = file.close() && ok;
    if (ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return;
    }
    error = error != ERROR_SUCCESS ? error : GetLastError();
    DeleteFileW(temporary.c_str());
    throw systemError("cannot write", error);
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

void makeDirectory(const std::string& path)
{
    if (!CreateDirectoryW(wide(path).c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (!(error == ERROR_ALREADY_EXISTS && isDirectory(path))) {
            throw systemError("cannot make the folder", error);
        }
    }
}

std::string directoryPart(const std::string& path)
{
    return path.substr(0, lastSeparator(path));
}

std::string stemPart(const std::string& path)
{
    const std::size_t start = lastSeparator(path);
    const std::size_t dot = extensionDot(path);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string extensionPart(const std::string& path)
{
    const std::size_t dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}
