// The drawing surfaces on Windows' own GDI: memory device contexts, DIB sections and the copies
// between them are the system's; a target surface is a memory context with a 32-bit top-down
// DIB section of its own, whose bits are read in place.
//
// The handles this layer gives out are the GDI handles themselves, as 32-bit numbers: GDI
// handles are 32-bit values, also in a 64-bit program. A registry of the live ones
// checks every handle before GDI sees it, keeps the counts, and answers for what GDI does not
// track the way the interface says (the section selected before, refused deletes). The checks
// that GDI would make differently (formats, raster operations, sizes) come first, from
// surface_rules.h, as in the software surfaces.

// windows.h first: it defines macros named like the interface's constants, which are taken here
// as GDI's values and then undefined so that surface.h can declare its own.
#include <windows.h>

namespace gdi {
constexpr DWORD kRops[] = {SRCCOPY,     SRCPAINT,   SRCAND,    SRCINVERT, SRCERASE, NOTSRCCOPY,
                           NOTSRCERASE, MERGEPAINT, DSTINVERT, BLACKNESS, WHITENESS};
constexpr UINT kRgbColors = DIB_RGB_COLORS;
constexpr DWORD kRgb = BI_RGB;
}  // namespace gdi

#undef SRCCOPY
#undef SRCPAINT
#undef SRCAND
#undef SRCINVERT
#undef SRCERASE
#undef NOTSRCCOPY
#undef NOTSRCERASE
#undef MERGEPAINT
#undef DSTINVERT
#undef BLACKNESS
#undef WHITENESS
#undef BI_RGB
#undef DIB_RGB_COLORS

#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/surface.h"
#include "platform/surface_rules.h"

namespace ripper::platform {

static_assert(gdi::kRops[0] == SRCCOPY && gdi::kRops[1] == SRCPAINT && gdi::kRops[2] == SRCAND &&
              gdi::kRops[3] == SRCINVERT && gdi::kRops[4] == SRCERASE &&
              gdi::kRops[5] == NOTSRCCOPY && gdi::kRops[6] == NOTSRCERASE &&
              gdi::kRops[7] == MERGEPAINT && gdi::kRops[8] == DSTINVERT &&
              gdi::kRops[9] == BLACKNESS && gdi::kRops[10] == WHITENESS);
static_assert(gdi::kRgbColors == DIB_RGB_COLORS && gdi::kRgb == BI_RGB);
static_assert(sizeof(BITMAPINFOHEADER) == sizeof(::BITMAPINFOHEADER));

namespace {

struct Section {
    ::HBITMAP bitmap = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitCount = 0;
    HDC selectedInto = 0;
    // The pixels as GDI keeps them, bottom row first, and whether anything has drawn into them
    // or copied from them yet.
    std::span<std::uint8_t> bits;
    bool used = false;
    // The starting pixels, until the section is first used.
    std::function<void(std::span<std::uint8_t>)> source;

    // Called before anything draws into the section or copies from it.
    void Use() {
        used = true;
        if (!source) return;
        ::GdiFlush();
        std::exchange(source, nullptr)(bits);
    }
};

struct Context {
    ::HDC dc = nullptr;
    // The 1 x 1 bitmap a new context starts with, put back before the context goes so that the
    // section in it is free again.
    ::HGDIOBJ original = nullptr;
    HBITMAP selected = 0;  // memory contexts
    // Targets: their own section and its pixels, 0x00RRGGBB, top row first.
    bool target = false;
    ::HBITMAP bitmap = nullptr;
    std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct Registry {
    std::unordered_map<std::uint32_t, Context> contexts;
    std::unordered_map<std::uint32_t, Section> sections;
    std::size_t refusedDeletes = 0;

    Context* FindContext(HDC hdc) {
        auto it = contexts.find(hdc);
        return it == contexts.end() ? nullptr : &it->second;
    }
    Section* FindSection(HBITMAP section) {
        auto it = sections.find(section);
        return it == sections.end() ? nullptr : &it->second;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

// The handle as the interface's number, or 0 when it does not fit: only the low 32 bits of a
// GDI handle count, and in a 64-bit program the others are copies of bit 31 (Windows) or zero
// (Wine). The registry keeps the handle itself, so the number never has to be widened again.
std::uint32_t Number(void* handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const auto number = static_cast<std::uint32_t>(value);
    const bool zeroExtended = value == number;
    const bool signExtended =
        value == static_cast<std::uintptr_t>(static_cast<std::int32_t>(number));
    if (!(zeroExtended || signExtended) || number == 0 || number == kSelectError) return 0;
    return number;
}

::BITMAPINFO ToGdi(const BITMAPINFOHEADER& header) {
    ::BITMAPINFO info{};
    std::memcpy(&info.bmiHeader, &header, sizeof header);
    return info;
}

// A memory context with a new section selected: a target's pixels.
::HBITMAP NewTargetSection(::HDC dc, std::int32_t width, std::int32_t height, void** bits) {
    ::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = gdi::kRgb;
    return ::CreateDIBSection(dc, &info, gdi::kRgbColors, bits, nullptr, 0);
}

// What a context draws on, with its size; nothing when the handle is no context or a memory
// context has no section selected.
struct Canvas {
    ::HDC dc;
    std::int32_t width;
    std::int32_t height;
};

std::optional<Canvas> CanvasOf(HDC hdc) {
    Registry& r = registry();
    const Context* context = r.FindContext(hdc);
    if (context == nullptr) return std::nullopt;
    if (context->target) return Canvas{context->dc, context->width, context->height};
    Section* section = r.FindSection(context->selected);
    if (section == nullptr) return std::nullopt;
    section->Use();
    return Canvas{context->dc, section->width, section->height};
}

// Releases a context's GDI objects, giving back the section selected in it.
void Release(Context& context) {
    if (context.original != nullptr) ::SelectObject(context.dc, context.original);
    ::DeleteDC(context.dc);
    if (context.bitmap != nullptr) ::DeleteObject(context.bitmap);
}

}  // namespace

HDC CreateCompatibleDC(HDC compatible) {
    Registry& r = registry();
    const Context* like = compatible != 0 ? r.FindContext(compatible) : nullptr;
    if (compatible != 0 && like == nullptr) return 0;
    const ::HDC dc = ::CreateCompatibleDC(like ? like->dc : nullptr);
    const std::uint32_t hdc = Number(dc);
    if (hdc == 0) {
        if (dc != nullptr) ::DeleteDC(dc);
        return 0;
    }
    // A stretch picks source pixels; the default mode would AND the pixels it drops.
    ::SetStretchBltMode(dc, COLORONCOLOR);
    Context context;
    context.dc = dc;
    r.contexts.emplace(hdc, context);
    return hdc;
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO& bmi, std::uint32_t usage) {
    Registry& r = registry();
    const Context* context = hdc != 0 ? r.FindContext(hdc) : nullptr;
    if (hdc != 0 && context == nullptr) return 0;
    const BITMAPINFOHEADER& h = bmi.bmiHeader;
    if (usage != DIB_RGB_COLORS || !rules::SupportedFormat(h)) return 0;
    const ::BITMAPINFO info = ToGdi(h);
    void* bits = nullptr;
    const ::HBITMAP bitmap = ::CreateDIBSection(context ? context->dc : nullptr, &info,
                                                gdi::kRgbColors, &bits, nullptr, 0);
    const std::uint32_t handle = Number(bitmap);
    if (handle == 0) {
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        return 0;
    }
    Section section;
    section.bitmap = bitmap;
    section.width = h.biWidth;
    section.height = h.biHeight;
    section.bitCount = h.biBitCount;
    section.bits = {static_cast<std::uint8_t*>(bits),
                    static_cast<std::size_t>(DibStride(h.biWidth, h.biBitCount)) *
                        static_cast<std::size_t>(h.biHeight)};
    r.sections.emplace(handle, std::move(section));
    return handle;
}

bool SetSectionSource(HBITMAP section, std::function<void(std::span<std::uint8_t>)> fill) {
    Section* target = registry().FindSection(section);
    if (target == nullptr || target->used) return false;
    target->source = std::move(fill);
    return true;
}

HBITMAP SelectObject(HDC hdc, HBITMAP section) {
    Registry& r = registry();
    Context* context = r.FindContext(hdc);
    Section* chosen = r.FindSection(section);
    if (context == nullptr || context->target || chosen == nullptr) return kSelectError;
    if (chosen->selectedInto != 0 && chosen->selectedInto != hdc) return kSelectError;
    const ::HGDIOBJ before = ::SelectObject(context->dc, chosen->bitmap);
    if (before == nullptr || before == HGDI_ERROR) return kSelectError;
    if (context->original == nullptr) context->original = before;
    const HBITMAP previous = context->selected;
    if (Section* old = r.FindSection(previous)) old->selectedInto = 0;
    context->selected = section;
    chosen->selectedInto = hdc;
    return previous;
}

int GetDIBits(HDC hdc, HBITMAP section, std::uint32_t startScan, std::uint32_t lines,
              std::span<std::uint8_t> out, const BITMAPINFO& bmi, std::uint32_t usage) {
    Registry& r = registry();
    const Context* context = r.FindContext(hdc);
    Section* from = r.FindSection(section);
    const BITMAPINFOHEADER& h = bmi.bmiHeader;
    if (context == nullptr || from == nullptr || usage != DIB_RGB_COLORS ||
        !rules::SupportedFormat(h) || h.biWidth != from->width || h.biHeight != from->height ||
        startScan >= static_cast<std::uint32_t>(from->height))
        return 0;
    const std::size_t count = std::min<std::size_t>(lines, from->height - startScan);
    const auto stride = static_cast<std::size_t>(DibStride(h.biWidth, h.biBitCount));
    if (out.size() < count * stride) return 0;
    from->Use();
    // GDI widens 16-bit pixels otherwise than the interface, so rows of another depth are read
    // in the section's own and converted here.
    const bool same = h.biBitCount == from->bitCount;
    BITMAPINFOHEADER own = h;
    own.biBitCount = static_cast<std::uint16_t>(from->bitCount);
    const auto ownStride = static_cast<std::size_t>(DibStride(h.biWidth, from->bitCount));
    std::vector<std::uint8_t> rows(same ? 0 : count * ownStride);
    // GDI reads a bitmap that no context has selected: the section leaves its context for the
    // copy and comes back after it.
    const Context* holder = r.FindContext(from->selectedInto);
    if (holder != nullptr) ::SelectObject(holder->dc, holder->original);
    ::BITMAPINFO info = ToGdi(own);
    const int copied = ::GetDIBits(context->dc, from->bitmap, startScan, static_cast<UINT>(count),
                                   same ? out.data() : rows.data(), &info, gdi::kRgbColors);
    if (holder != nullptr) ::SelectObject(holder->dc, from->bitmap);
    if (same || copied <= 0) return copied;
    for (std::size_t n = 0; n < static_cast<std::size_t>(copied); ++n) {
        const std::uint8_t* source = rows.data() + n * ownStride;
        std::uint8_t* row = out.data() + n * stride;
        std::memset(row, 0, stride);
        for (std::int32_t x = 0; x < h.biWidth; ++x)
            rules::WriteDibPixel(
                row + x * (h.biBitCount / 8), h.biBitCount,
                rules::ReadDibPixel(source + x * (from->bitCount / 8), from->bitCount));
    }
    return copied;
}

bool GdiFlush() { return ::GdiFlush() != 0; }

int SetDIBitsToDevice(HDC hdc, std::int32_t xDest, std::int32_t yDest, std::int32_t w,
                      std::int32_t h, std::int32_t xSrc, std::int32_t ySrc, std::uint32_t startScan,
                      std::uint32_t lines, std::span<const std::uint8_t> bits,
                      const BITMAPINFO& bmi, std::uint32_t usage) {
    const std::optional<Canvas> canvas = CanvasOf(hdc);
    const std::optional<rules::DibRows> rows =
        rules::RowsAtHand(bmi, bits, startScan, lines, usage);
    if (!canvas || !rows || w <= 0 || h <= 0) return 0;
    const rules::CopyArea area =
        rules::CopiedArea(canvas->width, canvas->height, bmi.bmiHeader.biWidth, *rows, xDest, yDest,
                          w, h, xSrc, ySrc);
    if (area.empty()) return 0;
    const ::BITMAPINFO info = ToGdi(bmi.bmiHeader);
    if (::SetDIBitsToDevice(canvas->dc, xDest, yDest, static_cast<DWORD>(w), static_cast<DWORD>(h),
                            xSrc, ySrc, static_cast<UINT>(rows->first),
                            static_cast<UINT>(rows->end - rows->first), bits.data(), &info,
                            gdi::kRgbColors) == 0)
        return 0;
    return static_cast<int>(area.rows.end - area.rows.begin);
}

int StretchDIBits(HDC hdc, std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth,
                  std::int32_t destHeight, std::int32_t xSrc, std::int32_t ySrc,
                  std::int32_t srcWidth, std::int32_t srcHeight, std::span<const std::uint8_t> bits,
                  const BITMAPINFO& bmi, std::uint32_t usage, std::uint32_t rop) {
    const std::optional<Canvas> canvas = CanvasOf(hdc);
    const BITMAPINFOHEADER& h = bmi.bmiHeader;
    const std::optional<rules::DibRows> rows =
        rules::RowsAtHand(bmi, bits, 0, static_cast<std::uint32_t>(h.biHeight), usage);
    if (!canvas || !rows || rules::UsesPattern(rop) || destWidth <= 0 || destHeight <= 0 ||
        srcWidth <= 0 || srcHeight <= 0)
        return 0;
    // Which source pixel GDI shows when it shrinks is its own affair and differs between
    // Windows and Wine; the interface promises the one the software surfaces show. So the
    // picture is sampled here, into a bitmap of the destination's size, which GDI combines with
    // the destination 1:1. The source columns and rows move monotonically with the destination
    // ones, so those that lie in the picture form one rectangle.
    const auto column = [&](std::int64_t i) {
        return xSrc + rules::Sampled(i, srcWidth, destWidth);
    };
    const std::int64_t top = std::int64_t{ySrc} + srcHeight - 1;
    const auto row = [&](std::int64_t j) { return top - rules::Sampled(j, srcHeight, destHeight); };
    rules::Range cols = rules::Clip(destWidth, {{xDest, canvas->width}});
    rules::Range lines = rules::Clip(destHeight, {{yDest, canvas->height}});
    while (cols.begin < cols.end && column(cols.begin) < 0) ++cols.begin;
    while (cols.begin < cols.end && column(cols.end - 1) >= h.biWidth) --cols.end;
    while (lines.begin < lines.end && row(lines.begin) >= h.biHeight) ++lines.begin;
    while (lines.begin < lines.end && row(lines.end - 1) < 0) --lines.end;
    if (cols.empty() || lines.empty()) return 0;

    const auto width = static_cast<std::int32_t>(cols.end - cols.begin);
    const auto height = static_cast<std::int32_t>(lines.end - lines.begin);
    const int bytes = h.biBitCount / 8;
    BITMAPINFOHEADER sampledHeader = h;
    sampledHeader.biWidth = width;
    sampledHeader.biHeight = height;
    sampledHeader.biSizeImage = 0;
    const auto stride = static_cast<std::size_t>(DibStride(width, h.biBitCount));
    std::vector<std::uint8_t> sampled(stride * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* from =
            bits.data() + static_cast<std::size_t>(row(lines.begin + y)) * rows->stride;
        std::uint8_t* to = sampled.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (std::int32_t x = 0; x < width; ++x)
            std::memcpy(to + x * bytes, from + column(cols.begin + x) * bytes, bytes);
    }
    const ::BITMAPINFO info = ToGdi(sampledHeader);
    if (::StretchDIBits(canvas->dc, static_cast<int>(xDest + cols.begin),
                        static_cast<int>(yDest + lines.begin), width, height, 0, 0, width, height,
                        sampled.data(), &info, gdi::kRgbColors, rop) == 0)
        return 0;
    return height;
}

bool BitBlt(HDC dest, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
            HDC source, std::int32_t xSrc, std::int32_t ySrc, std::uint32_t rop) {
    const std::optional<Canvas> to = CanvasOf(dest);
    const std::optional<Canvas> from = CanvasOf(source);
    if (!to || !from || rules::UsesPattern(rop) || width <= 0 || height <= 0) return false;
    return ::BitBlt(to->dc, x, y, width, height, from->dc, xSrc, ySrc, rop) != 0;
}

bool SetPixelV(HDC hdc, std::int32_t x, std::int32_t y, std::uint32_t color) {
    const std::optional<Canvas> canvas = CanvasOf(hdc);
    if (!canvas || x < 0 || y < 0 || x >= canvas->width || y >= canvas->height) return false;
    return ::SetPixelV(canvas->dc, x, y, color::ToColorRef(color::FromColorRef(color))) != 0;
}

bool DeleteDC(HDC hdc) {
    Registry& r = registry();
    Context* context = r.FindContext(hdc);
    if (context == nullptr || context->target) return false;
    if (Section* section = r.FindSection(context->selected)) section->selectedInto = 0;
    Release(*context);
    r.contexts.erase(hdc);
    return true;
}

bool DeleteObject(HBITMAP section) {
    Registry& r = registry();
    Section* found = r.FindSection(section);
    if (found == nullptr) return false;
    if (found->selectedInto != 0) {
        ++r.refusedDeletes;
        return false;
    }
    ::DeleteObject(found->bitmap);
    r.sections.erase(section);
    return true;
}

HDC CreateTargetSurface(std::int32_t width, std::int32_t height) {
    if (!rules::TargetSizeTaken(width, height)) return 0;
    Registry& r = registry();
    Context target;
    target.target = true;
    target.width = width;
    target.height = height;
    target.dc = ::CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    if (target.dc != nullptr) target.bitmap = NewTargetSection(target.dc, width, height, &bits);
    if (target.bitmap != nullptr) target.original = ::SelectObject(target.dc, target.bitmap);
    const std::uint32_t hdc = Number(target.dc);
    if (hdc == 0 || target.original == nullptr || target.original == HGDI_ERROR) {
        if (target.original == HGDI_ERROR) target.original = nullptr;
        if (target.dc != nullptr) Release(target);
        return 0;
    }
    ::SetStretchBltMode(target.dc, COLORONCOLOR);
    target.pixels = static_cast<std::uint32_t*>(bits);
    r.contexts.emplace(hdc, target);
    return hdc;
}

TargetView ViewTarget(HDC target) {
    const Context* context = registry().FindContext(target);
    if (context == nullptr || !context->target) return {};
    ::GdiFlush();
    const std::size_t count =
        static_cast<std::size_t>(context->width) * static_cast<std::size_t>(context->height);
    return {context->width, context->height, {context->pixels, count}};
}

bool ReleaseTargetSurface(HDC target) {
    Registry& r = registry();
    Context* context = r.FindContext(target);
    if (context == nullptr || !context->target) return false;
    Release(*context);
    r.contexts.erase(target);
    return true;
}

std::size_t LiveContexts() {
    const Registry& r = registry();
    std::size_t count = 0;
    for (const auto& [hdc, context] : r.contexts) count += !context.target;
    return count;
}

std::size_t LiveSections() { return registry().sections.size(); }

std::size_t LiveTargets() { return registry().contexts.size() - LiveContexts(); }

std::size_t RefusedDeletes() { return registry().refusedDeletes; }

}  // namespace ripper::platform
