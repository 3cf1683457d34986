// Comparison of large tables that names the first element that differs, instead of printing
// both tables whole.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace ripper::testing {

template <typename Table>
::testing::AssertionResult SameTable(const Table& actual, const Table& expected,
                                     std::size_t count = std::size(Table{})) {
    for (std::size_t i = 0; i < count; ++i)
        if (!(actual[i] == expected[i]))
            return ::testing::AssertionFailure() << "the first difference is at element " << i;
    return ::testing::AssertionSuccess();
}

}  // namespace ripper::testing

#include "levelart/tables.h"

namespace ripper::testing {

// Compares two whole sets of tables, naming the table and element of the first difference.
inline ::testing::AssertionResult SameArt(const levelart::LevelArt& a,
                                          const levelart::LevelArt& b) {
    if (auto r = SameTable(a.Pallete, b.Pallete); !r) return r << " of Pallete";
    if (auto r = SameTable(a.Tiles8x8, b.Tiles8x8); !r) return r << " of Tiles8x8";
    if (auto r = SameTable(a.Tiles16x16, b.Tiles16x16); !r) return r << " of Tiles16x16";
    if (auto r = SameTable(a.Tiles128x128, b.Tiles128x128); !r) return r << " of Tiles128x128";
    if (auto r = SameTable(a.Tiles256x256, b.Tiles256x256); !r) return r << " of Tiles256x256";
    return ::testing::AssertionSuccess();
}

// True when every table holds only zeros, as before any load.
inline ::testing::AssertionResult EmptyArt(const levelart::LevelArt& art) {
    static const auto empty = std::make_unique<levelart::LevelArt>();
    return SameArt(art, *empty);
}

}  // namespace ripper::testing
