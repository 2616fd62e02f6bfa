/*
 * Passes the world's particles, sound cues and clearing requests to the callbacks in
 * g_worldOutputs; a request whose callback is null is dropped, not kept for later.
 */
#include "world/world_outputs.h"

WorldOutputs g_worldOutputs{};

void EmitWorldParticle(const ParticleDesc& particle) {
    if (g_worldOutputs.emitParticle) g_worldOutputs.emitParticle(particle);
}

void PlayWorldCue(const char* name, float x, float y, float z) {
    if (g_worldOutputs.playCue) g_worldOutputs.playCue(name, x, y, z);
}

void ClearWorldParticles() {
    if (g_worldOutputs.clearParticles) g_worldOutputs.clearParticles();
}

void ClearWorldSprites() {
    if (g_worldOutputs.clearSprites) g_worldOutputs.clearSprites();
}
