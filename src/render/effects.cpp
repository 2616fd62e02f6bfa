/*
 * Turns effect files into device effects, and frees or reloads the ones that other modules hold.
 * LoadEffectFromFile reads the text, compiles it and writes the caller's pointer only on success.
 * ReloadEffects relies on that: it empties the slots first, so a failed load leaves a null slot
 * and not a pointer to a released effect.
 */
#include "render/effects.h"

#include <cstdio>
#include <string>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "devices/graphics_device.h"
#include "platform/os/paths.h"
#include "render/environment_map.h"
#include "render/hdr.h"
#include "render/robot_models_gpu.h"
#include "render/robot_render.h"
#include "render/scene_services.h"

EngineShaderSlots g_engineShaders;

namespace {

// The whole file, found through the game's path resolver.
bool ReadEffectText(const char* path, std::string* text) {
    FILE* f = os::OpenFile(path, "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so a
    // half-read file isn't compiled.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

template <class T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

// An effect already in *effectOut is overwritten, not released, so the caller has to release it
// first. On failure *effectOut keeps what it held.
int LoadEffectFromFile(const char* path, gfx::Effect** effectOut) {
    if (!path || !effectOut) return 0;
    std::string text;
    char* errors = nullptr;
    gfx::Effect* effect = nullptr;
    gfx::Device* device = g_direct3d.m_device;
    if (device && ReadEffectText(path, &text) &&
        !gfx::Failed(device->CreateEffect(text.data(), text.size(), path, &effect, &errors)) && effect) {
        *effectOut = effect;
        WriteLog("CGameEngine::[Loaded '%s' FX file]", path);
        return 1;
    }
    ConsolePrint(&g_engineCore.m_console, "CGameEngine::[ERROR! Failed to load '%s' FX file!]", path);
    // A failure before compiling, such as a file that can't be read, leaves errors null and has no
    // second message.
    if (errors) {
        ConsolePrint(&g_engineCore.m_console, "CGameEngine::[ERRORS! '%s']", errors);
        gfx::FreeEffectErrors(errors);
    }
    return 0;
}

void DeleteAllShaders(CEngineCore* engine) {
    WriteLog("CGameEngine::[Deleting all shaders...]");
    // Emptying each slot lets this run twice without releasing anything a second time.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 5; ++row) ReleaseAndClear(g_engineShaders.table[row][column]);
    for (gfx::Resource*& p : g_engineShaders.further) ReleaseAndClear(p);
    WriteLog("CGameEngine::[Deleting all effects...]");
    ReleaseAndClear(g_engineShaders.effect);
}

void ReloadEffects(CEngineCore* engine) {
    // The skinned-character effect is made again with the next HDR surfaces;
    // the drawing skips what is missing until then.
    ReleaseAndClear(g_hdr.effect);
    ReleaseAndClear(g_hdr.secondEffect);
    ReleaseAndClear(g_environmentMap.waterEffect);
    ReleaseAndClear(g_engineShaders.effect);
    CEffectFile hdr(&g_hdr.effect);
    CPackage::LoadEffect(HDR_EFFECT_PATH, &engine->m_package[0], &hdr);
    UseSceneEffectForMinimap();  // the minimap draws with the scene effect: never the released one
    CEffectFile water(&g_environmentMap.waterEffect);
    CPackage::LoadEffect(WATER_EFFECT_PATH, &engine->m_package[0], &water);
    LoadRobotEffect();  // robots, terrain, roads, soldiers, ragdolls and vegetation
    ForgetMaterialTextures();
}

void LoadAllShaders(CEngineCore* engine) { WriteLog("CGameEngine::[Loading all shaders...]"); }
