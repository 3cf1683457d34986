#include "support/level_state.h"

#include "sample_art.h"

namespace ripper::testing {

namespace {

// Where a Sonic 2 save state keeps its layout: 16 rows of 0x80 foreground bytes, then 0x80
// background bytes.
constexpr std::size_t kSonic2Layout = 0xA478;
constexpr int kColumns = 0x80;
constexpr int kRows = 16;

std::uint8_t CellOf(const levelart::LayoutPlane& plane, int column, int row) {
    return column < plane.columns && row < plane.rows ? plane.at(column, row) : 0;
}

}  // namespace

std::vector<std::uint8_t> Sonic2StateWithLayout(const levelart::LayoutPlane& foreground,
                                                const levelart::LayoutPlane& background) {
    const auto art = samples::MakeSampleArt();
    std::vector<std::uint8_t> state = samples::EncodeSaveState(*art, levelart::LoadAs::Sonic2);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const std::size_t at = kSonic2Layout + static_cast<std::size_t>(r) * 2 * kColumns + c;
            state[at] = CellOf(foreground, c, r);
            state[at + kColumns] = CellOf(background, c, r);
        }
    return state;
}

}  // namespace ripper::testing
