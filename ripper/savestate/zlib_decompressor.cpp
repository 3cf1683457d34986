/*
 * Inflates zlib or gzip data through zlib behind the Decompressor interface. The constructor opens
 * an inflate stream kept in a heap State, and ready() reports whether that worked. Run is only for
 * a ready decompressor and may be called again and again: each call moves the caller's input and
 * output pointers and counts past what it consumed and produced. After a Damaged step, damage()
 * gives zlib's own message.
 */
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "savestate/decompressor.h"

namespace ripper::savestate {

struct Decompressor::State {
    z_stream z{};
    bool open = false;
    // inflateEnd is called only when inflateInit2 succeeded, since open is set from its result.
    ~State() {
        if (open) inflateEnd(&z);
    }
};

// The nothrow new leaves state_ null when memory runs out, and ready() then reports false.
Decompressor::Decompressor(Wrapping wrapping) : state_(new (std::nothrow) State) {
    if (!state_) return;
    // Adding 16 to MAX_WBITS makes inflate expect a gzip header and trailer; MAX_WBITS alone
    // expects a zlib header.
    const int windowBits = wrapping == Wrapping::Gzip ? 16 + MAX_WBITS : MAX_WBITS;
    state_->open = inflateInit2(&state_->z, windowBits) == Z_OK;
}

Decompressor::~Decompressor() = default;

bool Decompressor::ready() const { return state_ && state_->open; }

Decompressor::Step Decompressor::Run(const std::uint8_t*& in, std::size_t& inLeft,
                                     std::uint8_t*& out, std::size_t& outLeft) {
    z_stream& z = state_->z;
    // zlib counts in 32-bit units: a piece at a time past that.
    constexpr std::size_t kMost = std::numeric_limits<uInt>::max();
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(std::min(inLeft, kMost));
    z.next_out = out;
    z.avail_out = static_cast<uInt>(std::min(outLeft, kMost));
    // The offered counts are kept so that progress can be measured after inflate: with 1000 bytes
    // offered and 200 left, in moves on by 800.
    const uInt offeredIn = z.avail_in, offeredOut = z.avail_out;
    const int status = inflate(&z, Z_NO_FLUSH);
    in += offeredIn - z.avail_in;
    inLeft -= offeredIn - z.avail_in;
    out += offeredOut - z.avail_out;
    outLeft -= offeredOut - z.avail_out;
    switch (status) {
        case Z_STREAM_END:
            return Step::Ended;
        case Z_OK:
        case Z_BUF_ERROR:  // no room or no input: the caller sees which
            return Step::Going;
        case Z_MEM_ERROR:
            return Step::NoMemory;
        default:
            return Step::Damaged;
    }
}

// zlib leaves msg null for some failures, so a fixed text stands in then.
std::string Decompressor::damage() const { return state_->z.msg ? state_->z.msg : "zlib error"; }

}  // namespace ripper::savestate
