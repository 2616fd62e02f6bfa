// The chat keys and the driving keys of the controlled robot.
#include <cmath>
#include <cstring>
#include <vector>

#include "base/engine_core.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "engine_fixture.h"
#include "game/cameras.h"
#include "game/player_controls.h"
#include "net/client.h"
#include "physics/havok.h"
#include "platform/input/key_codes.h"
#include "render/particles.h"
#include "ui/gui.h"
#include "world/game_world.h"
#include "world/robot_smoke.h"
#include "world/robot_weapons.h"
#include "world/world_links.h"

namespace {

// The keys, chat, client and robots are globals shared between tests, so each test starts by
// putting them into one known state: in a game, not paused, three live robots and the player on
// the middle one.
class PlayerControlsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Keys and pads keep their last values, so a key held by an earlier test would otherwise
        // still drive the robot here.
        std::memset(g_directInput.m_keys, 0, sizeof(g_directInput.m_keys));
        std::memset(g_directInput.m_pads, 0, sizeof(g_directInput.m_pads));
        ResetGUIState(&g_engine.m_gui);
        g_engine.m_gui.m_chatOpen = 0;
        g_client.m_state = CLIENT_STATE_IN_GAME;
        SpectatorMode = 0;
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
        RobotCount = 3;
        for (int i = 0; i < 3; ++i) g_world.m_robots[i].m_bInUse = 1;
        // The middle of three robots has a neighbour on both sides, which the bracket tests need.
        PlayerRobotIndex = 1;
        RobotReverse = 0;
        g_engine.m_paused = 0;
        // With a factor of 1 the steering changes by its plain per-frame amount, which the
        // expected values below rely on.
        g_engine.m_frameFactor = 1.0;
    }
    // A key counts as down by the high bit of its byte, hence 0x80 and not 1.
    static void Press(int key) { g_directInput.m_keys[key] = 0x80; }
    static void ReleaseAll() { std::memset(g_directInput.m_keys, 0, sizeof(g_directInput.m_keys)); }
    // Looks the index up on every call, so it follows the player to another robot after a switch.
    static CRobot& Robot() { return g_world.m_robots[PlayerRobotIndex]; }
};

}  // namespace

TEST_F(PlayerControlsTest, ChatStartsOnlyWhenNothingElseTakesTheKeys) {
    struct Case {
        const char* name;
        int key;
        uint8_t alreadyTyping;
        // Only the sign matters: 0 or above gives the keys to a text box, -1 leaves them free.
        int32_t focusedField;
        int32_t clientState;
        // Spectating blocks the team line but not the line to everyone, so U and Y differ here.
        uint8_t spectator;
        uint8_t opens;
        uint8_t team;
    };
    const Case cases[] = {
        {"Y to everyone", input::KEY_Y, 0, -1, CLIENT_STATE_IN_GAME, 0, 1, 0},
        {"U to the gang", input::KEY_U, 0, -1, CLIENT_STATE_IN_GAME, 0, 1, 1},
        {"U while spectating", input::KEY_U, 0, -1, CLIENT_STATE_IN_GAME, 1, 0, 0},
        {"Y while spectating", input::KEY_Y, 0, -1, CLIENT_STATE_IN_GAME, 1, 1, 0},
        {"a text box has the keys", input::KEY_Y, 0, 2, CLIENT_STATE_IN_GAME, 0, 0, 0},
        {"not in a game", input::KEY_Y, 0, -1, 2, 0, 0, 0},
        {"no key", input::KEY_T, 0, -1, CLIENT_STATE_IN_GAME, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ReleaseAll();
        Press(c.key);
        CGUI& gui = g_engine.m_gui;
        // Closed again for each case; a chat left open by the previous one would count as a line
        // being typed.
        gui.m_chatOpen = 0;
        gui.m_chatTeam = 0;
        // Leftover text shows what happened: opening the chat must clear it, and a refused key
        // must leave it alone.
        std::strcpy(gui.m_chatBuffer, "old line");
        // A text edit of an open window takes the keys while it is the active control.
        static CGUIControl edit{};
        edit.kind = CONTROL_TEXTEDIT;
        // The last case has no focused field, so the pointer is null again when the loop ends.
        activeControl = c.focusedField >= 0 ? &edit : nullptr;
        g_client.m_state = c.clientState;
        SpectatorMode = c.spectator;
        HandleChatKeys(&g_engine);
        EXPECT_EQ(gui.m_chatOpen, c.opens) << c.name;
        if (c.opens) {
            // The team is compared only when the chat opened.
            EXPECT_EQ(gui.m_chatTeam, c.team) << c.name;
            EXPECT_STREQ(gui.m_chatBuffer, "") << c.name;
        } else {
            EXPECT_STREQ(gui.m_chatBuffer, "old line") << c.name;
        }
    }
}

TEST_F(PlayerControlsTest, ALineBeingTypedIsKept) {
    g_engine.m_gui.m_chatOpen = 1;
    g_engine.m_gui.m_chatTeam = 1;
    std::strcpy(g_engine.m_gui.m_chatBuffer, "hello");
    // On a closed chat, Y would select team 0 and clear the buffer. Keeping team 1 and "hello"
    // shows that the key is ignored while a line is open.
    Press(input::KEY_Y);
    HandleChatKeys(&g_engine);
    EXPECT_EQ(g_engine.m_gui.m_chatTeam, 1);
    EXPECT_STREQ(g_engine.m_gui.m_chatBuffer, "hello");
}

TEST_F(PlayerControlsTest, KeysAndStickDriveTheRobot) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        // The dead zone ends at 8000 inclusive: 8000 acts like a key and 7999 does nothing.
        int16_t stickX, stickY;
        // Braking goes by the size of the speed, not its sign: at -30 or 20, S only brakes, while
        // at 5 or 3 it also sets the reverse flag.
        float speed;
        // Forward is negative: W gives -1 and S gives 1.
        float throttle;
        // Without a steering key the value eases towards zero by a tenth, 0.5 to 0.45. A adds 0.1
        // for 0.6, and D takes 0.1 away for 0.4.
        float steering;  // from 0.5
        uint8_t handBrake;
        uint8_t reverse;
    };
    const Case cases[] = {
        {"W forward", {input::KEY_W}, 0, 0, 0.0f, -1.0f, 0.45f, 0, 0},
        {"S reverses when slow", {input::KEY_S}, 0, 0, 5.0f, 1.0f, 0.45f, 0, 1},
        {"S brakes when fast", {input::KEY_S}, 0, 0, -30.0f, 1.0f, 0.45f, 0, 0},
        {"S wins over W", {input::KEY_W, input::KEY_S}, 0, 0, 20.0f, 1.0f, 0.45f, 0, 0},
        {"A steers left", {input::KEY_A}, 0, 0, 0.0f, 0.0f, 0.6f, 0, 0},
        {"D steers right", {input::KEY_D}, 0, 0, 0.0f, 0.0f, 0.4f, 0, 0},
        {"Space holds the handbrake", {input::KEY_SPACE}, 0, 0, 0.0f, 0.0f, 0.45f, 1, 0},
        {"stick up and left", {}, -8000, 8000, 0.0f, -1.0f, 0.6f, 0, 0},
        {"stick inside the dead zone", {}, -7999, 7999, 0.0f, 0.0f, 0.45f, 0, 0},
        {"stick down and right", {}, 9000, -9000, 3.0f, 1.0f, 0.4f, 0, 1},
    };
    for (const Case& c : cases) {
        ReleaseAll();
        for (int key : c.keys) Press(key);
        // Written in every case, so a key case has the stick at rest and not at the previous
        // case's position.
        g_directInput.m_pads[0].current.pad.thumbLX = c.stickX;
        g_directInput.m_pads[0].current.pad.thumbLY = c.stickY;
        // Speed, steering, brake and the reverse flag are reset per case, since
        // DriveControlledRobot changes the robot in place.
        RobotReverse = 0;
        Robot().m_fSpeed = c.speed;
        Robot().m_fSteering = 0.5f;
        Robot().m_bHandBrake = 0;
        DriveControlledRobot(&g_engine);
        EXPECT_FLOAT_EQ(Robot().m_fThrottle, c.throttle) << c.name;
        EXPECT_NEAR(Robot().m_fSteering, c.steering, 1e-6f) << c.name;
        EXPECT_EQ(Robot().m_bHandBrake, c.handBrake) << c.name;
        EXPECT_EQ(RobotReverse, c.reverse) << c.name;
    }
}

TEST_F(PlayerControlsTest, PausedOrDeadRobotStopsButSteeringStaysLimited) {
    // The first round pauses the game with a live robot, the second runs it with a dead one, so
    // each cause is tested alone.
    for (int dead = 0; dead < 2; ++dead) {
        g_engine.m_paused = dead ? 0 : 1;
        Robot().m_bInUse = dead ? 0 : 1;
        // Throttle and handbrake start active, so the zeros expected below prove that they were
        // cleared and not merely left alone.
        Robot().m_fThrottle = -1.0f;
        Robot().m_bHandBrake = 1;
        Robot().m_fSteering = 3.0f;
        Press(input::KEY_A);
        DriveControlledRobot(&g_engine);
        EXPECT_FLOAT_EQ(Robot().m_fThrottle, 0.0f);
        EXPECT_EQ(Robot().m_bHandBrake, 0);
        // The 3.0 set above is cut to the upper limit of 1.0, so the limit applies even when
        // driving is blocked.
        EXPECT_FLOAT_EQ(Robot().m_fSteering, 1.0f);
    }
}

TEST_F(PlayerControlsTest, SteeringNeverLeavesItsRange) {
    // One plain step of 0.1 from 0.95 would already make 1.05, so the upper limit has to act here.
    Robot().m_fSteering = 0.95f;
    Press(input::KEY_A);
    g_engine.m_frameFactor = 3.0;
    DriveControlledRobot(&g_engine);
    EXPECT_FLOAT_EQ(Robot().m_fSteering, 1.0f);
    ReleaseAll();
    Press(input::KEY_D);
    // The way from 1.0 to -1.0 is 2.0. Ten plain steps of 0.1 would end at 0.0, but at a frame
    // factor of 3 the steps are larger, pass the lower limit and are held there.
    for (int i = 0; i < 10; ++i) DriveControlledRobot(&g_engine);
    EXPECT_FLOAT_EQ(Robot().m_fSteering, -1.0f);
}

TEST_F(PlayerControlsTest, LightsToggleAtMostFourTimesASecond) {
    // L stays down through the whole test, so the later change comes from the elapsed time and not
    // from a new press.
    Press(input::KEY_L);
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(Robot().m_bLightOn, 1);
    clock.Advance(100.0);
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(Robot().m_bLightOn, 1);
    // Together with the first 100 ms this makes 260 ms since the toggle, just past a quarter of a
    // second.
    clock.Advance(160.0);
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(Robot().m_bLightOn, 0);
}

TEST_F(PlayerControlsTest, BracketsSwitchRobotsWithinTheCount) {
    struct Case {
        int key;
        int32_t from, to;
    };
    // Three robots give the indexes 0 to 2. At either end the key leaves the index where it is; it
    // doesn't wrap round.
    for (const Case& c : {Case{input::KEY_RBRACKET, 1, 2}, Case{input::KEY_RBRACKET, 2, 2},
                          Case{input::KEY_LBRACKET, 1, 0}, Case{input::KEY_LBRACKET, 0, 0}}) {
        ReleaseAll();
        Press(c.key);
        PlayerRobotIndex = c.from;
        DriveControlledRobot(&g_engine);
        EXPECT_EQ(PlayerRobotIndex, c.to) << c.key << " from " << c.from;
    }
}

TEST_F(PlayerControlsTest, AHeldBracketSwitchesAgainOnlyAfterTheWaitWithoutHoldingTheFrame) {
    ReleaseAll();
    // A frame without keys comes first, so the bracket below counts as a fresh press and not as
    // one still held from before.
    DriveControlledRobot(&g_engine);
    PlayerRobotIndex = 0;
    Press(input::KEY_RBRACKET);
    const double before = GetEngineTime(&g_engineCore);
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(PlayerRobotIndex, 1) << "a press switches at once";
    clock.Advance(30.0);
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(PlayerRobotIndex, 1) << "held for less than the wait";
    // 30 + 31 makes 61 ms since the press, enough for the second switch.
    clock.Advance(31.0);
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(PlayerRobotIndex, 2) << "held for the wait";
    // Engine time moved only by the 61 ms that the test added, so the wait is measured across
    // frames and not spent inside the call.
    EXPECT_NEAR(GetEngineTime(&g_engineCore) - before, 61.0, 0.01) << "the frames were not held up";
}

TEST_F(PlayerControlsTest, DiagnosticLinePrintsTheRobotAndSteering) {
    g_engine.m_logging = 1;
    // The line is looked for in the console, so logging is on and the log file is off.
    ConsoleVariables[GV_USE_LOGFILE].value = 0;
    ConsoleVariables[GV_DIAG_CONTROLS].value = 1;
    Robot().m_fSteering = 0.25f;
    DriveControlledRobot(&g_engine);
    std::vector<std::string> lines = ConsoleLines();
    ASSERT_FALSE(lines.empty());
    // Robot index 1, then the steering after this frame's easing: 0.25 x 0.9 = 0.225.
    EXPECT_EQ(lines.back(), "controls 1 0.225000");
}

TEST_F(PlayerControlsTest, GunViewKeyNarrowsTheViewOnlyForALiveRobot) {
    Press(input::KEY_E);
    g_zoom = 0;
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(g_zoom, 1);
    // Set back to 0 by hand, or the 1 from the live robot would hide whether the dead one changed
    // it.
    g_zoom = 0;
    Robot().m_bInUse = 0;
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(g_zoom, 0);
}

// The controlled robot's keys reach its physics vehicle: S at low speed pushes it
// back against its facing, W drives it forward, and the reverse flag lasts only
// while S is held.
TEST_F(PlayerControlsTest, DrivingKeysReachThePhysicsVehicle) {
    PhysicsRobotCount = 0;
    CHavok::Initialize();
    CHavok::ResetWorld();
    // The physics world may be changed only between MarkForWrite and UnmarkForWrite, so the
    // vehicle is added inside the pair.
    CHavok::World()->MarkForWrite();
    CHavok::AddVehicle(PlayerRobotIndex, nullptr, 0);
    CHavok::World()->UnmarkForWrite();
    ASSERT_TRUE(CHavok::HasVehicle(PlayerRobotIndex));
    phys::Body* chassis = VehicleSlot[PlayerRobotIndex]->Chassis();
    // Sixty steps pass before measuring, so the chassis isn't read in the state it had when it was
    // just added.
    for (int i = 0; i < 60; ++i) CHavok::Step();
    // Facing straight along z, the reverse push must show up as a negative change in z and none in
    // x.
    Robot().m_vForward = Vec3{0.0f, 0.0f, 1.0f};
    const phys::Vec3 before = chassis->LinearVelocity();
    Press(input::KEY_S);
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(RobotReverse, 1);
    const float mass = chassis->Mass();
    // A hovercraft is also pushed by its own throttle, 350 against the facing.
    const float push = ROBOT_REVERSE_PUSH + (Robot().m_Parts[ROBOT_SLOT_CHASSIS].m_iModel == 7 ? 350.0f : 0.0f);
    // The push is an impulse, so the velocity changes by push / mass. No Step runs between the two
    // readings, so gravity and ground contact add nothing to the difference.
    EXPECT_NEAR(chassis->LinearVelocity().z - before.z, -push / mass, 1e-4f);
    EXPECT_NEAR(chassis->LinearVelocity().x - before.x, 0.0f, 1e-4f);
    ReleaseAll();
    Press(input::KEY_W);
    const phys::Vec3 start = chassis->Position();
    // The keys are handled before every physics step, as the drive input has to be applied again
    // each frame.
    for (int i = 0; i < 120; ++i) {
        DriveControlledRobot(&g_engine);
        CHavok::Step();
    }
    // The flag was 1 after S, so this shows that driving without S clears it.
    EXPECT_EQ(RobotReverse, 0);
    const phys::Vec3 end = chassis->Position();
    // Only the horizontal distance counts, so a bounce or a drop can't pass for driving.
    EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 5.0f);
    CHavok::Shutdown();
    // The count was set to 0 for this test alone, so it goes to -1 again for those that run
    // without physics.
    PhysicsRobotCount = -1;
}

namespace {

struct Shot {
    // As the tests below count them, kind 0 is a bullet of the gun and kind 4 a flare.
    int32_t kind, shooter;
    float dx, dy, dz;
};
// Global because the function that records the shots captures nothing and so can't reach a member
// of the fixture.
std::vector<Shot> g_playerShots;
// Milliseconds, starting far above zero so that a last-shot time of 0 lies long past every waiting
// time.
double g_testNow = 100000.0;

// The controlled robot with a machine gun on flat ground, its shots recorded and
// the world's clock under the test's hand.
class PlayerWeaponsTest : public PlayerControlsTest {
protected:
    void SetUp() override {
        PlayerControlsTest::SetUp();
        // The weapon outputs and the world's clock are global hooks, kept here so that TearDown
        // can put them back.
        savedOutput = RobotWeaponOutput;
        savedNow = g_worldHost.now;
        g_playerShots.clear();
        g_testNow = 100000.0;
        g_worldHost.now = [] { return g_testNow; };
        RobotWeaponOutput = RobotWeaponOutputs{[](CGameWorld*, float, float, float, float dx, float dy, float dz, float,
                                                  int32_t kind, int32_t, int32_t shooter) {
                                                   g_playerShots.push_back({kind, shooter, dx, dy, dz});
                                               },
                                               [](const char*, float, float, float) {}};
        CRobot& robot = Robot();
        robot.m_iIndex = PlayerRobotIndex;
        robot.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel = 3;
        robot.m_Parts[ROBOT_SLOT_WEAPON].m_iModel = MACHINE_GUN_MODEL;
        robot.m_iFlares = 10;
        // Full armor and energy make the robot undamaged, which the smoke test uses as its
        // starting point.
        robot.m_fArmor = robot.m_fEnergy = 100.0f;
        std::memset(&g_directInput.m_mouse, 0, sizeof(g_directInput.m_mouse));
        ChasePitch = 0.0f;
        ChaseYaw = 0.0f;
    }
    // Without this, later tests would go on recording shots here and reading the frozen test
    // clock.
    void TearDown() override {
        RobotWeaponOutput = savedOutput;
        g_worldHost.now = savedNow;
        std::memset(&g_directInput.m_mouse, 0, sizeof(g_directInput.m_mouse));
        PlayerControlsTest::TearDown();
    }
    static void Button(int button, bool down) { g_directInput.m_mouse.buttons[button] = down ? 0x80 : 0; }
    static int Count(int32_t kind) {
        int n = 0;
        for (const Shot& s : g_playerShots) n += s.kind == kind ? 1 : 0;
        return n;
    }

    RobotWeaponOutputs savedOutput{};
    double (*savedNow)() = nullptr;
};

}  // namespace

// The left button or the right trigger pulled to 80 fires the gun in slot 1 and
// sends up a flare when one may go; nothing fires for a paused game or a dead robot.
TEST_F(PlayerWeaponsTest, FireControlShootsTheGunAndSendsUpFlares) {
    struct Case {
        const char* name;
        bool button;
        // The threshold is inclusive: 80 fires and 79 doesn't.
        uint8_t trigger;
        uint8_t paused, alive;
        int bullets, flares;
    };
    const Case cases[] = {
        {"left button", true, 0, 0, 1, 1, 1},     {"trigger at 80", false, 80, 0, 1, 1, 1},
        {"trigger at 79", false, 79, 0, 1, 0, 0}, {"nothing held", false, 0, 0, 1, 0, 0},
        {"paused", true, 0, 1, 1, 0, 0},          {"dead robot", true, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_playerShots.clear();
        // The clock stands still during these cases, so both times go back to 0; otherwise a shot
        // in one case would hold up the next.
        Robot().m_fLastFire = Robot().m_fLastFlare = 0.0;
        Robot().m_bInUse = c.alive;
        g_engine.m_paused = c.paused;
        Button(MOUSE_FIRE, c.button);
        g_directInput.m_pads[0].current.pad.rightTrigger = c.trigger;
        DriveControlledRobot(&g_engine);
        EXPECT_EQ(Count(0), c.bullets) << c.name;
        EXPECT_EQ(Count(4), c.flares) << c.name;
        for (const Shot& s : g_playerShots) EXPECT_EQ(s.shooter, PlayerRobotIndex) << c.name;
    }
    // Held down for 3 s, the gun keeps its own rate and flares wait their 2.5 s.
    g_playerShots.clear();
    Robot().m_fLastFire = Robot().m_fLastFlare = 0.0;
    Robot().m_iFlares = 10;
    g_engine.m_paused = 0;
    Robot().m_bInUse = 1;
    g_directInput.m_pads[0].current.pad.rightTrigger = 0;
    Button(MOUSE_FIRE, true);
    // Thirty frames of 100 ms make 3 s. The gun fires in each of them; the first flare goes up at
    // once and a second after 2.5 s, and a third would need 5 s.
    for (int frame = 0; frame < 30; ++frame) {
        g_testNow += 100.0;
        DriveControlledRobot(&g_engine);
    }
    EXPECT_EQ(Count(0), 30);
    EXPECT_EQ(Count(4), 2);
    // Each flare takes one from the stock, so the count falls by the two sent up.
    EXPECT_EQ(Robot().m_iFlares, 10 - 2);
}

// The first angle set follows the view; the gun's follows it while the right
// button or E is held; the middle button holds both where they are.
TEST_F(PlayerWeaponsTest, WeaponsTurnWithTheView) {
    struct Case {
        const char* name;
        bool right, middle;
        int key;
        // Whether slot 0 and slot 1 are expected to take the view's angles in this case.
        bool first, second;
    };
    const Case cases[] = {
        {"view only", false, false, -1, true, false},       {"right button", true, false, -1, true, true},
        {"E", false, false, input::KEY_E, true, true},      {"middle button", false, true, -1, false, false},
        {"middle and right", true, true, -1, false, false},
    };
    const float radiansPerDegree = 3.14159265f / 180.0f;
    for (const Case& c : cases) {
        ReleaseAll();
        if (c.key >= 0) Press(c.key);
        Button(MOUSE_GUN_VIEW, c.right);
        Button(MOUSE_HOLD_AIM, c.middle);
        CRobot& robot = Robot();
        robot.m_vRotation = Vec3{4.0f, 120.0f, 0.0f};
        // 7 marks a slot that wasn't touched; none of the angles expected from the view equals it.
        for (RobotPartSlot& part : robot.m_Parts) part.m_fPitch = part.m_fYaw = part.m_fRoll = 7.0f;
        ChasePitch = 20.0f * radiansPerDegree;
        ChaseYaw = 30.0f * radiansPerDegree;
        DriveControlledRobot(&g_engine);
        const bool follows[2] = {c.first, c.second};
        for (int slot = 0; slot < 2; ++slot) {
            const RobotPartSlot& part = robot.m_Parts[slot];
            // The view's pitch of 20 degrees contributes 10, and the robot's own pitch of 4 is
            // added: 14.
            EXPECT_NEAR(part.m_fPitch, follows[slot] ? 10.0f + 4.0f : 7.0f, 1e-3f) << c.name << " slot " << slot;
            // Yaw is the robot's heading less the view's: 120 - 30 = 90.
            EXPECT_NEAR(part.m_fYaw, follows[slot] ? 120.0f - 30.0f : 7.0f, 1e-3f) << c.name << " slot " << slot;
            EXPECT_NEAR(part.m_fRoll, follows[slot] ? 0.0f : 7.0f, 1e-6f) << c.name << " slot " << slot;
        }
    }
}

// With the gun turned by the view, a shot flies the way the camera looks.
TEST_F(PlayerWeaponsTest, AShotFliesWhereTheGunViewLooks) {
    // The robot is turned by 75 degrees, so the shot matches the camera only if the robot's own
    // heading cancels out.
    Robot().m_vRotation = Vec3{0.0f, 75.0f, 0.0f};
    for (float yawDegrees : {0.0f, 60.0f, 135.0f, -100.0f}) {
        g_playerShots.clear();
        // The test clock doesn't move between angles, so the gun would still be waiting after the
        // previous shot.
        Robot().m_fLastFire = 0.0;
        ChaseYaw = yawDegrees * 3.14159265f / 180.0f;
        Button(MOUSE_GUN_VIEW, true);
        // Aim first, fire on the next frame: the gun has then taken the view's angles before the
        // shot, whatever the order of turning and firing within one frame.
        Button(MOUSE_FIRE, false);
        DriveControlledRobot(&g_engine);  // the gun turns
        Button(MOUSE_FIRE, true);
        DriveControlledRobot(&g_engine);
        ASSERT_EQ(Count(0), 1) << yawDegrees;
        // The chase camera sits at -(cos, sin) x 2d from its look-at point in the
        // stored, negated coordinates: in the world it looks along -(cos, sin).
        const Shot& s = g_playerShots[0];
        // Only the horizontal part is compared; dividing by its length leaves a unit direction, so
        // shot speed and pitch don't matter.
        const float length = std::hypot(s.dx, s.dz);
        // At a yaw of 60 degrees the expected direction is about (-0.5, -0.87); the tolerance of
        // 0.06 allows roughly 3 degrees.
        EXPECT_NEAR(s.dx / length, -std::cos(ChaseYaw), 0.06f) << yawDegrees;
        EXPECT_NEAR(s.dz / length, -std::sin(ChaseYaw), 0.06f) << yawDegrees;
    }
}

// F sends up a puff of smoke from a damaged robot, at most every 2.5 s.
TEST_F(PlayerWeaponsTest, SmokeKeyPuffsOnlyFromADamagedRobot) {
    const uint8_t logging = g_engineCore.m_logging;
    g_engineCore.m_logging = 1;
    // With the pool emptied, its write index counts only the particles made by this test.
    ResetParticles();
    Press(input::KEY_F);
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(g_particlePool.write, 0) << "an undamaged robot gives off no smoke";
    // 60 of the 100 set up is low enough to count as damaged.
    Robot().m_fEnergy = 60.0f;
    DriveControlledRobot(&g_engine);
    // The particles in one puff are measured rather than assumed, so a second puff can be checked
    // as twice this number.
    const int32_t puff = g_particlePool.write;
    EXPECT_GT(puff, 0);
    EXPECT_EQ(g_particlePool.particles[0].kind, PARTICLE_KIND_SMOKE);
    // One millisecond short of the interval gives nothing, and the last one brings the next puff,
    // so the limit is inclusive.
    g_testNow += ROBOT_SMOKE_INTERVAL_MS - 1.0;
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(g_particlePool.write, puff);
    g_testNow += 1.0;
    DriveControlledRobot(&g_engine);
    EXPECT_EQ(g_particlePool.write, 2 * puff);
    // The pool and the logging flag outlive the test, so both are put back.
    ResetParticles();
    g_engineCore.m_logging = logging;
}
