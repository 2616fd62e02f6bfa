/*
 * Founds gangs and runs those that act on their own. CreateGang resets the record, finds a
 * headquarters, then builds one random template per starting gangster and hands it to
 * AddGangMember, which places the gangster in the world. The headquarters must come first, because
 * ordinary members spawn around it and AddGangMember refuses a second member without one.
 * GangAITick then works on the finished gang, drawing income and giving orders to idle gangsters.
 * Placement, skills and orders all draw on std::rand, so their results depend on its shared
 * sequence.
 */
#include "world/gang_game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/log.h"
#include "city/city.h"
#include "world/game_city.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/territory.h"
#include "world/world_links.h"

namespace {

constexpr uint8_t HQ_TILE_CATEGORY = 2;
constexpr uint8_t STREET_CATEGORY = 1;
constexpr uint8_t EMPTY_BUILDING_TYPE = 100;
constexpr uint8_t POLICE_HQ_TYPE = 88;
constexpr int32_t RESPECT_DRAW = 1000;
constexpr int32_t RESPECT_GIFT = 100;
constexpr float WAYPOINT_HEIGHT = 1.4f;

// Cells outside the map give category 0, so callers can pass a neighbouring cell without checking
// it first.
uint8_t CategoryOfCell(int32_t cell) {
    if (cell < 0 || cell >= CitySize * CitySize) return 0;
    return GameTileCategory(g_city.tiles[cell].type);
}

bool NearOtherHeadquarters(const CGang* gang, int32_t x, int32_t y) {
    // Both axes must be closer than the spacing for a clash. With a CitySize of 100 the whole
    // division gives 16, so a headquarters 15 tiles away in x and 40 in y does not count as near.
    const float spacing = float(CitySize / 6);
    for (const CGang& other : g_world.m_gangs) {
        if (&other == gang || !other.active || other.hqX == 0.0f || other.hqY == 0.0f) continue;
        if (std::fabs(other.hqX - float(x)) < spacing && std::fabs(other.hqY - float(y)) < spacing) return true;
    }
    return false;
}

bool IsNamedPoint(int32_t x, int32_t y) {
    for (const NamedPoint& point : g_city.namedPoints) {
        if (point.used && point.x == x && point.y == y) return true;
    }
    return false;
}

bool AcceptHeadquarters(const CGang* gang, int32_t x, int32_t y) {
    if (NearOtherHeadquarters(gang, x, y) || IsNamedPoint(x, y)) return false;
    const int32_t cell = x * CitySize + y;
    const MapTile& tile = g_city.tiles[cell];
    if (CategoryOfCell(cell) != HQ_TILE_CATEGORY || tile.type == EMPTY_BUILDING_TYPE) return false;
    if (TerritoryOwner(&g_city, x, y) != TERRITORY_NONE || tile.businessKind == TILE_KIND_HEADQUARTERS) return false;
    // Cells are numbered x * CitySize + y, so one cell up or down is the neighbour in y. A street
    // that touches the tile only on its x sides does not qualify.
    return CategoryOfCell(cell + 1) == STREET_CATEGORY || CategoryOfCell(cell - 1) == STREET_CATEGORY;
}

bool FindHeadquarters(CGang* gang) {
    // The same margin is cut from both ends: a CitySize of 100 leaves a span of 90 and coordinates
    // 5 to 94. A span of 0 must stop here, since it is the divisor of the random draws below.
    const int32_t span = CitySize - 2 * GANG_HQ_EDGE;
    if (span <= 0) {
        WriteLog("CGang::ERROR: Timed out creating gang....");
        return false;
    }
    for (int32_t attempt = 0; attempt < GANG_HQ_ATTEMPTS; ++attempt) {
        const int32_t x = GANG_HQ_EDGE + std::rand() % span;
        const int32_t y = GANG_HQ_EDGE + std::rand() % span;
        if (!AcceptHeadquarters(gang, x, y)) continue;
        gang->hqX = float(x);
        gang->hqY = float(y);
        MarkHeadquarters(&g_city, x, y, gang->ownerId);
        WriteLog("CGang::HQ Location (%d %d)", x, y);
        return true;
    }
    WriteLog("CGang::ERROR: Timed out creating gang....");
    return false;
}

bool FindPoliceStation(CGang* gang) {
    WriteLog("CGang::Police Gang Found!");
    WriteLog("CGang::Searching city for Police HQ building...");
    // With y in the outer loop, the station with the lowest y wins, and among equals the one with
    // the lowest x.
    for (int32_t y = 0; y < CitySize; ++y) {
        for (int32_t x = 0; x < CitySize; ++x) {
            if (g_city.tiles[x * CitySize + y].type != POLICE_HQ_TYPE) continue;
            gang->hqX = float(x);
            gang->hqY = float(y);
            MarkHeadquarters(&g_city, x, y, gang->ownerId);
            WriteLog("CGang::Found Police HQ @ (%d %d)", x, y);
            return true;
        }
    }
    WriteLog("CGang::ERROR! Unable to find Police HQ building!");
    return false;
}

}  // namespace

void MakeGangsterTemplate(const CGang* gang, int32_t gangIndex, GangMember* out) {
    // Clearing the row leaves the actor null and the rank and hired fields 0; the actor is
    // assigned when the member is placed.
    std::memset(out, 0, sizeof(*out));
    out->used = 1;
    out->gang = gangIndex;
    int32_t sum = 0;
    for (float& skill : out->skills) {
        skill = float(std::rand() % 100);
        sum += int32_t(skill);
    }
    // The average is cut to a whole number: skills adding up to 253 give 50, hence a wage of 360
    // to 374 and a price of 1750 to 1999.
    out->average = float(sum / GANG_SKILL_COUNT);
    out->price = HirePrice(out->average);
    out->wage = int32_t(float(std::rand() % 15) + out->average * 7.2f);
    out->model = PickGangsterModel(gang->gangType);
}

int32_t CreateGang(CGang* gang, const char* name, int32_t gangType, int32_t ownerId) {
    // Checked before the reset, so a record outside the world's pool is refused untouched.
    const int32_t index = GangIndexOf(gang);
    if (index < 0) return -1;
    *gang = CGang{};
    gang->active = 1;
    std::snprintf(gang->name, sizeof(gang->name), "%s", name ? name : "");
    gang->gangType = gangType;
    gang->ownerId = ownerId;
    gang->money = GANG_START_MONEY;
    gang->respect = GANG_START_RESPECT;
    WriteLog("CGang::Creating Gang '%s'", gang->name);
    const bool police = gangType == GANG_TYPE_POLICE;
    if (!(police ? FindPoliceStation(gang) : FindHeadquarters(gang))) return -1;
    const int32_t members = police ? POLICE_START_MEMBERS : GANG_START_MEMBERS;
    int32_t result = 0;
    for (int32_t m = 0; m < members; ++m) {
        GangMember templ;
        MakeGangsterTemplate(gang, index, &templ);
        int32_t added = -1;
        if (police) {
            // Officers stand at random street nodes: a taken node is passed over for another.
            WriteLog("CGang::Spawning policeman %d", m);
            const int32_t count = g_city.humanNodes.count;
            // Drawing stops at the first success. A city without human nodes skips the loop, which
            // also avoids a division by zero, and added stays -1.
            for (int32_t draw = 0; draw < POLICE_NODE_DRAWS && count > 0 && added != 0; ++draw) {
                added = AddGangMember(gang, &templ, std::rand() % count);
            }
        } else {
            WriteLog("CGang::Adding Gang Member %d", m);
            added = AddGangMember(gang, &templ, 0);
        }
        // One failure ends the recruiting, but the gangsters already placed stay in the gang.
        if (added != 0) {
            WriteLog("CGang::-1 Gang Member Index | Unable to find spawn point for gangster!");
            WriteLog("CGang::Aborting Gang Creation process");
            result = -1;
            break;
        }
    }
    // Runs after an aborted recruitment too, so the counts, the score and the order of the rows
    // match the members that were placed.
    GangIncomeTick(gang);
    return result;
}

void GangAITick(CGang* gang) {
    GangIncomeTick(gang);
    const int32_t nodes = g_city.humanNodes.count;
    for (GangMember& member : gang->members) {
        CActor* actor = member.actor;
        if (!member.used || !ActorAlive(actor)) continue;
        // Gangsters with an order or someone to follow are left alone. The node count is tested
        // here because it is the divisor in the next draw.
        if (actor->m_iOrder != ORDER_NONE || nodes <= 0 || actor->m_pFollowTarget) continue;
        const HumanNode& node = g_city.humanNodes.items[std::rand() % nodes];
        // State and order change only after the waypoint is accepted; otherwise the gangster is
        // passed over for this call.
        if (!SetActorWaypoint(actor, node.position[0], WAYPOINT_HEIGHT, node.position[2])) continue;
        const bool run = std::rand() % 2 == 0;
        actor->m_iState = run ? ACTOR_STATE_RUNNING : ACTOR_STATE_WALKING;
        actor->m_iOrder = run ? ORDER_RUN_TO_POINT : ORDER_RUSH;
    }
    // One call in 1000 on average brings the gift, about every 17 seconds at 60 calls a second.
    // AddGangRespect holds the total at 30000.
    if (std::rand() % RESPECT_DRAW == 0) AddGangRespect(gang, RESPECT_GIFT);
}
