// What the safe writer does alike on every system: its error texts and its temporary names.
// The handles, the file system and the signals are each system's own (posix/, win32/).
#include "platform/files.h"

#include <string_view>

namespace ripper::platform {

void SafeFileWriter::Fail(const std::string& what) {
    if (ok_) {
        ok_ = false;
        error_ = Error{name_, what};
        switch (earlier_) {
            case Earlier::Kept:
                error_.what += " An earlier file of this name is left as it was.";
                break;
            case Earlier::PartWritten:
                error_.what +=
                    " The file was being written in place, because its folder takes no new "
                    "files, and may be left partly written.";
                break;
            case Earlier::None:
            case Earlier::Gone:
                break;
        }
    }
    Discard();
}

Result<void> SafeFileWriter::Failed(const std::string& what) {
    Fail(what);
    return error_;
}

Result<void> WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                             Durability durability) {
    SafeFileWriter writer(path, durability);
    RIPPER_TRY(writer.Write(bytes));
    return writer.Commit();
}

namespace detail {

std::string TemporaryName(const std::string& leaf, const std::string& unique, std::size_t limit) {
    constexpr std::string_view kMark = ".kestova-ripper-saving.";
    const std::size_t tail = kMark.size() + unique.size();
    std::size_t keep = leaf.size();
    if (keep + tail > limit) {
        keep = limit > tail ? limit - tail : 0;
        // Back to the start of a character, so that the cut name is still valid UTF-8.
        while (keep > 0 && (static_cast<unsigned char>(leaf[keep]) & 0xC0) == 0x80) --keep;
    }
    std::string name = leaf.substr(0, keep);
    name += kMark;
    name += unique;
    return name;
}

}  // namespace detail

}  // namespace ripper::platform
