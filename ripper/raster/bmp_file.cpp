/*
 * Reads and writes uncompressed bottom-up BMP files of 16, 24 or 32 bits for cBitMap. Writer and
 * Reader move the two headers to and from little-endian bytes. ReadPicture is shared by
 * ReadBmpFile, which reads from an opened file, and DecodeBmp, which copies from memory. It checks
 * the headers with CheckTaken before anything is allocated, reads the rows into a new PixelBuffer,
 * then zeroes each row's padding. WriteBmpFile writes both headers and the rows through a
 * SafeFileWriter and commits last. cBitMap::Load relies on ReadBmpFile and leaves its section to
 * refill itself from the file when it is drawn.
 */
#include "raster/bmp_file.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "core/counted.h"
#include "platform/files.h"
#include "raster/bitmap.h"

namespace ripper::raster {

namespace {

using platform::BITMAPINFOHEADER;

// Writes through a raw pointer with no bounds check: the caller's array must hold every byte
// written, 14 or 40 here.
class Writer {
public:
    explicit Writer(std::uint8_t* out) : out_(out) {}
    // Takes 32 bits but stores only the low 16, low byte first.
    void U16(std::uint32_t v) {
        *out_++ = static_cast<std::uint8_t>(v);
        *out_++ = static_cast<std::uint8_t>(v >> 8);
    }
    // Low half first, so 0x12345678 is stored as 78 56 34 12.
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }

private:
    std::uint8_t* out_;
};

class Reader {
public:
    explicit Reader(const std::uint8_t* in) : in_(in) {}
    std::uint16_t U16() {
        // The second byte is promoted to int before the shift, so nothing is lost above 8 bits.
        const auto v = static_cast<std::uint16_t>(in_[0] | (in_[1] << 8));
        in_ += 2;
        return v;
    }
    std::uint32_t U32() {
        // The low half is read in its own statement because the order of two U16 calls in one
        // expression would be unspecified.
        const std::uint32_t low = U16();
        return low | (static_cast<std::uint32_t>(U16()) << 16);
    }
    // Keeps the bits: 0xFFFFFFFF becomes -1, as a negative height is stored.
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

private:
    const std::uint8_t* in_;
};

constexpr const char* kHeaderNotSupported =
    "Bitmap header not supported! Must be the 40-byte header.";
constexpr const char* kCompressionNotSupported =
    "Bitmap compression not supported! Must be uncompressed.";
constexpr const char* kTopDownNotSupported =
    "Top-down bitmaps not supported! Rows must be stored bottom-up.";
constexpr const char* kPixelsMissing =
    "Bitmap file incomplete! Must hold every pixel row its header describes, after the headers.";

// Rows end in zero bytes in a picture's store, whatever the file holds there.
void ZeroRowPadding(std::span<std::uint8_t> rows, std::size_t stride, std::size_t used) {
    // Nothing to zero when every byte of a row holds pixels.
    if (used >= stride) return;
    // Only whole rows are touched. With a stride of 12 and 9 used bytes, bytes 9 to 11 of each row
    // become zero.
    for (std::size_t at = 0; at + stride <= rows.size(); at += stride)
        std::memset(rows.data() + at + used, 0, stride - used);
}

}  // namespace

// The checks run in a fixed order, and only the first refusal's message is returned.
Result<void> CheckTaken(const BmpHeaders& headers, std::uint64_t fileSize) {
    const BITMAPINFOHEADER& info = headers.info;
    const auto refused = [](const char* message) { return Error{{}, message}; };
    if (info.biBitCount != 16 && info.biBitCount != 24 && info.biBitCount != 32)
        return refused(kDepthNotSupported);
    if (info.biSize != platform::kInfoHeaderSize) return refused(kHeaderNotSupported);
    if (info.biCompression != platform::BI_RGB) return refused(kCompressionNotSupported);
    if (info.biHeight < 0) return refused(kTopDownNotSupported);
    if (!PictureSizeTaken(info.biWidth, info.biHeight, info.biBitCount))
        return refused(kSizeNotSupported);
    const auto rowsSize = static_cast<std::uint64_t>(
        platform::DibStride(info.biWidth, info.biBitCount) * info.biHeight);
    // The offset is compared with fileSize before the subtraction so that it cannot wrap. For a
    // 1000-byte file with rows at 54, 946 bytes of rows pass and 947 are refused.
    if (headers.rowsOffset < kHeadersSize || headers.rowsOffset > fileSize ||
        rowsSize > fileSize - headers.rowsOffset)
        return refused(kPixelsMissing);
    return {};
}

// The field order gives 2+4+2+2+4 = 14 bytes, matching kFileHeaderSize.
std::array<std::uint8_t, kFileHeaderSize> EncodeFileHeader(const BITMAPFILEHEADER& header) {
    std::array<std::uint8_t, kFileHeaderSize> bytes{};
    Writer out(bytes.data());
    out.U16(header.bfType);
    out.U32(header.bfSize);
    out.U16(header.bfReserved1);
    out.U16(header.bfReserved2);
    out.U32(header.bfOffBits);
    return bytes;
}

BITMAPFILEHEADER DecodeFileHeader(std::span<const std::uint8_t, kFileHeaderSize> bytes) {
    Reader in(bytes.data());
    BITMAPFILEHEADER header;
    header.bfType = in.U16();
    header.bfSize = in.U32();
    header.bfReserved1 = in.U16();
    header.bfReserved2 = in.U16();
    header.bfOffBits = in.U32();
    return header;
}

// Eleven fields of 4+4+4+2+2+4+4+4+4+4+4 = 40 bytes. The signed fields are cast so that their
// two's-complement bits are stored unchanged.
std::array<std::uint8_t, platform::kInfoHeaderSize> EncodeInfoHeader(
    const BITMAPINFOHEADER& header) {
    std::array<std::uint8_t, platform::kInfoHeaderSize> bytes{};
    Writer out(bytes.data());
    out.U32(header.biSize);
    out.U32(static_cast<std::uint32_t>(header.biWidth));
    out.U32(static_cast<std::uint32_t>(header.biHeight));
    out.U16(header.biPlanes);
    out.U16(header.biBitCount);
    out.U32(header.biCompression);
    out.U32(header.biSizeImage);
    out.U32(static_cast<std::uint32_t>(header.biXPelsPerMeter));
    out.U32(static_cast<std::uint32_t>(header.biYPelsPerMeter));
    out.U32(header.biClrUsed);
    out.U32(header.biClrImportant);
    return bytes;
}

BITMAPINFOHEADER DecodeInfoHeader(std::span<const std::uint8_t, platform::kInfoHeaderSize> bytes) {
    Reader in(bytes.data());
    BITMAPINFOHEADER header;
    header.biSize = in.U32();
    header.biWidth = in.I32();
    header.biHeight = in.I32();
    header.biPlanes = in.U16();
    header.biBitCount = in.U16();
    header.biCompression = in.U32();
    header.biSizeImage = in.U32();
    header.biXPelsPerMeter = in.I32();
    header.biYPelsPerMeter = in.I32();
    header.biClrUsed = in.U32();
    header.biClrImportant = in.U32();
    return header;
}

Result<BmpHeaders> DecodeBmpHeaders(std::span<const std::uint8_t> start, std::uint64_t fileSize,
                                    const std::string& file) {
    // Both sizes are checked so that the fixed-extent first and subspan below stay in range.
    if (fileSize < kHeadersSize || start.size() < kHeadersSize)
        return Error{file, "This file is " + Counted(fileSize, "byte", "bytes") +
                               " long; a bitmap file needs at least " +
                               std::to_string(kHeadersSize) + " bytes of headers."};
    // Only the BM signature is judged here; everything else in the headers is left to CheckTaken.
    const BITMAPFILEHEADER header = DecodeFileHeader(start.first<kFileHeaderSize>());
    if (header.bfType != kBmpType)
        return Error{file, "This is not a bitmap file: it does not begin with the letters BM."};
    BmpHeaders headers;
    headers.info = DecodeInfoHeader(start.subspan<kFileHeaderSize, platform::kInfoHeaderSize>());
    headers.rowsOffset = header.bfOffBits;
    return headers;
}

namespace {

// Reads a file's picture: headers, then, for a taken header, a new store that readRows fills
// with the stored rows.
template <typename ReadRows>
Result<BmpPicture> ReadPicture(std::span<const std::uint8_t> start, std::uint64_t fileSize,
                               const std::string& file, ReadRows readRows) {
    // Decoding errors end the read. A refusal from CheckTaken instead returns the headers, with
    // the error in place of the rows, so callers still get the geometry.
    const BmpHeaders headers = RIPPER_TRY(DecodeBmpHeaders(start, fileSize, file));
    if (Result<void> taken = CheckTaken(headers, fileSize); !taken)
        return BmpPicture{headers, std::move(taken).error()};
    const BITMAPINFOHEADER& info = headers.info;
    const auto stride =
        static_cast<std::size_t>(platform::DibStride(info.biWidth, info.biBitCount));
    const auto height = static_cast<std::size_t>(info.biHeight);
    PixelBuffer rows;
    try {
        // Allocation failure is turned into an Error rather than left to propagate.
        rows = PixelBuffer(stride * height);
    } catch (const std::bad_alloc&) {
        return Error{file, "There is not enough memory for this picture (" +
                               std::to_string(info.biWidth) + " x " + std::to_string(height) +
                               " pixels at " + std::to_string(info.biBitCount) + " bits)."};
    }
    RIPPER_TRY(readRows(headers.rowsOffset, std::span<std::uint8_t>(rows)));
    // The used bytes per row are width times bits rounded up to whole bytes: 5 pixels at 16 bits
    // use 10.
    ZeroRowPadding(rows, stride,
                   (static_cast<std::size_t>(info.biWidth) * info.biBitCount + 7) / 8);
    return BmpPicture{headers, std::move(rows)};
}

}  // namespace

Result<BmpPicture> ReadBmpFile(const std::string& path) {
    const platform::InputFile input = RIPPER_TRY(platform::InputFile::Open(path));
    std::array<std::uint8_t, kHeadersSize> start{};
    // When the file is shorter than its headers, start stays zeroed and DecodeBmpHeaders reports
    // the short size taken from input.size().
    if (input.size() >= kHeadersSize) RIPPER_TRY(input.ReadAt(0, start));
    return ReadPicture(start, input.size(), path,
                       [&input](std::uint32_t offset, std::span<std::uint8_t> rows) {
                           return input.ReadAt(offset, rows);
                       });
}

Result<BmpPicture> DecodeBmp(std::span<const std::uint8_t> file, const std::string& name) {
    // Passing the span's own size as fileSize makes CheckTaken's bounds check cover the memcpy
    // below.
    return ReadPicture(file, file.size(), name,
                       [file](std::uint32_t offset, std::span<std::uint8_t> rows) -> Result<void> {
                           // The headers were checked: the rows lie within the file.
                           std::memcpy(rows.data(), file.data() + offset, rows.size());
                           return {};
                       });
}

Result<void> WriteBmpFile(const std::string& path, const BITMAPINFOHEADER& info,
                          std::span<const std::uint8_t> rows) {
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // bfSize is 32 bits, so at most kLargest - 54 bytes of rows fit. 4294967241 bytes pass and
    // 4294967242 are refused.
    if (rows.size() > kLargest - kHeadersSize)
        return Error{path, "A BMP file cannot hold this picture: it would be " +
                               std::to_string(kHeadersSize + std::uint64_t{rows.size()}) +
                               " bytes long, and the size fields of its headers hold at most " +
                               std::to_string(kLargest) + "."};
    BITMAPFILEHEADER file;
    file.bfType = kBmpType;
    // The reserved fields keep their zero defaults, and the info header is written as given
    // without being checked against the rows.
    file.bfSize = static_cast<std::uint32_t>(kHeadersSize + rows.size());
    file.bfOffBits = kHeadersSize;
    platform::SafeFileWriter writer(path);
    RIPPER_TRY(writer.Write(EncodeFileHeader(file)));
    RIPPER_TRY(writer.Write(EncodeInfoHeader(info)));
    RIPPER_TRY(writer.Write(rows));
    // A failed write returns before Commit, so Commit is reached only after all three writes
    // succeed.
    return writer.Commit();
}

Result<void> cBitMap::Save(std::string ToFile) {
    // An empty name falls back to FileName_, and FileName_ is left unchanged either way.
    const std::string target = ToFile.empty() ? FileName_ : std::move(ToFile);
    if (target.empty()) return Error{{}, "No file name was given."};
    if (!HasImage())
        return Error{target,
                     "There is no picture to save: the bitmap has not been made or loaded."};
    return WriteBmpFile(target, bmi_.bmiHeader, Bits_);
}

Result<void> cBitMap::Load(std::string FromFile) {
    // The new name is kept before the existence check, and the error paths below clear it.
    if (!FromFile.empty()) FileName_ = std::move(FromFile);
    if (!platform::FileExists(FileName_)) {
        Error missing{FileName_, kFileDoesNotExist};
        FileName_.clear();
        return missing;
    }
    Result<BmpPicture> file = ReadBmpFile(FileName_);
    if (!file) {
        FileName_.clear();
        return std::move(file).error();
    }
    // Handles are released only after a successful read, so a failed read leaves the present
    // surface in place.
    ReleaseHandles();
    const BmpHeaders& headers = file->headers;
    // Geometry is set even for headers CheckTaken refused, before the refusal is returned with its
    // message.
    SetGeometry(headers.info);
    if (!file->rows) return Refuse(file->rows.error().what);

    stride_ = static_cast<std::size_t>(
        platform::DibStride(headers.info.biWidth, headers.info.biBitCount));
    Bits_ = std::move(*file->rows);
    imageDepth_ = headers.info.biBitCount;
    CreateSurface();
    // The section starts with the file's picture, as drawing code reaching it through hDC
    // expects; it is read from the file again only if something ever draws there, so a loaded
    // picture is not held twice for nothing.
    const std::size_t used =
        (static_cast<std::size_t>(headers.info.biWidth) * headers.info.biBitCount + 7) / 8;
    // The lambda captures copies of the path, offset, stride and used bytes, so it does not depend
    // on this object's later state.
    platform::SetSectionSource(hDIB_, [path = FileName_, offset = headers.rowsOffset,
                                       stride = stride_, used](std::span<std::uint8_t> bits) {
        // A failure to open or read is not reported from here; the padding is zeroed either way.
        if (Result<platform::InputFile> input = platform::InputFile::Open(path))
            (void)input->ReadAt(offset, bits);
        ZeroRowPadding(bits, stride, used);
    });
    return {};
}

}  // namespace ripper::raster
