// Design files read and pictures written on Windows: paths in UTF-8 through
// the wide API, pictures written to a temporary file beside the target and
// moved into its place.
#include "api/Files.h"

#include "api/MessageText.h"
#include "api/Paths.h"
#include "api/win32/SystemCalls.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace draw3d {

namespace {

// A name for a temporary file no other writer in this or another process uses.
std::wstring temporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    // The code relies on directoryPart returning a leading piece of the path, so that the rest is
    // the file name. The temporary stays in the target's folder, because replaceFile's move does
    // not allow copying to another volume.
    const std::string folder = directoryPart(path);
    const std::string name = path.substr(folder.size());
    // The process id separates running processes, the counter separates calls within one, and the
    // tick count separates this run from a leftover of an earlier process with the same id.
    const std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + "-" +
                               std::to_string(GetTickCount64());
    return wide(folder + "." + name + "." + unique + ".tmp");
}

// The temporary files of unfinished writes, removed when the process is interrupted.
std::mutex temporariesMutex;
// Shared between the writers and the interrupt handler, which Windows runs on a thread of its own;
// touch it only with temporariesMutex held.
std::set<std::wstring> temporaries;

// Keeps a name in the set for as long as a write is under way. It is listed before the file is
// created, so the file never exists unlisted. The destructor only takes the name off the list:
// moving or deleting the file is left to replaceFile.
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

// The size comes as text because a pipe's full size is not known: readAll passes either the exact
// figure or "more than" the limit.
FileError tooLarge(const std::string& size)
{
    return FileError("is " + size + " bytes, too large for a design (at most " + withThousands(kMaxInputBytes) +
                     " bytes)");
}

bool writeAll(HANDLE file, const unsigned char* bytes, std::size_t length)
{
    std::size_t written = 0;
    while (written < length) {
        const std::size_t left = length - written;
        const DWORD part = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD put = 0;
        if (!WriteFile(file, bytes + written, part, &put, nullptr) || put == 0) {
            return false;
        }
        written += put;
    }
    return true;
}

bool writeAll(HANDLE file, const std::vector<unsigned char>& bytes)
{
    return writeAll(file, bytes.data(), bytes.size());
}

// Reads to the end from a disk file, a pipe or a console, and refuses more than kMaxInputBytes.
// The handle stays the caller's to close.
std::vector<unsigned char> readAll(HANDLE file)
{
    const DWORD type = GetFileType(file);
    DWORD mode = 0;
    // Other character devices, such as NUL, have the same file type as a console; only a console
    // has a mode to read.
    const bool terminal = type == FILE_TYPE_CHAR && GetConsoleMode(file, &mode);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE && !terminal) {
        throw FileError("is a device, not a design file");
    }
    std::vector<unsigned char> bytes;
    // Only a disk file knows its size beforehand, so one that is too large is refused before any
    // of it is read.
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
            // Reading a pipe whose writer has closed its end fails with this error: it is the
            // normal end of piped input.
            if (error == ERROR_BROKEN_PIPE) {
                return bytes;
            }
            throw systemError("cannot read", error);
        }
        if (got == 0) {
            return bytes;
        }
        // Checked before the chunk is added, and for disk files too, which can grow after their
        // size was taken. Exactly kMaxInputBytes is still accepted.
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
    // Opened without asking to read or write, only to learn the name. Leaving out
    // FILE_FLAG_OPEN_REPARSE_POINT makes the system follow the link, so a link to nothing fails
    // here; FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder.
    Handle file(CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        throw systemError("cannot read the link");
    }
    wchar_t target[32768];
    const DWORD length = GetFinalPathNameByHandleW(file.get(), target, 32768, FILE_NAME_NORMALIZED);
    // When the buffer is too small the function returns the size it needs, not 0, so both ends of
    // the range have to be checked.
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
void replaceFile(const std::string& path, const FileBytes& make, DWORD olderAttributes)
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
    if (error == ERROR_SUCCESS) {
        try {
            make([&file](const unsigned char* bytes, std::size_t length) {
                if (!writeAll(file.get(), bytes, length)) {
                    throw systemError("cannot write");
                }
            });
        } catch (...) {
            file.close();
            DeleteFileW(temporary.name().c_str());
            throw;
        }
    }
    bool ok = error == ERROR_SUCCESS && FlushFileBuffers(file.get()) &&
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

// Writes into what is already there, with no temporary: a failure part of the way leaves the bytes
// written so far.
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
    const DWORD attributes = attributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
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
    // The standard handles belong to the process, so they are passed on bare; wrapping one in
    // Handle would close it.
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
    writeOutputFile(path, [&bytes](const ByteSink& put) { put(bytes.data(), bytes.size()); });
}

void writeOutputFile(const std::string& path, const FileBytes& make)
{
    const std::string target = followLinks(path);
    const DWORD attributes = attributesOf(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            throw systemError("cannot write", error);
        }
        replaceFile(target, make, INVALID_FILE_ATTRIBUTES);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileError("is a folder");
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        writeDirectly(target, madeBytes(make));
    } else {
        replaceFile(target, make, attributes);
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

// Finds out whether writeOutputFile could create its temporary file, without touching the target.
// The probe is deleted by the system when its handle closes at the end of the function.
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
        // The attributes were read successfully, so there is no last error to report and the
        // reason is given explicitly.
        throw systemError("cannot create a file in the folder", ERROR_DIRECTORY);
    }
    // Whether a file can be made there is known only by making one.
    Handle probe(CreateFileW(temporaryName(target).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!probe.valid()) {
        throw systemError("cannot create a file in the folder");
    }
}

void removeTemporaryFilesAndExit(int status)
{
    {
        const std::lock_guard<std::mutex> lock(temporariesMutex);
        for (const std::wstring& name : temporaries) {
            DeleteFileW(name.c_str());
        }
    }
    // At once, as _exit would: no library's detach code, which could wait
    // for a lock held by a thread that is stopped mid-write.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace draw3d
