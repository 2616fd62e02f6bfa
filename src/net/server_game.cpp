/*
 * Runs the game world on the server, one frame for each call of UpdateServer. InstallServerGame
 * sets the hooks through which the start of a game reaches ServerGameStarted, which builds the
 * city, spawns gangs and civilians and sets g_serverGame.running. UpdateServer then advances the
 * clock, light, territory, vehicles, controls, gangs, actors and projectiles, and last either ends
 * the game on the points target or sends the state messages. The scores held here decide the
 * winner, also when a client claims a victory. Ending the game clears running, and further frames
 * do nothing until the next start.
 */
#include "net/server_game.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/engine_core.h"
#include "base/geometry.h"
#include "city/city.h"
#include "net/gang_colours.h"
#include "net/server.h"
#include "net/server_game_controls.h"
#include "net/server_output.h"
#include "net/server_state.h"
#include "net/server_vehicle_messages.h"
#include "platform/netlib/net_time.h"
#include "world/actor_damage.h"
#include "world/actor_tick.h"
#include "world/game_city.h"
#include "world/game_world.h"
#include "world/gang_game.h"
#include "world/gang_stock.h"
#include "world/point_of_view.h"
#include "world/projectiles.h"
#include "world/server_vehicles.h"
#include "world/territory.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

ServerGameState g_serverGame{};

namespace {

constexpr float ANIM_CLOCK_WRAP = 32.0f;
constexpr int32_t LIGHT_COUNTDOWN_DRAW = 5;
constexpr int32_t LIGHT_COUNTDOWN_MIN = 2;
constexpr int32_t LIGHT_TYPE_DRAW = 3;

double ServerWorldNow() { return double(netlib::GetTime()); }

// The callback receives the server as a void pointer, so the cast back holds only if a CServer was
// passed in; TickActors hands &g_server to the actor code.
void SendWorldHit(void* server, int32_t actor, int32_t damage, float x, float y, float z) {
    SendHitPacket(static_cast<CServer*>(server), actor, damage, x, y, z);
}

bool SlotUsed(int slot) { return slot >= 0 && slot < SERVER_PLAYER_SLOTS && g_server.m_record.slotUsed[slot]; }

// The actor a slot's player steers, or null.
CActor* ControlledBy(int slot) {
    if (!SlotUsed(slot)) return nullptr;
    CActor* actor = ActorAt(g_server.m_controlledActor[slot]);
    // A slot's index can outlive its actor, so a record no longer in use counts as no actor.
    return actor && actor->m_bInUse ? actor : nullptr;
}

void AdvanceClock() {
    ServerGameState& s = g_serverGame;
    s.seconds += SERVER_CLOCK_STEP_SECONDS;
    // Each unit carries into the next only when it is full, so a call stops at the first one that
    // is not. At 23:59 a full minute sets minute and hour to 0, takes one off a running light
    // countdown and adds a day.
    if (s.seconds < 60) return;
    s.seconds = 0;
    if (++s.minute < 60) return;
    s.minute = 0;
    // The falling light lasts a number of game hours.
    if (s.lightCountdown > 0) --s.lightCountdown;
    if (++s.hour < 24) return;
    s.hour = 0;
    ++s.day;
}

// The light falls (down to dusk) while the countdown runs and rises to full
// daylight once it has run out; full daylight draws the next countdown.
void AdvanceLight() {
    ServerGameState& s = g_serverGame;
    // Minus one means that no countdown is drawn. The draw gives 2 to 6, and AdvanceClock takes
    // one off at each full game hour.
    if (s.lightCountdown < 0) s.lightCountdown = std::rand() % LIGHT_COUNTDOWN_DRAW + LIGHT_COUNTDOWN_MIN;
    if (s.lightCountdown > 0) {
        s.light -= SERVER_LIGHT_STEP;
        if (s.light < SERVER_LIGHT_FLOOR) s.light = SERVER_LIGHT_FLOOR;
        return;
    }
    // Reached with the countdown at 0. The type is drawn from 1 to 3 once per rise, because it
    // stays nonzero until full light sets it back to 0.
    if (s.lightType == 0) s.lightType = std::rand() % LIGHT_TYPE_DRAW + 1;
    s.light += SERVER_LIGHT_STEP;
    if (s.light >= 1.0f) {
        s.light = 1.0f;
        s.lightType = 0;
        // Minus one makes the next call draw a new countdown, and the light starts to fall. Left
        // at 0, the countdown would keep the light at full for the rest of the game.
        s.lightCountdown = -1;
    }
    DayLightFactor = s.light;
}

void AdvanceAnimClock() {
    g_engineCore.m_animTime += WorldFrameFactor();
    if (g_engineCore.m_animTime >= ANIM_CLOCK_WRAP) g_engineCore.m_animTime = 0.0f;
}

void UpdateSlotVehicles() {
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        // Cleared first, so a slot whose player is on foot or gone does not keep the vehicle of an
        // earlier frame.
        g_server.m_slotVehicle[slot] = -1;
        const CActor* actor = ControlledBy(slot);
        if (actor && actor->m_pChildVehicle) g_server.m_slotVehicle[slot] = actor->m_pChildVehicle->m_iIndex;
    }
}

void TickActors() {
    float views[SERVER_PLAYER_SLOTS][3];
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        // The views are taken once, before the actors' orders run, so every actor is measured
        // against the same points. Entries of unused slots stay unset, and the loop below skips
        // them by the same test.
        if (SlotUsed(slot)) ServerPointOfView(slot, views[slot]);
    }
    for (CActor& actor : g_world.m_actors) {
        int32_t nearFlag = 0;
        uint8_t controlled = 0;
        if (actor.m_bInUse) {
            for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
                if (!SlotUsed(slot)) continue;
                const bool steers = ControlledBy(slot) == &actor;
                const float* v = views[slot];
                const float* p = actor.m_vPosition;
                const bool near = GetPointDistance(v[0], v[1], v[2], p[0], p[1], p[2]) < SERVER_NEAR_DISTANCE;
                // Being near one player is enough. An actor its player steers on foot counts as
                // near whatever its distance from the view.
                if (near || (steers && !actor.m_pChildVehicle)) nearFlag = 1;
                if (!steers) continue;
                controlled = 1;
                if (actor.m_pChildVehicle) {
                    std::memcpy(actor.m_vPosition, actor.m_pChildVehicle->m_vPosition, sizeof(actor.m_vPosition));
                    nearFlag = 0;
                }
            }
        }
        ExecuteActorOrder(&actor, nearFlag, controlled, &g_server);
    }
}

// Whether a player in the game (not a spectator) holds the gang's colour.
bool CommandedByPlayers(int32_t gang) {
    const GameStateRecord& r = g_server.m_record;
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (r.slotUsed[slot] && !r.spectator[slot] && r.gangColour[slot] == gang) return true;
    }
    return false;
}

// The gangs no player commands (the police, a gang whose players have all left)
// run by the gang AI; the players' gangs only collect their income.
void TickGangs() {
    for (int32_t g = 0; g < WORLD_GANG_COUNT; ++g) {
        CGang& gang = g_world.m_gangs[g];
        if (!gang.active) continue;
        if (!CommandedByPlayers(g)) {
            GangAITick(&gang);
        } else {
            GangIncomeTick(&gang);
        }
    }
}

void SpawnCivilians(int32_t gangRow) {
    const int32_t nodes = g_city.humanNodes.count;
    // The row is -1 when players' gangs fill all seven colour rows. Without nodes the modulo below
    // would divide by zero.
    if (gangRow < 0 || nodes <= 0) return;
    for (int32_t i = 0; i < SERVER_CIVILIANS; ++i) {
        // Civilians take member records inside the police's own row, starting at
        // SERVER_CIVILIAN_FIRST_MEMBER. Their gang of -1, set below, is what keeps them out of
        // CountGangsters.
        CActor* actor = ActorAt(gangRow * ACTORS_PER_GANG + SERVER_CIVILIAN_FIRST_MEMBER + i);
        if (!actor) return;
        const HumanNode& node = g_city.humanNodes.items[std::rand() % nodes];
        ResetActor(actor);
        actor->m_bInUse = 1;
        actor->m_iKind = uint8_t(SERVER_CIVILIAN_KIND + i % 3);
        actor->m_iHealth = ACTOR_FULL_HEALTH;
        actor->m_iGang = -1;
        actor->m_iPathState = -1;
        SetActorPosition(actor, node.position[0], node.position[1] + ACTOR_GROUND_LIFT, node.position[2]);
        UpdateActorTile(actor);
        ++g_serverGame.civilianCount;
    }
}

int32_t CountGangsters() {
    int32_t count = 0;
    for (const CActor& actor : g_world.m_actors) count += actor.m_bInUse && actor.m_iGang >= 0;
    return count;
}

}  // namespace

void InstallServerGame() {
    // The server shows nothing: no figures, particles or sounds stand behind its world.
    g_worldOutputs = WorldOutputs{};
    g_serverGameHooks.gameStarted = ServerGameStarted;
    g_serverGameHooks.gameMessage = ServerGameMessage;
    g_serverGameHooks.printScores = PrintServerGangScores;
    WorldHitSender = SendWorldHit;
    WorldKillReporter = SendActorKilledPacket;
    // A clock that the host program has already set is kept.
    if (!g_worldHost.now) g_worldHost.now = ServerWorldNow;
}

void ServerPointOfView(int slot, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    if (slot < 0 || slot >= SERVER_PLAYER_SLOTS) return;
    const CActor* actor = ControlledBy(slot);
    const float* vehicle = actor && actor->m_pChildVehicle ? actor->m_pChildVehicle->m_vPosition : nullptr;
    PlayerPointOfView(actor ? actor->m_vPosition : nullptr, vehicle, g_server.m_slotCamera[slot], out);
}

void ServerGameStarted() {
    BuildGameCity(&g_world.m_city, g_server.m_mapIndex, g_server.m_seed);
    ResetSlotControls();
    ServerSpawnAll();
    ServerGameState& s = g_serverGame;
    s.running = 1;
    s.seconds = 0;
    s.minute = 0;
    s.hour = SERVER_START_HOUR;
    s.light = 1.0f;
    s.lightCountdown = -1;
    s.lightType = 0;
    s.frame = 0;
    DayLightFactor = s.light;
}

void ServerSpawnAll() {
    ServerPrint("Spawning Vehicles/Actors...\n");
    for (CGang& gang : g_world.m_gangs) LeaveGame(&gang);
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
    for (CVehicle& vehicle : g_world.m_vehicles) ResetVehicle(&vehicle);
    // The drug market again holds its seven drugs; no gang holds any stock.
    ResetGangStocks();
    ServerPrint("Resetting Ageia Physics...");
    for (DebrisPiece& piece : g_world.m_debris) ClearDebrisPiece(&piece);
    ServerPrint("SUCCESS\n");
    const GameStateRecord& r = g_server.m_record;
    // Must be reset before the loop, which picks a police row only while this is negative; a value
    // kept from the last game would leave the new one without police.
    g_serverGame.aiGang = -1;
    g_serverGame.civilianCount = 0;
    for (int g = 0; g < SERVER_GANG_COLOURS; ++g) {
        int count = 0, boss = -1;
        for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
            if (!r.slotUsed[slot] || r.gangColour[slot] != g) continue;
            ++count;
            if (r.gangRank[slot] == 0) boss = slot;
        }
        CGang* gang = GangAt(g);
        // With bosses on colours 0 and 2 only, row 1 becomes the police's, and rows 3 to 6 get a
        // colour but no gang.
        if (count > 0 && boss >= 0) {
            ServerPrint("Creating Gang.  %d has %d clients in it.\n", g, count);
            CreateGang(gang, r.playerName[boss], r.gangType[boss], g);
        } else if (g_serverGame.aiGang < 0) {
            // The first gang row no player holds is the police's.
            g_serverGame.aiGang = g;
            CreateGang(gang, "Police", GANG_TYPE_POLICE, g);
        }
        NetGangColour(g, gang->colour);
    }
    SpawnCivilians(g_serverGame.aiGang);
    ResetServerVehicleCopies();
    for (int32_t i = 0; i < WORLD_DECAL_COUNT; ++i) g_world.m_decals[i] = Decal{};
    g_serverGame.gangsterCount = CountGangsters();
    ServerPrint("# Gangsters Spawned: %d - ", g_serverGame.gangsterCount);
    // No vehicle is created here; UpdateServerActivity brings them in during the frames.
    ServerPrint("# Vehicles Spawned: %d - ", 0);
    ServerPrint("# NPCs Spawned: %d\n", g_serverGame.civilianCount);
}

void UpdateServerActivity() {
    ServerGameState& s = g_serverGame;
    ServerSpawnVehicles(&g_city, &s.activeCells, &s.vehiclesInUse);
}

namespace {

// The game-over message to all, the lobby again and the world cleared.
void EndServerGame(const char* text) {
    // The vehicles are not reset on this path; ServerSpawnAll does that at the next start.
    ServerGameOver(text);
    g_serverGame.running = 0;
    for (CGang& each : g_world.m_gangs) LeaveGame(&each);
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
}

}  // namespace

bool ServerCheckPointsTarget() {
    const int32_t target = g_server.m_record.pointsTarget;
    for (int32_t g = 0; g < WORLD_GANG_COUNT; ++g) {
        const CGang& gang = g_world.m_gangs[g];
        // The police's row cannot win. Rows are tried from 0 up, so when two gangs reach the
        // target in the same frame, the lower row wins.
        if (!gang.active || g == g_serverGame.aiGang || gang.score < target) continue;
        char text[128];
        std::snprintf(text, sizeof(text), "%.40s reached %d points first!", gang.name, target);
        ServerPrint("Gang %d reached the points target (%d of %d) after %u frames\n", g, gang.score, target,
                    unsigned(g_serverGame.frame));
        EndServerGame(text);
        return true;
    }
    return false;
}

void ServerHandleVictory(int slot, netlib::PlayerId sender) {
    const int32_t gang = ServerActingGang(slot, ID_VICTORY, sender);
    if (gang < 0) return;
    const int32_t target = g_server.m_record.pointsTarget;
    // The claim counts for nothing by itself: the score held here must have reached the target, so
    // with a target of 15000 a score of 14999 is refused.
    if (GangAt(gang)->score < target) {
        ServerRefuse(ID_VICTORY, REFUSED_NOT_ALLOWED, sender, "the sender's gang has not reached the points target");
        return;
    }
    ServerPrint("Received client victory packet...\n");
    char text[128];
    std::snprintf(text, sizeof(text), "%.40s reached %d points first!", g_server.m_record.playerName[slot], target);
    EndServerGame(text);
}

void UpdateServer() {
    if (!g_serverGame.running) return;
    // If the phase has left play by another way than EndServerGame, the world stops here before
    // anything moves.
    if (g_server.m_record.phase != PHASE_PLAYING) {
        g_serverGame.running = 0;
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    AdvanceClock();
    AdvanceLight();
    AdvanceAnimClock();
    TerritoryScan(&g_city);
    UpdateServerActivity();
    UpdateSlotVehicles();
    ServerUpdateControls();
    TickGangs();
    TickActors();
    float views[SERVER_PLAYER_SLOTS][3];
    // Taken again because the actors may have moved since TickActors made its own views.
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) ServerPointOfView(slot, views[slot]);
    // The messages keep the world's clock (the network library's time on the dedicated server).
    const double now = WorldNow();
    ServerVehicleFrame(uint32_t(now), views);
    const auto units = std::chrono::steady_clock::now();
    g_serverGame.unitTime = std::chrono::duration<double, std::milli>(units - begin).count();
    UpdateProjectiles();
    g_serverGame.projectileTime =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - units).count();
    ++g_serverGame.frame;
    // By now a finished game has its actors reset and the lobby back, so no state messages go out
    // for it. The frame is counted before this check, so the number printed with the winner
    // includes it.
    if (ServerCheckPointsTarget()) return;
    ServerSendStateMessages(now);
}
