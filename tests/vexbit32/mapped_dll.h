// Vexbit.dll mapped into the 32-bit test program the way the Windows loader maps it: sections
// at their addresses with their protections, rebased to where the memory was had, and its
// import slots bound to routines the program supplies. The entry point is not run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pe_image.h"

namespace ripper::vexbit32 {

class MappedDll {
public:
    // The address to bind an import to, or nullptr when the program has no such routine.
    using Resolver = std::function<void*(const std::string& module, const PeImport& routine)>;

    // Nothing, with the reason in error, when the file cannot be read, mapped or bound.
    static std::unique_ptr<MappedDll> Map(const std::string& path, const Resolver& resolve,
                                          std::string& error);
    ~MappedDll();
    MappedDll(const MappedDll&) = delete;
    MappedDll& operator=(const MappedDll&) = delete;

    // The address of the export of that name, or nullptr.
    void* Export(const std::string& name) const;
    void* Entry() const { return base_ + image_.entryRva; }
    std::uint8_t* Base() const { return base_; }
    const PeImage& Image() const { return image_; }

private:
    MappedDll(PeImage image, void* mapping, std::size_t mappingLength, std::uint8_t* base)
        : image_(std::move(image)), mapping_(mapping), mappingLength_(mappingLength), base_(base) {}
    PeImage image_;
    void* mapping_;
    std::size_t mappingLength_;
    std::uint8_t* base_;
};

}  // namespace ripper::vexbit32
