// The particle ring: emission into the wrapping slot, the start-up gate, reset,
// and the per-frame update (movement, ageing, growth by kind, retirement,
// following a moving point) without touching the world's random numbers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/engine_core.h"
#include "base/random_seed.h"
#include "render/particles.h"

namespace {

// Each test starts from an emptied global pool, emits through EmitParticle, advances time with
// UpdateParticles and reads the slots directly. The pool is shared by the whole program, so the
// reset in SetUp is what keeps the tests apart; it does not reset rotation, which tests must allow
// for.
class ParticleRing : public ::testing::Test {
protected:
    void SetUp() override {
        // Emission does nothing while this is 0, so without it every test here would find an empty
        // pool.
        g_engineCore.m_logging = 1;
        ResetParticles(&g_particlePool);
    }
    // Fields not set here are zero, so the particle stands still and follows nothing unless the
    // test adds a velocity or a point to follow.
    static ParticleDesc Emitted(uint8_t kind, float fade, float size = 1.0f) {
        ParticleDesc s{};
        s.position[0] = 1.0f;
        s.position[1] = 2.0f;
        s.position[2] = 3.0f;
        s.colour[0] = 0.5f;
        s.colour[3] = 0.25f;
        s.kind = kind;
        s.fade = fade;
        s.size = size;
        return s;
    }
    ParticlePool& pool = g_particlePool;
};

TEST_F(ParticleRing, EmissionFillsTheSlotAtTheWriteIndexAndWraps) {
    ParticleDesc s = Emitted(PARTICLE_KIND_SMOKE, 0.1f, 4.0f);
    s.velocity[1] = 8.0f;
    s.acceleration[2] = -3.0f;
    EmitParticle(&pool, s);
    // The first emission after a reset goes to slot 0. The description's fade arrives as decay,
    // colour[3] as alpha and acceleration as extra, while life starts at 1.
    const Particle& p = pool.particles[0];
    EXPECT_EQ(p.inUse, 1);
    EXPECT_EQ(p.visible, 1);
    EXPECT_EQ(p.kind, PARTICLE_KIND_SMOKE);
    EXPECT_FLOAT_EQ(p.life, 1.0f);
    EXPECT_FLOAT_EQ(p.decay, 0.1f);
    EXPECT_FLOAT_EQ(p.alpha, 0.25f);
    EXPECT_FLOAT_EQ(p.size, 4.0f);
    EXPECT_FLOAT_EQ(p.velocity[1], 8.0f);
    EXPECT_FLOAT_EQ(p.extra[2], -3.0f);
    EXPECT_EQ(p.flags[0], 1);
    EXPECT_EQ(p.flags[1], 0);
    EXPECT_EQ(p.flags[2], 1);
    EXPECT_EQ(pool.write, 1);

    // 50,000 more emissions without an update: the last overwrites slot 0.
    for (int i = 0; i < PARTICLE_POOL_SIZE - 1; ++i) EmitParticle(&pool, Emitted(PARTICLE_KIND_DUST, 0.0f));
    // Together with the first one these emissions have filled each slot once, so the index is back
    // at 0 and the smoke is still there. The next emission replaces it although it is in use.
    EXPECT_EQ(pool.write, 0);
    EXPECT_EQ(pool.particles[0].kind, PARTICLE_KIND_SMOKE);
    EmitParticle(&pool, Emitted(PARTICLE_KIND_TRAIL, 0.0f));
    EXPECT_EQ(pool.particles[0].kind, PARTICLE_KIND_TRAIL);
    EXPECT_EQ(pool.write, 1);

    // A write index knocked out of range starts again at slot 0.
    pool.write = PARTICLE_POOL_SIZE + 7;
    EmitParticle(&pool, Emitted(PARTICLE_KIND_FLASH, 0.0f));
    EXPECT_EQ(pool.particles[0].kind, PARTICLE_KIND_FLASH);
    EXPECT_EQ(pool.write, 1);
}

TEST_F(ParticleRing, NothingIsEmittedBeforeStartUpAndResetFreesEverySlot) {
    g_engineCore.m_logging = 0;
    EmitParticle(&pool, Emitted(PARTICLE_KIND_SMOKE, 0.1f));
    EXPECT_EQ(pool.write, 0);
    EXPECT_EQ(pool.particles[0].inUse, 0);

    g_engineCore.m_logging = 1;
    for (int i = 0; i < 10; ++i) EmitParticle(&pool, Emitted(PARTICLE_KIND_SMOKE, 0.1f));
    pool.particles[3].rotation = 12.0f;
    ResetParticles(&pool);
    EXPECT_EQ(pool.write, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pool.particles[i].inUse, 0);
        EXPECT_EQ(pool.particles[i].visible, 0);
        EXPECT_EQ(pool.particles[i].flags[0], 0);
        // A freed slot holds life 1, not 0, so inUse and not life tells whether it is free.
        EXPECT_FLOAT_EQ(pool.particles[i].life, 1.0f);
        EXPECT_EQ(pool.particles[i].follow, nullptr);
    }
    EXPECT_FLOAT_EQ(pool.particles[3].rotation, 12.0f);  // rotation is left as it was
}

// One row of the table: what goes into a single update and what the slot must hold afterwards.
struct UpdateCase {
    const char* name;
    uint8_t kind;
    float fade;
    float step;
    float startLife;
    float size;     // after one update from size 1
    float alpha;    // after one update
    uint8_t inUse;  // after one update
};

TEST_F(ParticleRing, OneUpdateByKindTable) {
    // Apart from dust, alpha after an update equals the remaining life, replacing the emitted
    // 0.25. Smoke at step 0.5 has life 1 - 0.1 * 0.5 = 0.95 and size 1 + 2 * 0.5 = 2. The row with
    // life 0.5 and fade 0.5 reaches 0 and is retired, yet still grows to 3 in that update.
    const UpdateCase cases[] = {
        {"smoke grows 2 a step", PARTICLE_KIND_SMOKE, 0.1f, 1.0f, 1.0f, 3.0f, 0.9f, 1},
        {"smoke at half speed", PARTICLE_KIND_SMOKE, 0.1f, 0.5f, 1.0f, 2.0f, 0.95f, 1},
        {"trail grows 0.075", PARTICLE_KIND_TRAIL, 0.1f, 1.0f, 1.0f, 1.075f, 0.9f, 1},
        {"flash keeps its size", PARTICLE_KIND_FLASH, 0.1f, 1.0f, 1.0f, 1.0f, 0.9f, 1},
        {"blood keeps its size", PARTICLE_KIND_BLOOD, 0.1f, 1.0f, 1.0f, 1.0f, 0.9f, 1},
        {"dust at life 0.2 has alpha 0.03", PARTICLE_KIND_DUST, 0.0f, 1.0f, 0.2f, 1.6f, 0.03f, 1},
        {"dust at life 0.5 has alpha 0", PARTICLE_KIND_DUST, 0.0f, 1.0f, 0.5f, 1.6f, 0.0f, 1},
        {"life reaching exactly 0 retires", PARTICLE_KIND_SMOKE, 0.5f, 1.0f, 0.5f, 3.0f, 0.0f, 0},
        {"a zero step neither moves, ages nor grows", PARTICLE_KIND_SMOKE, 0.1f, 0.0f, 1.0f, 1.0f, 1.0f, 1},
        {"decay 0 lives on", PARTICLE_KIND_BLOOD, 0.0f, 5.0f, 1.0f, 1.0f, 1.0f, 1},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetParticles(&pool);
        ParticleDesc s = Emitted(c.kind, c.fade);
        s.velocity[0] = 400.0f;
        EmitParticle(&pool, s);
        // Emission always starts life at 1, so another starting life has to be written into the
        // slot afterwards.
        pool.particles[0].life = c.startLife;
        UpdateParticles(&pool, c.step);
        const Particle& p = pool.particles[0];
        EXPECT_NEAR(p.size, c.size, 1e-5f);
        EXPECT_NEAR(p.alpha, c.alpha, 1e-5f);
        EXPECT_EQ(p.inUse, c.inUse);
        EXPECT_EQ(p.visible, c.inUse);
        EXPECT_NEAR(p.position[0], 1.0f + c.step, 1e-4f);  // velocity / 400 per step
        // Holds for the retired row as well: a particle is counted in the update that ends it.
        EXPECT_EQ(pool.liveCount, 1);
    }
}

TEST_F(ParticleRing, TheUpdateCountsLiveParticlesAndSpinsWithoutTheWorldsGenerator) {
    for (int i = 0; i < 5; ++i) EmitParticle(&pool, Emitted(PARTICLE_KIND_SMOKE, 0.0f));
    EmitParticle(&pool, Emitted(PARTICLE_KIND_SMOKE, 2.0f));  // dies in this update
    // Seeding twice with 99 gives the same next number only if the update in between draws nothing
    // from std::rand.
    std::srand(99);
    const int expected = std::rand();
    std::srand(99);
    UpdateParticles(&pool, 0.0f);
    EXPECT_EQ(std::rand(), expected);  // the world's sequence is untouched
    EXPECT_EQ(pool.liveCount, 6);
    bool spun = false;
    for (int i = 0; i < 5; ++i) spun = spun || pool.particles[i].rotation != 0.0f;
    EXPECT_TRUE(spun);
    // The step of 0 took no life from the particle with decay 2. This step takes it from 1 to -1
    // and retires it, but still counts it; the next update counts the remaining five.
    UpdateParticles(&pool, 1.0f);
    EXPECT_EQ(pool.liveCount, 6);  // the one that died in the first counted it too
    UpdateParticles(&pool, 1.0f);
    EXPECT_EQ(pool.liveCount, 5);

    // Two pools updated after the same seed spin alike.
    ParticlePool* other = new ParticlePool{};
    ResetParticles(other);
    ResetParticles(&pool);
    EmitParticle(&pool, Emitted(PARTICLE_KIND_SMOKE, 0.0f));
    EmitParticle(other, Emitted(PARTICLE_KIND_SMOKE, 0.0f));
    // Reset leaves rotation alone, so the pools can start from different angles and only the
    // change is compared.
    const float before[2] = {pool.particles[0].rotation, other->particles[0].rotation};
    SeedRandom(7);
    UpdateParticles(&pool, 1.0f);
    // The spin draws from the generator that SeedRandom sets, so it is seeded again to give the
    // second pool the same numbers.
    SeedRandom(7);
    UpdateParticles(other, 1.0f);
    EXPECT_FLOAT_EQ(pool.particles[0].rotation - before[0], other->particles[0].rotation - before[1]);
    delete other;
}

TEST_F(ParticleRing, AFollowingParticleStaysAtItsOffsetFromTheMovingPointAndLetsGoWhenItDies) {
    float robot[3] = {100.0f, 10.0f, -50.0f};
    uint8_t alive = 1;
    ParticleDesc s = Emitted(PARTICLE_KIND_FLASH, 0.01f);
    // For a following particle the position is an offset from the point, here 2 above it.
    s.position[0] = 0.0f;
    s.position[1] = 2.0f;
    s.position[2] = 0.0f;
    s.velocity[1] = 40.0f;  // rises 0.1 a step
    s.follow = robot;
    s.followAlive = &alive;
    EmitParticle(&pool, s);
    float at[3];
    for (int frame = 1; frame <= 10; ++frame) {
        robot[0] += 1.0f;
        UpdateParticles(&pool, 1.0f);
        ParticleWorldPosition(pool.particles[0], at);
        SCOPED_TRACE(frame);
        // The point moves 1 along x each frame before the update. At frame 10 the particle is at x
        // = 110 and y = 10 + 2 + 10 * 0.1 = 13.
        EXPECT_NEAR(at[0], 100.0f + frame, 1e-4f);
        EXPECT_NEAR(at[1], 12.0f + 0.1f * frame, 1e-4f);
        EXPECT_NEAR(at[2], -50.0f, 1e-4f);
    }
    // The followed object dies: the particle stays where it was and no longer
    // reads the point, which may be reused.
    alive = 0;
    // Letting go turns the offset into a world position, and the step of 0 adds no movement of its
    // own. Ten steps at decay 0.01 leave about 0.9 life, so the particle is still in use here.
    UpdateParticles(&pool, 0.0f);
    EXPECT_EQ(pool.particles[0].follow, nullptr);
    // Moving the point far away shows that it is no longer read: the particle has to stay at 110.
    robot[0] = -999.0f;
    UpdateParticles(&pool, 0.0f);
    ParticleWorldPosition(pool.particles[0], at);
    EXPECT_NEAR(at[0], 110.0f, 1e-4f);
    EXPECT_NEAR(at[1], 13.0f, 1e-4f);
}

}  // namespace
