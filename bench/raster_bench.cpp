// The sheet export's costs: drawing every pixel of the largest sheet (256 x 16384 at 24 bits)
// through SetPixel, and writing it as a BMP file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "raster/bitmap.h"

namespace {

using ripper::raster::cBitMap;

// 4194304 pixels a pass, the count SetItemsProcessed reports per iteration.
constexpr std::int32_t kWidth = 256;
constexpr std::int32_t kHeight = 16384;

// Each pixel gets its own SetPixel call, with colour bytes x, y and x ^ y cut to 8 bits so
// neighbouring pixels differ; level goes unchanged into every call.
void DrawAll(cBitMap& bmp, std::uint8_t level) {
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x) {
            std::uint8_t blend = level;
            bmp.SetPixel(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                         static_cast<std::uint8_t>(x ^ y), 0, blend);
        }
}

void SetPixelSheet(benchmark::State& state, std::uint8_t level) {
    // Made once outside the timed loop, so each iteration times the drawing alone.
    cBitMap bmp;
    (void)bmp.MakeNew(kHeight, kWidth, 24);
    for (auto _ : state) {
        DrawAll(bmp, level);
        benchmark::DoNotOptimize(bmp.Bits().data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_SetPixelSheet(benchmark::State& state) { SetPixelSheet(state, 255); }
// The two runs differ only in the level passed to every SetPixel call.
void BM_SetPixelSheetBlended(benchmark::State& state) { SetPixelSheet(state, 128); }

void BM_SaveSheet(benchmark::State& state) {
    cBitMap bmp;
    (void)bmp.MakeNew(kHeight, kWidth, 24);
    DrawAll(bmp, 255);
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
    char folder[] = "/tmp/raster_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/sheet.bmp";
    for (auto _ : state)
        if (!bmp.Save(path)) state.SkipWithError("the sheet could not be saved");
    // 54 is the BMP file header (14 bytes) plus the info header (40), ahead of the pixel rows.
    state.SetBytesProcessed(state.iterations() *
                            (54 + static_cast<std::int64_t>(bmp.Bits().size())));
    // The file goes first, since rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace

BENCHMARK(BM_SetPixelSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPixelSheetBlended)->Unit(benchmark::kMillisecond);
// Real time, so time spent waiting on the file system is counted too.
BENCHMARK(BM_SaveSheet)->Unit(benchmark::kMillisecond)->UseRealTime();
