/*
 * Applies the server's in-game messages to the client's copy of the world: players, gangs, actors,
 * territory, hits, deaths and the end of a game. ClientHandleStateMessage picks a handler by id.
 * Fixed-size messages pass through an exact size check first, while variable ones are unpacked by
 * their stream readers. Handlers check indices and points before writing to g_world, g_client or
 * the actor mirror; in lists a bad entry is skipped and the rest still count. Many of them need
 * the local gang's colour, so they depend on the player table having arrived earlier.
 */
#include "net/client_state_messages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "net/actor_state_copy.h"
#include "net/client.h"
#include "net/client_state_mirror.h"
#include "net/message_read.h"
#include "net/protocol_streams.h"
#include "net/server_state.h"
#include "ui/game_panels.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_commands.h"
#include "ui/menu_windows.h"
#include "world/actor_damage.h"
#include "world/business_tiles.h"
#include "world/grid_paths.h"
#include "world/point_of_view.h"
#include "world/territory.h"
#include "world/world_links.h"

namespace {

constexpr int kEventBytes = 24;
constexpr float kNoPosition[3] = {0.0f, 0.0f, 0.0f};
constexpr float kWorldLimit = MIRROR_WORLD_LIMIT;

CConsole* Console() { return &g_engineCore.m_console; }
double Now() { return GetEngineTime(&g_engineCore); }

// The finite test cannot be left to the limit: a NaN compares false with everything and would pass
// "greater than kWorldLimit". A coordinate exactly on the limit is accepted.
bool Finite3(const float v[3]) {
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(v[k]) || std::fabs(v[k]) > kWorldLimit) return false;
    return true;
}

int32_t HashEvery() { return MirrorHashEvery(); }

// Where the local player looks from, by the server's rule and from what the
// server said last: the gangster the gang table names for the local slot (its
// mirrored copy, as the server sent it), that gangster's vehicle, else the camera.
void LocalPointOfView(float out[3]) {
    const float* gangster = nullptr;
    const float* vehicle = nullptr;
    // A vehicle counts only when the gangster was found as well, so a stale vehicle number without
    // a mirrored gangster falls back to the camera. A null pointer tells PlayerPointOfView that
    // the source is absent.
    if (PLAYER_GANG >= 0 && PLAYER_GANG < PROTOCOL_SLOTS) {
        const int32_t row = g_client.m_slotActor[PLAYER_GANG];
        if (row >= 0 && row < WORLD_ACTOR_COUNT && g_actorMirror.rows[row].copy.inUse)
            gangster = g_actorMirror.rows[row].copy.position;
        const int32_t seat = g_client.m_slotVehicle[PLAYER_GANG];
        if (gangster && seat >= 0 && seat < WORLD_VEHICLE_COUNT) vehicle = g_world.m_vehicles[seat].m_vPosition;
    }
    PlayerPointOfView(gangster, vehicle, g_engineCore.m_camPos, out);
}

// ---------------------------------------------------------------- 54
void HandlePlayerUpdate(const uint8_t* data, uint32_t length) {
    static PlayerUpdateMessage m;
    if (!ReadPlayerUpdate(data, length, &m)) return;
    for (int32_t slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        const PlayerUpdateSlot& s = m.slots[slot];
        if (!s.present) continue;
        for (int k = 0; k < 3; ++k) {
            // The three camera flags are consecutive bits, so shifting the x flag by k gives the
            // flag of axis k. A bad coordinate is dropped on its own: a NaN in y keeps the old y
            // while x and z still move.
            const bool changed = (s.changed & (PU_CAMERA_X << k)) != 0;
            if (changed && std::isfinite(s.camera[k]) && std::fabs(s.camera[k]) <= kWorldLimit)
                g_client.m_slotCamera[slot][k] = s.camera[k];
        }
        if (s.changed & PU_VIEW_A) g_client.m_slotViewA[slot] = s.viewA;
        if ((s.changed & PU_VIEW_B) && std::isfinite(s.viewB)) g_client.m_slotViewB[slot] = s.viewB;
        g_client.m_slotControls[slot] = s.controls;
    }
    g_client.m_playerUpdateTail = m.tail;
    g_client.m_bytesIn += kEventBytes;
}

// ---------------------------------------------------------------- 56
void HandleGangTable(const GangTablePacket& m) {
    const int32_t localGang = ClientLocalGangColour();
    for (int32_t slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        g_client.m_record.ping[slot] = m.ping[slot];
        g_client.m_record.frameRate[slot] = m.frameRate[slot];
        const bool actorValid = m.controlledActor[slot] >= 0 && m.controlledActor[slot] < WORLD_ACTOR_COUNT;
        const bool vehicleValid = m.vehicle[slot] >= 0 && m.vehicle[slot] < WORLD_VEHICLE_COUNT;
        g_client.m_slotActor[slot] = actorValid ? m.controlledActor[slot] : -1;
        g_client.m_slotVehicle[slot] = vehicleValid ? m.vehicle[slot] : -1;
        g_client.m_slotSeat[slot] = m.seat[slot];
        if (actorValid) g_world.m_actors[m.controlledActor[slot]].m_iSeat = m.seat[slot];
        g_client.m_slotScore[slot] = m.score[slot];
        g_client.m_slotRespect[slot] = m.respect[slot];
        CGang* gang = GangAt(g_client.m_record.slotUsed[slot] ? g_client.m_record.gangColour[slot] : -1);
        // The local gang is left out: its respect comes with the gang status (87), and its score
        // is the one the client itself reports in SendClientStatusPacket.
        if (gang && g_client.m_record.gangColour[slot] != localGang) {
            gang->score = m.score[slot];
            gang->respect = m.respect[slot];
        }
    }
    // The server seats every gangster, the steered one too: he leaves his car when its message says so.
    for (CActor& actor : g_world.m_actors) actor.m_pChildVehicle = nullptr;
    // Links are set in a second pass, after all of them were cleared, so a gangster whose slot no
    // longer names a vehicle ends up on foot. Both numbers were range-checked when stored above.
    for (int32_t slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        if (g_client.m_slotActor[slot] < 0 || g_client.m_slotVehicle[slot] < 0) continue;
        g_world.m_actors[g_client.m_slotActor[slot]].m_pChildVehicle =
            &g_world.m_vehicles[g_client.m_slotVehicle[slot]];
    }
    // Hour and minute are judged separately. An hour of 30 with a minute of 15 leaves the hour
    // alone and sets only the minute.
    if (m.hour < 24) g_world.m_clock.gameHour = m.hour;
    if (m.minute < 60) g_world.m_clock.gameMinute = m.minute;
    // Scales the byte to 0 to 1; a daylight of 51 gives 0.2.
    DayLightFactor = float(m.daylight) / 255.0f;
    g_client.m_bytesIn += kEventBytes;
}

// ---------------------------------------------------------------- 58
void HandleActorInfo(const uint8_t* data, uint32_t length) {
    static ActorInfoMessage m;
    if (!ReadActorInfo(data, length, &m)) return;
    const double now = Now();
    // Presence belongs to one message: the flags are cleared first so that an actor the server has
    // stopped listing does not stay marked from the message before.
    std::memset(g_actorMirror.present, 0, sizeof(g_actorMirror.present));
    g_actorMirror.actorBlend = 0.0f;
    // The frame count is saved before it is reset, and the interval is taken before lastInfo
    // moves. With lastInfo at 1000 and now at 1150 the interval is 150; in the other order it
    // would be 0.
    g_actorMirror.framesBetween = g_actorMirror.framesSinceInfo;
    g_actorMirror.framesSinceInfo = 0;
    g_actorMirror.infoInterval = now - g_actorMirror.lastInfo;
    g_actorMirror.lastInfo = now;
    if (ConsoleVariables[GV_LOG_NET_TRAFFIC].value > 0.0f)
        ConsolePrint(Console(), "Recieved actor info from server (%d Actors | %d Bytes)", int(m.count), int(length));
    int32_t refused = 0;
    // Bad entries are counted and reported once after the loop, so a message full of them causes
    // one refusal, not one for each entry.
    for (int32_t i = 0; i < m.count; ++i)
        if (!MirrorActorEntry(m.entries[i], m.time, now)) ++refused;
    if (refused)
        ClientRefuse(ID_ACTOR_INFO, REFUSED_VALUE,
                     "an actor entry outside the pool, not a finite value or of no state");
    ++g_actorMirror.messages;
    g_actorMirror.lastStamp = m.time;
    g_client.m_bytesIn += int32_t(length);
    // One hash covers all actors and the other those near the local point of view. The point is
    // computed here, after the entries were mirrored, because it reads the gangster's mirrored
    // position.
    if (HashEvery() > 0) {
        float pov[3];
        LocalPointOfView(pov);
        WriteLog("Mirror hash [message %u] [stamp %u] all %08x near %08x", unsigned(g_actorMirror.messages),
                 unsigned(m.time), unsigned(ClientMirrorHash(nullptr, 0.0f)),
                 unsigned(ClientMirrorHash(pov, SERVER_ACTOR_NEAR_DISTANCE)));
    }
}

// ---------------------------------------------------------------- 60
bool LocalGangWon(const char* text) {
    const int32_t localGang = ClientLocalGangColour();
    if (localGang < 0) return false;
    const GameStateRecord& r = g_client.m_record;
    for (int32_t slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        // Any used slot of the local colour can make the gang the winner. An empty name is
        // skipped, since its prefix would be just " reached " and name nobody.
        if (!r.slotUsed[slot] || r.gangColour[slot] != localGang || !r.playerName[slot][0]) continue;
        char prefix[SLOT_NAME_LENGTH + 16];
        std::snprintf(prefix, sizeof(prefix), "%.*s reached ", SLOT_NAME_LENGTH - 1, r.playerName[slot]);
        if (std::strncmp(text, prefix, std::strlen(prefix)) == 0) return true;
    }
    return false;
}

// Ends the game on the client and shows the result. The steps are ordered: the result is worked
// out from the record, the actor state is dropped, the menu command runs, and only then does the
// result window open.
void HandleGameOver(const GameOverPacket& m) {
    g_client.m_record.phase = PHASE_LOBBY;
    g_client.m_lobby.ready = 0;
    g_client.m_bytesIn += kEventBytes;
    ConsolePrint(Console(), "<Client> Game Over! '%s'", m.text);
    // A second game over while one is already showing resets the phase and the ready flag again
    // but leaves the text, the result and the windows alone.
    if (GuiGameOver()) return;
    std::snprintf(g_client.m_gameOverText, sizeof(g_client.m_gameOverText), "%s", m.text);
    SetGameOverText(m.text);
    g_client.m_gameWon = LocalGangWon(m.text) ? 1 : 0;
    // The steered gangster is released before the mirror is reset, so the control sender finds no
    // actor and sends nothing more for the finished game.
    ControlledActor = nullptr;
    ResetActorMirror();
    if (g_guiObject) ExecuteMenuCommand(g_guiObject, 32, 0);
    GuiSetGameOver(1);
    const int32_t window = g_client.m_gameWon ? MENU_WINDOW_YOU_WIN : MENU_WINDOW_YOU_LOSE;
    const char* title = g_client.m_gameWon ? "You Win!" : "You Lose!";
    if (g_guiObject) OpenMenuWindow(g_guiObject, window, -1, -1);
    // This only feeds the log line: it confirms that both the lobby and the result window are open
    // after the calls above.
    const bool shown =
        g_guiObject && FindOpenWindow(g_guiObject, "Lobby") >= 0 && FindOpenWindow(g_guiObject, title) >= 0;
    ConsolePrint(Console(), "<Client> Game result window: %s%s", title, shown ? " (over the lobby)" : "");
}

// ---------------------------------------------------------------- 62, 72
void HandleActorKilled(const ActorKilledPacket& m) {
    CActor* actor = ActorAt(m.actor);
    // The actor must exist and the reason must lie in 0 to 255 before anything is killed; a
    // refused message adds nothing to m_bytesIn.
    if (!actor || m.reason < 0 || m.reason > 255) {
        ClientRefuse(m.id, REFUSED_VALUE, "an actor index or death reason out of range");
        return;
    }
    KillActor(actor, m.reason, 0.0f, 0.0f, 0.0f);
    ConsolePrint(Console(), "<Client> Actor %d killed (reason %d)", int(m.actor), int(m.reason));
    g_client.m_bytesIn += kEventBytes;
}

void HandleActorSpeak(const ActorSpeakPacket& m) {
    CActor* actor = ActorAt(m.actor);
    if (!actor) {
        ClientRefuse(m.id, REFUSED_VALUE, "an actor index out of range");
        return;
    }
    ConsolePrint(Console(), "Actor Speak packet - %s", m.text);
    ActorSpeak(actor, m.text, m.speech);
    g_client.m_bytesIn += kEventBytes;
}

// ---------------------------------------------------------------- 80
void HandleTerritory(const uint8_t* data, uint32_t length) {
    static TerritoryEntry entries[CITY_MAX_CELLS];
    uint32_t time = 0;
    int32_t count = 0;
    if (!ReadTerritory(data, length, &time, entries, CITY_MAX_CELLS, &count)) return;
    const int32_t localGang = ClientLocalGangColour();
    int32_t taken = 0;  // tiles a gang held before this message and lost in it
    for (int32_t i = 0; i < count; ++i) {
        const TerritoryEntry& e = entries[i];
        if (e.x >= CitySize || e.y >= CitySize) {
            ConsolePrint(Console(), "ERROR OUT OF BOUNDS TERRITORY : %d %d", int(e.x), int(e.y));
            continue;
        }
        if (e.gang >= WORLD_GANG_COUNT && e.gang != TILE_OWNER_NONE) {
            ClientRefuse(ID_TERRITORY, REFUSED_VALUE, "a territory entry of no gang");
            continue;
        }
        MapTile* tile = GetTile(&g_world.m_city, e.x, e.y);
        if (!tile) continue;
        const int32_t held = TerritoryOwner(&g_world.m_city, e.x, e.y);
        // Turns the city's owner value into the coding of the message, where a tile without a gang
        // is TILE_OWNER_NONE, so that it can be compared with e.gang directly.
        const uint8_t before = held >= 0 && held < WORLD_GANG_COUNT ? uint8_t(held) : TILE_OWNER_NONE;
        SetTerritoryOwner(&g_world.m_city, e.x, e.y, e.gang == TILE_OWNER_NONE ? TERRITORY_NONE : e.gang);
        // Only a held tile that changes counts. Gang 2 losing a tile to gang 4 or to nobody adds
        // one; a free tile claimed by gang 4, or gang 2 confirmed as holder, adds none.
        if (before != TILE_OWNER_NONE && before != e.gang) ++taken;
        tile->businessKind = e.kind;
        // The player hears only of changes that touch his own gang. While the local colour is
        // unknown it is -1, which matches no owner, so nothing is posted.
        if (before != e.gang && (before == localGang || e.gang == localGang)) {
            PostGameMessage(e.gang == localGang ? "Your gang has GAINED a piece of territory!"
                                                : "Your gang has LOST a piece of territory!",
                            1, kNoPosition);
        }
        CGang* gang = GangAt(e.gang);
        // Kind 4 is a headquarters. Receiving one also brings its gang into play, by setting it
        // active and clearing its eliminated flag.
        if (e.kind == 4 && gang) {
            ConsolePrint(Console(), "Setting HQ tile for gang %d @ %d %d", int(e.gang), int(e.x), int(e.y));
            gang->hqX = float(e.x);
            gang->hqY = float(e.y);
            gang->active = 1;
            gang->eliminated = 0;
        }
        if (e.kind == 4 || e.kind == 1) {
            ConsolePrint(Console(), "Adding Illegal business  @ %d %d", int(e.x), int(e.y));
            AddIllegalBusiness(&g_world.m_city, float(e.x), float(e.y));
        }
        // Runs after the headquarters position was stored, so the gang already has its new place
        // when the camera is turned to it.
        if (e.kind == 4 && gang && e.gang == localGang) {
            FocusCameraOnGang(gang);
            ConsolePrint(Console(), "Centering camera on HQ tile for gang %d @ %d %d", int(e.gang), int(e.x), int(e.y));
            PostGameMessage("Your gang has built a Headquarters!", 0, kNoPosition);
        }
    }
    // The first number is the length of the received list, including entries that were skipped.
    ConsolePrint(Console(), "Territory message: %d tiles, %d of them taken from their holder", int(count), int(taken));
    g_client.m_bytesIn += int32_t(length);
}

// ---------------------------------------------------------------- 84
void HandleHit(const HitPacket& m) {
    CActor* actor = ActorAt(m.actor);
    float source[3];  // the message is packed: its floats are copied out before use
    std::memcpy(source, m.source, sizeof(source));
    if (!actor || !Finite3(source)) {
        ClientRefuse(m.id, REFUSED_VALUE, "an actor index out of range or a source that is not a finite point");
        return;
    }
    // Only a hit on the local player's own gangster sets the hit segment, which runs from the
    // source to where he stands. Hits on others just apply their damage.
    if (PLAYER_GANG >= 0 && PLAYER_GANG < PROTOCOL_SLOTS && g_client.m_slotActor[PLAYER_GANG] == m.actor)
        SetHitSegment(source, actor->m_vPosition);
    ConsolePrint(Console(), "Hit registered - Actor %d received %d damage from (%f %f %f)", int(m.actor), int(m.damage),
                 double(source[0]), double(source[1]), double(source[2]));
    // The attacker and weapon are passed as null because the message names neither; the damage
    // figure is the server's.
    DamageActor(nullptr, actor, m.damage, nullptr, source[0], source[1], source[2]);
    g_client.m_bytesIn += kEventBytes;
}

// ---------------------------------------------------------------- 87
void HandleGangStatus(const uint8_t* data, uint32_t length) {
    static GangStatusMessage m;
    if (!ReadGangStatus(data, length, &m)) return;
    CGang* gang = GangAt(ClientLocalGangColour());
    if (gang) {
        gang->money = m.money;
        gang->respect = m.respect;
        gang->memberCount = m.gangsters;
        gang->aliveCount = m.gangsters;
        gang->vehicleCount = m.vehicles;
    }
    int32_t refused = 0;
    for (int32_t i = 0; i < m.count; ++i) {
        const GangStatusEntry& e = m.entries[i];
        CActor* actor = ActorAt(e.actor);
        if (!actor || !Finite3(e.pathStart) || !Finite3(e.pathGoal) || e.pathPoint < 0) {
            ++refused;
            continue;
        }
        // Start and goal are compared byte for byte before they are overwritten. Only a real
        // change builds a new path, so a repeated status does not restart path finding for each
        // gangster.
        const bool moved = std::memcmp(actor->m_vPathStart, e.pathStart, sizeof(e.pathStart)) != 0 ||
                           std::memcmp(actor->m_vPathGoal, e.pathGoal, sizeof(e.pathGoal)) != 0;
        std::memcpy(actor->m_vPathStart, e.pathStart, sizeof(e.pathStart));
        std::memcpy(actor->m_vPathGoal, e.pathGoal, sizeof(e.pathGoal));
        actor->m_iOrder = int8_t(e.order);
        actor->m_iPathNode = e.pathPoint;
        if (moved && CitySize > 1) {
            ConsolePrint(Console(), "Regenerating path...");
            float position[3];
            std::memcpy(position, actor->m_vPosition, sizeof(position));
            // SetActorWaypoint gets only the goal, so the actor is placed at the server's start
            // point for the call and then put back. Without the swap the new path would begin
            // where the client's copy happens to stand.
            std::memcpy(actor->m_vPosition, e.pathStart, sizeof(position));
            SetActorWaypoint(actor, e.pathGoal[0], e.pathGoal[1], e.pathGoal[2]);
            std::memcpy(actor->m_vPosition, position, sizeof(position));
        }
        // The point index never names a point past the actor's own path.
        if (actor->m_pPath && actor->m_iPathNode > actor->m_pPath->pointCount)
            actor->m_iPathNode = actor->m_pPath->pointCount;
    }
    if (refused)
        ClientRefuse(ID_GANG_STATUS, REFUSED_VALUE,
                     "a path entry outside the pool, not a finite point or a negative point index");
    ConsolePrint(Console(),
                 "Received gang status packet [$ %d] [R %d] [Gangsters %d] [Vehicles %d] [%d orders] (%d bytes)...",
                 int(m.money), int(m.respect), int(m.gangsters), int(m.vehicles), int(m.count), int(length));
    g_client.m_bytesIn += int32_t(length);
}

// Runs the handler only after the message passed the exact size check for T; a message of another
// size goes to ClientRefuse and changes nothing in the handler's state.
template <typename T, typename Handle>
void Fixed(const uint8_t* data, uint32_t length, Handle handle) {
    T m;
    if (ReadExactMessage(data, length, &m, ClientRefuse)) handle(m);
}

}  // namespace

void ClientStartGameState() {
    // The mirror is kept: the server's first actor message may come before the start.
    g_client.m_gameOverText[0] = '\0';
    g_client.m_gameWon = 0;
}

// True means the id belongs to this group, even when the content was refused. Only an unknown id
// gives false, which lets ClientHandleMessage report it.
bool ClientHandleStateMessage(int id, const uint8_t* data, uint32_t length) {
    switch (id) {
        case ID_PLAYER_UPDATE:
            HandlePlayerUpdate(data, length);
            return true;
        case ID_GANG_TABLE:
            Fixed<GangTablePacket>(data, length, HandleGangTable);
            return true;
        case ID_ACTOR_INFO:
            HandleActorInfo(data, length);
            return true;
        case ID_GAME_OVER:
            Fixed<GameOverPacket>(data, length, HandleGameOver);
            return true;
        case ID_ACTOR_KILLED:
            Fixed<ActorKilledPacket>(data, length, HandleActorKilled);
            return true;
        case ID_ACTOR_SPEAK:
            Fixed<ActorSpeakPacket>(data, length, HandleActorSpeak);
            return true;
        case ID_TERRITORY:
            HandleTerritory(data, length);
            return true;
        case ID_TIME_SYNC:
            // The message is read for its size check alone; the empty handler takes no value from
            // it.
            Fixed<TimeSyncPacket>(data, length, [](const TimeSyncPacket&) {});
            g_client.m_bytesIn += int32_t(length);
            return true;
        case ID_HIT:
            Fixed<HitPacket>(data, length, HandleHit);
            return true;
        case ID_GANG_STATUS:
            HandleGangStatus(data, length);
            return true;
        default:
            return false;
    }
}
