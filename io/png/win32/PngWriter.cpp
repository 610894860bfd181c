// PNG encoding on Windows, through the Windows Imaging Component: the
// system's own encoder, where libpng is not at hand.
#include "io/png/PngWriter.h"

#include <wincodec.h>
#include <windows.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

template <typename T>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com()
    {
        if (object_ != nullptr) {
            object_->Release();
        }
    }
    T* get() const { return object_; }
    T** out() { return &object_; }
    T* operator->() const { return object_; }

private:
    T* object_ = nullptr;
};

// COM on this thread for the length of one encoding; a thread that has it
// already keeps it as it was.
class ComThread {
public:
    ComThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;
    ~ComThread()
    {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }

private:
    HRESULT result_;
};

void check(HRESULT result)
{
    if (result == E_OUTOFMEMORY) {
        throw std::bad_alloc();
    }
    if (FAILED(result)) {
        throw std::runtime_error("the PNG encoder failed");
    }
}

}  // namespace

std::vector<unsigned char> encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    if (width < 1 || height < 1) {
        throw std::runtime_error("cannot write an empty picture");
    }
    const ComThread com;
    Com<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(factory.out())));
    Com<IStream> stream;
    check(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()));
    Com<IWICBitmapEncoder> encoder;
    check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out()));
    check(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache));
    Com<IWICBitmapFrameEncode> frame;
    check(encoder->CreateNewFrame(frame.out(), nullptr));
    check(frame->Initialize(nullptr));
    check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)));
    if (density) {
        // The encoder takes dots per inch and stores pixels per metre.
        check(frame->SetResolution(density->x * 0.0254, density->y * 0.0254));
    }
    // The buffer's pixels are blue, green, red and alpha bytes, not
    // premultiplied, which the encoder stores as an 8-bit RGBA picture.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    check(frame->SetPixelFormat(&format));
    if (format != GUID_WICPixelFormat32bppBGRA) {
        throw std::runtime_error("the PNG encoder does not take 32-bit pixels");
    }
    const UINT stride = static_cast<UINT>(width) * 4;
    const unsigned long long bytes = static_cast<unsigned long long>(stride) * static_cast<UINT>(height);
    if (bytes > 0xFFFFFFFFull) {
        throw std::runtime_error("a picture too large for the PNG encoder");
    }
    BYTE* pixels = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(picture.getPixels()));
    check(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(bytes), pixels));
    check(frame->Commit());
    check(encoder->Commit());

    HGLOBAL memory = nullptr;
    check(GetHGlobalFromStream(stream.get(), &memory));
    STATSTG status{};
    check(stream->Stat(&status, STATFLAG_NONAME));
    const std::size_t size = static_cast<std::size_t>(status.cbSize.QuadPart);
    std::vector<unsigned char> out(size);
    const void* encoded = GlobalLock(memory);
    if (encoded == nullptr) {
        throw std::runtime_error("the PNG encoder failed");
    }
    std::memcpy(out.data(), encoded, size);
    GlobalUnlock(memory);
    return out;
}

// The system's encoder has its own compression and runs on the calling thread.
std::vector<unsigned char> encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density,
                                     const PngOptions&)
{
    return encodePng(picture, density);
}
