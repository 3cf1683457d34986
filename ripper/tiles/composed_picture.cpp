#include "tiles/composed_picture.h"

#include <algorithm>
#include <cstring>

namespace ripper::tiles {

namespace {

const levelart::LayoutPlane kNoPlane;

// A pattern's colour 0 lets what lies under it show: every colour number n x 16 is clear.
inline void Over(std::uint8_t* under, const std::uint8_t* over) {
    for (int i = 0; i < 16; ++i) under[i] = (over[i] & 15) != 0 ? over[i] : under[i];
}

}  // namespace

ComposedPicture::ComposedPicture(const levelart::LevelArt& art, const ComposedLevel& level,
                                 PixelFormat format)
    : level_(level),
      format_(format),
      low_(art, PixelFormat::Index8, PriorityFilter::Low),
      high_(art, PixelFormat::Index8, PriorityFilter::High),
      foreground_(low_, level.foreground ? *level.foreground : kNoPlane, level.kind),
      background_(low_, level.background ? *level.background : kNoPlane, level.kind),
      cellsPerTile_(levelart::LargeTileSide(level.kind) / 16) {
    columns_ = foreground_.Columns() > 0 ? foreground_.Columns() : background_.Columns();
    rows_ = std::max(foreground_.Rows(), background_.Rows());
    level_.backdrop &= 63;
    for (int n = 0; n < 64; ++n) {
        EncodePixel(art.Pallete[n / 16][n % 16], n, format, colors_[0][n]);
        if (level_.water)
            EncodePixel(level_.water->pallete[n / 16][n % 16], n + 64, format, colors_[1][n]);
    }
}

const levelart::PalleteTable* ComposedPicture::SecondPalette() const {
    return format_ == PixelFormat::Index8 && level_.water ? &level_.water->pallete : nullptr;
}

ComposedPicture::Coverage ComposedPicture::CoverageOf(int layer, int slot,
                                                      const std::uint8_t* pixels) const {
    const levelart::LevelArt& art = low_.art();
    if (coverage_.empty() || coverageVersion_ != art.Version()) {
        coverage_.assign(2 * levelart::kTiles16x16 * 4, kUnknown);
        coverageVersion_ = art.Version();
    }
    std::uint8_t& known = coverage_[static_cast<std::size_t>(layer) * levelart::kTiles16x16 * 4 +
                                    static_cast<std::size_t>(slot)];
    if (known == kUnknown) {
        int shown = 0;
        for (int i = 0; i < 256; ++i) shown += (pixels[i] & 15) != 0;
        known = shown == 0 ? kClear : shown == 256 ? kOpaque : kMixed;
    }
    return static_cast<Coverage>(known);
}

void ComposedPicture::ComposeCells(int row, int c0, int c1, std::uint8_t* out,
                                   std::ptrdiff_t stride) const {
    const std::size_t width = static_cast<std::size_t>(c1 - c0) * 16;
    for (int y = 0; y < 16; ++y) std::memset(out + y * stride, level_.backdrop, width);
    const int fgColumns = foreground_.Columns(), bgColumns = background_.Columns();
    const bool fg = row < foreground_.Rows(), bg = row < background_.Rows() && bgColumns > 0;
    if (fg) {
        fgCells_.resize(static_cast<std::size_t>(fgColumns));
        foreground_.CellRow(row, fgCells_);
    }
    if (bg) {
        bgCells_.resize(static_cast<std::size_t>(bgColumns));
        background_.CellRow(row, bgCells_);
    }
    // Back to front: the low background, the low foreground, the high background, the high
    // foreground.
    const struct {
        TileCache& cache;
        int priority;
        bool foreground;
    } layers[] = {{low_, 0, false}, {low_, 0, true}, {high_, 1, false}, {high_, 1, true}};
    for (const auto& layer : layers) {
        if (layer.foreground ? !fg : !bg) continue;
        for (int c = c0; c < c1; ++c) {
            const Cell* cell = nullptr;
            if (layer.foreground) {
                if (c >= fgColumns) break;
                cell = &fgCells_[static_cast<std::size_t>(c)];
            } else {
                cell = &bgCells_[static_cast<std::size_t>(c % bgColumns)];
            }
            if (cell->blank) continue;
            const TileCache::Tile tile = layer.cache.Find(cell->tile, cell->flips);
            if (!tile.pixels) continue;
            const Coverage coverage =
                CoverageOf(layer.priority, cell->tile * 4 + (cell->flips & 3), tile.pixels);
            if (coverage == kClear) continue;
            std::uint8_t* target = out + static_cast<std::ptrdiff_t>(c - c0) * 16;
            if (coverage == kOpaque)
                for (int y = 0; y < 16; ++y)
                    std::memcpy(target + y * stride, tile.pixels + y * 16, 16);
            else
                for (int y = 0; y < 16; ++y) Over(target + y * stride, tile.pixels + y * 16);
        }
    }
}

void ComposedPicture::Encode(int y, const std::uint8_t* indices, int count,
                             std::uint8_t* out) const {
    const bool water = UnderWater(y);
    if (format_ == PixelFormat::Index8) {
        if (!water) {
            std::memcpy(out, indices, static_cast<std::size_t>(count));
            return;
        }
        for (int x = 0; x < count; ++x) out[x] = static_cast<std::uint8_t>(indices[x] + 64);
        return;
    }
    const auto& colors = colors_[water ? 1 : 0];
    const int P = BytesPerPixel(format_);
    for (int x = 0; x < count; ++x, out += P) std::memcpy(out, colors[indices[x]], P);
}

void ComposedPicture::Band(int band, std::uint8_t* first, std::ptrdiff_t stride) const {
    const int width = Width();
    indices_.resize(static_cast<std::size_t>(width) * 16);
    ComposeCells(band, 0, columns_, indices_.data(), width);
    for (int y = 0; y < 16; ++y, first += stride)
        Encode(band * 16 + y, indices_.data() + static_cast<std::size_t>(y) * width, width, first);
}

void ComposedPicture::DrawScaled(int left, int top, int width, int height, int num, int den,
                                 std::uint8_t* first, std::ptrdiff_t stride) const {
    const int P = BytesPerPixel(format_);
    const std::int64_t pictureWidth = Width(), pictureHeight = Height();
    const auto scaled = [num, den](int start, int offset) {
        return (static_cast<std::int64_t>(start) + offset) * den / num;
    };
    // The cells the part shows, across.
    const std::int64_t firstX = std::min(scaled(left, 0), pictureWidth);
    const std::int64_t lastX = std::min(scaled(left, std::max(width - 1, 0)), pictureWidth - 1);
    const int c0 = static_cast<int>(firstX / 16);
    const int c1 = lastX < firstX ? c0 : static_cast<int>(lastX / 16) + 1;
    const int cellsWidth = (c1 - c0) * 16;
    indices_.resize(static_cast<std::size_t>(std::max(cellsWidth, 1)) * 16);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(width, 1)));
    std::int64_t cellRow = -1;
    for (int y = 0; y < height; ++y, first += stride) {
        const std::int64_t py = scaled(top, y);
        if (py >= pictureHeight || c1 == c0) {
            std::memset(first, 0, static_cast<std::size_t>(width) * P);
            continue;
        }
        if (py / 16 != cellRow) {
            cellRow = py / 16;
            ComposeCells(static_cast<int>(cellRow), c0, c1, indices_.data(), cellsWidth);
        }
        const std::uint8_t* source = indices_.data() + (py % 16) * cellsWidth;
        int x = 0;
        for (; x < width; ++x) {
            const std::int64_t px = scaled(left, x);
            if (px >= pictureWidth) break;
            row[static_cast<std::size_t>(x)] = source[px - static_cast<std::int64_t>(c0) * 16];
        }
        Encode(static_cast<int>(py), row.data(), x, first);
        if (x < width)
            std::memset(first + static_cast<std::size_t>(x) * P, 0,
                        static_cast<std::size_t>(width - x) * P);
    }
}

}  // namespace ripper::tiles
