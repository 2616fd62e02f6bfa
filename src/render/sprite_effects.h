// 2D sprites through the engine's sprite batch, the ring of skid marks written
// into render group 0 each frame, and the animated-sprite slots.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"

class CEngineCore;

constexpr int SKID_MARK_COUNT = 2000;
constexpr int ANIMATED_SPRITE_COUNT = 20;
constexpr int ANIMATED_SPRITE_FIRST_FREE = 10;
constexpr int SKID_MARK_VERTICES = 12;
constexpr uint32_t SKID_MARK_COLOUR_BROWN = 0x44363805;
constexpr uint32_t SKID_MARK_COLOUR_DARK = 0x32000000;

struct SkidMark {
    uint8_t inUse;
    float p[4][3];  // inner and outer edge of the left strip, then of the right one
    int32_t link;   // the mark laid before, or -1
    int32_t surface;
};

struct AnimatedSprite {
    uint8_t inUse;
    int32_t frameCount;
    double frameInterval;  // milliseconds
    double lastFrameTime;  // milliseconds
    uint8_t loop;
    int32_t frame;
    float u, v;  // offsets into a 4 x 4 sheet
    float fade;  // 0..1
    int32_t kind;
    float position[3];
    float size;
    uint32_t colour;
    double startTime;
};

struct SpriteEffects {
    SkidMark skidMarks[SKID_MARK_COUNT];
    int32_t skidMarkPosition;
    AnimatedSprite sprites[ANIMATED_SPRITE_COUNT];
    int32_t liveSprites;  // slots 10..19 counted by the last UpdateSprites
};
extern SpriteEffects g_spriteEffects;

// While 1, every DrawSprite blends additively.
extern uint8_t AdditiveSpriteFlag;

// One textured rectangle in screen space, as one batch of its own. Null scale is
// (1, 1), null rotation centre (1, 1), null translation (0, 0), null source the
// whole texture.
void DrawSprite(CEngineCore* engine, const Vec2* scale, gfx::Texture* texture, const gfx::Rect* source,
                const Vec2* rotationCentre, float rotation, const Vec2* translation, uint32_t colour);

void ResetSpriteEffects(CEngineCore* engine);
// Lays a mark at a ground point; returns the index of the record written.
int AddSkidMark(int32_t link, float x, float y, float z, float headingDegrees, int32_t surface);
// Writes the strips of the marks in use into render group 0.
void FillSpriteEffectVB(CEngineCore* engine);

// Starts an animated sprite in the slot (0..9), or in the first free of 10..19
// with slot -1. The slot used, or -1 when none is free or the slot is invalid.
int AddSprite(int slot, const AnimatedSprite& sprite);
void UpdateSprites(CEngineCore* engine);
