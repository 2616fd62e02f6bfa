// Package lookup and read with a full archive of 5000 entries, beside the
// plain baseline of reading the same bytes from loose files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/package.h"
#include "platform/os/paths.h"
#include "support/temp_dir.h"

namespace {

constexpr int kEntries = PACKAGE_MAX_ENTRIES;
constexpr size_t kEntryBytes = 4096;

// One archive and its loose files, made once in a private folder that is the
// current directory for the whole run.
struct Fixture {
    Fixture() {
        if (!dir.Made() || chdir(dir.Path().c_str()) != 0) std::abort();
        std::filesystem::create_directories("data/textures/LOD1");
        std::string bytes(kEntryBytes, 'x');
        auto writer = std::make_unique<CPackage>();
        for (int i = 0; i < kEntries; ++i) {
            char disk[64], name[64], mixed[64];
            std::snprintf(disk, sizeof disk, "data/textures/LOD1/tex%04d.tga", i);
            std::snprintf(name, sizeof name, "data\\textures\\LOD1\\tex%04d.tga", i);
            std::snprintf(mixed, sizeof mixed, "DATA\\Textures\\lod1\\TEX%04d.TGA", i);
            FILE* f = std::fopen(disk, "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            if (!writer->AddFile(name)) std::abort();
            diskNames.push_back(disk);
            gameNames.push_back(name);
            mixedNames.push_back(mixed);
        }
        if (!writer->Save() || !package->Load()) std::abort();
    }

    TempDir dir{"bench_package"};
    std::unique_ptr<CPackage> package = std::make_unique<CPackage>();
    std::vector<std::string> diskNames, gameNames, mixedNames;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Visits the entries in a fixed scattered order.
int Next(int& i) { return i = (i + 2617) % kEntries; }

void BM_PackageFindFile(benchmark::State& state) {
    Fixture& f = Shared();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(f.package->FindFile(f.mixedNames[Next(i)].c_str()));
}
BENCHMARK(BM_PackageFindFile);

void BM_PackageExportToMemory(benchmark::State& state) {
    Fixture& f = Shared();
    std::vector<char> buffer(kEntryBytes + 1);
    int i = 0;
    for (auto _ : state) {
        FILE* out = fmemopen(buffer.data(), buffer.size(), "wb");
        if (!f.package->ExportFile(f.gameNames[Next(i)].c_str(), out)) state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntryBytes));
}
BENCHMARK(BM_PackageExportToMemory);

void ReadLoose(benchmark::State& state, const std::vector<std::string>& names, bool resolve) {
    std::vector<char> buffer(kEntryBytes);
    int i = 0;
    for (auto _ : state) {
        const char* name = names[Next(i)].c_str();
        FILE* in = resolve ? os::OpenFile(name, "rb") : std::fopen(name, "rb");
        if (!in || std::fread(buffer.data(), 1, buffer.size(), in) != buffer.size()) state.SkipWithError("read failed");
        if (in) std::fclose(in);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntryBytes));
}

// Baseline: the same bytes from the loose file, opened by its exact name.
void BM_LooseFileRead(benchmark::State& state) { ReadLoose(state, Shared().diskNames, false); }
BENCHMARK(BM_LooseFileRead);

// The loose file through the path resolver, by the game's backslash name.
void BM_LooseFileReadResolvedExactCase(benchmark::State& state) { ReadLoose(state, Shared().gameNames, true); }
BENCHMARK(BM_LooseFileReadResolvedExactCase);

// The loose file through the path resolver, every component in another case.
void BM_LooseFileReadResolvedOtherCase(benchmark::State& state) { ReadLoose(state, Shared().mixedNames, true); }
BENCHMARK(BM_LooseFileReadResolvedOtherCase);

}  // namespace
