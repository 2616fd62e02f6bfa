#include <cstdint>

#include "base/console_variables.h"
#include "world/debris.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/projectiles.h"
#include "world/vehicle_movement.h"
#include "world/vehicle_network.h"
#include "world/world_hash.h"
#include "world/world_links.h"
#include "world/world_objects.h"
#include "world/world_outputs.h"

float DayLightFactor = 0.0f;
int32_t FramesThisMinute = 0;
float FramesLastMinute = 0.0f;
NearestVehicleTracker NearestVehicles[2]{};
NearestPointTracker NearestPoints[2]{};

namespace {

constexpr float FAR_POSITION[3] = {-9990.0f, -1000.0f, -9990.0f};
constexpr float TIME_SPEED_DEFAULT = 17.0f;
constexpr double MINUTE_FRACTION_LIMIT = 0.999;

void ResetNearestTrackers() {
    for (NearestVehicleTracker& t : NearestVehicles) {
        t.distance = 99999.0f;
        t.index = -3000.0f;
        for (int k = 0; k < 3; ++k) t.position[k] = FAR_POSITION[k];
    }
    for (NearestPointTracker& t : NearestPoints) {
        t.distance = 9999.0f;
        for (int k = 0; k < 3; ++k) t.position[k] = FAR_POSITION[k];
    }
}

}  // namespace

uint8_t IsNightAt(int32_t hour, int32_t minute) {
    return (hour < 6 || hour > 18 || (hour == 18 && minute >= 30)) ? 1 : 0;
}

float DaylightAt(int32_t hour, int32_t minute) {
    if (hour < 5 || hour >= 19) return 0.0f;
    if (hour == 5) return static_cast<float>(minute) / 60.0f;
    if (hour == 18) return 1.0f - static_cast<float>(minute) / 60.0f;
    return 1.0f;
}

void UpdateDayNight() {
    WorldClock& clock = g_world.m_clock;
    clock.isNight = IsNightAt(clock.gameHour, clock.gameMinute);
    DayLightFactor = DaylightAt(clock.gameHour, clock.gameMinute);
    if (WorldClientConnected() || WorldMenuHold()) {
        g_world.m_stormIntensity = 0.0f;
        return;
    }
    // The time panel's speed value stays at its default, so a game minute lasts
    // gv_worldspeed milliseconds.
    double minuteLength = ConsoleVariables[GV_WORLDSPEED].value / (((TIME_SPEED_DEFAULT - 17.0) / 67.0) * 7.0 + 1.0);
    double now = WorldNow();
    if (now - clock.minuteStartTime <= minuteLength) {
        ++FramesThisMinute;
        // The sun follows a smooth minute: each frame moves the fraction on by one
        // frame of the last minute (its counted frames and the ticking one), never
        // up to the next whole minute.
        if (FramesLastMinute > 1.0f) {
            double next = clock.clockValue + 1.0 / (FramesLastMinute + 2.0);
            double limit = clock.gameMinute + MINUTE_FRACTION_LIMIT;
            clock.clockValue = next < limit ? next : limit;
        }
        return;
    }
    FramesLastMinute = static_cast<float>(FramesThisMinute - 1);
    FramesThisMinute = 0;
    clock.minuteStartTime = now;
    clock.gameMinute += 1;
    if (clock.gameMinute >= 60) {
        clock.gameMinute = 0;
        clock.gameHour += 1;
        if (clock.gameHour >= 24) {
            clock.gameHour = 0;
            clock.gameDay += 1;
        }
    }
    clock.clockValue = clock.gameMinute;
}

void WorldTick() {
    if (g_world.m_frameCounter < 100) ++g_world.m_frameCounter;
    if (!WorldMenuHold() && !WorldEditorActive()) {
        UpdateProjectiles();
        DamageBase();
        // The craft step with the world: the same in a drawn and a headless game.
        UpdateTransportCraft();
        UpdateInfantry();
        if (g_worldOutputs.stepCharacters) g_worldOutputs.stepCharacters();
        UpdateDebris();
        // The gang vehicles: blended from the server's messages while connected,
        // else this program hosts them.
        if (WorldClientConnected()) AdvanceVehicleBlend(WorldNow());
        UpdateVehicles(WorldClientConnected() ? 0 : 1);
    }
    ResetNearestTrackers();
    WorldUpdateSkyColours();
    UpdateDayNight();
    LogWorldHashWhenDue();
}
