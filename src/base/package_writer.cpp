/*
 * Builds a package archive out of loose files. AddFile and AddDirectory record only names and
 * sizes in the entry table and keep the running total; the contents are read later, by Save, which
 * writes header, table and data to a temporary file and renames it over the archive.
 * GeneratePackage runs these steps over a fixed list of folders and refuses to replace an archive
 * holding names the new table lacks. The source files must therefore stay unchanged between adding
 * and saving.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/file_routines.h"
#include "base/log.h"
#include "base/package.h"
#include "base/package_format.h"
#include "platform/os/paths.h"

namespace {

// The folder part of a game path ("." when it has none), for the temporary
// file that is renamed over the archive.
std::string FolderOf(const char* path) {
    std::string p(path);
    size_t cut = p.find_last_of("\\/");
    if (cut == std::string::npos) return ".";
    // A file directly under the root keeps the separator as its folder: "/a.pkg" gives "/", where
    // cutting it off would give an empty name.
    if (cut == 0) return p.substr(0, 1);
    return p.substr(0, cut);
}

// Appends exactly `size` bytes of the source file to the archive.
bool CopySource(const char* sourcePath, int32_t size, FILE* archive) {
    FILE* source = os::OpenFile(sourcePath, "rb");
    if (!source) return false;
    // Notices a source that has become shorter, but not one that has grown; Save compares the
    // lengths beforehand for that.
    bool ok = CopyFileBytes(source, archive, size);
    std::fclose(source);
    return ok;
}

// The order here is the order of the entries in the archive. Subfolders are not searched, so each
// folder needs its own line, and each pattern must end in the four characters that AddDirectory
// cuts off.
const char* const GamePackageFolders[] = {
    "data\\textures\\caustics\\*.*",
    "data\\textures\\gui\\*.*",
    "data\\textures\\menu\\*.*",
    "data\\textures\\decals\\*.*",
    "data\\textures\\fire\\*.*",
    "data\\textures\\environment\\*.*",
    "data\\textures\\LOD1\\*.*",
    "data\\textures\\LOD2\\*.*",
    "data\\textures\\LOD3\\*.*",
    "data\\textures\\LOD4\\*.*",
    "data\\textures\\LOD5\\*.*",
    "data\\models\\*.*",
    "data\\audio\\*.*",
    "data\\shaders\\*.*",
    "data\\scripts\\*.*",
    "data\\heightmaps\\*.*",
};

}  // namespace

bool CPackage::AddFile(const char* path) {
    // Opened only to show that the file can be read; its contents are not needed until Save.
    FILE* file = os::OpenFile(path, "rb");
    if (!file) {
        std::printf("ERROR! '%s' not found!\n", path);
        return false;
    }
    std::fclose(file);
    int64_t size = os::FileLength(path);
    ConsolePrint(&g_engineCore.m_console, "Adding File '%s'", path);
    if (m_count >= PACKAGE_MAX_ENTRIES) {
        WriteLog("CPackage::[Cannot add '%s': the package is full (%d files)]", path, PACKAGE_MAX_ENTRIES);
        return false;
    }
    // A name of 127 characters is the longest that leaves room for the terminator.
    if (std::strlen(path) >= PACKAGE_NAME_SIZE) {
        WriteLog("CPackage::[Cannot add '%s': the name is longer than %d characters]", path, PACKAGE_NAME_SIZE - 1);
        return false;
    }
    // Comparing with the room left, in 64 bits, avoids overflowing the sum: a total of 2147483000
    // leaves room for 647 bytes. Save tests again, because header and table also take space.
    if (size < 0 || size > INT32_MAX - int64_t(m_total)) {
        WriteLog("CPackage::[Cannot add '%s': the package would pass 2 GB]", path);
        return false;
    }
    auto entry = std::make_unique<PackageEntry>();
    // Clears the offset too, which is not known until Save has the length of the header and the
    // number of entries.
    std::memset(entry.get(), 0, sizeof(PackageEntry));
    std::memcpy(entry->name, path, std::strlen(path) + 1);
    entry->size = int32_t(size);
    m_entries[m_count] = std::move(entry);
    // The slot is filled before it is indexed, and the count goes up last because both steps use
    // it as the new entry's slot number.
    IndexEntry(m_count);
    m_total += int32_t(size);
    m_count += 1;
    return true;
}

void CPackage::AddDirectory(const char* pattern) {
    size_t length = std::strlen(pattern);
    ConsolePrint(&g_engineCore.m_console, "Adding directory [%s]", pattern);
    // Also keeps the subtraction below from wrapping round, since the length is unsigned.
    if (length < 4) {
        WriteLog("CPackage::[Search pattern '%s' is too short]", pattern);
        return;
    }
    // Drops the closing "\*.*": the 14 characters of "data\audio\*.*" become the 10 of
    // "data\audio".
    std::string folder(pattern, length - 4);
    ConsolePrint(&g_engineCore.m_console, "Finding First File...");
    std::vector<os::DirectoryEntry> found;
    if (!os::ListDirectory(pattern, found)) return;
    bool first = true;
    for (const os::DirectoryEntry& e : found) {
        if (e.isDirectory) continue;
        std::string path = folder + "\\" + e.name;
        if (first) {
            ConsolePrint(&g_engineCore.m_console, "First File Found... [%s]", path.c_str());
            std::printf("Finding Next File...\n");
            first = false;
        } else {
            std::printf("File Found...\n");
        }
        // The result is not needed: AddFile reports its own refusals, and one refused file does
        // not stop the others.
        AddFile(path.c_str());
    }
}

bool CPackage::Save(const char* archivePath) const {
    ConsolePrint(&g_engineCore.m_console, "Saving package [%s] [%d files] [%0.2f MBytes]...", archivePath, m_count,
                 double(m_total) / 1024000.0);

    std::string tempPath;
    // Made in the archive's own folder because a rename can replace a file in one step only within
    // the same file system.
    FILE* file = os::CreateTemporaryFile(FolderOf(archivePath).c_str(), ".tmp", tempPath);
    if (!file) {
        WriteLog("CPackage::[Cannot write '%s': no temporary file could be made beside it]", archivePath);
        return false;
    }
    long headerLength = WritePackageHeader(file, m_name, m_count, m_total);
    // From here on the first error is kept and makes the later writing steps skip themselves, so
    // the log names the original cause.
    const char* error = headerLength < 0 ? "the header could not be written" : nullptr;
    // Data begins behind header and table: a 30-byte header and two 136-byte records put it at
    // 302.
    int64_t dataStart = int64_t(headerLength) + int64_t(m_count) * PACKAGE_RECORD_SIZE;
    // The last offset plus its size equals this sum, so once it passes, each offset below fits in
    // 32 bits.
    if (!error && dataStart + m_total > INT32_MAX) error = "the archive would pass 2 GB";

    int64_t offset = dataStart;
    for (int i = 0; !error && i < m_count; ++i) {
        // A copy takes the offset, as Save is const and must leave the package's own entries
        // alone.
        PackageEntry record = *m_entries[i];
        record.offset = int32_t(offset);
        // With data starting at 302 and sizes of 100 and 50, the offsets are 302 and 402, and the
        // archive ends at 452.
        offset += record.size;
        unsigned char bytes[PACKAGE_RECORD_SIZE];
        EncodePackageRecord(record, bytes);
        if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes) error = "the entry table could not be written";
    }
    // Must visit the entries in the same order as the table loop, or the offsets already written
    // would point at the wrong data.
    for (int i = 0; !error && i < m_count; ++i) {
        const PackageEntry& entry = *m_entries[i];
        // A source of a different length would shift the data of the entries behind it, so a
        // changed length fails the whole save.
        if (os::FileLength(entry.name) != entry.size || !CopySource(entry.name, entry.size, file)) {
            ConsolePrint(&g_engineCore.m_console, "ERROR! Failed to load file '%s'", entry.name);
            error = "a source file is missing, unreadable or changed since it was added";
        }
    }
    // The flush hands the buffered data to the system and fsync forces it to disk. Both come
    // before the rename, so that a power loss cannot leave the archive's name on incomplete data.
    if (!error && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) error = "the data could not be written";
    if (!error && !os::GiveOrdinaryFileMode(file)) error = "the archive's permissions could not be set";
    // The close stands first in the condition so that it runs after an earlier error too; it can
    // itself report a late write failure.
    if (std::fclose(file) != 0 && !error) error = "the data could not be written";
    // The old archive stays in place up to this step, so an earlier failure costs only the
    // temporary file.
    if (!error && !os::RenameFile(tempPath.c_str(), archivePath)) error = "the new archive could not replace the old";
    if (error) {
        std::remove(tempPath.c_str());
        WriteLog("CPackage::[Failed to write '%s': %s; the old archive is unchanged]", archivePath, error);
        return false;
    }
    WriteLog("CPackage::[Successfully wrote '%s' with %d files]", archivePath, m_count);
    return true;
}

namespace {

// True when `made` holds every entry of the archive at `archivePath` (or there
// is no readable archive there). Otherwise the content folders lack files only
// the archive has (a package-only install): replacing it would lose them, so
// the refusal is printed with the counts and the first missing name.
bool HoldsEveryEntryOf(const CPackage& made, const char* archivePath) {
    auto existing = std::make_unique<CPackage>();
    if (!os::FileExists(archivePath) || !existing->Load(archivePath)) return true;
    int missing = 0;
    const char* first = nullptr;
    for (int slot = 0; slot < existing->m_count; ++slot) {
        const PackageEntry* entry = existing->Entry(slot);
        // Only names are compared, so a file whose contents have changed counts as present.
        if (!entry || made.FindFile(entry->name) >= 0) continue;
        // Points into the loaded archive, so it has to be printed before that is destroyed on
        // return.
        if (!first) first = entry->name;
        ++missing;
    }
    if (missing == 0) return true;
    std::printf("Refused...[%s]: %d of its %d files are not in the content folders (first: %s)\n", archivePath, missing,
                existing->m_count, first);
    ConsolePrint(&g_engineCore.m_console,
                 "Refusing to replace [%s]: %d of its %d files are not in the content folders (first: %s); "
                 "move it aside to build a new one",
                 archivePath, missing, existing->m_count, first);
    return false;
}

}  // namespace

// Uses the caller's package as working space and leaves it empty on success, failure and refusal
// alike. The comparison with the existing archive has to come before Save, which replaces that
// archive.
bool GeneratePackage(CPackage* package) {
    package->Reset();
    ConsolePrint(&g_engineCore.m_console, "Generating Package...");
    std::printf("Generating Packages...\n");
    for (const char* pattern : GamePackageFolders) package->AddDirectory(pattern);
    if (!HoldsEveryEntryOf(*package, PACKAGE_FILE_NAME)) {
        package->Reset();
        return false;
    }
    bool saved = package->Save(PACKAGE_FILE_NAME);
    if (saved) {
        std::printf("Completed...[%s]\n", PACKAGE_FILE_NAME);
        ConsolePrint(&g_engineCore.m_console, "Completed...[%s]", PACKAGE_FILE_NAME);
    } else {
        std::printf("Failed...[%s]\n", PACKAGE_FILE_NAME);
        ConsolePrint(&g_engineCore.m_console, "Failed to generate [%s]", PACKAGE_FILE_NAME);
    }
    package->Reset();
    return saved;
}
