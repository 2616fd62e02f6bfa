// The players' game messages: orders for the gangsters of the sender's own gang
// (82), the controls of the gangster it steers (81), its territory claims (79)
// and its claim of victory (59). The sender's slot comes from its connection;
// every index, count and float it sends is checked before the world sees it.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "city/city.h"
#include "net/protocol_messages.h"
#include "net/protocol_streams.h"
#include "net/server.h"
#include "net/server_game.h"
#include "net/server_game_controls.h"
#include "net/server_output.h"
#include "world/actor_damage.h"
#include "world/game_world.h"
#include "world/gang_game.h"
#include "world/items.h"
#include "world/point_of_view.h"
#include "world/territory.h"

// Finds the gang a message may act for; the handlers below call it before they touch the world.
// The slot must already be in range, which ServerGameMessage checks. The gang colour doubles as
// the gang's row, and a result of 0 or more means that row exists and is active, so Hire and the
// territory claim use GangAt without a null check.
int32_t ServerActingGang(int slot, int id, netlib::PlayerId sender) {
    const GameStateRecord& r = g_server.m_record;
    if (!g_serverGame.running || r.phase != PHASE_PLAYING) {
        ServerRefuse(id, REFUSED_NOT_ALLOWED, sender, "no game is running");
        return -1;
    }
    if (r.spectator[slot]) {
        ServerRefuse(id, REFUSED_NOT_ALLOWED, sender, "a spectator has no gang to command");
        return -1;
    }
    const int32_t gang = r.gangColour[slot];
    const CGang* row = GangAt(gang);
    if (!row || !row->active) {
        ServerRefuse(id, REFUSED_VALUE, sender, "the sender's gang is not in the game");
        return -1;
    }
    return gang;
}

namespace {

// Stands in for the sender's own height, point[1], which the order code does not read.
constexpr float ORDER_WAYPOINT_HEIGHT = 1.4f;

// The sender's selected gangsters: bit i is the gang's actor row gang * 50 + i;
// only living actors of that gang count.
int32_t SelectedGangsters(int32_t gang, uint32_t selection, CActor* out[ORDER_SELECTION_BITS]) {
    int32_t count = 0;
    for (int32_t i = 0; i < ORDER_SELECTION_BITS; ++i) {
        if (!(selection & (1u << i))) continue;
        // With 50 actors to a gang, gang 2 and selection 5 (bits 0 and 2) give rows 100 and 102.
        CActor* actor = ActorAt(gang * ACTORS_PER_GANG + i);
        if (!ActorAlive(actor) || actor->m_iGang != gang) continue;
        // Skipped bits leave no gaps: accepted actors are packed at the front, and entries from
        // count on stay unset, so callers must stop at count.
        out[count++] = actor;
    }
    return count;
}

// Serves both the move and the rush order; m.kind carries the difference into GiveOrder. The point
// is clamped once for the whole group.
void OrderToPoint(CActor* const* actors, int32_t count, const OrderMessage& m) {
    float x = m.point[0], z = m.point[2];
    ClampIntoCity(&x, &z);
    for (int32_t i = 0; i < count; ++i) {
        CActor* actor = actors[i];
        // The waypoint comes before the order, so an actor without a path is given no order while
        // the rest of the group still goes.
        if (!SetActorWaypoint(actor, x, ORDER_WAYPOINT_HEIGHT, z)) {
            ServerPrint("Gangster %d has no path to (%.1f %.1f)\n", actor->m_iIndex, x, z);
            continue;
        }
        GiveOrder(actor, x, z, -1, m.kind, float(m.valueA), float(m.valueB));
        ServerPrint("Gangster %d ordered to (%.1f %.1f) [order %d]\n", actor->m_iIndex, x, z, m.kind);
    }
}

// Unlike a move, an attack sets no waypoint here; GiveOrder receives the target's row with the
// clamped point. The target is checked once before the loop, so a dead or absent one refuses the
// order for the whole group. An empty selection orders nobody.
void OrderAttack(CActor* const* actors, int32_t count, const OrderMessage& m, netlib::PlayerId sender) {
    const CActor* target = ActorAt(m.target);
    if (!ActorAlive(target)) {
        ServerRefuse(ID_CLIENT_ORDER, REFUSED_VALUE, sender, "an attack on an actor row not in the game");
        return;
    }
    float x = m.point[0], z = m.point[2];
    ClampIntoCity(&x, &z);
    for (int32_t i = 0; i < count; ++i) {
        GiveOrder(actors[i], x, z, m.target, ORDER_ATTACK, float(m.valueA), float(m.valueB));
        ServerPrint("Gangster %d attacks actor %d\n", actors[i]->m_iIndex, m.target);
    }
}

// A gangster is hired only with the money for it; the money goes once he stands in the world.
void Hire(int32_t gangIndex) {
    // Not null, since ServerActingGang has already found this row active.
    CGang* gang = GangAt(gangIndex);
    ServerPrint("Hire gangster order received...Gang %d\n", gangIndex);
    // A gang holding exactly the price may hire and is left with 0.
    if (gang->money < SERVER_HIRE_PRICE) {
        ServerPrint("Gang %d cannot afford a gangster ($%d of $%d)\n", gangIndex, gang->money, SERVER_HIRE_PRICE);
        return;
    }
    GangMember templ;
    MakeGangsterTemplate(gang, gangIndex, &templ);
    // AddGangMember returns 0 on success; any other result leaves before the money is touched, so
    // a failed hire costs nothing.
    if (AddGangMember(gang, &templ, 0) != 0) {
        ServerPrint("Gang %d found no place for a new gangster\n", gangIndex);
        return;
    }
    gang->money -= SERVER_HIRE_PRICE;
    ServerPrint("Gang %d hired a gangster for $%d ($%d left)\n", gangIndex, SERVER_HIRE_PRICE, gang->money);
}

// Order 12: only a gangster of the sender's own gang, only an item row that exists.
void GiveOrderedItem(int32_t gang, int32_t actor, int32_t item, netlib::PlayerId sender) {
    // A negative result covers all the causes named in the refusal; otherwise it is the slot that
    // took the item.
    const int32_t slot = GiveItemByOrder(gang, actor, item);
    if (slot < 0) {
        ServerRefuse(ID_CLIENT_ORDER, REFUSED_VALUE, sender,
                     "an item for a gangster of another gang, an item that does not exist, or no free slot");
        return;
    }
    ServerPrint("Gangster %d was given item %d (%s) in slot %d\n", actor, item, ItemAt(item)->m_szName, slot);
}

// Decodes the order, settles the gang, checks the point and only then picks the actors, so the
// order functions start from an active gang and finite x and z.
void HandleOrder(int slot, const uint8_t* data, uint32_t length, netlib::PlayerId sender) {
    OrderMessage m;
    if (!ReadOrder(data, length, &m)) return;
    const int32_t gang = ServerActingGang(slot, ID_CLIENT_ORDER, sender);
    if (gang < 0) return;
    // Tested before any clamping, because every ordered comparison with a NaN is false and a range
    // check could let it through. The test applies to each kind of order, so a hire with a NaN
    // point is refused as well.
    if (!std::isfinite(m.point[0]) || !std::isfinite(m.point[2])) {
        ServerRefuse(ID_CLIENT_ORDER, REFUSED_VALUE, sender, "an order point that is not a finite number");
        return;
    }
    CActor* actors[ORDER_SELECTION_BITS];
    const int32_t count = SelectedGangsters(gang, m.selection, actors);
    // Messages turned away above are not counted; an attack refused for its target further down
    // already is.
    g_server.m_bytesIn += int32_t(length);
    switch (m.kind) {
        case SERVER_ORDER_MOVE:
            ServerPrint("Move order received [%d gangsters]...\n", count);
            OrderToPoint(actors, count, m);
            return;
        case SERVER_ORDER_RUSH:
            ServerPrint("Rush order received [%d gangsters]...\n", count);
            OrderToPoint(actors, count, m);
            return;
        case SERVER_ORDER_ATTACK:
            ServerPrint("Attack order received [%d gangsters]...\n", count);
            OrderAttack(actors, count, m, sender);
            return;
        case SERVER_ORDER_GIVE_ITEM:
            // For this kind valueA is the actor's row and valueB the item's row; the selection
            // plays no part.
            ServerPrint("Give item order received [Gangster %d] [Item %d]...\n", m.valueA, m.valueB);
            GiveOrderedItem(gang, m.valueA, m.valueB, sender);
            return;
        case SERVER_ORDER_HIRE:
            Hire(gang);
            return;
        case SERVER_ORDER_DELETE:
            ServerPrint("Delete gangster order received...Gang %d\n", gang);
            return;
        case SERVER_ORDER_PATROL:
        case SERVER_ORDER_SET_UP:
            return;
        default:
            ServerPrint("Warning: Un-handled client order! [%d]\n", m.kind);
            return;
    }
}

// A tile may be claimed by the sender's gang when nobody holds it and one of the
// gang's living gangsters stands on it or next to it.
bool MayClaim(int32_t gang, int32_t x, int32_t y) {
    // A headquarters tile is refused even when it has no owner.
    if (TerritoryOwner(&g_city, x, y) != TERRITORY_NONE || IsHeadquartersTile(&g_city, x, y)) return false;
    for (int32_t m = 0; m < ACTORS_PER_GANG; ++m) {
        const CActor* actor = ActorAt(gang * ACTORS_PER_GANG + m);
        if (!ActorAlive(actor) || actor->m_iGang != gang) continue;
        // Both differences must be within reach, which makes a square with its diagonals: with a
        // reach of 1, an actor on (10, 10) covers (11, 11) but not (12, 10).
        if (std::abs(actor->m_iTileX - x) <= TERRITORY_REACH && std::abs(actor->m_iTileY - y) <= TERRITORY_REACH)
            return true;
    }
    return false;
}

void HandleTerritoryClaim(int slot, const uint8_t* data, uint32_t length, netlib::PlayerId sender) {
    // Static keeps the grid off the stack. Calls share it, so the loop below may run only after a
    // successful read of this message.
    static uint8_t claimed[MAX_PROTOCOL_CITY_SIZE * MAX_PROTOCOL_CITY_SIZE];
    uint32_t time = 0;
    const int32_t size = CitySize;
    if (!ReadClientTerritoryData(data, length, size, &time, claimed)) return;
    const int32_t gang = ServerActingGang(slot, ID_CLIENT_TERRITORY_DATA, sender);
    if (gang < 0) return;
    g_server.m_bytesIn += int32_t(length);
    int32_t asked = 0, taken = 0;
    for (int32_t x = 0; x < size; ++x) {
        for (int32_t y = 0; y < size; ++y) {
            // The grid runs by x first: with size 100, tile (3, 7) is at 307.
            if (!claimed[x * size + y]) continue;
            ++asked;
            // Tiles are judged one by one, so a claim can succeed in part; the log line gives both
            // counts.
            if (!MayClaim(gang, x, y)) continue;
            // The map stores the gang's ownerId, not its row number.
            SetTerritoryOwner(&g_city, x, y, GangAt(gang)->ownerId);
            ++taken;
        }
    }
    ServerPrint("Territory claim from gang %d: %d of %d tiles taken\n", gang, taken, asked);
}

void HandleControls(int slot, const uint8_t* data, uint32_t length, netlib::PlayerId sender) {
    ControlInputMessage m;
    if (!ReadControlInput(data, length, &m)) return;
    if (ServerActingGang(slot, ID_CLIENT_CONTROL_INPUT, sender) < 0) return;
    // Has to come before StoreSlotControls: fmod of an infinity is NaN, which would stay as the
    // view angle, and the clamp there would turn a NaN mouse value into 1000000.
    if (!std::isfinite(m.mouseX) || !std::isfinite(m.mouseY) || !std::isfinite(m.camera)) {
        ServerRefuse(ID_CLIENT_CONTROL_INPUT, REFUSED_VALUE, sender, "a mouse or camera value that is not finite");
        return;
    }
    g_server.m_bytesIn += int32_t(length);
    StoreSlotControls(slot, m);
}

// A line of speech of one of the sender's gangsters: shown above him in the
// server's world and sent to every player (72), the sender included.
void HandleSpeech(int slot, const uint8_t* data, uint32_t length, netlib::PlayerId sender) {
    ActorSpeakRequestPacket m;
    if (!ReadFixedMessage(data, length, &m)) return;
    const int32_t gang = ServerActingGang(slot, ID_ACTOR_SPEAK_REQUEST, sender);
    if (gang < 0) return;
    CActor* actor = ActorAt(m.actor);
    // Speech asks for a row in use and the right gang; it does not ask for ActorAlive as orders
    // do.
    if (!actor || !actor->m_bInUse || actor->m_iGang != gang) {
        ServerRefuse(ID_ACTOR_SPEAK_REQUEST, REFUSED_VALUE, sender, "speech for an actor outside the sender's gang");
        return;
    }
    // Control characters become question marks before the text is either shown or relayed, so both
    // carry the same line.
    for (char& c : m.text) {
        if (c == 0) break;
        // The casts matter where char is signed: byte 200 would read as -56, fall below 32 and be
        // replaced.
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127) c = '?';
    }
    ActorSpeak(actor, m.text, m.speech);
    ActorSpeakPacket relay{};
    relay.id = ID_ACTOR_SPEAK;
    relay.actor = m.actor;
    relay.speech = m.speech;
    CopyTextField(relay.text, sizeof(relay.text), m.text);
    g_server.m_bytesIn += int32_t(length);
    // Counts the packet once, however many players receive it.
    if (SendToAll(g_server.m_peer, &relay, sizeof(relay))) g_server.m_bytesOut += int32_t(sizeof(relay));
}

}  // namespace

// Checks the slot for all the handlers, then passes the message on by its id. True means the id
// belongs to the game, not that the request was granted: a refused order returns true as well.
// False means a slot out of range or an id not listed here.
bool ServerGameMessage(int slot, int id, const uint8_t* data, uint32_t length, netlib::PlayerId sender) {
    if (slot < 0 || slot >= SERVER_PLAYER_SLOTS) return false;
    switch (id) {
        case ID_CLIENT_ORDER:
            HandleOrder(slot, data, length, sender);
            return true;
        case ID_CLIENT_PURCHASE:
            ServerHandlePurchase(slot, data, length, sender);
            return true;
        case ID_CLIENT_TERRITORY_DATA:
            HandleTerritoryClaim(slot, data, length, sender);
            return true;
        case ID_CLIENT_CONTROL_INPUT:
            HandleControls(slot, data, length, sender);
            return true;
        case ID_ACTOR_SPEAK_REQUEST:
            HandleSpeech(slot, data, length, sender);
            return true;
        case ID_VICTORY:
            ServerHandleVictory(slot, sender);
            return true;
        default:
            return false;
    }
}
