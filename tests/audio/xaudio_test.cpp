/*
 * Runs the global g_audio object on the game's cue banks with a recording output, and checks cues,
 * voices, volumes and console lines. The fixture prepares the folder, the environment and the
 * engine globals first, because the tests call Init themselves. A typical test then starts cues,
 * passes a hand-built frame to Update and reads back cue variables or recorded voices. Sounds
 * finish only through FinishVoice, and the following Update takes the ended cues off the 3D list.
 * The last tests cover failed starts and the printing of result codes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixture.h"
#include "base/console_variables.h"
#include "devices/cue_player.h"
#include "game/game_engine.h"
#include "platform/audio/recording_device.h"
#include "platform/os/virtual_clock.h"

namespace {

const char* kBankFiles[] = {"Brontax.xgs", "Brontax.xwb", "Brontax.xsb"};

// Runs in a private folder holding the shipped banks and a synthesised WAV
// for each of their waves, with the recording sound output.
class XAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        os::SetClock(&clock);
        std::filesystem::create_directories(dir.File("data/audio"));
        for (const char* name : kBankFiles) {
            std::filesystem::copy_file(std::string(BX_SOURCE_DIR) + "/data/audio/" + name,
                                       dir.File(std::string("data/audio/") + name));
        }
        // The bank is read here only to learn which wave files it names, so that each of them can
        // be given a short synthesised WAV.
        audio::CueBank bank;
        ASSERT_TRUE(audio::LoadBankFile(dir.File("data/audio/Brontax.xwb").c_str(), &bank));
        for (const audio::Wave& wave : bank.waves) audiotest::WriteBytes(wave.path, audiotest::MakeWav(2, 22050, 64));
        // From here on, relative paths such as data/audio/ resolve inside the private folder. The
        // missing-bank test relies on this when it restores and removes files.
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
        // Set before a test calls Init, so that the device it creates is the recording one that
        // Device() casts to.
        setenv("BX_AUDIO", "recording", 1);
        // The engine, its console and the console variables are globals that outlive a test.
        // Without these resets a volume, a camera position or a console line from one test would
        // leak into the next.
        ResetConsoleVariables();
        g_engine.m_console.Reset();
        g_engine.m_logging = 1;
        g_engine.m_animTime = 0;
        for (float& c : g_engine.m_camPos) c = 0;
    }

    void TearDown() override {
        g_audio.Cleanup();
        g_engine.m_logging = 0;
        // The clock is a member of the fixture, so the global pointer to it has to go before the
        // fixture is destroyed.
        os::SetClock(nullptr);
        // Leaves the private folder before the dir member is destroyed, so the process is not left
        // standing in it.
        ASSERT_EQ(chdir("/"), 0);
    }

    // The cast is unchecked: it holds only after an Init that succeeded with the recording output.
    audio::RecordingDevice* Device() { return static_cast<audio::RecordingDevice*>(g_audio.m_device.get()); }

    float Variable(audio::CueId cue, const char* name) {
        // Starts at -1, which matches none of the distances or speeds expected below, so a failed
        // lookup cannot pass by accident.
        float value = -1;
        EXPECT_EQ(g_audio.m_engine.GetVariable(cue, name, &value), audio::kOk) << name;
        return value;
    }

    // The console lines, oldest first.
    static std::vector<std::string> ConsoleLines() {
        std::vector<std::string> lines;
        for (int i = CONSOLE_LINE_COUNT - 1; i >= 0; i--) {
            if (g_engine.m_console.m_lines[i][0]) lines.emplace_back(g_engine.m_console.m_lines[i]);
        }
        return lines;
    }

    static AudioFrame Frame(const AudioRobot* robots, int count, int worldFrames = 500, uint8_t menu = 0) {
        AudioFrame frame{};
        frame.menuActive = menu;
        // With the rest of the frame zeroed, these four ones make the view an identity matrix.
        frame.view[0] = frame.view[5] = frame.view[10] = frame.view[15] = 1.0f;
        frame.worldFrameCounter = worldFrames;
        frame.robots = robots;
        frame.robotCount = count;
        return frame;
    }

    os::VirtualClock clock;  // sounds end only when a test ends them
    TempDir dir{"audio"};
};

TEST_F(XAudioTest, StartupLoadsTheBanksAndStartsTheEightGameCues) {
    ASSERT_EQ(g_audio.Init(), 0);
    EXPECT_EQ(g_audio.m_ready, 1);
    EXPECT_EQ(g_audio.m_outputChannels, 2);
    g_audio.StartGameCues();
    const char* expected[] = {"BackgroundMusic", "BackgroundAmbient", "Engine_Tank",  "Engine_Tank",
                              "Engine_Tank",     "Engine_Buggy",      "Engine_Buggy", "Engine_Buggy"};
    audio::CueId cues[] = {g_audio.m_musicCue,     g_audio.m_ambientCue,  g_audio.m_tankCues[0],
                           g_audio.m_tankCues[1],  g_audio.m_tankCues[2], g_audio.m_buggyCues[0],
                           g_audio.m_buggyCues[1], g_audio.m_buggyCues[2]};
    for (int i = 0; i < 8; i++) {
        ASSERT_NE(cues[i], 0u) << i;
        EXPECT_STREQ(g_audio.m_engine.CueName(cues[i]), expected[i]);
        EXPECT_TRUE(g_audio.m_engine.IsPlaying(cues[i]));
    }
    // One voice per cue: music, ambience, three tanks and three buggies, all of them looping.
    EXPECT_EQ(Device()->PlayingVoiceCount(), 8);
    for (const audio::RecordedVoice& voice : Device()->Voices()) EXPECT_TRUE(voice.loop);
    std::vector<std::string> lines = ConsoleLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CXAudio::Initializing XAudio Interface...");
    EXPECT_EQ(lines[1], "CXAudio:: 2 Audio Channels found");
}

TEST_F(XAudioTest, EngineCuesFollowTheNearestThreeRobotsOfEachKind) {
    ASSERT_EQ(g_audio.Init(), 0);
    g_audio.StartGameCues();
    AudioRobot robots[64] = {};
    struct {
        // The row is the index into robots; kind 4 is a tank, kinds 3 and 5 are buggies. The
        // distance also serves as the x position, so with the camera at the origin a cue's
        // Distance variable must equal it.
        int row, kind;
        float distance, rpm;
    } placed[] = {
        {3, 4, 50, 1.0f},  {7, 4, 20, 2.0f},  {9, 4, 80, 3.0f}, {12, 4, 10, 4.0f},  // four tanks
        {20, 3, 30, 5.0f}, {21, 5, 15, 6.0f},                                       // two buggies
        {30, 4, 5, 9.0f},                                                           // dead tank
    };
    for (const auto& p : placed) {
        robots[p.row] = AudioRobot{1, p.kind, p.distance, {p.distance, 0, 0}, p.rpm};
    }
    // This tank would be the nearest of all at distance 5. If unused rows were not skipped, its
    // 9.0 would show up in the first tank cue.
    robots[30].inUse = 0;
    g_audio.Update(Frame(robots, 64));
    // Expected in order of distance: tanks from rows 12, 7 and 3, with row 9 at distance 80 left
    // out as the fourth, then buggies from rows 21 and 20.
    float tankRpm[] = {4.0f, 2.0f, 1.0f}, buggyRpm[] = {6.0f, 5.0f};
    float tankDistance[] = {10, 20, 50}, buggyDistance[] = {15, 30};
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(Variable(g_audio.m_tankCues[i], "Engine_RPM"), tankRpm[i]) << i;
        EXPECT_NEAR(Variable(g_audio.m_tankCues[i], "Distance"), tankDistance[i], 1e-3f) << i;
    }
    for (int i = 0; i < 2; i++) {
        EXPECT_FLOAT_EQ(Variable(g_audio.m_buggyCues[i], "Engine_RPM"), buggyRpm[i]) << i;
        EXPECT_NEAR(Variable(g_audio.m_buggyCues[i], "Distance"), buggyDistance[i], 1e-3f) << i;
    }
    // The unused third buggy cue sits at the origin (offset 0 in the game).
    EXPECT_NEAR(Variable(g_audio.m_buggyCues[2], "Distance"), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Variable(g_audio.m_buggyCues[2], "Engine_RPM"), 0.0f);

    // Every second update places the cues; then only one tank is left, and the
    // world has just started: the cues are parked far away, the rest keep their RPM.
    g_audio.Update(Frame(robots, 64));
    // Row 12 is the only robot left in use, so it keeps the first tank cue.
    for (int row : {3, 7, 9, 20, 21}) robots[row].inUse = 0;
    g_audio.Update(Frame(robots, 64, 50));
    // The far offset is added on all three axes, so a cue without a robot ends up sqrt(3) offsets
    // away. The remaining tank has its x of 10 on top of the offset on one axis.
    float far = std::sqrt(3.0f) * AUDIO_FAR_OFFSET;
    EXPECT_NEAR(Variable(g_audio.m_tankCues[0], "Distance"),
                std::sqrt(std::pow(10 + AUDIO_FAR_OFFSET, 2.0f) + 2 * AUDIO_FAR_OFFSET * AUDIO_FAR_OFFSET), 1.0f);
    EXPECT_FLOAT_EQ(Variable(g_audio.m_tankCues[0], "Engine_RPM"), 4.0f);
    for (int i = 1; i < 3; i++) {
        EXPECT_NEAR(Variable(g_audio.m_tankCues[i], "Distance"), far, 1.0f) << i;
        EXPECT_FLOAT_EQ(Variable(g_audio.m_tankCues[i], "Engine_RPM"), tankRpm[i]) << i;
    }
}

TEST_F(XAudioTest, ThreeDCuesBeyondRangeOfTheCameraAreNotPlayed) {
    ASSERT_EQ(g_audio.Init(), 0);
    // The distance is the world's table square root, which never exceeds the
    // true distance and is at most about 1.2 % below it: the first distance
    // it measures above 1200 is 1208, reached at a true distance of 1211.
    struct {
        // A camera value of -100 puts the camera at x = 100, so x = 1311 is 1211 away and just out
        // of range. On the diagonal, 856 gives a true distance of about 1210.6 and is played,
        // while 860 gives about 1216.2 and is not.
        float camera, x, z;
        int played;
    } cases[] = {
        {0, 1200, 0, 1},    {0, 1201, 0, 1},       {0, 1210.9f, 0, 1}, {0, 1211, 0, 0},  {0, 0, -1300, 0},
        {-100, 1311, 0, 0}, {-100, 1310.9f, 0, 1}, {0, 860, 860, 0},   {0, 856, 856, 1},
    };
    for (const auto& c : cases) {
        g_engine.m_camPos[0] = c.camera;  // stored negated: the camera is at x = -c.camera
        // Counting voices before and after shows that a refused cue creates no voice at all,
        // besides returning 1.
        size_t before = Device()->Voices().size();
        int32_t result = g_audio.Play3DCue("Explosion", c.x, 0, c.z);
        EXPECT_EQ(result, c.played ? 0 : 1) << c.x << "," << c.z;
        EXPECT_EQ(Device()->Voices().size() - before, size_t(c.played)) << c.x << "," << c.z;
    }
}

TEST_F(XAudioTest, FinishedThreeDCueLeavesTheListAndTheNextIsAppended) {
    ASSERT_EQ(g_audio.Init(), 0);
    // The three cues stand at x = 0, 10 and 20, and the middle one is ended below.
    for (int i = 0; i < 3; i++) ASSERT_EQ(g_audio.Play3DCue("Fire_Rocket", float(i * 10), 0, 0), 0);
    ASSERT_EQ(g_audio.Playing3DCueCount(), 3);
    audio::CueId first = g_audio.m_3dCues[0].cue, third = g_audio.m_3dCues[2].cue;
    Device()->FinishVoice(1);
    g_audio.Update(Frame(nullptr, 0));
    ASSERT_EQ(g_audio.Playing3DCueCount(), 2);
    // The remaining cues close the gap and keep their order.
    EXPECT_EQ(g_audio.m_3dCues[0].cue, first);
    EXPECT_EQ(g_audio.m_3dCues[1].cue, third);
    ASSERT_EQ(g_audio.Play3DCue("Fire_Rocket", 5, 0, 0), 0);
    ASSERT_EQ(g_audio.Playing3DCueCount(), 3);
    // The new cue is told apart by its x of 5: it sits at the end, not in the slot that became
    // free.
    EXPECT_FLOAT_EQ(g_audio.m_3dCues[2].position[0], 5.0f);
}

TEST_F(XAudioTest, ThreeDCuesAreBalancedAroundTheWayTheCameraLooks) {
    ASSERT_EQ(g_audio.Init(), 0);
    ASSERT_EQ(g_audio.Play3DCue("Explosion", 100, 0, 0), 0);   // straight ahead
    ASSERT_EQ(g_audio.Play3DCue("Explosion", 0, 0, 100), 0);   // on the left
    ASSERT_EQ(g_audio.Play3DCue("Explosion", 0, 0, -100), 0);  // on the right
    // The camera at the origin looking along +x: right is -z, up is +y, and
    // the view matrix (row vectors) holds those axes in its columns.
    AudioFrame frame = Frame(nullptr, 0);
    // The first column is (0, 0, -1), so a sound at z = 100 gets a sideways value of 100 * -1 =
    // -100 and lands fully on the left. The one at x = 100 gets 0 there and stays centred.
    const float view[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    std::copy(view, view + 16, frame.view);
    g_audio.Update(frame);
    std::vector<audio::RecordedVoice> voices = Device()->Voices();
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_NEAR(voices[0].params.pan, 0.0f, 1e-3f);
    EXPECT_NEAR(voices[1].params.pan, -1.0f, 1e-3f);
    EXPECT_NEAR(voices[2].params.pan, 1.0f, 1e-3f);
}

TEST_F(XAudioTest, UnknownThreeDCueTakesNoListEntry) {
    ASSERT_EQ(g_audio.Init(), 0);
    EXPECT_EQ(g_audio.Play3DCue("NoSuchCue", 1, 0, 0), audio::kInvalidCue);
    // A failed start must not leave an entry behind that has no cue.
    EXPECT_EQ(g_audio.Playing3DCueCount(), 0);
    EXPECT_EQ(ConsoleLines().back(), "Invalid cue index");
}

TEST_F(XAudioTest, MusicPlaysOnlyInMenusAndVolumesChangeWhenTheAnimationClockWraps) {
    ASSERT_EQ(g_audio.Init(), 0);
    g_audio.StartGameCues();
    // A value different from the music volume, so that a mix-up of the two categories would show.
    SetConsoleVariable("gv_sfxvolume", 0.7f);
    // Relies on the music being the first voice that StartGameCues creates.
    auto musicGain = [&] { return Device()->Voices()[0].params.gain; };
    auto musicVolume = [&] { return g_audio.m_engine.CategoryVolume(g_audio.m_musicCategory); };

    g_engine.m_animTime = 0;
    g_audio.Update(Frame(nullptr, 0, 500, 1));
    EXPECT_FLOAT_EQ(musicVolume(), 0.4f);  // gv_musicvolume's default
    EXPECT_FLOAT_EQ(musicGain(), 0.4f);
    EXPECT_FLOAT_EQ(g_audio.m_engine.CategoryVolume(g_audio.m_defaultCategory), 0.7f);

    // The music volume stays at 0.4 although the menu is closed, because the update applies
    // volumes only when the animation time is back at its start.
    g_engine.m_animTime = 3.5f;  // the menu closes, but the clock has not wrapped
    g_audio.Update(Frame(nullptr, 0, 500, 0));
    EXPECT_FLOAT_EQ(musicVolume(), 0.4f);
    g_engine.m_animTime = 0;
    g_audio.Update(Frame(nullptr, 0, 500, 0));
    EXPECT_FLOAT_EQ(musicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(musicGain(), 0.0f);
}

TEST_F(XAudioTest, NotificationsFromAnotherThreadKeepTheListWhole) {
    ASSERT_EQ(g_audio.Init(), 0);
    std::atomic<bool> done{false};
    std::thread notifier([&] {
        while (!done) {
            audio::CueId cue = 0;
            {
                // The lock covers only the reading of the front cue and is released before the
                // notification. The cue may leave the list in between, so OnNotification has to
                // cope with an id that is no longer listed.
                std::lock_guard<std::mutex> hold(g_audio.m_lock);
                if (!g_audio.m_3dCues.empty()) cue = g_audio.m_3dCues.front().cue;
            }
            if (cue) CXAudio::OnNotification(cue, &g_audio);
        }
    });
    // 2000 is 125 * 16, so the last pass also ends all sounds and updates. That is why the list
    // must be empty after the loop.
    for (int i = 1; i <= 2000; i++) {
        EXPECT_EQ(g_audio.Play3DCue("Explosion", 1, 2, 3), 0);
        if (i % 16 == 0) {
            // End every sound: the stop notifications of the update compete with the other thread.
            for (int voice = 0; voice < int(Device()->Voices().size()); voice++) Device()->FinishVoice(voice);
            g_audio.Update(Frame(nullptr, 0));
        }
    }
    // Has to come before the join, which would otherwise wait for ever.
    done = true;
    notifier.join();
    EXPECT_EQ(g_audio.Playing3DCueCount(), 0);
}

TEST_F(XAudioTest, MissingBankFilesLeaveTheGameSilent) {
    struct {
        const char* removed;
        // The number in the first message is the result code printed as a signed value:
        // -1966669814 is 0x8AC7000A.
        const char* line;
    } cases[] = {
        {"Brontax.xgs", "CXAudio::ERROR! Initializing 3D settings! -1966669814 "},
        {"Brontax.xwb", "CXAudio::ERROR! Loading .xwb!"},
        {"Brontax.xsb", "CXAudio::ERROR! Loading .xsb!"},
    };
    for (const auto& c : cases) {
        // All three banks are restored first, so each case lacks exactly one file, whatever the
        // case before it removed.
        for (const char* name : kBankFiles)
            std::filesystem::copy_file(std::string(BX_SOURCE_DIR) + "/data/audio/" + name,
                                       std::string("data/audio/") + name,
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(std::string("data/audio/") + c.removed);
        g_engine.m_console.Reset();
        EXPECT_NE(g_audio.Init(), 0) << c.removed;
        EXPECT_EQ(g_audio.m_ready, 0);
        std::vector<std::string> lines = ConsoleLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.removed;
        // The sound is at the camera, so the 1 comes from the failed start and not from the range
        // check. The calls after it have no result to check; they must simply return.
        EXPECT_EQ(g_audio.Play3DCue("Explosion", 0, 0, 0), 1);
        g_audio.PlayCue("Menu_Button_Click");
        g_audio.StartGameCues();
        g_audio.Update(Frame(nullptr, 0));
        // Cleanup has to work after a failed Init too, and it comes before the next case calls
        // Init again.
        g_audio.Cleanup();
    }
}

TEST_F(XAudioTest, WithoutASoundDeviceAudioStartsSilentAndSaysSo) {
    unsetenv("BX_AUDIO");
    // Names a driver that does not exist, so OpenAL Soft finds no device even on a machine that
    // has one. SetUp puts BX_AUDIO back for the next test.
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    EXPECT_EQ(g_audio.Init(), audio::kNoDevice);
    EXPECT_EQ(g_audio.m_ready, 0);
    std::vector<std::string> lines = ConsoleLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "CXAudio::ERROR! Initializing XACT runtime!");
    EXPECT_EQ(lines[2], "No audio device found on.");
    EXPECT_EQ(g_audio.Play3DCue("Explosion", 0, 0, 0), 1);
    g_audio.PlayCue("Menu_Button_Click");
    g_audio.StartGameCues();
    g_audio.Update(Frame(nullptr, 0));
}

TEST(CheckXACTResult, PrintsKnownCodesOnly) {
    g_engine.m_logging = 1;
    g_engine.m_console.Reset();
    struct {
        // Kept unsigned because these codes do not fit a positive int32_t; the casts below turn
        // them into the signed form the function takes and returns.
        uint32_t code;
        const char* text;
    } cases[] = {{0x8AC70001, "The engine is already initialized"},
                 {0x8AC70006, " Invalid usage"},
                 {0x8AC70109, "Invalid audition session"},
                 {0, nullptr},
                 {0x8AC70110, nullptr},
                 {0x80004005, nullptr}};
    for (const auto& c : cases) {
        g_engine.m_console.Clear();
        EXPECT_EQ(CheckXACTResult(int32_t(c.code)), int32_t(c.code));
        EXPECT_STREQ(g_engine.m_console.m_lines[0], c.text ? c.text : "") << std::hex << c.code;
    }
    g_engine.m_logging = 0;
}

}  // namespace
