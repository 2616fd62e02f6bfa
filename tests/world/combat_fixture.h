// The world fixture ready for a battle: frames of 1/30 s, the camera far above
// the field, empty pools, the formation cleared, friendly fire off, and full
// bases standing at their fixed spots.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/console_variables.h"
#include "physics/havok.h"
#include "ui/notifications.h"
#include "world/debris.h"
#include "world/explosion.h"
#include "world/infantry.h"
#include "world/projectiles.h"
#include "world/world_links.h"
#include "world/world_objects.h"
#include "world_fixture.h"

class CombatFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        std::srand(7);
        g_engine.m_frameFactor = 1.0;
        g_engine.m_camPos[0] = 0.0f;
        g_engine.m_camPos[1] = -3000.0f;  // the camera stands 3000 units up
        g_engine.m_camPos[2] = 0.0f;
        ResetNotifications(&g_engine.m_gui.m_notifications);
        ConsoleVariables[GV_FRIENDLY_FIRE].value = 0.0f;
        ConsoleVariables[GV_O_HUMANS].value = 1.0f;
        ClearProjectiles(&g_world);
        ClearAllDebris();
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
        for (InfantryRecord& soldier : g_world.m_infantry) soldier = InfantryRecord{};
        InfantryCount = 0;
        InfantryPlaced = 1;
        InfantryUpdateTime = 0.0;
        PhysicsPassCount = 0;
        ClearWorldObjectPositions();
        for (float& health : TeamBaseHealth) health = BASE_FULL_HEALTH;
    }

    // A robot in use of `team` standing at (x, y, z) with full energy.
    CRobot& Robot(int32_t index, int8_t team, float x, float y, float z) {
        CRobot& robot = g_world.m_robots[index];
        robot.m_bInUse = 1;
        robot.m_iIndex = index;
        robot.m_iTeam = team;
        robot.m_fArmor = robot.m_fEnergy = 100.0f;
        robot.m_vPosition = Vec3{x, y, z};
        return robot;
    }

    // A living soldier of `team` at (x, y, z); the count grows to include it.
    InfantryRecord& Soldier(int32_t index, int8_t team, float x, float y, float z) {
        InfantryRecord& soldier = g_world.m_infantry[index];
        soldier.m_vPosition[0] = x;
        soldier.m_vPosition[1] = y;
        soldier.m_vPosition[2] = z;
        soldier.m_iTeam = team;
        soldier.m_iState = INFANTRY_ADVANCING;
        soldier.m_bSeen = 1;
        if (InfantryCount <= index) InfantryCount = index + 1;
        return soldier;
    }

    // The live notification texts, joined by '|'.
    static std::string Notifications() {
        std::string all;
        for (const GuiNotification& n : g_engine.m_gui.m_notifications.notifications) {
            if (n.used) all += std::string(n.text) + "|";
        }
        return all;
    }

    static int32_t ProjectilesInUse() {
        int32_t n = 0;
        for (const Projectile& p : g_world.m_projectiles) n += p.m_bInUse;
        return n;
    }
};
