/*
 * Sets out the battle's bases, command points, buildings, missiles and craft on the terrain, then
 * runs the missile war and the transports. PlaceEnvironmentBuildings must come first, since the
 * per-tick code reads the positions it leaves in the shared global arrays. From then on DamageBase
 * turns robots near a command point into a meter, a high enough meter into a launch, and the
 * missile's flight into base damage or a ground blast. UpdateTransportCraft moves the transports
 * on its own timer. The base, light and open-point queries read the same arrays without changing
 * them.
 */
#include "world/world_objects.h"

#include <cmath>
#include <cstdlib>

#include "base/console.h"
#include "base/log.h"
#include "city/terrain.h"
#include "models/model.h"
#include "world/environment_placement.h"
#include "world/explosion.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/robot_model_table.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

namespace {
// The x and z here are the source that TeamBasePositions is restored from; the height of 0 stands
// only until PlaceEnvironmentBuildings reads the terrain.
constexpr float BASE_SPOTS[TEAM_BASE_COUNT][3] = {{-764.0f, 0.0f, -1670.0f}, {1238.0f, 0.0f, 1180.0f}};
constexpr double METER_INTERVAL_MS = 1000.0;
constexpr float METER_RADIUS = 200.0f;
constexpr double LAUNCH_WAIT_MS = 60000.0;
constexpr float BASE_HIT_RADIUS = 260.0f;
constexpr float IMPACT_BLAST_RADIUS = 3.0f;
constexpr double CRAFT_STEP_MS = 33.0;

// Far enough in the past that the first call passes its interval test even at time 0.
double LastMeterTime = -1.0e9;
double LastCraftStep = -1.0e9;

float GroundDistance(const Vec3& a, float x, float z) {
    float dx = a.x - x, dz = a.z - z;
    return std::sqrt(dx * dx + dz * dz);
}

// Leaves launchTime and delay alone, so the wait for the next launch runs from the last launch and
// not from the impact.
void ReturnToPad(IcbmRecord* record) {
    record->inFlight = 0;
    record->phase = ICBM_ON_PAD;
    record->position = record->launchSite;
    record->velocity = Vec3{};
    record->pitch = 0.0f;
}

void Blast(const IcbmRecord& record) {
    Explosion(&g_world, record.position.x, record.position.y, record.position.z, -1, IMPACT_BLAST_RADIUS, 1, -1);
}

// Adds 1 per team 0 robot and takes 1 per other robot within 200 units of a point, once a second.
// Three against one gives +2 a second, so a meter at 0 passes the launch mark of 100 on the 51st
// update, at 102. A robot between two points can count for both, as points may stand only 300
// apart.
void UpdateMeters() {
    double now = WorldNow();
    if (now - LastMeterTime < METER_INTERVAL_MS) return;
    // Taking the present time, not the old time plus 1000, means a long stall costs updates
    // instead of causing a burst of them.
    LastMeterTime = now;
    for (CommandPoint& point : CommandPoints) {
        for (const CRobot& robot : g_world.m_robots) {
            if (!robot.m_bInUse) continue;
            if (GroundDistance(point.position, robot.m_vPosition.x, robot.m_vPosition.z) > METER_RADIUS) continue;
            point.meter += robot.m_iTeam == 0 ? 1.0f : -1.0f;
        }
        // Clamped after all robots are summed, so their order in the array does not matter.
        if (point.meter > COMMAND_METER_LIMIT) point.meter = COMMAND_METER_LIMIT;
        if (point.meter < -COMMAND_METER_LIMIT) point.meter = -COMMAND_METER_LIMIT;
    }
}

void TrailSmoke(const IcbmRecord& record) {
    for (int k = 0; k < 2; ++k) {
        ParticleDesc p{};
        p.kind = 2;
        p.colour[0] = p.colour[1] = p.colour[2] = 0.235294f;
        p.colour[3] = 0.501961f;
        p.size = float(std::rand() % 50) / 4000.0f + 0.01f;
        p.position[0] = record.position.x + float(std::rand() % 100 - 50) * 0.08f;
        p.position[1] = record.position.y + float(std::rand() % 100 - 50) * 0.1f + 3.0f;
        p.position[2] = record.position.z + float(std::rand() % 100 - 50) * 0.08f;
        p.velocity[0] = float(std::rand() % 50 - 26) * -0.5f;
        p.velocity[1] = float(std::rand() % 50) * 2.5f;
        p.velocity[2] = float(std::rand() % 50 - 25) * -0.5f;
        // The division is between integers, so fade is a whole number from 0 to 12.
        p.fade = float(std::rand() % 1000 / 80);
        EmitWorldParticle(p);
    }
}

// Moves one missile by t frames through its three phases. Height changes by velocity.y - 4 per
// frame, so the starting speed of 8 climbs at 4, and the loss of 0.05 per frame brings that to
// nothing after about 80 frames. From 12.5 seconds the boost adds 0.4 per frame, a net gain of
// 0.35, until the speed reaches about 15.
void FlyMissile(IcbmRecord* record, float t, double now) {
    TrailSmoke(*record);
    double sinceLaunch = now - record->launchTime;
    if (record->phase == ICBM_ON_PAD) {
        if (sinceLaunch >= 9100.0) {
            record->phase = ICBM_CLIMBING;
            record->velocity = Vec3{0.0f, 8.0f, 0.0f};
        }
        // Returning here keeps the sink and the speed loss below from pulling a waiting missile
        // under its pad; the climb starts on the next call.
        return;
    }
    if (record->phase == ICBM_CLIMBING) {
        if (sinceLaunch >= 12500.0 && record->velocity.y < 15.0f) record->velocity.y += 0.4f * t;
        // At 2000 units the missile jumps straight above its target and keeps its upward speed.
        // From a speed of 15 it rises for some 220 more frames before it comes down.
        if (record->position.y >= 2000.0f) {
            record->phase = ICBM_FALLING;
            record->position.x = record->target.x;
            record->position.z = record->target.z;
        }
    } else {
        // At 0.35 degrees per frame the half turn takes about 515 frames.
        record->pitch += 0.35f * t;
        if (record->pitch > 180.0f) record->pitch = 180.0f;
    }
    record->position.y -= 4.0f * t;
    record->position.x += record->velocity.x * t;
    record->position.y += record->velocity.y * t;
    record->position.z += record->velocity.z * t;
    record->velocity.y -= 0.05f * t;
}

float Distance(const Vec3& a, const float* b) {
    float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A missile that has left its pad hits a base it comes near; one falling below
// its target hits the ground.
void CheckImpact(IcbmRecord* record) {
    if (record->phase == ICBM_ON_PAD) return;
    for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
        if (Distance(record->position, TeamBasePositions[b]) >= BASE_HIT_RADIUS) continue;
        // The blast and the notification both need the impact position, so they come before
        // ReturnToPad overwrites it. The return after that keeps one missile from being tested
        // against the second base from its pad.
        Blast(*record);
        // A full base of 15000 is down to 0 after 30 hits.
        TeamBaseHealth[b] -= BASE_MISSILE_DAMAGE;
        if (TeamBaseHealth[b] < 0.0f) TeamBaseHealth[b] = 0.0f;
        ConsolePrint(WorldConsole(), "Base %d hit for 500 damage!", b + 1);
        const float at[3] = {record->position.x, record->position.y, record->position.z};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        PostNotification("500 dmg", at, white);
        ReturnToPad(record);
        return;
    }
    if (record->phase == ICBM_FALLING && record->position.y < record->target.y - 5.0f) IcbmImpactEffect(record);
}

// Draws all four craft again until each pair is 200 units apart on the ground, and keeps the last
// draw if no attempt succeeds. Rows 0 and 2 are then replaced by the transports' start points, so
// the random spots last only for rows 1 and 3. The base positions must be set before this runs.
void PlaceCraft() {
    for (int attempt = 0; attempt < PLACEMENT_ATTEMPTS; ++attempt) {
        for (Vec3& craft : CraftPositions) {
            craft.x = float(std::rand() % 2000 - 1000);
            craft.z = float(std::rand() % 2000 - 1000);
            craft.y = GetTerrainHeight(craft.x, craft.z) + float(std::rand() % 50 + 200);
        }
        bool apart = true;
        for (int i = 1; i < CRAFT_COUNT && apart; ++i) {
            for (int j = 0; j < i; ++j) {
                if (GroundDistance(CraftPositions[j], CraftPositions[i].x, CraftPositions[i].z) < 200.0f) apart = false;
            }
        }
        if (apart) break;
    }
    // With the fixed base spots, transport 0 starts near x -458, z -2505 and transport 1 near x
    // 743, z 1770.
    CraftPositions[0] =
        Vec3{TeamBasePositions[0][0] * 0.6f, float(std::rand() % 50 + 300), TeamBasePositions[0][2] * 1.5f};
    CraftPositions[2] =
        Vec3{TeamBasePositions[1][0] * 0.6f, float(std::rand() % 50 + 300), TeamBasePositions[1][2] * 1.5f};
}

// Team 0 flies towards +z and team 1 towards -z; multiplying z by direction lets one test serve
// both. Soldiers are loaded only at the wrap, so the first pass drops none: from z -2505, team 0
// needs 12010 steps to reach 3500, over six minutes at 33 ms a step.
void StepTransport(int team) {
    Vec3& craft = CraftPositions[team * 2];
    TransportDrop& drop = TransportDrops[team];
    float direction = team == 0 ? 1.0f : -1.0f;
    craft.z += 0.5f * direction;
    if (craft.z * direction >= 3500.0f) {
        craft.z = -3500.0f * direction;
        drop.dropping = 1;
        drop.count = InfantryCount / 4;
    }
    // Within 700 units of the middle a loaded craft sinks until it meets the terrain, then lands
    // one soldier per step while it still moves forward. Once dropping is cleared, or the craft
    // leaves this strip, it climbs back to 350.
    if (std::fabs(craft.z) < 700.0f && drop.dropping) {
        if (GetTerrainHeight(craft.x, craft.z) < craft.y) {
            craft.y -= 0.15f;
            craft.z += 0.15f * direction;
        } else {
            const float x = craft.x + float(std::rand() % 50 - 25);
            const float z = craft.z + float(std::rand() % 220 - 110);
            SpawnInfantry(x, craft.y, z, team);
            if (--drop.count <= 0) drop.dropping = 0;
        }
    } else if (craft.y < 350.0f) {
        craft.y += 0.1f;
        if (craft.y > 350.0f) craft.y = 350.0f;
    }
}

}  // namespace

float TeamBasePositions[TEAM_BASE_COUNT][3] = {{-764.0f, 0.0f, -1670.0f}, {1238.0f, 0.0f, 1180.0f}};
float TeamBaseHealth[TEAM_BASE_COUNT] = {BASE_FULL_HEALTH, BASE_FULL_HEALTH};
EnvironmentBuilding EnvironmentBuildings[ENVIRONMENT_BUILDING_COUNT] = {};
CommandPoint CommandPoints[COMMAND_POINT_COUNT] = {};
Vec3 CommandPointMarkers[COMMAND_POINT_MARKER_COUNT] = {};
IcbmRecord IcbmRecords[ICBM_COUNT] = {};
int32_t SiloCount = 0;
Vec3 CraftPositions[CRAFT_COUNT] = {};
TransportDrop TransportDrops[2] = {};

void ClearWorldObjectPositions() {
    for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
        for (int k = 0; k < 3; ++k) TeamBasePositions[b][k] = BASE_SPOTS[b][k];
    }
    for (EnvironmentBuilding& building : EnvironmentBuildings) building = EnvironmentBuilding{};
}

void IcbmImpactEffect(IcbmRecord* record) {
    Blast(*record);
    ReturnToPad(record);
}

void ResetIcbmRecord(IcbmRecord* record) {
    *record = IcbmRecord{};
    record->delay = std::rand() % 5000;
}

// The launch time of -60000 cancels the fixed one-minute wait, leaving just the random delay: with
// a delay of 3200 the missile is ready once the clock passes 3200. inFlight is not touched, so the
// record must have been reset before.
void SetIcbmPad(IcbmRecord* record, float x, float y, float z) {
    record->launchSite = Vec3{x, y - 65.0f, z};
    record->position = record->launchSite;
    record->launchTime = -60000.0;
    record->delay = std::rand() % 5000;
}

// Leaves the base positions and the building rows as they are; PlaceEnvironmentBuildings writes
// those after calling this.
void ClearWorldObjects() {
    WriteLog("CGameWorld::[Clearing all buildings/ICBMs/CMDPts...]");
    SiloCount = 0;
    for (IcbmRecord& record : IcbmRecords) ResetIcbmRecord(&record);
    for (CommandPoint& point : CommandPoints) point = CommandPoint{};
    for (float& health : TeamBaseHealth) health = BASE_FULL_HEALTH;
    for (Vec3& craft : CraftPositions) craft = Vec3{};
    for (TransportDrop& drop : TransportDrops) drop = TransportDrop{};
    LastMeterTime = -1.0e9;
}

void LaunchIcbm(IcbmRecord* record, const Vec3& target) {
    ConsolePrint(WorldConsole(), "ICBM launched @ [%0.2f %0.2f]!", double(target.x), double(target.y));
    record->position = record->launchSite;
    // The scatter is at most about 71 units on the ground, well inside the 260-unit hit radius, so
    // it does not by itself make a missile miss its base.
    record->target.x = target.x + float(std::rand() % 100 - 50);
    record->target.y = target.y;
    record->target.z = target.z + float(std::rand() % 100 - 50);
    record->velocity = Vec3{};
    record->launchTime = WorldNow();
    record->inFlight = 1;
    // The missile is in flight from now on but stays on its pad until FlyMissile has counted 9.1
    // seconds from launchTime.
    record->phase = ICBM_ON_PAD;
    record->delay = std::rand() % 5000;
    PlayWorldCue("ICBM_Launch", record->position.x, record->position.y, record->position.z);
    PlayWorldCue("WarningSiren", record->position.x, record->position.y, record->position.z);
}

// Ties missile k to command point k. An idle missile needs both its wait to be over and its meter
// beyond 100 either way: launched at 100000 with a new delay of 2000, it can go again after
// 162000. A missile launched here first moves on the next call.
void DamageBase() {
    UpdateMeters();
    const double now = WorldNow();
    const float t = WorldFrameFactor();
    for (int k = 0; k < ICBM_COUNT; ++k) {
        IcbmRecord& record = IcbmRecords[k];
        const float meter = CommandPoints[k].meter;
        if (!record.inFlight) {
            if (now - record.launchTime > record.delay + LAUNCH_WAIT_MS && std::fabs(meter) > COMMAND_METER_LAUNCH) {
                // A positive meter means team 0 holds the point, so the target is base 1; a
                // negative one aims at base 0.
                int base = meter > COMMAND_METER_LAUNCH ? 1 : 0;
                LaunchIcbm(&record,
                           Vec3{TeamBasePositions[base][0], TeamBasePositions[base][1], TeamBasePositions[base][2]});
            }
            continue;
        }
        FlyMissile(&record, t, now);
        CheckImpact(&record);
    }
}

// Makes at most one step per call, so slow frames slow the craft down and no steps are made up.
// Rows 1 and 3 do not move here.
void UpdateTransportCraft() {
    if (WorldPaused()) return;
    double now = WorldNow();
    if (now - LastCraftStep < CRAFT_STEP_MS) return;
    LastCraftStep = now;
    StepTransport(0);
    StepTransport(1);
}

// Height is ignored and the edges count as inside. Base 0 covers x -794 to -734 and z -1800 to
// -1540.
int32_t GetBaseAtPoint(float x, float z) {
    for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
        if (std::fabs(x - TeamBasePositions[b][0]) <= 30.0f && std::fabs(z - TeamBasePositions[b][2]) <= 130.0f) {
            return b;
        }
    }
    return -1;
}

int32_t BaseLightPositions(int32_t base, Vec3 out[BASE_LIGHT_COUNT]) {
    if (base < 0 || base >= TEAM_BASE_COUNT) return 0;
    const CModel* model = RobotModelAt(BASE_INTERIOR_MODEL);
    if (!model || !model->m_pJoints) return 0;
    int32_t count = 0;
    // Joint 0 is skipped, and a model with fewer joints gives fewer lights: 6 joints give 5. The
    // position is the joint matrix's translation row moved to the base, with no turn applied.
    for (int joint = 1; joint <= BASE_LIGHT_COUNT && joint < model->m_NumJoints; ++joint) {
        const Matrix4x4& m = model->m_pJoints[joint].m_Absolute;
        out[count++] = Vec3{m.m[3][0] + TeamBasePositions[base][0], m.m[3][1] + TeamBasePositions[base][1],
                            m.m[3][2] + TeamBasePositions[base][2]};
    }
    return count;
}

void FindNearestBaseLights(float x, float y, float z, Vec3* outNearest, Vec3* outSecond, Vec3* outNearestPosition) {
    if (!outNearest || !outSecond) return;
    const Vec3 down{0.0f, -1.0f, 0.0f};
    *outNearest = *outSecond = down;
    // Squared distances, with -1 for no light found yet.
    float best[2] = {-1.0f, -1.0f};
    Vec3 bestPosition[2];
    for (int32_t base = 0; base < TEAM_BASE_COUNT; ++base) {
        Vec3 lights[BASE_LIGHT_COUNT];
        const int32_t count = BaseLightPositions(base, lights);
        for (int32_t k = 0; k < count; ++k) {
            const Vec3& l = lights[k];
            const float d = (x - l.x) * (x - l.x) + (y - l.y) * (y - l.y) + (z - l.z) * (z - l.z);
            if (best[0] < 0.0f || d < best[0]) {
                // The old nearest moves down to second before it is overwritten. Squared distances
                // 9, 4 and 16 in turn leave 4 and 9.
                best[1] = best[0];
                bestPosition[1] = bestPosition[0];
                best[0] = d;
                bestPosition[0] = l;
            } else if (best[1] < 0.0f || d < best[1]) {
                best[1] = d;
                bestPosition[1] = l;
            }
        }
    }
    Vec3* outs[2] = {outNearest, outSecond};
    for (int k = 0; k < 2; ++k) {
        const float length = std::sqrt(best[k]);
        // Keeps the default direction when no light was found or the point lies exactly on one,
        // which would divide by zero. The test on best is needed as well, since the root of -1 is
        // NaN and passes the length test.
        if (best[k] < 0.0f || length <= 0.0f) continue;
        const Vec3& l = bestPosition[k];
        *outs[k] = Vec3{(x - l.x) / length, (y - l.y) / length, (z - l.z) / length};
    }
    if (outNearestPosition && best[0] >= 0.0f) *outNearestPosition = bestPosition[0];
}

namespace {

// Looks only at rows below before, so a building being placed is not compared with itself or with
// rows left from an earlier layout.
bool NearBuilding(float x, float z, float radius, int before) {
    for (int i = 0; i < before; ++i) {
        const EnvironmentBuilding& b = EnvironmentBuildings[i];
        if (b.kind == ENVIRONMENT_KIND_NONE) continue;
        float dx = b.position[0] - x, dz = b.position[2] - z;
        if (dx * dx + dz * dz < radius * radius) return true;
    }
    return false;
}

bool NearBase(float x, float z, float radius) {
    for (const float* base : TeamBasePositions) {
        float dx = base[0] - x, dz = base[2] - z;
        if (dx * dx + dz * dz < radius * radius) return true;
    }
    return false;
}

// Each draw must lie within 1536 of the centre on both axes, 400 from the bases, 300 from earlier
// points and above height 60. A heights-only call keeps x and z and returns after one terrain
// read.
void PlaceCommandPoint(int index, uint8_t heightsOnly) {
    CommandPoint& point = CommandPoints[index];
    for (int attempt = 0; attempt < PLACEMENT_ATTEMPTS; ++attempt) {
        if (!heightsOnly) {
            float x = float(std::rand() % 4096 - 2048), z = float(std::rand() % 4096 - 2048);
            point.position.x = x;
            point.position.z = z;
            if (std::fabs(x) > 1536.0f || std::fabs(z) > 1536.0f || NearBase(x, z, 400.0f)) continue;
            bool crowded = false;
            for (int j = 0; j < index; ++j) {
                if (GroundDistance(CommandPoints[j].position, x, z) < 300.0f) crowded = true;
            }
            if (crowded) continue;
        }
        point.position.y = GetTerrainHeight(point.position.x, point.position.z);
        if (point.position.y > 60.0f || heightsOnly) return;
    }
    ConsolePrint(WorldConsole(), "ERROR! CMD Point Placement timed out!");
}

void PlaceBuilding(int index, uint8_t heightsOnly) {
    EnvironmentBuilding& building = EnvironmentBuildings[index];
    bool placed = false;
    for (int attempt = 0; attempt < PLACEMENT_ATTEMPTS && !placed; ++attempt) {
        if (!heightsOnly) {
            // Kinds repeat every six rows, so silos are rows 5, 11, 17, 23 and 29. Modulo 5 those
            // rows give command points 0 to 4, so when every silo is placed, missile k stands near
            // the point whose meter launches it.
            building.kind = uint8_t(index % 6 + ENVIRONMENT_KIND_FIRST);
            if (building.kind == 30 || building.kind == 32) {
                building.position[0] = float(std::rand() % 4096 - 2048);
                building.position[2] = float(std::rand() % 4096 - 2048);
            } else {
                const CommandPoint& near = CommandPoints[index % COMMAND_POINT_COUNT];
                building.position[0] = near.position.x + float(std::rand() % 256 - 128);
                building.position[2] = near.position.z + float(std::rand() % 256 - 128);
            }
            if (NearBuilding(building.position[0], building.position[2], 100.0f, index) ||
                NearBase(building.position[0], building.position[2], 230.0f)) {
                continue;
            }
        }
        building.position[1] = GetTerrainHeight(building.position[0], building.position[2]);
        placed = building.position[1] > 50.0f || heightsOnly;
    }
    if (!placed) {
        ConsolePrint(WorldConsole(), "ERROR! ENV OBJECT Point Placement timed out!");
        return;
    }
    // Skipped on a heights-only pass, because SetIcbmPad would pull a flying missile back to its
    // pad and restart its wait.
    if (!heightsOnly && building.kind == ENVIRONMENT_KIND_SILO && SiloCount < ICBM_COUNT) {
        SetIcbmPad(&IcbmRecords[SiloCount], building.position[0], building.position[1], building.position[2]);
        ++SiloCount;
    }
}

}  // namespace

// The order matters: command points are kept away from the bases, most buildings are set around
// command points, and the markers and craft use the finished positions. A heights-only pass keeps
// every x and z, the meters and the base health, and reads the terrain again.
void PlaceEnvironmentBuildings(int32_t recalcHeightsOnly) {
    WriteLog("CGameWorld::[Placing environment buildings...RecalcHightsOnly(%d)]", recalcHeightsOnly);
    const uint8_t heightsOnly = recalcHeightsOnly ? 1 : 0;
    if (!heightsOnly) ClearWorldObjects();
    for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
        TeamBasePositions[b][0] = BASE_SPOTS[b][0];
        TeamBasePositions[b][2] = BASE_SPOTS[b][2];
        TeamBasePositions[b][1] = GetTerrainHeight(BASE_SPOTS[b][0], BASE_SPOTS[b][2]);
    }
    for (int i = 0; i < COMMAND_POINT_COUNT; ++i) PlaceCommandPoint(i, heightsOnly);
    for (int i = 0; i < ENVIRONMENT_BUILDING_COUNT; ++i) PlaceBuilding(i, heightsOnly);
    // A heights-only pass moves each silo's missile with its ground.
    if (heightsOnly) {
        int silo = 0;
        for (const EnvironmentBuilding& b : EnvironmentBuildings) {
            if (b.kind != ENVIRONMENT_KIND_SILO || silo >= SiloCount) continue;
            IcbmRecord& record = IcbmRecords[silo++];
            record.launchSite = Vec3{b.position[0], b.position[1] - 65.0f, b.position[2]};
            // A missile in flight keeps its course; only the pad it will return to moves.
            if (!record.inFlight) record.position = record.launchSite;
        }
    }
    // Marker 0 is the centre of the map, and markers 1 to 5 follow the command points.
    CommandPointMarkers[0] = Vec3{0.0f, GetTerrainHeight(0.0f, 0.0f), 0.0f};
    for (int i = 0; i < COMMAND_POINT_COUNT; ++i) {
        const Vec3& p = CommandPoints[i].position;
        CommandPointMarkers[i + 1] = Vec3{p.x, GetTerrainHeight(p.x, p.z), p.z};
    }
    if (!heightsOnly) PlaceCraft();
}

// Needs the bases and buildings in place first, as rows with kind 0 are passed over. The fallback
// point does not look at the terrain.
Vec3 FindOpenPointInWorld() {
    for (int attempt = 0; attempt < OPEN_POINT_ATTEMPTS; ++attempt) {
        float x = float(std::rand() % 4096 - 2048), z = float(std::rand() % 4096 - 2048);
        if (NearBuilding(x, z, 100.0f, ENVIRONMENT_BUILDING_COUNT) || NearBase(x, z, 230.0f)) continue;
        float y = GetTerrainHeight(x, z);
        if (y > 50.0f) return Vec3{x, y, z};
    }
    ConsolePrint(WorldConsole(), "ERROR! FindOpenPointInWorld() timed out!");
    return Vec3{0.0f, 500.0f, 0.0f};
}
