#include "support/png_image.h"

#include <spng.h>

#include <cstring>

namespace ripper::testing {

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
