// A gang vehicle drawn through the OpenGL backend offscreen, facing the camera:
// at night its headlights glow where they stand and its lights throw light on
// the road; by day the lights are off and the same places stay unlit.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "engine/offscreen_match_fixture.h"
#include "render/vehicle_render.h"
#include "world/vehicle.h"
#include "world/vehicle_movement.h"
#include "world/vehicle_types.h"

namespace {

class VehicleOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        EmptyTheWorld();
        LookAcrossTheMiddle(-12.0f);
        ASSERT_EQ(DefineVehicle(nullptr,
                                "define_vehicle 0 Roadster (6.8 1.16 2.6) VH04_D1.tga VH04_Info.tga none "
                                "32 0 2.3 1.9 1.4 1 5300"),
                  1);
        ASSERT_GE(g_vehicleTypes[0].m_iSeatCount, 1);  // the generated model's joints were read
    }
    void TearDown() override {
        for (CVehicle& v : g_world.m_vehicles) ResetVehicle(&v);
        ReleaseVehicleTypes();
        OffscreenMatchFixture::TearDown();
    }

    // Frames at the given hour, the vehicle (when placed) kept up to date; the last picture.
    std::vector<uint32_t> DrawAt(int hour) {
        for (int frame = 0; frame < 3; ++frame) {
            g_world.m_clock.gameHour = hour;
            g_world.m_clock.gameMinute = 0;
            UpdateDayNight();
            UpdateDayNightColour();
            UpdateRenderGroups(&g_engineCore);
            clock.Advance(40.0);
            for (CVehicle& v : g_world.m_vehicles) {
                if (v.m_bInUse) UpdateVehicle(&v, 1);
            }
            FrameRender(&g_engine);
        }
        width = g_direct3d.m_backBufferWidth;
        height = g_direct3d.m_backBufferHeight;
        return ReadBackBuffer(g_direct3d.m_device, width, height);
    }

    // 25 units ahead, turned to face the camera.
    CVehicle* PlaceFacingTheCamera() {
        CVehicle* v = &g_world.m_vehicles[0];
        const Vec3 at = Ahead(25.0f, 0.0f, 0.0f);
        SpawnVehicle(v, 0, 0, at.x, at.y, at.z);
        v->m_vRotation[1] += VehicleHeadingToPoint(v, eye[0], eye[2]);
        UpdateVehicleMatrix(v);
        return v;
    }

    // Pixels within `r` of a point that are bright and warm, as headlight glow is.
    int Glowing(const std::vector<uint32_t>& picture, Point at, int r) const {
        int n = 0;
        for (int y = std::max(0, at.y - r); y < std::min(height, at.y + r); ++y)
            for (int x = std::max(0, at.x - r); x < std::min(width, at.x + r); ++x) {
                const uint32_t p = picture[size_t(y) * width + x];
                const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
                if (red > 170 && green > 160 && blue > 100) ++n;
            }
        return n;
    }

    // Where a light joint of the vehicle lands in the picture.
    Point LightPoint(const CVehicle& v, int light) const {
        const VehicleType& type = g_vehicleTypes[0];
        // The model is drawn with z mirrored and its wheels on the ground under the body.
        Vec4 p{type.m_vLights[light][0], type.m_vLights[light][1] - type.m_vSize[1] * 0.5f, -type.m_vLights[light][2],
               1.0f};
        TransformVector4(&v.m_mWorld, &p);
        return Project(Vec3{p.x, p.y, p.z});
    }

    void Save(const std::vector<uint32_t>& picture, const char* name) const {
        if (const char* dir = std::getenv("BX_TEST_SCREENSHOTS")) {
            const std::string path = std::string(dir) + "/" + name + ".ppm";
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fprintf(f, "P6 %d %d 255\n", width, height);
                for (uint32_t p : picture) {
                    const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
                    std::fwrite(rgb, 1, 3, f);
                }
                std::fclose(f);
            }
        }
    }
};

TEST_F(VehicleOffscreen, AtNightTheVehiclesLightsGlowAndByDayTheyAreOff) {
    const std::vector<uint32_t> empty = DrawAt(23);
    ASSERT_FALSE(HasFatalFailure());
    CVehicle* v = PlaceFacingTheCamera();
    const std::vector<uint32_t> night = DrawAt(23);
    ASSERT_EQ(VehicleLightsOn(), 1);
    EXPECT_GT(VehicleLightsDrawn(), 0);
    Save(night, "vehicle_night");
    const Point left = LightPoint(*v, 0), right = LightPoint(*v, 1);
    const Point body = Project(Vec3{v->m_vPosition[0], v->m_vPosition[1], v->m_vPosition[2]});
    EXPECT_GT(Changed(empty, night, body, 10), 20);  // the vehicle is drawn
    EXPECT_GT(Glowing(night, left, 4), 3);
    EXPECT_GT(Glowing(night, right, 4), 3);
    EXPECT_EQ(Glowing(empty, left, 4), 0);

    const std::vector<uint32_t> day = DrawAt(12);
    Save(day, "vehicle_day");
    EXPECT_EQ(VehicleLightsOn(), 0);
    EXPECT_EQ(VehicleLightsDrawn(), 0);
    EXPECT_LT(Glowing(day, left, 4), Glowing(night, left, 4));
    // Far from the vehicle the night picture is what it was without it.
    EXPECT_EQ(Changed(empty, night, Point{40, 40}, 30), 0);
}

}  // namespace
