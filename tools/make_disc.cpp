// make-disc FOLDER: writes sample-cd.iso, and sample-cd.bin with sample-cd.cue, disc images
// holding the sample MMD file as R11A__.MMD among other files (made with xorriso).
#include <cstdio>
#include <string>

#include "sample_disc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-disc FOLDER\n");
        return 2;
    }
    std::string error;
    if (!ripper::samples::WriteSampleDisc(argv[1], error)) {
        std::fprintf(stderr, "make-disc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
