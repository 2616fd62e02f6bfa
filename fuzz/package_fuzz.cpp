// The package archive: the directory read by CPackage::Load, then every entry
// looked up by its name and exported.
#include <cstdio>

#include "base/package.h"
#include "fuzz_support.h"

namespace {
CPackage FuzzPackage;
constexpr int kMaxExports = 32;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    FuzzPackage.Reset();
    if (!FuzzWriteFile("fuzz.pkg", data, size)) return 0;
    if (!FuzzPackage.Load("fuzz.pkg")) return 0;
    for (int slot = 0; slot < FuzzPackage.m_count && slot < kMaxExports; ++slot) {
        const PackageEntry* entry = FuzzPackage.Entry(slot);
        if (!entry) continue;
        int found = FuzzPackage.FindFile(entry->name);
        if (found < 0 || found > slot) __builtin_trap();  // a listed name is always found, at its first slot
        FILE* out = std::fopen("export.bin", "wb");
        if (out) FuzzPackage.ExportFile(entry->name, out);
    }
    return 0;
}
