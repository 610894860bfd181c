/*
 * Writes and removes the per-user registry values that make Explorer load the thumbnail DLL for
 * design files. Registration writes the class key with its server path and threading model, then
 * points each design extension at that class; the first failure stops further writes and runs the
 * removal. Removal walks the same extension list, deletes a handler key only where its default
 * value is still this class, prunes parents left empty, then deletes the class tree. Both depend
 * on designExtensions() giving the same list.
 */
#include "desktop/windows/ShellRegistration.h"

#include "io/Design.h"

#include <shlobj.h>

#include <string>
#include <vector>

using namespace draw3d;

namespace {

const wchar_t kClasses[] = L"Software\\Classes\\";
// The same GUID stands in kClassName and in the header's kThumbnailHandlerClass; the three must
// change together.
const wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{816743E7-3F21-4300-9550-07557C48AC5C}";
const wchar_t kClassName[] = L"{816743E7-3F21-4300-9550-07557C48AC5C}";
// The shell's thumbnail handler key, IID_IThumbnailProvider.
const wchar_t kThumbnailKey[] = L"ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";

// Every extension of a format read, ".dst" and so on, but stitch text (.txt),
// CSV (.csv) and JSON (.json): every text file, table and JSON document would
// be handed to the handler.
std::vector<std::wstring> designExtensions()
{
    std::vector<std::wstring> extensions;
    for (const DesignFormat& format : designFormats()) {
        for (const std::string& extension : format.extensions) {
            if (extension != "txt" && extension != "csv" && extension != "json") {
                extensions.push_back(L"." + std::wstring(extension.begin(), extension.end()));
            }
        }
    }
    return extensions;
}

LSTATUS setValue(const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    HKEY handle = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // The size is in bytes and counts the terminator: L"Apartment" has 9 characters, so (9 + 1) *
    // 2 = 20 bytes.
    status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status;
}

// The key's default value, empty when it has none.
std::wstring defaultValue(const std::wstring& key)
{
    wchar_t value[64] = {};
    // A CLSID text needs 39 * 2 = 78 of the 126 bytes offered. A longer value makes the call fail
    // and reads as empty, so it is not taken for this handler.
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return std::wstring();
    }
    return value;
}

// Deletes the key when it has neither values nor subkeys.
void deleteIfEmpty(const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return;
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    const LSTATUS status = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(handle);
    // RegDeleteKeyW refuses a key with subkeys but deletes one that has values, so the values must
    // be counted too.
    if (status == ERROR_SUCCESS && subkeys == 0 && values == 0) {
        RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }
}

}  // namespace

HRESULT registerThumbnailHandler(const wchar_t* path)
{
    LSTATUS status = setValue(kClassKey, nullptr, L"draw3d embroidery thumbnails");
    if (status == ERROR_SUCCESS) {
        status = setValue(std::wstring(kClassKey) + L"\\InprocServer32", nullptr, path);
    }
    if (status == ERROR_SUCCESS) {
        status = setValue(std::wstring(kClassKey) + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    }
    for (const std::wstring& extension : designExtensions()) {
        if (status == ERROR_SUCCESS) {
            status = setValue(kClasses + extension + L"\\" + kThumbnailKey, nullptr, kClassName);
        }
    }
    if (status != ERROR_SUCCESS) {
        // The removal's own result is dropped, so that the caller gets the error that stopped the
        // registration.
        unregisterThumbnailHandler();
        return HRESULT_FROM_WIN32(status);
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return S_OK;
}

HRESULT unregisterThumbnailHandler()
{
    for (const std::wstring& extension : designExtensions()) {
        const std::wstring key = kClasses + extension;
        const std::wstring handler = key + L"\\" + kThumbnailKey;
        if (lstrcmpiW(defaultValue(handler).c_str(), kClassName) == 0) {
            RegDeleteKeyW(HKEY_CURRENT_USER, handler.c_str());
            // Innermost first: while ShellEx exists, the extension's key still has a subkey and
            // would be kept.
            deleteIfEmpty(key + L"\\ShellEx");
            deleteIfEmpty(key);
        }
    }
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, kClassKey);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    // A missing class key counts as success, so removal can be repeated or follow a registration
    // that failed early.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}
