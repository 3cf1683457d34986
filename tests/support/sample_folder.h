// A temporary folder holding the sample save states of every kind and the MMD file, made by
// the sample maker.
#pragma once

#include <string>

#include "levelart/tables.h"
#include "support/temp_folder.h"

namespace ripper::testing {

class SampleFolder : public TempFolder {
public:
    SampleFolder();  // writes the samples; a failure fails the test

    std::string Sample(levelart::LoadAs kind) const;
    std::string Mmd() const;
};

}  // namespace ripper::testing
