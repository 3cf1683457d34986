// The first 256x256 sheet file (64 tiles, 256 x 16384 pixels at 24 bits) from the Sonic 1
// sample's tables: streamed band by band as the sheet writer makes the file (tiles drawn afresh
// each time, bytes handed to a sink that drops them), drawn by the compositor into a bitmap as
// the previews are, and drawn by the literal per-pixel procedure.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/byte_sink.h"
#include "levelart/tables.h"
#include "sample_art.h"
#include "testing/reference_compositor.h"
#include "tiles/compositor.h"
#include "tiles/picture_files.h"
#include "tiles/sheet_export.h"

namespace {

using namespace ripper;

class NullSink : public ByteSink {
public:
    Result<void> Write(std::span<const std::uint8_t> bytes) override {
        benchmark::DoNotOptimize(bytes.data());
        return {};
    }
};

void BM_Sheet256_Streamed(benchmark::State& state) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    NullSink sink;
    for (auto _ : state) {
        tiles::ArtWriter writer(*art);
        (void)writer.Write(tiles::SheetPicture(writer.tiles(), tiles::SheetFile::Tiles256x256First),
                           sink);
    }
    state.SetBytesProcessed(state.iterations() * 256 * 16384 * 3);
}

// The same sheet as an indexed PNG file; the bytes written are reported, to weigh the time
// against the size.
void BM_Sheet256_Png(benchmark::State& state) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    const tiles::Sheet sheet = tiles::SheetOf(tiles::SheetFile::Tiles256x256First);
    struct Counting : ByteSink {
        std::size_t bytes = 0;
        Result<void> Write(std::span<const std::uint8_t> part) override {
            bytes += part.size();
            return {};
        }
    } sink;
    tiles::TileCache cache(*art, tiles::PixelFormat::Index8);
    for (auto _ : state) {
        sink.bytes = 0;
        (void)tiles::WritePng(tiles::SheetPicture(cache, tiles::SheetFile::Tiles256x256First),
                              art->Pallete, {false}, sink);
    }
    state.counters["file_KB"] = static_cast<double>(sink.bytes) / 1024.0;
    state.SetBytesProcessed(state.iterations() * sheet.width * sheet.height);
}

template <typename Compositor>
void DrawSheet(benchmark::State& state) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    raster::cBitMap sheet;
    (void)sheet.MakeNew(16384, 256, 24);
    for (auto _ : state) {
        const Compositor compositor(*art);
        for (int n = 0; n <= 63; ++n)
            compositor.WriteTile256x256(sheet, static_cast<std::int16_t>(n), 0,
                                        static_cast<std::int16_t>(256 * n));
        benchmark::DoNotOptimize(sheet.Bits().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 256 * 16384 * 3);
}

// The literal procedure as the dump command runs it: a new bitmap for the file, then every pixel.
void BM_Sheet256_LiteralIntoNewBitmap(benchmark::State& state) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    for (auto _ : state) {
        raster::cBitMap sheet;
        (void)sheet.MakeNew(16384, 256, 24);
        const tiles::ReferenceCompositor compositor(*art);
        for (int n = 0; n <= 63; ++n)
            compositor.WriteTile256x256(sheet, static_cast<std::int16_t>(n), 0,
                                        static_cast<std::int16_t>(256 * n));
        benchmark::DoNotOptimize(sheet.Bits().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 256 * 16384 * 3);
}

void BM_Sheet256_IntoBitmap(benchmark::State& state) { DrawSheet<tiles::Compositor>(state); }
void BM_Sheet256_Literal(benchmark::State& state) { DrawSheet<tiles::ReferenceCompositor>(state); }

BENCHMARK(BM_Sheet256_Streamed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet256_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet256_IntoBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet256_Literal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet256_LiteralIntoNewBitmap)->Unit(benchmark::kMillisecond);

}  // namespace
