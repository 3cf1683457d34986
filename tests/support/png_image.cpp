#include "support/png_image.h"

#include <zlib.h>

#include <cstring>
#include <string>

#if defined(_WIN32)
#include <wincodec.h>
#include <windows.h>
#else
#include <spng.h>
#endif

namespace ripper::testing {

#if defined(_WIN32)

namespace {

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The header, the palette and the transparency as the file's chunks hold them, read from the
// bytes themselves: what the system's encoder wrote is checked, not what its decoder makes of it.
bool ReadChunks(std::span<const std::uint8_t> file, PngImage& image) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return false;
    bool header = false;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = BigEndian32(&file[at]);
        if (length > file.size() - at - 12) return false;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* body = &file[at + 8];
        if (type == "IHDR" && length == 13) {
            image.width = BigEndian32(body);
            image.height = BigEndian32(body + 4);
            image.bitDepth = body[8];
            image.colorType = body[9];
            header = true;
        } else if (type == "PLTE") {
            for (std::uint32_t i = 0; i + 3 <= length; i += 3)
                image.palette.push_back({body[i], body[i + 1], body[i + 2]});
        } else if (type == "tRNS") {
            image.alpha.assign(body, body + length);
        } else if (type == "IEND") {
            return header;
        }
        at += 12 + std::size_t{length};
    }
    return false;
}

// The colour indices, top row first, decoded by the system's codecs; empty when they cannot be.
std::vector<std::uint8_t> DecodeIndices(std::span<const std::uint8_t> file, std::uint32_t width,
                                        std::uint32_t height) {
    std::vector<std::uint8_t> indices;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    WICPixelFormatGUID format{};
    UINT frameWidth = 0, frameHeight = 0;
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
    if (SUCCEEDED(hr)) hr = frame->GetSize(&frameWidth, &frameHeight);
    if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&format);
    if (SUCCEEDED(hr) && format == GUID_WICPixelFormat8bppIndexed && frameWidth == width &&
        frameHeight == height) {
        indices.resize(static_cast<std::size_t>(width) * height);
        if (FAILED(frame->CopyPixels(nullptr, width, static_cast<UINT>(indices.size()),
                                     indices.data())))
            indices.clear();
    }
    for (IUnknown* object : {static_cast<IUnknown*>(frame), static_cast<IUnknown*>(decoder),
                             static_cast<IUnknown*>(stream), static_cast<IUnknown*>(factory)})
        if (object) object->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return indices;
}

}  // namespace

PngImage ReadPng(std::span<const std::uint8_t> file) {
    PngImage image;
    if (!ReadChunks(file, image)) return image;
    image.indices = DecodeIndices(file, image.width, image.height);
    image.ok = !image.indices.empty();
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

RgbaImage ReadPngRgba(std::span<const std::uint8_t> file) {
    RgbaImage image;
    spng_ctx* context = spng_ctx_new(0);
    if (context == nullptr) return image;
    spng_ihdr header{};
    std::size_t size = 0;
    if (spng_set_png_buffer(context, file.data(), file.size()) == 0 &&
        spng_get_ihdr(context, &header) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        image.width = header.width;
        image.height = header.height;
        image.rgba.resize(size);
        image.ok = spng_decode_image(context, image.rgba.data(), size, SPNG_FMT_RGBA8,
                                     SPNG_DECODE_TRNS) == 0;
    }
    spng_ctx_free(context);
    return image;
}

#endif

std::vector<int> PngRowFilters(std::span<const std::uint8_t> file) {
    const auto big = [&](std::size_t at) {
        return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 |
               std::uint32_t{file[at + 2]} << 8 | file[at + 3];
    };
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> deflated;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = big(at);
        if (length > file.size() - at - 12) return {};
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        if (type == "IHDR" && length == 13) width = big(at + 8), height = big(at + 12);
        if (type == "IDAT")
            deflated.insert(deflated.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        at += 12 + length;
    }
    const std::size_t stride = std::size_t{width} + 1;  // 8 bits a pixel, after the filter's byte
    std::vector<std::uint8_t> rows(stride * height);
    uLongf size = static_cast<uLongf>(rows.size());
    if (rows.empty() ||
        uncompress(rows.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())) !=
            Z_OK ||
        size != rows.size())
        return {};
    std::vector<int> filters;
    for (std::uint32_t y = 0; y < height; ++y) filters.push_back(rows[stride * y]);
    return filters;
}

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
