// The drawing surfaces in software, for the platforms other than Windows: sections and targets
// are byte stores of this layer's own, and every copy is drawn pixel by pixel.
#include "platform/surface.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/color.h"
#include "platform/surface_rules.h"

namespace ripper::platform {

namespace {

using rules::Clip;
using rules::Range;
using rules::ReadDibPixel;
using rules::RopIndex;
using rules::SupportedFormat;
using rules::UsesPattern;
using rules::WriteDibPixel;

// A bitmap section in memory, at one of the depths SupportedFormat allows.
struct Section {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitCount = 0;
    // Bytes per stored row, padded to whole 32-bit words by DibStride.
    std::size_t stride = 0;
    // Bottom row first. Empty while nothing has drawn into the section, which then reads as
    // all zero: a new bitmap's section is copied out once and never drawn into, so it costs no
    // memory of its own.
    std::vector<std::uint8_t> bits;
    // The context the section is selected into, 0 when none; SelectObject and DeleteObject check
    // it so that a section belongs to at most one context.
    HDC selectedInto = 0;
    // The starting pixels, until the storage is made.
    std::function<void(std::span<std::uint8_t>)> source;

    // Makes the bits on first need: stride times height zeros, then the fill once. std::exchange
    // empties source before the call, so the fill never runs twice and what it captured is
    // dropped.
    std::vector<std::uint8_t>& Storage() {
        if (bits.empty()) {
            bits.assign(stride * static_cast<std::size_t>(height), 0);
            if (source) std::exchange(source, nullptr)(bits);
        }
        return bits;
    }
};

// One handle's context: either a target that owns top-down pixels and never selects, or a memory
// context drawing through its selected section.
struct Context {
    bool target = false;
    HBITMAP selected = 0;  // memory contexts
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // targets: as TargetView gives them
};

// Every live handle of this layer, shared by all calls; contexts and sections draw numbers from
// one counter, so a number names at most one of them.
struct Registry {
    std::unordered_map<std::uint32_t, Context> contexts;
    std::unordered_map<std::uint32_t, Section> sections;
    std::uint32_t last = 0;
    // Counts DeleteObject calls refused because the section was still selected.
    std::size_t refusedDeletes = 0;

    // Skips 0 (none) and kSelectError, and any number still live in either map; past 0xFFFFFFFF
    // the counter wraps to 0, which is skipped too.
    std::uint32_t NewHandle() {
        do {
            ++last;
        } while (last == 0 || last == kSelectError || contexts.count(last) != 0 ||
                 sections.count(last) != 0);
        return last;
    }
    Context* FindContext(HDC hdc) {
        auto it = contexts.find(hdc);
        return it == contexts.end() ? nullptr : &it->second;
    }
    Section* FindSection(HBITMAP section) {
        auto it = sections.find(section);
        return it == sections.end() ? nullptr : &it->second;
    }
};

// Made on first use and kept for the program's life.
Registry& registry() {
    static Registry r;
    return r;
}

// 16 bits give 2 bytes, 24 give 3, 32 give 4.
int BytesPerPixel(int bitCount) { return bitCount / 8; }

// What a context draws on: its selected section or its own pixels; y counts from the top.
class Canvas {
public:
    // Gives nothing for an unknown context, or for a memory context whose selection is not a live
    // section; this includes a context with nothing selected, since handle 0 is never issued.
    static std::optional<Canvas> Of(HDC hdc) {
        Registry& r = registry();
        Context* context = r.FindContext(hdc);
        if (context == nullptr) return std::nullopt;
        if (context->target) return Canvas(context->width, context->height, nullptr, context);
        Section* section = r.FindSection(context->selected);
        if (section == nullptr) return std::nullopt;
        // Makes the storage now, running any pending fill, so that Get and Put can index the bits
        // directly.
        section->Storage();
        return Canvas(section->width, section->height, section, nullptr);
    }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // Targets hold packed 32-bit values; sections hold pixels at their own depth, read and written
    // through the rules helpers.
    color::Rgb Get(std::int64_t x, std::int64_t y) const {
        if (target_) return color::FromRgb32(target_->pixels[Index(x, y)]);
        return ReadDibPixel(SectionPixel(x, y), section_->bitCount);
    }
    void Put(std::int64_t x, std::int64_t y, color::Rgb c) {
        if (target_) {
            target_->pixels[Index(x, y)] = color::ToArgb32(c);
            return;
        }
        WriteDibPixel(SectionPixel(x, y), section_->bitCount, c);
    }

private:
    Canvas(std::int32_t width, std::int32_t height, Section* section, Context* target)
        : width_(width), height_(height), section_(section), target_(target) {}

    // Checks no bounds: every caller clips x and y to width and height first.
    std::size_t Index(std::int64_t x, std::int64_t y) const {
        return static_cast<std::size_t>(y * width_ + x);
    }
    std::uint8_t* SectionPixel(std::int64_t x, std::int64_t y) const {
        // Sections store the bottom row first, so top-down y maps to stored row height-1-y: in a
        // section 10 rows high, y 0 is stored row 9.
        const auto row = static_cast<std::size_t>(height_ - 1 - y);
        return section_->bits.data() + row * section_->stride +
               static_cast<std::size_t>(x) * BytesPerPixel(section_->bitCount);
    }

    std::int32_t width_;
    std::int32_t height_;
    Section* section_;
    Context* target_;
};

// The rows of a caller's bitmap that are at hand: rows [first, end) counted from the bottom.
class DibSource {
public:
    // RowsAtHand judges the header, buffer and scan range together; any refusal gives no source.
    static std::optional<DibSource> Of(const BITMAPINFO& bmi, std::span<const std::uint8_t> bits,
                                       std::uint32_t startScan, std::uint32_t lines,
                                       std::uint32_t usage) {
        const std::optional<rules::DibRows> rows =
            rules::RowsAtHand(bmi, bits, startScan, lines, usage);
        if (!rows) return std::nullopt;
        return DibSource(bmi.bmiHeader, *rows, bits);
    }

    std::int32_t width() const { return width_; }
    std::int64_t first() const { return first_; }
    std::int64_t end() const { return end_; }
    bool Has(std::int64_t x, std::int64_t row) const {
        return x >= 0 && x < width_ && row >= first_ && row < end_;
    }
    color::Rgb Get(std::int64_t x, std::int64_t row) const {
        // row counts from the bottom of the whole bitmap, but bits_ start at row first_, so row
        // minus first_ picks the stored line; callers check Has first.
        return ReadDibPixel(bits_.data() + static_cast<std::size_t>(row - first_) * stride_ +
                                static_cast<std::size_t>(x) * BytesPerPixel(bitCount_),
                            bitCount_);
    }

private:
    DibSource(const BITMAPINFOHEADER& h, const rules::DibRows& rows,
              std::span<const std::uint8_t> bits)
        : width_(h.biWidth),
          bitCount_(h.biBitCount),
          stride_(rows.stride),
          bits_(bits),
          first_(rows.first),
          end_(rows.end) {}

    std::int32_t width_;
    int bitCount_;
    std::size_t stride_;
    std::span<const std::uint8_t> bits_;
    std::int64_t first_;
    std::int64_t end_;
};

// The truth table's low nibble, with the pattern out of play: bit (2 x S + D) gives the result,
// bit for bit of the colours' intensities.
color::Rgb Combine(std::uint32_t index, color::Rgb source, color::Rgb dest) {
    // 0xCC is a plain source copy and needs no arithmetic.
    if (index == 0xCC) return source;
    const std::uint32_t s = color::ToRgb32(source), d = color::ToRgb32(dest);
    std::uint32_t out = 0;
    // Each term is one truth-table bit; an index of 0x66 sets bits 2 and 4, giving (~s & d) | (s &
    // ~d), which is s XOR d.
    if (index & 1) out |= ~s & ~d;
    if (index & 2) out |= ~s & d;
    if (index & 4) out |= s & ~d;
    if (index & 8) out |= s & d;
    return color::FromRgb32(out);
}

void Draw(Canvas& canvas, std::int64_t x, std::int64_t y, std::uint32_t index, color::Rgb c) {
    // Only a combining operation reads the destination pixel; a plain copy writes straight away.
    canvas.Put(x, y, index == 0xCC ? c : Combine(index, c, canvas.Get(x, y)));
}

}  // namespace

HDC CreateCompatibleDC(HDC compatible) {
    Registry& r = registry();
    // A nonzero compatible context must be live; 0 is accepted.
    if (compatible != 0 && r.FindContext(compatible) == nullptr) return 0;
    const HDC hdc = r.NewHandle();
    r.contexts.emplace(hdc, Context{});
    return hdc;
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO& bmi, std::uint32_t usage) {
    Registry& r = registry();
    if (hdc != 0 && r.FindContext(hdc) == nullptr) return 0;
    const BITMAPINFOHEADER& h = bmi.bmiHeader;
    // Only DIB_RGB_COLORS and headers that SupportedFormat accepts make a section.
    if (usage != DIB_RGB_COLORS || !SupportedFormat(h)) return 0;
    Section section;
    section.width = h.biWidth;
    section.height = h.biHeight;
    section.bitCount = h.biBitCount;
    // A 3-pixel row at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes; the bits stay empty, so the
    // section reads as zero and takes no memory yet.
    section.stride = static_cast<std::size_t>(DibStride(h.biWidth, h.biBitCount));
    const HBITMAP handle = r.NewHandle();
    r.sections.emplace(handle, std::move(section));
    return handle;
}

bool SetSectionSource(HBITMAP section, std::function<void(std::span<std::uint8_t>)> fill) {
    Section* target = registry().FindSection(section);
    // Refused once storage exists, since Storage runs a fill only into empty bits; a second call
    // before that replaces the earlier fill.
    if (target == nullptr || !target->bits.empty()) return false;
    target->source = std::move(fill);
    return true;
}

HBITMAP SelectObject(HDC hdc, HBITMAP section) {
    Registry& r = registry();
    Context* context = r.FindContext(hdc);
    Section* chosen = r.FindSection(section);
    if (context == nullptr || context->target || chosen == nullptr) return kSelectError;
    // Selecting a section again into the context that already holds it passes.
    if (chosen->selectedInto != 0 && chosen->selectedInto != hdc) return kSelectError;
    const HBITMAP previous = context->selected;
    // The old selection is freed before the new one is marked, so reselecting the same section
    // still ends with it marked as selected.
    if (Section* old = r.FindSection(previous)) old->selectedInto = 0;
    context->selected = section;
    chosen->selectedInto = hdc;
    return previous;
}

int GetDIBits(HDC hdc, HBITMAP section, std::uint32_t startScan, std::uint32_t lines,
              std::span<std::uint8_t> out, const BITMAPINFO& bmi, std::uint32_t usage) {
    Registry& r = registry();
    Section* from = r.FindSection(section);
    const BITMAPINFOHEADER& h = bmi.bmiHeader;
    // The header must match the section's width and height; only its depth may differ.
    if (r.FindContext(hdc) == nullptr || from == nullptr || usage != DIB_RGB_COLORS ||
        !SupportedFormat(h) || h.biWidth != from->width || h.biHeight != from->height ||
        startScan >= static_cast<std::uint32_t>(from->height))
        return 0;
    const std::size_t count = std::min<std::size_t>(lines, from->height - startScan);
    const auto stride = static_cast<std::size_t>(DibStride(h.biWidth, h.biBitCount));
    // out must hold count whole rows at the header's stride.
    if (out.size() < count * stride) return 0;
    // With no storage and no fill the section is all zero, so zeros are written without making
    // storage.
    if (from->bits.empty() && !from->source) {
        std::memset(out.data(), 0, count * stride);
        return static_cast<int>(count);
    }
    from->Storage();
    for (std::size_t n = 0; n < count; ++n) {
        // Both sides are bottom-up, so section row startScan+n goes to out row n.
        const std::uint8_t* source = from->bits.data() + (startScan + n) * from->stride;
        std::uint8_t* row = out.data() + n * stride;
        // Same width and depth give the same stride, so the row is copied as bytes.
        if (h.biBitCount == from->bitCount) {
            std::memcpy(row, source, stride);
            continue;
        }
        // Zeroes the padding bytes, then converts pixel by pixel.
        std::memset(row, 0, stride);
        for (std::int32_t x = 0; x < from->width; ++x)
            WriteDibPixel(row + x * BytesPerPixel(h.biBitCount), h.biBitCount,
                          ReadDibPixel(source + x * BytesPerPixel(from->bitCount), from->bitCount));
    }
    return static_cast<int>(count);
}

bool GdiFlush() { return true; }

int SetDIBitsToDevice(HDC hdc, std::int32_t xDest, std::int32_t yDest, std::int32_t w,
                      std::int32_t h, std::int32_t xSrc, std::int32_t ySrc, std::uint32_t startScan,
                      std::uint32_t lines, std::span<const std::uint8_t> bits,
                      const BITMAPINFO& bmi, std::uint32_t usage) {
    std::optional<Canvas> canvas = Canvas::Of(hdc);
    const std::optional<DibSource> source = DibSource::Of(bmi, bits, startScan, lines, usage);
    // A wrong handle, a refused bitmap or an empty rectangle draws nothing.
    if (!canvas || !source || w <= 0 || h <= 0) return 0;
    // The loops use the ranges in area as offsets i and j into the w by h rectangle.
    const rules::CopyArea area =
        rules::CopiedArea(canvas->width(), canvas->height(), source->width(),
                          {0, source->first(), source->end()}, xDest, yDest, w, h, xSrc, ySrc);
    if (area.empty()) return 0;
    // The source rectangle's top row, counted from the bottom: ySrc 0 and h 4 give 3, so
    // destination offset j 0 reads bottom-up row 3, flipping to top-down.
    const std::int64_t top = std::int64_t{ySrc} + h - 1;
    for (std::int64_t j = area.rows.begin; j < area.rows.end; ++j)
        for (std::int64_t i = area.cols.begin; i < area.cols.end; ++i)
            canvas->Put(xDest + i, yDest + j, source->Get(xSrc + i, top - j));
    // The count covers only the clipped rows.
    return static_cast<int>(area.rows.end - area.rows.begin);
}

int StretchDIBits(HDC hdc, std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth,
                  std::int32_t destHeight, std::int32_t xSrc, std::int32_t ySrc,
                  std::int32_t srcWidth, std::int32_t srcHeight, std::span<const std::uint8_t> bits,
                  const BITMAPINFO& bmi, std::uint32_t usage, std::uint32_t rop) {
    std::optional<Canvas> canvas = Canvas::Of(hdc);
    // The whole bitmap counts as at hand, from row 0 to its height.
    const std::optional<DibSource> source =
        DibSource::Of(bmi, bits, 0, static_cast<std::uint32_t>(bmi.bmiHeader.biHeight), usage);
    // Operations that use the pattern are refused.
    if (!canvas || !source || UsesPattern(rop) || destWidth <= 0 || destHeight <= 0 ||
        srcWidth <= 0 || srcHeight <= 0)
        return 0;
    const std::uint32_t index = RopIndex(rop);
    const std::int64_t top = std::int64_t{ySrc} + srcHeight - 1;
    // Only the destination is clipped here; source bounds are checked pixel by pixel through Has.
    const Range cols = Clip(destWidth, {{xDest, canvas->width()}});
    const Range rows = Clip(destHeight, {{yDest, canvas->height()}});
    if (cols.empty() || rows.empty()) return 0;
    int drawn = 0;
    for (std::int64_t j = rows.begin; j < rows.end; ++j) {
        // Sampled maps the destination offset onto the source size; subtracting from top turns
        // top-down rows into bottom-up ones.
        const std::int64_t row = top - rules::Sampled(j, srcHeight, destHeight);
        bool any = false;
        for (std::int64_t i = cols.begin; i < cols.end; ++i) {
            const std::int64_t x = xSrc + rules::Sampled(i, srcWidth, destWidth);
            if (!source->Has(x, row)) continue;
            Draw(*canvas, xDest + i, yDest + j, index, source->Get(x, row));
            any = true;
        }
        // A row counts as drawn only if at least one of its pixels came from the source.
        drawn += any;
    }
    return drawn;
}

bool BitBlt(HDC dest, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
            HDC source, std::int32_t xSrc, std::int32_t ySrc, std::uint32_t rop) {
    std::optional<Canvas> to = Canvas::Of(dest);
    const std::optional<Canvas> from = Canvas::Of(source);
    if (!to || !from || UsesPattern(rop) || width <= 0 || height <= 0) return false;
    // Clips against both surfaces at once, so every offset is valid on each.
    const Range cols = Clip(width, {{x, to->width()}, {xSrc, from->width()}});
    const Range rows = Clip(height, {{y, to->height()}, {ySrc, from->height()}});
    // Nothing left after clipping still counts as success.
    if (cols.empty() || rows.empty()) return true;
    // Read the whole source first: the two contexts may share one surface.
    std::vector<color::Rgb> colors;
    // The clipped rectangle's size; colors is read and then used in the same row-major order.
    colors.reserve(static_cast<std::size_t>((cols.end - cols.begin) * (rows.end - rows.begin)));
    for (std::int64_t j = rows.begin; j < rows.end; ++j)
        for (std::int64_t i = cols.begin; i < cols.end; ++i)
            colors.push_back(from->Get(xSrc + i, ySrc + j));
    const std::uint32_t index = RopIndex(rop);
    auto color = colors.begin();
    for (std::int64_t j = rows.begin; j < rows.end; ++j)
        for (std::int64_t i = cols.begin; i < cols.end; ++i)
            Draw(*to, x + i, y + j, index, *color++);
    return true;
}

bool SetPixelV(HDC hdc, std::int32_t x, std::int32_t y, std::uint32_t color) {
    std::optional<Canvas> canvas = Canvas::Of(hdc);
    // Bounds are checked here because Put checks none.
    if (!canvas || x < 0 || y < 0 || x >= canvas->width() || y >= canvas->height()) return false;
    canvas->Put(x, y, color::FromColorRef(color));
    return true;
}

bool DeleteDC(HDC hdc) {
    Registry& r = registry();
    Context* context = r.FindContext(hdc);
    // Targets are refused here; ReleaseTargetSurface removes them.
    if (context == nullptr || context->target) return false;
    // Frees the section so it can be deleted or selected elsewhere.
    if (Section* section = r.FindSection(context->selected)) section->selectedInto = 0;
    r.contexts.erase(hdc);
    return true;
}

bool DeleteObject(HBITMAP section) {
    Registry& r = registry();
    Section* found = r.FindSection(section);
    if (found == nullptr) return false;
    // A selected section stays alive, and the refusal is counted for the tests.
    if (found->selectedInto != 0) {
        ++r.refusedDeletes;
        return false;
    }
    r.sections.erase(section);
    return true;
}

HDC CreateTargetSurface(std::int32_t width, std::int32_t height) {
    // A size that TargetSizeTaken refuses gives 0.
    if (!rules::TargetSizeTaken(width, height)) return 0;
    Registry& r = registry();
    Context target;
    target.target = true;
    target.width = width;
    target.height = height;
    // Every pixel starts as ToArgb32 of a default-made colour.
    target.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                         color::ToArgb32({}));
    const HDC hdc = r.NewHandle();
    r.contexts.emplace(hdc, std::move(target));
    return hdc;
}

TargetView ViewTarget(HDC target) {
    const Context* context = registry().FindContext(target);
    if (context == nullptr || !context->target) return {};
    // The span points into the context's own vector, so erasing the context leaves it dangling.
    return {context->width, context->height, context->pixels};
}

bool ReleaseTargetSurface(HDC target) {
    Registry& r = registry();
    const Context* context = r.FindContext(target);
    if (context == nullptr || !context->target) return false;
    r.contexts.erase(target);
    return true;
}

std::size_t LiveContexts() {
    const Registry& r = registry();
    // Counts only memory contexts; LiveTargets takes this count from the total.
    return static_cast<std::size_t>(std::count_if(r.contexts.begin(), r.contexts.end(),
                                                  [](const auto& c) { return !c.second.target; }));
}

std::size_t LiveSections() { return registry().sections.size(); }

std::size_t LiveTargets() { return registry().contexts.size() - LiveContexts(); }

std::size_t RefusedDeletes() { return registry().refusedDeletes; }

}  // namespace ripper::platform
