// The hosting server's vehicles: spawned on the road cells that turn active
// around the gangsters and removed when their cells go quiet, driven along the
// roads between the city's traffic nodes, and sent to every player in the
// vehicle message.
#pragma once

#include <cstdint>

class CCity;
struct MapTile;

// Bytes of MapTile::worldBytes the vehicles' activity step keeps, after those of
// the cell population (0, 1) and the territory (2).
constexpr int TILE_BYTE_WAS_ACTIVE = 3;  // active in the previous frame
constexpr int TILE_BYTE_SECOND_ACTIVITY = 4;
constexpr int TILE_BYTE_ACTIVE_MARK = 5;  // marked active this frame
constexpr int32_t SERVER_ACTOR_CELL_REACH = 3;
constexpr int32_t SERVER_CONTROLLED_CELL_REACH = 9;
constexpr int32_t SERVER_VEHICLE_TYPES = 33;  // drawn types at or past 29 become type 0
constexpr int32_t SERVER_VEHICLE_TYPE_LIMIT = 29;
constexpr float SERVER_DRIVE_MIN = 24.0f;  // a new destination lies this far from a vehicle at least
constexpr float SERVER_DRIVE_MAX = 120.0f;
constexpr uint8_t SERVER_USE_KEY = 0x12;  // E, the use key of the players' controls (message 81)

// The vehicle part of the activity step for one cell that has just turned
// active: on a road cell with traffic nodes, with chance 1 in 3, the first free
// vehicle slot gets a vehicle on a random node that no vehicle stands near.
// Returns the slot spawned, or -1.
int32_t ServerSpawnVehicleOnCell(CCity* city, const MapTile& tile);
// Every vehicle in use on a cell that is not active is removed, and every
// player's copy of it forgotten. Returns how many vehicles stay in use.
int32_t ServerRemoveVehiclesOnQuietCells(CCity* city);
// The server's activity step (UpdateServerActivity runs it once a frame): cells
// marked active around every actor in use (9 cells for a player's gangster, else 3), new
// vehicles on the cells that turned active, the cells' activity bytes, and the
// vehicles on quiet cells removed. `activeCells` and `vehiclesInUse` may be null.
void ServerSpawnVehicles(CCity* city, int32_t* activeCells, int32_t* vehiclesInUse);
// Each vehicle whose driver a player steers is marked player-driven: the
// steering model leaves it, and nobody else enters it as its driver. (The
// players' use key, read with their other controls, enters and leaves seats.)
void ServerMarkPlayerDrivers();
// The server's vehicles for one frame: a vehicle with no path and no driver is
// sent to a traffic node 24 to 120 units away, and waits where that drive ends
// ("Vehicle V parked at (X Z)") until the steering model ends the wait (15 s); a gangster at the wheel that no player
// steers drives its vehicle to the goal of its move or rush order; each vehicle
// is updated (steering, damage, destruction) and the seated gangsters kept at
// their seats.
void ServerDriveVehicles();
// The vehicle message to every player in the game, each from its point of view
// (`views`, one point per player slot, as PlayerPointOfView gives it).
void ServerSendVehicleInfo(uint32_t now, const float (*views)[3]);
// One game frame of the server's vehicles after the actors: the players'
// drivers marked, driving and the message (the spawning and removal run in the
// server's activity step, through ServerSpawnVehicles). Nothing outside a
// running game.
void ServerVehicleFrame(uint32_t now, const float (*views)[3]);
