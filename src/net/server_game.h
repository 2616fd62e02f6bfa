// The game the server runs once its players are started: the shared world
// spawned for the players' gangs, advanced every server frame (clock, light,
// territory, activity around the players, the actors), the players' orders,
// controls and territory claims applied, hits sent to the players near them, and
// the game ended when a gang reaches the points target.
#pragma once

#include <cstdint>

#include "net/protocol_streams.h"
#include "platform/netlib/peer.h"

class CServer;

constexpr int32_t SERVER_CLOCK_STEP_SECONDS = 6;  // game seconds per server frame
constexpr int32_t SERVER_START_HOUR = 8;
constexpr float SERVER_LIGHT_STEP = 0.005f;    // light change per frame
constexpr float SERVER_LIGHT_FLOOR = 0.25f;    // the falling light stops at dusk
constexpr float SERVER_NEAR_DISTANCE = 15.0f;  // a player's point of view this near makes a unit "near"
constexpr float SERVER_HIT_REACH = 350.0f;
constexpr int32_t SERVER_HIRE_PRICE = ORDER_HIRE_PRICE;
constexpr int32_t SERVER_CIVILIANS = 10;
constexpr int32_t SERVER_CIVILIAN_FIRST_MEMBER = 25;  // civilians use the AI gang's rows 25 .. 49
constexpr int32_t SERVER_CIVILIAN_KIND = 10;

// The order kinds of message 82.
enum ServerOrderKind : int32_t {
    SERVER_ORDER_MOVE = 0,
    SERVER_ORDER_RUSH = 1,
    SERVER_ORDER_ATTACK = 2,
    SERVER_ORDER_PATROL = 7,
    SERVER_ORDER_GIVE_ITEM = 12,
    SERVER_ORDER_HIRE = ORDER_KIND_HIRE,
    SERVER_ORDER_SET_UP = 15,
    SERVER_ORDER_DELETE = 16,
};

struct ServerGameState {
    uint8_t running;  // 1 from the start to the game over
    int32_t seconds, minute, hour, day;
    float light;             // 0 dark .. 1 full daylight; message 56 carries it
    int32_t lightCountdown;  // game hours of falling light left; -1 draws a new one
    int32_t lightType;       // drawn when the light turns to rise
    int32_t aiGang;          // the police gang's row, -1 when every row holds players
    int32_t gangsterCount, civilianCount;
    int32_t activeCells, vehiclesInUse;
    double unitTime;        // ms the last frame's units took
    double projectileTime;  // ms the last frame's projectiles took
    uint32_t frame;
};
extern ServerGameState g_serverGame;

// Installs the game's hooks into the server and the world's hit sender, and
// takes the client's outputs (figures, particles, sounds) off the world; the
// dedicated server calls it once before it starts the server.
void InstallServerGame();

// After the start: the game city of the map and seed, the world spawned, the
// clock at 08:00.
void ServerGameStarted();
// The world for a new game: everything reset, a gang for each gang colour that
// players hold (created with its boss's name and gang type), the police in a
// free gang row, civilians, and the counts logged.
void ServerSpawnAll();
// One frame of the running game; nothing while no game runs.
void UpdateServer();
// The one activity step of a server frame (ServerSpawnVehicles): the cells
// around the actors turn active (9 cells around a player's gangster, 3 around
// others), traffic spawns on the road cells that just turned active, vehicles on
// cells gone quiet leave the world; the counts land in g_serverGame.
void UpdateServerActivity();
// Ends the game when an active gang's score has reached the points target: the
// game-over message names its boss, the world is cleared. True when it ended.
bool ServerCheckPointsTarget();

// Message 59 from a slot's player: the game ends with the sender's name when
// its gang has reached the points target, else the claim is refused (no game
// running, a spectator, a gang below the target).
void ServerHandleVictory(int slot, netlib::PlayerId sender);

// Where a slot's player looks from (PlayerPointOfView of the gangster it steers,
// that gangster's vehicle and the camera it reported); 0 for a slot out of range.
void ServerPointOfView(int slot, float out[3]);

// Message 84 to every used slot whose point of view lies within 350 units of the actor.
void SendHitPacket(CServer* server, int32_t actor, int32_t damage, float x, float y, float z);

// Message 62 to every player: an actor's death and its reason.
void SendActorKilledPacket(int32_t actor, int32_t reason);

// The console's `scores`: a "Gang scores [slot s] [gang g] [name] score S respect R
// money M gangsters N" line for each player's gang (server_game_scores.cpp).
void PrintServerGangScores();

// The gang row of a sender that may act in the running game (a game runs, the
// sender plays and its gang is in it), or -1 with the refusal logged.
int32_t ServerActingGang(int slot, int id, netlib::PlayerId sender);
// Message 74: the sender's gang buys a weapon or a gram of a drug; the answer
// (75) goes back to the sender alone.
void ServerHandlePurchase(int slot, const uint8_t* data, uint32_t length, netlib::PlayerId sender);

// The client messages of the game: 71 speech of the sender's own gangsters,
// 74 purchases, 79 territory claims, 81 controls, 82 orders.
bool ServerGameMessage(int slot, int id, const uint8_t* data, uint32_t length, netlib::PlayerId sender);
