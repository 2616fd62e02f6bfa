/*
 * Drives the sound engine from loading banks to the stop callback, without sound hardware. The
 * fixture writes small WAV and bank files to a temporary folder, and gives the engine a recording
 * device and a virtual clock. Tests start cues by name, finish or stop them, and read the device's
 * recorded voices to see what was asked of it. Ended cues are collected in stopped when the test
 * calls Work, so checks of that list come after a Work call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_fixture.h"
#include "platform/audio/recording_device.h"
#include "platform/audio/sound_engine.h"
#include "platform/os/virtual_clock.h"

namespace {

class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is replaced before anything plays, so that every sound's length is measured in
        // virtual time.
        os::SetClock(&clock);
        audiotest::WriteBytes(dir.File("mono.wav"), audiotest::MakeWav(1, 22050, 200));
        audiotest::WriteBytes(dir.File("stereo.wav"), audiotest::MakeWav(2, 22050, 200));
        audiotest::WriteText(dir.File("settings.txt"),
                             "category Default volume=1\ncategory Music volume=1\nvariable SpeedOfSound value=343.5\n");
        // No test writes missing.wav, so the wave gone has no samples; the Silent cue relies on
        // that.
        audiotest::WriteText(dir.File("waves.txt"),
                             "wave mono file=mono.wav\nwave stereo file=stereo.wav\nwave gone file=missing.wav\n");
        audiotest::WriteText(dir.File("cues.txt"),
                             "cue Click category=Default waves=mono\n"
                             "cue Music category=Music waves=stereo loop=yes\n"
                             "cue Engine category=Default waves=stereo,mono loop=yes 3d=yes volume=0.5\n"
                             "curve Engine Engine_RPM pitch 0:1 1000:2\n"
                             "curve Engine Distance volume 0:1 1000:0\n"
                             "cue Silent category=Default waves=gone\n");
        // Cue lines refer to categories in the settings and to waves in the second file, so those
        // are loaded before the cues. Passing this lets OnStop find the running test.
        ASSERT_EQ(engine.Initialize(&device, dir.File("settings.txt").c_str(), OnStop, this), audio::kOk);
        ASSERT_EQ(engine.LoadBank(dir.File("waves.txt").c_str()), audio::kOk);
        ASSERT_EQ(engine.LoadBank(dir.File("cues.txt").c_str()), audio::kOk);
    }

    // The clock is a member and dies with the fixture, so it must not stay installed.
    void TearDown() override { os::SetClock(nullptr); }

    static void OnStop(audio::CueId cue, void* user) { static_cast<SoundEngineTest*>(user)->stopped.push_back(cue); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value.
    audio::CueId Start(const char* name) {
        audio::CueId cue = 0;
        EXPECT_EQ(engine.Prepare(engine.FindCue(name), &cue), audio::kOk) << name;
        EXPECT_EQ(engine.Play(cue), audio::kOk) << name;
        return cue;
    }

    // Returns a copy of the newest voice, so a test has to ask again after each change. At least
    // one voice must have been started.
    audio::RecordedVoice LastVoice() { return device.Voices().back(); }

    os::VirtualClock clock;  // sounds end only when the test moves time on
    TempDir dir{"audio"};
    audio::RecordingDevice device;
    // Declared after the device, so it is destroyed first, while the device it was given still
    // exists.
    audio::SoundEngine engine;
    std::vector<audio::CueId> stopped;
};

TEST_F(SoundEngineTest, FinishedCueIsReportedOnceAndItsIdGoesStale) {
    audio::CueId cue = Start("Click");
    EXPECT_TRUE(engine.IsPlaying(cue));
    // Work must report nothing while the voice still plays.
    engine.Work();
    EXPECT_TRUE(stopped.empty());
    device.FinishVoice(int(device.Voices().size()) - 1);
    engine.Work();
    // The second call checks that the end is not reported again.
    engine.Work();
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0], cue);
    EXPECT_FALSE(engine.IsAlive(cue));
    // The old id is refused with a code, so a caller that kept it cannot change a later sound in
    // the same slot.
    EXPECT_EQ(engine.SetVariable(cue, "Distance", 1.0f), audio::kInvalidCue);
    audio::CueId next = Start("Click");
    EXPECT_NE(next, cue);  // the slot is reused under a new generation
}

TEST_F(SoundEngineTest, RecordedSoundsEndAfterTheirLengthUnlessTheyLoop) {
    audio::CueId click = Start("Click");  // 200 frames at 22050 Hz: about 9.07 ms
    audio::CueId music = Start("Music");
    clock.Advance(9.0);
    engine.Work();
    EXPECT_TRUE(stopped.empty());
    // The length is 200 / 22050 s, about 9.07 ms: the first step to 9.0 stops short of it and this
    // one to 9.1 goes past.
    clock.Advance(0.1);
    engine.Work();
    EXPECT_EQ(stopped, std::vector<audio::CueId>{click});
    // A full minute later the looping cue must still be playing.
    clock.Advance(60000.0);
    engine.Work();
    EXPECT_TRUE(engine.IsPlaying(music));
}

TEST_F(SoundEngineTest, StoppedLoopingCueIsReported) {
    audio::CueId cue = Start("Music");
    EXPECT_TRUE(LastVoice().loop);
    EXPECT_EQ(engine.Stop(cue), audio::kOk);
    // The voice is silent straight after Stop, before Work runs; the callback is checked after
    // Work.
    EXPECT_FALSE(LastVoice().playing);
    engine.Work();
    EXPECT_EQ(stopped, std::vector<audio::CueId>{cue});
}

TEST_F(SoundEngineTest, GainCombinesCategoryCueVolumeCurvesAndPlacement) {
    audio::CueId cue = Start("Engine");
    audio::RecordedVoice voice = LastVoice();
    EXPECT_TRUE(voice.positional);
    EXPECT_EQ(device.Buffers()[voice.buffer].channels, 1);  // 3D cues play mono
    // Only the cue's own volume of 0.5 shows here: the category is at 1 and the distance curve
    // still gives 1.
    EXPECT_FLOAT_EQ(voice.params.gain, 0.5f);
    EXPECT_FLOAT_EQ(voice.params.pitch, 1.0f);

    EXPECT_EQ(engine.SetVariable(cue, "Engine_RPM", 500.0f), audio::kOk);
    EXPECT_EQ(engine.SetVariable(cue, "Distance", 250.0f), audio::kOk);
    EXPECT_EQ(engine.SetVariable(cue, "DopplerPitchScalar", 1.2f), audio::kOk);
    EXPECT_EQ(engine.SetCategoryVolume(engine.FindCategory("Default"), 0.5f), audio::kOk);
    // The earlier voice is a copy from before the changes, so it has to be fetched again.
    voice = LastVoice();
    // Distance 250 of 1000 gives 0.75 on the curve, so the gain is 0.5 * 0.5 * 0.75 = 0.1875. An
    // Engine_RPM of 500 gives a pitch of 1.5, which the Doppler factor raises to 1.8.
    EXPECT_FLOAT_EQ(voice.params.gain, 0.5f * 0.5f * 0.75f);
    EXPECT_FLOAT_EQ(voice.params.pitch, 1.5f * 1.2f);

    audio::Spatial spatial;
    spatial.sourceChannels = 2;
    spatial.destinationChannels = 2;
    audio::Listener listener;
    audio::Emitter emitter;
    // Thirty units along negative x from a default listener is fully to the left, which the pan of
    // -1 below expects.
    emitter.position = {-30, 0, 0};
    audio::CalculateSpatial(listener, emitter, 343.5f, &spatial);
    EXPECT_EQ(engine.SetSpatial(cue, spatial), audio::kOk);
    EXPECT_NEAR(LastVoice().params.pan, -1.0f, 1e-3f);

    float value = 0;
    EXPECT_EQ(engine.GetVariable(cue, "Engine_RPM", &value), audio::kOk);
    EXPECT_FLOAT_EQ(value, 500.0f);
}

TEST_F(SoundEngineTest, MistakesGiveTheirCodes) {
    audio::CueId cue = Start("Click");
    // The calls run in order while the array is filled, so Play(cue) is the second play after
    // Start. The null result pointers check that the error code comes back without anything to
    // write to.
    struct {
        int32_t got, want;
        const char* what;
    } cases[] = {
        {engine.Prepare(-1, nullptr), audio::kInvalidCue, "negative cue"},
        {engine.Prepare(99, nullptr), audio::kInvalidCue, "cue past the end"},
        {engine.Play(0), audio::kInvalidCue, "no cue"},
        {engine.Play(cue), audio::kInvalidUsage, "played twice"},
        {engine.SetVariable(cue, "Nope", 1), audio::kInvalidVariable, "unknown variable"},
        {engine.SetVariable(cue, "Distance", NAN), audio::kInvalidUsage, "NaN value"},
        {engine.SetCategoryVolume(7, 1), audio::kInvalidCategory, "unknown category"},
        {engine.SetCategoryVolume(0, -1), audio::kInvalidUsage, "negative volume"},
        {engine.GetGlobal("Nope", nullptr), audio::kInvalidVariable, "unknown global"},
        {engine.LoadBank("/nonexistent/bank.txt"), audio::kReadFile, "missing bank"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // The speed comes from the settings file and must have survived the failed calls above.
    float speed = 0;
    EXPECT_EQ(engine.GetGlobal("SpeedOfSound", &speed), audio::kOk);
    EXPECT_FLOAT_EQ(speed, 343.5f);
}

TEST_F(SoundEngineTest, CueWithoutSamplesEndsAtOnce) {
    // Preparing and playing still succeed without samples; the cue is reported on the first Work,
    // with the clock not moved.
    audio::CueId cue = Start("Silent");
    engine.Work();
    EXPECT_EQ(stopped, std::vector<audio::CueId>{cue});
}

TEST_F(SoundEngineTest, InstancePoolIsBoundedAndFreesUp) {
    std::vector<audio::CueId> cues;
    // The cues are only prepared, never played, and still each takes an instance.
    for (int i = 0; i < audio::kMaxCueInstances; i++) {
        audio::CueId cue = 0;
        ASSERT_EQ(engine.Prepare(engine.FindCue("Click"), &cue), audio::kOk);
        cues.push_back(cue);
    }
    // Starts at a value other than 0 so that the check below shows the failed call cleared it.
    audio::CueId extra = 123;
    EXPECT_EQ(engine.Prepare(engine.FindCue("Click"), &extra), audio::kInstanceLimit);
    EXPECT_EQ(extra, 0u);
    // Stop followed by Work gives the instance back, so one more Prepare succeeds.
    engine.Stop(cues[10]);
    engine.Work();
    EXPECT_EQ(engine.Prepare(engine.FindCue("Click"), &extra), audio::kOk);
}

// Engine lists two waves, so the third start comes back to the first one's buffer.
TEST_F(SoundEngineTest, VariationsPlayInTurn) {
    Start("Engine");
    int first = LastVoice().buffer;
    Start("Engine");
    int second = LastVoice().buffer;
    Start("Engine");
    EXPECT_NE(first, second);
    EXPECT_EQ(LastVoice().buffer, first);
}

// Uses TEST and not the fixture, whose SetUp would initialise the engine.
TEST(SoundEngine, NothingPlaysBeforeInitialisation) {
    audio::SoundEngine engine;
    audio::CueId cue = 5;
    EXPECT_EQ(engine.Prepare(0, &cue), audio::kNotInitialized);
    EXPECT_EQ(cue, 0u);
    EXPECT_EQ(engine.LoadBank("x"), audio::kNotInitialized);
    // Passes if it simply returns: Work has to cope with having no device.
    engine.Work();
}

}  // namespace
