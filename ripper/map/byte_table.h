// A resizable table of bytes with one or two indices, shaped the way a map file describes it:
// for each index a number of values and the value it starts from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ripper::map {

// The values one index of a table runs over: Count numbers from LowerBound up.
struct Bound {
    std::uint32_t Count = 0;
    std::int32_t LowerBound = 0;
    bool operator==(const Bound&) const = default;
};

// Either no storage at all (every bound zero) or a count of at least 1 for every index and one
// byte per combination of indices, the first index varying fastest.
template <int Dims>
class ByteTable {
public:
    static constexpr int kDims = Dims;

    ByteTable() = default;

    // A zero-filled table; a zero count for any index leaves it without storage.
    explicit ByteTable(const std::array<Bound, Dims>& bounds) {
        std::size_t cells = 1;
        for (const Bound& bound : bounds) cells *= bound.Count;
        if (cells == 0) return;
        bounds_ = bounds;
        cells_.assign(cells, 0);
    }

    bool HasStorage() const { return !cells_.empty(); }

    // Bounds in index order (for a layer: the columns, then the rows).
    const std::array<Bound, Dims>& Bounds() const { return bounds_; }
    std::uint32_t Count(int index) const { return bounds_[index].Count; }

    // Every cell, the first index varying fastest, as a map file stores them.
    std::span<std::uint8_t> Cells() { return cells_; }
    std::span<const std::uint8_t> Cells() const { return cells_; }

    // Cells by position, counted from 0 whatever the lower bounds are.
    std::uint8_t& at(std::size_t i) requires(Dims == 1) { return cells_.at(i); }
    std::uint8_t at(std::size_t i) const requires(Dims == 1) { return cells_.at(i); }
    std::uint8_t& at(std::size_t column, std::size_t row) requires(Dims == 2) {
        return cells_.at(Position(column, row));
    }
    std::uint8_t at(std::size_t column, std::size_t row) const requires(Dims == 2) {
        return cells_.at(Position(column, row));
    }

    bool operator==(const ByteTable&) const = default;

private:
    std::size_t Position(std::size_t column, std::size_t row) const {
        // A column past the end would otherwise land in the next row.
        if (column >= bounds_[0].Count) return cells_.size();
        return row * bounds_[0].Count + column;
    }

    std::array<Bound, Dims> bounds_{};
    std::vector<std::uint8_t> cells_;
};

}  // namespace ripper::map
