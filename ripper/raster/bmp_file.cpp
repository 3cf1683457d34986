#include "raster/bmp_file.h"

#include <cstring>
#include <optional>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "raster/bitmap.h"

namespace ripper::raster {

namespace {

using platform::BITMAPINFOHEADER;

class Writer {
public:
    explicit Writer(std::uint8_t* out) : out_(out) {}
    void U16(std::uint32_t v) {
        *out_++ = static_cast<std::uint8_t>(v);
        *out_++ = static_cast<std::uint8_t>(v >> 8);
    }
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
        const auto v = static_cast<std::uint16_t>(in_[0] | (in_[1] << 8));
        in_ += 2;
        return v;
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        return low | (static_cast<std::uint32_t>(U16()) << 16);
    }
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

BmpRead Unreadable(std::string problem) {
    BmpRead read;
    read.outcome = BmpRead::Outcome::Unreadable;
    read.problem = std::move(problem);
    return read;
}

// The message for a header cBitMap does not take, or nothing when it takes it.
const char* HeaderProblem(const BITMAPFILEHEADER& file, const BITMAPINFOHEADER& info,
                          std::uint64_t fileSize) {
    if (info.biSize != platform::kInfoHeaderSize) return kHeaderNotSupported;
    if (info.biBitCount != 16 && info.biBitCount != 24 && info.biBitCount != 32)
        return kDepthNotSupported;
    if (info.biCompression != platform::BI_RGB) return kCompressionNotSupported;
    if (info.biHeight < 0) return kTopDownNotSupported;
    if (!PictureSizeTaken(info.biWidth, info.biHeight, info.biBitCount)) return kSizeNotSupported;
    const auto rowsSize = static_cast<std::uint64_t>(
        platform::DibStride(info.biWidth, info.biBitCount) * info.biHeight);
    if (file.bfOffBits < kHeadersSize || file.bfOffBits > fileSize ||
        rowsSize > fileSize - file.bfOffBits)
        return kPixelsMissing;
    return nullptr;
}

}  // namespace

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

BmpRead ReadBmpFile(const std::string& path) {
    Result<platform::InputFile> input = platform::InputFile::Open(path);
    if (!input) return Unreadable(input.error().what);
    const std::optional<std::uint64_t> size = input->size();
    if (*size < kHeadersSize)
        return Unreadable("This file is " + std::to_string(*size) +
                          " bytes long; a bitmap file needs at least " +
                          std::to_string(kHeadersSize) + " bytes of headers.");
    std::array<std::uint8_t, kHeadersSize> headers;
    if (Result<void> read = input->ReadAt(0, headers); !read) return Unreadable(read.error().what);
    const BITMAPFILEHEADER file = DecodeFileHeader(std::span(headers).first<kFileHeaderSize>());
    if (file.bfType != kBmpType)
        return Unreadable("This is not a bitmap file: it does not begin with the letters BM.");

    BmpRead read;
    read.header = DecodeInfoHeader(std::span(headers).last<platform::kInfoHeaderSize>());
    if (const char* problem = HeaderProblem(file, read.header, *size)) {
        read.outcome = BmpRead::Outcome::NotTaken;
        read.problem = problem;
        return read;
    }
    const auto stride =
        static_cast<std::size_t>(platform::DibStride(read.header.biWidth, read.header.biBitCount));
    const auto height = static_cast<std::size_t>(read.header.biHeight);
    read.rows = PixelBuffer(stride * height);
    if (Result<void> rows = input->ReadAt(file.bfOffBits, read.rows); !rows)
        return Unreadable(rows.error().what);
    // The buffer's rows end in zero bytes, whatever the file holds there.
    const std::size_t used =
        (static_cast<std::size_t>(read.header.biWidth) * read.header.biBitCount + 7) / 8;
    if (used < stride)
        for (std::size_t row = 0; row < height; ++row)
            std::memset(read.rows.data() + row * stride + used, 0, stride - used);
    read.outcome = BmpRead::Outcome::Read;
    return read;
}

bool cBitMap::Save(std::string ToFile) {
    std::string target = std::move(ToFile);
    const bool ask = target.empty();
    if (ask) {
        if (FileName_.empty()) return false;
        target = FileName_;
    }
    if (!HasImage()) {
        platform::ReportFileError(
            target,
            "There is no picture to save: the bitmap has not been made or loaded. "
            "Nothing was written.");
        return false;
    }
    if (ask && platform::CurrentDialogs().MessageBox(
                   "Do you want to over write the file:\r\n\r\n" + target, "Hold up!",
                   platform::Icon::Question, platform::Buttons::YesNo) != platform::Answer::Yes)
        return false;

    BITMAPFILEHEADER file;
    file.bfType = kBmpType;
    file.bfSize = static_cast<std::uint32_t>(kHeadersSize + Bits_.size());
    file.bfOffBits = kHeadersSize;
    platform::SafeFileWriter writer(target);
    writer.Write(EncodeFileHeader(file));
    writer.Write(EncodeInfoHeader(bmi_.bmiHeader));
    writer.Write(Bits_);
    if (Result<void> saved = writer.Commit(); !saved) {
        platform::ReportFileError(target, saved.error().what + " The bitmap was not saved.");
        return false;
    }
    return true;
}

void cBitMap::Load(std::string FromFile) {
    if (!FromFile.empty()) FileName_ = std::move(FromFile);
    if (!platform::FileExists(FileName_)) {
        platform::CurrentDialogs().MessageBox(FileName_ + "\r\n\r\nThis file does not exist.",
                                              "Whoops", platform::Icon::Error,
                                              platform::Buttons::Ok);
        FileName_.clear();
        return;
    }
    BmpRead file = ReadBmpFile(FileName_);
    if (file.outcome == BmpRead::Outcome::Unreadable) {
        platform::ReportFileError(FileName_, file.problem + " The bitmap was left as it was.");
        FileName_.clear();
        return;
    }
    ReleaseHandles();
    SetGeometry(file.header);
    if (file.outcome == BmpRead::Outcome::NotTaken) return Refuse(file.problem.c_str());

    stride_ =
        static_cast<std::size_t>(platform::DibStride(file.header.biWidth, file.header.biBitCount));
    Bits_ = std::move(file.rows);
    imageDepth_ = file.header.biBitCount;
    // The section starts with the picture, as drawing code reaching it through hDC expects.
    CreateSurface();
    platform::SetDIBitsToDevice(hDC_, 0, 0, Width(), Height(), 0, 0, 0,
                                static_cast<std::uint32_t>(Height()), Bits_, bmi_,
                                platform::DIB_RGB_COLORS);
    platform::GdiFlush();
}

}  // namespace ripper::raster
