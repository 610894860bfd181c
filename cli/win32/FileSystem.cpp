// The file system on Windows, through the wide API.
#include "cli/FileSystem.h"

#include "api/Paths.h"
#include "api/win32/SystemCalls.h"

#include <windows.h>

#include <algorithm>
#include <utility>

using namespace draw3d;

namespace {

// Upper case as file names are compared: the same in every language (no
// Turkish dotted I), one character for one.
std::wstring folded(const std::wstring& name)
{
    // The result must have exactly the input's length, since the buffer is sized for it. An empty
    // name, which the call would reject, or a failed mapping gives the name back unchanged.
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
    // Matches greedily and remembers only the latest star; on a mismatch that star takes one more
    // character and matching resumes after it. With A*B and AXBB, the star first takes X, B
    // matches the third character, and the leftover B sends the search back until the star holds
    // XB.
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
    // Stars left over at the end stand for nothing, so GEO* matches GEO.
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
    // Every entry is listed and filtered here, because the system's own wildcard search also tests
    // the short 8.3 names and could return files whose long name does not match.
    const HANDLE search = FindFirstFileW(wide(inFolder(folder, "*")).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return {};
    }
    do {
        const std::wstring name = entry.cFileName;
        // As in a Unix shell, a name with a leading dot is found only by a pattern that starts
        // with one.
        const bool hidden = name[0] == L'.' && wanted[0] != L'.';
        if (name != L"." && name != L".." && !hidden && matchesPattern(wanted, folded(name))) {
            // The folded name comes first in the pair so that sorting ignores case; the original
            // spelling only breaks ties.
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

}  // namespace

std::string nameForComparison(const std::string& path)
{
    // Only the text is folded, so two different paths to one file still compare as different;
    // sameFile settles that case. A path that cannot be converted is compared as it stands.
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
        // Only the last part of the path is expanded; a wildcard in the folder part is not. An
        // input without one is passed on without a check that it exists, and the order of the
        // inputs is kept.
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
            // Asking for no access rights and sharing everything lets a file that others have open
            // be identified too; the backup flag is what allows a folder to be opened.
            Handle file(CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0;
        } catch (const FileError&) {
            return false;
        }
    };
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    // A file index is unique only within its volume, so the serial number must agree as well. When
    // either path cannot be opened the answer is false, even for two equal names of a missing
    // file.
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
        // On success the length is below the buffer's size; a larger value is the size needed and
        // zero is a failure. Both give back the folder as it was passed in.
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
    // The failure value has all bits set, so without the first test a missing path would pass for
    // a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isRegularFile(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    // The reparse bit is not looked at, so a file carrying it counts as regular here and as a link
    // in isLinkOrSpecialFile.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool isLinkOrSpecialFile(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
}

bool standardOutputIsTerminal()
{
    DWORD mode = 0;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // The NUL device is a character device too, but has no console mode, so both tests are needed.
    return GetFileType(output) == FILE_TYPE_CHAR && GetConsoleMode(output, &mode);
}

void makeDirectory(const std::string& path)
{
    if (!CreateDirectoryW(wide(path).c_str(), nullptr)) {
        // The error is saved before isDirectory makes further system calls that could overwrite
        // it. An existing folder counts as success; a file of that name still throws.
        const DWORD error = GetLastError();
        if (!(error == ERROR_ALREADY_EXISTS && isDirectory(path))) {
            throw systemError("cannot make the folder", error);
        }
    }
}

std::string fileInAnyCase(const std::string& path)
{
    // Windows normally ignores case when it opens a file, so one lookup is enough. The result
    // keeps the spelling asked for, not the one on disk.
    return isRegularFile(path) ? path : std::string();
}
