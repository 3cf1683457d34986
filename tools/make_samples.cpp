// make-samples FOLDER: writes the sample save states and MMD file of our own art into FOLDER.
#include <cstdio>
#include <string>

#include "sample_art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-samples FOLDER\n");
        return 2;
    }
    std::string error;
    if (!ripper::samples::WriteSamples(argv[1], error)) {
        std::fprintf(stderr, "make-samples: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
