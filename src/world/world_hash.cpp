/*
 * Reduces much of the game world's state to one 64-bit number at a set tick interval and logs it,
 * so that two runs can be compared by their logs. LogWorldHashWhenDue takes one call as one tick;
 * when a summary is due it writes the hash, then robot, battle and ground figures. The interval
 * comes from an environment variable, and without it nothing is logged. Between calls the code
 * keeps two tick counters, the interval and the robots' last positions.
 */
#include "world/world_hash.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/engine_core.h"
#include "base/log.h"
#include "city/terrain.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/infantry.h"
#include "world/robot_ai.h"
#include "world/robot_life.h"
#include "world/robot_upright.h"
#include "world/world_links.h"
#include "world/world_objects.h"

namespace {

constexpr uint64_t FNV_OFFSET = 1469598103934665603ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;

struct Hasher {
    uint64_t value = FNV_OFFSET;
    // Xor before multiply makes the result depend on the order of the bytes, so fields have to be
    // added in a fixed order.
    void Bytes(const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= FNV_PRIME;
        }
    }
    // Hashes the raw bytes of the value. Pass single fields rather than records with padding,
    // whose gap bytes have no set value. 0.0f and -0.0f compare equal yet hash differently.
    template <typename T>
    void Add(const T& v) {
        Bytes(&v, sizeof(v));
    }
};

// Every N ticks, 0 = never; read once.
int32_t HashInterval() {
    static int32_t interval = -1;
    if (interval >= 0) return interval;
    // Set before the variable is parsed, so a missing or refused value also counts as read and a
    // refusal is logged once.
    interval = 0;
    if (const char* text = std::getenv("BX_WORLD_HASH_EVERY")) {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        // The whole text must be the number: "250" gives 250, while "250x", "0" and an empty text
        // are refused and leave hashing off.
        if (*text && *end == '\0' && value > 0 && value <= 1000000) {
            interval = static_cast<int32_t>(value);
        } else {
            WriteLog("CGameWorld::[BX_WORLD_HASH_EVERY '%s' is not a count from 1 to 1000000; ignored]", text);
        }
    }
    return interval;
}

int32_t TicksSinceHash = 0;
int32_t TickCount = 0;

// Where each robot stood at the last summary, to count those that moved since.
Vec3 LastRobotPositions[WORLD_ROBOT_COUNT] = {};

// The battle's summary beside the hash: who died, came back, was hurt, moved, and
// how many soldiers stand.
void LogBattleSummary() {
    int32_t kills = 0, deaths = 0, hurt = 0, moved = 0;
    for (int32_t i = 0; i < WORLD_ROBOT_COUNT; ++i) {
        const CRobot& r = g_world.m_robots[i];
        // Kills and deaths are summed over all slots, in use or not, and are running totals:
        // nothing here resets them.
        kills += r.m_iKills;
        deaths += r.m_iDeaths;
        hurt += r.m_bInUse && r.m_fEnergy < ROBOT_FULL_ENERGY ? 1 : 0;
        const Vec3& last = LastRobotPositions[i];
        const float dx = r.m_vPosition.x - last.x, dz = r.m_vPosition.z - last.z;
        // Compares squared distance over the ground, without height: steps of 0.8 and 0.7 give
        // 1.13 and count, 0.6 and 0.6 give 0.72 and do not. At the first summary the old positions
        // are still the origin.
        moved += r.m_bInUse && dx * dx + dz * dz > 1.0f ? 1 : 0;
        LastRobotPositions[i] = r.m_vPosition;
    }
    int32_t standing = 0;
    const int32_t soldiers = ActiveInfantryCount();
    for (int32_t i = 0; i < soldiers; ++i) {
        const uint8_t state = g_world.m_infantry[i].m_iState;
        standing += state == INFANTRY_HALTED || state == INFANTRY_ADVANCING ? 1 : 0;
    }
    WriteLog(
        "CGameWorld::[Battle: %d kills, %d deaths, %d respawns, %d back from below the ground, %d hits, %d hurt, "
        "%d moved, %d of %d soldiers standing]",
        kills, deaths, RobotRespawns, RobotFallReturns, RobotHitsTaken, hurt, moved, standing, soldiers);
}

}  // namespace

// Adding, dropping or reordering a field changes the result, so hashes compare only between
// programs with the same list. Actor, vehicle and robot slots not in use are hashed as well, so
// values left in them count.
uint64_t WorldStateHash() {
    Hasher h;
    for (const CActor& a : g_world.m_actors) {
        h.Add(a.m_bInUse);
        h.Add(a.m_iState);
        h.Add(a.m_iOrder);
        h.Add(a.m_iHealth);
        h.Add(a.m_iGang);
        h.Bytes(a.m_vPosition, sizeof(a.m_vPosition));
    }
    for (const CVehicle& v : g_world.m_vehicles) {
        h.Add(v.m_bInUse);
        h.Bytes(v.m_vPosition, sizeof(v.m_vPosition));
    }
    for (const CRobot& r : g_world.m_robots) {
        h.Add(r.m_bInUse);
        h.Add(r.m_iTeam);
        h.Add(r.m_vPosition);
        h.Add(r.m_vRotation);
        h.Add(r.m_fArmor);
        h.Add(r.m_fEnergy);
        h.Add(r.m_iTarget);
        // The path enters through its state and node; m_pPath is an address, which can differ
        // between runs that play alike.
        h.Add(r.m_iPathState);
        h.Add(r.m_iPathNode);
        h.Add(r.m_iCellX);
        h.Add(r.m_iCellZ);
        h.Add(r.m_iKills);
        h.Add(r.m_iDeaths);
        h.Add(r.m_iFlares);
        h.Add(r.m_fLastFire);
        for (const RobotPartSlot& part : r.m_Parts) {
            h.Add(part.m_iModel);
            h.Add(part.m_fPitch);
            h.Add(part.m_fYaw);
        }
    }
    for (const CGang& g : g_world.m_gangs) {
        h.Add(g.active);
        h.Add(g.money);
        h.Add(g.respect);
        h.Add(g.score);
        h.Add(g.hqX);
        h.Add(g.hqY);
        h.Add(g.memberCount);
        h.Bytes(g.colour, sizeof(g.colour));
    }
    for (const GangMember& row : HireableGangsters.rows) {
        h.Add(row.used);
        h.Add(row.price);
        h.Add(row.wage);
        h.Bytes(row.skills, sizeof(row.skills));
    }
    for (const Projectile& p : g_world.m_projectiles) {
        // Free slots are skipped and slot numbers are not hashed: a lone projectile gives the same
        // value in slot 3 as in slot 5.
        if (!p.m_bInUse) continue;
        h.Add(p.m_iKind);
        h.Add(p.m_iTeam);
        h.Bytes(p.m_vPosition, sizeof(p.m_vPosition));
        h.Add(p.m_fSpeed);
    }
    for (const InfantryRecord& s : g_world.m_infantry) {
        h.Bytes(s.m_vPosition, sizeof(s.m_vPosition));
        h.Add(s.m_fHeading);
        h.Add(s.m_iTeam);
        h.Add(s.m_iState);
        h.Add(s.m_iTarget);
    }
    for (const DebrisPiece& d : g_world.m_debris) {
        h.Add(d.inUse);
        h.Bytes(d.position, sizeof(d.position));
    }
    h.Add(PlayerRobotIndex);
    h.Add(RobotCount);
    for (float health : TeamBaseHealth) h.Add(health);
    for (const CommandPoint& point : CommandPoints) {
        h.Add(point.position);
        h.Add(point.meter);
    }
    for (const IcbmRecord& record : IcbmRecords) {
        h.Add(record.inFlight);
        h.Add(record.phase);
        h.Add(record.position);
    }
    for (const EnvironmentBuilding& building : EnvironmentBuildings) {
        h.Bytes(building.position, sizeof(building.position));
        h.Add(building.kind);
    }
    for (const Vec3& craft : CraftPositions) h.Add(craft);
    const WorldClock& c = g_world.m_clock;
    h.Add(c.gameDay);
    h.Add(c.gameHour);
    h.Add(c.gameMinute);
    h.Add(c.isNight);
    return h.value;
}

namespace {

// How the camera and the robots' path ends sit on the terrain, measured against
// the terrain itself: the camera's height above the ground under it, and how
// many path ends (the waypoints scripts set) lie on the ground.
void LogGroundFollowing() {
    const float* eye = g_engineCore.m_camPos;  // stored negated
    // With eye[1] = -12 over ground at height 10 this is 12 - 10 = 2.
    const float above = -eye[1] - GetTerrainHeight(-eye[0], -eye[2]);
    int32_t ends = 0, grounded = 0;
    for (const CRobot& r : g_world.m_robots) {
        // The goal is the entry at index pointCount, so worldPoints needs pointCount + 1 entries.
        // A negative count becomes a huge size_t and is skipped too.
        if (!r.m_bInUse || !r.m_pPath || size_t(r.m_pPath->pointCount) >= r.m_pPath->worldPoints.size()) continue;
        const Vec3& goal = r.m_pPath->worldPoints[size_t(r.m_pPath->pointCount)];
        ++ends;
        if (std::fabs(goal.y - GetTerrainHeight(goal.x, goal.z)) < 0.01f) ++grounded;
    }
    WriteLog("CGameWorld::[Ground: camera %.2f above it, %d of %d path ends on it]", static_cast<double>(above),
             grounded, ends);
}

}  // namespace

void LogWorldHashWhenDue() {
    // Counted even while hashing is off, so the logged tick is the number of calls so far.
    ++TickCount;
    int32_t interval = HashInterval();
    if (interval == 0) return;
    // Stands ahead of the early return below, so it runs on each tick while hashing is on, not
    // just on those with a summary.
    WatchRobotsUpright(WorldNow());
    // With an interval of 60, 59 calls return here and ticks 60, 120 and 180 write a summary.
    if (++TicksSinceHash < interval) return;
    TicksSinceHash = 0;
    const WorldClock& c = g_world.m_clock;
    WriteLog("CGameWorld::[World hash %016llx at tick %d, day %d %02d:%02d]",
             static_cast<unsigned long long>(WorldStateHash()), TickCount, c.gameDay, c.gameHour, c.gameMinute);
    int32_t inUse = 0, withPath = 0;
    for (const CRobot& r : g_world.m_robots) {
        inUse += r.m_bInUse;
        withPath += r.m_bInUse && r.m_pPath ? 1 : 0;
    }
    WriteLog("CGameWorld::[Robots: %d in use, %d on a path, %d path points reached, %d script calls]", inUse, withPath,
             RobotPathPointsReached, RobotScriptCalls);
    const RobotsDownCount down = RobotsDown();
    WriteLog("CGameWorld::[Robots down: %d of %d living on their side or back for more than 5 s; at worst %d of %d]",
             down.down, down.living, down.mostDown, down.mostLiving);
    LogBattleSummary();
    LogGroundFollowing();
}
