// The level window's view of the largest level (a Sonic 2 layout with every one of its 128 x 16
// cells filled: 16384 x 2048 pixels): one window's worth of pixels (1280 x 800) asked of the
// level form at each zoom, as a paint does, against the whole plane drawn at 1:1. The peak
// resident memory the process reached is reported beside each, to show what a view costs
// next to a picture of the whole level (32 MB at 8 bits, 128 MB at 32).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "forms/level_form.h"
#include "levelart/tables.h"
#include "sample_art.h"

namespace {

using namespace ripper;

constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;

class NoView : public forms::LevelView {
public:
    void PictureChanged() override {}
    void Scrolled(int, int) override {}
};

// Every cell of both planes filled, tiles 1 to 255 in turn.
forms::LevelSource LargestLevel() {
    forms::LevelSource source;
    source.kind = levelart::LoadAs::Sonic2;
    for (levelart::LayoutPlane* plane : {&source.foreground, &source.background}) {
        plane->columns = 0x80;
        plane->rows = 16;
        for (int n = 0; n < 0x80 * 16; ++n)
            plane->cells.push_back(static_cast<std::uint8_t>(n % 255 + 1));
    }
    return source;
}

double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A view's worth of pixels from the middle of the level at zoom step state.range(0).
void BM_LevelView(benchmark::State& state) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    NoView view;
    forms::LevelForm form(*art, LargestLevel(), view);
    form.SetZoom(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kViewWidth) * kViewHeight);
    const int left = std::max(0, form.ShownWidth() / 2 - kViewWidth / 2);
    const int top = std::max(0, form.ShownHeight() / 2 - kViewHeight / 2);
    for (auto _ : state) {
        form.Render(left, top, kViewWidth, kViewHeight, pixels, kViewWidth);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(forms::kZoomSteps[state.range(0)].caption);
    state.counters["peak_MB"] = PeakResidentMB();
    state.SetItemsProcessed(state.iterations() * kViewWidth * kViewHeight);
}
BENCHMARK(BM_LevelView)->DenseRange(0, static_cast<int>(std::size(forms::kZoomSteps)) - 1);

// The whole foreground at 1:1 in one buffer, as a view that kept the level's picture would.
// Run last: the peak it leaves is what the runs before it did not reach.
void BM_LevelWholePicture(benchmark::State& state) {
    const std::unique_ptr<levelart::LevelArt> art = samples::MakeSampleArt();
    NoView view;
    forms::LevelForm form(*art, LargestLevel(), view);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(form.ShownWidth()) *
                                     form.ShownHeight());
    for (auto _ : state) {
        form.Render(0, 0, form.ShownWidth(), form.ShownHeight(), pixels, form.ShownWidth());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["peak_MB"] = PeakResidentMB();
    state.SetItemsProcessed(state.iterations() * form.ShownWidth() * form.ShownHeight());
}
BENCHMARK(BM_LevelWholePicture)->Unit(benchmark::kMillisecond);

}  // namespace
