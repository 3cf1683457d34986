#include "mapped_dll.h"

#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace ripper::vexbit32 {

namespace {

constexpr std::uint32_t kPage = 4096;

int Protection(const PeSection& section) {
    if (section.characteristics & PeImage::kSectionExecute) return PROT_READ | PROT_EXEC;
    if (section.characteristics & PeImage::kSectionWrite) return PROT_READ | PROT_WRITE;
    return PROT_READ;
}

}  // namespace

std::unique_ptr<MappedDll> MappedDll::Map(const std::string& path, const Resolver& resolve,
                                          std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    if (file.empty()) {
        error = path + ": cannot be read";
        return nullptr;
    }
    std::optional<PeImage> image = ReadPeImage(file, error);
    if (!image) return nullptr;
    if (image->sizeOfHeaders > image->sizeOfImage || image->sizeOfHeaders > file.size()) {
        error = "bad header size";
        return nullptr;
    }
    for (const PeSection& s : image->sections) {
        if (s.virtualAddress % kPage != 0) {
            error = "section " + s.name + " is not page-aligned";
            return nullptr;
        }
    }

    // Anywhere but the preferred base, so that the relocations are put to work: one page more
    // than the image leaves room to move off that base should the memory start there.
    const std::size_t length = std::size_t{image->sizeOfImage} + kPage;
    void* memory =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        error = "no memory for the image";
        return nullptr;
    }
    auto* base = static_cast<std::uint8_t*>(memory);
    if (reinterpret_cast<std::uintptr_t>(base) == image->imageBase) base += kPage;
    std::unique_ptr<MappedDll> dll(new MappedDll(std::move(*image), memory, length, base));
    const PeImage& pe = dll->image_;

    std::memcpy(base, file.data(), pe.sizeOfHeaders);
    for (const PeSection& s : pe.sections)
        std::memcpy(base + s.virtualAddress, file.data() + s.rawOffset,
                    s.virtualSize == 0 ? s.rawSize : std::min(s.rawSize, s.virtualSize));

    const std::uint32_t delta =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(base)) - pe.imageBase;
    for (std::uint32_t rva : pe.relocations) {
        if (rva > pe.sizeOfImage - 4) {
            error = "a relocation lies outside the image";
            return nullptr;
        }
        std::uint32_t word;
        std::memcpy(&word, base + rva, 4);
        word += delta;
        std::memcpy(base + rva, &word, 4);
    }

    for (const PeImportedModule& module : pe.imports) {
        for (const PeImport& routine : module.routines) {
            void* address = resolve(module.name, routine);
            if (address == nullptr || routine.slotRva > pe.sizeOfImage - 4) {
                error = "cannot bind an import from " + module.name + ": " +
                        (routine.byOrdinal ? "ordinal " + std::to_string(routine.ordinal)
                                           : routine.name);
                return nullptr;
            }
            const auto word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
            std::memcpy(base + routine.slotRva, &word, 4);
        }
    }

    ::mprotect(base, kPage, PROT_READ);
    for (const PeSection& s : pe.sections) {
        const std::uint32_t size = (std::max(s.virtualSize, s.rawSize) + kPage - 1) / kPage * kPage;
        if (::mprotect(base + s.virtualAddress, size, Protection(s)) != 0) {
            error = "cannot protect section " + s.name;
            return nullptr;
        }
    }
    return dll;
}

MappedDll::~MappedDll() { ::munmap(mapping_, mappingLength_); }

void* MappedDll::Export(const std::string& name) const {
    for (const PeExport& e : image_.exports)
        if (e.name == name && e.rva < image_.sizeOfImage) return base_ + e.rva;
    return nullptr;
}

}  // namespace ripper::vexbit32
