// Compiled into every test program: its configuration folder is an empty one of its own for as
// long as it runs (see config_folder.h).
#include "support/config_folder.h"

namespace {

const ripper::testing::ScopedConfigFolder own;

}  // namespace
