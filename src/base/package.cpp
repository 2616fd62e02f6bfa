/*
 * Loads the directory of an archive into memory and copies single entries out on request. Load
 * fills m_entries and the name index while the data bytes stay on disk; FindFile turns a name into
 * a slot through that index, and ExportFile reopens the archive under m_name to reach the bytes. A
 * path that is too long or a file that does not open leaves the earlier content in place; a later
 * failure empties the package.
 */
#include "base/package.h"

#include <cstring>

#include "base/log.h"
#include "base/package_format.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"

void ReportExportFailure() {
    os::ShowMessageBox("ERROR!", "Unable to export file from package!", os::MessageBoxIcon::Warning);
}

CPackage::CPackage() { Reset(); }

CPackage::~CPackage() { Reset(); }

void CPackage::Reset() {
    m_total = 0;
    m_count = 0;
    m_tableEnd = 0;
    std::snprintf(m_name, sizeof m_name, "%s", "Package.pkg");
    for (auto& slot : m_entries) slot.reset();
    m_index.clear();
}

// The slot must already hold its entry. emplace keeps an existing key, so of two names that fold
// alike the one indexed first is found.
void CPackage::IndexEntry(int slot) { m_index.emplace(os::FoldAsciiCase(m_entries[slot]->name), slot); }

bool CPackage::Load(const char* archivePath) {
    WriteLog("CPackage::[Loading package '%s'...]", archivePath);
    // m_name must hold the whole path and its terminator, since ExportFile opens the archive by
    // it; 127 characters is the longest that fits.
    if (std::strlen(archivePath) >= sizeof m_name) {
        WriteLog("CPackage::[Package path '%s' is too long; package not loaded]", archivePath);
        return false;
    }
    FILE* file = os::OpenFile(archivePath, "rb");
    if (!file) return false;
    Reset();

    const char* error = nullptr;
    PackageHeader header;
    int64_t fileLength = os::FileLength(archivePath);
    if (fileLength < 0) error = "file length unknown";
    if (!error) error = ReadPackageHeader(file, &header);
    long tableStart = error ? 0 : std::ftell(file);
    // Tested before any record is read: a table of 2 records starting at byte 30 needs a file of
    // at least 30 + 2 * 136 = 302 bytes.
    if (!error && (tableStart < 0 || tableStart + int64_t(header.count) * PACKAGE_RECORD_SIZE > fileLength))
        error = "entry table runs beyond the end of the file";
    for (int i = 0; !error && i < header.count; ++i) {
        unsigned char record[PACKAGE_RECORD_SIZE];
        if (std::fread(record, 1, sizeof record, file) != sizeof record) {
            error = "entry table cut short";
            break;
        }
        auto entry = std::make_unique<PackageEntry>();
        error = DecodePackageRecord(record, fileLength, entry.get());
        if (!error) {
            m_entries[i] = std::move(entry);
            IndexEntry(i);
        }
        if (error) WriteLog("CPackage::[Entry %d of '%s' is corrupt]", i, archivePath);
    }
    if (error) {
        std::fclose(file);
        // Drops the entries stored before the failing record, so no part of a refused directory
        // can be found.
        Reset();
        WriteLog("CPackage::[Refused package '%s': %s; loading from the disk only]", archivePath, error);
        return false;
    }
    m_count = header.count;
    m_total = header.total;
    m_tableEnd = int32_t(std::ftell(file));
    std::fclose(file);
    std::snprintf(m_name, sizeof m_name, "%s", archivePath);
    WriteLog("CPackage::[Successfully loaded '%s' with %d files]", archivePath, m_count);
    return true;
}

int CPackage::FindFile(const char* name) const {
    if (!name) return -1;
    auto it = m_index.find(os::FoldAsciiCase(name));
    return it == m_index.end() ? -1 : it->second;
}

const PackageEntry* CPackage::Entry(int slot) const {
    // A slot in range that holds no entry gives null as well.
    if (slot < 0 || slot >= PACKAGE_MAX_ENTRIES) return nullptr;
    return m_entries[slot].get();
}

bool CPackage::ExportFile(const char* name, FILE* out) const {
    if (!out) return false;
    FILE* archive = os::OpenFile(m_name, "rb");
    if (!archive) {
        std::fclose(out);
        ReportExportFailure();
        return false;
    }
    int slot = FindFile(name);
    bool ok = slot >= 0;
    if (ok) {
        const PackageEntry& entry = *m_entries[slot];
        ok = std::fseek(archive, entry.offset, SEEK_SET) == 0 && CopyFileBytes(archive, out, entry.size);
        if (!ok)
            WriteLog("CPackage::[Cannot copy '%s' out of '%s': the archive is cut short or the copy failed]", name,
                     m_name);
    }
    std::fclose(archive);
    // Buffered bytes may be written only by fclose, so its failure counts as a failed export.
    if (std::fclose(out) != 0) ok = false;
    return ok;
}
