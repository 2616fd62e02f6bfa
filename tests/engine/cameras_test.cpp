// Camera modes and their limits: free-camera speeds, grid cells, the spectator's
// box, the chase camera's floor and the view's pitch limit.
#include <cmath>
#include <cstring>

#include "base/console_variables.h"
#include "devices/input_device.h"
#include "engine_fixture.h"
#include "game/cameras.h"
#include "game/engine_startup.h"
#include "game/game_engine.h"
#include "platform/input/key_codes.h"
#include "ui/gui.h"
#include "world/game_world.h"

namespace {

// Drives the camera functions on the global engine state and compares the positions, angles and
// cells they leave there. Camera positions are stored negated, so a stored height of -10 means 10
// above the origin, and many checks flip the sign back. The fixture zeroes the camera and removes
// the terrain height hook before each test; the chase, shake and spectator globals are set by the
// tests that use them.
class CamerasTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::memset(g_engine.m_camPos, 0, sizeof(g_engine.m_camPos));
        std::memset(g_engine.m_camAngles, 0, sizeof(g_engine.m_camAngles));
        SetCameraTerrainHeight(nullptr);
    }
    // Removes a hook the test installed, so the next test doesn't inherit its terrain.
    void TearDown() override {
        SetCameraTerrainHeight(nullptr);
        EngineFixture::TearDown();
    }
};

// Level terrain at 120, above the 45.3 floor that holds without a hook, so a result of 120.3 can
// only come from the hook.
float Ground(float, float) { return 120.0f; }

}  // namespace

TEST_F(CamerasTest, StartUpsGroundHeightLiftsTheSpectatorOverTheTerrain) {
    // memset fills bytes, so a cell reads as 200 only while a height is one unsigned byte wide.
    std::memset(g_engine.m_heightGrid.heights, 200, sizeof(g_engine.m_heightGrid.heights));
    g_engine.m_camPos[1] = -10.0f;  // 10 above the origin, under the terrain
    KeepSpectatorInBounds(&g_engine);
    EXPECT_FLOAT_EQ(-g_engine.m_camPos[1], CAMERA_MIN_HEIGHT + CAMERA_GROUND_CLEARANCE) << "flat ground before";
    // Called between two identical KeepSpectatorInBounds calls, so the rise from the flat floor to
    // 200 plus the clearance is due to the installed hook alone.
    InstallGroundHeight();
    KeepSpectatorInBounds(&g_engine);
    EXPECT_FLOAT_EQ(g_engine.m_groundUnderCamera, 200.0f);
    EXPECT_FLOAT_EQ(-g_engine.m_camPos[1], 200.0f + CAMERA_GROUND_CLEARANCE);
}

TEST_F(CamerasTest, FreeCameraSpeedFactorPrefersXThenZThenShift) {
    struct Case {
        std::vector<int> held;
        float factor;
    };
    // Each pair holds a stronger key with a weaker one: Z with shift gives Z's 1.6, and X gives
    // 0.0889 against either.
    const std::vector<Case> cases = {
        {{}, FREE_CAMERA_DEFAULT_FACTOR},          {{input::KEY_LSHIFT}, 16.0f},
        {{input::KEY_Z, input::KEY_LSHIFT}, 1.6f}, {{input::KEY_X, input::KEY_LSHIFT}, 0.0889f},
        {{input::KEY_X, input::KEY_Z}, 0.0889f},
    };
    for (const Case& c : cases) {
        uint8_t keys[256] = {};
        for (int key : c.held) keys[key] = 0x80;
        EXPECT_FLOAT_EQ(FreeCameraSpeedFactor(keys), c.factor) << c.held.size();
    }
}

TEST_F(CamerasTest, FreeCameraFliesFasterHigherUp) {
    // Stored -600 is a height of 600, which adds 10 to the base speed of 0.15; times the default
    // factor that is about 2.32. At height 0 only the base is left, so the camera can still move.
    EXPECT_NEAR(FreeCameraTargetSpeed(-600.0f, FREE_CAMERA_DEFAULT_FACTOR), (10.0f + 0.15f) * 0.228571f, 1e-4);
    EXPECT_NEAR(FreeCameraTargetSpeed(0.0f, 1.0f), 0.15f, 1e-6);
}

TEST_F(CamerasTest, CameraCellCoversTheGridAndClampsAtItsEdges) {
    struct Case {
        float worldX;
        int32_t cell;
    };
    // Cells are 8 units wide with world 0 at cell 256: 8 / 8 + 256 = 257, and 2047 / 8 + 256 =
    // 511.875, cut to 511. Positions past the edge, such as 5000, take the edge cell instead of an
    // index outside the grid.
    const Case cases[] = {{2047.0f, 511}, {-2048.0f, 0}, {0.0f, 256}, {8.0f, 257}, {5000.0f, 511}, {-5000.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(CameraCell(-c.worldX), c.cell) << c.worldX;
}

TEST_F(CamerasTest, ChaseDistanceStaysWithinItsLimits) {
    EXPECT_FLOAT_EQ(ClampChaseDistance(1.0f), 2.5f);
    EXPECT_FLOAT_EQ(ClampChaseDistance(5.0f), 5.0f);
    EXPECT_FLOAT_EQ(ClampChaseDistance(900.0f), 150.0f);
}

TEST_F(CamerasTest, SpectatorStaysInsideItsBox) {
    struct Case {
        float pos[3];    // stored (negated)
        float world[3];  // expected world position
    };
    // No terrain hook is set here, so height 10 rises to the flat floor of 45.3 and 5000 drops to
    // 1000. In the last row x 3000 and z -3000 are pulled to 2048 and -2048, while height 100 is
    // within limits and stays.
    const Case cases[] = {
        {{0, -10, 0}, {0, 45.3f, 0}},
        {{0, -5000, 0}, {0, 1000, 0}},
        {{-3000, -100, 3000}, {2048, 100, -2048}},
    };
    for (const Case& c : cases) {
        std::memcpy(g_engine.m_camPos, c.pos, sizeof(c.pos));
        KeepSpectatorInBounds(&g_engine);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(-g_engine.m_camPos[i], c.world[i], 1e-3) << i;
    }
}

TEST_F(CamerasTest, ChaseCameraKeepsAboveGroundWithNoOtherLimit) {
    g_engine.m_camPos[1] = -10.0f;
    KeepChaseCameraAboveGround(&g_engine);
    EXPECT_NEAR(-g_engine.m_camPos[1], 45.3f, 1e-4);

    SetCameraTerrainHeight(Ground);
    g_engine.m_camPos[1] = -50.0f;
    KeepChaseCameraAboveGround(&g_engine);
    EXPECT_NEAR(-g_engine.m_camPos[1], 120.3f, 1e-4);

    // World x 9000 and height 5000 would both be clamped by the spectator's box; the chase
    // camera's check only pushes up from the ground, so they must come back unchanged.
    g_engine.m_camPos[0] = -9000.0f;
    g_engine.m_camPos[1] = -5000.0f;
    KeepChaseCameraAboveGround(&g_engine);
    EXPECT_FLOAT_EQ(g_engine.m_camPos[0], -9000.0f);
    EXPECT_FLOAT_EQ(g_engine.m_camPos[1], -5000.0f);
}

TEST_F(CamerasTest, ViewLimitsPitchAndTracksTheCell) {
    g_engine.m_camAngles[0] = 80.0f;
    // World x 2047 falls in the last cell, 511.
    g_engine.m_camPos[0] = -2047.0f;
    UpdateCameraView(&g_engine);
    EXPECT_FLOAT_EQ(g_engine.m_camAngles[0], 65.0f);
    EXPECT_EQ(g_engine.m_camCell[0], 511);
    EXPECT_EQ(g_engine.m_prevCamCell[0], 0);
    g_engine.m_camAngles[0] = -90.0f;
    UpdateCameraView(&g_engine);
    EXPECT_FLOAT_EQ(g_engine.m_camAngles[0], -65.0f);
    // The camera hasn't moved since the first update, yet the previous cell goes from 0 to 511:
    // each update first hands the old current cell on as the previous one.
    EXPECT_EQ(g_engine.m_prevCamCell[0], 511);
}

TEST_F(CamerasTest, FreeCameraKeysMoveAndResetTheCamera) {
    uint8_t keys[256] = {};
    g_engine.m_frameFactor = 1.0;
    FreeCameraSpeed = 10.0f;
    keys[input::KEY_W] = 0x80;
    UpdateFreeCameraKeys(&g_engine, keys);
    // Sums the absolute values, so the check holds whichever axis and sign W moves along.
    float moved = std::fabs(g_engine.m_camPos[0]) + std::fabs(g_engine.m_camPos[1]) + std::fabs(g_engine.m_camPos[2]);
    EXPECT_GT(moved, 0.0f);
    // W is released before R is pressed, so the zeros below test the reset without a movement in
    // the same call.
    keys[input::KEY_W] = 0;
    keys[input::KEY_R] = 0x80;
    UpdateFreeCameraKeys(&g_engine, keys);
    for (float c : g_engine.m_camPos) EXPECT_FLOAT_EQ(c, 0.0f);
}

TEST_F(CamerasTest, ChaseCameraSitsBehindTheRobotAndLooksAtIt) {
    CRobot robot{};
    robot.m_vPosition.x = 100.0f;
    robot.m_vPosition.y = 50.0f;
    robot.m_vPosition.z = 200.0f;
    robot.m_vForward.x = 1.0f;
    ChaseYaw = 0.0f;
    ChasePitch = 0.0f;
    // A shake of 1 shifts this placement by the full 1, from -112.35 to -111.35, and the call then
    // fades it to 0.9 for the next one.
    CameraShake[0] = 1.0f;
    PlaceChaseCamera(&g_engine, robot, 2.35f, 5.0f);
    // Look-at point (-102.35, -50, -200), then 2 x 5 back along the yaw, plus the shake.
    EXPECT_NEAR(g_engine.m_camPos[0], -111.35f, 1e-4f);
    EXPECT_NEAR(g_engine.m_camPos[1], -50.0f, 1e-4f);
    EXPECT_NEAR(g_engine.m_camPos[2], -200.0f, 1e-4f);
    EXPECT_NEAR(g_engine.m_camAngles[0], 0.0f, 1e-3f);
    EXPECT_NEAR(g_engine.m_camAngles[1], 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(CameraShake[0], 0.9f);

    ChasePitch = 0.5f;
    // Clears the 0.9 left by the first placement, which would otherwise shift the second.
    CameraShake[0] = 0.0f;
    PlaceChaseCamera(&g_engine, robot, 2.35f, 5.0f);
    // Raised pitch: the camera moves by sin(pitch) x 5 and looks down at the robot.
    EXPECT_NEAR(g_engine.m_camPos[1], -50.0f - std::sin(0.5f) * 5.0f, 1e-4f);
    // sin(0.5) x 5 is about 2.4, so the eye stands near height 52.4 while the robot's point is at
    // 50; a negative pitch angle therefore means looking down.
    EXPECT_LT(g_engine.m_camAngles[0], 0.0f);
}

// The view planes the visibility tests read face the way the picture looks: the
// robot the chase camera looks at is in front of them, a point as far behind
// the camera is not, from every side.
TEST_F(CamerasTest, ViewPlanesFaceTheWayTheChaseCameraLooks) {
    CRobot robot{};
    robot.m_vPosition = Vec3{100.0f, 50.0f, 200.0f};
    robot.m_vForward.x = 1.0f;
    // The shake is a global that other tests change, and a leftover would move the eye off the
    // line the points below are built on.
    CameraShake[0] = CameraShake[1] = CameraShake[2] = 0.0f;
    for (float yaw : {0.0f, 1.3f, 2.9f, -2.0f, -0.7f}) {
        for (float pitch : {0.0f, 0.5f}) {
            ChaseYaw = yaw;
            ChasePitch = pitch;
            PlaceChaseCamera(&g_engine, robot, 2.35f, 5.0f);
            UpdateCameraView(&g_engine);
            // Negated back to world coordinates, the space of the robot's position and of the view
            // planes.
            const float eye[3] = {-g_engine.m_camPos[0], -g_engine.m_camPos[1], -g_engine.m_camPos[2]};
            const float ahead[3] = {robot.m_vPosition.x, robot.m_vPosition.y, robot.m_vPosition.z};
            float behind[3];
            // Mirrors the robot's position through the eye. With yaw and pitch 0 the eye is at x
            // 112.35 and the robot at 100, so the point behind is at 2 x 112.35 - 100 = 124.7.
            for (int i = 0; i < 3; ++i) behind[i] = 2.0f * eye[i] - ahead[i];
            // Plane equation: positive in front, negative behind. The result is a distance in
            // units only for a normal of length 1, which the -5 check below relies on.
            auto side = [](const float* plane, const float* p) {
                return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
            };
            EXPECT_GT(side(g_engine.m_viewPlanes[0], ahead), 0.0f) << "yaw " << yaw << " pitch " << pitch;
            EXPECT_LT(side(g_engine.m_viewPlanes[0], behind), 0.0f) << "yaw " << yaw << " pitch " << pitch;
            // The second plane lies 5 units further along the view.
            EXPECT_NEAR(side(g_engine.m_viewPlanes[1], eye), -5.0f, 1e-3f);
            // And the picture agrees: the robot is in front in view space.
            const gfx::Matrix view = CameraViewMatrix(g_engine.m_camPos, g_engine.m_camAngles);
            EXPECT_GT(gfx::Vec3Transform(robot.m_vPosition, view).z, 0.0f);
        }
    }
}

TEST_F(CamerasTest, SpectatorZoomAndLookFollowThePad) {
    // The spectator mode, closed windows and hidden overlay are set by hand, and the mouse is
    // zeroed so that its movement can't add to the yaw and pitch expected from the pad.
    SpectatorMode = 1;
    CloseAllWindows(&g_engine.m_gui);
    g_engine.m_gui.m_spectatorOverlay = 0;
    g_engine.m_frameFactor = 1.0;
    std::memset(&g_directInput.m_mouse, 0, sizeof(g_directInput.m_mouse));
    struct Case {
        uint16_t buttons;
        int16_t stickX, stickY;
        float distance, yaw, pitch;
    };
    // Full stick deflection gives a ratio of 1, so the rate is 1 x -1.35 x 0.05 = -0.0675: stick
    // right turns the yaw by +0.0675 and stick up the pitch by -0.0675.
    const float rate = 32767.0f / 32767.0f * -1.35f * 0.05f;
    const Case cases[] = {
        {input::PAD_DPAD_DOWN, 0, 0, 10.2f, 0.0f, 0.0f},
        {input::PAD_DPAD_UP, 0, 0, 9.8f, 0.0f, 0.0f},
        {0, 4999, -4999, 10.0f, 0.0f, 0.0f},  // inside the dead zone
        {0, 32767, 32767, 10.0f, -rate, rate},
    };
    for (const Case& c : cases) {
        // UpdateControls changes these globals in place, so they are reset for each case;
        // otherwise the second case would start from 10.2 instead of 10.
        ChaseDistance = 10.0f;
        ChaseYaw = ChasePitch = 0.0f;
        g_directInput.m_pads[0].current.pad.buttons = c.buttons;
        g_directInput.m_pads[0].current.pad.thumbRX = c.stickX;
        g_directInput.m_pads[0].current.pad.thumbRY = c.stickY;
        UpdateControls(&g_engine);
        EXPECT_NEAR(ChaseDistance, c.distance, 1e-5f) << c.buttons << " " << c.stickX;
        EXPECT_NEAR(ChaseYaw, c.yaw, 1e-5f) << c.stickX;
        EXPECT_NEAR(ChasePitch, c.pitch, 1e-5f) << c.stickY;
    }
    // Neither this test's end nor the fixture's own TearDown code resets the mode, so it is put
    // back here for the tests that follow.
    SpectatorMode = 0;
}
