/*
 * Turns a content path into a readable disk file and passes that to the target's own loading
 * method. A path outside the game folder is refused before any lookup; a loose file wins over the
 * package entry of the same name. A package entry lives on disk only as long as its CUnpackedFile,
 * so a target has to finish reading before its load call returns. Only the texture loader tells
 * its caller whether it succeeded; the others report trouble on the console.
 */
#include "base/package_loaders.h"

#include <string>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/crash_log.h"
#include "base/engine_core.h"
#include "base/file_routines.h"
#include "base/log.h"
#include "platform/os/paths.h"

namespace {

// Paths named by content (a model's texture, a map's files) stay inside the
// game folder; any other is refused on the console and not looked up.
bool InsideGameFolder(const char* path) {
    if (os::IsInsideGameFolder(path)) return true;
    // The path may be null here, and a null must not reach the %s of the message.
    ConsolePrint(&g_engineCore.m_console, "ERROR: Refusing '%s': a content path must stay inside the game folder",
                 path ? path : "");
    return false;
}

// An archive entry unpacked into a private temporary file whose name ends in
// the entry's file name (image readers go by the extension). The file is gone
// when this goes out of scope, and the crash handler removes it should the
// process die while it is loaded.
class CUnpackedFile {
public:
    CUnpackedFile() = default;
    // A copy would delete the same file and release the same crash slot a second time.
    CUnpackedFile(const CUnpackedFile&) = delete;
    CUnpackedFile& operator=(const CUnpackedFile&) = delete;
    ~CUnpackedFile() { Remove(); }

    // False, with no file left, when it cannot be made or filled.
    bool Unpack(const CPackage* package, const char* name) {
        std::string suffix = std::string("-") + GetFileNameFromPath(name);
        FILE* file = os::CreateTemporaryFile(nullptr, suffix.c_str(), m_path);
        if (!file) {
            // With the path empty, the destructor has no file to delete.
            m_path.clear();
            ReportExportFailure();
            return false;
        }
        // Registered before the entry is written, so a crash during the export is covered as well.
        m_crashSlot = HoldCrashTemporaryFile(m_path.c_str());
        if (!package->ExportFile(name, file)) {
            Remove();
            return false;
        }
        return true;
    }
    const char* Path() const { return m_path.c_str(); }

private:
    // Can run twice, as it does when a failed Unpack is followed by the destructor: the first call
    // empties the path and sets the slot to -1. The file goes before the slot is released, so the
    // crash handler knows of it for as long as it exists.
    void Remove() {
        if (!m_path.empty()) os::RemoveFile(m_path.c_str());
        m_path.clear();
        ReleaseCrashTemporaryFile(m_crashSlot);
        m_crashSlot = -1;
    }

    std::string m_path;
    int m_crashSlot = -1;
};

// Read anew at each load, so a changed console variable applies to textures loaded afterwards.
int TextureLevelOfDetail() { return int(ConsoleVariables[GV_TEXTURE_LOD].value); }

void PrintTextureFailure(long result) {
    switch (result) {
        case TEXTURE_OUT_OF_VIDEO_MEMORY:
            ConsolePrint(&g_engineCore.m_console, "    OUT OF VIDEO MEMORY!!!");
            break;
        case TEXTURE_OUT_OF_SYSTEM_MEMORY:
            ConsolePrint(&g_engineCore.m_console, "    OUT OF SYSTEM MEMORY!!!");
            break;
        case TEXTURE_INVALID_CALL:
            ConsolePrint(&g_engineCore.m_console, "    INVALID CALL!!!");
            break;
        case TEXTURE_NOT_AVAILABLE:
            ConsolePrint(&g_engineCore.m_console, "    NOT AVAILABLE!!!");
            break;
        default:
            ConsolePrint(&g_engineCore.m_console, "    UNKNOWN ERROR! %ld!!!", result);
            break;
    }
}

}  // namespace

bool CPackage::LoadTexture(const char* path, CPackage* package, CTextureTarget* out, int mipLevels,
                           uint32_t colourKey) {
    // Cleared before any check, so a refused or missing path leaves no earlier texture in the
    // target.
    out->Clear();
    if (!InsideGameFolder(path)) return false;
    // The reference texture stands in only for textures with a mip chain; those requested with
    // exactly one level load normally.
    if (int(ConsoleVariables[GV_USE_REF_TEXTURE].value) == 1 && mipLevels != 1) {
        WriteLog("CPackage::[ Loading reference texture instead of '%s' ]", path);
        return out->CreateFromFile(os::ResolvePath(REFERENCE_TEXTURE_PATH).c_str(), mipLevels, colourKey) ==
               TEXTURE_CREATED;
    }

    if (FileExists(path)) {
        WriteLog("CPackage::[ Loading texture '%s' from HDD ]", path);
        // A loose file that fails to load ends the attempt; the package is not tried after it.
        long result = out->CreateFromFile(os::ResolvePath(path).c_str(), mipLevels, colourKey);
        if (result == TEXTURE_CREATED) {
            out->SetLevelOfDetail(TextureLevelOfDetail());
            return true;
        }
        ConsolePrint(&g_engineCore.m_console, "ERROR: Failed to load texture '%s' from HD!", path);
        PrintTextureFailure(result);
        out->Clear();
        return false;
    }

    if (!package || package->FindFile(path) == -1) {
        ConsolePrint(&g_engineCore.m_console, "ERROR: Failed to load texture '%s' [DOES NOT EXIST]!", path);
        return false;
    }
    WriteLog("CPackage::[ Unpacking texture '%s' ]", path);
    bool made = false;
    {
        // The inner block deletes the temporary file before the result is reported or the level of
        // detail is set.
        CUnpackedFile unpacked;
        if (unpacked.Unpack(package, path))
            made = out->CreateFromFile(unpacked.Path(), mipLevels, colourKey) == TEXTURE_CREATED;
    }
    // Covers both a failed unpacking and a failed creation from the unpacked file.
    if (!made) {
        ConsolePrint(&g_engineCore.m_console, "ERROR: Failed to load texture '%s' from Package!", path);
        out->Clear();
        return false;
    }
    out->SetLevelOfDetail(TextureLevelOfDetail());
    return true;
}

// When the path is refused or not found, the target is not touched, so it keeps whatever it held
// before.
void CPackage::LoadEffect(const char* path, CPackage* package, CEffectTarget* out) {
    ConsolePrint(&g_engineCore.m_console, "Loading Effect file '%s'", path);
    if (!InsideGameFolder(path)) return;
    if (FileExists(path)) {
        out->CreateFromFile(os::ResolvePath(path).c_str());
        return;
    }
    if (!package || package->FindFile(path) == -1) {
        ConsolePrint(&g_engineCore.m_console, "CPackage::[ERROR! '%s' not found in package, or on hard drive!]", path);
        return;
    }
    WriteLog("CPackage::[Unpacking '%s']", path);
    // Declared outside the condition so that the file still exists while the effect is created
    // from it.
    CUnpackedFile unpacked;
    if (unpacked.Unpack(package, path)) out->CreateFromFile(unpacked.Path());
}

// AdvanceAnimation runs once on each path through here, even when nothing was loaded, so a model
// must accept that call while it is empty.
void CPackage::LoadModel(const char* path, CPackage* package, CModelTarget* model) {
    if (!InsideGameFolder(path)) {
        model->AdvanceAnimation();
        return;
    }
    if (FileExists(path)) {
        WriteLog("CPackage::[Loading model '%s'...]", path);
        model->LoadFromFile(os::ResolvePath(path).c_str());
    } else if (package && package->FindFile(path) != -1) {
        WriteLog("CPackage::[Unpacking model '%s'...]", path);
        CUnpackedFile unpacked;
        if (unpacked.Unpack(package, path)) model->LoadFromFile(unpacked.Path());
    } else {
        // The model stays empty; saying so keeps a missing file from passing unnoticed.
        ConsolePrint(&g_engineCore.m_console, "CPackage::[ERROR! '%s' not found in package, or on hard drive!]", path);
    }
    model->AdvanceAnimation();
}
