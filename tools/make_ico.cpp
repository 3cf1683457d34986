// make-ico FILE SIZE...: writes the window's icon as a Windows icon file with a picture of each
// size (32 bits a pixel with alpha, the corners transparent), for the resources of ripper.exe. A
// build for Windows runs it on the machine that builds (tools/host), so it needs nothing but the
// icon's picture and the C++ library.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "forms/window_icon_art.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One picture as an icon holds it: a bitmap header whose height counts the colour rows and the
// mask's, the colours bottom row first as blue, green, red and alpha, then the mask, bottom row
// first too, set where the picture is transparent (for what draws icons without alpha).
std::vector<std::uint8_t> IconImage(int size) {
    const std::vector<std::uint32_t> pixels = ripper::forms::WindowIconPixels(size);
    const auto side = static_cast<std::uint32_t>(size);
    const std::uint32_t maskStride = (side + 31) / 32 * 4;
    std::vector<std::uint8_t> image;
    Put32(image, 40);
    Put32(image, side);
    Put32(image, 2 * side);
    Put16(image, 1);   // planes
    Put16(image, 32);  // bits a pixel
    Put32(image, 0);   // uncompressed
    Put32(image, side * side * 4 + maskStride * side);
    for (int field = 0; field < 4; ++field) Put32(image, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) Put32(image, pixels[static_cast<std::size_t>(y) * side + x]);
    const std::size_t mask = image.size();
    image.resize(mask + maskStride * side, 0);
    for (int y = size - 1, row = 0; y >= 0; --y, ++row)
        for (int x = 0; x < size; ++x)
            if (pixels[static_cast<std::size_t>(y) * side + x] >> 24 == 0)
                image[mask + row * maskStride + x / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-ico FILE SIZE...\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int arg = 2; arg < argc; ++arg) {
        const int size = std::atoi(argv[arg]);
        // An icon's directory gives a side in one byte, 0 standing for 256.
        if (size < 1 || size > 256) {
            std::fprintf(stderr, "make-ico: '%s' is no icon size\n", argv[arg]);
            return 2;
        }
        sizes.push_back(size);
    }
    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);  // an icon, not a cursor
    Put16(file, static_cast<unsigned>(sizes.size()));
    std::vector<std::uint8_t> images;
    auto offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (int size : sizes) {
        const std::vector<std::uint8_t> image = IconImage(size);
        file.push_back(static_cast<std::uint8_t>(size & 0xFF));
        file.push_back(static_cast<std::uint8_t>(size & 0xFF));
        file.push_back(0);  // no palette
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(image.size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(image.size());
        images.insert(images.end(), image.begin(), image.end());
    }
    file.insert(file.end(), images.begin(), images.end());
    std::FILE* out = std::fopen(argv[1], "wb");
    bool written = out != nullptr;
    if (out != nullptr) {
        written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
        written = std::fclose(out) == 0 && written;
    }
    if (!written) {
        std::fprintf(stderr, "make-ico: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
