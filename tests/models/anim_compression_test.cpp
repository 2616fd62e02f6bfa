// Compressed animation sets: redundant keys go and the samples stay within the
// tolerance, sharp keys stay, a lossiness of 0 keeps everything, and an actor's
// set-up plays compressed copies of its kinds (not "Taunt"), made once for the
// sets that several models share, with every kind found again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/console_variables.h"
#include "models/anim_compression.h"
#include "support/test_characters.h"
#include "x_fixture.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float RATIO = 0.01f;

gfx::Quat AboutZ(float radians) { return gfx::Quat{0.0f, 0.0f, std::sin(radians / 2), std::cos(radians / 2)}; }

// The turn between two unit quaternions, from the length of their difference
// (precise for small angles, where acos of the dot product is not).
float Angle(const gfx::Quat& a, const gfx::Quat& b) {
    const double sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0 : 1.0;
    const double dx = a.x - sign * b.x, dy = a.y - sign * b.y, dz = a.z - sign * b.z, dw = a.w - sign * b.w;
    return float(4.0 * std::asin(std::fmin(1.0, std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw) / 2.0)));
}

// Eleven keys 10 ticks apart: a position climbing from 0 to 10 with a wobble
// well inside the tolerance (1% of 10), a quarter turn in even steps and a
// constant scale.
XAnimationSet RedundantSet() {
    XAnimationSet set{"Walk", 100.0, 100.0, {}};
    XAnimationTrack track;
    track.frameName = "Bip01";
    for (int i = 0; i <= 10; ++i) {
        const float t = float(i) * 10.0f;
        const float wobble = i % 2 ? 0.03f : -0.03f;
        track.positionTimes.push_back(t);
        track.positions.push_back(Vec3{0.0f, float(i) + (i > 0 && i < 10 ? wobble : 0.0f), 0.0f});
        track.rotationTimes.push_back(t);
        track.rotations.push_back(AboutZ(PI / 2 * float(i) / 10.0f));
        track.scaleTimes.push_back(t);
        track.scales.push_back(Vec3{1.0f, 1.0f, 1.0f});
    }
    set.tracks.push_back(track);
    return set;
}

void ExpectSamplesNear(const XAnimationSet& original, const XAnimationSet& compressed, float positionTolerance,
                       float angleTolerance) {
    ASSERT_EQ(original.tracks.size(), compressed.tracks.size());
    for (size_t k = 0; k < original.tracks.size(); ++k)
        for (int step = -20; step <= 1020; ++step) {
            const double ticks = original.periodTicks * step / 1000.0;
            Vec3 s0, p0, s1, p1;
            gfx::Quat r0, r1;
            SampleAnimationTrack(original.tracks[k], ticks, Vec3{1, 1, 1}, gfx::QuatIdentity(), Vec3{0, 0, 0}, &s0, &r0,
                                 &p0);
            SampleAnimationTrack(compressed.tracks[k], ticks, Vec3{1, 1, 1}, gfx::QuatIdentity(), Vec3{0, 0, 0}, &s1,
                                 &r1, &p1);
            EXPECT_LE(gfx::Vec3Length(p0 - p1), positionTolerance) << "ticks " << ticks;
            EXPECT_LE(gfx::Vec3Length(s0 - s1), positionTolerance) << "ticks " << ticks;
            EXPECT_LE(Angle(r0, r1), angleTolerance) << "ticks " << ticks;
        }
}

TEST(AnimationCompression, RedundantKeysGoAndTheSamplesStayWithinTheTolerance) {
    const XAnimationSet original = RedundantSet();
    const XAnimationSet compressed = CompressAnimationSet(original, RATIO);
    EXPECT_EQ(compressed.name, "Walk");
    EXPECT_EQ(compressed.ticksPerSecond, 100.0);
    EXPECT_EQ(compressed.periodTicks, 100.0);
    const XAnimationTrack& track = compressed.tracks[0];
    EXPECT_EQ(track.frameName, "Bip01");
    EXPECT_EQ(track.positions.size(), 2u);
    EXPECT_EQ(track.rotations.size(), 2u);
    EXPECT_EQ(track.scales.size(), 2u);
    EXPECT_EQ(track.positionTimes.back(), 100.0f);
    // Positions within 1% of the largest key (10), turns within 1% of pi.
    ExpectSamplesNear(original, compressed, 0.1f + 1e-4f, RATIO * PI + 1e-3f);
}

TEST(AnimationCompression, SharpKeysStay) {
    XAnimationSet set{"Run", 30.0, 60.0, {}};
    XAnimationTrack track;
    for (int i = 0; i <= 6; ++i) {
        const float t = float(i) * 10.0f;
        // A zigzag in position and in turn, each corner far beyond the tolerance.
        track.positionTimes.push_back(t);
        track.positions.push_back(Vec3{float(i), i % 2 ? 2.0f : 0.0f, 0.0f});
        track.rotationTimes.push_back(t);
        track.rotations.push_back(AboutZ(i % 2 ? PI / 4 : 0.0f));
    }
    // A climb and a fall: the peak stays, the keys on the straight flanks go.
    for (int i = 0; i <= 10; ++i) {
        track.scaleTimes.push_back(float(i) * 6.0f);
        const float h = float(i <= 5 ? i : 10 - i);
        track.scales.push_back(Vec3{1.0f + h, 1.0f, 1.0f});
    }
    set.tracks.push_back(track);
    const XAnimationSet compressed = CompressAnimationSet(set, RATIO);
    EXPECT_EQ(compressed.tracks[0].positions.size(), 7u);
    EXPECT_EQ(compressed.tracks[0].rotations.size(), 7u);
    ASSERT_EQ(compressed.tracks[0].scales.size(), 3u);
    EXPECT_EQ(compressed.tracks[0].scaleTimes[1], 30.0f);
    EXPECT_EQ(compressed.tracks[0].scales[1].x, 6.0f);
    ExpectSamplesNear(set, compressed, 1e-4f, 1e-3f);
}

TEST(AnimationCompression, NoLossinessKeepsEveryKey) {
    const XAnimationSet original = RedundantSet();
    for (float ratio : {0.0f, -0.5f, std::nanf("")}) {
        const XAnimationSet same = CompressAnimationSet(original, ratio);
        EXPECT_EQ(same.tracks[0].positions.size(), 11u) << ratio;
        EXPECT_EQ(same.tracks[0].rotations.size(), 11u) << ratio;
        EXPECT_EQ(same.tracks[0].scales.size(), 11u) << ratio;
    }
    // Keys that are not numbers are never dropped.
    XAnimationSet bad = original;
    bad.tracks[0].positions[4].y = std::nanf("");
    const XAnimationSet compressed = CompressAnimationSet(bad, RATIO);
    EXPECT_EQ(compressed.tracks[0].positions.size(), 5u);  // the bad key and its two neighbours stay
}

TEST(AnimationCompression, ALongStraightChannelShrinks) {
    XAnimationSet set{"Walk", 100.0, 99999.0, {}};
    XAnimationTrack track;
    for (int i = 0; i < 100000; ++i) {
        track.positionTimes.push_back(float(i));
        track.positions.push_back(Vec3{0.0f, float(i) * 0.001f, 0.0f});
    }
    set.tracks.push_back(track);
    const XAnimationSet compressed = CompressAnimationSet(set, RATIO);
    EXPECT_LT(compressed.tracks[0].positions.size(), 1000u);
    EXPECT_EQ(compressed.tracks[0].positions.back().y, set.tracks[0].positions.back().y);
}

// The three-bone character with sets named for kinds: "Walk" and "Taunt" with
// the same redundant keys, and "Bend", which is no kind.
std::string KindsText() {
    std::string keys;
    for (int i = 0; i <= 10; ++i)
        keys += std::to_string(i * 10) + ";3;0," + std::to_string(10 + i) + ",0;;" + (i < 10 ? ", " : "; ");
    const std::string body = "Animation { {Bip01} AnimationKey { 2; 11; " + keys + "} } }\n";
    return std::string(kThreeBoneFrames) + "AnimationSet Bend { " + body + "AnimationSet Walk { " + body +
           "AnimationSet Taunt { " + body;
}

class ActorCompression : public CharacterFixture {
protected:
    void TearDown() override {
        for (CAnimatedActor& a : actors) a = CAnimatedActor{};
        ConsoleVariables[GV_ANIMATION_COMPRESSION_RATIO].value = 0.01f;
        CharacterFixture::TearDown();
    }
    static size_t PositionKeys(const CAnimatedActor& actor, const char* set) {
        const CAnimationController& c = actor.m_instance->m_controller;
        return c.GetAnimationSet(c.FindAnimationSet(set))->tracks[0].positions.size();
    }
    CAnimatedActor actors[3];
};

TEST_F(ActorCompression, TheKindsPlayCompressedCopiesExceptTaunt) {
    ASSERT_EQ(Load(0, KindsText()), 0);
    const std::string one = std::string(kThreeBoneFrames) +
                            "AnimationSet Solo { Animation { {Bip01} AnimationKey { 2; 1; 0;3;0,1,0;;; } } }\n";
    ASSERT_EQ(Load(1, one), 0);
    ASSERT_EQ(actors[0].Setup(&CharacterModels[0], 0.0, 0), 0);
    ASSERT_EQ(actors[1].Setup(&CharacterModels[0], 0.0, 0), 0);
    ASSERT_EQ(actors[2].Setup(&CharacterModels[1], 0.0, 1), 0);
    const CAnimatedActor& actor = actors[0];
    EXPECT_EQ(PositionKeys(actor, "Walk"), 2u);
    EXPECT_EQ(PositionKeys(actor, "Taunt"), 11u);
    EXPECT_EQ(PositionKeys(actor, "Bend"), 11u);
    // The kinds are found again in the played sets.
    const CAnimationController& c = actor.m_instance->m_controller;
    EXPECT_EQ(actor.m_animIndex[ANIM_WALK], c.FindAnimationSet("Walk"));
    EXPECT_EQ(c.GetAnimationSet(actor.m_animIndex[ANIM_WALK])->name, "Walk");
    EXPECT_EQ(c.GetAnimationSet(actor.m_animIndex[ANIM_TAUNT])->name, "Taunt");
    EXPECT_EQ(actor.m_animIndex[ANIM_RUN], -1);
    // The model keeps its sets as read; the actors of both models that play
    // them share one compressed copy.
    const CAnimationController& model = *CharacterModels[0].m_controller;
    EXPECT_EQ(model.GetAnimationSet(model.FindAnimationSet("Walk"))->tracks[0].positions.size(), 11u);
    EXPECT_NE(c.m_sets, model.m_sets);
    EXPECT_EQ(actors[1].m_instance->m_controller.m_sets, c.m_sets);
    EXPECT_EQ(actors[2].m_instance->m_controller.m_sets, c.m_sets);
    // The compressed "Walk" still plays: half way, Bip01 is at 15.
    actors[0].PlayAnimationSet(actor.m_animIndex[ANIM_WALK], 0.0);
    actors[0].AdvanceTime(0.0);
    actors[0].AdvanceTime(0.5);
    EXPECT_NEAR(CharacterModels[0].m_frames[size_t(Frame(0, "Bip01"))].transform.m[3][1], 15.0f, 1e-3f);
}

// A model read again (as after a device reset) hands its live instances the sets
// as read; restoring the actors gives back the compressed copies, the playing
// set at full weight and speed on the current track, and the actor's clock.
TEST_F(ActorCompression, RestoringAfterTheModelsReloadKeepsTheCompression) {
    ASSERT_EQ(Load(0, KindsText()), 0);
    CAnimatedActor& actor = AnimatedActors[0];
    ASSERT_EQ(actor.Setup(&CharacterModels[0], 2.0, 0), 0);
    actor.PlayAnimationSet(actor.m_animIndex[ANIM_WALK], 0.4);
    actor.Update(0.1);  // half way through the cross-fade
    ASSERT_STREQ(actor.m_animationName, "Walk");
    const double time = actor.m_currentTime;
    const int32_t track = actor.m_currentTrack;
    const double position = actor.m_instance->m_controller.m_tracks[track].position;

    ASSERT_EQ(Load(0, KindsText()), 0);
    ASSERT_EQ(PositionKeys(actor, "Walk"), 11u);  // the sets as read
    RestoreAnimatedActors();
    EXPECT_EQ(PositionKeys(actor, "Walk"), 2u);
    EXPECT_EQ(PositionKeys(actor, "Taunt"), 11u);
    const CAnimationController& c = actor.m_instance->m_controller;
    EXPECT_EQ(actor.m_currentTrack, track);
    EXPECT_EQ(c.m_tracks[track].set, c.FindAnimationSet("Walk"));
    EXPECT_EQ(actor.m_currentSet, c.m_tracks[track].set);
    EXPECT_TRUE(c.m_tracks[track].enabled);
    EXPECT_FLOAT_EQ(c.m_tracks[track].weight, 1.0f);
    EXPECT_FLOAT_EQ(c.m_tracks[track].speed, 1.0f);
    EXPECT_DOUBLE_EQ(actor.m_currentTime, time);
    EXPECT_DOUBLE_EQ(c.m_time, time);
    EXPECT_DOUBLE_EQ(c.m_tracks[track].position, position);  // the pose does not jump
    EXPECT_EQ(actor.m_animIndex[ANIM_WALK], c.FindAnimationSet("Walk"));

    // A second restore compresses the sets as read again, not the copy.
    const AnimationSetList played = c.m_sets;
    EXPECT_EQ(actor.Restore(), 0);
    EXPECT_EQ(c.m_sets, played);
    // Inactive slots and an actor without an instance are left alone.
    EXPECT_EQ(AnimatedActors[1].Restore(), -1);
}

TEST_F(ActorCompression, ARatioOfZeroKeepsEveryKey) {
    ConsoleVariables[GV_ANIMATION_COMPRESSION_RATIO].value = 0.0f;
    ASSERT_EQ(Load(0, KindsText()), 0);
    ASSERT_EQ(actors[0].Setup(&CharacterModels[0], 0.0, 0), 0);
    EXPECT_EQ(PositionKeys(actors[0], "Walk"), 11u);
    EXPECT_EQ(actors[0].m_instance->m_controller.m_sets, CharacterModels[0].m_controller->m_sets);
}

TEST_F(ActorCompression, EveryKindOfTheGamesCharactersIsFoundAgain) {
    ASSERT_EQ(testing_support::LoadTestCharacterModels(), 0);
    ASSERT_EQ(actors[0].Setup(&CharacterModels[0], 0.0, 0), 0);
    ASSERT_EQ(actors[1].Setup(&CharacterModels[7], 0.0, 7), 0);
    const CAnimationController& c = actors[0].m_instance->m_controller;
    const CAnimationController& source = *CharacterModels[0].m_controller;
    for (int k = 0; k < ANIMATION_KIND_COUNT; ++k) {
        if (!AnimationKindNames[k]) continue;
        const int32_t index = actors[0].m_animIndex[k];
        EXPECT_EQ(index, source.FindAnimationSet(AnimationKindNames[k])) << AnimationKindNames[k];
        if (index >= 0) {
            EXPECT_EQ(c.GetAnimationSet(index)->name, AnimationKindNames[k]);
        }
        EXPECT_EQ(actors[1].m_animIndex[k], index) << AnimationKindNames[k];
    }
    EXPECT_EQ(actors[1].m_instance->m_controller.m_sets, c.m_sets);
}

}  // namespace
