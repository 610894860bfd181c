// The Explorer thumbnail handler: Explorer and the file dialogs hand it a
// stream of a design file and ask for a bitmap of a size. It runs inside
// Explorer: it reads only from the stream, bounds its memory before it draws,
// and turns every failure into an HRESULT.

#include "api/Files.h"
#include "api/Thumbnail.h"
#include "desktop/windows/ShellRegistration.h"

#include <windows.h>

#include <olectl.h>
#include <propsys.h>
#include <thumbcache.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

// Set by DllMain and used by DllRegisterServer, which needs the path of this DLL and not that of
// the process that loaded it.
HMODULE gModule = nullptr;
// Objects and locks alive, for DllCanUnloadNow.
std::atomic<long> gUsers{0};

// The stream's name, when it has one, for the extension of a format whose
// content does not say.
std::string streamName(IStream* stream)
{
    STATSTG status{};
    if (FAILED(stream->Stat(&status, STATFLAG_DEFAULT)) || status.pwcsName == nullptr) {
        return std::string();
    }
    const std::wstring wide(status.pwcsName);
    // Stat allocates the name with the COM allocator and leaves it to the caller to free; wide
    // holds its own copy by now.
    CoTaskMemFree(status.pwcsName);
    // With a length of -1 the count includes the terminating NUL: "a.dst" gives 6, an empty name 1
    // and a failed conversion 0.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) {
        return std::string();
    }
    std::string name(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, name.data(), bytes, nullptr, nullptr);
    // Drops the NUL that the conversion wrote into the string, so the 6 bytes of "a.dst" become a
    // name of 5.
    name.resize(name.size() - 1);
    return name;
}

// The whole stream, at most kMaxInputBytes; false when it is longer or cannot be read.
bool readStream(IStream* stream, std::vector<unsigned char>& bytes)
{
    unsigned char part[65536];
    for (;;) {
        ULONG got = 0;
        const HRESULT result = stream->Read(part, sizeof part, &got);
        if (FAILED(result)) {
            return false;
        }
        // Tested before the insert, so bytes never grows past the limit. A stream of exactly
        // kMaxInputBytes still passes, since the read that finds its end adds 0.
        if (bytes.size() + got > kMaxInputBytes) {
            return false;
        }
        bytes.insert(bytes.end(), part, part + got);
        // Streams report their end either as S_FALSE with a short last part or as S_OK with no
        // bytes, so both end the loop, after the part has been kept.
        if (result == S_FALSE || got == 0) {
            return true;
        }
    }
}

// The pixels as a top-down 32-bit DIB section, straight alpha.
HBITMAP bitmapOf(const DrawBuffer& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.getWidth();
    // A negative height puts row 0 at the top. Rows of 32-bit pixels need no padding, so one index
    // i can run through the whole picture below.
    info.bmiHeader.biHeight = -pixels.getHeight();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        return nullptr;
    }
    // _DRAWRGBAQUAD is blue, green, red, alpha: the DIB's own order.
    unsigned char* to = static_cast<unsigned char*>(bits);
    for (std::size_t i = 0; i < pixels.pixelCount(); ++i) {
        const _DRAWRGBAQUAD p = pixels.getPixels()[i];
        to[4 * i] = p.blue;
        to[4 * i + 1] = p.green;
        to[4 * i + 2] = p.red;
        to[4 * i + 3] = p.alpha;
    }
    return bitmap;
}

// Serves one design: Initialize takes its bytes once, and GetThumbnail can then be called for
// several sizes, since it leaves the bytes in place. An object starts with one reference, owned by
// its creator, and counts in gUsers from construction to destruction, which keeps the DLL loaded
// meanwhile.
class ThumbnailProvider : public IThumbnailProvider, public IInitializeWithStream {
public:
    ThumbnailProvider() { ++gUsers; }
    virtual ~ThumbnailProvider() { --gUsers; }
    ThumbnailProvider(const ThumbnailProvider&) = delete;
    ThumbnailProvider& operator=(const ThumbnailProvider&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        // Both bases bring their own IUnknown, so the casts choose which one the caller gets.
        // IUnknown goes through IThumbnailProvider each time because COM compares objects by that
        // pointer.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IThumbnailProvider))) {
            *object = static_cast<IThumbnailProvider*>(this);
        } else if (IsEqualIID(iid, __uuidof(IInitializeWithStream))) {
            *object = static_cast<IInitializeWithStream*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local because references_ no longer exists after the delete.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD) override
    {
        if (stream == nullptr) {
            return E_INVALIDARG;
        }
        if (read_) {
            return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
        }
        try {
            name_ = streamName(stream);
            if (!readStream(stream, bytes_)) {
                bytes_.clear();
                return E_FAIL;
            }
        } catch (const std::bad_alloc&) {
            bytes_.clear();
            return E_OUTOFMEMORY;
        }
        // Set only once the whole stream is in, so a failed call leaves the object open to another
        // try with bytes_ empty, while a call after a success is refused.
        read_ = true;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetThumbnail(UINT side, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override
    {
        if (bitmap == nullptr || alpha == nullptr) {
            return E_POINTER;
        }
        *bitmap = nullptr;
        if (!read_) {
            return E_UNEXPECTED;
        }
        // Bounds the side before it is cast to int and before anything is drawn.
        if (side == 0 || side > static_cast<UINT>(kMaxPictureSide)) {
            return E_INVALIDARG;
        }
        // A C++ exception must not cross a COM call, so each becomes an HRESULT. bad_alloc is
        // caught ahead of its base std::exception, or running out of memory would be reported as a
        // plain failure.
        try {
            DesignThumbnail thumbnail(bytes_, name_, name_.empty() ? "the design" : name_, kThumbnailMemoryLimit);
            const int box = static_cast<int>(side);
            const Picture picture = thumbnail.draw(Box{box, box});
            *bitmap = bitmapOf(picture.pixels);
            if (*bitmap == nullptr) {
                return E_OUTOFMEMORY;
            }
            *alpha = WTSAT_ARGB;
            return S_OK;
        } catch (const ThumbnailError&) {
            return E_FAIL;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }

private:
    std::atomic<ULONG> references_{1};
    bool read_ = false;
    std::string name_;
    std::vector<unsigned char> bytes_;
};

class ClassFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    // One factory for the life of the DLL; locks keep the DLL loaded.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // The provider has no way to pass its IUnknown calls to an outer object, so aggregation is
        // refused.
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        ThumbnailProvider* provider = new (std::nothrow) ThumbnailProvider;
        if (provider == nullptr) {
            return E_OUTOFMEMORY;
        }
        // The new provider holds one reference. On success QueryInterface adds a second and the
        // Release leaves the caller's; on failure the Release takes the count to 0 and deletes the
        // provider.
        const HRESULT result = provider->QueryInterface(iid, object);
        provider->Release();
        return result;
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        // Locks share the counter with live providers, so DllCanUnloadNow has a single number to
        // test.
        lock ? ++gUsers : --gUsers;
        return S_OK;
    }
};

ClassFactory gFactory;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        gModule = instance;
    }
    return TRUE;
}

STDAPI DllCanUnloadNow()
{
    return gUsers == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!IsEqualCLSID(clsid, kThumbnailHandlerClass)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return gFactory.QueryInterface(iid, object);
}

STDAPI DllRegisterServer()
{
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(gModule, path, MAX_PATH + 1);
    // A path that does not fit is cut and gives the buffer's size, MAX_PATH + 1, so it fails here
    // instead of being registered incomplete.
    if (length == 0 || length > MAX_PATH) {
        return SELFREG_E_CLASS;
    }
    return registerThumbnailHandler(path);
}

STDAPI DllUnregisterServer()
{
    return unregisterThumbnailHandler();
}

}
