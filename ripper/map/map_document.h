// The map document: one level map (a header, two byte layers, a line table and three tables of
// fixed size) with the writer and the reader of its map file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "map/byte_table.h"

namespace ripper::map {

struct MapHeader {
    std::string ID;           // "KSV" once the document has been created
    std::uint8_t Width = 0;   // largest column index of the layers
    std::uint8_t Height = 0;  // largest row index of the layers
    std::int16_t ScrLines = 0;
    std::uint8_t Music = 0;
    std::uint8_t BossMusic = 0;
    bool operator==(const MapHeader&) const = default;
};

using Layer = ByteTable<2>;      // indices: column, row
using LineTable = ByteTable<1>;  // index: line

struct MapLayers {
    Layer Layer1;
    Layer Layer2;
    LineTable Lines;
    bool operator==(const MapLayers&) const = default;
};

struct Entry256 {
    std::uint8_t Byte1 = 0;
    std::int16_t Word = 0;
    std::uint8_t Byte2 = 0;
    bool operator==(const Entry256&) const = default;
};

using Entry1024 = std::array<std::uint8_t, 257>;

struct Entry1301 {
    std::uint8_t Value = 0;
    std::array<std::uint8_t, 10> Bytes{};
    bool operator==(const Entry1301&) const = default;
};

inline constexpr std::size_t kTable256Entries = 256;
inline constexpr std::size_t kTable1024Entries = 1024;
inline constexpr std::size_t kTable1301Entries = 1301;

// What one document can hold: a layer index runs over at most 256 values (Width and Height are
// bytes), the line index over at most 32768 (ScrLines is a 16-bit signed number).
inline constexpr std::uint32_t kMaxLayerSide = 256;
inline constexpr std::uint32_t kMaxLines = 32768;

// The file's parts, in bytes.
inline constexpr std::size_t kMapIdentifierBytes = 11;  // the header with the identifier "KSV"
inline constexpr std::size_t kFixedTableBytes =
    kTable256Entries * 4 + kTable1024Entries * 257 + kTable1301Entries * 11;  // 278503
inline constexpr std::size_t TableBytes(int dims, std::size_t cells) {
    return 2 + 8 * dims + cells;
}
// The longest map file there can be: a "KSV" header, two 256 x 256 layers and 32768 lines.
inline constexpr std::size_t kMaxMapFileBytes = kMapIdentifierBytes +
                                                2 * TableBytes(2, kMaxLayerSide* kMaxLayerSide) +
                                                TableBytes(1, kMaxLines) + kFixedTableBytes;

// What Read gives for a file whose identifier is not "KSV", and the text of the box the window's
// load of a map shows for it (forms/map_commands.h).
inline constexpr const char* kNotAKestovaMap = "Error : File isn't a Kestova Map File!";

class cMap {
public:
    // An empty identifier, every number 0, no storage in the layers and Lines, zero tables.
    cMap();

    // Names the document "KSV" with the given largest column and row indices, and gives the
    // layers nWidth + 1 columns by nHeight + 1 rows and Lines ScrLines + 1 entries, all zero
    // (a negative ScrLines leaves Lines without storage). The header's own ScrLines, the music
    // numbers and the fixed tables keep their values.
    void Create(std::uint8_t nWidth, std::uint8_t nHeight, std::int16_t ScrLines);
    void SetMusic(std::uint8_t nMusic);
    void SetBossMusic(std::uint8_t nMusic);

    // Writes the map file safely (a temporary file renamed over fPath, synced to the disk before
    // it is done), so a failed save leaves any earlier file whole. Shows nothing.
    Result<void> Write(const std::string& fPath) const;

    // Reads the map file fPath (opened once; regular files only). A file whose identifier is not
    // "KSV" gives the error kNotAKestovaMap after its header has replaced the document's; any
    // other problem (a missing, unreadable, short or implausible file) leaves the document as it
    // was. Bytes after the map are ignored; bytesAfter, when given, gets how many there were.
    // Shows nothing.
    Result<void> Read(const std::string& fPath, std::size_t* bytesAfter = nullptr);

    // Read of a file's bytes as read from its start: at most kMaxMapFileBytes + 1 of them, more
    // meaning the file is too long. fPath only names the file in the errors.
    Result<void> ReadBytes(const std::string& fPath, std::span<const std::uint8_t> bytes,
                           std::size_t* bytesAfter = nullptr);

    // The bytes Write writes; an error when the identifier is too long for its 16-bit length.
    Result<std::vector<std::uint8_t>> FileBytes() const;

    MapHeader& Header() { return header_; }
    const MapHeader& Header() const { return header_; }
    MapLayers& Layers() { return layers_; }
    const MapLayers& Layers() const { return layers_; }

    std::span<Entry256, kTable256Entries> Table256() {
        return std::span<Entry256, kTable256Entries>(table256_);
    }
    std::span<const Entry256, kTable256Entries> Table256() const {
        return std::span<const Entry256, kTable256Entries>(table256_);
    }
    std::span<Entry1024, kTable1024Entries> Table1024() {
        return std::span<Entry1024, kTable1024Entries>(table1024_);
    }
    std::span<const Entry1024, kTable1024Entries> Table1024() const {
        return std::span<const Entry1024, kTable1024Entries>(table1024_);
    }
    std::span<Entry1301, kTable1301Entries> Table1301() {
        return std::span<Entry1301, kTable1301Entries>(table1301_);
    }
    std::span<const Entry1301, kTable1301Entries> Table1301() const {
        return std::span<const Entry1301, kTable1301Entries>(table1301_);
    }

    bool operator==(const cMap&) const = default;

private:
    MapHeader header_;
    MapLayers layers_;
    // On the heap: the fixed tables are 280 KB, too much for a document on the stack.
    std::vector<Entry256> table256_;
    std::vector<Entry1024> table1024_;
    std::vector<Entry1301> table1301_;
};

}  // namespace ripper::map
