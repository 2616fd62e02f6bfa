// Damage, death and speech: respect for the killer's gang within its bounds,
// nothing for a killer without a gang, the messages the local gang sees, gibbing,
// friendly fire, the once-per-500 ms warning and the length of a speech line.
#include <gtest/gtest.h>

#include <string>

#include "base/console_variables.h"
#include "world/actor_damage.h"
#include "world/world_links.h"
#include "world_fixture.h"

namespace {

// Fills every actor slot with a living gangster of 100 health: actors 0 and 1 in gang 0, which is
// the player's, and the others in gang 3. `mine` and `enemy` are one actor from each side.
class ActorDamage : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Advance(10000.0);
        PLAYER_GANG = 0;
        for (int i = 0; i < WORLD_ACTOR_COUNT; ++i) {
            CActor& a = g_world.m_actors[i];
            ResetActor(&a);
            a.m_bInUse = 1;
            a.m_iHealth = 100;
            // The gang is held both by the member record and by the actor, so both are set to the
            // same value. The records belong to the fixture and last as long as the test.
            members[i].used = 1;
            members[i].gang = i < 2 ? 0 : 3;
            a.m_pGangMember = &members[i];
            a.m_iGang = members[i].gang;
        }
        mine = &g_world.m_actors[0];
        enemy = &g_world.m_actors[3];
    }
    int MessageCount() const { return g_engine.m_gui.m_notifications.gameMessageCount; }
    bool MessageHas(const std::string& text) const {
        for (const GameMessage& m : g_engine.m_gui.m_notifications.gameMessages) {
            // Slots not in use are skipped, since they may still hold an old text. The whole text
            // must match, not a part of it.
            if (m.used && text == m.text) return true;
        }
        return false;
    }
    GangMember members[WORLD_ACTOR_COUNT]{};
    CActor* mine = nullptr;
    CActor* enemy = nullptr;
};

TEST_F(ActorDamage, AKillCreditsTheKillersGangWithinItsBounds) {
    // The award of 100 would bring this to 30050, so the total has to stop at RESPECT_MAX. The
    // notification still names the full award.
    g_world.m_gangs[0].respect = 29950;
    // KillActor isn't told who the killer is. It takes the credit from the victim's last attacker,
    // so this must be set before the call.
    enemy->m_pLastAttacker = mine;
    EXPECT_EQ(KillActor(enemy, DEATH_REASON_KILLED, 0, 0, 0), DEATH_REASON_KILLED);
    EXPECT_EQ(g_world.m_gangs[0].respect, RESPECT_MAX);
    EXPECT_EQ(enemy->m_iState, ACTOR_STATE_DEAD);
    EXPECT_EQ(enemy->m_iHealth, 0);
    EXPECT_TRUE(MessageHas("Your gang has killed an enemy gangster!"));
    EXPECT_STREQ(g_engine.m_gui.m_notifications.notifications[0].text, "+100 Respect");
    // A second kill of the dead changes only the reason.
    EXPECT_EQ(KillActor(enemy, 42, 0, 0, 0), 42);
    EXPECT_EQ(enemy->m_iActivity, 42);
    EXPECT_EQ(g_world.m_gangs[0].respect, RESPECT_MAX);
}

TEST_F(ActorDamage, AKillerWithoutAGangWritesNoGangRow) {
    CActor& police = g_world.m_actors[4];
    // -1 stands for no gang and must not be used as an index. Each gang gets a different respect
    // (0, 10, 20 and so on), so a change to any row shows, the victim's own included.
    police.m_iGang = -1;
    CGang before[WORLD_GANG_COUNT];
    for (int g = 0; g < WORLD_GANG_COUNT; ++g) before[g].respect = g_world.m_gangs[g].respect = 10 * g;
    mine->m_pLastAttacker = &police;
    KillActor(mine, DEATH_REASON_KILLED, 0, 0, 0);
    for (int g = 0; g < WORLD_GANG_COUNT; ++g) EXPECT_EQ(g_world.m_gangs[g].respect, before[g].respect);
    EXPECT_TRUE(MessageHas("Your gang has lost a gangster!"));
}

TEST_F(ActorDamage, AGibbedActorLeavesAtOnceAndOnlyAVisibleOneThrowsDebris) {
    // The unseen actor goes first, while there is no debris yet. That way the pieces counted
    // afterwards can come only from the visible one.
    enemy->m_bVisible = 0;
    KillActor(enemy, DEATH_REASON_GIBBED, 0, 0, 0);
    EXPECT_EQ(enemy->m_bInUse, 0);
    for (const DebrisPiece& piece : g_world.m_debris) EXPECT_EQ(piece.inUse, 0);
    CActor& seen = g_world.m_actors[2];
    seen.m_bVisible = 1;
    KillActor(&seen, DEATH_REASON_GIBBED, 0, 0, 0);
    int pieces = 0;
    for (const DebrisPiece& piece : g_world.m_debris) pieces += piece.inUse;
    EXPECT_EQ(pieces, GIB_PIECE_COUNT);
}

TEST_F(ActorDamage, FriendlyFireDoesNothingAndHitsLowerHealth) {
    // Actor 1 shares gang 0 with the attacker, so its health stays at 100. The next hit takes 130
    // from an enemy with 100, and health stops at 0 instead of going negative.
    DamageActor(nullptr, &g_world.m_actors[1], 30, mine, 0, 0, 0);
    EXPECT_EQ(g_world.m_actors[1].m_iHealth, 100);
    DamageActor(nullptr, enemy, 130, mine, 0, 0, 0);
    EXPECT_EQ(enemy->m_iHealth, 0);
    EXPECT_EQ(enemy->m_pLastAttacker, mine);
    EXPECT_NE(enemy->m_iState, ACTOR_STATE_DEAD);  // death is the tick's
}

TEST_F(ActorDamage, TheUnderAttackWarningComesAtMostEveryHalfSecond) {
    DamageActor(nullptr, mine, 5, enemy, 0, 0, 0);
    // The hits fall at 0, 300 and 550 ms. The third comes only 250 ms after the second but still
    // warns, so the half second runs from the last warning shown and not from the last hit.
    Advance(300.0);
    DamageActor(nullptr, mine, 5, enemy, 0, 0, 0);
    EXPECT_EQ(MessageCount(), 1);
    Advance(250.0);
    DamageActor(nullptr, mine, 5, enemy, 0, 0, 0);
    EXPECT_EQ(MessageCount(), 2);
    EXPECT_TRUE(MessageHas("Your gang is under attack!"));
}

TEST_F(ActorDamage, InstantKillsStillShowTheDamageText) {
    ConsoleVariables[GV_INSTA_GIB].value = 1.0f;
    enemy->m_bVisible = 1;
    enemy->m_fCameraDistance = 20.0f;
    DamageActor(nullptr, enemy, 12, mine, 0, 0, 0);
    // Either end is accepted: a body left dead, or a gibbed actor whose slot is freed at once.
    EXPECT_TRUE(enemy->m_iState == ACTOR_STATE_DEAD || enemy->m_bInUse == 0);
    bool shown = false;
    // The text gives the damage passed in, 12, and not the 100 health that the instant kill takes.
    for (const GuiNotification& n : g_engine.m_gui.m_notifications.notifications) {
        shown = shown || (n.used && std::string(n.text) == "12 Damage Taken");
    }
    EXPECT_TRUE(shown);
}

TEST_F(ActorDamage, ASpeechLineShowsFor730MsPlus76ACharacter) {
    // All three lines are spoken at this same moment, so each end time replaces the one before and
    // doesn't add to it. Ten characters give 730 + 10 * 76 = 1490 ms.
    const double now = WorldNow();
    ActorSpeak(mine, "0123456789", 0);
    EXPECT_EQ(mine->m_bSpeaking, 1);
    EXPECT_DOUBLE_EQ(mine->m_fSpeechEnd - now, 1490.0);
    ActorSpeak(mine, "", 0);
    EXPECT_DOUBLE_EQ(mine->m_fSpeechEnd - now, 730.0);
    // 600 characters are more than the actor's buffer holds. The line is cut to leave room for the
    // terminating zero.
    std::string longLine(600, 'a');
    ActorSpeak(mine, longLine.c_str(), 0);
    EXPECT_EQ(std::string(mine->m_szSpeech).size(), size_t(ACTOR_SPEECH_LENGTH - 1));
}

}  // namespace
