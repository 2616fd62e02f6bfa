// The projective textures the light map draws with, the light map itself (one
// 2048 x 2048 target whose four channels carry lights and shadows), its depth
// surface, and the GUI's minimap and window render targets. Made when the game
// is entered and after a device reset; released first every time.
#pragma once

#include "platform/gfx/device.h"
#include "render/texture_slot.h"

constexpr int PROJECTIVE_TEXTURE_COUNT = 7;
constexpr int LIGHT_MAP_SIZE = 2048;
constexpr int SMALL_TARGET_SIZE = 256;

struct ProjectiveTextures {
    CTextureSlot textures[PROJECTIVE_TEXTURE_COUNT];
    gfx::Texture* lightMap;
    gfx::Texture* smallTarget;  // 256 x 256
    gfx::Surface* lightMapDepth;
    gfx::Matrix textureMatrix;
};

class CEngineCore;

// The texture paths, by slot.
extern const char* const ProjectiveTexturePaths[PROJECTIVE_TEXTURE_COUNT];

void InitProjectiveTextures(CEngineCore* engine);
void ReleaseProjectiveTextures(CEngineCore* engine);
// Registers the release and re-make steps of the device reset and shutdown.
void RegisterProjectiveTextureDeviceSteps();

extern ProjectiveTextures g_projective;
