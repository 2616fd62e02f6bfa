/*
 * Keeps the particle ring: emission fills the slot at the write index, and the update moves, ages
 * and retires the slots in use. There is no search for a free slot, so once the ring has gone
 * round, new particles replace those written longest ago. A particle may follow an outside point
 * through a raw pointer; its position is then an offset, until the update sees the alive flag at 0
 * and turns it into a world position. The city reaches emission through the function pointer set
 * by LinkCityToParticles.
 */
#include "render/particles.h"

#include "base/engine_core.h"
#include "base/log.h"
#include "base/random_seed.h"
#include "city/city_links.h"

ParticlePool g_particlePool{};

namespace {

// Velocities are in 1/400 world units per frame step.
constexpr double VELOCITY_DIVISOR = 400.0000059604645;
// An exclusive bound: an update adds at most 34 to the rotation, whatever the step length.
constexpr int32_t SPIN_RANGE = 35;

// Growth of the kinds that swell as they age, per frame step.
constexpr float SMOKE_GROWTH = 2.0f;
constexpr float DUST_GROWTH = 0.6f;
constexpr float TRAIL_GROWTH = 0.075f;

// Dust fades in as it ages: alpha 0.05 - 0.1 x life, never below 0.
constexpr float DUST_ALPHA_BASE = 0.05f;
constexpr float DUST_ALPHA_PER_LIFE = 0.1f;

// A smoke point's puff: a slow, swelling grey cloud of about three seconds.
constexpr float CITY_SMOKE_FADE = 0.01f;

void EmitCitySmoke(const float position[3], const float colour[4], float size) {
    ParticleDesc s{};
    for (int k = 0; k < 3; ++k) s.position[k] = position[k];
    for (int k = 0; k < 4; ++k) s.colour[k] = colour[k];
    // At 0.01 per step, life runs from 1 to 0 in about 100 steps, and the puff grows by about 200
    // units meanwhile.
    s.fade = CITY_SMOKE_FADE;
    s.kind = PARTICLE_KIND_SMOKE;
    s.size = size;
    EmitParticle(s);
}

// The world position must be worked out before `follow` is cleared, since it is the offset plus
// the followed point. That point must therefore still be readable when its alive flag has dropped
// to 0.
void Detach(Particle& p) {
    float at[3];
    ParticleWorldPosition(p, at);
    for (int k = 0; k < 3; ++k) p.position[k] = at[k];
    p.follow = nullptr;
    p.followAlive = nullptr;
}

}  // namespace

void ParticleWorldPosition(const Particle& p, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = p.position[k] + (p.follow ? p.follow[k] : 0.0f);
}

void EmitParticle(ParticlePool* pool, const ParticleDesc& s) {
    if (!g_engineCore.m_logging) return;
    if (pool->write < 0 || pool->write >= PARTICLE_POOL_SIZE) pool->write = 0;
    Particle& p = pool->particles[pool->write];
    for (int k = 0; k < 3; ++k) {
        p.position[k] = s.position[k];
        p.colour[k] = s.colour[k];
        p.velocity[k] = s.velocity[k];
        p.extra[k] = s.acceleration[k];
    }
    p.alpha = s.colour[3];
    p.decay = s.fade;
    p.kind = static_cast<uint8_t>(s.kind);
    p.size = s.size;
    p.follow = s.follow;
    // A flag without a point is dropped. A point without a flag is followed for the particle's
    // whole life.
    p.followAlive = s.follow ? s.followAlive : nullptr;
    p.life = 1.0f;
    p.inUse = 1;
    p.visible = 1;
    p.flags[0] = 1;
    p.flags[1] = 0;
    p.flags[2] = 1;
    pool->write = pool->write + 1 >= PARTICLE_POOL_SIZE ? 0 : pool->write + 1;
}

void EmitParticle(const ParticleDesc& particle) { EmitParticle(&g_particlePool, particle); }

void ResetParticles(ParticlePool* pool) {
    for (Particle& p : pool->particles) {
        // The angle survives a reset, and EmitParticle does not set it either, so a new particle
        // starts at the angle its slot last had.
        const float rotation = p.rotation;
        p = Particle{};
        p.life = 1.0f;
        p.rotation = rotation;
    }
    pool->write = 0;
    pool->liveCount = 0;
}

void ResetParticles() { ResetParticles(&g_particlePool); }

void UpdateParticles(ParticlePool* pool, float step) {
    int32_t live = 0;
    for (Particle& p : pool->particles) {
        if (p.inUse != 1) continue;
        // Counted before ageing, so a particle that dies in this update is still included.
        ++live;
        // For a following particle this moves the offset. A velocity of 40 gives about 0.1 units
        // in a step of 1.0.
        for (int k = 0; k < 3; ++k)
            p.position[k] = static_cast<float>(p.position[k] + p.velocity[k] / VELOCITY_DIVISOR * step);
        p.life -= p.decay * step;
        p.alpha = p.flags[2] == 1 ? p.life : 1.0f;
        switch (p.kind) {
            case PARTICLE_KIND_DUST: {
                p.size += DUST_GROWTH * step;
                // Replaces the alpha set above: it stays 0 until life falls below 0.5, and is 0.03
                // at life 0.2.
                const float alpha = DUST_ALPHA_BASE - DUST_ALPHA_PER_LIFE * p.life;
                p.alpha = alpha > 0.0f ? alpha : 0.0f;
                break;
            }
            case PARTICLE_KIND_SMOKE:
                p.size += SMOKE_GROWTH * step;
                break;
            case PARTICLE_KIND_TRAIL:
                p.size += TRAIL_GROWTH * step;
                break;
            default:
                break;
        }
        // Spinning only changes the picture, so it draws from the cosmetic generator.
        p.rotation += static_cast<float>(CosmeticRandom() % SPIN_RANGE);
        // A followed object that has gone leaves the particle where it stands.
        if (p.follow && p.followAlive && *p.followAlive == 0) Detach(p);
        if (p.life <= 0.0f) {
            p.inUse = 0;
            p.visible = 0;
        } else {
            p.visible = 1;
        }
    }
    pool->liveCount = live;
}

void LinkCityToParticles() { CityServices.emitSmoke = EmitCitySmoke; }
