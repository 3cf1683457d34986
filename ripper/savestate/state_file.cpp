/*
 * Turns a save-state file into a StateImage. ReadStateFile looks at the first bytes to decide how
 * much of the file to read. DecodeStateFile takes off up to three gzip or RetroArch containers and
 * gathers their notices. It then keeps plain or Gens bytes as the Gens layout itself. Any other
 * format is read into a MachineImage and laid out as Gens.
 */
#include "savestate/state_file.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/files.h"
#include "savestate/containers.h"
#include "savestate/formats.h"
#include "savestate/word_ram.h"

namespace ripper::savestate {

namespace {

// Enough to tell every container and format from its first bytes.
constexpr std::size_t kMagicBytes = 16;
// A container in a container is taken off too (a gzip'ed RetroArch state), but no deeper.
constexpr int kMostContainers = 3;

// Every container but gzip is named as RetroArch.
std::string ContainerWords(Container container) {
    return container == Container::Gzip ? "gzip file" : "RetroArch save state";
}

// True when the file must be read whole: a container, or a format that ReadMachineImage reads.
// Gens and unknown bytes are read only as far as they are used.
bool ReadWhole(std::span<const std::uint8_t> head) {
    if (ContainerOf(head)) return true;
    const Format format = FormatOf(head);
    return format != Format::Gens && format != Format::Unknown;
}

}  // namespace

const char* FormatName(Format format) {
    switch (format) {
        case Format::Unknown:
            return "unknown";
        case Format::Gens:
            return "Gens";
        case Format::BlastEm:
            return "BlastEm";
        case Format::Mednafen:
            return "Mednafen";
        case Format::GenesisPlusGX:
            return "Genesis Plus GX";
        case Format::RetroArch:
            return "RetroArch";
        case Format::KGen98:
            return "KGen98";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

Result<StateImage> DecodeStateFile(std::vector<std::uint8_t> fileBytes, std::size_t gensBytes,
                                   const std::string& file) {
    ByteBuffer bytes(std::move(fileBytes));
    StateImage state;
    bool retroArch = false, cut = false;
    // How the format's reader says how long the bytes it was given are.
    std::string_view sizeWords = "it is";
    // depth counts the containers taken off; the loop ends when the bytes start with none.
    for (int depth = 0;; ++depth) {
        const std::optional<Container> container = ContainerOf(bytes.bytes());
        if (!container) break;
        // Read on, the bytes inside would be taken for a Gens state and said to be too short.
        if (depth == kMostContainers)
            return Error{file, "This file is wrapped more than " + std::to_string(kMostContainers) +
                                   " times over (gzip or RetroArch inside one another), deeper "
                                   "than any save state."};
        // Once set, this stays set, so gzip around RetroArch and RetroArch around gzip both count
        // as RetroArch.
        retroArch = retroArch || *container != Container::Gzip;
        Unwrapped inner = Unwrap(*container, std::move(bytes), kMostStateBytes);
        if (!inner.ok())
            return Error{file, "This " + ContainerWords(*container) +
                                   " cannot be read: " + inner.failure + "."};
        bytes = std::move(inner.bytes);
        // A file cut short is said once, by the outermost container that found it so.
        if (!inner.notice.empty() && !(inner.cut && cut))
            state.notices.push_back(std::move(inner.notice));
        cut = cut || inner.cut;
        sizeWords =
            *container == Container::RetroArchBlocks ? "its MEM block is" : "once inflated it is";
    }

    state.inner = FormatOf(bytes.bytes());
    // inner is what lies inside the containers; format names RetroArch instead when any RetroArch
    // container was taken off.
    state.format = retroArch ? Format::RetroArch : state.inner;
    if (state.inner == Format::Gens || state.inner == Format::Unknown) {
        if (retroArch)
            return Error{file,
                         "This RetroArch save state holds the state of a core the tool does not "
                         "know; it reads those of the Genesis Plus GX core."};
        // The Word RAM is read before the bytes are trimmed to gensBytes, since it may lie past
        // that point.
        state.wordRam = GensWordRam(bytes.bytes());
        if (bytes.size() > gensBytes) bytes.Resize(gensBytes);
        state.gens = std::move(bytes).ToVector();
        // The Z80 RAM counts only when the bytes reach its end at 0x2474.
        state.hasZ80Ram = state.gens.size() >= kGensZ80Ram + kZ80RamBytes;
        state.vdp = GensVdp(state.gens);
        return state;
    }
    // The image's arrays come to about 139 KB, so it is allocated rather than kept on the stack.
    auto image = std::make_unique<MachineImage>();
    const ImageRead read = ReadMachineImage(state.inner, bytes.bytes(), *image, sizeWords);
    if (!read.ok())
        return Error{file, std::string("This ") + FormatName(state.format) +
                               " save state cannot be read: " + read.failure + "."};
    // Laying out the image as Gens lets the rest of the tool read every format by the Gens
    // offsets.
    state.gens = GensLayout(*image);
    state.hasZ80Ram = read.hasZ80Ram;
    state.vdp = image->vdp;
    state.wordRam = std::move(image->wordRam);
    return state;
}

Result<StateImage> ReadStateFile(const std::string& path, std::size_t gensBytes) {
    const platform::InputFile file = RIPPER_TRY(platform::InputFile::Open(path));
    const std::vector<std::uint8_t> head = RIPPER_TRY(file.ReadStart(kMagicBytes));
    // A Gens state of the Mega CD is read as far as its Word RAM.
    if (!ReadWhole(head))
        return DecodeStateFile(RIPPER_TRY(file.ReadStart(file.size() > kGensBytes + kWordRamBytes
                                                             ? std::max(gensBytes, kGensWordRamEnd)
                                                             : gensBytes)),
                               gensBytes, path);
    // Reading one byte past the cap tells a file of exactly kMostStateBytes from a longer one.
    std::vector<std::uint8_t> bytes = RIPPER_TRY(file.ReadStart(kMostStateBytes + 1));
    if (bytes.size() > kMostStateBytes)
        return Error{path, "This file is over " + std::to_string(kMostStateBytes >> 20) +
                               " MB long, longer than any save state."};
    return DecodeStateFile(std::move(bytes), gensBytes, path);
}

}  // namespace ripper::savestate
