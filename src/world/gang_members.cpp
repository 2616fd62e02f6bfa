// Spawning a hired gangster: a free human node near the headquarters, a
// character slot set up on the gang's character model.
#include <cmath>
#include <cstdlib>

#include "base/console.h"
#include "city/city.h"
#include "city/occupancy.h"
#include "city/tile_types.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

namespace {

constexpr int32_t GANG_TYPE_POLICE_MODEL = 10;
constexpr int32_t HQ_SEARCH_OFFSET = 5;  // offsets -5 .. +4 around the headquarters
constexpr float HQ_SEARCH_REACH = 6.0f;  // tiles
constexpr int32_t CITY_EDGE_MARGIN = 3;

constexpr int32_t GANGSTER_MODELS[GANG_TYPE_COUNT][3] = {
    {1, 6, 33}, {10, 31, 32}, {9, 14, 30},  {0, 22, 23},  {7, 24, 25},  {13, 26, 27}, {3, 4, 5},
    {2, 8, 34}, {12, 12, 12}, {11, 11, 11}, {21, 21, 21}, {15, 16, 17}, {18, 19, 20},
};

// A human node of the cell at (x, y) chosen at random, or -1 when the cell has
// none or is of the empty tile kind.
int32_t NodeOfCell(int32_t x, int32_t y) {
    const MapTile* tile = GetTile(&g_city, x, y);
    if (!tile || tile->humanNodeCount == 0 || tile->type >= TILE_TYPE_ROWS) return -1;
    if (TileTypes[tile->type].category == 0) return -1;
    int32_t count = tile->humanNodeCount < TILE_NODE_SLOTS ? tile->humanNodeCount : TILE_NODE_SLOTS;
    return tile->humanNodes[std::rand() % count];
}

// The first free member row of the gang, or -1.
int32_t FreeMemberRow(const CGang* gang) {
    for (int32_t m = 0; m < GANG_MEMBER_COUNT; ++m) {
        if (!gang->members[m].used) return m;
    }
    return -1;
}

// The gang's first actor row (gang * 50 .. gang * 50 + 49) that is free and that
// no member row holds, or null. Member rows are sorted by rank, so a member's
// row number says nothing of its actor row.
CActor* FreeActorRow(const CGang* gang, int32_t gangIndex) {
    for (int32_t k = 0; k < ACTORS_PER_GANG; ++k) {
        CActor* actor = ActorAt(gangIndex * ACTORS_PER_GANG + k);
        if (!actor || actor->m_bInUse) continue;
        bool held = false;
        for (const GangMember& member : gang->members) held |= member.used && member.actor == actor;
        if (!held) return actor;
    }
    return nullptr;
}

// Puts the gangster into the world: member row `m` of the gang takes the
// template's values and a free actor row of the gang, which stands at the spawn
// point alive, idle and without an order.
void PlaceMember(CGang* gang, int32_t gangIndex, int32_t m, const GangMember* templ, const float position[3],
                 int32_t model) {
    GangMember& member = gang->members[m];
    if (templ) member = *templ;
    member.used = 1;
    member.gang = gangIndex;
    member.model = model;
    CActor* actor = FreeActorRow(gang, gangIndex);
    member.actor = actor;
    ++gang->memberCount;
    ++gang->aliveCount;
    if (!actor) return;
    ResetActor(actor);
    actor->m_bInUse = 1;
    actor->m_pGangMember = &member;
    actor->m_iGang = gangIndex;
    actor->m_iKind = static_cast<uint8_t>(gang->gangType == GANG_TYPE_POLICE ? GANG_TYPE_POLICE : gang->gangType % 9);
    actor->m_iHealth = 100;
    actor->m_fSpeed = 0.0f;
    actor->m_fDeathTime = 0.0;
    actor->m_pLastAttacker = nullptr;
    actor->m_pFollowTarget = nullptr;
    actor->m_iPathState = -1;
    actor->m_fOrderTime = 0.0;
    SetActorPosition(actor, position[0], position[1] + ACTOR_GROUND_LIFT, position[2]);
    actor->m_vRotation[0] = actor->m_vRotation[1] = actor->m_vRotation[2] = 0.0f;
    UpdateActorTile(actor);
}

bool NodeNearActor(int32_t node) {
    UnitFooting footings[WORLD_ACTOR_COUNT];
    for (int i = 0; i < WORLD_ACTOR_COUNT; ++i) {
        const CActor& actor = g_world.m_actors[i];
        footings[i] = UnitFooting{actor.m_bInUse, actor.m_vPosition[0], actor.m_vPosition[2]};
    }
    return IsSpawnNodeClearOfActors(&g_city, node, footings, WORLD_ACTOR_COUNT) != 0;
}

}  // namespace

int32_t PickGangsterModel(int32_t gangType) {
    if (gangType < 0 || gangType >= GANG_TYPE_COUNT) return 0;
    return GANGSTER_MODELS[gangType][std::rand() % 3];
}

int32_t AddGangMember(CGang* gang, const GangMember* templ, int32_t nodeMode) {
    CConsole* console = WorldConsole();
    if (gang->memberCount >= GANG_MEMBER_COUNT) {
        ConsolePrint(console, "AddGangMember() ERROR: List of gangsters is full");
        return -1;
    }
    if (gang->memberCount >= 1 && gang->hqX == 0.0f && gang->hqY == 0.0f) {
        ConsolePrint(console, "Need a HQ before you can spawn more than 1 gangster!");
        return -1;
    }
    // A given node passes or fails its tests the same way every time: it gets one attempt.
    const int attempts = nodeMode == 0 ? GANG_SPAWN_ATTEMPTS : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        int32_t node = nodeMode;
        if (nodeMode == 0) {
            int32_t dx = std::rand() % 10 - HQ_SEARCH_OFFSET;
            int32_t dy = std::rand() % 10 - HQ_SEARCH_OFFSET;
            node = NodeOfCell(static_cast<int32_t>(gang->hqX) + dx, static_cast<int32_t>(gang->hqY) + dy);
        }
        if (node < 0 || node >= g_city.humanNodes.count || NodeNearActor(node)) continue;
        const HumanNode& spawn = g_city.humanNodes.items[node];
        int32_t tileX = WorldToTile(spawn.position[0]);
        int32_t tileY = WorldToTile(spawn.position[2]);
        if (tileX <= 2 || tileY <= 2 || tileX >= CitySize - CITY_EDGE_MARGIN || tileY >= CitySize - CITY_EDGE_MARGIN) {
            continue;
        }
        if (nodeMode == 0 &&
            (std::fabs(gang->hqX - tileX) > HQ_SEARCH_REACH || std::fabs(gang->hqY - tileY) > HQ_SEARCH_REACH)) {
            continue;
        }
        int32_t gangType = gang->gangType == GANG_TYPE_POLICE ? GANG_TYPE_POLICE_MODEL : gang->gangType;
        int32_t model = PickGangsterModel(gangType);
        const uint8_t police = gangType == GANG_TYPE_POLICE || gangType == GANG_TYPE_POLICE_MODEL;
        const int32_t spawned =
            g_worldOutputs.spawnCharacter
                ? g_worldOutputs.spawnCharacter(model, spawn.position,
                                                static_cast<uint8_t>(templ ? templ->gang : GangIndexOf(gang)), police)
                : CHARACTER_SPAWNED;
        if (spawned == CHARACTER_NO_SLOT) continue;
        if (spawned == CHARACTER_SETUP_FAILED) return -2;
        const int32_t gangIndex = GangIndexOf(gang);
        const int32_t row = FreeMemberRow(gang);
        if (gangIndex < 0 || row < 0) {
            ConsolePrint(console, "AddGangMember() ERROR: List of gangsters is full");
            return -1;
        }
        PlaceMember(gang, gangIndex, row, templ, spawn.position, model);
        ConsolePrint(console,
                     "Spawning character for gang %d, Node %d [ Character model gang type %d ] [ Character model "
                     "index %d ]",
                     templ ? templ->gang : gangIndex, node, gang->gangType, model);
        ConsolePrint(console, "AddGangMember - normal 'return 0'");
        return 0;
    }
    ConsolePrint(console, "AddGangMember() ERROR: Unable to find spawn node!");
    return -1;
}
