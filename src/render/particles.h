// The particle ring that smoke, blood, dust and flashes are written into, and the
// imposters of distant objects. The particles' storage, update and drawing come
// with the effects; until then emitting and resetting only note that they wait.
#pragma once

#include <cstdint>

struct ParticleSpec {
    float position[3];
    float colour[4];
    float velocity[3];
    float acceleration[3];
    float fade;
    int32_t kind;
    float size;
    const float* follow;  // a point the particle moves with, or null
};

void EmitParticle(const ParticleSpec& particle);
void ResetParticles();

// The imposters of distant objects.
class CImposterSystem {
public:
    static void Reset();
};
