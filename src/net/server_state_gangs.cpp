/*
 * Finds which actor paths and map tiles changed since they were last sent, and sends those changes
 * to the players. One set of copies serves all players, so a change is detected once per sending
 * and then distributed. Paths go to the players of the actor's gang, together with that gang's
 * totals, while tile changes go out as the same message to everyone in play. ClearSentGangCopies
 * must run before the first sending of a game, because the tiles' starting values are not zero.
 */
#include "net/server_state_gangs.h"

#include <cstring>

#include "net/protocol_messages.h"
#include "net/server_state.h"
#include "net/server_state_copies.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/net_time.h"
#include "world/territory.h"

namespace {

struct SentPath {
    uint8_t sent;
    float start[3];
    float goal[3];
    int8_t order;
    int32_t node;
};

SentPath g_sentPaths[WORLD_ACTOR_COUNT];
// Marks from the first pass of SendGangStatus, read in its second pass. They are needed because
// the sent copies are already up to date by then and would show no difference.
uint8_t g_pathChanged[WORLD_ACTOR_COUNT];

// The owner and kind of every tile as last sent; 255 / 100 as after a reset.
struct SentTile {
    uint8_t owner;
    uint8_t kind;
};
SentTile g_sentTiles[CITY_MAX_CELLS];

constexpr int32_t kTerritoryEntriesPerMessage = 2048;
constexpr int32_t kTileCoordinateLimit = 256;  // a territory entry's tile coordinates are bytes

// Turns any gang index outside the gang table into -1, so the caller has a single value for no
// gang.
int32_t ActorGangOf(const CActor& actor) {
    if (actor.m_iGang >= 0 && actor.m_iGang < WORLD_GANG_COUNT) return actor.m_iGang;
    return -1;
}

// The sent flag is tested first, so after a clearing a path differs even if it is all zeros. The
// points are compared byte by byte, so any change of bits counts.
bool PathDiffers(const SentPath& s, const CActor& a) {
    return !s.sent || std::memcmp(s.start, a.m_vPathStart, sizeof(s.start)) != 0 ||
           std::memcmp(s.goal, a.m_vPathGoal, sizeof(s.goal)) != 0 || s.order != a.m_iOrder || s.node != a.m_iPathNode;
}

// Encodes the entries once and offers the same bytes to each slot; SendStateMessage drops the
// unused ones. Accepting a count of 0 lets the caller flush at the end without a test.
void FlushTerritory(const TerritoryEntry* entries, int32_t count) {
    if (count == 0) return;
    netlib::BitStream out;
    WriteTerritory(netlib::GetTime(), entries, count, &out);
    for (int32_t slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot)
        SendStateMessage(slot, out.GetData(), uint32_t(out.GetNumberOfBytesUsed()));
}

}  // namespace

void ClearSentGangCopies() {
    std::memset(g_sentPaths, 0, sizeof(g_sentPaths));
    // A tile with neither owner nor business matches these values, so it is not sent after a
    // clearing.
    for (SentTile& tile : g_sentTiles) tile = SentTile{TILE_OWNER_NONE, BUSINESS_KIND_NONE};
}

// Works in two passes because the copies are shared. If changes were detected while building each
// player's message, the first player of a gang would use them up and the second would get none.
void SendGangStatus() {
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        const CActor& actor = g_world.m_actors[row];
        SentPath& sent = g_sentPaths[row];
        g_pathChanged[row] = actor.m_bInUse && PathDiffers(sent, actor) ? 1 : 0;
        if (!g_pathChanged[row]) continue;
        sent.sent = 1;
        std::memcpy(sent.start, actor.m_vPathStart, sizeof(sent.start));
        std::memcpy(sent.goal, actor.m_vPathGoal, sizeof(sent.goal));
        sent.order = actor.m_iOrder;
        sent.node = actor.m_iPathNode;
    }
    static GangStatusMessage m;
    for (int32_t slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!g_server.m_record.slotUsed[slot]) continue;
        const int32_t gangIndex = g_server.m_record.gangColour[slot];
        const CGang* gang = GangAt(gangIndex);
        if (!gang) continue;
        std::memset(&m, 0, sizeof(m));
        m.time = netlib::GetTime();
        m.money = gang->money;
        m.respect = gang->respect;
        // The counts travel as bytes, so they are clamped instead of wrapping: 300 is sent as 255,
        // not 44.
        m.gangsters = uint8_t(gang->aliveCount < 0 ? 0 : gang->aliveCount > 255 ? 255 : gang->aliveCount);
        m.vehicles = uint8_t(gang->vehicleCount < 0 ? 0 : gang->vehicleCount > 255 ? 255 : gang->vehicleCount);
        for (int32_t row = 0; row < WORLD_ACTOR_COUNT && m.count < MAX_GANG_STATUS_ENTRIES; ++row) {
            const CActor& actor = g_world.m_actors[row];
            if (!g_pathChanged[row] || ActorGangOf(actor) != gangIndex) continue;
            GangStatusEntry& e = m.entries[m.count++];
            e.actor = row;
            std::memcpy(e.pathStart, actor.m_vPathStart, sizeof(e.pathStart));
            std::memcpy(e.pathGoal, actor.m_vPathGoal, sizeof(e.pathGoal));
            // A negative order wraps into the byte: -1 is sent as 255.
            e.order = uint8_t(actor.m_iOrder);
            e.pathPoint = actor.m_iPathNode;
        }
        netlib::BitStream out;
        WriteGangStatus(m, &out);
        SendStateMessage(slot, out.GetData(), uint32_t(out.GetNumberOfBytesUsed()));
    }
}

void SendTerritoryChanges() {
    static TerritoryEntry entries[kTerritoryEntriesPerMessage];
    int32_t count = 0;
    // Coordinates 0 to 255 fit a byte, so at most 256 tiles are visited along each axis.
    const int32_t size = CitySize < kTileCoordinateLimit ? CitySize : kTileCoordinateLimit;
    for (int32_t x = 0; x < size; ++x) {
        for (int32_t y = 0; y < size; ++y) {
            const MapTile* tile = GetTile(&g_world.m_city, x, y);
            if (!tile) continue;
            // The stride is the real city size, not the limited one. In a city of 300, tile (2, 5)
            // has index 605.
            SentTile& sent = g_sentTiles[x * CitySize + y];
            const int32_t holder = TerritoryOwner(&g_world.m_city, x, y);
            const uint8_t owner = holder >= 0 && holder < WORLD_GANG_COUNT ? uint8_t(holder) : TILE_OWNER_NONE;
            if (sent.owner == owner && sent.kind == tile->businessKind) continue;
            sent.owner = owner;
            sent.kind = tile->businessKind;
            entries[count++] = TerritoryEntry{uint8_t(x), uint8_t(y), owner, tile->businessKind};
            // Sending as soon as the array is full keeps the next entry inside it. With 5000
            // changes the messages carry 2048, 2048 and 904 entries, the last from the flush after
            // the loops.
            if (count == kTerritoryEntriesPerMessage) {
                FlushTerritory(entries, count);
                count = 0;
            }
        }
    }
    FlushTerritory(entries, count);
}
