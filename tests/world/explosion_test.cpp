// Blasts: damage falling off with distance, teams and friendly fire, effects
// without damage, infantry caught in the blast, and the city's building blasts.
#include <gtest/gtest.h>

#include "city/city_links.h"
#include "combat_fixture.h"

namespace {

using Explosions = CombatFixture;

// The expected damage is radius x 50 x (1 - distance / (radius x 100)). For the last case, 150
// away with radius 2, that is 100 x (1 - 150 / 200) = 25; at 99 with radius 1 it is 0.5, which is
// credited as 0 points but still counts as a hit.
TEST_F(Explosions, RobotDamageFallsOffLinearlyToTheEdgeOfTheRange) {
    struct Case {
        float distance;
        float radius;
        int32_t points;  // credited to the attacker: the damage, truncated
    };
    const Case cases[] = {
        {0.0f, 1.0f, 50},    // at the centre: radius x 50
        {50.0f, 1.0f, 25},   // half way
        {99.0f, 1.0f, 0},    // in range, almost nothing
        {100.0f, 1.0f, -1},  // at the range: not hit
        {150.0f, 2.0f, 25},  // a bigger blast reaches further
    };
    for (const Case& c : cases) {
        // Robots and notifications start blank for each case, because points, lost energy and
        // texts would otherwise carry over from the blast before.
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
        ResetNotifications(&g_engine.m_gui.m_notifications);
        CRobot& attacker = Robot(0, 0, -900, 0, -900);
        // The target stands at the blast's own height and z, so the distance between them is
        // exactly the x offset of the case.
        CRobot& target = Robot(9, 1, 100 + c.distance, 10, 100);
        Explosion(&g_world, 100, 10, 100, 0, c.radius, 0, 0);
        if (c.points < 0) {
            EXPECT_EQ(Notifications(), "") << c.distance;
            EXPECT_EQ(attacker.m_iPoints, 0) << c.distance;
            EXPECT_EQ(target.m_fEnergy, 100.0f) << c.distance;
        } else {
            EXPECT_EQ(Notifications(), std::to_string(c.points) + " dmg|") << c.distance;
            EXPECT_EQ(attacker.m_iPoints, c.points) << c.distance;
            // The energy loses the untruncated damage while the points are cut to a whole number,
            // so the two may differ by less than one: at 99 away the energy is 99.5 and the points
            // are 0.
            EXPECT_LE(target.m_fEnergy, 100.0f - static_cast<float>(c.points)) << c.distance;
            EXPECT_GT(target.m_fEnergy, 99.0f - static_cast<float>(c.points)) << c.distance;
        }
        EXPECT_EQ(attacker.m_iKills, 0);
    }
}

TEST_F(Explosions, AnAttackerGetsAKillForTheBlastThatTakesTheLastEnergy) {
    CRobot& attacker = Robot(0, 0, -900, 0, -900);
    CRobot& target = Robot(9, 1, 10, 0, 0);
    target.m_fEnergy = 30.0f;  // the blast takes 45
    // After the position come the team of the blast, its radius, a flag that turns damage off, and
    // the attacker's robot index, where -1 credits nobody. The 45 damage exceeds the 30 energy
    // left, and the energy stops at 0.
    Explosion(&g_world, 0, 0, 0, 0, 1.0f, 0, 0);
    EXPECT_EQ(target.m_fEnergy, 0.0f);
    EXPECT_EQ(attacker.m_iKills, 1);
}

TEST_F(Explosions, OwnTeamIsSparedUnlessFriendlyFireIsOn) {
    CRobot& own = Robot(3, 1, 10, 0, 0);
    Soldier(0, 1, 5, 0, 0);
    Explosion(&g_world, 0, 0, 0, 1, 1.0f, 0, -1);
    EXPECT_EQ(Notifications(), "");
    EXPECT_EQ(own.m_fEnergy, 100.0f);
    EXPECT_EQ(g_world.m_infantry[0].m_iState, INFANTRY_ADVANCING);

    ConsoleVariables[GV_FRIENDLY_FIRE].value = 1.0f;
    // This is the same blast as before with only the switch changed. Robot 3 is 10 away, so it
    // loses 50 x 0.9 = 45.
    Explosion(&g_world, 0, 0, 0, 1, 1.0f, 0, -1);
    EXPECT_EQ(Notifications(), "45 dmg|");
    EXPECT_FLOAT_EQ(own.m_fEnergy, 55.0f);
    EXPECT_NE(g_world.m_infantry[0].m_iState, INFANTRY_ADVANCING);
}

TEST_F(Explosions, WithoutDamageOnlyTheScorchMarkAndEffectsRemain) {
    CRobot& enemy = Robot(3, 1, 10, 0, 0);
    Soldier(0, 1, 1, 0, 0);
    // The write index is read before the blast, so that the checks below look at the slot which
    // the new scorch mark takes.
    const int32_t write = g_world.m_decalWrite;
    Explosion(&g_world, 0, 0, 0, 0, 3.0f, 1, -1);
    EXPECT_EQ(Notifications(), "");
    EXPECT_EQ(enemy.m_fEnergy, 100.0f);
    EXPECT_EQ(g_world.m_infantry[0].m_iState, INFANTRY_ADVANCING);
    EXPECT_EQ(g_world.m_decals[write].active, 1);
    EXPECT_EQ(g_world.m_decals[write].kind, EXPLOSION_DECAL_KIND);
}

TEST_F(Explosions, NearbyShakeTheCameraFarOnesDoNot) {
    // The fixture's camera hangs 3000 units up, further away than even the blast that must not
    // shake it, so it is brought down here.
    g_engine.m_camPos[1] = 0.0f;  // camera at the origin
    float* shake = WorldCameraShake();
    ASSERT_NE(shake, nullptr);
    shake[0] = shake[1] = shake[2] = 0.0f;
    Explosion(&g_world, 500, 0, 0, -1, 1.0f, 1, -1);
    EXPECT_EQ(shake[0] + shake[1] + shake[2], 0.0f);
    float moved = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Explosion(&g_world, 1, 0, 0, -1, 1.0f, 1, -1);
        // Absolute values are summed so that shakes in opposite directions cannot cancel out.
        moved += std::abs(shake[0]) + std::abs(shake[1]) + std::abs(shake[2]);
    }
    EXPECT_GT(moved, 0.0f);
}

TEST_F(Explosions, InfantryInRangeDieAndTheAttackerScoresEnemiesOnly) {
    CRobot& attacker = Robot(0, 0, -900, 0, -900);
    Soldier(0, 1, 2, 0, 0);   // close: blown apart or killed
    Soldier(1, 1, 15, 0, 0);  // in range (22.5), not close
    Soldier(2, 1, 30, 0, 0);  // out of range
    Soldier(3, 0, 3, 0, 0);   // own team of the blast
    Soldier(4, 1, 1, 0, 1);   // already dead: left alone
    g_world.m_infantry[4].m_iState = INFANTRY_DEAD;
    Explosion(&g_world, 0, 0, 0, 0, 1.0f, 0, 0);
    const uint8_t close = g_world.m_infantry[0].m_iState;
    EXPECT_TRUE(close == INFANTRY_DEAD || close == INFANTRY_GIBBED || close == INFANTRY_RAGDOLL) << int(close);
    EXPECT_EQ(g_world.m_infantry[1].m_iState, INFANTRY_DEAD);
    EXPECT_EQ(g_world.m_infantry[2].m_iState, INFANTRY_ADVANCING);
    EXPECT_EQ(g_world.m_infantry[3].m_iState, INFANTRY_ADVANCING);
    EXPECT_EQ(g_world.m_infantry[4].m_iState, INFANTRY_DEAD);
    // One point each for soldiers 0 and 1; the one out of range, the team mate and the one already
    // dead add nothing.
    EXPECT_EQ(attacker.m_iPoints, 2);
}

TEST_F(Explosions, BlastsAtCloseRangeBlowMostSoldiersApart) {
    int gibbed = 0;
    // The soldiers stand in a 20 by 20 grid, x from 1.0 to 4.8 and z from 0 to 3.8, so the
    // furthest is about 6.1 from the blast. Three in four of 400 is 300, and the bounds below
    // leave 50 either way for chance.
    for (int i = 0; i < 400; ++i) Soldier(i, 1, 1.0f + (i % 20) * 0.2f, 0, (i / 20) * 0.2f);
    Explosion(&g_world, 0, 0, 0, 0, 1.0f, 0, -1);
    for (int i = 0; i < 400; ++i) gibbed += g_world.m_infantry[i].m_iState == INFANTRY_GIBBED;
    EXPECT_GT(gibbed, 250);  // three in four
    EXPECT_LT(gibbed, 350);
}

TEST_F(Explosions, TheCityBlowsUpBuildingsThroughTheExplosion) {
    LinkCityToExplosions();
    ASSERT_NE(CityServices.explosion, nullptr);
    CRobot& near = Robot(3, 0, 10, 0, 0);
    CRobot& further = Robot(4, 1, 10, 0, 10);
    // With no team on the blast, robots of both teams are hit although friendly fire is off.
    // Radius 2 gives 100 at the centre over a range of 200: 10 away takes 95, and 14.14 away takes
    // about 92.9, shown as 92 and leaving about 7.1 energy.
    CityServices.explosion(0, 0, 0, 2.0f);  // a building blast belongs to no team
    EXPECT_EQ(Notifications(), "95 dmg|92 dmg|");
    EXPECT_FLOAT_EQ(near.m_fEnergy, 5.0f);
    EXPECT_LT(further.m_fEnergy, 9.0f);
    EXPECT_GT(further.m_fEnergy, 7.0f);
}

}  // namespace
