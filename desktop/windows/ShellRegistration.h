#pragma once

#include <windows.h>

// The handler's class, and its registration for the current user: the class
// under HKCU\Software\Classes\CLSID, and for every extension of a design
// format the thumbnail handler's key under HKCU\Software\Classes\.EXT\ShellEx.

// {816743E7-3F21-4300-9550-07557C48AC5C}
constexpr CLSID kThumbnailHandlerClass = {
    0x816743e7, 0x3f21, 0x4300, {0x95, 0x50, 0x07, 0x55, 0x7c, 0x48, 0xac, 0x5c}};

// Registers the handler in the DLL at `path`. S_OK, or the failure.
HRESULT registerThumbnailHandler(const wchar_t* path);

// Removes every key registration made, and the keys it made that are left
// empty; the handlers of other programs are left as they are.
HRESULT unregisterThumbnailHandler();
