// Drawing of the world's decals and tyre tracks in the scene effect's technique
// "RenderDecals": the scene's mesh pass calls RenderDecals and then
// RenderTyreTracks once per pass, with the 52-byte scene vertex format set.
#pragma once

#include <cstdint>

#include "platform/gfx/effect.h"

class CTextureSlot;

constexpr int GANG_DECAL_FIRST_KIND = 4;
constexpr int GANG_DECAL_KINDS = 6;  // kinds 4 .. 9
// The vertices gathered for one draw of a kind's decals: the stored triangles
// of all 250 take 1,500; decals cut along the height grid take more, and a kind
// that fills the array is drawn in more than one call.
constexpr int DECAL_FITTED_VERTEX_LIMIT = 12000;
constexpr int TYRE_TRACK_VERTEX_LIMIT = 4200;
constexpr float TYRE_TRACK_HALF_WIDTH = 0.35f;

// Where the gang-symbol decals (kinds 4 .. 9) take their colour and texture. Off
// line, or while not connected, every one shows colour row 0 and symbol slot 0;
// connected, the server's bytes for the kind pick them.
struct GangDecalSource {
    const float (*colours)[4];  // the gang colour table
    int32_t colourCount;
    const CTextureSlot* symbols;  // the gang-symbol textures
    int32_t symbolCount;
    bool connected;
    uint8_t colourRow[GANG_DECAL_KINDS];
    uint8_t symbolSlot[GANG_DECAL_KINDS];
};
extern GangDecalSource g_gangDecalSource;

// The ARGB colour and symbol slot of a gang decal kind. A row or slot byte that
// names nothing in the tables falls back to 0 (logged once), so a peer's byte
// never indexes past them. Returns false when the source has no colour or no
// symbol to give.
bool GangDecalLook(const GangDecalSource& source, int32_t kind, uint32_t* colour, int32_t* symbolSlot);

// Draws the active decals kind by kind, one draw per kind that has any. A decal
// whose corners alone would not follow the ground under it (a bump or ridge
// between them) is cut along the height grid's cells so that every piece lies on
// the ground it covers. Returns the triangles drawn.
int32_t RenderDecals(gfx::Effect* effect);
// Draws a strip between every tyre-track point and the point that continued it,
// in one draw. Returns the strips drawn.
int32_t RenderTyreTracks(gfx::Effect* effect);
