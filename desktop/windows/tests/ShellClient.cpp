// Asks for thumbnails the way Explorer does, under Wine:
//   shell_client registered CLSID EXT...   each .EXT names the handler CLSID
//   shell_client absent CLSID EXT...       no key of the handler is left
//   shell_client thumbnail SIDE DESIGN EXPECTED.png [DESIGN EXPECTED.png...]
// The last finds the handler of the design's extension in the registry (the
// user's classes first: Wine does not merge them into HKCR as Windows does),
// creates it (loading the DLL itself when COM does not know a class
// registered for the user only), hands it a memory stream of the file, asks
// for the thumbnail and compares the bitmap with the command's picture.

#include "support/GoldenImage.h"

#include <windows.h>

#include <objbase.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Begins with a backslash because it is appended straight to an extension, as in
// L".dst\\ShellEx\\...".
const wchar_t kThumbnailKey[] = L"\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";

std::wstring wide(const char* text)
{
    const int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // count includes the terminating NUL, which the resize below takes off again. A failed
    // conversion gives 0; the string then starts with one character, so that resize leaves it
    // empty instead of going below zero.
    std::wstring result(static_cast<std::size_t>(count > 0 ? count : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), count);
    result.resize(result.size() - 1);
    return result;
}

bool keyExists(HKEY root, const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

std::wstring defaultValue(HKEY root, const std::wstring& key)
{
    // Sized for a path, since the value read may be the DLL's location as well as a CLSID.
    wchar_t value[MAX_PATH + 1] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::wstring();
    }
    return value;
}

// The handler's class for an extension, the user's classes before HKCR.
std::wstring handlerOf(const std::wstring& extension)
{
    const std::wstring user = defaultValue(HKEY_CURRENT_USER, L"Software\\Classes\\" + extension + kThumbnailKey);
    return user.empty() ? defaultValue(HKEY_CLASSES_ROOT, extension + kThumbnailKey) : user;
}

// Prints a line for each extension whose handler is another class or none, and goes on to the end
// so that one run shows them all. The class's server is looked up only under the current user,
// where registration puts it. Returns 0 when all is in place, else 1.
int checkRegistered(const std::wstring& clsid, int count, char** extensions)
{
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        const std::wstring extension = L"." + wide(extensions[i]);
        // Case is ignored because the hexadecimal digits of a GUID may be written either way.
        if (lstrcmpiW(handlerOf(extension).c_str(), clsid.c_str()) != 0) {
            std::printf("%s: no thumbnail handler registered\n", extensions[i]);
            ++wrong;
        }
    }
    const std::wstring server = L"Software\\Classes\\CLSID\\" + clsid + L"\\InprocServer32";
    if (defaultValue(HKEY_CURRENT_USER, server).empty()) {
        std::printf("the class has no InprocServer32\n");
        ++wrong;
    }
    return wrong == 0 ? 0 : 1;
}

int checkAbsent(const std::wstring& clsid, int count, char** extensions)
{
    int left = 0;
    for (int i = 0; i < count; ++i) {
        const std::wstring extension = L"." + wide(extensions[i]);
        // Under the user's classes the whole extension key must be gone, since removal also prunes
        // the parents it leaves empty; a key that another program keeps there would count as left.
        // In HKCR only the handler's own key is looked for, because the extension itself may be
        // known to the system.
        if (keyExists(HKEY_CURRENT_USER, L"Software\\Classes\\" + extension) ||
            keyExists(HKEY_CLASSES_ROOT, extension + kThumbnailKey)) {
            std::printf("%s: a key is left\n", extensions[i]);
            ++left;
        }
    }
    if (keyExists(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID\\" + clsid) ||
        keyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + clsid)) {
        std::printf("the class's key is left\n");
        ++left;
    }
    return left == 0 ? 0 : 1;
}

// The handler, through COM or else through the DLL the user's class names.
IThumbnailProvider* createHandler(const std::wstring& clsidText)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromString(clsidText.c_str(), &clsid))) {
        return nullptr;
    }
    IThumbnailProvider* provider = nullptr;
    if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IThumbnailProvider),
                                   reinterpret_cast<void**>(&provider)))) {
        return provider;
    }
    const std::wstring dll =
        defaultValue(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID\\" + clsidText + L"\\InprocServer32");
    // The module is not freed on success: the provider returned runs code inside it.
    HMODULE module = dll.empty() ? nullptr : LoadLibraryW(dll.c_str());
    if (module == nullptr) {
        std::printf("the handler's DLL '%ls' cannot be loaded\n", dll.c_str());
        return nullptr;
    }
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    // GetProcAddress returns a pointer to a function of another signature; the step through void*
    // makes the conversion explicit without a compiler warning about mismatched function types.
    const auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (getClassObject == nullptr ||
        FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        return nullptr;
    }
    const HRESULT made = factory->CreateInstance(nullptr, __uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider));
    // The provider has its own reference, so the factory can go whether or not the creation
    // succeeded.
    factory->Release();
    return SUCCEEDED(made) ? provider : nullptr;
}

// Runs one design through lookup, creation, Initialize and GetThumbnail, then compares the bitmap
// with the expected PNG. The first step that fails prints why and returns 1; 0 means that size,
// alpha type and each pixel agree.
int checkThumbnail(const char* design, const char* expectedPath, UINT side)
{
    const std::string name(design);
    // The dot stays in the extension, "star.dst" giving L".dst", because the registry key is named
    // with it. The path must contain a dot.
    const std::wstring extension = wide(name.substr(name.find_last_of('.')).c_str());
    const std::wstring clsid = handlerOf(extension);
    if (clsid.empty()) {
        std::printf("%s: no handler registered for %ls\n", design, extension.c_str());
        return 1;
    }
    IThumbnailProvider* provider = createHandler(clsid);
    if (provider == nullptr) {
        std::printf("%s: the handler cannot be created\n", design);
        return 1;
    }
    std::ifstream file(std::filesystem::path(wide(design)), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    IInitializeWithStream* initialize = nullptr;
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    HRESULT result = provider->QueryInterface(__uuidof(IInitializeWithStream), reinterpret_cast<void**>(&initialize));
    if (SUCCEEDED(result)) {
        result = initialize->Initialize(stream, STGM_READ);
        // Gives back only the reference from QueryInterface; provider still holds the object for
        // GetThumbnail.
        initialize->Release();
    }
    if (SUCCEEDED(result)) {
        result = provider->GetThumbnail(side, &bitmap, &alpha);
    }
    // The bitmap belongs to the caller once GetThumbnail succeeds, so it outlives the provider and
    // is deleted here after its pixels are copied.
    provider->Release();
    stream->Release();
    if (FAILED(result) || bitmap == nullptr) {
        std::printf("%s: no thumbnail (0x%08lx)\n", design, static_cast<unsigned long>(result));
        return 1;
    }
    BITMAP shape{};
    GetObjectW(bitmap, sizeof shape, &shape);
    const DrawBuffer expected = readPngForTest(expectedPath);
    // The sizes must agree before the pixels are compared, since the loop below indexes the
    // bitmap's copy by the expected picture's pixel count.
    if (alpha != WTSAT_ARGB || shape.bmWidth != expected.getWidth() || shape.bmHeight != expected.getHeight()) {
        std::printf("%s: %ldx%ld, alpha type %d; the command's is %dx%d\n", design, shape.bmWidth, shape.bmHeight,
                    static_cast<int>(alpha), expected.getWidth(), expected.getHeight());
        DeleteObject(bitmap);
        return 1;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shape.bmWidth;
    // Asks for the rows from the top down, the order of the expected picture, whichever way the
    // bitmap stores them.
    info.bmiHeader.biHeight = -shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(shape.bmWidth) * shape.bmHeight * 4);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(shape.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < expected.pixelCount(); ++i) {
        const _DRAWRGBAQUAD p = expected.getPixels()[i];
        const unsigned char* q = &pixels[4 * i];
        // The whole chain of comparisons is the condition, so a pixel adds 1 however many of its
        // channels differ. The bytes lie in the order blue, green, red, alpha.
        differ += q[0] != p.blue || q[1] != p.green || q[2] != p.red || q[3] != p.alpha ? 1 : 0;
    }
    if (differ != 0) {
        std::printf("%s: %zu pixels differ from the command's\n", design, differ);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::printf("usage: shell_client registered|absent CLSID EXT... | thumbnail SIDE DESIGN EXPECTED.png...\n");
        return 2;
    }
    // A single-threaded apartment matches the ThreadingModel the handler registers, so COM can
    // create it on this thread and hand back direct pointers.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 2;
    }
    const std::string mode = argv[1];
    // Stays 2 for an unknown mode or a wrong number of arguments, which sets misuse apart from a
    // failed check, 1.
    int status = 2;
    if (mode == "registered") {
        status = checkRegistered(wide(argv[2]), argc - 3, argv + 3);
    } else if (mode == "absent") {
        status = checkAbsent(wide(argv[2]), argc - 3, argv + 3);
    } else if (mode == "thumbnail" && argc >= 5 && argc % 2 == 1) {
        // One pair makes argc 5 (program, mode, side, design, picture) and each further pair adds
        // 2, so a complete list has an odd count.
        status = 0;
        for (int i = 3; i + 1 < argc; i += 2) {
            // A failure sticks while the remaining pairs still run: results 0, 1, 0 end with
            // status 1.
            status = checkThumbnail(argv[i], argv[i + 1], static_cast<UINT>(std::atoi(argv[2]))) != 0 ? 1 : status;
        }
    }
    CoUninitialize();
    return status;
}
