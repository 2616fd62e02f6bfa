// What changes an actor from outside its own tick: a hit, death with a reason,
// and a line of speech above its head.
#pragma once

#include <cstdint>

struct CActor;

constexpr uint8_t DEATH_REASON_KILLED = 7;
constexpr uint8_t DEATH_REASON_INSTANT = 13;
constexpr uint8_t DEATH_REASON_GIBBED = 99;
constexpr int32_t RESPECT_PER_KILL = 100;
constexpr int GIB_PIECE_COUNT = 13;
constexpr double UNDER_ATTACK_INTERVAL_MS = 500.0;
constexpr int32_t DAMAGE_FLASH_START = 200;

// The HUD's red full-screen flash (alpha), set when the controlled actor is hit.
extern int32_t DamageFlash;

// Ends the actor's life with the reason; a second call on a dead actor changes
// only the reason (or, for 99, removes the body). Returns the reason.
int32_t KillActor(CActor* actor, int32_t reason, float impulseX, float impulseY, float impulseZ);
// Applies a hit. `server` is the hosting game server or null; `attacker` may be null.
void DamageActor(void* server, CActor* target, int32_t damage, CActor* attacker, float hitX, float hitY, float hitZ);
// Shows a line of speech above the actor for 730 ms plus 76 ms a character.
void ActorSpeak(CActor* actor, const char* text, uint8_t value);
