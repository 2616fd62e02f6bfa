// The program's drawing device: creation with falling-back vertex processing,
// the card log, the resolution table, the fixed render state restored after
// every creation or reset, lost-device recovery and resolution changes.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/sprite.h"

constexpr int RESOLUTION_ROW_COUNT = 32;

struct ResolutionRow {
    int32_t width;
    int32_t height;
};

// Six default rows, then (0, 0); enumeration overwrites from row 0.
extern ResolutionRow g_resolutions[RESOLUTION_ROW_COUNT];

// Writes the qualifying modes (X8R8G8B8, exactly 60 Hz, at least 800 x 600) into
// the table from row 0, at most 32, logging each row; rows not reached keep their
// values. Returns the number written.
int BuildResolutionTable(const gfx::DisplayMode* modes, int count, ResolutionRow* table);

class CDirect3D {
public:
    CDirect3D();

    // Interface, card log, resolution table, display mode. 0 when the interface can't be made.
    int Create();
    void LogCardInfo();
    void EnumerateModes();
    // (Re)creates the device at the current resolution row, then PostReset. 0 on failure.
    int ChangeResolution();
    void SetProjection();
    // Releases every device resource of the program (shutdown).
    void Release();
    void Shutdown();
    // force 0: only when the device asks for a reset; 1: always.
    void ResetDevice(int force);
    void ApplyDisplaySettings();
    // Writes the back buffer as a 32-bit BMP to the game path. 0 (logged) on failure.
    int SaveBackBuffer(const char* path);
    // A texture font with its device objects; null (logged) when they can't be made.
    class CTextureFont* CreateFont(const char* faceName, int32_t height, uint32_t flags);
    // Re-makes the engine's small font ("Arial", 8 points).
    void RecreateSmallFont();
    // Destroys the small font. Both live with the fonts in render (font_creation.cpp):
    // the font object is a render type the device layer does not include.
    void ReleaseSmallFont();

    gfx::Device* m_device = nullptr;
    gfx::Caps m_caps{};
    gfx::Driver* m_d3d = nullptr;
    gfx::DisplayMode m_displayMode{};
    gfx::PresentParams m_presentParams{};
    int32_t m_vertexShaderLevel = 0;
    int32_t m_pixelShaderLevel = 0;
    gfx::StateBlock* m_stateBlock = nullptr;
    gfx::StateBlock* m_stateBlock2 = nullptr;
    gfx::SurfaceDesc m_backBufferDesc{};
    int32_t m_backBufferWidth = 0;
    int32_t m_backBufferHeight = 0;
    int32_t m_modeCount = 0;

    // The window the device draws into (an SDL_Window*, set by the window code)
    // and how to place it top-most at (0, 0) with a given size.
    void* m_window = nullptr;
    void (*m_placeWindow)(int width, int height) = nullptr;
};

// Back-buffer size, viewport, fixed render state, sprite, line, state blocks,
// projection, view and fog. 0 when a step failed (the rest is skipped).
int PostReset();
void SetDefaultFog();

extern CDirect3D g_direct3d;
// The 2D helpers every 2D drawing uses; re-made by PostReset.
extern gfx::Sprite* g_sprite;
extern gfx::Line* g_line;
// The engine's zoom flag: a 15-degree view instead of 60 while it is 1.
extern uint8_t g_zoom;
// The GUI's minimap (256 x 256) and window (2048 x 2048) render targets, made after a reset.
extern gfx::Texture* g_miniMapRenderTexture;
extern gfx::Texture* g_guiRenderTarget;
