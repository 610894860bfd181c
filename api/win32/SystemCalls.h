#pragma once

#include "api/Files.h"

#include <windows.h>

#include <string>

namespace draw3d {

// What every file call on Windows here needs: names in UTF-8 turned wide and
// back, errors in the words the command uses everywhere, handles that close.

// Throws FileError when the name is not UTF-8.
std::wstring wide(const std::string& path);
std::string utf8(const wchar_t* text, int length);

// "what: cause", the cause worded as on other systems, so that messages read
// alike wherever the command runs.
FileError systemError(const char* what, DWORD error = GetLastError());

// The file's attributes; INVALID_FILE_ATTRIBUTES when it is missing or its name is not UTF-8.
DWORD attributesOf(const std::string& path);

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

}  // namespace draw3d
