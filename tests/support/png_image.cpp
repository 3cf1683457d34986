#include "support/png_image.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#include <wincodec.h>
#else
#include <spng.h>
#endif

namespace ripper::testing {

#if defined(_WIN32)

PngImage ReadPng(std::span<const std::uint8_t> file) {
    PngImage image;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICPalette* palette = nullptr;
    WICPixelFormatGUID format{};
    UINT width = 0, height = 0, count = 0;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromMemory(const_cast<BYTE*>(file.data()),
                                          static_cast<DWORD>(file.size()));
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
    if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&format);
    if (SUCCEEDED(hr) && format == GUID_WICPixelFormat8bppIndexed) {
        image.width = width;
        image.height = height;
        image.colorType = 3;
        image.bitDepth = 8;
        hr = factory->CreatePalette(&palette);
        if (SUCCEEDED(hr)) hr = frame->CopyPalette(palette);
        WICColor colours[256] = {};
        if (SUCCEEDED(hr)) hr = palette->GetColors(256, colours, &count);
        std::size_t transparentUpTo = 0;
        for (UINT i = 0; SUCCEEDED(hr) && i < count; ++i) {
            image.palette.push_back({static_cast<std::uint8_t>(colours[i] >> 16),
                                     static_cast<std::uint8_t>(colours[i] >> 8),
                                     static_cast<std::uint8_t>(colours[i])});
            image.alpha.push_back(static_cast<std::uint8_t>(colours[i] >> 24));
            if (image.alpha.back() != 255) transparentUpTo = i + 1;
        }
        // As a tRNS chunk gives it: up to the last colour that is not opaque.
        image.alpha.resize(transparentUpTo);
        image.indices.resize(static_cast<std::size_t>(width) * height);
        if (SUCCEEDED(hr))
            hr = frame->CopyPixels(nullptr, width, static_cast<UINT>(image.indices.size()),
                                   image.indices.data());
        image.ok = SUCCEEDED(hr);
    }
    for (IUnknown* object : {static_cast<IUnknown*>(palette), static_cast<IUnknown*>(frame),
                             static_cast<IUnknown*>(decoder), static_cast<IUnknown*>(stream),
                             static_cast<IUnknown*>(factory)})
        if (object) object->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return image;
}

#else

PngImage ReadPng(std::span<const std::uint8_t> file) {
    PngImage image;
    spng_ctx* context = spng_ctx_new(0);
    if (context == nullptr) return image;
    spng_ihdr header{};
    spng_plte plte{};
    std::size_t size = 0;
    if (spng_set_png_buffer(context, file.data(), file.size()) == 0 &&
        spng_get_ihdr(context, &header) == 0 && spng_get_plte(context, &plte) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_PNG, &size) == 0) {
        image.width = header.width;
        image.height = header.height;
        image.colorType = header.color_type;
        image.bitDepth = header.bit_depth;
        for (std::uint32_t i = 0; i < plte.n_entries; ++i)
            image.palette.push_back(
                {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
        spng_trns trns{};
        if (spng_get_trns(context, &trns) == 0)
            image.alpha.assign(trns.type3_alpha, trns.type3_alpha + trns.n_type3_entries);
        image.indices.resize(size);
        image.ok = spng_decode_image(context, image.indices.data(), size, SPNG_FMT_PNG, 0) == 0;
    }
    spng_ctx_free(context);
    return image;
}

#endif

std::vector<std::uint8_t> BmpPixelsTopDown(std::span<const std::uint8_t> file) {
    std::uint32_t offset = 0;
    std::int32_t width = 0, height = 0;
    std::memcpy(&offset, file.data() + 10, 4);
    std::memcpy(&width, file.data() + 18, 4);
    std::memcpy(&height, file.data() + 22, 4);
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(row * static_cast<std::size_t>(height));
    for (std::int32_t y = height - 1; y >= 0; --y) {
        const std::uint8_t* start = file.data() + offset + static_cast<std::size_t>(y) * row;
        pixels.insert(pixels.end(), start, start + row);
    }
    return pixels;
}

}  // namespace ripper::testing
