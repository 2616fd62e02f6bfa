#include "devices/devil_interface.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/engine_core.h"
#include "platform/gfx/image_check.h"
#include "platform/os/paths.h"

const char* const GANG_SYMBOL_SOURCE = "data\\gangsymbols\\dollar.tga";
const char* const GANG_SYMBOL_DESTINATION = "data\\cache\\gangsymbols\\1.jpg";

namespace {

// Creates every folder on the way to `path`'s file.
void MakeParentFolders(const char* path) {
    char folder[512];
    snprintf(folder, sizeof(folder), "%s", path);
    for (char* c = folder + 1; *c; c++) {
        if (*c != '/') continue;
        *c = '\0';
        mkdir(folder, 0755);
        *c = '/';
    }
}

}  // namespace

void StartImageLibrary() {
    ilInit();
    iluInit();
}

void CDevilInterface::ConvertGangSymbol() {
    m_image = -1;
    ConsolePrint(&g_engineCore.m_console, "CDevilInterface::[Converting '%s' -> '%s' [%dx%d]]", GANG_SYMBOL_SOURCE,
                 GANG_SYMBOL_DESTINATION, GANG_SYMBOL_SIZE, GANG_SYMBOL_SIZE);
    std::string sourcePath = os::ResolvePath(GANG_SYMBOL_SOURCE);
    std::string destinationPath = os::ResolvePath(GANG_SYMBOL_DESTINATION);
    std::string partialPath = destinationPath + ".part";
    const char* source = sourcePath.c_str();
    const char* destination = destinationPath.c_str();
    const char* partial = partialPath.c_str();

    ilEnable(IL_FILE_OVERWRITE);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    m_image = int32_t(image);

    m_result = gfx::CheckImageFile(source) && ilLoadImage(source) ? 1 : 0;
    if (!m_result) {
        ConsolePrint(&g_engineCore.m_console, "CDevilInterface::[CONVERSION FAILED TO LOAD SOURCE IMAGE!]");
    } else {
        m_result = iluScale(GANG_SYMBOL_SIZE, GANG_SYMBOL_SIZE, 1) ? 1 : 0;
        if (!m_result) {
            ConsolePrint(&g_engineCore.m_console, "CDevilInterface::[FAILED TO CREATE DESTINATION IMAGE!]");
        } else {
            // Written beside the destination first, so a failed save never
            // leaves a broken file where the last good one was.
            MakeParentFolders(destination);
            m_result = ilSave(ilTypeFromExt(destination), partial) && rename(partial, destination) == 0 ? 1 : 0;
            if (m_result) {
                ConsolePrint(&g_engineCore.m_console, "CDevilInterface::[IMAGE CONVERSION SUCCESS!]");
            } else {
                remove(partial);
                ConsolePrint(&g_engineCore.m_console,
                             "CDevilInterface::[CONVERSION FAILED TO SAVE DESTINATION IMAGE!]");
            }
        }
    }
    ilDeleteImages(1, &image);
    m_image = -1;
}
