// Drawing of the particle ring with the light shafts, headlight beams and tracers
// that share its batch. The scene's mesh pass calls RenderParticles once in each
// pass of the scene effect's technique "RenderParticle", with the 52-byte scene
// vertex format set.
#pragma once

#include <cstdint>

#include "platform/gfx/effect.h"

struct ParticlePool;

constexpr int PARTICLE_BATCH_FLUSH = 3000;  // more pending vertices than this are drawn at once
constexpr int PARTICLE_BATCH_ROOM = 39990;  // a particle is added only below this many pending vertices

// Adds the quads of the pool's visible particles whose kind belongs to the batch
// (kinds 2, 4 and 7, or kind 6 when `dust`), drawing as the batch fills. Returns
// the quads added.
int32_t AddParticleQuads(const ParticlePool& pool, bool dust, const float eye[3]);
// Draws shafts, beams, tracers and then the particles; returns the quads drawn,
// which the frame's diagnostics show.
int32_t RenderParticles(gfx::Effect* effect);
