// The shared game state that a game server owns and mirrors to every client
// inside message 49. Byte-packed: its layout is the wire layout.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int PROTOCOL_SLOTS = 64;  // slot arrays in the record and the state messages
constexpr int SLOT_NAME_LENGTH = 16;

enum GamePhase : uint8_t {
    PHASE_NONE = 0,
    PHASE_LOBBY = 1,
    PHASE_PLAYING = 3,
};

#pragma pack(push, 1)
struct GameStateRecord {
    uint8_t slotUsed[PROTOCOL_SLOTS];
    char playerName[PROTOCOL_SLOTS][SLOT_NAME_LENGTH];
    int32_t ping[PROTOCOL_SLOTS];       // ms; 9999 = not measured
    int32_t frameRate[PROTOCOL_SLOTS];  // as the slot's client reports it; 9999 = not measured
    uint8_t gangType[PROTOCOL_SLOTS];
    uint8_t ready[PROTOCOL_SLOTS];
    uint8_t phase;  // GamePhase
    uint8_t reserved[53];
    uint8_t gangSymbol[PROTOCOL_SLOTS];
    int32_t pointsTarget;
    uint8_t spectator[PROTOCOL_SLOTS];
    int8_t gangColour[PROTOCOL_SLOTS];   // the slot's gang, 0 to 6
    uint8_t gangLocked[PROTOCOL_SLOTS];  // by gang colour index
    uint8_t gangRank[PROTOCOL_SLOTS];    // 0 boss, 1 lieutenant, 2 or more soldier
};
#pragma pack(pop)

static_assert(sizeof(GameStateRecord) == 2106);
static_assert(offsetof(GameStateRecord, phase) == 1728);
static_assert(offsetof(GameStateRecord, gangRank) == 2042);
