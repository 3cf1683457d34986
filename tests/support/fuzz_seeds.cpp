#include "support/fuzz_seeds.h"

#include <filesystem>
#include <fstream>

namespace ripper::testing {

void WriteFuzzSeed(const std::string& target, const std::string& name,
                   std::span<const std::uint8_t> bytes) {
    const std::filesystem::path folder = std::filesystem::path(RIPPER_FUZZ_SEED_DIR) / target;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ripper::testing
