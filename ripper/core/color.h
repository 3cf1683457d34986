// Colour in every form the program meets it, each conversion written once: the console's colour
// words and the 9-bit colours emulators keep, the 5-5-5 word of 16-bit bitmaps, the bytes of a
// bitmap's pixel, and the 32-bit packed forms of the platform and the toolkits.
#pragma once

#include <cstdint>

namespace ripper::color {

// One colour as three 8-bit intensities: what the palette table holds (levelart::PalColor) and
// what every form below is made from and turned back into.
struct Rgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    bool operator==(const Rgb&) const = default;
};

// The shifts the conversions of palette words and packed colours make. The load makes every
// shift through the program's bit routines (levelart::LibraryShifts); anything else shifts by
// itself, with the same results.
struct BuiltInShifts {
    static constexpr std::int32_t ShiftRight(std::int32_t value, std::uint8_t count) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) >> (count & 31u));
    }
    // 17 x value in 32 bits, wrapping as the bit routines' (value << 4) + value does.
    static constexpr std::int32_t ExpandNibble(std::int32_t value) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * 17u);
    }
};

// A palette word as the game's palette copy holds it, high byte b0 and low byte b1: 0000BBBB
// GGGGRRRR, each nibble times 17. The console itself reads the top three bits of each nibble,
// and writes its colour RAM with the lowest one clear.
template <typename Shifts = BuiltInShifts>
constexpr Rgb FromPaletteWord(std::int32_t b0, std::int32_t b1, const Shifts& shifts = {}) {
    return {static_cast<std::uint8_t>(shifts.ExpandNibble(b1 & 0x0F)),
            static_cast<std::uint8_t>(shifts.ExpandNibble(shifts.ShiftRight(b1, 4))),
            static_cast<std::uint8_t>(shifts.ExpandNibble(b0 & 0x0F))};
}

// The palette word of a colour whose intensities are multiples of 17, as a load stores them.
constexpr std::uint16_t ToPaletteWord(Rgb c) {
    return static_cast<std::uint16_t>((c.B / 17u) << 8 | (c.G / 17u) << 4 | c.R / 17u);
}

// The colour RAM's word (0000BBB0GGG0RRR0) from the packed 9-bit forms emulators keep: three bits
// a component, the one named first in the top three bits (8-6), the next in 5-3, the last in 2-0.
constexpr std::uint16_t WordFromBgr333(std::uint16_t packed) {
    return static_cast<std::uint16_t>((packed >> 6 & 7u) << 9 | (packed >> 3 & 7u) << 5 |
                                      (packed & 7u) << 1);
}
constexpr std::uint16_t WordFromRgb333(std::uint16_t packed) {
    return static_cast<std::uint16_t>((packed & 7u) << 9 | (packed >> 3 & 7u) << 5 |
                                      (packed >> 6 & 7u) << 1);
}

// A colour RAM word (0000BBB0GGG0RRR0) as the screen shows it, on the ramp of FromPaletteWord
// (nibble n times 17): at normal intensity, in shadow (half of it) and in highlight (half of it
// above half), so that a normal colour's top, 238, is also the highlight's.
constexpr Rgb FromColorWord(std::uint16_t word) {
    return {static_cast<std::uint8_t>((word & 0xE) * 17),
            static_cast<std::uint8_t>((word >> 4 & 0xE) * 17),
            static_cast<std::uint8_t>((word >> 8 & 0xE) * 17)};
}
constexpr Rgb ShadowFromColorWord(std::uint16_t word) {
    return {static_cast<std::uint8_t>((word >> 1 & 7) * 17),
            static_cast<std::uint8_t>((word >> 5 & 7) * 17),
            static_cast<std::uint8_t>((word >> 9 & 7) * 17)};
}
constexpr Rgb HighlightFromColorWord(std::uint16_t word) {
    return {static_cast<std::uint8_t>(((word >> 1 & 7) + 7) * 17),
            static_cast<std::uint8_t>(((word >> 5 & 7) + 7) * 17),
            static_cast<std::uint8_t>(((word >> 9 & 7) + 7) * 17)};
}

// The 5-5-5 word of a 16-bit bitmap (bit 15 clear): the top five bits of each intensity, red
// highest. Read back, each field is eight times its value.
constexpr std::uint16_t ToRgb555(Rgb c) {
    return static_cast<std::uint16_t>((c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3);
}
constexpr Rgb FromRgb555(std::uint16_t word) {
    return {static_cast<std::uint8_t>((word >> 10 & 31u) << 3),
            static_cast<std::uint8_t>((word >> 5 & 31u) << 3),
            static_cast<std::uint8_t>((word & 31u) << 3)};
}

// A pixel of a 24 or 32-bit bitmap row, as BMP files and device-independent bitmaps store it:
// blue, green, red (then a byte that is no part of the colour).
inline void StoreBgr(std::uint8_t* p, Rgb c) {
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
}
constexpr Rgb LoadBgr(const std::uint8_t* p) { return {p[2], p[1], p[0]}; }

// The platform's packed colour, R + 256 x G + 65536 x B: the colour dialog's, a swatch's, a
// device context's pixel (a Windows COLORREF). The top byte is no part of it.
constexpr std::uint32_t ToColorRef(Rgb c) {
    return c.R | static_cast<std::uint32_t>(c.G) << 8 | static_cast<std::uint32_t>(c.B) << 16;
}
template <typename Shifts = BuiltInShifts>
constexpr Rgb FromColorRef(std::uint32_t packed, const Shifts& shifts = {}) {
    const auto C = static_cast<std::int32_t>(packed);
    return {static_cast<std::uint8_t>(C & 255),
            static_cast<std::uint8_t>(shifts.ShiftRight(C, 8) & 255),
            static_cast<std::uint8_t>(shifts.ShiftRight(C, 16))};
}

// 0xRRGGBB in the low 24 bits: a 32-bit bitmap's pixel read as one little-endian word, a colour
// table's entry, the level window's colours, the clipboard's pixels. The top byte is no part of
// the colour: 0 as made here, ignored as read.
constexpr std::uint32_t ToRgb32(Rgb c) {
    return static_cast<std::uint32_t>(c.R) << 16 | static_cast<std::uint32_t>(c.G) << 8 | c.B;
}
constexpr Rgb FromRgb32(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word)};
}

// The same with an opacity in the top byte, 0xAARRGGBB: Qt's 32-bit pixel (opaque, 0xFFRRGGBB,
// for its RGB32 images), the system's palette entries for PNG files.
constexpr std::uint32_t ToArgb32(Rgb c, std::uint8_t alpha = 255) {
    return static_cast<std::uint32_t>(alpha) << 24 | ToRgb32(c);
}

}  // namespace ripper::color
