/*
 * Turns hits into lost health and deaths into a finished actor row, with the messages, respect and
 * network reports that go with them. DamageActor stores the attacker and lowers health, but
 * outside insta-gib mode it does not kill: ExecuteActorOrder calls KillActor once it finds a
 * living actor with health below 1. KillActor then reads the stored m_pLastAttacker to decide
 * whose kill it was. On a connected client a hit leaves the health to the server and only records
 * and shows the damage.
 */
#include "world/actor_damage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console_variables.h"
#include "world/actor.h"
#include "world/debris.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/grid_paths.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

int32_t DamageFlash = 0;

namespace {

constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float DAMAGE_RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float BLOOD_DISTANCE = 130.0f;
constexpr float DAMAGE_TEXT_DISTANCE = 150.0f;
constexpr int BLOOD_PARTICLES = 75;
constexpr int32_t BLOOD_DECAL_KIND = 2;
constexpr int32_t BLOOD_PARTICLE_KIND = 5;
constexpr int32_t GIB_DEBRIS_KIND = 1;
constexpr double SPEECH_BASE_MS = 730.0;
constexpr double SPEECH_PER_CHARACTER_MS = 76.0;
constexpr double SPEECH_MIN_MS = 255.0;

// Starts one full interval in the past, so a hit at time 0 already passes the test in DamageActor.
// One value serves all actors, which limits the message to one per 500 ms for the whole gang.
double LastUnderAttackTime = -UNDER_ATTACK_INTERVAL_MS;

// Gives -1 without a gang record. Two such actors would compare equal, so DamageActor checks both
// m_pGangMember pointers before it compares gangs.
int32_t MemberGang(const CActor* actor) { return actor->m_pGangMember ? actor->m_pGangMember->gang : -1; }

void Bleed(CActor* target) {
    for (int i = 0; i < BLOOD_PARTICLES; ++i) {
        ParticleDesc p{};
        std::memcpy(p.position, target->m_vPosition, sizeof(p.position));
        int a = std::rand() % 50, b = std::rand() % 50, c = std::rand() % 50;
        // With a, b and c in 0..49 the sideways speeds run from -36 to 37.5 and the vertical one
        // from -37.5 to 36, so the spray goes in every direction.
        p.velocity[0] = (25 - a) * 1.5f;
        p.velocity[1] = (b - 25) * 1.5f;
        p.velocity[2] = (25 - c) * 1.5f;
        p.acceleration[1] = -10.0f;
        p.colour[0] = 150.0f / 255.0f;
        p.colour[3] = 128.0f / 255.0f;
        p.kind = BLOOD_PARTICLE_KIND;
        p.size = static_cast<float>(std::rand() % 100) * 0.004f;
        p.fade = static_cast<float>(std::rand() % 50) / 1900.0f + 0.005f;
        EmitWorldParticle(p);
    }
    float size = static_cast<float>(std::rand() % 3 + 1);
    const float* at = target->m_vPosition;
    AddDecal(at[0], at[1], at[2], size, size, BLOOD_DECAL_KIND);
}

}  // namespace

int32_t KillActor(CActor* actor, int32_t reason, float, float, float) {
    if (reason == DEATH_REASON_GIBBED) {
        // Pieces are thrown only for a visible actor, but the row is given up either way. With
        // m_bInUse at 0 the next ExecuteActorOrder resets the actor instead of simulating it.
        for (int piece = 0; piece < GIB_PIECE_COUNT && actor->m_bVisible; ++piece) {
            float vx = static_cast<float>(std::rand() % 30 - 15);
            float vy = static_cast<float>(std::rand() % 20);
            float vz = static_cast<float>(std::rand() % 30 - 15);
            const float* at = actor->m_vPosition;
            SpawnDebris(at[0], at[1], at[2], vx, vy, vz, GIB_DEBRIS_KIND, piece);
        }
        actor->m_iActivity = 0;
        actor->m_bInUse = 0;
    } else {
        actor->m_iActivity = static_cast<uint8_t>(reason);
    }
    // The state is the guard against counting a death twice: everything below, from messages and
    // respect to the report, runs once per life. It must stay after the block above, which may
    // still change the reason or remove a body that is already dead.
    if (actor->m_iState == ACTOR_STATE_DEAD) return reason;
    if (actor == ControlledActor) ControlMode = CONTROL_MODE_DEAD;

    const int32_t localGang = LocalGangIndex();
    CActor* attacker = actor->m_pLastAttacker;
    // A loss in the local gang is tested first, so a member killed by the player's own gang is
    // announced as a loss and not as a kill.
    if (actor->m_iGang == localGang) {
        PostGameMessage("Your gang has lost a gangster!", 1, actor->m_vPosition);
    } else if (attacker && attacker->m_iGang == PLAYER_GANG && actor->m_iGang != -1) {
        PostGameMessage("Your gang has killed an enemy gangster!", 1, actor->m_vPosition);
        PostNotification("+100 Respect", actor->m_vPosition, WHITE);
    }
    // The killer's gang earns respect offline; an attacker without a gang (police,
    // civilians) has no gang row to credit.
    if (!WorldClientConnected() && attacker) {
        if (CGang* gang = GangAt(attacker->m_iGang)) AddGangRespect(gang, RESPECT_PER_KILL);
    }
    actor->m_pChildVehicle = nullptr;
    actor->m_fSpeed = 0.0f;
    actor->m_iState = ACTOR_STATE_DEAD;
    actor->m_fDeathTime = WorldNow();
    actor->m_iActivity = static_cast<uint8_t>(reason);
    actor->m_iWeaponState = 0;
    // The pointer is cleared right after the path is freed, so that a later release cannot free it
    // a second time.
    if (actor->m_pPath) FreePath(actor->m_pPath);
    actor->m_pPath = nullptr;
    actor->m_iHealth = 0;
    actor->m_bSelected = 0;
    actor->m_bOwnRotation = 0;
    WorldReportKill(actor->m_iIndex, reason);
    return reason;
}

void DamageActor(void* server, CActor* target, int32_t damage, CActor* attacker, float hitX, float hitY, float hitZ) {
    // Members of one gang cannot hurt each other, and the hit vanishes before anything is recorded
    // or sent. A null attacker, or a side without a gang record, passes through.
    if (attacker && attacker->m_pGangMember && target->m_pGangMember && MemberGang(attacker) == MemberGang(target)) {
        return;
    }
    // Either kill falls through to the code below, so the hit is still recorded, sent and shown.
    // The controlled actor is exempt and takes ordinary damage.
    if (target != ControlledActor && ConsoleVariables[GV_INSTA_GIB].value >= 1.0f) {
        if (std::rand() % 2 == 0) {
            float ix = static_cast<float>(std::rand() % 10 - 5);
            float iz = static_cast<float>(std::rand() % 10 - 5);
            KillActor(target, DEATH_REASON_GIBBED, ix, 5.0f, iz);
        } else {
            float ix = static_cast<float>(std::rand() % 10 - 5);
            float iy = static_cast<float>(std::rand() % 10 - 5);
            float iz = static_cast<float>(std::rand() % 10 - 5);
            KillActor(target, DEATH_REASON_INSTANT, ix, iy, iz);
        }
    }
    const double now = WorldNow();
    target->m_fLastDamageTime = now;
    if (server) WorldSendHit(server, target->m_iIndex, damage, hitX, hitY, hitZ);
    if (!WorldClientConnected()) target->m_iHealth -= damage;
    target->m_pLastAttacker = attacker;
    if (target->m_bVisible && target->m_fCameraDistance < BLOOD_DISTANCE) Bleed(target);
    if (target == ControlledActor) DamageFlash = DAMAGE_FLASH_START;
    // Health stops at 0 and the actor stays alive for the moment. The tick reads this 0 and calls
    // KillActor with DEATH_REASON_KILLED.
    if (target->m_iHealth < 1) target->m_iHealth = 0;
    if (now - LastUnderAttackTime >= UNDER_ATTACK_INTERVAL_MS && MemberGang(target) == PLAYER_GANG &&
        target->m_pGangMember && target != ControlledActor) {
        PostGameMessage("Your gang is under attack!", 1, target->m_vPosition);
        LastUnderAttackTime = now;
    }
    // The distance limit counts only while an actor is controlled; in the free view every visible
    // target shows its number.
    if (target->m_bVisible && (!ControlledActor || target->m_fCameraDistance <= DAMAGE_TEXT_DISTANCE)) {
        char text[64];
        std::snprintf(text, sizeof(text), "%d Damage Taken", damage);
        PostNotification(text, target->m_vPosition, DAMAGE_RED);
    }
}

void ActorSpeak(CActor* actor, const char* text, uint8_t value) {
    if (!text) text = "";
    if (WorldClientConnected() && actor->m_iGang == LocalGangIndex()) {
        WorldSendSpeakRequest(text, actor->m_iIndex, value);
    }
    std::strncpy(actor->m_szSpeech, text, ACTOR_SPEECH_LENGTH - 1);
    // strncpy writes no terminator when the text fills the buffer, and strlen below depends on
    // one.
    actor->m_szSpeech[ACTOR_SPEECH_LENGTH - 1] = '\0';
    const double now = WorldNow();
    actor->m_bSpeaking = 1;
    actor->m_fSpeechStart = now;
    // The length is taken from the stored, possibly shortened text. Five characters stay for 5 *
    // 76 + 730 = 1110 ms.
    actor->m_fSpeechEnd = now + std::strlen(actor->m_szSpeech) * SPEECH_PER_CHARACTER_MS + SPEECH_BASE_MS;
    if (actor->m_fSpeechEnd - now < SPEECH_MIN_MS) actor->m_fSpeechEnd = now + SPEECH_MIN_MS;
}
