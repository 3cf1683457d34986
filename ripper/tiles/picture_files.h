// Pictures written as files while they are made, band by band: 24-bit BMP files (the format's
// bottom row first) and indexed PNG files (top row first) whose colour numbers are the game's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/byte_sink.h"
#include "core/result.h"
#include "levelart/tables.h"
#include "tiles/picture.h"

namespace ripper::tiles {

// Why a file of the format cannot hold a picture of width x height pixels, or nothing when it
// can. A 24-bit BMP file's size, headers included, must fit the 32-bit fields of its headers
// (4 GiB less a byte); a PNG file's sides are 1 to 2^31 - 1 pixels.
std::optional<std::string> BmpSizeProblem(std::int64_t width, std::int64_t height);
std::optional<std::string> PngSizeProblem(std::int64_t width, std::int64_t height);

// Writes a Bgr24 picture as a 24-bit BMP file; rows are padded to whole 32-bit words. An error,
// before a byte is written, for a picture too large for the format, and when the sink refused
// bytes; nothing more is written then.
Result<void> WriteBmp(const Picture& picture, ByteSink& sink);

struct PngOptions {
    bool transparent = false;  // colour 0 of every palette line transparent
};

// Writes an Index8 picture as an indexed PNG file (colour type 3, 8 bits) whose palette is the 64
// colours of the tables in the order line x 16 + colour, its rows stored as they are or, for a
// picture that repeats steps, as steps (see Picture::RepeatsSteps), and for a level's picture
// with rows too long for the deflater's window, filtered row by row (see Picture::ShowsLevel).
// An error, before a byte is written, for a picture too large for the format, and when the sink
// refused bytes or the encoder failed.
Result<void> WritePng(const Picture& picture, const levelart::PalleteTable& pallete,
                      const PngOptions& options, ByteSink& sink);

enum class ImageFormat { Bmp, Png };

struct ImageOptions {
    ImageFormat format = ImageFormat::Bmp;
    bool transparent = false;  // PNG only
    PriorityFilter priority = PriorityFilter::All;
};

// Writes pictures of one level's art as files of one format, safely (an earlier file is replaced
// only by a whole new one). The 16x16 tiles it draws are kept from one picture to the next while
// the tables keep their version. Several threads may save pictures through one writer at once,
// as they may share its tiles (see TileCache). Shows nothing.
class ArtWriter {
public:
    explicit ArtWriter(const levelart::LevelArt& art, ImageOptions options = {});

    // The tiles the pictures of this writer draw from: Bgr24 for BMP files, Index8 for PNG.
    TileCache& tiles() { return cache_; }
    const ImageOptions& options() const { return options_; }

    // A picture the format cannot hold is refused before the file is opened.
    Result<void> Save(const Picture& picture, const std::string& path);
    Result<void> Write(const Picture& picture, ByteSink& sink);

private:
    ImageOptions options_;
    TileCache cache_;
};

}  // namespace ripper::tiles
