/*
 * Turns one archive entry into a file beneath an output folder. ExtractPathFor maps the stored
 * name to a path or gives an empty string, and ExtractEntry stops on that before it touches the
 * disk. The data goes into a temporary file that takes its final name only at the end.
 */
#include "extract.h"

#include <cstdio>
#include <filesystem>

#include "base/package.h"
#include "platform/os/paths.h"

std::string ExtractPathFor(const std::string& folder, const char* entryName) {
    std::string name(entryName);
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty() || name[0] == '/' || name.back() == '/') return std::string();
    size_t start = 0;
    // The last component ends at name.size(), so start becomes size + 1 and the loop stops.
    // 'a/../b' fails at its second component, while 'a..b' passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return std::string();
        start = end + 1;
    }
    return folder + "/" + name;
}

bool ExtractEntry(const CPackage& package, int slot, const std::string& folder) {
    const PackageEntry* entry = package.Entry(slot);
    if (!entry) return false;
    std::string target = ExtractPathFor(folder, entry->name);
    if (target.empty()) {
        std::fprintf(stderr, "bxpack: refusing entry '%s': its name leaves the output folder\n", entry->name);
        return false;
    }
    std::filesystem::path parent = std::filesystem::path(target).parent_path();
    std::error_code error;
    // The error code is not read: if the folder could not be made, creating the temporary file in
    // it fails and is reported.
    std::filesystem::create_directories(parent, error);
    std::string partPath;
    FILE* part = os::CreateTemporaryFile(parent.c_str(), ".part", partPath);
    if (!part) {
        std::fprintf(stderr, "bxpack: cannot write into '%s'\n", parent.c_str());
        return false;
    }
    // Entries are read by name and the game reads the first of equal names;
    // later duplicates are skipped.
    if (package.FindFile(entry->name) != slot) {
        std::fclose(part);
        std::remove(partPath.c_str());
        std::printf("skipped %s (a duplicate name; the game reads the first)\n", entry->name);
        return true;
    }
    if (!package.ExportFile(entry->name, part) || std::rename(partPath.c_str(), target.c_str()) != 0) {
        std::remove(partPath.c_str());
        std::fprintf(stderr, "bxpack: cannot unpack '%s'\n", entry->name);
        return false;
    }
    std::printf("%s\n", target.c_str());
    return true;
}
