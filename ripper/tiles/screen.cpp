#include "tiles/screen.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/color.h"
#include "raster/png_encoder.h"
#include "savestate/machine_image.h"

namespace ripper::tiles {

namespace {

using savestate::VdpState;

// One pixel of a layer: its colour in colour RAM (palette line x 16 + colour, colour 0 being
// transparent) and the priority bit of the pattern it comes from, which counts even where the
// pixel is transparent (shadow and highlight look at it).
struct Dot {
    std::uint8_t color = 0;
    bool priority = false;
    bool opaque() const { return (color & 15) != 0; }
};

// Palette line 3's colours 14 and 15 in a sprite: with shadow and highlight on, they are not
// drawn but brighten or darken what is under them.
constexpr std::uint8_t kHighlightOperator = 0x3E;
constexpr std::uint8_t kShadowOperator = 0x3F;

class Vdp {
public:
    Vdp(std::span<const std::uint8_t> vram, const VdpState& state) : vram_(vram), s_(state) {}

    std::uint8_t Register(int n) const { return s_.registers[static_cast<std::size_t>(n)]; }
    bool H40() const { return (Register(12) & 0x01) != 0; }
    std::uint32_t Width() const { return H40() ? 320 : 256; }
    std::uint32_t Height() const { return (Register(1) & 0x08) ? 240 : 224; }
    bool ShadowHighlight() const { return (Register(12) & 0x08) != 0; }

    std::uint8_t Byte(std::uint32_t address) const { return vram_[address & 0xFFFF]; }
    std::uint16_t Word(std::uint32_t address) const {
        address &= 0xFFFE;
        return static_cast<std::uint16_t>(vram_[address] << 8 | vram_[address + 1]);
    }
    std::uint16_t Vsram(std::uint32_t n) const { return s_.vsram[n % savestate::kVsramWords]; }

    // The pixel (x, y) of the 8x8 pattern a name-table entry names, with the entry's flips.
    Dot EntryDot(std::uint16_t entry, std::uint32_t x, std::uint32_t y) const {
        if (entry & 0x0800) x = 7 - x;
        if (entry & 0x1000) y = 7 - y;
        return {
            static_cast<std::uint8_t>((entry >> 13 & 3) << 4 | PatternPixel(entry & 0x7FF, x, y)),
            (entry & 0x8000) != 0};
    }
    std::uint8_t PatternPixel(std::uint32_t pattern, std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t pair = Byte(pattern * 32 + y * 4 + x / 2);
        return (x & 1) ? pair & 15 : pair >> 4;
    }

private:
    std::span<const std::uint8_t> vram_;
    const VdpState& s_;
};

// A plane's size in cells from its two bits of register 16; the setting the manual forbids (2)
// taken as 32.
std::uint32_t PlaneCells(std::uint8_t bits) { return bits == 1 ? 64 : bits == 3 ? 128 : 32; }

// The two scrolled planes and the window, a line at a time.
class Planes {
public:
    explicit Planes(const Vdp& vdp) : vdp_(vdp) {
        widthCells_ = PlaneCells(vdp.Register(16) & 3);
        heightCells_ = PlaneCells(vdp.Register(16) >> 4 & 3);
        // A name table holds at most 8 KB: past it the rows wrap (64x128 is 64x64, 128 wide is
        // 32 high), which the address mask below does by itself.
        baseA_ = (vdp.Register(2) & 0x38u) << 10;
        baseB_ = (vdp.Register(4) & 0x07u) << 13;
        baseWindow_ = (vdp.Register(3) & (vdp.H40() ? 0x3Cu : 0x3Eu)) << 10;
        hscroll_ = (vdp.Register(13) & 0x3Fu) << 10;
    }

    // Plane A (or the window where it is) and plane B at each pixel of the line.
    void Line(std::uint32_t line, std::span<Dot> a, std::span<Dot> b) const {
        // Which entry of the horizontal scroll table the line takes: the first (whole screen),
        // its cell row's first line's, its own; the forbidden setting 1 repeats the first 8.
        const std::uint8_t mode = vdp_.Register(11) & 3;
        const std::uint32_t entry = mode == 0   ? 0
                                    : mode == 1 ? (line & 7)
                                    : mode == 2 ? (line & ~7u)
                                                : line;
        const std::uint32_t scrollA = vdp_.Word(hscroll_ + entry * 4) & 0x3FF;
        const std::uint32_t scrollB = vdp_.Word(hscroll_ + entry * 4 + 2) & 0x3FF;
        const bool windowLine = InWindowRows(line);
        const std::uint32_t windowRight = (vdp_.Register(17) & 0x1Fu) * 16;
        const bool windowOnRight = (vdp_.Register(17) & 0x80) != 0;
        for (std::uint32_t x = 0; x < a.size(); ++x) {
            const bool window = windowLine || (windowOnRight ? x >= windowRight : x < windowRight);
            a[x] = window ? WindowDot(x, line) : PlaneDot(baseA_, 0, scrollA, x, line);
            b[x] = PlaneDot(baseB_, 1, scrollB, x, line);
        }
    }

private:
    bool InWindowRows(std::uint32_t line) const {
        const std::uint32_t edge = (vdp_.Register(18) & 0x1Fu) * 8;
        return (vdp_.Register(18) & 0x80) ? line >= edge : line < edge;
    }

    Dot WindowDot(std::uint32_t x, std::uint32_t line) const {
        const std::uint32_t rowBytes = vdp_.H40() ? 128 : 64;
        const std::uint16_t entry = vdp_.Word(baseWindow_ + (line >> 3) * rowBytes + (x >> 3) * 2);
        return vdp_.EntryDot(entry, x & 7, line & 7);
    }

    // plane: 0 for A, 1 for B, its place in each pair of vertical scroll words.
    Dot PlaneDot(std::uint32_t base, std::uint32_t plane, std::uint32_t hscroll, std::uint32_t x,
                 std::uint32_t line) const {
        const std::uint32_t vscroll = VerticalScroll(plane, hscroll, x) & 0x3FF;
        const std::uint32_t px = (x - hscroll) & (widthCells_ * 8 - 1);
        const std::uint32_t py = (line + vscroll) & (heightCells_ * 8 - 1);
        const std::uint32_t row = ((py >> 3) * widthCells_ * 2) & 0x1FFF;
        return vdp_.EntryDot(vdp_.Word(base + row + (px >> 3) * 2), px & 7, py & 7);
    }

    std::uint32_t VerticalScroll(std::uint32_t plane, std::uint32_t hscroll,
                                 std::uint32_t x) const {
        if (!(vdp_.Register(11) & 0x04)) return vdp_.Vsram(plane);
        // Per two cells, counted as the plane is fetched: its columns start where the scrolled
        // plane's do, so that with a fine scroll a part of one shows at the left edge, which the
        // chip scrolls by the last column's two words ANDed together in H40, and not at all in
        // H32.
        const std::uint32_t fine = hscroll & 15;
        if (x < fine) return vdp_.H40() ? vdp_.Vsram(38) & vdp_.Vsram(39) : 0;
        return vdp_.Vsram((x - fine) / 16 * 2 + plane);
    }

    const Vdp& vdp_;
    std::uint32_t widthCells_, heightCells_, baseA_, baseB_, baseWindow_, hscroll_;
};

struct Sprite {
    std::int32_t x = 0, y = 0;  // on the screen
    std::uint32_t rawX = 0;     // as the table holds it: 0 masks the sprites after it
    std::uint32_t widthCells = 1, heightCells = 1;
    std::uint16_t entry = 0;  // pattern, flips, palette line, priority
};

// The sprites of the sprite table in link order, from sprite 0 until a link of 0 or one past
// the table (80 sprites in H40, 64 in H32), never more than the table holds.
std::vector<Sprite> SpriteList(const Vdp& vdp) {
    const std::uint32_t most = vdp.H40() ? 80 : 64;
    const std::uint32_t table = (vdp.Register(5) & (vdp.H40() ? 0x7Eu : 0x7Fu)) << 9;
    std::vector<Sprite> sprites;
    for (std::uint32_t n = 0, index = 0; n < most; ++n) {
        const std::uint32_t at = table + index * 8;
        Sprite s;
        s.y = static_cast<std::int32_t>(vdp.Word(at) & 0x1FF) - 128;
        const std::uint8_t size = vdp.Byte(at + 2);
        s.widthCells = (size >> 2 & 3) + 1;
        s.heightCells = (size & 3) + 1;
        s.entry = vdp.Word(at + 4);
        s.rawX = vdp.Word(at + 6) & 0x1FF;
        s.x = static_cast<std::int32_t>(s.rawX) - 128;
        sprites.push_back(s);
        const std::uint32_t link = vdp.Byte(at + 3) & 0x7F;
        if (link == 0 || link >= most) break;
        index = link;
    }
    return sprites;
}

// The sprite layer, a line at a time: the first sprites of the list on the line (20 in H40, 16
// in H32), drawn until 40 or 32 cells have been fetched; the first opaque pixel at a place wins.
// A sprite at x 0 hides the ones after it, once a sprite at another x came before it on the line
// or the line before ran out of cells.
class SpriteLayer {
public:
    explicit SpriteLayer(const Vdp& vdp) : vdp_(vdp), sprites_(SpriteList(vdp)) {}

    void Line(std::uint32_t line, std::span<Dot> dots) {
        std::fill(dots.begin(), dots.end(), Dot{});
        const std::uint32_t mostSprites = vdp_.H40() ? 20 : 16;
        const std::uint32_t mostCells = vdp_.H40() ? 40 : 32;
        const std::int32_t y = static_cast<std::int32_t>(line);
        std::uint32_t found = 0, cells = 0;
        bool seenOtherX = false, masked = false;
        const bool overflowBefore = overflow_;
        overflow_ = false;
        for (const Sprite& s : sprites_) {
            if (y < s.y || y >= s.y + static_cast<std::int32_t>(s.heightCells * 8)) continue;
            if (++found > mostSprites) break;
            if (s.rawX == 0) {
                if (seenOtherX || overflowBefore) masked = true;
            } else {
                seenOtherX = true;
            }
            const std::uint32_t drawn = std::min(s.widthCells, mostCells - cells);
            if (drawn < s.widthCells) overflow_ = true;
            if (!masked) Draw(s, y - s.y, drawn, dots);
            cells += drawn;
        }
    }

private:
    // The sprite's first `cells` columns of patterns (the leftmost unless it is flipped) on its
    // row `row`.
    void Draw(const Sprite& s, std::int32_t row, std::uint32_t cells, std::span<Dot> dots) const {
        const bool hflip = s.entry & 0x0800, vflip = s.entry & 0x1000;
        const std::uint32_t r = vflip ? s.heightCells * 8 - 1 - static_cast<std::uint32_t>(row)
                                      : static_cast<std::uint32_t>(row);
        const std::uint8_t line = static_cast<std::uint8_t>((s.entry >> 13 & 3) << 4);
        for (std::uint32_t column = 0; column < cells; ++column) {
            const std::uint32_t pattern = (s.entry + column * s.heightCells + r / 8) & 0x7FF;
            const std::int32_t left =
                s.x + 8 * static_cast<std::int32_t>(hflip ? s.widthCells - 1 - column : column);
            for (std::uint32_t p = 0; p < 8; ++p) {
                const std::int32_t x = left + static_cast<std::int32_t>(p);
                if (x < 0 || x >= static_cast<std::int32_t>(dots.size()) ||
                    dots[static_cast<std::size_t>(x)].opaque())
                    continue;
                const std::uint8_t color = vdp_.PatternPixel(pattern, hflip ? 7 - p : p, r & 7);
                if (color != 0)
                    dots[static_cast<std::size_t>(x)] = {static_cast<std::uint8_t>(line | color),
                                                         (s.entry & 0x8000) != 0};
            }
        }
    }

    const Vdp& vdp_;
    std::vector<Sprite> sprites_;
    bool overflow_ = false;  // the line before ran out of cells
};

}  // namespace

color::Rgb ShownColor(std::uint16_t word, Light light) {
    switch (light) {
        case Light::Shadow:
            return color::ShadowFromColorWord(word);
        case Light::Highlight:
            return color::HighlightFromColorWord(word);
        case Light::Normal:
            break;
    }
    return color::FromColorWord(word);
}

Result<ScreenFrame> DrawScreen(const savestate::StateImage& state) {
    if (!state.vdp)
        return Error{{}, "This save state keeps no VDP registers, which the screen is drawn by."};
    if (state.gens.size() < savestate::kGensBytes)
        return Error{{},
                     "This save state is too short to hold the video RAM the screen is "
                     "drawn from."};
    const VdpState& registers = *state.vdp;
    if (!(registers.registers[1] & 0x04))
        return Error{{},
                     "The VDP is in its Master System mode (register 1 bit 2 clear), which "
                     "is not drawn here."};
    if ((registers.registers[12] & 0x06) == 0x06)
        return Error{{},
                     "The VDP is in its interlaced mode of double height (register 12 bits "
                     "1 and 2), which is not drawn here."};
    const std::span<const std::uint8_t> vram =
        std::span(state.gens).subspan(savestate::kGensVram, savestate::kVramBytes);
    const auto cram = savestate::GensCram(state.gens);
    const Vdp vdp(vram, registers);

    ScreenFrame frame;
    frame.width = vdp.Width();
    frame.height = vdp.Height();
    const std::size_t pixels = std::size_t{frame.width} * frame.height;
    const std::uint8_t backdrop = registers.registers[7] & 0x3F;
    frame.colors.assign(pixels, cram[backdrop]);
    frame.lights.assign(pixels, Light::Normal);
    // With the display off the chip shows its backdrop colour alone.
    if (!(registers.registers[1] & 0x40)) return frame;

    const Planes planes(vdp);
    SpriteLayer sprites(vdp);
    const bool sh = vdp.ShadowHighlight();
    std::vector<Dot> a(frame.width), b(frame.width), s(frame.width);
    for (std::uint32_t line = 0; line < frame.height; ++line) {
        planes.Line(line, a, b);
        sprites.Line(line, s);
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            // The planes alone: high-priority pixels before low ones, A before B; the backdrop
            // where both are transparent.
            const Dot* plane = nullptr;
            for (const bool priority : {true, false})
                for (const Dot* d : {&a[x], &b[x]})
                    if (!plane && d->opaque() && (d->priority || !priority)) plane = d;
            // A low-priority sprite is behind a high-priority plane pixel only.
            const Dot& sprite = s[x];
            const bool spriteInFront =
                sprite.opaque() && (sprite.priority || !(plane && plane->priority));
            // Shadow and highlight: a pixel is in shadow where neither plane's pattern has
            // priority, unless a high-priority sprite or a sprite's colour 14 covers it; sprite
            // operators darken or brighten what is under them, and are not drawn.
            const Light base = (a[x].priority || b[x].priority) ? Light::Normal : Light::Shadow;
            const Dot* shown = spriteInFront ? &sprite : plane;
            Light light = Light::Normal;
            if (sh) {
                light = base;
                if (spriteInFront && sprite.color == kHighlightOperator) {
                    shown = plane;
                    light = base == Light::Shadow ? Light::Normal : Light::Highlight;
                } else if (spriteInFront && sprite.color == kShadowOperator) {
                    shown = plane;
                    light = Light::Shadow;
                } else if (spriteInFront && (sprite.priority || (sprite.color & 0x0F) == 0x0E)) {
                    // Colour 14 of lines 0 to 2 in a sprite is never shadowed, whatever the
                    // sprite's priority (line 3's colour 14 is the highlight operator above).
                    light = Light::Normal;
                }
            }
            const std::size_t at = std::size_t{line} * frame.width + x;
            frame.colors[at] = cram[shown ? shown->color : backdrop];
            frame.lights[at] = light;
        }
    }
    return frame;
}

Result<void> WriteScreenPng(const ScreenFrame& frame, const std::array<std::uint16_t, 64>& cram,
                            ByteSink& sink) {
    raster::PngPalette palette;
    palette.count = 192;
    for (std::size_t i = 0; i < 64; ++i) {
        const color::Rgb shades[] = {ShownColor(cram[i], Light::Normal),
                                     ShownColor(cram[i], Light::Shadow),
                                     ShownColor(cram[i], Light::Highlight)};
        for (std::size_t n = 0; n < 3; ++n)
            palette.rgb[n * 64 + i] = {shades[n].R, shades[n].G, shades[n].B};
    }
    raster::PngEncoder encoder(frame.width, frame.height, palette, raster::RowFilter::None, sink);
    std::vector<std::uint8_t> row(frame.width);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            const std::size_t at = std::size_t{y} * frame.width + x;
            const std::uint16_t word = frame.colors[at];
            const auto found = std::find(cram.begin(), cram.end(), word);
            const std::size_t index =
                found == cram.end() ? 0 : static_cast<std::size_t>(found - cram.begin());
            const std::size_t block = frame.lights[at] == Light::Normal   ? 0
                                      : frame.lights[at] == Light::Shadow ? 64
                                                                          : 128;
            row[x] = static_cast<std::uint8_t>(block + index);
        }
        RIPPER_TRY(encoder.Row(row));
    }
    return {};
}

}  // namespace ripper::tiles
