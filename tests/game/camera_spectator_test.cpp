// The spectator camera and the follow camera: sub-mode and target keys with
// their waits, target cycling over robots alive and destroyed, the spectator's
// pitch limit, and the view transform that each camera mode leaves on the device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/timer.h"
#include "devices/input_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "game/loading_screen.h"
#include "models/animated_actor.h"
#include "platform/gfx/math.h"
#include "platform/input/key_codes.h"
#include "support/recording_device.h"
#include "ui/gui.h"
#include "ui/hud_spectator.h"
#include "ui/menu_state.h"
#include "world/game_world.h"
#include "world/robot_weapons.h"

namespace {

// A timer whose time is set by hand, in milliseconds. Waits between key presses can then be tested
// to the millisecond.
class FixedTimer : public Win32Timer {
public:
    double GetTime() override { return now; }
    double now = 10000.0;
};

// Gives each test a recording device, an engine with hand-set time, no pressed keys and no robots
// in use. Most of this state is global and survives a test, so it has to be put back here.
class SpectatorCamera : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rec.Create(800, 600));
        g_resolutions[0] = {800, 600};
        g_engine.m_resIndex = 0;
        g_engine.m_pTimer = &timer;
        g_engine.m_frameFactor = 1.0;
        g_engine.m_console.Reset();
        ResetGUIState(&g_engine.m_gui);
        std::memset(g_directInput.m_keys, 0, sizeof(g_directInput.m_keys));
        g_directInput.m_mouse = input::MouseState{};
        std::memset(g_engine.m_camPos, 0, sizeof(g_engine.m_camPos));
        std::memset(g_engine.m_camAngles, 0, sizeof(g_engine.m_camAngles));
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
        // The two times lie far before the timer's start of 10000, so the first key or button
        // press is not held back by a wait.
        g_spectator = SpectatorState{SPECTATOR_FREE_LOOK, 0, -1.0e9, -1.0e9};
        robotChoiceActive = 0;
        SpectatorMode = 1;
        ChaseDistance = 5.0f;
        ChaseYaw = ChasePitch = 0.0f;
        std::memset(CameraShake, 0, sizeof(CameraShake));
        // At 1 no camera transition is under way, so the camera modes take effect at once.
        FollowBlend = 1.0f;
    }
    void TearDown() override {
        // The timer is a member of the fixture, so the engine must not keep a pointer to it.
        g_engine.m_pTimer = nullptr;
        std::memset(g_directInput.m_keys, 0, sizeof(g_directInput.m_keys));
        g_directInput.m_mouse = input::MouseState{};
        SpectatorMode = 0;
        rec.Release();
    }
    // Slots are only switched on here; others that were already in use stay so.
    static void Alive(std::initializer_list<int> slots) {
        for (int slot : slots) g_world.m_robots[slot].m_bInUse = 1;
    }
    static bool ConsoleHas(const char* text) {
        for (const auto& line : g_engine.m_console.m_lines)
            if (std::strstr(line, text)) return true;
        return false;
    }
    // One spectator frame after `ms` milliseconds.
    void Frame(double ms) {
        timer.now += ms;
        SelectSpectatorTarget(&g_engine);
    }
    // Where a world point lies in the view the device holds.
    gfx::Vec3 InDeviceView(const float p[3]) {
        gfx::Matrix view{};
        // Reads the transform back from the device, so the tests judge what would be drawn and not
        // just the engine's own camera fields.
        rec.device->GetTransform(gfx::TransformKind::View, &view);
        return gfx::Vec3TransformCoord({p[0], p[1], p[2]}, view);
    }

    RecordingEngineDevice rec;
    FixedTimer timer;
};

}  // namespace

// The search starts from the given slot, moves by the step and wraps within slots 0 to 63. It may
// come back to its start, so a lone robot finds itself, and -1 means that no robot is in use.
TEST(SpectatorTargets, CyclingSkipsDestroyedRobotsAndWrapsAtBothEnds) {
    for (CRobot& robot : g_world.m_robots) robot = CRobot{};
    struct Case {
        const char* name;
        std::initializer_list<int> alive;
        int32_t from, step, expected;
    };
    // An index outside the pool is replaced by 0 before the step is taken. From 500 with step 1
    // the search passes slot 1 and finds 2; from -4 with step -1 it wraps to 63 and comes down to
    // 9.
    const Case cases[] = {
        {"next alive upwards", {0, 5, 63}, 0, 1, 5},
        {"destroyed ones skipped", {0, 5, 63}, 5, 1, 63},
        {"63 wraps to 0", {0, 5, 63}, 63, 1, 0},
        {"0 wraps back to 63", {0, 5, 63}, 0, -1, 63},
        {"previous alive downwards", {0, 5, 63}, 63, -1, 5},
        {"only itself alive", {7}, 7, 1, 7},
        {"none alive", {}, 3, 1, -1},
        {"an index from outside the pool starts at 0", {2, 9}, 500, 1, 2},
        {"a negative index starts at 0", {2, 9}, -4, -1, 9},
    };
    for (const Case& c : cases) {
        // Robots from the previous case must be cleared, or they would be found as targets in this
        // one.
        for (CRobot& robot : g_world.m_robots) robot.m_bInUse = 0;
        for (int slot : c.alive) g_world.m_robots[slot].m_bInUse = 1;
        EXPECT_EQ(CycleSpectatorTarget(c.from, c.step), c.expected) << c.name;
    }
    for (CRobot& robot : g_world.m_robots) robot.m_bInUse = 0;
    EXPECT_EQ(FirstSpectatorTarget(), -1);
    g_world.m_robots[12].m_bInUse = g_world.m_robots[40].m_bInUse = 1;
    EXPECT_EQ(FirstSpectatorTarget(), 12);
}

TEST_F(SpectatorCamera, HeldSpaceTogglesAtMostOncePer300Ms) {
    Alive({4, 20});
    // The key stays down for the whole test, so repeated toggling is held back by the wait alone.
    g_directInput.m_keys[input::KEY_SPACE] = 0x80;
    Frame(0);
    EXPECT_EQ(g_spectator.subMode, SPECTATOR_FOLLOW);
    EXPECT_EQ(g_spectator.target, 4) << "the first robot in use";
    for (int i = 0; i < 9; ++i) Frame(33);  // 297 ms held
    EXPECT_EQ(g_spectator.subMode, SPECTATOR_FOLLOW);
    // Brings the time since the first toggle from 297 to exactly 300 ms, which is already enough.
    Frame(3);
    EXPECT_EQ(g_spectator.subMode, SPECTATOR_FREE_LOOK);
}

TEST_F(SpectatorCamera, FollowWithNoRobotInUseFallsBackToFreeLook) {
    // The console keeps lines once logging has begun.
    char logPath[] = "/tmp/bx_spectator_log_XXXXXX";
    // The log needs a real path that can be written; mkstemp creates the file, and the descriptor
    // itself is not needed.
    const int fd = mkstemp(logPath);
    ASSERT_GE(fd, 0);
    close(fd);
    std::snprintf(g_engine.m_logPath, sizeof(g_engine.m_logPath), "%s", logPath);
    g_engine.m_logging = 1;
    g_directInput.m_keys[input::KEY_SPACE] = 0x80;
    Frame(0);
    // Logging is switched off before the file is removed, so later console lines do not go to it.
    g_engine.m_logging = 0;
    std::remove(logPath);
    EXPECT_EQ(g_spectator.subMode, SPECTATOR_FREE_LOOK);
    EXPECT_TRUE(ConsoleHas("ERROR: Unable to find valid target to spectate!"));
}

TEST_F(SpectatorCamera, MouseButtonsCycleTheTargetInFollowOnly) {
    Alive({3, 8, 60});
    // Button 1 is the right one and moves to the next target; button 0 is the left one and moves
    // back.
    g_directInput.m_mouse.buttons[1] = 0x80;
    Frame(0);
    EXPECT_EQ(g_spectator.target, 0) << "free look ignores the buttons";
    g_spectator.subMode = SPECTATOR_FOLLOW;
    g_spectator.target = 3;
    // No time has passed since the free-look frame, yet the target changes, so a button press
    // ignored in free look does not start the wait.
    Frame(0);
    EXPECT_EQ(g_spectator.target, 8);
    Frame(50);
    EXPECT_EQ(g_spectator.target, 8) << "within 100 ms of the last change";
    // 50 + 60 = 110 ms have passed since the change, which is over the wait.
    Frame(60);
    EXPECT_EQ(g_spectator.target, 60);
    // Exactly 100 ms is enough. The button is still held, so holding it steps on through the
    // robots.
    Frame(100);
    EXPECT_EQ(g_spectator.target, 3) << "wrapped past 63";
    g_directInput.m_mouse.buttons[1] = 0;
    g_directInput.m_mouse.buttons[0] = 0x80;
    Frame(100);
    EXPECT_EQ(g_spectator.target, 60) << "the left button goes back, wrapping past 0";
}

TEST_F(SpectatorCamera, MouseLookKeepsThePitchWithinFiftyAndStopsWhileAWindowIsOpen) {
    // The pitch changes by -0.35 degrees per count of mouse movement and is then clamped. From the
    // limit of -50, a movement of -20 adds 7 and gives -43, so the excess of the earlier large
    // moves was not stored up.
    const struct {
        int32_t dy;
        float pitch;
    } moves[] = {{-10000, 50.0f}, {10000, -50.0f}, {10, -50.0f}, {-20, -43.0f}};
    for (const auto& move : moves) {
        g_directInput.m_mouse.y = move.dy;
        Frame(16);
        EXPECT_FLOAT_EQ(g_engine.m_camAngles[0], move.pitch) << move.dy;
    }
    g_directInput.m_mouse = input::MouseState{};
    g_directInput.m_mouse.x = 100;
    const float yaw = g_engine.m_camAngles[1];
    Frame(16);
    // 100 counts times 0.35 make 35 degrees. Twice that would mean the mouse was applied two times
    // in one frame.
    EXPECT_FLOAT_EQ(g_engine.m_camAngles[1], yaw - 35.0f) << "mouse look runs once a frame";
    OpenWindowByTitle(&g_engine.m_gui, 200, 100, "Options", FRAME_CLOSABLE);
    // The mouse still reports a movement of 100, so an unchanged yaw shows that the open window
    // blocks it.
    Frame(16);
    EXPECT_FLOAT_EQ(g_engine.m_camAngles[1], yaw - 35.0f);
}

TEST_F(SpectatorCamera, TheRobotChoiceScreenHoldsTheKeys) {
    Alive({1});
    // While this is set, the space key must not change the sub-mode, although a robot is there to
    // follow.
    robotChoiceActive = 1;
    g_directInput.m_keys[input::KEY_SPACE] = 0x80;
    Frame(0);
    EXPECT_EQ(g_spectator.subMode, SPECTATOR_FREE_LOOK);
}

// Each mode leaves a view in which what it looks at lies ahead of the camera:
// the point just ahead of the followed robot in follow (further ahead the higher
// its gun sits), a robot's chase camera, and the free camera's line of flight.
TEST_F(SpectatorCamera, EachModeSetsAViewLookingAtItsSubject) {
    Alive({6});
    CRobot& robot = g_world.m_robots[6];
    robot.m_vPosition = Vec3{300.0f, 12.0f, -450.0f};
    robot.m_vForward = Vec3{1.0f, 0.0f, 0.0f};
    Vec3 muzzle{};
    // The muzzle is taken from the same function as the game uses, so the expected point keeps up
    // with the robot's gun height.
    GetRobotMuzzle(robot, &muzzle, nullptr);
    // With a chase distance of 5 the factor is 5 / 100 * 5 + 0.1 = 0.35, multiplied by the muzzle
    // height plus 1. The robot faces +x, so the lead is added to x alone.
    const float lead = (ChaseDistance / 100.0f * 5.0f + 0.1f) * (muzzle.y + 1.0f);
    const float position[3] = {300.0f + lead, 12.0f, -450.0f};
    for (float yaw : {0.0f, 1.0f, 2.5f, -2.0f}) {
        ChaseYaw = yaw;
        g_spectator.subMode = SPECTATOR_FOLLOW;
        g_spectator.target = 6;
        // The frame handles the input and the target, and the call after it places the camera and
        // sets the view. The device is read after both.
        Frame(16);
        UpdateFollowCamera(&g_engine);
        const gfx::Vec3 v = InDeviceView(position);
        EXPECT_GT(v.z, 0.0f) << "follow, chase yaw " << yaw;
        // The sideways offset is measured against the depth, so the limit is an angle of about 3
        // degrees at whatever distance the camera stands.
        EXPECT_LT(std::fabs(v.x), 0.05f * v.z) << "near the view's centre, chase yaw " << yaw;
    }

    g_spectator.subMode = SPECTATOR_FREE_LOOK;
    g_engine.m_camAngles[0] = 0.0f;
    g_engine.m_camAngles[1] = 30.0f;
    std::memset(g_engine.m_camPos, 0, sizeof(g_engine.m_camPos));
    // The camera position is stored negated, so -100 here means a height of 100.
    g_engine.m_camPos[1] = -100.0f;
    g_directInput.m_keys[input::KEY_W] = 0x80;
    // Negated back into world coordinates, as InDeviceView expects.
    const float before[3] = {-g_engine.m_camPos[0], -g_engine.m_camPos[1], -g_engine.m_camPos[2]};
    for (int i = 0; i < 20; ++i) Frame(33);
    UpdateFollowCamera(&g_engine);
    const float after[3] = {-g_engine.m_camPos[0], -g_engine.m_camPos[1], -g_engine.m_camPos[2]};
    // Without this check, a camera that never moved would make the comparison below meaningless.
    ASSERT_GT(std::fabs(after[0] - before[0]) + std::fabs(after[2] - before[2]), 1.0f) << "W flew the camera";
    // The point the camera came from lies behind it.
    EXPECT_LT(InDeviceView(before).z, 0.0f);
}

// Outside the spectator, the right mouse button gives the gun view: the camera
// sits one unit (twice that sideways at chase yaw 0) behind the point 0.925
// ahead of the muzzle; without it the chase camera keeps its full distance
// behind the lead point.
TEST_F(SpectatorCamera, TheGunViewLooksFromTheMuzzle) {
    Alive({6});
    CRobot& robot = g_world.m_robots[6];
    robot.m_vPosition = Vec3{300.0f, 12.0f, -450.0f};
    robot.m_vForward = Vec3{1.0f, 0.0f, 0.0f};
    Vec3 muzzle{};
    GetRobotMuzzle(robot, &muzzle, nullptr);
    // If the muzzle were level with the origin, the two cases would expect nearly the same height
    // and could not be told apart.
    ASSERT_GT(muzzle.y, 0.5f) << "the muzzle sits above the robot's origin";
    SpectatorMode = 0;
    struct Case {
        bool rightButton;
        float x, y;  // expected stored camera position (negated world)
    };
    const float lead = (ChaseDistance / 100.0f * 5.0f + 0.1f) * (muzzle.y + 1.0f);
    // The facing is +x, so the lead and the 0.925 fall on x. At chase yaw 0 the sideways part is
    // doubled: 2 * 1 for the gun view and 2 * 5 = 10 for the chase camera.
    const Case cases[] = {
        {true, -(300.0f + muzzle.x) - 0.925f - 2.0f, -(12.0f + muzzle.y)},
        {false, -300.0f - lead - 2.0f * ChaseDistance, -12.0f},
    };
    for (const Case& c : cases) {
        g_directInput.m_mouse.buttons[1] = c.rightButton ? input::kPressed : 0;
        UpdateChaseCamera(&g_engine, 6);
        EXPECT_NEAR(g_engine.m_camPos[0], c.x, 1e-3f) << "right button " << c.rightButton;
        EXPECT_NEAR(g_engine.m_camPos[1], c.y, 1e-3f) << "right button " << c.rightButton;
        // The robot stands at z -450, which is stored as 450. The muzzle's z offset counts for the
        // gun view and drops out for the chase camera.
        EXPECT_NEAR(g_engine.m_camPos[2], 450.0f - muzzle.z * (c.rightButton ? 1.0f : 0.0f), 1e-3f);
    }
}

TEST_F(SpectatorCamera, TheViewMatrixTranslatesByTheStoredPositionThenTurns) {
    // The world position is negated in storage, which lets the matrix use it directly as its
    // translation. A point at the camera itself must therefore land on the origin.
    const float stored[3] = {-10.0f, -20.0f, -30.0f};  // the camera at (10, 20, 30)
    const float level[3] = {0.0f, 0.0f, 0.0f};
    const gfx::Vec3 eye = gfx::Vec3TransformCoord({10, 20, 30}, CameraViewMatrix(stored, level));
    EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-4f);
    const gfx::Vec3 ahead = gfx::Vec3TransformCoord({10, 20, 40}, CameraViewMatrix(stored, level));
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f) << "yaw 0 looks along +z";
    // At 30 degrees of pitch, a point 5 straight above the camera has a depth of 5 * sin(30) =
    // 2.5. With the sign of the pitch reversed it would lie behind.
    const float up[3] = {30.0f, 0.0f, 0.0f};
    EXPECT_GT(gfx::Vec3TransformCoord({10, 25, 30}, CameraViewMatrix(stored, up)).z, 0.0f) << "pitch up";
}

TEST_F(SpectatorCamera, ATransitionBlendsFromTheLastCameraInAboutThirtyFrames) {
    g_engine.m_camPos[0] = 0.0f;
    // One update at the starting place records it as the last camera, which is where the
    // transition begins.
    UpdateFollowCamera(&g_engine);
    StartCameraTransition(&g_engine);
    int frames = 0;
    // The limit of 100 frames keeps the test from hanging if the blend never reaches 1.
    while (FollowBlend < 1.0f && frames < 100) {
        g_engine.m_camPos[0] = 100.0f;  // the mode places the camera at its goal each frame
        UpdateFollowCamera(&g_engine);
        ++frames;
        if (frames == 1) {
            // One step of 0.033 along the way from 0 to 100 gives 3.3.
            EXPECT_NEAR(g_engine.m_camPos[0], 3.3f, 1e-3f);
        }
    }
    // 1 / 0.033 is about 30.3, so the blend needs a little over 30 steps; the range leaves room
    // for rounding.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    EXPECT_FLOAT_EQ(g_engine.m_camPos[0], 100.0f);
    // The last camera is kept up to date at the end as well, ready for the next transition to
    // start from.
    EXPECT_FLOAT_EQ(LastCameraPosition[0], 100.0f);
}

TEST_F(SpectatorCamera, StartAndStopSpectatingFromTheMenu) {
    SpectatorMode = 0;
    // Set to follow beforehand, so that the check for free look proves a reset and not a leftover
    // value.
    g_spectator.subMode = SPECTATOR_FOLLOW;
    OpenWindowByTitle(&g_engine.m_gui, 270, 140, "Menu", FRAME_CLOSABLE);
    StartSpectating(&g_engine.m_gui);
    EXPECT_EQ(SpectatorMode, 1);
    EXPECT_EQ(g_spectator.subMode, SPECTATOR_FREE_LOOK);
    // Starting to spectate also closes the open menu, since an open window would block the mouse
    // look.
    EXPECT_EQ(g_engine.m_gui.m_openCount, 0);
    // The scoreboard is opened by hand to show that leaving the spectator closes it.
    g_engine.m_gui.m_scoreboard = 1;
    StopSpectating(&g_engine.m_gui);
    EXPECT_EQ(SpectatorMode, 0);
    EXPECT_EQ(g_engine.m_gui.m_scoreboard, 0);
}

TEST_F(SpectatorCamera, TheFollowCameraStaysBehindTheFollowedCharacterLookingAtIt) {
    CAnimatedActor& character = AnimatedActors[1];
    character.m_active = 1;
    character.m_position[0] = 40.0f;
    character.m_position[1] = 3.0f;
    character.m_position[2] = -70.0f;
    CameraFollowIndex = 1;
    for (float heading : {0.0f, 1.2f, 3.0f, -2.2f}) {
        character.m_heading = heading;
        FollowPitchOffset = 0.0f;
        // The camera's direction trails behind the heading, so a single update would not yet show
        // where it comes to rest.
        for (int i = 0; i < 200; ++i) UpdateFollowCamera(&g_engine);  // the trailing direction settles
        const float head[3] = {40.0f, 3.0f + FOLLOW_EYE_HEIGHT, -70.0f};
        const gfx::Vec3 v = InDeviceView(head);
        // The target is the character's eye height, not its feet. It must lie on the view axis at
        // exactly the follow distance.
        EXPECT_NEAR(v.z, FollowDistance, 0.05f) << "heading " << heading;
        EXPECT_NEAR(v.x, 0.0f, 0.01f) << "heading " << heading;
        EXPECT_NEAR(v.y, 0.0f, 0.01f) << "heading " << heading;
        // This point lies five units from the character along its heading. Being deeper in the
        // view than the head means that the camera looks at the character's back.
        const float behind[3] = {40.0f + std::sin(heading) * 5.0f, 3.0f, -70.0f + std::cos(heading) * 5.0f};
        EXPECT_GT(InDeviceView(behind).z, v.z) << "the character faces away from the camera";
    }
    FollowPitchOffset = 1.5f;  // looking far up would put the camera under the ground
    UpdateFollowCamera(&g_engine);
    // The height is held at 0.1 above the character's own 3.0 and goes no lower.
    EXPECT_FLOAT_EQ(-g_engine.m_camPos[1], 3.1f);
    FollowPitchOffset = 0.0f;

    // An index outside the slots, or an inactive slot, leaves the camera to its mode.
    const float kept[3] = {1.0f, -50.0f, 2.0f};
    // 7 and -3 are outside the slots, and slot 0 is made inactive. In all three cases the stored
    // height of 50 must remain.
    for (int32_t index : {7, -3, 0}) {
        CameraFollowIndex = index;
        AnimatedActors[0].m_active = 0;
        std::memcpy(g_engine.m_camPos, kept, sizeof(kept));
        UpdateFollowCamera(&g_engine);
        EXPECT_FLOAT_EQ(g_engine.m_camPos[1], -50.0f) << index;
    }
    // The actors and the follow index are global, so they are reset or a later test would follow
    // this character.
    character.m_active = 0;
    CameraFollowIndex = -1;
}

// With its shoulder camera on, the character is seen from 2.45 behind and 0.75
// to the right of it at eye height (0.75 lower crouching), looking the way it
// faces turned by 10 degrees, pitched by its look value.
TEST_F(SpectatorCamera, TheShoulderCameraLooksPastTheFollowedCharactersRightShoulder) {
    CAnimatedActor& character = AnimatedActors[0];
    character.m_active = 1;
    character.m_shoulderCamera = 1;
    character.m_position[0] = -20.0f;
    character.m_position[1] = 2.0f;
    character.m_position[2] = 35.0f;
    CameraFollowIndex = 0;
    // The cases mix headings of both signs with a turn, a look up and down, and crouching, so a
    // swapped sign in one term cannot cancel out throughout.
    const struct {
        float heading, turn, look;
        uint8_t crouching;
    } cases[] = {{0.0f, 0.0f, 0.0f, 0}, {1.0f, 0.0f, 20.0f, 0}, {-2.5f, 0.5f, -15.0f, 1}, {3.0f, -0.3f, 5.0f, 1}};
    for (const auto& c : cases) {
        character.m_heading = c.heading;
        character.m_headingOffset = c.turn;
        character.m_look = c.look;
        character.m_crouching = c.crouching;
        UpdateFollowCamera(&g_engine);
        // The facing is the heading minus the turn offset, so a positive offset turns the
        // character the other way from a positive heading.
        const float t = c.heading - c.turn;
        // The side vector is the facing turned a quarter to the right: facing +z it is +x.
        const float f[3] = {std::sin(t), 0.0f, std::cos(t)}, side[3] = {f[2], 0.0f, -f[0]};
        // The feet are at 2.0, so the eye is at 4.65 standing and at 3.9 crouching.
        const float eyeHeight = 2.0f + 2.65f - (c.crouching ? 0.75f : 0.0f);
        EXPECT_NEAR(-g_engine.m_camPos[0], -20.0f - 2.45f * f[0] + 0.75f * side[0], 1e-4f) << c.heading;
        EXPECT_NEAR(-g_engine.m_camPos[1], eyeHeight, 1e-4f) << c.heading;
        EXPECT_NEAR(-g_engine.m_camPos[2], 35.0f - 2.45f * f[2] + 0.75f * side[2], 1e-4f) << c.heading;
        // The look value is scaled by 0.8 into the pitch, so a look of 20 gives 16 degrees.
        EXPECT_FLOAT_EQ(g_engine.m_camAngles[0], c.look * 0.8f) << c.heading;
        // The camera's yaw runs opposite to the heading, so adding the facing in degrees and the
        // 10 degrees of turn must leave 0. Whole turns are taken off first, because the same
        // direction may be stored 360 degrees apart.
        float yaw = g_engine.m_camAngles[1] + t * 57.2957795f + 10.0f;
        while (yaw > 180.0f) yaw -= 360.0f;
        while (yaw < -180.0f) yaw += 360.0f;
        EXPECT_NEAR(yaw, 0.0f, 1e-3f) << "yaw follows the facing, turned 10 degrees; heading " << c.heading;
        // Level, the character's head lies ahead of the camera and left of the view's centre.
        character.m_look = 0.0f;
        // The view has to be set again, since the look value has just been changed.
        UpdateFollowCamera(&g_engine);
        const float head[3] = {-20.0f, eyeHeight, 35.0f};
        const gfx::Vec3 v = InDeviceView(head);
        EXPECT_GT(v.z, 1.0f) << c.heading;
        // Negative x is the left half of the view, where the head must appear if the camera stands
        // to the right of it.
        EXPECT_LT(v.x, 0.0f) << "over the right shoulder; heading " << c.heading;
    }
    character.m_active = character.m_shoulderCamera = character.m_crouching = 0;
    character.m_heading = character.m_headingOffset = character.m_look = 0.0f;
    CameraFollowIndex = -1;
}

TEST_F(SpectatorCamera, EscapeStopsFollowingBackAtTheStoredCamera) {
    // With no character followed the call returns false, so the caller can tell that the key was
    // not used up here.
    EXPECT_FALSE(StopFollowingCharacter(&g_engine)) << "nothing followed";
    g_engine.m_camPos[0] = 12.0f;
    g_engine.m_camPos[2] = -34.0f;
    g_engine.m_camAngles[1] = 77.0f;
    // Saves the present position and angles as the place to return to, so it has to come before
    // they are overwritten below.
    StoreCameraDefaults(&g_engine);
    CameraFollowIndex = 0;
    // Moves the camera well away, as following would, so that finding the old values again proves
    // they were restored.
    g_engine.m_camPos[0] = 500.0f;
    g_engine.m_camAngles[1] = 5.0f;
    ScreenFade = 0.0f;
    EXPECT_TRUE(StopFollowingCharacter(&g_engine));
    EXPECT_EQ(CameraFollowIndex, -1);
    EXPECT_FLOAT_EQ(g_engine.m_camPos[0], 12.0f);
    // The height does not come from the stored camera, whose y was 0: it is set to 10, stored
    // negated.
    EXPECT_FLOAT_EQ(g_engine.m_camPos[1], -10.0f) << "at height 10";
    EXPECT_FLOAT_EQ(g_engine.m_camPos[2], -34.0f);
    EXPECT_FLOAT_EQ(g_engine.m_camAngles[1], 77.0f);
    // The fade was 0 before the call, so stopping is what set it to 1.
    EXPECT_FLOAT_EQ(ScreenFade, 1.0f);
}
