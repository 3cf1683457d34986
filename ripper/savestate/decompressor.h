// The decompressor of one deflate stream in a zlib or gzip wrapping, its check included: ISA-L's
// igzip where the system has it (some four times as fast), zlib's elsewhere. Either takes input
// and gives output a piece at a time; what to do with them is inflate.cpp's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "savestate/inflate.h"

namespace ripper::savestate {

class Decompressor {
public:
    explicit Decompressor(Wrapping wrapping);
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // False when the decompressor could not be made (no memory).
    bool ready() const;

    enum class Step {
        Going,    // it took what it could: more input or more room is wanted
        Ended,    // the stream ended, its check right
        Damaged,  // the data are not a stream of the wrapping (see damage())
        NoMemory,
    };
    // Takes input from in (inLeft bytes) and gives output to out (outLeft bytes), moving all four
    // past what it took and gave.
    Step Run(const std::uint8_t*& in, std::size_t& inLeft, std::uint8_t*& out,
             std::size_t& outLeft);
    // What was wrong with damaged data, in the library's words ("invalid distance too far back").
    std::string damage() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ripper::savestate
