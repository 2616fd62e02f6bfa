#include "render/decal_render.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "city/height_grid.h"
#include "city/terrain.h"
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

RenderGroupVertex DecalVertices[DECAL_FITTED_VERTEX_LIMIT];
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

// Fitting a decal to the height grid. The grid's ground is flat within each
// half of a cell: cells are 8 units wide and each is halved along x + z, so the
// ground only bends along the lines x = 8i - 2052, z = 8j - 2052 and
// x + z = 8k - 4096. A decal's stored triangles are cut along every such line
// they cross; each piece then lies on one flat half cell and follows the ground
// exactly, where the stored corners alone would let a bump or ridge between them
// poke through the decal.
constexpr float GRID_DIAGONAL_ORIGIN = 2.0f * HEIGHT_GRID_ORIGIN + HEIGHT_GRID_SPACING;
constexpr int FIT_PIECE_CORNERS = 12;
constexpr int FIT_PIECE_LIMIT = 512;
constexpr int FIT_LINE_LIMIT = 8;              // a decal crossing more grid lines per axis is drawn as stored
constexpr float FIT_HEIGHT_TOLERANCE = 0.01f;  // closer than this, the stored corners already follow the ground

struct FitPoint {
    float x, z, u, v;
    float stored;  // the height of the stored triangle here
};
struct FitPiece {
    int count;
    FitPoint p[FIT_PIECE_CORNERS];
};

FitPiece Pieces[FIT_PIECE_LIMIT];
FitPiece Split[FIT_PIECE_LIMIT];

FitPoint Between(const FitPoint& a, const FitPoint& b, float t) {
    return FitPoint{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
                    a.stored + (b.stored - a.stored) * t};
}

bool Push(FitPiece* piece, const FitPoint& p) {
    if (piece->count >= FIT_PIECE_CORNERS) return false;
    piece->p[piece->count++] = p;
    return true;
}

// Cuts a convex piece along a*x + b*z = c into its parts below and above the
// line; a part with under three corners is empty. False when a part would
// outgrow its corner array.
bool CutPiece(const FitPiece& in, float a, float b, float c, FitPiece* low, FitPiece* high) {
    low->count = high->count = 0;
    for (int k = 0; k < in.count; ++k) {
        const FitPoint& p = in.p[k];
        const FitPoint& q = in.p[(k + 1) % in.count];
        const float sp = a * p.x + b * p.z - c, sq = a * q.x + b * q.z - c;
        if (sp <= 0.0f && !Push(low, p)) return false;
        if (sp >= 0.0f && !Push(high, p)) return false;
        if ((sp < 0.0f && sq > 0.0f) || (sp > 0.0f && sq < 0.0f)) {
            const FitPoint m = Between(p, q, sp / (sp - sq));
            if (!Push(low, m) || !Push(high, m)) return false;
        }
    }
    if (low->count < 3) low->count = 0;
    if (high->count < 3) high->count = 0;
    return true;
}

// Cuts every piece along the family of lines a*x + b*z = origin + spacing * n
// that pass strictly inside [lo, hi]. False when there are too many lines or
// pieces.
bool CutAlong(int* pieceCount, float a, float b, float origin, float lo, float hi) {
    const double below = std::floor((static_cast<double>(lo) - origin) / HEIGHT_GRID_SPACING);
    const double above = std::ceil((static_cast<double>(hi) - origin) / HEIGHT_GRID_SPACING);
    // Far off the map or across too many lines: not cut.
    if (!(std::fabs(below) < 1e6 && std::fabs(above) < 1e6 && above - below <= 2.0 * FIT_LINE_LIMIT + 1.0))
        return false;
    const int first = static_cast<int>(below) + 1;
    const int last = static_cast<int>(above) - 1;
    for (int n = first; n <= last; ++n) {
        const float c = origin + HEIGHT_GRID_SPACING * static_cast<float>(n);
        int out = 0;
        for (int k = 0; k < *pieceCount; ++k) {
            if (out + 2 > FIT_PIECE_LIMIT) return false;
            FitPiece* low = &Split[out];
            FitPiece* high = &Split[out + 1];
            if (!CutPiece(Pieces[k], a, b, c, low, high)) return false;
            if (low->count == 0) {
                *low = *high;
                high->count = 0;
            }
            out += (low->count > 0) + (high->count > 0);
        }
        for (int k = 0; k < out; ++k) Pieces[k] = Split[k];
        *pieceCount = out;
    }
    return true;
}

// Cuts a decal's stored triangles along the grid lines they cross into Pieces.
// Returns the number of pieces, or -1 when the decal is too large to fit.
int CutDecal(const Decal& d, int triangles) {
    int count = 0;
    for (int t = 0; t < triangles; ++t) {
        if (count >= FIT_PIECE_LIMIT) return -1;
        FitPiece& piece = Pieces[count];
        piece.count = 3;
        for (int c = 0; c < 3; ++c) {
            const uint16_t corner = d.triangles[t].corners[c];
            if (corner >= DECAL_CORNER_LIMIT) return -1;
            const float* at = d.positions[corner];
            piece.p[c] = FitPoint{at[0], at[2], d.texCoords[corner][0], d.texCoords[corner][1], at[1]};
        }
        ++count;
    }
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int k = 0; k < count; ++k) {
        for (int c = 0; c < 3; ++c) {
            const float along[3] = {Pieces[k].p[c].x, Pieces[k].p[c].z, Pieces[k].p[c].x + Pieces[k].p[c].z};
            for (int f = 0; f < 3; ++f) {
                if (!std::isfinite(along[f])) return -1;
                lo[f] = std::min(lo[f], along[f]);
                hi[f] = std::max(hi[f], along[f]);
            }
        }
    }
    if (!CutAlong(&count, 1.0f, 0.0f, HEIGHT_GRID_ORIGIN, lo[0], hi[0]) ||
        !CutAlong(&count, 0.0f, 1.0f, HEIGHT_GRID_ORIGIN, lo[1], hi[1]) ||
        !CutAlong(&count, 1.0f, 1.0f, GRID_DIAGONAL_ORIGIN, lo[2], hi[2]))
        return -1;
    return count;
}

// The ground plane under a piece, taken at its middle (well inside one flat
// half cell), as the height at its corners plus the decal's lift.
void PieceHeights(const FitPiece& piece, float* heights) {
    float cx = 0.0f, cz = 0.0f;
    for (int k = 0; k < piece.count; ++k) cx += piece.p[k].x, cz += piece.p[k].z;
    cx /= static_cast<float>(piece.count);
    cz /= static_cast<float>(piece.count);
    Vec3 n{0.0f, 1.0f, 0.0f};
    const float h = GetTerrainHeight(cx, cz, &n);
    for (int k = 0; k < piece.count; ++k) {
        const float slope = n.y > 0.0f ? (n.x * (piece.p[k].x - cx) + n.z * (piece.p[k].z - cz)) / n.y : 0.0f;
        heights[k] = h - slope + DECAL_LIFT;
    }
}

// The triangles of one kind gathered for drawing.
struct DecalBatch {
    gfx::Effect* effect;
    gfx::Device* device;
    gfx::BaseTexture* texture;
    uint32_t colour;
    int count;      // vertices gathered
    int32_t drawn;  // triangles drawn so far
};

// Draws the gathered triangles in one call and empties the array.
void Flush(DecalBatch* batch) {
    const int triangles = batch->count / 3;
    batch->count = 0;
    if (triangles < 1) return;
    batch->effect->SetTexture("decalMapTexture", batch->texture);
    batch->effect->CommitChanges();
    batch->device->DrawPrimitiveUP(gfx::Primitive::TriangleList, triangles, DecalVertices, sizeof(RenderGroupVertex));
    batch->drawn += triangles;
}

// Adds a decal's stored triangles, as its corners stand.
void AddStored(const Decal& d, int triangles, DecalBatch* batch) {
    if (batch->count + 3 * triangles > DECAL_FITTED_VERTEX_LIMIT) Flush(batch);
    for (int t = 0; t < triangles; ++t) {
        const uint16_t* corners = d.triangles[t].corners;
        if (corners[0] >= DECAL_CORNER_LIMIT || corners[1] >= DECAL_CORNER_LIMIT || corners[2] >= DECAL_CORNER_LIMIT)
            continue;
        for (int c = 0; c < 3; ++c) {
            const uint16_t corner = corners[c];
            DecalVertices[batch->count++] =
                Vertex(d.positions[corner], d.normal, batch->colour, d.texCoords[corner][0], d.texCoords[corner][1]);
        }
    }
}

// Adds a decal cut along the grid, each piece on the ground it covers. Where
// the stored corners already follow the ground everywhere (flat or evenly
// sloped ground under the decal) nothing is added and false is returned, as
// it is for a decal too large to cut; the stored triangles are drawn then.
bool AddFitted(const Decal& d, int triangles, DecalBatch* batch) {
    const int pieces = CutDecal(d, triangles);
    if (pieces < 0) return false;
    static float heights[FIT_PIECE_LIMIT][FIT_PIECE_CORNERS];
    bool follows = true;
    int vertices = 0;
    for (int k = 0; k < pieces; ++k) {
        PieceHeights(Pieces[k], heights[k]);
        for (int c = 0; c < Pieces[k].count; ++c) {
            if (!(std::fabs(heights[k][c] - Pieces[k].p[c].stored) <= FIT_HEIGHT_TOLERANCE)) follows = false;
        }
        vertices += 3 * (Pieces[k].count - 2);
    }
    if (follows || vertices > DECAL_FITTED_VERTEX_LIMIT) return false;
    if (batch->count + vertices > DECAL_FITTED_VERTEX_LIMIT) Flush(batch);
    for (int k = 0; k < pieces; ++k) {
        const FitPiece& piece = Pieces[k];
        for (int c = 1; c + 1 < piece.count; ++c) {
            for (int corner : {0, c, c + 1}) {
                const FitPoint& p = piece.p[corner];
                const float at[3] = {p.x, heights[k][corner], p.z};
                DecalVertices[batch->count++] = Vertex(at, d.normal, batch->colour, p.u, p.v);
            }
        }
    }
    return true;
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
    // Decals and tracks are seen from above whichever way their triangles wind.
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
    int32_t drawn = 0;
    for (int32_t kind = 0; kind < DECAL_KIND_COUNT; ++kind) {
        DecalBatch batch{effect, device, nullptr, WHITE, 0, 0};
        if (!KindLook(kind, &batch.texture, &batch.colour)) continue;
        for (const Decal& d : g_world.m_decals) {
            if (d.active != 1 || d.triangleCount < 1 || d.triangles[0].kind != kind) continue;
            const int triangles = d.triangleCount < DECAL_CORNER_LIMIT ? d.triangleCount : DECAL_CORNER_LIMIT;
            if (!AddFitted(d, triangles, &batch)) AddStored(d, triangles, &batch);
        }
        Flush(&batch);
        drawn += batch.drawn;
    }
    return drawn;
}

int32_t RenderTyreTracks(gfx::Effect* effect) {
    gfx::Device* device = g_direct3d.m_device;
    if (!effect || !device) return 0;
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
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
