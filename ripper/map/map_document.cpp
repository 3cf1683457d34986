#include "map/map_document.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/counted.h"
#include "platform/files.h"

namespace ripper::map {

namespace {

constexpr const char* kMapIdentifier = "KSV";
constexpr const char* kEarlierFileKept = " An earlier file of this name is left as it was.";

// Little-endian numbers appended one after the other.
class FileBuilder {
public:
    explicit FileBuilder(std::size_t size) { bytes_.reserve(size); }

    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Bytes(std::span<const std::uint8_t> v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }

    // A table without storage keeps its number of dimensions, with zero counts and bounds.
    template <int Dims>
    void Table(const ByteTable<Dims>& table) {
        U16(Dims);
        for (int i = Dims - 1; i >= 0; --i) {
            U32(table.Bounds()[i].Count);
            U32(static_cast<std::uint32_t>(table.Bounds()[i].LowerBound));
        }
        Bytes(table.Cells());
    }

    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Little-endian numbers taken from the front of the bytes of a file, each part checked against
// the bytes really left; the first problem stops the reading and is kept in words.
class FileReader {
public:
    explicit FileReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    void Fail(const std::string& what) {
        if (problem_.empty()) problem_ = what;
    }

    // Checks that the next n bytes, which belong to part, are in the file.
    bool Need(std::size_t n, const char* part) {
        if (!ok()) return false;
        if (n > bytes_.size() - pos_) {
            Fail("This file ends inside its " + std::string(part) + " (it is " +
                 Counted(bytes_.size(), "byte", "bytes") + " long; " + std::to_string(pos_ + n) +
                 " are needed).");
            return false;
        }
        return true;
    }

    std::size_t Left() const { return bytes_.size() - pos_; }

    // Callers check with Need first.
    std::uint8_t U8() { return bytes_[pos_++]; }
    std::uint16_t U16() {
        const std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | U8() << 8);
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        return low | static_cast<std::uint32_t>(U16()) << 16;
    }
    void Bytes(std::span<std::uint8_t> out) {
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), out.size(), out.begin());
        pos_ += out.size();
    }

    // A table as its own descriptor gives it, refused when the document cannot hold it (another
    // number of dimensions, more values of an index than maxCounts allows, or indices beyond
    // the largest signed 32-bit number) before any of it is allocated.
    template <int Dims>
    ByteTable<Dims> Table(const char* part, const std::array<const char*, Dims>& indexNames,
                          const std::array<std::uint32_t, Dims>& maxCounts) {
        if (!Need(2, part)) return {};
        const std::uint16_t dims = U16();
        // A table written with no dimensions at all has no storage either.
        if (dims == 0) return {};
        if (dims != Dims) {
            Fail("Its " + std::string(part) + " is stored with " +
                 Counted(dims, "dimension", "dimensions") + " instead of " + std::to_string(Dims) +
                 ".");
            return {};
        }
        if (!Need(8 * Dims, part)) return {};
        std::array<Bound, Dims> bounds;
        for (int i = Dims - 1; i >= 0; --i) {
            bounds[i].Count = U32();
            bounds[i].LowerBound = static_cast<std::int32_t>(U32());
        }
        std::size_t cells = 1;
        for (int i = 0; i < Dims; ++i) {
            const Bound& b = bounds[i];
            if (b.Count > maxCounts[i]) {
                Fail("Its " + std::string(part) + " has " + std::to_string(b.Count) + " " +
                     indexNames[i] + "; it can have at most " + std::to_string(maxCounts[i]) + ".");
                return {};
            }
            if (b.Count > 0 && static_cast<std::int64_t>(b.LowerBound) + b.Count - 1 >
                                   std::numeric_limits<std::int32_t>::max()) {
                Fail("Its " + std::string(part) + " numbers its " + indexNames[i] + " from " +
                     std::to_string(b.LowerBound) + ", so the last would be past " +
                     std::to_string(std::numeric_limits<std::int32_t>::max()) + ".");
                return {};
            }
            cells *= b.Count;
        }
        if (!Need(cells, part)) return {};
        ByteTable<Dims> table(bounds);
        Bytes(table.Cells());
        return table;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string problem_;
};

}  // namespace

cMap::cMap()
    : table256_(kTable256Entries), table1024_(kTable1024Entries), table1301_(kTable1301Entries) {}

void cMap::Create(std::uint8_t nWidth, std::uint8_t nHeight, std::int16_t ScrLines) {
    header_.ID = kMapIdentifier;
    header_.Width = nWidth;
    header_.Height = nHeight;
    const Bound columns{nWidth + 1u, 0};
    const Bound rows{nHeight + 1u, 0};
    layers_.Layer1 = Layer({columns, rows});
    layers_.Layer2 = Layer({columns, rows});
    // A table of ScrLines + 1 entries: none at all for -1 and below.
    layers_.Lines = ScrLines < 0 ? LineTable() : LineTable({Bound{ScrLines + 1u, 0}});
}

void cMap::SetMusic(std::uint8_t nMusic) { header_.Music = nMusic; }

void cMap::SetBossMusic(std::uint8_t nMusic) { header_.BossMusic = nMusic; }

Result<std::vector<std::uint8_t>> cMap::FileBytes() const {
    if (header_.ID.size() > std::numeric_limits<std::uint16_t>::max())
        return Error{{},
                     "The map's identifier is " + std::to_string(header_.ID.size()) +
                         " characters long; a map file holds at most 65535."};
    const std::size_t size = 2 + header_.ID.size() + 6 +
                             TableBytes(2, layers_.Layer1.Cells().size()) +
                             TableBytes(2, layers_.Layer2.Cells().size()) +
                             TableBytes(1, layers_.Lines.Cells().size()) + kFixedTableBytes;
    FileBuilder file(size);
    file.U16(static_cast<std::uint16_t>(header_.ID.size()));
    for (char c : header_.ID) file.U8(static_cast<std::uint8_t>(c));
    file.U8(header_.Width);
    file.U8(header_.Height);
    file.U16(static_cast<std::uint16_t>(header_.ScrLines));
    file.U8(header_.Music);
    file.U8(header_.BossMusic);
    file.Table(layers_.Layer1);
    file.Table(layers_.Layer2);
    file.Table(layers_.Lines);
    for (const Entry256& e : table256_) {
        file.U8(e.Byte1);
        file.U16(static_cast<std::uint16_t>(e.Word));
        file.U8(e.Byte2);
    }
    for (const Entry1024& e : table1024_) file.Bytes(e);
    for (const Entry1301& e : table1301_) {
        file.U8(e.Value);
        file.Bytes(e.Bytes);
    }
    return file.Take();
}

Result<void> cMap::Write(const std::string& fPath) const {
    Result<std::vector<std::uint8_t>> bytes = FileBytes();
    if (!bytes) {
        Error error{fPath, bytes.error().what};
        if (platform::FileExists(fPath)) error.what += kEarlierFileKept;
        return error;
    }
    // A map exists nowhere else: it is on the disk before the save says it is done.
    return platform::WriteFileSafely(fPath, *bytes, platform::Durability::Synced);
}

Result<void> cMap::Read(const std::string& fPath, std::size_t* bytesAfter) {
    const std::vector<std::uint8_t> bytes =
        RIPPER_TRY(platform::ReadFileStart(fPath, kMaxMapFileBytes + 1));
    return ReadBytes(fPath, bytes, bytesAfter);
}

Result<void> cMap::ReadBytes(const std::string& fPath, std::span<const std::uint8_t> bytes,
                             std::size_t* bytesAfter) {
    FileReader file(bytes);

    MapHeader header;
    if (file.Need(2, "header")) {
        const std::uint16_t length = file.U16();
        if (file.Need(length + 6u, "header")) {
            header.ID.resize(length);
            for (char& c : header.ID) c = static_cast<char>(file.U8());
            header.Width = file.U8();
            header.Height = file.U8();
            header.ScrLines = static_cast<std::int16_t>(file.U16());
            header.Music = file.U8();
            header.BossMusic = file.U8();
        }
    }
    if (!file.ok()) return Error{fPath, file.problem()};
    if (header.ID != kMapIdentifier) {
        // The program takes the file's header over before it tests the identifier.
        header_ = std::move(header);
        return Error{fPath, kNotAKestovaMap};
    }
    if (bytes.size() > kMaxMapFileBytes)
        return Error{fPath, "This file is longer than any map file can be (" +
                                std::to_string(kMaxMapFileBytes) + " bytes)."};

    Layer layer1 =
        file.Table<2>("first layer", {"columns", "rows"}, {kMaxLayerSide, kMaxLayerSide});
    Layer layer2 =
        file.Table<2>("second layer", {"columns", "rows"}, {kMaxLayerSide, kMaxLayerSide});
    LineTable lines = file.Table<1>("line table", {"entries"}, {kMaxLines});
    // The fixed tables, each measured from the end of the line table.
    const std::pair<std::size_t, const char*> fixedTables[] = {
        {kTable256Entries * 4, "256-entry table"},
        {kTable256Entries * 4 + kTable1024Entries * 257, "1024-entry table"},
        {kFixedTableBytes, "1301-entry table"}};
    for (const auto& [upTo, part] : fixedTables) file.Need(upTo, part);
    if (!file.ok()) return Error{fPath, file.problem()};

    // Every part has been found whole in the file and nothing below can fail, so the document
    // takes the file over in place, without a second 280 KB copy of its tables.
    header_ = std::move(header);
    layers_ = {std::move(layer1), std::move(layer2), std::move(lines)};
    for (Entry256& e : table256_) {
        e.Byte1 = file.U8();
        e.Word = static_cast<std::int16_t>(file.U16());
        e.Byte2 = file.U8();
    }
    for (Entry1024& e : table1024_) file.Bytes(e);
    for (Entry1301& e : table1301_) {
        e.Value = file.U8();
        file.Bytes(e.Bytes);
    }
    if (bytesAfter) *bytesAfter = file.Left();
    return {};
}

}  // namespace ripper::map
