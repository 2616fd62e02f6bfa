// The package archive: one file that holds copies of the game's content files,
// stored whole and uncompressed, with a directory of their names. Every loader
// tries the loose file on disk first and the archive second.
//
// File layout, integers little-endian:
//   header   text "PACK001 <name> <count> <total> " (no line end; the reader
//            skips all white space behind the total)
//   table    count records of 136 bytes: name (128, zero-terminated,
//            zero-filled), size (int32), offset from the file's start (int32)
//   data     the entries' bytes in table order, back to back
// Entry names are the paths as added, relative to the game folder, with
// backslashes; they are matched without regard to the case of ASCII letters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#define PACKAGE_FILE_NAME "Pack001.pkg"
#define PACKAGE_TAG "PACK001"

enum {
    PACKAGE_MAX_ENTRIES = 5000,
    PACKAGE_NAME_SIZE = 128,
    PACKAGE_RECORD_SIZE = 136,
};

struct PackageEntry {
    char name[PACKAGE_NAME_SIZE];
    int32_t size;
    int32_t offset;  // absolute position of the bytes in the archive, set when written
};

class CTextureTarget;
class CEffectTarget;
class CModelTarget;

class CPackage {
public:
    CPackage();
    ~CPackage();
    CPackage(const CPackage&) = delete;
    CPackage& operator=(const CPackage&) = delete;

    // Empties the package; the name becomes "Package.pkg".
    void Reset();

    // Reads an archive's directory. False when the file does not open (the
    // package stays as it was) or is not a sound archive (it is refused with a
    // log line and the package is left empty, so the game runs from the disk).
    bool Load(const char* archivePath = PACKAGE_FILE_NAME);

    // The slot of the first entry whose name equals `name` without regard to
    // the case of ASCII letters ("/" and "\" differ), or -1.
    int FindFile(const char* name) const;

    // Copies the entry's bytes into `out`, which this call always closes.
    bool ExportFile(const char* name, FILE* out) const;

    // Adds a file by its game path, which becomes the entry's name.
    bool AddFile(const char* path);
    // Adds the files (not the folders) matching a search such as
    // "data\textures\gui\*.*", each named "<folder>\<file>".
    void AddDirectory(const char* pattern);

    // Writes the archive: into a private temporary file beside it, renamed
    // over the old archive only once every entry was written. Any failure
    // leaves the old archive as it was.
    bool Save(const char* archivePath = PACKAGE_FILE_NAME) const;

    const PackageEntry* Entry(int slot) const;

    // The loaders of the whole program (package_loaders.h): the disk first,
    // then `package`. The texture loader gives the reference texture for every
    // texture asked for with more than one level while gv_use_ref_texture is
    // 1, and is true when a texture was made. Failures are printed to the
    // console; the caller carries on without the resource.
    static bool LoadTexture(const char* path, CPackage* package, CTextureTarget* out, int mipLevels,
                            uint32_t colourKey);
    static void LoadEffect(const char* path, CPackage* package, CEffectTarget* out);
    static void LoadModel(const char* path, CPackage* package, CModelTarget* model);

    char m_name[PACKAGE_NAME_SIZE];
    int32_t m_total;     // sum of the entries' sizes
    int32_t m_count;     // entries fill slots 0 .. m_count - 1
    int32_t m_tableEnd;  // file position behind the table after a load
private:
    std::unique_ptr<PackageEntry> m_entries[PACKAGE_MAX_ENTRIES];

    // Records a new entry in the lookup table: its name folded to lower case,
    // mapped to the lowest slot of that name.
    void IndexEntry(int slot);

    std::unordered_map<std::string, int> m_index;
};

// The message box of a failed export: "Unable to export file from package!".
void ReportExportFailure();

// The console command "generate_package": packs the game's sixteen content
// folders into a new "Pack001.pkg", then empties the package again. An archive
// is never replaced by one that lacks any of its entries (content kept only in
// the archive would be lost): that is refused on the console, false.
bool GeneratePackage(CPackage* package);
