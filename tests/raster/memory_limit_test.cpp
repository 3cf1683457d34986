// Bitmaps under a memory limit: a picture whose memory cannot be had is refused with a box, and a
// loaded picture is held once. Each case runs in a child process whose address space is limited,
// as `ulimit -v` would.
#include <gtest/gtest.h>

#include "forms/bitmap_commands.h"

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "raster/bitmap.h"
#include "raster/bmp_file.h"
#include "support/memory_limit.h"
#include "support/temp_folder.h"
#include "testing/scripted_dialogs.h"

namespace ripper::raster {
namespace {

// A 24-bit bitmap file of width x height pixels whose rows are a hole in the file: it takes no
// room on the disk, but reading it needs the memory.
std::string SparseBitmap(const testing::TempFolder& folder, std::int32_t width,
                         std::int32_t height) {
    platform::BITMAPINFOHEADER info;
    info.biSize = 40;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    const std::uint64_t rows = static_cast<std::uint64_t>(width) * 3 * height;
    BITMAPFILEHEADER file;
    file.bfType = kBmpType;
    file.bfOffBits = kHeadersSize;
    const auto fileHeader = EncodeFileHeader(file);
    const auto infoHeader = EncodeInfoHeader(info);
    std::vector<std::uint8_t> headers(fileHeader.begin(), fileHeader.end());
    headers.insert(headers.end(), infoHeader.begin(), infoHeader.end());
    const std::string path = folder.Write("huge.bmp", headers);
    const int fd = ::open(path.c_str(), O_WRONLY);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(kHeadersSize + rows)), 0);
    ::close(fd);
    return path;
}

using testing::kMiB;
using testing::UnderMemoryLimit;

TEST(MemoryLimit, ALoadedPictureIsHeldOnceAndOneThatCannotBeHeldIsRefused) {
    testing::TempFolder folder;
    // 16384 x 5461 at 24 bits: 268 MB of rows.
    const std::string path = SparseBitmap(folder, 16384, 5461);
    const auto load = [&path](bool expectLoaded) {
        platform::ScriptedDialogs dialogs;
        platform::ScopedDialogs scope(dialogs);
        cBitMap bmp;
        forms::MakeNewBitmap(bmp, 2, 2, 24);
        forms::LoadBitmap(bmp, path);
        if (expectLoaded) return bmp.HasImage() && bmp.Width() == 16384 && dialogs.shown.empty();
        // Refused with the error box; the earlier picture is kept.
        return dialogs.shown.size() == 1 && dialogs.shown[0].title == "Error!" &&
               dialogs.shown[0].text.find("not enough memory") != std::string::npos &&
               bmp.HasImage() && bmp.Width() == 2 && bmp.FileName().empty();
    };
    EXPECT_EQ(UnderMemoryLimit(400 * kMiB, [&] { return load(true); }), 0);
    EXPECT_EQ(UnderMemoryLimit(200 * kMiB, [&] { return load(false); }), 0);
}

TEST(MemoryLimit, MakeNewRefusesAPictureItCannotHold) {
    EXPECT_EQ(UnderMemoryLimit(100 * kMiB,
                               [] {
                                   platform::ScriptedDialogs dialogs;
                                   platform::ScopedDialogs scope(dialogs);
                                   cBitMap bmp;
                                   forms::MakeNewBitmap(bmp, 16384, 4096, 24);  // 201 MB
                                   return !bmp.HasImage() && dialogs.shown.size() == 1 &&
                                          dialogs.shown[0].text == kMemoryNotAvailable &&
                                          bmp.Width() == 4096;
                               }),
              0);
}

}  // namespace
}  // namespace ripper::raster
#elif defined(_WIN32)
namespace ripper::raster {
namespace {

constexpr const char* kNoAddressSpaceLimit =
    "the address space of a forked child is limited with setrlimit, which Windows has not";

TEST(MemoryLimit, ALoadedPictureIsHeldOnceAndOneThatCannotBeHeldIsRefused) {
    GTEST_SKIP() << kNoAddressSpaceLimit;
}

TEST(MemoryLimit, MakeNewRefusesAPictureItCannotHold) { GTEST_SKIP() << kNoAddressSpaceLimit; }

}  // namespace
}  // namespace ripper::raster
#endif
