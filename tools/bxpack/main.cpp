// bxpack: the package tool, over the same package code the game uses.
//
//   bxpack generate [-q]                 in the game folder: pack the game's
//                                        content folders into Pack001.pkg;
//                                        -q prints one summary line in place
//                                        of a line per file (for the build)
//   bxpack pack ARCHIVE PATH...          pack files; a PATH with a '*' is a
//                                        folder search such as data\models\*.*
//   bxpack list ARCHIVE                  slot, size, offset and name of each entry
//   bxpack extract ARCHIVE FOLDER [NAME...]
//                                        unpack every entry, or the named ones
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/package.h"
#include "extract.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: bxpack generate [-q]\n"
                 "       bxpack pack ARCHIVE PATH...\n"
                 "       bxpack list ARCHIVE\n"
                 "       bxpack extract ARCHIVE FOLDER [NAME...]\n");
    return 2;
}

bool LoadArchive(CPackage& package, const char* path) {
    if (package.Load(path)) return true;
    std::fprintf(stderr, "bxpack: '%s' is missing or not a sound package archive\n", path);
    return false;
}

int Pack(int argc, char** argv) {
    auto package = std::make_unique<CPackage>();
    bool ok = true;
    for (int i = 3; i < argc; ++i) {
        if (std::strchr(argv[i], '*')) {
            int before = package->m_count;
            package->AddDirectory(argv[i]);
            if (package->m_count == before) std::fprintf(stderr, "bxpack: nothing matches '%s'\n", argv[i]);
        } else if (!package->AddFile(argv[i])) {
            ok = false;
        }
    }
    if (!ok) {
        std::fprintf(stderr, "bxpack: not all files could be added; '%s' not written\n", argv[2]);
        return 1;
    }
    if (!package->Save(argv[2])) return 1;
    std::printf("%s: %d files, %d bytes\n", argv[2], package->m_count, package->m_total);
    return 0;
}

// Packs the content folders of the game folder this runs in. Quietly, the
// package code's per-file lines go to /dev/null and one line sums it up.
int Generate(bool quiet) {
    auto package = std::make_unique<CPackage>();
    int savedOut = -1;
    if (quiet) {
        std::fflush(stdout);
        savedOut = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (savedOut >= 0 && null >= 0) dup2(null, STDOUT_FILENO);
        if (null >= 0) close(null);
    }
    bool ok = GeneratePackage(package.get());
    bool counted = ok && quiet && package->Load(PACKAGE_FILE_NAME);
    if (savedOut >= 0) {
        std::fflush(stdout);
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
    }
    if (!ok) {
        std::fprintf(stderr, "bxpack: %s could not be written\n", PACKAGE_FILE_NAME);
        return 1;
    }
    if (counted) std::printf("%s: %d files, %d bytes\n", PACKAGE_FILE_NAME, package->m_count, package->m_total);
    return 0;
}

int List(const char* archive) {
    auto package = std::make_unique<CPackage>();
    if (!LoadArchive(*package, archive)) return 1;
    for (int i = 0; i < package->m_count; ++i) {
        const PackageEntry* e = package->Entry(i);
        std::printf("%5d %10d %10d %s\n", i, e->size, e->offset, e->name);
    }
    return 0;
}

int Extract(int argc, char** argv) {
    auto package = std::make_unique<CPackage>();
    if (!LoadArchive(*package, argv[2])) return 1;
    std::string folder = argv[3];
    bool ok = true;
    if (argc == 4) {
        for (int i = 0; i < package->m_count; ++i) ok = ExtractEntry(*package, i, folder) && ok;
    }
    for (int i = 4; i < argc; ++i) {
        int slot = package->FindFile(argv[i]);
        if (slot < 0) {
            std::fprintf(stderr, "bxpack: '%s' is not in the archive\n", argv[i]);
            ok = false;
            continue;
        }
        ok = ExtractEntry(*package, slot, folder) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "generate" && argc == 2) return Generate(false);
    if (command == "generate" && argc == 3 && std::strcmp(argv[2], "-q") == 0) return Generate(true);
    if (command == "pack" && argc >= 4) return Pack(argc, argv);
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "extract" && argc >= 4) return Extract(argc, argv);
    return Usage();
}
