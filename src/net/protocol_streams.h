// The game messages written as bit streams: their decoded form, a writer that
// builds the whole message (stamp included) and a reader that checks the
// message's id, every count against its table and that every field is there.
// A reader that returns false has logged why; its output is then not to be used.
//
// Changed-bit fields are kept as a mask of the fields present (`changed`);
// the writer sends exactly the fields whose bit is set.
#pragma once

#include <cstdint>

#include "net/game_state_record.h"
#include "net/protocol_messages.h"
#include "platform/netlib/bit_stream.h"

// ---------------------------------------------------------------- 54
enum PlayerUpdateField : uint8_t {
    PU_CAMERA_X = 1 << 0,
    PU_CAMERA_Y = 1 << 1,
    PU_CAMERA_Z = 1 << 2,
    PU_VIEW_A = 1 << 3,
    PU_VIEW_B = 1 << 4,
};
struct PlayerUpdateSlot {
    uint8_t present;
    uint8_t changed;  // PlayerUpdateField bits
    float camera[3];
    uint32_t viewA;  // sent as 32 raw bits
    float viewB;
    uint8_t controls;
};
struct PlayerUpdateMessage {
    uint32_t time;
    PlayerUpdateSlot slots[PROTOCOL_SLOTS];
    uint8_t tail;
};
void WritePlayerUpdate(const PlayerUpdateMessage& m, netlib::BitStream* out);
bool ReadPlayerUpdate(const uint8_t* data, uint32_t length, PlayerUpdateMessage* m);

// ---------------------------------------------------------------- 58
constexpr int MAX_ACTOR_INFO_ENTRIES = 64;
enum ActorInfoField : uint16_t {
    AI_KIND = 1 << 0,
    AI_X = 1 << 1,
    AI_Y = 1 << 2,
    AI_Z = 1 << 3,
    AI_SPEED = 1 << 4,
    AI_HEADING = 1 << 5,
    AI_ACTIVITY = 1 << 6,
    AI_ITEM = 1 << 7,
    AI_HEALTH = 1 << 8,
    AI_STATE = 1 << 9,
};
struct ActorInfoEntry {
    int32_t actor;  // the server's numbering; see IsActorRow
    uint16_t changed;
    uint8_t kind;
    float x, y, z;
    float speed;
    float heading;
    uint8_t activity;
    uint8_t item;
    int8_t health;
    uint8_t state;  // 3 = dead
    uint8_t fired;
};
struct ActorInfoMessage {
    uint32_t time;
    int32_t count;
    ActorInfoEntry entries[MAX_ACTOR_INFO_ENTRIES];
};
void WriteActorInfo(const ActorInfoMessage& m, netlib::BitStream* out);
bool ReadActorInfo(const uint8_t* data, uint32_t length, ActorInfoMessage* m);

// ---------------------------------------------------------------- 66
constexpr int MAX_VEHICLE_INFO_ENTRIES = 64;  // per list
enum VehicleInfoField : uint16_t {
    VI_X = 1 << 0,
    VI_Y = 1 << 1,
    VI_Z = 1 << 2,
    VI_ROTATION_0 = 1 << 3,  // then 1 << 4 .. 1 << 6 for the other three parts
    VI_DRIVE = 1 << 7,
    VI_TYPE = 1 << 8,
    VI_BODY = 1 << 9,
    VI_ENGINE = 1 << 10,
};
struct VehicleInUse {
    int32_t vehicle;
    uint8_t inUse;
};
struct WheelTransform {
    float rotation[4];  // quaternion
    float position[3];
};
struct VehicleWheels {
    int32_t physicsSlot;
    WheelTransform wheels[4];
};
struct VehicleInfoEntry {
    int32_t vehicle;
    uint16_t changed;  // VehicleInfoField bits
    float position[3];
    float rotation[4];
    float drive;
    uint8_t type;
    uint8_t body;
    uint8_t engine;  // engine speed / 40
    uint8_t flagA;
    uint8_t flagB;
};
struct VehicleInfoMessage {
    uint32_t time;
    int32_t useCount;
    VehicleInUse use[MAX_VEHICLE_INFO_ENTRIES];
    int32_t wheelCount;
    VehicleWheels wheels[MAX_VEHICLE_INFO_ENTRIES];
    int32_t entryCount;
    VehicleInfoEntry entries[MAX_VEHICLE_INFO_ENTRIES];
};
void WriteVehicleInfo(const VehicleInfoMessage& m, netlib::BitStream* out);
bool ReadVehicleInfo(const uint8_t* data, uint32_t length, VehicleInfoMessage* m);

// ---------------------------------------------------------------- 73
// The start data carries the first five actor and vehicle rows (its layout
// predates the larger pools).
constexpr int START_DATA_ACTOR_ROWS = 5;
constexpr int START_DATA_VEHICLE_ROWS = 5;
struct StartDataMessage {
    uint32_t time;
    float actors[START_DATA_ACTOR_ROWS][3];      // x, z, heading
    float vehicles[START_DATA_VEHICLE_ROWS][3];  // x, z, third rotation value
};
void WriteStartData(const StartDataMessage& m, netlib::BitStream* out);
bool ReadStartData(const uint8_t* data, uint32_t length, StartDataMessage* m);

// ---------------------------------------------------------------- 79
// One bit per tile, rows and columns 0 .. citySize - 1; `owned` holds
// citySize * citySize bytes (0 or 1), row by row.
constexpr int MAX_PROTOCOL_CITY_SIZE = 512;
void WriteClientTerritoryData(uint32_t time, int citySize, const uint8_t* owned, netlib::BitStream* out);
bool ReadClientTerritoryData(const uint8_t* data, uint32_t length, int citySize, uint32_t* time, uint8_t* owned);

// ---------------------------------------------------------------- 80
struct TerritoryEntry {
    uint8_t x;
    uint8_t y;
    uint8_t gang;
    uint8_t kind;  // 4 headquarters, 1 illegal business, other plain territory
};
void WriteTerritory(uint32_t time, const TerritoryEntry* entries, int32_t count, netlib::BitStream* out);
// Reads up to `capacity` entries; a message that claims more is dropped.
bool ReadTerritory(const uint8_t* data, uint32_t length, uint32_t* time, TerritoryEntry* entries, int32_t capacity,
                   int32_t* count);

// ---------------------------------------------------------------- 81
struct KeyChange {
    uint8_t key;
    uint8_t state;
};
// Keys and buttons are down with this bit set; key codes are 0 .. 255 (E, 0x12,
// is the use key: enter or leave a vehicle).
constexpr uint8_t CONTROL_KEY_DOWN = 0x80;
constexpr int CONTROL_KEY_CODES = 256;
constexpr uint8_t CONTROL_USE_KEY = 0x12;
struct ControlInputMessage {
    uint32_t time;
    float mouseX;
    float mouseY;
    uint8_t leftButton;
    uint8_t rightButton;
    float camera;
    uint8_t keyCount;
    KeyChange keys[255];
};
void WriteControlInput(const ControlInputMessage& m, netlib::BitStream* out);
bool ReadControlInput(const uint8_t* data, uint32_t length, ControlInputMessage* m);

// ---------------------------------------------------------------- 82
constexpr int ORDER_SELECTION_BITS = 25;
struct OrderMessage {
    uint32_t time;
    int32_t kind;
    float point[3];
    int32_t valueA;
    int32_t valueB;
    int32_t target;
    uint32_t selection;  // bit i: gangster i of the sender's gang is selected
};
// The hire order: the server hires one of its own gangsters for the sender's
// gang, at this price.
constexpr int32_t ORDER_KIND_HIRE = 13;
constexpr int32_t ORDER_HIRE_PRICE = 2000;
void WriteOrder(const OrderMessage& m, netlib::BitStream* out);
bool ReadOrder(const uint8_t* data, uint32_t length, OrderMessage* m);

// ---------------------------------------------------------------- 87
constexpr int MAX_GANG_STATUS_ENTRIES = 64;
struct GangStatusEntry {
    int32_t actor;
    float pathStart[3];
    float pathGoal[3];
    uint8_t order;
    int32_t pathPoint;
};
struct GangStatusMessage {
    uint32_t time;
    int32_t money;
    int32_t respect;
    uint8_t gangsters;
    uint8_t vehicles;
    int32_t count;
    GangStatusEntry entries[MAX_GANG_STATUS_ENTRIES];
};
void WriteGangStatus(const GangStatusMessage& m, netlib::BitStream* out);
bool ReadGangStatus(const uint8_t* data, uint32_t length, GangStatusMessage* m);
