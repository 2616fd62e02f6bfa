// Group textures by level-of-detail folder: the set-up of a new group and the
// swap to a smaller level when the game is entered.
#include <cstdio>
#include <cstring>

#include "base/engine_core.h"
#include "base/file_routines.h"
#include "base/log.h"
#include "base/package_loaders.h"
#include "render/render_groups.h"

namespace {

// On disk, or an entry of the package.
bool TextureFileFound(CEngineCore* engine, const char* path) {
    return FileExists(path) || engine->m_package[0].FindFile(path) != -1;
}

}  // namespace

bool TextureNameHasOwnFolder(const char* name) {
    return std::strstr(name, "environment") != nullptr || std::strstr(name, "gui") != nullptr;
}

bool FormLevelTexturePath(const char* name, int level, char* out, int outSize) {
    int written;
    if (TextureNameHasOwnFolder(name)) {
        written = std::snprintf(out, size_t(outSize), "%s", name);
    } else {
        char folder[16];
        std::snprintf(folder, sizeof(folder), LEVEL_FOLDER_FORMAT, level);
        written = std::snprintf(out, size_t(outSize), LEVEL_PATH_FORMAT, folder, name);
    }
    return written >= 0 && written < outSize;
}

// Paths and the three textures of a new group (the record's name and mip flag are set).
void SetUpRenderGroupTextures(CEngineCore* engine, RenderGroup* group) {
    CPackage* package = &engine->m_package[0];
    if (!FormLevelTexturePath(group->textureName, 1, group->texturePath, RENDER_GROUP_NAME_LENGTH))
        WriteLog("CGameEngine::[ERROR: Texture path of '%s' is too long, cut]", group->textureName);
    group->level = 1;
    group->secondState = 1;

    group->colourTexture.Clear();
    CPackage::LoadTexture(group->texturePath, package, &group->colourTexture,
                          group->mipChain ? TEXTURE_FULL_MIP_CHAIN : 1, TEXTURE_COLOUR_KEY_MAGENTA);
    group->loaded = 1;

    // The companions sit beside the texture: its path without the extension.
    char base[RENDER_GROUP_NAME_LENGTH];
    std::snprintf(base, sizeof(base), "%s", group->texturePath);
    size_t length = std::strlen(base);
    base[length >= 4 ? length - 4 : 0] = '\0';

    char info[RENDER_GROUP_NAME_LENGTH + 8];
    std::snprintf(info, sizeof(info), "%s_.tga", base);
    if (std::strlen(info) >= sizeof(group->infoTexturePath)) {
        WriteLog("CGameEngine::[ERROR: Info texture path '%s' is too long]", info);
        info[0] = '\0';
    }
    std::memcpy(group->infoTexturePath, info, std::strlen(info) + 1);
    if (!info[0] || !TextureFileFound(engine, info)) std::snprintf(info, sizeof(info), "%s", DEFAULT_INFO_TEXTURE_PATH);
    CPackage::LoadTexture(info, package, &group->infoTexture, TEXTURE_FULL_MIP_CHAIN, 0);

    // A full chain: the loader puts the reference texture in its place in reference mode.
    char normal[RENDER_GROUP_NAME_LENGTH + 8];
    std::snprintf(normal, sizeof(normal), "%s_n.tga", base);
    group->normalTexture.Clear();
    if (TextureFileFound(engine, normal))
        CPackage::LoadTexture(normal, package, &group->normalTexture, TEXTURE_FULL_MIP_CHAIN, 0);
}

void UncacheTextures(CEngineCore* engine) {
    for (int i = RENDER_GROUP_FIRST_UNCACHED; i < g_renderGroupCount; i++) {
        RenderGroup* group = &g_renderGroupTable[i];
        group->colourTexture.Clear();
        char path[RENDER_GROUP_NAME_LENGTH];
        if (TextureNameHasOwnFolder(group->texturePath) || i == g_renderGroups.distantGrassGroup)
            std::snprintf(path, sizeof(path), "%s", group->texturePath);
        else if (!FormLevelTexturePath(group->textureName, 4, path, sizeof(path)))
            WriteLog("CGameEngine::[ERROR: Texture path of '%s' is too long, cut]", group->textureName);
        CPackage::LoadTexture(path, &engine->m_package[0], &group->colourTexture, 1, TEXTURE_COLOUR_KEY_MAGENTA);
        group->level = 4;
        group->loaded = 0;
        group->secondState = 0;
    }
}

void LoadTextureSet(const char* const paths[3], TextureSet* set) {
    for (int i = 0; i < 3; i++)
        CPackage::LoadTexture(paths[i], &g_engineCore.m_package[0], &set->textures[i], TEXTURE_FULL_MIP_CHAIN, 0);
    set->value = 0.9f;
}
