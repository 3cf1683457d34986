/*
 * Turns the text of a kind file into a KindDescription, or into one error that names the file, the
 * line and the dotted key. A byte scan first refuses non-ASCII bytes outside strings and comments.
 * toml++ then parses with exceptions off. A Reader walks the root keys and then the tables
 * palette, patterns, tiles16x16, large_tiles and layout, in that order. Reader keeps only the
 * first failure, and each table is skipped once any failure is recorded, so checks that depend on
 * earlier values never see missing ones. GensOffset, which maps a RAM address into a save state,
 * is used both here and by callers of the description.
 */
#include "levelart/kind_description.h"

// Errors are values here, as everywhere in the core: the reader never throws.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <optional>
#include <set>

#include "savestate/machine_image.h"

namespace ripper::levelart {

namespace {

constexpr std::uint32_t kRamStart = 0xFF0000;
// One past the last RAM byte: a block that ends exactly here, such as 128 bytes at 0xFFFF80, is
// accepted.
constexpr std::uint32_t kRamEnd = 0x1000000;
// The MMD file's bytes a load reads.
constexpr std::int64_t kMmdEnd = 0x30000;

// The first error met while reading, with where it was.
class Reader {
public:
    // Holds references to the parsed root and the file name, so both must outlive the Reader; in
    // ReadKindDescription both do.
    Reader(const toml::table& root, const std::string& file) : root_(root), file_(file) {}

    bool failed() const { return error_.has_value(); }
    // Dereferences the stored error, so it is called only once failed() is true.
    Error error() const { return *error_; }

    // Every key of the file is one of these: a key not known is a mistake, not an extension.
    void OnlyKeys(const toml::table& table, const std::string& prefix,
                  std::initializer_list<std::string_view> known) {
        // Every unknown key calls Fail, but only the first one in the table's iteration order is
        // reported.
        for (const auto& [key, node] : table) {
            bool found = false;
            for (std::string_view k : known) found = found || key.str() == k;
            if (!found) Fail(node, prefix + std::string(key.str()), "is not a key of a kind file.");
        }
    }

    const toml::table* Table(std::string_view name) {
        const toml::node* node = root_.get(name);
        if (!node) {
            Fail(root_, std::string(name), "is missing: every kind file has it.");
            return nullptr;
        }
        if (!node->is_table()) {
            Fail(*node, std::string(name), "should be a table ([" + std::string(name) + "]).");
            return nullptr;
        }
        return node->as_table();
    }

    std::optional<std::string> Text(const toml::table& table, const std::string& prefix,
                                    std::string_view key, bool required) {
        return Value<std::string>(table, prefix, key, required, "should be text in quotes.");
    }

    std::optional<std::int64_t> Number(const toml::table& table, const std::string& prefix,
                                       std::string_view key, bool required) {
        // TOML integers come back as int64, so hex literals such as 0xFF0000 are taken, while
        // floats and quoted numbers fail here.
        return Value<std::int64_t>(table, prefix, key, required,
                                   "should be a whole number (0xFF0000, 768).");
    }

    // The value of key in table when it is of type T; a key missing, when required, or of
    // another type is the reader's error.
    template <typename T>
    std::optional<T> Value(const toml::table& table, const std::string& prefix,
                           std::string_view key, bool required, const char* shouldBe) {
        const toml::node* node = table.get(key);
        const std::string name = prefix + std::string(key);
        if (!node) {
            if (required) Fail(table, name, "is missing: every kind file has it.");
            return std::nullopt;
        }
        // as<T>() gives null for a value of another type, so a string where a number is wanted
        // fails with shouldBe, not with "missing".
        const toml::value<T>* value = node->as<T>();
        if (!value) {
            Fail(*node, name, shouldBe);
            return std::nullopt;
        }
        return value->get();
    }

    // A number from min to max.
    std::optional<int> Within(const toml::table& table, const std::string& prefix,
                              std::string_view key, bool required, std::int64_t min,
                              std::int64_t max, std::int64_t otherwise) {
        const std::optional<std::int64_t> value = Number(table, prefix, key, required);
        // A missing optional key gives `otherwise`, but only while no error has been recorded;
        // after any earlier failure, or a type error just now, it gives nothing.
        if (!value) return failed() ? std::nullopt : std::optional<int>(otherwise);
        // For example, patterns.bits = 12 against 1 to 11 reports "is 12; it can be 1 to 11."
        if (*value < min || *value > max) {
            Fail(*table.get(key), prefix + std::string(key),
                 "is " + std::to_string(*value) + "; it can be " + std::to_string(min) + " to " +
                     std::to_string(max) + ".");
            return std::nullopt;
        }
        // Every range passed in is small, so the checked value fits an int.
        return static_cast<int>(*value);
    }

    // A 68000 RAM address whose `bytes` lie inside the RAM; $FFFFxxxx, as disassemblies write
    // the short addresses, is taken too.
    std::optional<std::uint32_t> Address(const toml::table& table, const std::string& prefix,
                                         std::string_view key, bool required, std::int64_t bytes) {
        const std::optional<std::int64_t> value = Number(table, prefix, key, required);
        if (!value) return std::nullopt;
        // Only values from 0xFFFF0000 to 0xFFFFFFFF are folded: 0xFFFFF600 becomes 0xFFF600, and
        // any other value is checked as written.
        const std::int64_t address =
            *value >= 0xFFFF0000LL && *value <= 0xFFFFFFFFLL ? *value & 0xFFFFFF : *value;
        // The whole span must lie in the RAM: 128 bytes at 0xFFFF80 end exactly at 0x1000000 and
        // pass, while at 0xFFFF82 they fail.
        if (address < kRamStart || address >= kRamEnd || address + bytes > kRamEnd) {
            // The message quotes the value as written in the file, not the folded address.
            Fail(*table.get(key), prefix + std::string(key),
                 "is " + Hex(*value) + ": its " + std::to_string(bytes) +
                     " bytes do not lie in the 68000 RAM ($FF0000 to $FFFFFF).");
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(address);
    }

    void Fail(const toml::node& node, const std::string& key, const std::string& what) {
        // Only the first failure is kept; later calls return at once, so callers can keep checking
        // without guarding each call.
        if (error_) return;
        const auto line = node.source().begin.line;
        error_ =
            Error{file_, "Line " + std::to_string(line == 0 ? 1 : line) + ": " + key + " " + what};
    }

    static std::string Hex(std::int64_t value) {
        // A negative value is shown in decimal, because the unsigned cast below would print it as
        // a huge hex number.
        if (value < 0) return std::to_string(value);
        char text[24];
        std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
        return text;
    }

private:
    const toml::table& root_;
    const std::string& file_;
    std::optional<Error> error_;
};

bool ShortNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool Printable(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// The line of the first byte that is not ASCII outside quotes and comments, where TOML allows
// none; nothing when there is none. Such a byte is refused before the parser sees it: the
// parser's own test of it for white space (toml++ 3.3) runs into a branch it takes to be
// unreachable for many letters (U+00A1 to U+0499 among them).
std::optional<std::size_t> NonAsciiOutsideText(std::string_view text) {
    // Tracks whether the scan is in plain tokens, a comment or one of TOML's four string forms,
    // because only bytes in plain tokens are tested.
    enum class In { Tokens, Comment, Basic, MultiBasic, Literal, MultiLiteral } in = In::Tokens;
    std::size_t line = 1;
    // A UTF-8 byte-order mark at the start is skipped, not counted as non-ASCII.
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // the byte-order mark
    const auto next = [&](std::string_view what) { return text.substr(at, what.size()) == what; };
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            // A newline ends a comment and any single-line string, even an unclosed one, so one
            // bad quote does not hide later lines; multi-line strings carry on.
            if (in != In::MultiBasic && in != In::MultiLiteral) in = In::Tokens;
            continue;
        }
        switch (in) {
            case In::Tokens:
                // The line number returned counts from 1.
                if (static_cast<unsigned char>(c) >= 0x80) return line;
                if (c == '#') in = In::Comment;
                // On a triple quote, `at` moves two bytes here and the loop's ++at passes the
                // third.
                if (c == '"') in = next("\"\"\"") ? (at += 2, In::MultiBasic) : In::Basic;
                if (c == '\'') in = next("'''") ? (at += 2, In::MultiLiteral) : In::Literal;
                break;
            case In::Comment:
                break;
            case In::Basic:
            case In::MultiBasic:
                // A backslash skips the escaped byte, so \" does not close the string; a backslash
                // before a newline is not skipped, so that newline still counts a line.
                if (c == '\\' && at + 1 < text.size() && text[at + 1] != '\n')
                    ++at;
                else if (c == '"' && in == In::Basic)
                    in = In::Tokens;
                else if (c == '"' && next("\"\"\""))
                    at += 2, in = In::Tokens;
                break;
            case In::Literal:
                // Literal strings have no escapes: the next single quote always closes one.
                if (c == '\'') in = In::Tokens;
                break;
            case In::MultiLiteral:
                if (c == '\'' && next("'''")) at += 2, in = In::Tokens;
                break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t GensOffset(std::uint32_t ramAddress) {
    // Only the low 16 bits count, so 0xFFB000 lies at kGensWorkRam + 0xB000; callers validate the
    // address as RAM first.
    return savestate::kGensWorkRam + (ramAddress & 0xFFFF);
}

Result<KindDescription> ReadKindDescription(std::string_view text, const std::string& file) {
    if (const std::optional<std::size_t> line = NonAsciiOutsideText(text))
        return Error{file, "Line " + std::to_string(*line) +
                               ": this is not TOML. A character that is not ASCII stands outside "
                               "quotes and comments."};
    // The scan above runs first, so the parser only sees text without such bytes in plain tokens.
    toml::parse_result parsed = toml::parse(text);
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        std::string what(error.description());
        // One line, whatever the parser quotes of the file.
        for (char& c : what)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        if (!what.empty())
            what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
        // The description gets a capital first letter and a closing full stop, to read as a
        // sentence after "this is not TOML."
        if (what.empty() || what.back() != '.') what += '.';
        return Error{file, "Line " + std::to_string(error.source().begin.line) +
                               ": this is not TOML. " + what};
    }
    const toml::table& root = parsed.table();
    Reader read(root, file);
    // Starts from the struct's defaults, which stay for optional keys the file leaves out.
    KindDescription kind;

    read.OnlyKeys(
        root, "",
        {"name", "short", "notice", "palette", "patterns", "tiles16x16", "large_tiles", "layout"});
    if (auto name = read.Text(root, "", "name", true)) {
        // Control characters are refused so the name fits on one line of the load dialog; bytes of
        // 0x80 and above pass.
        if (name->empty() || name->size() > 64 || !Printable(*name))
            read.Fail(*root.get("name"), "name",
                      "should be 1 to 64 characters on one line, as the load dialog lists it.");
        kind.name = *name;
    }
    if (auto name = read.Text(root, "", "short", true)) {
        bool ok = !name->empty() && name->size() <= 32;
        for (const char c : *name) ok = ok && ShortNameCharacter(c);
        if (!ok)
            read.Fail(*root.get("short"), "short",
                      "should be 1 to 32 small letters, digits, '-' or '_' (as in sonic1).");
        kind.shortName = *name;
    }
    if (auto notice = read.Text(root, "", "notice", false)) kind.notice = *notice;

    // Each table is read only while no error has been recorded, and Table itself fails when the
    // table is missing or is not a table.
    if (const toml::table* palette = read.failed() ? nullptr : read.Table("palette")) {
        read.OnlyKeys(*palette, "palette.", {"address", "underwater", "water_level"});
        if (auto at = read.Address(*palette, "palette.", "address", true, 128)) kind.palette = *at;
        // The key is optional, but when present it is read as required, so a value of the wrong
        // type is still reported.
        if (palette->contains("underwater"))
            kind.underwaterPalette = read.Address(*palette, "palette.", "underwater", true, 128);
        if (palette->contains("water_level")) {
            // The water level is one word, so 2 bytes must lie in the RAM.
            kind.waterLevel = read.Address(*palette, "palette.", "water_level", true, 2);
            // The level says where the underwater colours begin: without them it means nothing.
            if (!read.failed() && !kind.underwaterPalette)
                read.Fail(*palette->get("water_level"), "palette.water_level",
                          "is given without palette.underwater: the water level says where the "
                          "underwater palette begins.");
        }
    }
    if (const toml::table* patterns = read.failed() ? nullptr : read.Table("patterns")) {
        read.OnlyKeys(*patterns, "patterns.", {"bits"});
        if (auto bits = read.Within(*patterns, "patterns.", "bits", true, 1, 11, 11))
            kind.patternBits = *bits;
    }
    if (const toml::table* tiles = read.failed() ? nullptr : read.Table("tiles16x16")) {
        read.OnlyKeys(*tiles, "tiles16x16.", {"address", "count"});
        // The count is read first because the address check needs its size, 8 bytes per 16x16
        // tile: 1024 tiles make 8192 bytes, so the highest address allowed is 0xFFE000.
        if (auto count = read.Within(*tiles, "tiles16x16.", "count", true, 1, 1024, 1024)) {
            kind.tiles16x16Count = *count;
            if (auto at = read.Address(*tiles, "tiles16x16.", "address", true, 8LL * *count))
                kind.tiles16x16 = *at;
        }
    }
    if (const toml::table* large = read.failed() ? nullptr : read.Table("large_tiles")) {
        const std::string p = "large_tiles.";
        read.OnlyKeys(
            *large, p,
            {"side", "address", "mmd", "first", "count", "tile_bits", "hflip_bit", "vflip_bit"});
        const std::optional<std::int64_t> side = read.Number(*large, p, "side", true);
        // A side other than 128 or 256 fails but is still stored; the error is returned anyway.
        if (side && *side != 128 && *side != 256)
            read.Fail(*large->get("side"), p + "side",
                      "is " + std::to_string(*side) + "; large tiles are 128 or 256 pixels wide.");
        if (side) kind.side = static_cast<int>(*side);
        // Uses the default side of 128 when side failed: 128 bytes a tile, or 512 for side 256.
        const std::int64_t tileBytes = LargeTileBytes(kind.side);
        if (auto first = read.Within(*large, p, "first", false, 0, 255, 0))
            kind.firstLargeTile = *first;
        // The upper bound depends on first, so first + count never exceeds 256: first 10 allows a
        // count of 1 to 246.
        if (auto count = read.Within(*large, p, "count", true, 1, 256 - kind.firstLargeTile, 256))
            kind.largeTileCount = *count;
        // The span checked in the RAM runs from the stored tile (element `first`) through count
        // tiles.
        const std::int64_t bytes = tileBytes * kind.largeTileCount;
        const bool inRam = large->contains("address"), inMmd = large->contains("mmd");
        // Exactly one of address and mmd must be given.
        if (!read.failed() && inRam == inMmd)
            read.Fail(*large, p + "address",
                      inRam ? "and mmd are both given: the table is in the RAM (address) or in "
                              "the MMD file (mmd)."
                            : "is missing, and so is mmd: the table is in the RAM (address) or "
                              "in the MMD file (mmd).");
        if (inRam && !read.failed()) {
            kind.largeTiles = read.Address(*large, p, "address", true, bytes);
            // The elements before the first tile are read from the bytes before it.
            if (kind.largeTiles && GensOffset(*kind.largeTiles) < tileBytes * kind.firstLargeTile)
                read.Fail(*large->get("first"), p + "first",
                          "puts element 0 before the start of the save state.");
        } else if (inMmd && !read.failed()) {
            const std::optional<std::int64_t> at = read.Number(*large, p, "mmd", true);
            // Element 0 starts first × tileBytes before `mmd`, and the full 256-tile table must
            // end by 0x30000: for side 256 that is 0x20000 bytes, so with first 0, mmd can be at
            // most 0x10000.
            if (at && (*at < tileBytes * kind.firstLargeTile ||
                       *at - tileBytes * kind.firstLargeTile + 256 * tileBytes > kMmdEnd))
                read.Fail(*large->get("mmd"), p + "mmd",
                          "is " + Reader::Hex(*at) +
                              ": the table does not lie in the MMD file's first 0x30000 bytes.");
            if (at) kind.largeTilesInMmd = static_cast<std::uint32_t>(*at);
        }
        // All three bit keys are required; tile_bits is 1 to 10, and each flip bit is 0 to 15.
        if (auto bits = read.Within(*large, p, "tile_bits", true, 1, 10, 10)) kind.tileBits = *bits;
        if (auto bit = read.Within(*large, p, "hflip_bit", true, 0, 15, 10)) kind.hflipBit = *bit;
        if (auto bit = read.Within(*large, p, "vflip_bit", true, 0, 15, 11)) kind.vflipBit = *bit;
        if (!read.failed() && kind.hflipBit == kind.vflipBit)
            read.Fail(*large->get("vflip_bit"), p + "vflip_bit",
                      "is the same bit as hflip_bit; each flip has a bit of its own.");
        // Each flip bit must lie above the tile number's bits: with tile_bits 10, bits 0 to 9 name
        // the tile, so a hflip_bit of 9 fails.
        for (const auto& [key, bit] :
             {std::pair{"hflip_bit", kind.hflipBit}, std::pair{"vflip_bit", kind.vflipBit}})
            if (!read.failed() && bit < kind.tileBits)
                read.Fail(*large->get(key), p + key,
                          "is " + std::to_string(bit) + ", one of the " +
                              std::to_string(kind.tileBits) + " bits (tile_bits) of the tile.");
    }
    if (const toml::table* layout = read.failed() ? nullptr : read.Table("layout")) {
        read.OnlyKeys(*layout, "layout.", {"format", "address", "rom_pointer"});
        static const std::pair<std::string_view, LayoutFormat> kFormats[] = {
            {"none", LayoutFormat::None},
            {"sonic1", LayoutFormat::Sonic1},
            {"sonic2", LayoutFormat::Sonic2},
            {"sonic3", LayoutFormat::Sonic3}};
        if (auto format = read.Text(*layout, "layout.", "format", true)) {
            bool known = false;
            for (const auto& [name, value] : kFormats)
                if (*format == name) known = true, kind.layout = value;
            if (!known)
                read.Fail(*layout->get("format"), "layout.format",
                          "is \"" + *format + "\"; it can be sonic1, sonic2, sonic3 or none.");
        }
        // With format none, address and rom_pointer are accepted by OnlyKeys but never read.
        if (!read.failed() && kind.layout != LayoutFormat::None) {
            // Sonic1 is 8 rows of $40 + $40 bytes, which is $400; sonic2 is 16 rows of $80 + $80,
            // which is $1000; sonic3 is checked against $1000 too.
            const std::int64_t bytes = kind.layout == LayoutFormat::Sonic1 ? 0x400 : 0x1000;
            // The ROM pointer is a longword, so 4 bytes must lie in the RAM; giving address as
            // well fails, and so does the sonic3 format.
            if (layout->contains("rom_pointer")) {
                if (layout->contains("address"))
                    read.Fail(*layout->get("address"), "layout.address",
                              "and layout.rom_pointer are both given: the layout is in the RAM "
                              "or in the ROM.");
                if (kind.layout == LayoutFormat::Sonic3)
                    read.Fail(*layout->get("rom_pointer"), "layout.rom_pointer",
                              "is for the sonic1 and sonic2 formats, whose rows hold no pointers.");
                kind.layoutRomPointer = read.Address(*layout, "layout.", "rom_pointer", true, 4);
            } else if (auto at = read.Address(*layout, "layout.", "address", true, bytes)) {
                kind.layoutAddress = *at;
            }
        }
    }
    // The first error recorded anywhere above wins; otherwise every check passed.
    if (read.failed()) return read.error();
    return kind;
}

}  // namespace ripper::levelart
