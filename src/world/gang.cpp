/*
 * Looks up gang rows in g_world and handles a gang's income, departure and camera focus.
 * GangIncomeTick does most of the work: it recounts the members, derives score and income rate,
 * pays when the interval has passed, then sorts the member rows and points the actors back at
 * them. A member row can therefore move during a tick, so neither its address nor its number
 * identifies a gangster afterwards. LeaveGame clears the record first and kills the gangsters
 * last.
 */
#include "world/gang.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "city/city.h"
#include "world/actor.h"
#include "world/actor_damage.h"
#include "world/game_world.h"
#include "world/world_links.h"

int32_t PLAYER_GANG = 0;

namespace {

constexpr float INCOME_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float FOCUS_CAMERA_LIFT = 30.0f;
constexpr float FOCUS_CAMERA_YAW = 1.5707964f;
constexpr float FOCUS_CAMERA_HEIGHT = -80.0f;

bool HasHeadquarters(const CGang* gang) { return gang->hqX != 0.0f && gang->hqY != 0.0f; }

}  // namespace

CGang::CGang()
    : members{},
      reserved{},
      active(0),
      gangType(0),
      name{},
      ownerId(0),
      money(0),
      respect(0),
      score(0),
      spareFloat(0),
      colour{},
      hqX(0),
      hqY(0),
      memberCount(0),
      aliveCount(0),
      vehicleCount(0),
      eliminated(0),
      bonusCount(0),
      spareDouble(0),
      incomeRate(0),
      lastIncomeTime(0),
      incomeFlag(0) {}

CGang* GangAt(int32_t index) {
    if (index < 0 || index >= WORLD_GANG_COUNT) return nullptr;
    return &g_world.m_gangs[index];
}

// Compares addresses, so a copy of a gang record gives -1 even when its contents match.
int32_t GangIndexOf(const CGang* gang) {
    for (int32_t i = 0; i < WORLD_GANG_COUNT; ++i) {
        if (&g_world.m_gangs[i] == gang) return i;
    }
    return -1;
}

int32_t LocalGangIndex() {
    if (WorldClientConnected()) {
        int32_t gang = WorldClientPlayerGang(PLAYER_GANG);
        if (gang >= 0) return gang;
    }
    return PLAYER_GANG;
}

void AddGangRespect(CGang* gang, int32_t amount) {
    // The 64-bit sum cannot overflow before the clamp: 29950 plus 100 gives 30050, which is stored
    // as 30000.
    int64_t respect = static_cast<int64_t>(gang->respect) + amount;
    if (respect <= RESPECT_MIN) respect = RESPECT_MIN;
    if (respect >= RESPECT_MAX) respect = RESPECT_MAX;
    gang->respect = static_cast<int32_t>(respect);
}

void HeadquartersCentre(const CGang* gang, float out[3]) {
    out[0] = TileCentre(static_cast<int32_t>(gang->hqX));
    out[1] = 0.0f;
    out[2] = TileCentre(static_cast<int32_t>(gang->hqY));
}

void GangIncomeTick(CGang* gang) {
    if (WorldMenuHold()) return;
    gang->memberCount = 0;
    gang->aliveCount = 0;
    for (const GangMember& member : gang->members) {
        if (!member.used) continue;
        ++gang->memberCount;
        if (member.actor && member.actor->m_iState != ACTOR_STATE_DEAD) ++gang->aliveCount;
    }
    // With 1000 money, no bonuses and 100 respect the score is 10 + 0 + 100 = 110. Income paid
    // below enters the score at the next call.
    gang->score = static_cast<int32_t>(gang->money * 0.01 + gang->bonusCount * 100.0 + gang->respect);
    // The division is whole, so the rate rises once per 400 respect: 100 respect gives 2.5 and an
    // income of 250, 30000 gives 77.5 and 7750.
    gang->incomeRate = static_cast<float>(gang->respect / 400) + 2.5f;
    double now = WorldNow();
    // lastIncomeTime starts at 0, so a new gang is paid at its first call after 10000 ms on the
    // clock. A long gap brings one payment, not several, because the time is then set to now.
    if (now - gang->lastIncomeTime > GANG_INCOME_INTERVAL_MS && HasHeadquarters(gang)) {
        gang->lastIncomeTime = now;
        gang->incomeFlag = 0;
        int32_t income = static_cast<int32_t>(gang->incomeRate * 100.0f);
        if (!WorldClientConnected()) gang->money += income;
        float centre[3];
        HeadquartersCentre(gang, centre);
        const float* plane = WorldViewPlane();
        if (GangIndexOf(gang) == LocalGangIndex() && plane[0] * centre[0] + plane[2] * centre[2] + plane[3] > 0.0f) {
            char text[64];
            std::snprintf(text, sizeof(text), "Collected $%d", income);
            PostNotification(text, centre, INCOME_COLOUR);
            PostGameMessage(text, 0, centre);
        }
    }
    // Sorting moves whole rows, so the actors' pointers to their rows are stale until the loop
    // below renews them.
    std::qsort(gang->members, GANG_MEMBER_COUNT, sizeof(GangMember), CompareGangMembers);
    for (GangMember& member : gang->members) {
        if (member.used && member.actor) member.actor->m_pGangMember = &member;
    }
}

void LeaveGame(CGang* gang) {
    gang->spareFloat = 0.0f;
    gang->spareDouble = 0.0;
    gang->hqX = gang->hqY = 0.0f;
    gang->incomeRate = 0.0f;
    gang->active = 0;
    gang->score = gang->money = gang->respect = 0;
    gang->memberCount = gang->aliveCount = gang->bonusCount = 0;
    gang->gangType = 0;
    gang->eliminated = 1;
    if (GangIndexOf(gang) < 0) {
        ConsolePrint(WorldConsole(), "ERROR: -1 Gang Index in LeaveGame()!");
        return;
    }
    for (GangMember& member : gang->members) {
        if (member.actor) KillActor(member.actor, DEATH_REASON_KILLED, 0.0f, 0.0f, 0.0f);
    }
}

void FocusCameraOnGang(CGang* gang) {
    float point[3];
    if (HasHeadquarters(gang)) {
        HeadquartersCentre(gang, point);
    } else if (gang->members[0].actor) {
        // The sort in GangIncomeTick puts used rows first and the highest rank at the top, so row
        // 0 is then the leading gangster.
        std::memcpy(point, gang->members[0].actor->m_vPosition, sizeof(point));
    } else {
        return;
    }
    float* camera = WorldCameraPosition();
    float* angles = WorldCameraAngles();
    if (!camera || !angles) return;
    camera[0] = -point[0];
    camera[1] = point[1];
    camera[2] = -point[2] + FOCUS_CAMERA_LIFT;
    WorldUpdateView(0.0f);
    angles[1] = FOCUS_CAMERA_YAW;
    WorldSetCameraHeight(FOCUS_CAMERA_HEIGHT);
}
