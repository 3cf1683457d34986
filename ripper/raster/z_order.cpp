// The quadrant reordering of cBitMap: cell k of the sequence takes its stored row from the bits
// of k at even positions and its column from the bits at odd positions. Only the three colour
// bytes of a pixel move; at 32 bits every position keeps its fourth byte.
#include <cstring>

#include "raster/bitmap.h"

namespace ripper::raster {

void cBitMap::ZOrder(std::int16_t Direction) {
    if (Direction == OrderState_) return;
    const std::int32_t W = Width();
    const std::int32_t H = Height();
    const bool square = H == W && W >= 1 && (W & (W - 1)) == 0;
    if (!HasImage() || (imageDepth_ != 24 && imageDepth_ != 32) || !square || Padding_ != 0) return;

    Bits2_ = PixelBuffer(Bits_.size());
    Count_ = 0;
    ZOrderBlock(0, 0, W, Direction);

    const std::size_t pixelBytes = imageDepth_ / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(W) * pixelBytes;
    for (std::int32_t n = H - 1; n >= 0; --n) {
        const std::uint8_t* from = Bits2_.data() + static_cast<std::size_t>(n) * rowBytes;
        std::uint8_t* to = Bits_.data() + static_cast<std::size_t>(H - 1 - n) * rowBytes;
        for (std::int32_t i = 0; i < W; ++i)
            std::memcpy(to + i * pixelBytes, from + i * pixelBytes, 3);
    }
    OrderState_ = Direction;
}

void cBitMap::ZOrderBlock(std::int32_t x, std::int32_t y, std::int32_t Size,
                          std::int16_t Direction) {
    if (Size == 1) {
        const std::size_t pixelBytes = imageDepth_ / 8;
        const std::size_t cell =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) + x) * pixelBytes;
        const std::size_t position = static_cast<std::size_t>(Count_) * pixelBytes;
        if (Direction == 0)
            std::memcpy(Bits2_.data() + position, Bits_.data() + cell, 3);
        else
            std::memcpy(Bits2_.data() + cell, Bits_.data() + position, 3);
        ++Count_;
        return;
    }
    const std::int32_t h = Size / 2;
    ZOrderBlock(x, y, h, Direction);
    ZOrderBlock(x, y + h, h, Direction);
    ZOrderBlock(x + h, y, h, Direction);
    ZOrderBlock(x + h, y + h, h, Direction);
}

}  // namespace ripper::raster
