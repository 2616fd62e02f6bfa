#include "render/decal_render.h"

#include <cmath>

#include "base/log.h"
#include "devices/graphics_device.h"
#include "render/light_shafts_render.h"
#include "render/projective_textures.h"
#include "render/render_group_vertex.h"
#include "render/texture_slot.h"
#include "world/game_world.h"

GangDecalSource g_gangDecalSource{};

namespace {

constexpr int TREAD_TEXTURE = 6;  // of the projective set
constexpr uint32_t WHITE = 0xFFFFFFFFu;

RenderGroupVertex DecalVertices[DECAL_VERTEX_LIMIT];
RenderGroupVertex TrackVertices[TYRE_TRACK_VERTEX_LIMIT];

uint32_t Channel(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

gfx::BaseTexture* TextureOf(const CTextureSlot* slot) { return slot ? slot->Get() : nullptr; }

// The texture and colour of a decal kind; false when there is nothing to draw it with.
bool KindLook(int32_t kind, gfx::BaseTexture** texture, uint32_t* colour) {
    *colour = WHITE;
    switch (kind) {
        case 0:
            *texture = TextureOf(g_effectDrawTextures.bulletHole);
            return true;
        case 1:
        case 3:
            *texture = TextureOf(g_effectDrawTextures.scorch);
            return true;
        case 2:
            *texture = TextureOf(g_effectDrawTextures.blood);
            return true;
        default:
            break;
    }
    int32_t slot = 0;
    if (!GangDecalLook(g_gangDecalSource, kind, colour, &slot)) return false;
    *texture = g_gangDecalSource.symbols[slot].Get();
    return true;
}

RenderGroupVertex Vertex(const float position[3], const float normal[3], uint32_t colour, float u, float v) {
    RenderGroupVertex out{};
    out.x = position[0];
    out.y = position[1];
    out.z = position[2];
    out.nx = normal[0];
    out.ny = normal[1];
    out.nz = normal[2];
    out.colour = colour;
    out.u0 = out.u1 = out.u2 = u;
    out.v0 = out.v1 = out.v2 = v;
    return out;
}

}  // namespace

bool GangDecalLook(const GangDecalSource& source, int32_t kind, uint32_t* colour, int32_t* symbolSlot) {
    const int32_t k = kind - GANG_DECAL_FIRST_KIND;
    if (k < 0 || k >= GANG_DECAL_KINDS || !source.colours || source.colourCount < 1 || !source.symbols ||
        source.symbolCount < 1)
        return false;
    int32_t row = source.connected ? source.colourRow[k] : 0;
    int32_t slot = source.connected ? source.symbolSlot[k] : 0;
    if (row >= source.colourCount || slot >= source.symbolCount) {
        static bool told = false;
        if (!told) {
            told = true;
            WriteLog(
                "CGameEngine::[Gang decal %d names colour row %d / symbol slot %d, outside the tables: row 0 / "
                "slot 0 drawn]",
                kind, row, slot);
        }
        if (row >= source.colourCount) row = 0;
        if (slot >= source.symbolCount) slot = 0;
    }
    const float* c = source.colours[row];
    *colour = (Channel(c[3]) << 24) | (Channel(c[0]) << 16) | (Channel(c[1]) << 8) | Channel(c[2]);
    *symbolSlot = slot;
    return true;
}

int32_t RenderDecals(gfx::Effect* effect) {
    gfx::Device* device = g_direct3d.m_device;
    if (!effect || !device) return 0;
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    int32_t drawn = 0;
    for (int32_t kind = 0; kind < DECAL_KIND_COUNT; ++kind) {
        int count = 0;
        uint32_t colour = WHITE;
        gfx::BaseTexture* texture = nullptr;
        if (!KindLook(kind, &texture, &colour)) continue;
        for (const Decal& d : g_world.m_decals) {
            if (d.active != 1 || d.triangleCount < 1 || d.triangles[0].kind != kind) continue;
            const int triangles = d.triangleCount < DECAL_CORNER_LIMIT ? d.triangleCount : DECAL_CORNER_LIMIT;
            for (int t = 0; t < triangles; ++t) {
                for (int c = 0; c < 3; ++c) {
                    const uint16_t corner = d.triangles[t].corners[c];
                    if (corner >= DECAL_CORNER_LIMIT || count >= DECAL_VERTEX_LIMIT) continue;
                    DecalVertices[count++] =
                        Vertex(d.positions[corner], d.normal, colour, d.texCoords[corner][0], d.texCoords[corner][1]);
                }
            }
        }
        count -= count % 3;
        if (count < 3) continue;
        effect->SetTexture("decalMapTexture", texture);
        effect->CommitChanges();
        device->DrawPrimitiveUP(gfx::Primitive::TriangleList, count / 3, DecalVertices, sizeof(RenderGroupVertex));
        drawn += count / 3;
    }
    return drawn;
}

int32_t RenderTyreTracks(gfx::Effect* effect) {
    gfx::Device* device = g_direct3d.m_device;
    if (!effect || !device) return 0;
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    static const float up[3] = {0.0f, 1.0f, 0.0f};
    int count = 0;
    int32_t strips = 0;
    for (const TyreTrackPoint& t : g_world.m_tyreTracks) {
        const TyreTrackPoint* n = t.next;
        if (!n) continue;
        float d[3] = {t.x - n->x, t.y - n->y, t.z - n->z};
        // The side is the horizontal normal of the step; a step with no length
        // across the ground has none and draws nothing.
        float s[3] = {-d[2], 0.0f, d[0]};
        const float across = std::sqrt(s[0] * s[0] + s[2] * s[2]);
        if (!(across > 0.0f)) continue;
        for (float& c : s) c *= TYRE_TRACK_HALF_WIDTH / across;
        const float nm[3] = {n->x - s[0], n->y, n->z - s[2]}, np[3] = {n->x + s[0], n->y, n->z + s[2]};
        const float tm[3] = {t.x - s[0], t.y, t.z - s[2]}, tp[3] = {t.x + s[0], t.y, t.z + s[2]};
        RenderGroupVertex* v = &TrackVertices[count];
        v[0] = Vertex(nm, up, WHITE, 0.0f, 0.0f);
        v[1] = Vertex(np, up, WHITE, 1.0f, 0.0f);
        v[2] = Vertex(tm, up, WHITE, 1.0f, 1.0f);
        v[3] = Vertex(np, up, WHITE, 1.0f, 0.0f);
        v[4] = Vertex(tm, up, WHITE, 1.0f, 1.0f);
        v[5] = Vertex(tp, up, WHITE, 0.0f, 1.0f);
        count += 6;
        ++strips;
    }
    if (strips == 0) return 0;
    effect->SetTexture("decalMapTexture", g_projective.textures[TREAD_TEXTURE].Get());
    effect->CommitChanges();
    device->DrawPrimitiveUP(gfx::Primitive::TriangleList, count / 3, TrackVertices, sizeof(RenderGroupVertex));
    return strips;
}
