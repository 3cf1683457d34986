#include "raster/png_encoder.h"

#include <spng.h>

namespace ripper::raster {

struct PngEncoder::State {
    spng_ctx* context = nullptr;
    ByteSink* sink = nullptr;
    bool sinkFailed = false;
    ~State() { spng_ctx_free(context); }

    static int Write(spng_ctx*, void* user, void* data, std::size_t length) {
        auto* state = static_cast<State*>(user);
        if (state->sink->Write({static_cast<const std::uint8_t*>(data), length})) return 0;
        state->sinkFailed = true;
        return SPNG_IO_ERROR;
    }
};

PngEncoder::PngEncoder(std::uint32_t width, std::uint32_t height, const PngPalette& palette,
                       int level, ByteSink& sink)
    : state_(std::make_unique<State>()) {
    state_->sink = &sink;
    state_->context = spng_ctx_new(SPNG_CTX_ENCODER);
    if (state_->context == nullptr) {
        error_ = "The PNG encoder could not be made.";
        return;
    }
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte plte{};
    plte.n_entries = static_cast<std::uint32_t>(palette.count);
    for (int i = 0; i < palette.count; ++i)
        plte.entries[i] = {palette.rgb[i][0], palette.rgb[i][1], palette.rgb[i][2], 255};
    int result = spng_set_png_stream(state_->context, State::Write, state_.get());
    if (result == 0) result = spng_set_ihdr(state_->context, &header);
    if (result == 0) result = spng_set_plte(state_->context, &plte);
    if (result == 0 && palette.alphaCount > 0) {
        spng_trns trns{};
        trns.n_type3_entries = static_cast<std::uint32_t>(palette.alphaCount);
        for (int i = 0; i < palette.alphaCount; ++i) trns.type3_alpha[i] = palette.alpha[i];
        result = spng_set_trns(state_->context, &trns);
    }
    if (result == 0) result = spng_set_option(state_->context, SPNG_IMG_COMPRESSION_LEVEL, level);
    if (result == 0)
        result = spng_encode_image(state_->context, nullptr, 0, SPNG_FMT_PNG,
                                   SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    if (result != 0)
        error_ = state_->sinkFailed
                     ? "The file could not be written."
                     : std::string("The PNG encoder failed (") + spng_strerror(result) + ").";
}

PngEncoder::~PngEncoder() = default;

bool PngEncoder::Row(std::span<const std::uint8_t> indices) {
    if (!ok()) return false;
    const int result = spng_encode_row(state_->context, indices.data(), indices.size());
    // The last row finishes the file and is answered with "end of image".
    if (result == 0 || result == SPNG_EOI) return true;
    error_ = state_->sinkFailed
                 ? "The file could not be written."
                 : std::string("The PNG encoder failed (") + spng_strerror(result) + ").";
    return false;
}

}  // namespace ripper::raster
