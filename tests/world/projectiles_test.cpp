// Shots in flight: the pool, movement, endings, and hits on bases, robots and
// infantry.
#include <gtest/gtest.h>

#include <cstring>

#include "city/height_grid.h"
#include "combat_fixture.h"
#include "models/model.h"
#include "physics/model_collision.h"
#include "world/robot_model_table.h"

namespace {

using Projectiles = CombatFixture;

// Fires shots into the global world, runs the projectile update and reads the outcome from the
// pool, the robots, the bases, the infantry and the notification text. A test adds a shot with
// AddProjectile, usually lets UpdateProjectiles take one step, and then looks at record 0. That
// works because a shot takes the lowest free record, so an earlier shot that is still flying has
// to be cleared before the next one is added. Speeds are in units per frame, scaled by the
// engine's frame factor.
TEST_F(Projectiles, ShotsTakeTheLowestFreeRecordAndAFullPoolDropsTheShot) {
    for (int i = 0; i < WORLD_PROJECTILE_COUNT; ++i) {
        AddProjectile(&g_world, 0, 50, 0, 1, 0, 0, 1, PROJECTILE_BULLET, 0, 3);
    }
    EXPECT_EQ(ProjectilesInUse(), WORLD_PROJECTILE_COUNT);
    AddProjectile(&g_world, 9, 9, 9, 1, 0, 0, 1, PROJECTILE_ROCKET, 1, 3);  // dropped
    for (const Projectile& p : g_world.m_projectiles) EXPECT_EQ(p.m_iKind, PROJECTILE_BULLET);

    // In the full pool this is now the one free record, so the next shot must land here and start
    // with fresh values, whatever the bullet before it left behind.
    g_world.m_projectiles[17].m_bInUse = 0;
    AddProjectile(&g_world, 1, 2, 3, 0, 0, 1, 4, PROJECTILE_SHELL, 1, 99);
    const Projectile& p = g_world.m_projectiles[17];
    EXPECT_EQ(p.m_iKind, PROJECTILE_SHELL);
    EXPECT_EQ(p.m_fAlpha, 255.0f);
    EXPECT_EQ(p.m_fTravelled, 0.0f);
    EXPECT_EQ(p.m_iShooter, -1);  // no robot has index 99
}

TEST_F(Projectiles, ABulletMovesByItsSpeedPerFrameAndKeepsItsStep) {
    AddProjectile(&g_world, 10, 50, 20, 1, 0, 0, 3, PROJECTILE_BULLET, 0, -1);
    // At factor 2 the step is direction 1 times speed 3 times 2, so x goes from 10 to 16, and the
    // last step and the distance travelled both read 6.
    g_engine.m_frameFactor = 2.0;
    UpdateProjectiles();
    const Projectile& p = g_world.m_projectiles[0];
    ASSERT_EQ(p.m_bInUse, 1);
    EXPECT_FLOAT_EQ(p.m_vPosition[0], 16.0f);
    EXPECT_FLOAT_EQ(p.m_vLastStep[0], 6.0f);
    EXPECT_FLOAT_EQ(p.m_fTravelled, 6.0f);
    EXPECT_FLOAT_EQ(p.m_vPosition[1], 50.0f);
}

TEST_F(Projectiles, ShotsEndAtTheWorldsEdgeWhenOldAndRocketsOnTheGround) {
    struct Case {
        const char* what;
        int32_t kind;
        float x, y, dx, dy;
        double ageMs;
        bool flying;
    };
    // Shots move 2 units in the one update: 2047 goes to 2049, past the edge at 2048, and a height
    // of 0.5 goes to -1.5, below the ground at 0. An age of 30001 is one millisecond over the
    // limit, and those rows stay far from edge and ground, so age alone ends them.
    const Case cases[] = {
        {"bullet well inside", PROJECTILE_BULLET, 0, 50, 1, 0, 0, true},
        {"bullet reaching +2048", PROJECTILE_BULLET, 2047, 50, 1, 0, 0, false},
        {"laser reaching -2048", PROJECTILE_LASER_TEAM1, -2047, 50, -1, 0, 0, false},
        {"bullet older than 30 s", PROJECTILE_BULLET, 0, 50, 1, 0, 30001, false},
        {"rocket older than 30 s", PROJECTILE_ROCKET, 0, 50, 1, 0, 30001, false},
        {"rocket in the air", PROJECTILE_ROCKET, 0, 50, 1, 0, 0, true},
        {"rocket into the ground", PROJECTILE_ROCKET, 0, 0.5f, 0, -1, 0, false},
        {"shell into the ground", PROJECTILE_SHELL, 0, 0.5f, 0, -1, 0, false},
        {"flare older than 30 s", PROJECTILE_FLARE, 0, 50, 0, 1, 30001, false},
        {"flare rising", PROJECTILE_FLARE, 0, 50, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        // A shot that keeps flying leaves record 0 taken; without the clearing the next one would
        // go to record 1 and the check would read the wrong shot.
        ClearProjectiles(&g_world);
        AddProjectile(&g_world, c.x, c.y, 0, c.dx, c.dy, 0, 2, c.kind, 0, -1);
        // The shot is aged by moving its spawn time back, which leaves the world clock alone for
        // the next row.
        g_world.m_projectiles[0].m_fSpawnTime = WorldNow() - c.ageMs;
        UpdateProjectiles();
        EXPECT_EQ(g_world.m_projectiles[0].m_bInUse != 0, c.flying) << c.what;
    }
}

TEST_F(Projectiles, RocketsDropAndLevelRocketsFlyLevelWhileTheyDrop) {
    AddProjectile(&g_world, 0, 50, 0, 0, 0.5f, 1, 2, PROJECTILE_ROCKET, 0, -1);
    AddProjectile(&g_world, 0, 50, 0, 0, 0.5f, 1, 2, PROJECTILE_LEVEL_ROCKET, 0, -1);
    UpdateProjectiles();
    // Direction 0.5 times speed 2 lifts the plain rocket by 1, and the first frame's drop takes
    // off 0.07. The level rocket has the same direction but gets none of the lift, so only the
    // drop shows.
    EXPECT_FLOAT_EQ(g_world.m_projectiles[0].m_vPosition[1], 50.0f + 1.0f - 0.07f);
    EXPECT_FLOAT_EQ(g_world.m_projectiles[1].m_vPosition[1], 50.0f - 0.07f);
}

TEST_F(Projectiles, AFlareRisesSlowsAndSinks) {
    AddProjectile(&g_world, 0, 50, 0, 0, 1, 0, 0.5f, PROJECTILE_FLARE, -1, -1);
    float highest = 0.0f;
    for (int frame = 0; frame < 400; ++frame) {
        UpdateProjectiles();
        highest = std::max(highest, g_world.m_projectiles[0].m_vPosition[1]);
    }
    const Projectile& p = g_world.m_projectiles[0];
    EXPECT_GT(highest, 60.0f);
    // The flare points straight up, so a negative speed means it is sinking.
    EXPECT_FLOAT_EQ(p.m_fSpeed, -0.7f);
    EXPECT_LT(p.m_vPosition[1], highest);
}

TEST_F(Projectiles, HeavyShotsTakeTwoFromTheEnemyBaseAndFlaresHalfFromEither) {
    const float* base1 = TeamBasePositions[1];
    AddProjectile(&g_world, base1[0], base1[1] + 100, base1[2], 1, 0, 0, 1, PROJECTILE_ROCKET, 0, -1);
    UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
    EXPECT_EQ(TeamBaseHealth[1], 15000 - 2);
    EXPECT_NE(Notifications().find("2 dmg"), std::string::npos);

    // A team's own shot passes its base.
    AddProjectile(&g_world, base1[0], base1[1] + 100, base1[2], 1, 0, 0, 1, PROJECTILE_ROCKET, 1, -1);
    UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 1);
    EXPECT_EQ(TeamBaseHealth[1], 15000 - 2);
    // The team's own rocket still holds record 0, which the flare checks below read.
    ClearProjectiles(&g_world);

    // A flare has no team: it hurts whichever base it comes near.
    const float* base0 = TeamBasePositions[0];
    AddProjectile(&g_world, base0[0], base0[1] + 100, base0[2], 0, 1, 0, 0.5f, PROJECTILE_FLARE, -1, -1);
    UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
    EXPECT_LT(TeamBaseHealth[0], 15000);
    // The range takes in both 14999.5 and 14999, so the check holds whether the half point is kept
    // as a fraction or ends up as a whole one.
    EXPECT_GE(TeamBaseHealth[0], 15000 - 1);
    EXPECT_NE(Notifications().find("0.5 dmg"), std::string::npos);
}

TEST_F(Projectiles, ABaseNeverGoesBelowZero) {
    // This is less than the 2 a heavy shot takes, so a plain subtraction would give -1.
    TeamBaseHealth[1] = 1;
    const float* base1 = TeamBasePositions[1];
    AddProjectile(&g_world, base1[0], base1[1] + 100, base1[2], 1, 0, 0, 1, PROJECTILE_SHELL, 0, -1);
    UpdateProjectiles();
    EXPECT_EQ(TeamBaseHealth[1], 0);
}

TEST_F(Projectiles, BulletsHitEnemyRobotsAndCreditTheShooter) {
    // The shooter stands 500 units behind the start of the shot, so the bullet cannot touch it and
    // only the credit reaches it.
    CRobot& shooter = Robot(0, 0, -500, 20, 0);
    CRobot& enemy = Robot(5, 1, 3, 20, 0);     // in reach after one step
    CRobot& friendly = Robot(6, 0, 3, 20, 1);  // same team as the shot
    CRobot& far = Robot(7, 1, 300, 20, 0);     // enemy, far away
    AddProjectile(&g_world, 0, 20, 0, 1, 0, 0, 1, PROJECTILE_BULLET, 0, 0);
    UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
    // Comparing the whole text, not just a part of it, also shows that no second hit was reported.
    EXPECT_EQ(Notifications(), "5 dmg|");
    EXPECT_FLOAT_EQ(enemy.m_fEnergy, 95.0f);
    EXPECT_FLOAT_EQ(enemy.m_fArmor, 95.0f);
    EXPECT_FLOAT_EQ(friendly.m_fEnergy, 100.0f);
    EXPECT_FLOAT_EQ(far.m_fEnergy, 100.0f);
    EXPECT_EQ(shooter.m_iPoints, 5);
    EXPECT_EQ(shooter.m_iKills, 0);

    // The bullet that takes a robot's last energy counts as a kill.
    enemy.m_fEnergy = 3.0f;
    AddProjectile(&g_world, 0, 20, 0, 1, 0, 0, 1, PROJECTILE_BULLET, 0, 0);
    UpdateProjectiles();
    EXPECT_EQ(enemy.m_fEnergy, 0.0f);  // never below 0
    EXPECT_EQ(shooter.m_iKills, 1);
    // The killing bullet adds 100 in place of the usual 5, so the 5 from the first hit becomes
    // 105.
    EXPECT_EQ(shooter.m_iPoints, 105);
}

// A robot at 0 energy stays in use until the robot tick removes it; further hits in
// that time (a bullet, a shell, a blast) score points but no second kill.
TEST_F(Projectiles, ARobotAlreadyAtZeroEnergyGivesNoFurtherKill) {
    CRobot& shooter = Robot(0, 0, -500, 20, 0);
    CRobot& enemy = Robot(5, 1, 3, 20, 0);
    enemy.m_fArmor = enemy.m_fEnergy = 4.0f;
    struct Hit {
        int32_t kind;
        int32_t points;  // the shooter's points after the hit
    };
    // The points run on from row to row: 100 for the killing bullet, 5 more for a bullet on the
    // emptied robot, then 150 for the shell, which makes 255.
    const Hit hits[] = {{PROJECTILE_BULLET, 100}, {PROJECTILE_BULLET, 105}, {PROJECTILE_SHELL, 255}};
    for (const Hit& hit : hits) {
        AddProjectile(&g_world, 0, 20, 0, 1, 0, 0, 1, hit.kind, 0, 0);
        UpdateProjectiles();
        EXPECT_EQ(enemy.m_bInUse, 1);
        EXPECT_EQ(enemy.m_fEnergy, 0.0f);
        EXPECT_EQ(shooter.m_iKills, 1) << "projectile kind " << hit.kind;
        EXPECT_EQ(shooter.m_iPoints, hit.points);
    }
    // The blast goes off at the robot's own position, to cover damage that does not come from a
    // direct hit.
    Explosion(&g_world, 3, 20, 0, 0, 1.0f, 0, 0);
    EXPECT_EQ(shooter.m_iKills, 1);

    // Once back with energy it can be killed, and credited, again.
    enemy.m_fArmor = enemy.m_fEnergy = 100.0f;
    AddProjectile(&g_world, 0, 20, 0, 1, 0, 0, 1, PROJECTILE_SHELL, 0, 0);
    UpdateProjectiles();
    EXPECT_EQ(shooter.m_iKills, 2);
}

TEST_F(Projectiles, FriendlyFireLetsAShotHitItsOwnTeam) {
    CRobot& shooter = Robot(0, 0, -500, 20, 0);
    CRobot& friendly = Robot(6, 0, 3, 20, 0);
    // An own-team robot at this distance is passed by when the variable is off; at 1 it loses the
    // same 5 as an enemy, and the shooter gets the same points.
    ConsoleVariables[GV_FRIENDLY_FIRE].value = 1.0f;
    AddProjectile(&g_world, 0, 20, 0, 1, 0, 0, 1, PROJECTILE_BULLET, 0, 0);
    UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
    EXPECT_FLOAT_EQ(friendly.m_fEnergy, 95.0f);
    EXPECT_EQ(shooter.m_iPoints, 5);
}

TEST_F(Projectiles, AShellAlwaysCreditsAKillAndLasersOnlyStop) {
    CRobot& shooter = Robot(0, 0, -500, 20, 0);
    CRobot& enemy = Robot(5, 1, 3, 20, 0);
    AddProjectile(&g_world, 0, 20, 0, 1, 0, 0, 1, PROJECTILE_SHELL, 0, 0);
    UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
    EXPECT_EQ(enemy.m_fEnergy, 0.0f);  // a shell takes all of it
    EXPECT_EQ(shooter.m_iKills, 1);
    EXPECT_EQ(shooter.m_iPoints, 150);

    // The shell left the robot at 0, where a loss of energy could not show, so it is filled up
    // before the laser hits.
    enemy.m_fArmor = enemy.m_fEnergy = 100.0f;
    AddProjectile(&g_world, 0, 20, 0, 1, 0, 0, 1, PROJECTILE_LASER_TEAM0, 0, -1);
    UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
    EXPECT_FLOAT_EQ(enemy.m_fEnergy, 100.0f);
    EXPECT_EQ(shooter.m_iPoints, 150);
    EXPECT_EQ(Notifications().find("5 dmg"), std::string::npos);
}

TEST_F(Projectiles, ABulletBouncesOffTheGroundKillingEnemyInfantryNearby) {
    Soldier(0, 1, 2, 0, 0);   // enemy next to the impact
    Soldier(1, 0, 2, 0, 1);   // same team as the shot
    Soldier(2, 1, 40, 0, 0);  // enemy out of reach
    // From height 1, a step of 2 along this direction goes down 1.6 to -0.6, so the bullet meets
    // the ground in its first update. The direction has length 1 (0.36 + 0.64), which keeps the
    // step equal to the speed.
    AddProjectile(&g_world, 0, 1, 0, 0.6f, -0.8f, 0, 2, PROJECTILE_BULLET, 0, -1);
    UpdateProjectiles();
    const Projectile& p = g_world.m_projectiles[0];
    ASSERT_EQ(p.m_bInUse, 1);
    EXPECT_EQ(p.m_bBounced, 1);
    // The bounce takes 0.2 off the speed of 2.
    EXPECT_FLOAT_EQ(p.m_fSpeed, 1.8f);
    EXPECT_GT(p.m_vDirection[1], 0.0f);  // reflected upwards
    EXPECT_FLOAT_EQ(p.m_vGroundNormal[1], 1.0f);
    EXPECT_EQ(g_world.m_infantry[0].m_iState, INFANTRY_DEAD);
    EXPECT_EQ(g_world.m_infantry[1].m_iState, INFANTRY_ADVANCING);
    EXPECT_EQ(g_world.m_infantry[2].m_iState, INFANTRY_ADVANCING);

    // After the bounce it fades out.
    for (int frame = 0; frame < 60 && g_world.m_projectiles[0].m_bInUse; ++frame) UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
}

TEST_F(Projectiles, ARocketLandingNearARobotDamagesItThroughItsExplosion) {
    CRobot& shooter = Robot(0, 0, -500, 20, 0);
    CRobot& enemy = Robot(5, 1, 50, 0, 0);
    // The rocket goes straight down 50 units away from the robot, so it cannot strike it directly.
    // What the robot loses, between 20 and 30, has to come from the blast, weakened by the
    // distance.
    AddProjectile(&g_world, 0, 0.5f, 0, 0, -1, 0, 2, PROJECTILE_ROCKET, 0, 0);
    UpdateProjectiles();
    EXPECT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
    EXPECT_NE(Notifications().find(" dmg"), std::string::npos);
    EXPECT_GT(enemy.m_fEnergy, 70.0f);
    EXPECT_LT(enemy.m_fEnergy, 80.0f);
    EXPECT_GT(shooter.m_iPoints, 20);  // about half of the 50 a hit at the centre gives
    EXPECT_LT(shooter.m_iPoints, 30);
}

// The dirt a rocket throws up where it lands is loose bodies in the physics
// world. The rocket is found under the ground after its step; dirt started
// there fell through the terrain and out of the world. It starts above the
// ground at the rocket and comes to rest on it.
TEST_F(Projectiles, DirtThrownWhereARocketLandsComesToRestOnTheGround) {
    // A closed box as a triangle list: bits 0, 1 and 2 of a corner's number choose its side in x,
    // y and z, and each of the six faces is split into two triangles, 36 corners in all. It is
    // static so that the lambda below can use it without a capture and the pointer it hands out
    // stays valid.
    static const std::vector<Vec3> lump = [] {
        std::vector<Vec3> corners;
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces) {
            for (int v : {f[0], f[1], f[2], f[0], f[2], f[3]}) {
                corners.push_back(Vec3{v & 1 ? 0.3f : -0.3f, v & 2 ? 0.18f : -0.18f, v & 4 ? 0.24f : -0.24f});
            }
        }
        return corners;
    }();
    SetModelTrianglesSource([](int32_t model, ModelTriangles* out) {
        if (model != ROCKET_GIB_MODEL) return false;
        std::snprintf(out->groupName, sizeof(out->groupName), "gib");
        out->triangleCount = static_cast<int32_t>(lump.size() / 3);
        out->corners = lump.data();
        return true;
    });
    SetStaticCollisionFiller([] {});
    const float ground = 40.0f;
    // memset writes the same value into each byte, so this gives a height of 40 because a cell
    // takes one byte. It has to come before ResetWorld, which builds the terrain body from the
    // grid.
    std::memset(g_engine.m_heightGrid.heights, static_cast<int>(ground), sizeof(g_engine.m_heightGrid.heights));
    PhysicsRobotCount = 0;
    g_engine.m_fps = 60;
    CModel dirt;
    RobotModel[ROCKET_GIB_MODEL].m_pModel = &dirt;
    CHavok::Initialize();
    CHavok::ResetWorld();  // the terrain body on the grid

    // Ten units a frame straight down from 45: the step ends 5 under the ground.
    AddProjectile(&g_world, 100.0f, ground + 5.0f, -30.0f, 0.0f, -1.0f, 0.0f, 10.0f, PROJECTILE_ROCKET, 0, -1);
    UpdateProjectiles();
    ASSERT_EQ(g_world.m_projectiles[0].m_bInUse, 0);
    for (int step = 0; step < 120; ++step) CHavok::Step();
    int dirtBodies = 0;
    // Havok wants read access marked around reads of body state, so the positions are read between
    // this call and UnmarkForRead.
    CHavok::World()->MarkForRead();
    for (const RigidBodySlot& slot : RigidBodySlots) {
        if (slot.modelIndex != ROCKET_GIB_MODEL || !slot.body) continue;
        ++dirtBodies;
        // The 0.1 leaves room for a body settling slightly into the surface; the upper bound
        // catches dirt that was flung away instead of coming to rest.
        EXPECT_GT(slot.body->Position().y, ground - 0.1f);
        EXPECT_LT(slot.body->Position().y, ground + 10.0f);
    }
    CHavok::World()->UnmarkForRead();
    // Without the count, the loop above would pass even if no dirt had been made at all.
    EXPECT_EQ(dirtBodies, 15);

    CHavok::Shutdown();
    // The model is a local of this test, so the table must not keep its address once the test
    // returns.
    RobotModel[ROCKET_GIB_MODEL].m_pModel = nullptr;
    SetModelTrianglesSource(nullptr);
    SetStaticCollisionFiller(nullptr);
    PhysicsRobotCount = -1;
    // Other tests here count on ground at height 0, and the grid is global.
    std::memset(g_engine.m_heightGrid.heights, 0, sizeof(g_engine.m_heightGrid.heights));
}

}  // namespace
