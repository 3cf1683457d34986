// The headers and tables of a built Vexbit.dll - the 32-bit one assembled by NASM, or the 64-bit
// one beside the Windows test program - read by our own reader and checked whole against that
// library's row of one table: nothing may be missing and nothing may be added. The tables are
// printed as they were read.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pe_image.h"
#if VEXBIT_DLL_BITS == 64
#include "platform/files.h"
#endif

namespace ripper::vexbit32 {
namespace {

struct Dll {
    const char* what;
    std::uint16_t machine;
    std::uint16_t magic;
    bool thirtyTwoBitMachine;  // says so in its characteristics
    // The data directories it may have: besides the exports and imports and their address
    // slots, its version resource and, for 64 bits, the unwind data of its routines.
    std::set<int> directories;
    // 32 bits: based at an address it may not get, it needs relocations; x86-64 code addresses
    // its data relative to itself and needs none.
    bool relocated;
    // Every routine it imports, in order: "module name" or "module #ordinal".
    std::vector<std::string> imports;
    // No C runtime and no state: the loader's slots are the only thing in it that is written.
    // (The GNU linker marks the resources' section writable too, though nothing writes it.)
    bool writesOnlyItsSlots;
};

const Dll kDlls[] = {
    {"the 32-bit Vexbit.dll",
     PeImage::kMachineI386,
     PeImage::kPe32Magic,
     true,
     {PeImage::kExportDirectory, PeImage::kImportDirectory, PeImage::kResourceDirectory,
      PeImage::kRelocationDirectory, PeImage::kImportSlotsDirectory},
     true,
     {"KERNEL32.dll lstrlenA", "OLEAUT32.dll #150"},
     true},
    {"the 64-bit Vexbit.dll",
     PeImage::kMachineAmd64,
     PeImage::kPe32PlusMagic,
     false,
     {PeImage::kExportDirectory, PeImage::kImportDirectory, PeImage::kResourceDirectory,
      PeImage::kExceptionDirectory, PeImage::kRelocationDirectory, PeImage::kImportSlotsDirectory},
     false,
     {"KERNEL32.dll lstrlenA", "OLEAUT32.dll SysAllocStringByteLen"},
     false},
};

#if VEXBIT_DLL_BITS == 64
const Dll& kDll = kDlls[1];
std::string DllPath() { return platform::ProgramFolder() + "\\Vexbit.dll"; }
#else
const Dll& kDll = kDlls[0];
std::string DllPath() { return VEXBIT_DLL_PATH; }
#endif

class VexbitDll : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(DllPath(), std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
        ASSERT_FALSE(file.empty()) << DllPath();
        std::string error;
        image_ = ReadPeImage(file, error);
        ASSERT_TRUE(image_) << error;
    }
    static const PeImage& Image() { return *image_; }

    static bool InCode(std::uint32_t rva) {
        for (const PeSection& s : Image().sections)
            if (rva >= s.virtualAddress && rva - s.virtualAddress < s.virtualSize)
                return (s.characteristics & PeImage::kSectionExecute) != 0;
        return false;
    }

    static std::optional<PeImage> image_;
};
std::optional<PeImage> VexbitDll::image_;

TEST_F(VexbitDll, IsADllForItsMachine) {
    SCOPED_TRACE(kDll.what);
    const PeImage& image = Image();
    EXPECT_EQ(image.machine, kDll.machine);
    EXPECT_EQ(image.magic, kDll.magic);
    EXPECT_NE(image.characteristics & PeImage::kDll, 0);
    EXPECT_NE(image.characteristics & PeImage::kExecutable, 0);
    if (kDll.thirtyTwoBitMachine) {
        EXPECT_NE(image.characteristics & PeImage::k32BitMachine, 0);
    }
    EXPECT_TRUE(InCode(image.entryRva)) << std::hex << image.entryRva;
}

TEST_F(VexbitDll, ExportsTheElevenRoutinesByNameInOrdinalOrder) {
    SCOPED_TRACE(kDll.what);
    const PeImage& image = Image();
    std::cout << "Export directory name: " << image.exportName << "\n"
              << "Ordinal base: " << image.ordinalBase
              << ", addresses: " << image.exportAddressCount << "\n";
    for (const PeExport& e : image.exports)
        std::cout << "  ordinal " << e.ordinal << "  " << e.name << "  rva 0x" << std::hex << e.rva
                  << std::dec << "\n";

    EXPECT_EQ(image.exportName, "Vexbit.dll");
    EXPECT_EQ(image.ordinalBase, 1u);
    EXPECT_EQ(image.exportAddressCount, 11u);
    const std::vector<std::string> expected = {"FInStr",    "FLCase", "FReverseStr", "FUCase",
                                               "Fcall_eax", "Feip",   "Fjmp_eax",    "Frol",
                                               "Fror",      "Fshl",   "Fshr"};
    ASSERT_EQ(image.exports.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(image.exports[i].name, expected[i]);
        EXPECT_EQ(image.exports[i].ordinal, i + 1) << expected[i];
        EXPECT_TRUE(InCode(image.exports[i].rva)) << expected[i];
        // The name table must be sorted by bytes for the loader's binary search.
        if (i > 0) {
            EXPECT_LT(image.exports[i - 1].name, image.exports[i].name);
        }
    }
}

TEST_F(VexbitDll, ImportsItsRoutinesOfWindowsOnly) {
    SCOPED_TRACE(kDll.what);
    std::vector<std::string> imports;
    for (const PeImportedModule& m : Image().imports) {
        std::cout << "Imports from " << m.name << ":\n";
        for (const PeImport& r : m.routines) {
            std::string routine = m.name + " ";
            if (r.byOrdinal) {
                std::cout << "  by ordinal " << r.ordinal << "\n";
                routine += '#';
                routine += std::to_string(r.ordinal);
            } else {
                std::cout << "  by name " << r.name << "\n";
                routine += r.name;
            }
            imports.push_back(routine);
        }
    }
    EXPECT_EQ(imports, kDll.imports);
}

TEST_F(VexbitDll, CarriesNothingElse) {
    SCOPED_TRACE(kDll.what);
    const PeImage& image = Image();
    for (int i = 0; i < 16; ++i) {
        if (!kDll.directories.count(i)) {
            EXPECT_EQ(image.directories[i].size, 0u) << "data directory " << i;
        }
    }
    EXPECT_NE(image.directories[PeImage::kResourceDirectory].size, 0u);
    EXPECT_EQ(!image.relocations.empty(), kDll.relocated);
    if (kDll.relocated) {
        EXPECT_NE(image.directories[PeImage::kRelocationDirectory].size, 0u);
    }
    if (!kDll.writesOnlyItsSlots) return;
    const PeDirectory slots = image.directories[PeImage::kImportSlotsDirectory];
    const PeDirectory resources = image.directories[PeImage::kResourceDirectory];
    for (const PeSection& s : image.sections) {
        if ((s.characteristics & PeImage::kSectionWrite) == 0) continue;
        const auto holds = [&s](const PeDirectory& d) {
            return d.rva >= s.virtualAddress &&
                   d.rva - s.virtualAddress < std::max(s.virtualSize, s.rawSize);
        };
        EXPECT_TRUE(holds(slots) || (holds(resources) && s.name == ".rsrc"))
            << "writable section " << s.name << " holds no import slots";
        EXPECT_EQ(s.characteristics & PeImage::kSectionExecute, 0u) << s.name;
    }
}

}  // namespace
}  // namespace ripper::vexbit32
