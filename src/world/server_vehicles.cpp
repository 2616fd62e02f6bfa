/*
 * Runs the server's vehicles: which exist, where they drive and what each player is told about
 * them. ServerSpawnVehicles marks the cells around actors, tries to add a vehicle on cells that
 * have just become active and removes vehicles from cells that are not. ServerVehicleFrame works
 * only in the playing phase and flags player drivers, then drives, then sends. Both work on the
 * vehicle and actor pools in g_world, and a link from actor to vehicle is a pointer into the pool,
 * so rows are reset in place.
 */
#include "world/server_vehicles.h"

#include <cmath>
#include <cstdlib>

#include "city/city.h"
#include "city/tile_types.h"
#include "net/protocol_messages.h"
#include "net/server.h"
#include "net/server_output.h"
#include "net/server_vehicle_messages.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/vehicle.h"
#include "world/vehicle_movement.h"
#include "world/vehicle_seats.h"
#include "world/vehicle_types.h"
#include "world/world_links.h"

static_assert(WORLD_VEHICLE_COUNT == PROTOCOL_VEHICLE_ROWS, "the message's vehicle rows are the pool's");

namespace {

constexpr int32_t NODE_CANDIDATES = 8;
constexpr int32_t DESTINATION_DRAWS = 16;

// Cells are 8 units wide and centred on multiples of 8, with world 0 in cell CitySize / 2. World
// 3.9 gives 0.9875 and stays in that cell, while 4.0 gives 1.0 and falls in the next.
int32_t CellOf(float world) { return int32_t(world * 0.125f + float(CitySize / 2) + 0.5f); }

bool ControlledBySomeone(int32_t actorIndex) {
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        // An entry in m_controlledActor counts only while its player slot is in use.
        if (g_server.m_record.slotUsed[slot] && g_server.m_controlledActor[slot] == actorIndex) return true;
    }
    return false;
}

void MarkAround(CCity* city, int32_t cx, int32_t cy, int32_t reach) {
    for (int32_t x = cx - reach; x <= cx + reach; ++x) {
        for (int32_t y = cy - reach; y <= cy + reach; ++y) {
            // Covers a square of 2 * reach + 1 cells a side, so a reach of 1 marks 9; positions
            // without a tile are skipped.
            if (MapTile* tile = GetTile(city, x, y)) tile->worldBytes[TILE_BYTE_ACTIVE_MARK] = 1;
        }
    }
}

// Where a traffic drive ended the vehicle waits (drive state 1), then drives on.
void Park(CVehicle* vehicle) {
    SetVehicleWaypoint(vehicle, -99.0f, 1.0f, 2.001f);
    // While the state is 1, ServerDriveVehicles picks no new destination for this vehicle.
    vehicle->m_iDriveState = 1;
    vehicle->m_fWaitStart = WorldNow();
    ServerPrint("Vehicle %d parked at (%.1f %.1f)\n", int(vehicle->m_iIndex), double(vehicle->m_vPosition[0]),
                double(vehicle->m_vPosition[2]));
}

// A gangster at the wheel that no player steers drives to its move or rush goal.
void DriveToOrderGoal(CActor* actor) {
    CVehicle* vehicle = actor->m_pChildVehicle;
    if (!vehicle || actor->m_iSeat != 0 || ControlledBySomeone(actor->m_iIndex)) return;
    if (actor->m_iOrder != ORDER_MOVE && actor->m_iOrder != ORDER_RUSH) return;
    const float* goal = actor->m_vOrderTarget;
    const float dx = goal[0] - vehicle->m_vPathGoal[0], dz = goal[2] - vehicle->m_vPathGoal[2];
    if (dx * dx + dz * dz < 1.0f) return;  // on its way there, arrived, or no road leads there
    const int32_t made = SetVehicleWaypoint(vehicle, goal[0], vehicle->m_vPosition[1], goal[2]);
    // Stored even when no road was found, so the distance test above stops the same search from
    // running again every frame. A goal that then moves by (0.6, 0.6) gives 0.72 and is still
    // ignored; one that moves a full unit starts a new search.
    vehicle->m_vPathGoal[0] = goal[0];
    vehicle->m_vPathGoal[2] = goal[2];
    ServerPrint(made ? "Gangster %d drives vehicle %d to (%.1f %.1f)\n"
                     : "Gangster %d finds no road for vehicle %d to (%.1f %.1f)\n",
                int(actor->m_iIndex), int(vehicle->m_iIndex), double(goal[0]), double(goal[2]));
}

void PickDestination(CVehicle* vehicle) {
    const CityList<TrafficNode>& nodes = g_world.m_city.trafficNodes;
    if (!nodes.items || nodes.count <= 0) return;
    // Draws random nodes until one lies within the allowed distance. If all 16 miss, the vehicle
    // keeps its state and is tried again on the next call.
    for (int draw = 0; draw < DESTINATION_DRAWS; ++draw) {
        const TrafficNode& node = nodes.items[std::rand() % nodes.count];
        const float dx = node.position[0] - vehicle->m_vPosition[0], dz = node.position[2] - vehicle->m_vPosition[2];
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (distance < SERVER_DRIVE_MIN || distance > SERVER_DRIVE_MAX) continue;
        // One search a frame at most: a vehicle without a way out tries again next frame.
        SetVehicleWaypoint(vehicle, node.position[0], node.position[1], node.position[2]);
        return;
    }
}

}  // namespace

int32_t ServerSpawnVehicleOnCell(CCity* city, const MapTile& tile) {
    if (TileTypes[tile.type].category != TILE_ROAD || tile.trafficNodeCount == 0) return -1;
    // Two calls out of three end here, which thins the traffic.
    if (std::rand() % 3 != 0) return -1;
    const TrafficNode* candidates[NODE_CANDIDATES] = {};
    // Limits the tile's count to the slots it has, so the loop cannot read past the node list.
    const int32_t nodes = tile.trafficNodeCount < TILE_NODE_SLOTS ? tile.trafficNodeCount : TILE_NODE_SLOTS;
    int32_t count = 0;
    // At most 7 nodes are considered, so the array of 8 cannot overflow.
    for (int32_t k = 0; k < nodes && k < NODE_CANDIDATES - 1; ++k) {
        const int32_t id = tile.trafficNodes[k];
        if (!city->trafficNodes.items || id < 0 || id >= city->trafficNodes.count) continue;
        const TrafficNode& node = city->trafficNodes.items[id];
        // Nodes with a vehicle nearby are left out, so a new vehicle does not appear on top of
        // another.
        if (!IsPointNearVehicle(node.position[0], node.position[1], node.position[2])) candidates[count++] = &node;
    }
    if (count == 0) return -1;
    for (int32_t slot = 0; slot < WORLD_VEHICLE_COUNT; ++slot) {
        CVehicle& vehicle = g_world.m_vehicles[slot];
        if (vehicle.m_bInUse) continue;
        const TrafficNode* node = candidates[std::rand() % count];
        int32_t type = std::rand() % SERVER_VEHICLE_TYPES;
        // Draws at or past the limit fall back to type 0, adding to that type's own share.
        if (type >= SERVER_VEHICLE_TYPE_LIMIT) type = 0;
        SpawnVehicle(&vehicle, type, slot, node->position[0], node->position[1], node->position[2]);
        ForgetSentVehicle(slot);
        // The spawn can leave the row unused, and the caller then gets -1 as if no slot had been
        // free.
        return vehicle.m_bInUse ? slot : -1;
    }
    return -1;
}

int32_t ServerRemoveVehiclesOnQuietCells(CCity* city) {
    int32_t inUse = 0;
    for (int32_t v = 0; v < WORLD_VEHICLE_COUNT; ++v) {
        CVehicle& vehicle = g_world.m_vehicles[v];
        if (!vehicle.m_bInUse) continue;
        // Counted before the test below, so the result includes the vehicles this call removes.
        ++inUse;
        const MapTile* tile = GetTile(city, CellOf(vehicle.m_vPosition[0]), CellOf(vehicle.m_vPosition[2]));
        // A vehicle off the map has no tile and is removed like one on a quiet cell.
        if (tile && tile->worldBytes[TILE_BYTE_WAS_ACTIVE]) continue;
        // Occupants leave before the reset. The row keeps its address, so a leftover
        // m_pChildVehicle would point at whatever vehicle spawns there next.
        for (CActor& actor : g_world.m_actors) {
            if (actor.m_pChildVehicle == &vehicle) ExitVehicle(&actor);
        }
        ResetVehicle(&vehicle);
        ForgetSentVehicle(v);
    }
    return inUse;
}

void ServerSpawnVehicles(CCity* city, int32_t* activeCells, int32_t* vehiclesInUse) {
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) GetTile(city, x, y)->worldBytes[TILE_BYTE_ACTIVE_MARK] = 0;
    }
    for (int32_t a = 0; a < WORLD_ACTOR_COUNT; ++a) {
        const CActor& actor = g_world.m_actors[a];
        if (!actor.m_bInUse) continue;
        const int32_t reach = ControlledBySomeone(a) ? SERVER_CONTROLLED_CELL_REACH : SERVER_ACTOR_CELL_REACH;
        MarkAround(city, CellOf(actor.m_vPosition[0]), CellOf(actor.m_vPosition[2]), reach);
    }
    int32_t active = 0;
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            MapTile& tile = *GetTile(city, x, y);
            const bool marked = tile.worldBytes[TILE_BYTE_ACTIVE_MARK] != 0;
            // Must read the previous pass's flag before the next line overwrites it. A cell going
            // from 0 to 1 gets one spawn attempt; while it stays at 1 it gets no more, so a busy
            // area does not fill up pass after pass.
            if (marked && !tile.worldBytes[TILE_BYTE_WAS_ACTIVE]) ServerSpawnVehicleOnCell(city, tile);
            tile.worldBytes[TILE_BYTE_WAS_ACTIVE] = marked ? 1 : 0;
            tile.worldBytes[TILE_BYTE_SECOND_ACTIVITY] = 0;
            active += marked ? 1 : 0;
        }
    }
    // Runs after the loop because it judges cells by the flags just written there.
    const int32_t inUse = ServerRemoveVehiclesOnQuietCells(city);
    if (activeCells) *activeCells = active;
    if (vehiclesInUse) *vehiclesInUse = inUse;
}

void ServerMarkPlayerDrivers() {
    // Rebuilt from nothing each time, so a vehicle loses the flag once its player leaves the wheel
    // or the server.
    for (CVehicle& vehicle : g_world.m_vehicles) vehicle.m_bPlayerDriven = 0;
    for (const CActor& actor : g_world.m_actors) {
        if (actor.m_bInUse && actor.m_pChildVehicle && actor.m_iSeat == 0 && ControlledBySomeone(actor.m_iIndex)) {
            actor.m_pChildVehicle->m_bPlayerDriven = 1;
        }
    }
}

void ServerDriveVehicles() {
    for (CActor& actor : g_world.m_actors) {
        if (actor.m_bInUse) DriveToOrderGoal(&actor);
    }
    for (CVehicle& vehicle : g_world.m_vehicles) {
        // What remains has a nonzero path state. Those still holding a path are parked; those
        // without one get a new destination, unless they are waiting.
        if (!vehicle.m_bInUse || vehicle.m_bDriven || vehicle.m_bDestroyed || vehicle.m_iPathState == 0) continue;
        if (vehicle.m_pPath) {
            Park(&vehicle);
        } else if (vehicle.m_iDriveState == 0) {
            PickDestination(&vehicle);  // the steering model ends the wait after SERVER_PARK_MS
        }
    }
    // Goals are set before the vehicles move, and seated actors are placed afterwards so that they
    // match the new positions.
    UpdateVehicles(1);
    PlaceSeatedActors();
}

void ServerSendVehicleInfo(uint32_t now, const float (*views)[3]) {
    if (!g_server.m_peer) return;
    // Asked once, ahead of the loop, so all players get the same answer in this frame.
    const bool refresh = TakeVehicleFullRefresh(now);
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!g_server.m_record.slotUsed[slot]) continue;
        // The caller must supply a view position for each player slot, as the array is indexed by
        // slot number.
        const float* view = views[slot];
        VehicleSnapshot snapshots[WORLD_VEHICLE_COUNT] = {};
        for (int32_t v = 0; v < WORLD_VEHICLE_COUNT; ++v) {
            const CVehicle& vehicle = g_world.m_vehicles[v];
            VehicleSnapshot& s = snapshots[v];
            s.inUse = vehicle.m_bInUse;
            for (int k = 0; k < 3; ++k) s.position[k] = vehicle.m_vPosition[k];
            s.rotation[0] = vehicle.m_qRotation.x;
            s.rotation[1] = vehicle.m_qRotation.y;
            s.rotation[2] = vehicle.m_qRotation.z;
            s.rotation[3] = vehicle.m_qRotation.w;
            s.drive = vehicle.m_fSpeed;
            s.type = uint8_t(vehicle.m_iType);
            // Limited before the cast, because converting a float outside the byte's range is
            // undefined: -5 becomes 0, 300 becomes 255 and 87.6 becomes 87.
            s.body = uint8_t(vehicle.m_fHealth <= 0.0f ? 0 : vehicle.m_fHealth >= 255.0f ? 255 : vehicle.m_fHealth);
            s.engineSpeed = vehicle.m_fEngineSpeed;
            s.flagA = vehicle.m_bDestroyed;
            s.flagB = vehicle.m_bDriven;
            const float dx = vehicle.m_vPosition[0] - view[0], dy = vehicle.m_vPosition[1] - view[1],
                        dz = vehicle.m_vPosition[2] - view[2];
            // Distance depends on the player's view, which is why the snapshots are rebuilt for
            // each slot. Unused rows get a fixed 9999.
            s.distance = vehicle.m_bInUse ? std::sqrt(dx * dx + dy * dy + dz * dz) : 9999.0f;
        }
        // One static message is reused for all slots and frames, so this function must not run on
        // two threads at once.
        static VehicleInfoMessage message;
        if (!BuildVehicleInfo(slot, snapshots, WORLD_VEHICLE_COUNT, now, refresh, &message)) continue;
        netlib::BitStream out;
        WriteVehicleInfo(message, &out);
        const uint32_t bytes = uint32_t(out.GetNumberOfBytesUsed());
        // Only bytes of a send that reports success are added to the traffic total.
        if (SendToPlayer(g_server.m_peer, out.GetData(), bytes, g_server.m_playerIds[slot])) {
            g_server.m_bytesOut += int32_t(bytes);
        }
        LogVehicleMirrorHash(slot, message.time);
    }
}

void ServerVehicleFrame(uint32_t now, const float (*views)[3]) {
    if (g_server.m_record.phase != PHASE_PLAYING) return;
    // Comes first so that the player flags are up to date when the vehicles are moved.
    ServerMarkPlayerDrivers();
    ServerDriveVehicles();
    ServerSendVehicleInfo(now, views);
}
