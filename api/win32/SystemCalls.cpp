/*
 * Turns path text between UTF-8 and the wide API's UTF-16, and Windows error codes into the
 * FileError messages that the file code throws. Both conversions ask the system for the length
 * first, then fill a string of that size. Common error codes get fixed wording; others get the
 * system's own sentence, trimmed to follow a colon.
 */
#include "api/win32/SystemCalls.h"

namespace draw3d {

namespace {

// The system's own sentence, without its closing full stop, for the rarer causes.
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
    // Stays null if the lookup fails; the text then becomes "error " and the number, and LocalFree
    // accepts the null.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string sentence = length > 0 ? utf8(text, static_cast<int>(length)) : "error " + std::to_string(error);
    LocalFree(text);
    // System messages end in a line break after the full stop, so "The handle is invalid.\r\n"
    // ends up as "the handle is invalid".
    while (!sentence.empty() && (sentence.back() == '\n' || sentence.back() == '\r' || sentence.back() == '.' ||
                                 sentence.back() == ' ')) {
        sentence.pop_back();
    }
    if (!sentence.empty() && sentence[0] >= 'A' && sentence[0] <= 'Z') {
        sentence[0] = static_cast<char>(sentence[0] - 'A' + 'a');
    }
    return sentence;
}

}  // namespace

std::wstring wide(const std::string& path)
{
    // The conversion call fails on a zero length, which would otherwise be reported as a bad name.
    if (path.empty()) {
        return std::wstring();
    }
    // With an explicit size the count has no terminating null; the flag makes malformed UTF-8 fail
    // instead of naming a different file.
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
    // Bytes can outnumber UTF-16 units: one unit for "é" gives 2 bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    }
    return out;
}

FileError systemError(const char* what, DWORD error)
{
    return FileError(std::string(what) + ": " + describe(error));
}

DWORD attributesOf(const std::string& path)
{
    try {
        return GetFileAttributesW(wide(path).c_str());
    } catch (const FileError&) {
        // A name that cannot be converted looks the same to callers as a path whose attributes
        // cannot be read.
        return INVALID_FILE_ATTRIBUTES;
    }
}

}  // namespace draw3d
