// Effect files become effect objects here; the engine's raw shader slots and
// their release live here too.
#pragma once

#include "base/package_loaders.h"
#include "platform/gfx/effect.h"

class CEngineCore;

// Compiles one effect file on the engine's device into *effectOut. 1 when the
// effect was created; 0 otherwise, with the reason printed on the console.
int LoadEffectFromFile(const char* path, gfx::Effect** effectOut);

// What the package loader fills: one effect variable of the Part that owns it.
class CEffectFile : public CEffectTarget {
public:
    explicit CEffectFile(gfx::Effect** effect) : m_effect(effect) {}
    void CreateFromFile(const char* diskPath) override { LoadEffectFromFile(diskPath, m_effect); }

private:
    gfx::Effect** m_effect;
};

// The engine's shader slots: five rows of four, eight more, and one effect.
struct EngineShaderSlots {
    gfx::Resource* table[5][4];
    gfx::Resource* further[8];
    gfx::Effect* effect;
};
extern EngineShaderSlots g_engineShaders;

// Releases and empties every slot.
void DeleteAllShaders(CEngineCore* engine);
void LoadAllShaders(CEngineCore* engine);

#define ROBOT_EFFECT_PATH "data\\shaders\\robots.fx"
// Releases the scene, skinned-character, water and further effects and loads
// the scene and water effects again from their files.
void ReloadEffects(CEngineCore* engine);
