/*
 * Builds the smaller copies of each full-size texture with the DevIL image library.
 * GenerateTextureLods starts the library, empties the four destination folders, lists the source
 * folder and hands each name to GenerateLevels, which loads that image, scales it step by step and
 * saves each step under the same name in the next folder. Emptying has to come before saving, or
 * the fresh files would be deleted. A failure on one image shows a message box, and the run goes
 * on with the next.
 */
#include "game/texture_lod_generator.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"
#include "devices/devil_interface.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"

namespace {

constexpr int kLevelCount = 4;
constexpr int kSmallestSide = 8;

// The folder of level-of-detail `lod` (1 .. 5) on disk.
std::string LodFolder(int lod) {
    char gamePath[64];
    snprintf(gamePath, sizeof(gamePath), "data\\textures\\LOD%d", lod);
    return os::ResolvePath(gamePath);
}

// The regular files of the full-size folder, sorted by name.
std::vector<std::string> SourceImages(const std::string& folder) {
    std::vector<std::string> names;
    std::vector<os::DirectoryEntry> entries;
    // The listing uses this fixed path; `folder` only builds the paths for stat and the log line,
    // so it must be the resolved form of the same folder.
    if (!os::ListDirectory("data\\textures\\LOD1\\*.*", entries)) {
        WriteLog("CGameEngine::[Texture LODs: can't list '%s']", folder.c_str());
        return names;
    }
    for (const os::DirectoryEntry& entry : entries) {
        struct stat info;
        std::string path = folder + "/" + entry.name;
        if (!entry.isDirectory && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(entry.name);
    }
    return names;
}

void Fail(const char* text) { os::ShowMessageBox("ERROR", text, os::MessageBoxIcon::Stop); }

void GenerateLevels(const std::string& name, const std::string* folders) {
    ilEnable(IL_FILE_OVERWRITE);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    std::string source = folders[1] + "/" + name;
    // A header the file can't back is refused before the image library sees it.
    if (!LoadCheckedImage(source.c_str())) {
        Fail("FAILED TO LOAD SOURCE IMAGE!");
    } else {
        // Read once before the loop, because iluScale changes the size of the bound image itself.
        int width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
        for (int level = 1; level <= kLevelCount; level++) {
            // Each level is scaled from the one before, its size from the original.
            int levelWidth = 0, levelHeight = 0;
            LodSize(width, height, level, &levelWidth, &levelHeight);
            if (!iluScale(ILuint(levelWidth), ILuint(levelHeight), 1)) {
                Fail("FAILED TO CREATE DESTINATION IMAGE!");
                // Leaving the loop still reaches the delete below; levels already saved stay on
                // disk.
                break;
            }
            std::string destination = folders[level + 1] + "/" + name;
            if (!SaveBoundImage(destination.c_str())) {
                Fail("FAILED TO SAVE DESTINATION IMAGE!");
                break;
            }
        }
    }
    ilDeleteImages(1, &image);
}

}  // namespace

// A 100 × 20 image at level 3 gives 12 × 8: 12.5 is cut to 12, and 2.5 is cut to 2, then raised to
// the smallest side. A level outside 1 .. 4 is clamped, so the table index stays in range.
void LodSize(int width, int height, int level, int* outWidth, int* outHeight) {
    static const float kFactors[kLevelCount] = {0.5f, 0.25f, 0.125f, 0.0625f};
    float factor = kFactors[std::clamp(level, 1, kLevelCount) - 1];
    *outWidth = std::max(int(float(width) * factor), kSmallestSide);
    *outHeight = std::max(int(float(height) * factor), kSmallestSide);
}

bool EmptyLodFolder(const char* folder) {
    // The result is not needed: an existing folder makes mkdir fail, and a folder that could not
    // be made shows up in the open below.
    mkdir(folder, 0755);
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        WriteLog("CGameEngine::[Texture LODs: can't open '%s' to empty it: %s]", folder, strerror(errno));
        return false;
    }
    // From here the stream owns the descriptor, so closedir closes it too; only a failed fdopendir
    // needs its own close.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    // Names are gathered first, since deleting entries during the readdir loop could change what
    // it returns.
    std::vector<std::string> files;
    while (dirent* entry = readdir(dir)) {
        struct stat info;
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            files.push_back(entry->d_name);
    }
    for (const std::string& name : files) {
        // A file that can't be deleted is logged and skipped, so the result stays true.
        if (unlinkat(fd, name.c_str(), 0) != 0)
            WriteLog("CGameEngine::[Texture LODs: can't delete '%s/%s': %s]", folder, name.c_str(), strerror(errno));
    }
    closedir(dir);
    return true;
}

int GenerateTextureLods() {
    StartImageLibrary();
    os::ShowMessageBox("Texture LOD creation.", "Generating all texture LODs...", os::MessageBoxIcon::Information);
    // Slot 0 stays empty, so the index is the LOD number.
    std::string folders[kLevelCount + 2];
    for (int lod = 1; lod <= kLevelCount + 1; lod++) folders[lod] = LodFolder(lod);
    for (int lod = 2; lod <= kLevelCount + 1; lod++) EmptyLodFolder(folders[lod].c_str());
    for (const std::string& name : SourceImages(folders[1])) GenerateLevels(name, folders);
    os::ShowMessageBox("DONE", "Texture LOD Operations Completed!", os::MessageBoxIcon::Information);
    return 0;
}
