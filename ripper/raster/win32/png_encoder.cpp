// The PNG encoder on Windows: the system's own imaging codecs (WIC), which write indexed PNG
// files (colour type 3, 8 bits) with the palette as given and, for a palette with transparent
// colours, a tRNS chunk up to the last of them: the chunks libspng writes, and the same pixels.
// WIC takes no compression level (its PNG options are interlacing and the row filter), so the
// level is not used. The file is made in a stream in memory and handed to the sink whole after
// the last row, since WIC's encoders are not promised to write a stream from front to back.
#include "raster/png_encoder.h"

#include <wincodec.h>
#include <windows.h>

#include <vector>

#include "core/color.h"

namespace ripper::raster {

namespace {

template <typename T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// COM for the encoder's lifetime, unless the thread had it set up already in another way.
struct ComScope {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

}  // namespace

struct PngEncoder::State {
    // Declared first, so that it ends after every object below has been released.
    ComScope com;
    std::uint32_t height = 0;
    std::uint32_t rows = 0;
    std::uint32_t width = 0;
    ByteSink* sink = nullptr;
    Com<IWICImagingFactory> factory;
    Com<IStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
};

PngEncoder::PngEncoder(std::uint32_t width, std::uint32_t height, const PngPalette& palette, int,
                       ByteSink& sink)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.width = width;
    s.height = height;
    s.sink = &sink;
    if (FAILED(s.com.result) && s.com.result != RPC_E_CHANGED_MODE) {
        failed_ = Error{{}, "The PNG encoder could not be made (COM)."};
        return;
    }
    std::vector<WICColor> colours(static_cast<std::size_t>(palette.count));
    for (int i = 0; i < palette.count; ++i) {
        const std::uint32_t alpha = i < palette.alphaCount ? palette.alpha[i] : 255;
        colours[i] = color::ToArgb32({palette.rgb[i][0], palette.rgb[i][1], palette.rgb[i][2]},
                                     static_cast<std::uint8_t>(alpha));
    }
    Com<IWICPalette> wicPalette;
    Com<IPropertyBag2> options;
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&s.factory));
    if (SUCCEEDED(hr)) hr = CreateStreamOnHGlobal(nullptr, TRUE, &s.stream);
    if (SUCCEEDED(hr)) hr = s.factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &s.encoder);
    if (SUCCEEDED(hr)) hr = s.encoder->Initialize(s.stream.p, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = s.encoder->CreateNewFrame(&s.frame, &options);
    if (SUCCEEDED(hr)) hr = s.frame->Initialize(options.p);
    if (SUCCEEDED(hr)) hr = s.frame->SetSize(width, height);
    if (SUCCEEDED(hr)) hr = s.frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat8bppIndexed) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = s.factory->CreatePalette(&wicPalette);
    if (SUCCEEDED(hr))
        hr = wicPalette->InitializeCustom(colours.data(), static_cast<UINT>(colours.size()));
    if (SUCCEEDED(hr)) hr = s.frame->SetPalette(wicPalette.p);
    if (FAILED(hr))
        failed_ = Error{{}, "The PNG encoder failed (error 0x" + [hr] {
                            char text[16];
                            wsprintfA(text, "%08lX", static_cast<unsigned long>(hr));
                            return std::string(text);
                        }() + ")."};
}

Result<void> PngEncoder::Fail(Error error) {
    failed_ = std::move(error);
    return *failed_;
}

PngEncoder::~PngEncoder() = default;

Result<void> PngEncoder::Row(std::span<const std::uint8_t> indices) {
    if (failed_) return *failed_;
    State& s = *state_;
    HRESULT hr = s.frame->WritePixels(1, s.width, static_cast<UINT>(indices.size()),
                                      const_cast<BYTE*>(indices.data()));
    if (SUCCEEDED(hr) && ++s.rows == s.height) {
        // The last row: the file is made in memory, then handed to the sink whole.
        hr = s.frame->Commit();
        if (SUCCEEDED(hr)) hr = s.encoder->Commit();
        HGLOBAL memory = nullptr;
        if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(s.stream.p, &memory);
        STATSTG stat{};
        if (SUCCEEDED(hr)) hr = s.stream->Stat(&stat, STATFLAG_NONAME);
        if (SUCCEEDED(hr)) {
            const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(memory));
            Result<void> written =
                bytes == nullptr
                    ? Result<void>(Error{{}, "The file could not be written."})
                    : s.sink->Write({bytes, static_cast<std::size_t>(stat.cbSize.QuadPart)});
            GlobalUnlock(memory);
            if (!written) return Fail(std::move(written).error());
        }
    }
    if (FAILED(hr)) return Fail({{}, "The PNG encoder failed."});
    return {};
}

}  // namespace ripper::raster
