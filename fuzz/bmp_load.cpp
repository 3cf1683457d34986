// Any bytes, as a file, through cBitMap::Load; then whatever it made is drawn on, read, presented
// and reordered. A crash, a sanitizer report, a picture whose buffer does not match its header or
// a surface handle left behind stops the run.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/scripted_dialogs.h"
#include "platform/surface.h"
#include "raster/bitmap.h"

namespace {

using ripper::raster::cBitMap;
namespace platform = ripper::platform;

const std::string& InputPath() {
    static const std::string path = [] {
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(folder) + "/bmp_load_XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) close(fd);
        atexit([] { unlink(InputPath().c_str()); });
        return pattern;
    }();
    return path;
}

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckAgreement(const cBitMap& bmp) {
    if (!bmp.HasImage()) return;
    const auto& h = bmp.bmi().bmiHeader;
    Require(bmp.hDC() != 0 && bmp.hDIB() != 0);
    Require(bmp.Bits().size() == bmp.Stride() * static_cast<std::size_t>(h.biHeight));
    Require(h.biSizeImage == bmp.Bits().size());
}

// A refused header may hold any width and height; positions derived from them stay in range.
std::int32_t Clamp(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

void Use(cBitMap& bmp, platform::HDC target) {
    const std::int64_t w = bmp.Width(), h = bmp.Height();
    const std::int32_t xs[] = {-1, 0, Clamp(w / 2), Clamp(w - 1), Clamp(w)};
    const std::int32_t ys[] = {-1, 0, Clamp(h / 2), Clamp(h - 1), Clamp(h)};
    for (std::int32_t x : xs)
        for (std::int32_t y : ys) {
            std::uint8_t r, g, b, a;
            bmp.GetPixel(x, y, r, g, b, a);
            std::uint8_t blend = 128;
            bmp.SetPixel(x, y, 1, 2, 3, 4, blend);
            blend = 255;
            bmp.SetPixel(x, y, 5, 6, 7, 8, blend);
        }
    bmp.DrawTo(target, 0, 0, 0, 0, Clamp(w), Clamp(h), 1, 1, platform::SRCCOPY);
    bmp.DrawTo(target, Clamp(w / 3), Clamp(h / 3), 1, 1, Clamp(w), Clamp(h), 0.5, 2.5,
               platform::SRCINVERT);
    bmp.ZOrder(static_cast<std::int16_t>(bmp.OrderState() == 0 ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = InputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scope(dialogs);
    const platform::HDC target = platform::CreateTargetSurface(64, 64);
    {
        cBitMap bmp;
        bmp.MakeNew(4, 4, 24);
        bmp.Load(path);
        CheckAgreement(bmp);
        Use(bmp, target);
        bmp.Load("");
        CheckAgreement(bmp);
        Use(bmp, target);
    }
    platform::ReleaseTargetSurface(target);
    Require(platform::LiveContexts() == 0 && platform::LiveSections() == 0 &&
            platform::LiveTargets() == 0 && platform::RefusedDeletes() == 0);
    return 0;
}
