// Fuzz target of the map file reader. An input is the part of a map file that varies from map to
// map (the header, the two layers and the line table, or any start of them); the fixed tables
// are 278503 bytes, too many to leave to the fuzzer. Each input is loaded as it stands, which
// reaches every place a file can end, and followed by the fixed tables, which reaches whole
// loads. A whole load must save and read back as the same document.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "map/map_document.h"

namespace {

using ripper::map::cMap;

// Kept from one input to the next: every load goes over whatever the last one left, and the
// large tables are not allocated afresh for each input.
cMap& Document() {
    static cMap map;
    return map;
}

void LoadOnce(const std::vector<std::uint8_t>& file) {
    cMap& map = Document();
    const ripper::Result<void> loaded = map.ReadBytes("fuzz.map", file);
    // A refusal names the file and says what is wrong.
    if (!loaded && (loaded.error().file != "fuzz.map" || loaded.error().what.empty())) std::abort();
    if (!loaded) return;
    static cMap again;
    if (!again.ReadBytes("again.map", map.FileBytes().value()) || !(again == map)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> file;
    file.assign(data, data + size);
    LoadOnce(file);
    file.resize(size + ripper::map::kFixedTableBytes, 0x5A);
    LoadOnce(file);
    return 0;
}
