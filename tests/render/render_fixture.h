// Shared set-up of the drawing tests: a recording device as the engine's
// device, a private game folder as the working directory, a virtual clock
// behind the engine timer, and small TGA files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "platform/gfx/sprite.h"
#include "platform/os/clock.h"
#include "platform/os/virtual_clock.h"
#include "render/render_groups.h"
#include "support/temp_dir.h"

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("render"));
        dir = temp.Path();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        previousDir = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        os::SetClock(&clock);
        g_engine.m_pTimer = new Win32Timer();
        ResetConsoleVariables();
        g_engine.m_console.Reset();
        g_engine.m_logging = 1;
        ConsoleVariables[GV_USE_LOGFILE].value = 0;

        // A device that may be missing on this machine skips the test; the recording one fails it.
        if (!MakeDevice()) {
            device = nullptr;
            if (!HasFailure()) GTEST_SKIP() << "no device of this kind here";
            return;
        }
        g_direct3d.m_device = device;
        g_sprite = new gfx::Sprite(device);
    }

    // The engine's device: a recording one of 800 x 600 unless a test asks for another.
    virtual bool MakeDevice() {
        gfx::ResetRecordingSettings();
        driver = gfx::CreateRecordingDriver();
        gfx::PresentParams p{};
        p.backBufferWidth = 800;
        p.backBufferHeight = 600;
        int made = driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &p, &device);
        EXPECT_EQ(made, gfx::kOk);
        return made == gfx::kOk;
    }

    void TearDown() override {
        ReleaseTerrainChunkTextures(&g_engineCore);
        ReleaseVertexDeclarations();
        delete g_sprite;
        g_sprite = nullptr;
        g_direct3d.m_device = nullptr;
        if (device) device->Release();
        if (driver) driver->Release();
        g_engine.m_logging = 0;
        delete g_engine.m_pTimer;
        g_engine.m_pTimer = nullptr;
        os::SetClock(nullptr);
        (void)chdir(previousDir.c_str());
    }

    gfx::RecordingDevice* Rec() { return static_cast<gfx::RecordingDevice*>(device); }

    // Runs f and returns what it logged.
    template <class F>
    std::string Logged(F f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    // An effect named "scene" with one technique "T" whose one pass draws white:
    // enough for drawing code that only sets values and runs passes.
    gfx::Effect* CreatePlainSceneEffect() {
        static const char text[] =
            "technique T\n  pass P\n    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); }\n    >>>\n"
            "    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n  end\nend\n";
        gfx::Effect* made = nullptr;
        char* errors = nullptr;
        EXPECT_EQ(device->CreateEffect(text, sizeof text - 1, "scene", &made, &errors), gfx::kOk);
        if (errors) gfx::FreeEffectErrors(errors);
        return made;
    }

    // The shipped scene effect and the sun's sphere, which the HDR surfaces are
    // made with, in the test's folder.
    void CopySceneEffectAndSun() {
        namespace fs = std::filesystem;
        fs::create_directories(fs::path(dir) / "data" / "shaders");
        fs::copy_file(fs::path(BX_SOURCE_DIR) / "data" / "shaders" / "HDRLighting.fx",
                      fs::path(dir) / "data" / "shaders" / "HDRLighting.fx");
        fs::create_directories(fs::path(dir) / "data" / "models");
        fs::copy_file(fs::path(BX_GAME_DIR) / "data" / "models" / "sphere0.x",
                      fs::path(dir) / "data" / "models" / "sphere0.x");
    }

    // An uncompressed 32-bit TGA of one colour (ARGB), stored top row first.
    void WriteTga(const std::string& relative, int width, int height, uint32_t argb) {
        std::filesystem::path path = std::filesystem::path(dir) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::vector<uint8_t> bytes(18, 0);
        bytes[2] = 2;
        bytes[12] = uint8_t(width);
        bytes[13] = uint8_t(width >> 8);
        bytes[14] = uint8_t(height);
        bytes[15] = uint8_t(height >> 8);
        bytes[16] = 32;
        bytes[17] = 0x28;  // 8 alpha bits, top-left origin
        for (int i = 0; i < width * height; i++) {
            bytes.push_back(uint8_t(argb));
            bytes.push_back(uint8_t(argb >> 8));
            bytes.push_back(uint8_t(argb >> 16));
            bytes.push_back(uint8_t(argb >> 24));
        }
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    TempDir temp;
    std::string dir, previousDir;
    os::VirtualClock clock;
    gfx::Driver* driver = nullptr;
    gfx::Device* device = nullptr;
};
