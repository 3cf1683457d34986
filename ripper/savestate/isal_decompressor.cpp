/*
 * Implements Decompressor on the ISA-L igzip inflater. The constructor allocates the inflate state
 * and sets the wrapping. ready tells whether that allocation succeeded. Each Run call offers the
 * caller's input and output and moves the caller's pointers and counts by what was taken and
 * written. The state in State carries over between calls. damage turns the last stored error code
 * into a phrase.
 */
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "savestate/decompressor.h"

namespace ripper::savestate {

struct Decompressor::State {
    inflate_state isal;
    int error = ISAL_DECOMP_OK;
};

// The nothrow new yields null rather than throwing, so a failed allocation shows only as ready()
// returning false.
Decompressor::Decompressor(Wrapping wrapping) : state_(new (std::nothrow) State) {
    if (!state_) return;
    isal_inflate_init(&state_->isal);
    // The wrapping's header is read and its check (CRC-32 or Adler-32) verified at the end.
    state_->isal.crc_flag = wrapping == Wrapping::Gzip ? ISAL_GZIP : ISAL_ZLIB;
}

Decompressor::~Decompressor() = default;

bool Decompressor::ready() const { return state_ != nullptr; }

Decompressor::Step Decompressor::Run(const std::uint8_t*& in, std::size_t& inLeft,
                                     std::uint8_t*& out, std::size_t& outLeft) {
    inflate_state& s = state_->isal;
    // ISA-L counts are 32-bit, so one call offers at most 4294967295 bytes of either side; a 5 GB
    // input is taken over several calls.
    constexpr std::size_t kMost = std::numeric_limits<std::uint32_t>::max();
    s.next_in = const_cast<std::uint8_t*>(in);
    s.avail_in = static_cast<std::uint32_t>(std::min(inLeft, kMost));
    s.next_out = out;
    s.avail_out = static_cast<std::uint32_t>(std::min(outLeft, kMost));
    // The offered counts are kept so that the amounts used are their differences from what is left
    // after the call.
    const std::uint32_t offeredIn = s.avail_in, offeredOut = s.avail_out;
    state_->error = isal_inflate(&s);
    in += offeredIn - s.avail_in;
    inLeft -= offeredIn - s.avail_in;
    out += offeredOut - s.avail_out;
    outLeft -= offeredOut - s.avail_out;
    // Negative codes are errors; the code stays in state_ for damage to name.
    if (state_->error < 0) return Step::Damaged;
    return s.block_state == ISAL_BLOCK_FINISH ? Step::Ended : Step::Going;
}

std::string Decompressor::damage() const {
    switch (state_->error) {
        case ISAL_INVALID_BLOCK:
            return "invalid block";
        case ISAL_INVALID_SYMBOL:
            return "invalid code";
        case ISAL_INVALID_LOOKBACK:
            return "invalid distance too far back";
        case ISAL_INVALID_WRAPPER:
            return "incorrect header check";
        case ISAL_UNSUPPORTED_METHOD:
            return "unknown compression method";
        case ISAL_INCORRECT_CHECKSUM:
            return "incorrect data check";
        default:
            return "igzip error " + std::to_string(state_->error);
    }
}

}  // namespace ripper::savestate
