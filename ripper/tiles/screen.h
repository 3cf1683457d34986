// The screen a save state was saved on: the frame the console's video chip draws from the video
// RAM, colour RAM, vertical scroll RAM and registers the state keeps, and that frame as a PNG file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/byte_sink.h"
#include "core/color.h"
#include "core/result.h"
#include "savestate/state_file.h"

namespace ripper::tiles {

// How bright a pixel is shown: shadow and highlight exist only while register 12 turns them on.
enum class Light : std::uint8_t { Shadow, Normal, Highlight };

struct ScreenFrame {
    std::uint32_t width = 0, height = 0;  // 256 or 320; 224 or 240
    std::vector<std::uint16_t> colors;    // each pixel's colour word as in colour RAM
                                          // (0000BBB0GGG0RRR0), row by row
    std::vector<Light> lights;            // each pixel's shadow / normal / highlight
};

// A pixel's colour as the screen shows it, on the tool's ramp (color::FromColorWord and its
// shadow and highlight).
color::Rgb ShownColor(std::uint16_t word, Light light);

// The frame the VDP draws from the state's memories and registers; an error when the state keeps
// no VDP registers, or when they put the VDP in a mode it is not drawn in here (the Master System
// mode, the interlaced mode of double height).
Result<ScreenFrame> DrawScreen(const savestate::StateImage& state);

// The frame as an indexed PNG file of 192 colours: the 64 colours of colour RAM in its order at
// normal intensity, then the same 64 in shadow, then in highlight (see color::FromColorWord),
// each pixel the first entry of its colour word and light. So a pixel's index is its colour's
// place in colour RAM, plus 64 in shadow and 128 in highlight.
Result<void> WriteScreenPng(const ScreenFrame& frame, const std::array<std::uint16_t, 64>& cram,
                            ByteSink& sink);

}  // namespace ripper::tiles
