// The seven gangs of a game: money, respect, score, colour, headquarters and up
// to 25 gangsters each; the list of hireable gangsters of the local gang; the
// gang definitions of the "define_gang" console lines; and the gang manager's
// operations (hiring, spawning members, income, leaving the game).
#pragma once

#include <cstdint>

struct CActor;
class CConsole;

constexpr int GANG_MEMBER_COUNT = 25;
constexpr int HIREABLE_GANGSTER_COUNT = 25;
constexpr int GANG_SKILL_COUNT = 5;
constexpr int GANG_RECORD_NAME_LENGTH = 64;
constexpr int GANG_TYPE_POLICE = 9;
constexpr int GANG_TYPE_COUNT = 13;
constexpr int32_t RESPECT_MIN = 0;
constexpr int32_t RESPECT_MAX = 30000;
constexpr double GANG_INCOME_INTERVAL_MS = 10000.0;
constexpr int GANG_SPAWN_ATTEMPTS = 23999;

struct GangMember {
    uint8_t used;
    int32_t gang;
    uint8_t reserved[12];
    CActor* actor;  // member rows only
    int32_t hired;
    float average;
    float skills[GANG_SKILL_COUNT];
    int32_t model;
    int32_t wage;
    int32_t price;
    int32_t rank;
};

struct CGang {
    CGang();

    GangMember members[GANG_MEMBER_COUNT];
    uint8_t reserved[200];
    uint8_t active;
    int32_t gangType;
    char name[GANG_RECORD_NAME_LENGTH];
    int32_t ownerId;
    int32_t money;
    int32_t respect;
    int32_t score;
    float spareFloat;
    float colour[4];
    float hqX, hqY;  // headquarters tile; 0 in either = none
    int32_t memberCount;
    int32_t aliveCount;
    int32_t vehicleCount;
    uint8_t eliminated;
    int32_t bonusCount;
    double spareDouble;
    float incomeRate;
    double lastIncomeTime;
    int32_t incomeFlag;
};

struct HireableList {
    GangMember rows[HIREABLE_GANGSTER_COUNT];
    int32_t sortColumn;  // -1 at start-up
    int32_t sortOrder;   // 0 ascending, 1 descending
};
extern HireableList HireableGangsters;

// The local player's gang index (offline also the local player number).
extern int32_t PLAYER_GANG;

// The gang row of an index, or null outside 0 .. 6.
CGang* GangAt(int32_t index);
// The index of a gang row, or -1 for an address that is not one of the seven.
int32_t GangIndexOf(const CGang* gang);
// The gang whose events the local player sees: the client's gang for the local
// player while connected, else PLAYER_GANG.
int32_t LocalGangIndex();
// Adds to a gang's respect, keeping it within 0 .. 30000.
void AddGangRespect(CGang* gang, int32_t amount);

// Hireable gangsters of the local gang: all rows (allRows 1) or the free ones.
void GenerateHireableGangsters(uint8_t allRows);
void SortHireableGangsters(int32_t column, int32_t order);
// The hiring price of a gangster of that average skill: 35 times the average plus
// a random part below five times it.
int32_t HirePrice(float average);
int CompareHireableGangsters(const void* a, const void* b);
int CompareGangMembers(const void* a, const void* b);

// The character model of a gang type (one of three candidates, drawn at random).
int32_t PickGangsterModel(int32_t gangType);
// Spawns a gangster for the gang from the template near the headquarters (node 0)
// or at a given human node. 0 on success, -1 or -2 on failure (with a console line).
int32_t AddGangMember(CGang* gang, const GangMember* templ, int32_t node);

// Counts the members, scores the gang and pays its income every 10 s while it
// has a headquarters; called each animation-clock wrap for the local gang.
void GangIncomeTick(CGang* gang);
// Resets the gang and kills its gangsters.
void LeaveGame(CGang* gang);
// Moves the camera to the gang's headquarters or its first gangster.
void FocusCameraOnGang(CGang* gang);

// World centre of a headquarters tile.
void HeadquartersCentre(const CGang* gang, float out[3]);
