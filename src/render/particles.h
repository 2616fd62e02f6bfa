// The particle ring that smoke, blood, dust and flashes are written into, its
// per-frame update, and the imposters of distant objects. The ring holds 50,000
// particles; an emission overwrites the slot at the write index, live or not.
#pragma once

#include <cstdint>

#include "world/world_outputs.h"  // ParticleDesc and the particle kinds

constexpr int PARTICLE_POOL_SIZE = 50000;

struct Particle {
    uint8_t inUse;
    uint8_t visible;
    uint8_t kind;
    float life;  // 1 at emission; the particle dies at 0 or below
    float decay;
    float colour[3];
    float alpha;
    float position[3];  // world position, or the offset from `follow`
    float velocity[3];
    float extra[3];
    float rotation;
    float size;
    const float* follow;
    const uint8_t* followAlive;
    uint8_t flags[3];  // the third: alpha follows life
};

struct ParticlePool {
    Particle particles[PARTICLE_POOL_SIZE];
    int32_t write;      // the next slot to write, 0 .. 49,999
    int32_t liveCount;  // particles in use after the last update
};
extern ParticlePool g_particlePool;

// Writes the particle into the slot at the write index and advances it; nothing
// happens before start-up has begun.
void EmitParticle(const ParticleDesc& particle);
void EmitParticle(ParticlePool* pool, const ParticleDesc& particle);
// Frees every slot and sets the write index to 0.
void ResetParticles();
void ResetParticles(ParticlePool* pool);
// Moves, ages, grows and spins every live particle by one step of `step` frames
// (1.0 at 30 frames a second) and retires those whose life is spent.
void UpdateParticles(ParticlePool* pool, float step);
// Where a particle is now: its position, or its offset from the followed point.
void ParticleWorldPosition(const Particle& particle, float out[3]);

// Gives the city its smoke emitter (the smoke points' puffs).
void LinkCityToParticles();
