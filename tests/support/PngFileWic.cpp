// The test pictures on Windows, through the Windows Imaging Component.
#include "support/GoldenImage.h"

#include <wincodec.h>
#include <windows.h>

#include <stdexcept>
#include <string>

namespace {

// Holds one COM reference and gives it back at the end of the scope. The creating calls write
// straight into object, so it must still be null then. A copy would release the same reference
// twice; pass it by reference.
template <typename T>
struct Released {
    T* object = nullptr;
    ~Released()
    {
        if (object != nullptr) {
            object->Release();
        }
    }
    T* operator->() const { return object; }
};

void check(HRESULT result, const std::string& what)
{
    // Only negative results fail; other success codes such as S_FALSE pass.
    if (FAILED(result)) {
        throw std::runtime_error(what);
    }
}

std::wstring widePath(const std::string& path)
{
    // The first call only measures. A length of -1 makes it count the closing zero, so "a.png"
    // gives 6, and the string is cut back to 5 below.
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (length < 1) {
        throw std::runtime_error("not a UTF-8 path: " + path);
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length) - 1);
    return wide;
}

// COM for this thread, for as long as the picture is read or written.
class ComScope {
public:
    // A thread that already has COM in this mode gives S_FALSE, a success that needs its own
    // CoUninitialize. One set up in another mode gives a failure, and then nothing may be undone
    // here.
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope()
    {
        if (initialised_) {
            CoUninitialize();
        }
    }

private:
    bool initialised_;
};

void makeFactory(Released<IWICImagingFactory>& factory, const std::string& path)
{
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(&factory.object)),
          "no imaging component for " + path);
}

}  // namespace

void writePngForTest(const DrawBuffer& picture, const std::string& path)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    if (width < 1 || height < 1) {
        throw std::runtime_error("cannot write an empty picture");
    }
    const std::string failure = "cannot write " + path;
    // Declared before the interface holders, so it is destroyed after them: COM must not end while
    // references are still to be released.
    ComScope com;
    Released<IWICImagingFactory> factory;
    makeFactory(factory, path);
    Released<IWICStream> stream;
    check(factory->CreateStream(&stream.object), failure);
    check(stream->InitializeFromFilename(widePath(path).c_str(), GENERIC_WRITE), failure);
    Released<IWICBitmapEncoder> encoder;
    check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder.object), failure);
    check(encoder->Initialize(stream.object, WICBitmapEncoderNoCache), failure);
    Released<IWICBitmapFrameEncode> frame;
    check(encoder->CreateNewFrame(&frame.object, nullptr), failure);
    check(frame->Initialize(nullptr), failure);
    check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), failure);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // The encoder may put the nearest format it supports in place of the one asked for and still
    // succeed, hence the comparison that follows.
    check(frame->SetPixelFormat(&format), failure);
    if (format != GUID_WICPixelFormat32bppBGRA) {
        throw std::runtime_error(failure + ": the encoder does not take 32-bit BGRA pixels");
    }
    // The pixels are blue, green, red, alpha bytes, as the encoder takes them.
    const UINT stride = static_cast<UINT>(width) * 4;
    // A picture of 37 x 29 pixels has a stride of 148 bytes and a size of 4292.
    const UINT size = stride * static_cast<UINT>(height);
    // WritePixels takes a pointer to bytes that are not const, though it only reads them.
    BYTE* bytes = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(picture.getPixels()));
    check(frame->WritePixels(static_cast<UINT>(height), stride, size, bytes), failure);
    // The frame must be committed before the encoder, and the file is complete only after both.
    check(frame->Commit(), failure);
    check(encoder->Commit(), failure);
}

DrawBuffer readPngForTest(const std::string& path)
{
    const std::string failure = "cannot read " + path;
    ComScope com;
    Released<IWICImagingFactory> factory;
    makeFactory(factory, path);
    Released<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromFilename(widePath(path).c_str(), nullptr, GENERIC_READ,
                                             WICDecodeMetadataCacheOnDemand, &decoder.object),
          failure);
    Released<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, &frame.object), failure);
    WICPixelFormatGUID format;
    // The stored format is checked before any conversion, because the converter would also accept
    // others, such as 16-bit or palette pictures, and change their values unnoticed.
    check(frame->GetPixelFormat(&format), failure);
    // Opaque pictures are RGB; they come out with every alpha 255.
    if (format != GUID_WICPixelFormat32bppRGBA && format != GUID_WICPixelFormat32bppBGRA &&
        format != GUID_WICPixelFormat24bppRGB && format != GUID_WICPixelFormat24bppBGR) {
        throw std::runtime_error(path + " is not an 8-bit RGB or RGBA picture");
    }
    UINT width = 0;
    UINT height = 0;
    check(frame->GetSize(&width, &height), failure);
    Released<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(&converter.object), failure);
    // Brings all four accepted formats to blue, green, red, alpha, the order in which
    // writePngForTest hands over the buffer.
    check(converter->Initialize(frame.object, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          failure);
    DrawBuffer picture(static_cast<int>(width), static_cast<int>(height));
    const UINT stride = width * 4;
    // A null rectangle means the whole picture. The rows land in the buffer without gaps, as the
    // stride is exactly four bytes per pixel.
    check(converter->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(picture.getPixels())),
          failure);
    return picture;
}
