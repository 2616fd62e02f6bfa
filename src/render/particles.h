// The particle ring that smoke, blood, dust and flashes are written into, its
// per-frame update, and the imposters of distant objects. The ring holds 50,000
// particles; an emission overwrites the slot at the write index, live or not.
#pragma once

#include <cstdint>

constexpr int PARTICLE_POOL_SIZE = 50000;

// Kinds the game emits; kinds 2, 4, 6 and 7 are drawn, the others only age.
constexpr uint8_t PARTICLE_KIND_SMOKE = 2;
constexpr uint8_t PARTICLE_KIND_FLASH = 4;
constexpr uint8_t PARTICLE_KIND_BLOOD = 5;
constexpr uint8_t PARTICLE_KIND_DUST = 6;
constexpr uint8_t PARTICLE_KIND_TRAIL = 7;

struct ParticleDesc {
    float position[3];  // with `follow`: the offset from the followed point
    float colour[4];
    float velocity[3];
    float acceleration[3];  // kept with the particle
    float fade;             // life lost per frame step
    int32_t kind;           // 0 .. 255
    float size;
    const float* follow;  // a point the particle moves with, or null
    // The followed object's in-use byte, or null: once it reads 0 the particle
    // lets go and stays where it was last drawn.
    const uint8_t* followAlive;
};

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
