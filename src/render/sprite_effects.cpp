/*
 * Draws single images through the sprite batch, lays skid marks and steps animated sprites, with
 * marks and sprites held in g_spriteEffects. AddSkidMark stores only the four corner points of a
 * mark; FillSpriteEffectVB later turns the stored marks into triangles, joining each to the mark
 * named by its link. That link is therefore an index returned by an earlier AddSkidMark. AddSprite
 * starts a slot and UpdateSprites advances slots 10 to 19 by engine time.
 */
#include "render/sprite_effects.h"

#include <cstring>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/geometry.h"
#include "devices/graphics_device.h"
#include "render/render_groups.h"

SpriteEffects g_spriteEffects{};
uint8_t AdditiveSpriteFlag = 0;

namespace {

constexpr float kSkidMarkHeight = 0.1f;
// The points lie on one line across the track: two strips, each 0.22 wide, with no length. The
// length comes from joining a mark to the one before.
constexpr float kSkidMarkPoints[4][3] = {
    {-0.7f, 0.03f, 0.0f}, {-0.92f, 0.03f, 0.0f}, {0.7f, 0.03f, 0.0f}, {0.92f, 0.03f, 0.0f}};

void SetVertex(RenderGroupVertex* v, const float p[3], uint32_t colour) {
    *v = RenderGroupVertex{};
    v->x = p[0];
    v->y = p[1];
    v->z = p[2];
    v->ny = 1.0f;
    v->colour = colour;
}

// The two strips that join a mark to the one laid before it: 12 vertices.
void WriteSkidStrips(RenderGroupVertex* out, const SkidMark& mark, const SkidMark& previous) {
    uint32_t colour = mark.surface == 1 ? SKID_MARK_COLOUR_BROWN : SKID_MARK_COLOUR_DARK;
    // Each strip is two triangles that share the diagonal from the previous mark's first edge to
    // this mark's second edge.
    const float* corners[SKID_MARK_VERTICES] = {
        mark.p[0], mark.p[1], previous.p[0], previous.p[0], previous.p[1], mark.p[1],
        mark.p[2], mark.p[3], previous.p[2], previous.p[2], previous.p[3], mark.p[3],
    };
    for (int i = 0; i < SKID_MARK_VERTICES; i++) SetVertex(&out[i], corners[i], colour);
}

}  // namespace

void DrawSprite(CEngineCore* engine, const gfx::Vec2* scale, gfx::Texture* texture, const gfx::Rect* source,
                const gfx::Vec2* rotationCentre, float rotation, const gfx::Vec2* translation, uint32_t colour) {
    gfx::Sprite* sprite = g_sprite;
    gfx::Device* device = g_direct3d.m_device;
    if (!sprite || !device) return;
    const gfx::Vec2 unit{1.0f, 1.0f}, origin{0.0f, 0.0f};
    // Every image blends by its alpha over what is drawn already (the HUD's
    // surface over the scene, a translucent backdrop over the screen).
    sprite->Begin(gfx::kSpriteAlphaBlend);
    // Must follow Begin, which sets up alpha blending of its own and would replace these states.
    if (AdditiveSpriteFlag) {
        device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendOne);
        device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendOne);
    }
    gfx::Matrix transform =
        gfx::MatrixTransformation2D(nullptr, 0.0f, scale ? scale : &unit, rotationCentre ? rotationCentre : &unit,
                                    rotation, translation ? translation : &origin);
    sprite->SetTransform(transform);
    sprite->Draw(texture, source, nullptr, nullptr, colour);
    // Draws the queued image now, while the additive states still hold; the states are put back
    // right after.
    sprite->Flush();
    if (AdditiveSpriteFlag) {
        device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
        device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    }
    sprite->End();
}

void ResetSpriteEffects(CEngineCore* engine) {
    // Only the flags are cleared. The ring position stays, so the next mark goes on from there.
    for (AnimatedSprite& sprite : g_spriteEffects.sprites) sprite.inUse = 0;
    for (SkidMark& mark : g_spriteEffects.skidMarks) mark.inUse = 0;
}

int AddSkidMark(int32_t link, float x, float y, float z, float headingDegrees, int32_t surface) {
    int index = g_spriteEffects.skidMarkPosition;
    if (index < 0 || index >= SKID_MARK_COUNT) index = 0;
    SkidMark& mark = g_spriteEffects.skidMarks[index];
    mark.inUse = 1;
    // Any link outside the ring is stored as -1, a mark with no predecessor.
    mark.link = (link >= -1 && link < SKID_MARK_COUNT) ? link : -1;
    mark.surface = surface;
    Matrix4x4 rotation;
    MatrixIdentity(&rotation);
    Vec3 angles{0.0f, -DegreesToRadians(headingDegrees + 90.0f), 0.0f};
    MatrixRotationEuler(&rotation, &angles);
    // The points are turned about the origin before x and z are added, so the mark turns about its
    // own centre.
    for (int i = 0; i < 4; i++) {
        Vec4 point{kSkidMarkPoints[i][0], kSkidMarkPoints[i][1], kSkidMarkPoints[i][2], 1.0f};
        TransformVector4(&rotation, &point);
        mark.p[i][0] = point.x + x;
        mark.p[i][1] = point.y + kSkidMarkHeight;
        mark.p[i][2] = point.z + z;
    }
    // Every record of the ring is used before the oldest is overwritten.
    g_spriteEffects.skidMarkPosition = (index + 1) % SKID_MARK_COUNT;
    return index;
}

void FillSpriteEffectVB(CEngineCore* engine) {
    // Slots 0 to 9 last only until the next fill, even with skid marks switched off, so their
    // owners must add them again.
    for (int i = 0; i < ANIMATED_SPRITE_FIRST_FREE; i++) g_spriteEffects.sprites[i].inUse = 0;
    if (int(ConsoleVariables[GV_SKIDMARKS].value) == 0) return;
    if (g_renderGroupCount < 1) return;
    RenderGroup* group = &g_renderGroupTable[RENDER_GROUP_REFERENCE];
    // Group 0 is not emptied by the frame update: the strips of the last pass are
    // replaced, and what the rubble routine left below them is kept.
    if (group->savedCount >= 0 && group->savedCount <= group->vertexCount) group->vertexCount = group->savedCount;
    int32_t room = 0;
    RenderGroupVertex* out = LockRenderGroup(group, &room);
    if (!out) return;
    int32_t written = 0;
    for (const SkidMark& mark : g_spriteEffects.skidMarks) {
        // The total stays strictly below the limit. With a limit of 100 and an empty group, eight
        // marks (96 vertices) fit and the rest are skipped, though they stay in the ring.
        if (!mark.inUse || group->vertexCount + written + SKID_MARK_VERTICES >= group->vertexLimit) continue;
        // A mark without a predecessor is joined to itself, which gives triangles of no area, so
        // nothing shows until another mark links to it.
        const SkidMark& previous =
            (mark.link >= 0 && mark.link < SKID_MARK_COUNT) ? g_spriteEffects.skidMarks[mark.link] : mark;
        WriteSkidStrips(out + written, mark, previous);
        written += SKID_MARK_VERTICES;
    }
    UnlockRenderGroup(group, written);
}

int AddSprite(int slot, const AnimatedSprite& sprite) {
    // Only -1 searches for a free slot; a slot named by the caller is overwritten even if it is in
    // use.
    if (slot == -1) {
        slot = ANIMATED_SPRITE_FIRST_FREE;
        while (slot < ANIMATED_SPRITE_COUNT && g_spriteEffects.sprites[slot].inUse) slot++;
        if (slot >= ANIMATED_SPRITE_COUNT) {
            ConsolePrint(&g_engineCore.m_console, "WARNING: Sprite overflow!");
            return -1;
        }
    } else if (slot < 0 || slot >= ANIMATED_SPRITE_COUNT) {
        ConsolePrint(&g_engineCore.m_console, "WARNING: Sprite slot %d does not exist!", slot);
        return -1;
    }
    AnimatedSprite& s = g_spriteEffects.sprites[slot];
    s = sprite;
    // These fields are set after the copy, so the caller's values for them have no effect.
    s.inUse = 1;
    s.frame = 0;
    s.startTime = GetEngineTime(&g_engineCore);
    s.lastFrameTime = s.startTime;
    return slot;
}

void UpdateSprites(CEngineCore* engine) {
    double now = GetEngineTime(engine);
    // Counted afresh on each call; a sprite that ends during this call is still included.
    g_spriteEffects.liveSprites = 0;
    for (int i = ANIMATED_SPRITE_FIRST_FREE; i < ANIMATED_SPRITE_COUNT; i++) {
        AnimatedSprite& s = g_spriteEffects.sprites[i];
        if (!s.inUse) continue;
        g_spriteEffects.liveSprites++;
        if (s.kind == 2) {
            // The fade drops per call, not by time: from 1.0 it takes 26 calls to free the slot.
            s.fade -= 10.0f / 255.0f;
            if (s.fade <= 0.0f) {
                s.inUse = 0;
                continue;
            }
        }
        // Until the interval has passed, the sprite keeps its u and v; after AddSprite those are
        // the caller's.
        if (now - s.lastFrameTime < s.frameInterval) continue;
        // Frames run along the rows of the sheet: frame 6 gives u 0.5 and v 0.25.
        s.u = float(s.frame % 4) * 0.25f;
        s.v = float(s.frame / 4) * 0.25f;
        s.lastFrameTime = now;
        if (s.frame >= s.frameCount) {
            s.frame = 0;
            // Unless loop is 1, the sprite ends here and AddSprite can hand out its slot again.
            if (s.loop != 1) s.inUse = 0;
        }
        s.frame++;
    }
}
