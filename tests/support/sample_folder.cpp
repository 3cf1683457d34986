#include "support/sample_folder.h"

#include <gtest/gtest.h>

#include "sample_art.h"

namespace ripper::testing {

SampleFolder::SampleFolder() {
    std::string error;
    if (!samples::WriteSamples(path(), error)) ADD_FAILURE() << "cannot write the samples: " << error;
}

std::string SampleFolder::Sample(levelart::LoadAs kind) const {
    return *this / samples::SampleFileName(kind);
}

std::string SampleFolder::Mmd() const { return *this / samples::kSampleMmdName; }

}  // namespace ripper::testing
