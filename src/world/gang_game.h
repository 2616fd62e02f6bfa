// A gang's life in a game: its creation with a headquarters and its first
// gangsters (or, for the police, its station and its officers), and the gang AI
// that pays the income and sends idle gangsters about.
#pragma once

#include <cstdint>

struct CGang;

constexpr int32_t GANG_START_MONEY = 1000;
constexpr int32_t GANG_START_RESPECT = 100;
constexpr int32_t GANG_START_MEMBERS = 3;
constexpr int32_t POLICE_START_MEMBERS = 21;
constexpr int32_t GANG_HQ_ATTEMPTS = 30000;
constexpr int32_t POLICE_NODE_DRAWS = 200;
constexpr int32_t GANG_HQ_EDGE = 5;  // headquarters tiles lie in 5 .. CitySize - 6

// Clears the gang's record and starts it: money 1000, respect 100, a
// headquarters (a one-tile building beside a street, away from the other
// gangs' headquarters and the named points; for the police the first police
// station) and its first gangsters spawned around it. 0 on success, -1 when no
// headquarters or no spawn point was found (the gang then stays without the
// missing part, as logged).
int32_t CreateGang(CGang* gang, const char* name, int32_t gangType, int32_t ownerId);

// One frame of a gang that no player steers by hand: the income (every 10 s),
// a walk or run to a random street node for each idle gangster, and now and then
// 100 respect.
void GangAITick(CGang* gang);

// A member template of the gang's type with random skills, as the hireable
// list makes them.
void MakeGangsterTemplate(const CGang* gang, int32_t gangIndex, struct GangMember* out);
