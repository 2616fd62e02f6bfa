/*
 * Turns a robot's lost energy into a burst of particles handed to EmitWorldParticle. The time of
 * the last puff is kept in the robot itself, so each robot has its own interval.
 */
#include "world/robot_smoke.h"

#include "base/random_seed.h"
#include "world/robot.h"
#include "world/robot_life.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

namespace {

constexpr int SMOKE_PARTICLES = 12;
constexpr float SMOKE_COLOUR[4] = {0.392157f, 0.392157f, 0.392157f, 0.784314f};

// The puff's random terms only change the picture, so they come from the
// drawing's own generator and leave the world's sequence alone.
float Rand(int modulo) { return static_cast<float>(CosmeticRandom() % modulo); }

}  // namespace

void RobotDamageSmoke(CRobot* robot) {
    if (!robot || !robot->m_bInUse || robot->m_fEnergy >= ROBOT_FULL_ENERGY) return;
    const double now = WorldNow();
    if (now - robot->m_fLastSmoke < ROBOT_SMOKE_INTERVAL_MS) return;
    // Stamped only once the checks have passed, so a refused call does not push the next puff
    // back.
    robot->m_fLastSmoke = now;
    for (int i = 0; i < SMOKE_PARTICLES; ++i) {
        ParticleDesc p{};
        p.kind = PARTICLE_KIND_SMOKE;
        for (int c = 0; c < 4; ++c) p.colour[c] = SMOKE_COLOUR[c];
        // With draws of 0 to 99 the sideways offset runs from -4 to 3.92 units.
        p.position[0] = robot->m_vPosition.x + (Rand(100) - 50.0f) * 0.08f;
        p.position[1] = robot->m_vPosition.y + 2.0f + Rand(100) * 0.02f;
        p.position[2] = robot->m_vPosition.z + (Rand(100) - 50.0f) * 0.08f;
        p.velocity[0] = (Rand(50) - 25.0f) * -0.2f;
        // Draws of 0 to 49 give an upward speed of 20 to 118, far above the sideways 5 at most.
        p.velocity[1] = Rand(50) * 2.0f + 20.0f;
        p.velocity[2] = (Rand(50) - 25.0f) * -0.2f;
        p.fade = Rand(50) / 5000.0f + 0.01f;
        p.size = 4.0f + Rand(3);
        EmitWorldParticle(p);
    }
}
