// The 256x256 sheet (64 tiles into 256 x 16384 at 24 bits) drawn by the fast compositor and by
// the per-pixel reference, from the Sonic 1 sample's tables.
#include <benchmark/benchmark.h>

#include <memory>

#include "levelart/tables.h"
#include "sample_art.h"
#include "tiles/compositor.h"

namespace {

using namespace ripper;

// The sheet export draws each file within a cache scope; the reference has none.
auto OpenCache(const tiles::Compositor& compositor) {
    return std::make_unique<tiles::Compositor::CacheScope>(compositor);
}
int OpenCache(const tiles::ReferenceCompositor&) { return 0; }

template <typename Compositor>
void DrawSheet(benchmark::State& state) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    const Compositor compositor(*art);
    raster::cBitMap sheet;
    sheet.MakeNew(16384, 256, 24);
    for (auto _ : state) {
        [[maybe_unused]] const auto scope = OpenCache(compositor);
        for (int n = 0; n <= 63; ++n)
            compositor.WriteTile256x256(sheet, static_cast<std::int16_t>(n), 0,
                                        static_cast<std::int16_t>(256 * n));
        benchmark::DoNotOptimize(sheet.Bits().data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64 * 65536);  // pixels
    state.SetBytesProcessed(state.iterations() * 256 * 16384 * 3);
}

void BM_Sheet256_Fast(benchmark::State& state) { DrawSheet<tiles::Compositor>(state); }
void BM_Sheet256_Reference(benchmark::State& state) {
    DrawSheet<tiles::ReferenceCompositor>(state);
}

BENCHMARK(BM_Sheet256_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet256_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
