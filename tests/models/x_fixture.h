// A three-bone character in the text ".x" form: Root, Bip01 10 units up and
// Bip01_Spine1 5 further, a four-vertex mesh skinned to all three (vertex 1
// shared by Root and Bip01), and two animation sets at 100 ticks a second:
// "Bend" turns the spine 90 degrees about z over one second and holds Bip01
// at 10, "Lift" raises Bip01 from 10 to 20 over two.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/timer.h"
#include "models/anim_instance.h"
#include "models/animated_actor.h"
#include "models/multi_anim.h"
#include "models/skinned_draw.h"
#include "models/x_file.h"
#include "platform/os/clock.h"
#include "platform/os/virtual_clock.h"

inline const char* const kThreeBoneFrames = R"(xof 0303txt 0032
template Frame {
 <3D82AB46-62DA-11cf-AB39-0020AF71E433>
 [...]
}
// frames and the body
AnimTicksPerSecond { 100; }
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Frame Bip01 {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,10,0,1;; }
    Frame Bip01_Spine1 {
      FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;; }
    }
  }
  Mesh Body {
    4;
    0;0;0;, 1;0;0;, 0;10;0;, 1;15;0;;
    2;
    3;0,1,2;, 3;1,3,2;;
    MeshMaterialList { 1; 2; 0,0;; Material { 1.0;0.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
    XSkinMeshHeader { 2; 2; 3; }
    SkinWeights { "Root"; 2; 0,1; 1.0,0.25; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    SkinWeights { "Bip01"; 2; 1,2; 0.75,1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-10,0,1;; }
    SkinWeights { "Bip01_Spine1"; 1; 3; 1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-15,0,1;; }
  }
}
)";

inline const char* const kThreeBoneSets = R"(
AnimationSet Bend {
  Animation { {Bip01_Spine1}
    AnimationKey { 0; 2; 0;4;1,0,0,0;;, 100;4;0.70710678,0,0,0.70710678;;; }
    AnimationKey { 2; 2; 0;3;0,5,0;;, 100;3;0,5,0;;; }
  }
  Animation { {Bip01}
    AnimationKey { 2; 2; 0;3;0,10,0;;, 100;3;0,10,0;;; }
  }
}
AnimationSet Lift {
  Animation { {Bip01}
    AnimationKey { 2; 2; 0;3;0,10,0;;, 200;3;0,20,0;;; }
  }
}
)";

inline std::string ThreeBoneText() { return std::string(kThreeBoneFrames) + kThreeBoneSets; }

// A character model set up from text; the console is on and the engine timer
// runs on a virtual clock.
class CharacterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        os::SetClock(&clock);
        timer = new Win32Timer();
        g_engineCore.m_pTimer = timer;
        g_engineCore.m_logging = 1;
    }
    void TearDown() override {
        ResetAnimatedActors();
        ReleaseCharacterDrawing();
        for (CMultiAnim& model : CharacterModels) {
            model.Cleanup();
            for (AnimationCacheBlock& block : model.m_cache) block = AnimationCacheBlock{};
        }
        g_processedActor = nullptr;
        g_engineCore.m_pTimer = nullptr;
        delete timer;
        os::SetClock(nullptr);
    }

    static XFileData Parse(const std::string& text) {
        XFileData data;
        char reason[256];
        EXPECT_EQ(ParseXFile(text.data(), text.size(), &data, reason, sizeof reason), 0) << reason;
        return data;
    }
    static int32_t Load(int slot, const std::string& text) {
        return CharacterModels[slot].SetupFromData(Parse(text), slot, 0);
    }
    static bool ConsoleHas(const std::string& text) {
        for (int i = 0; i < CONSOLE_LINE_COUNT; ++i)
            if (std::string(g_engineCore.m_console.m_lines[i]).find(text) != std::string::npos) return true;
        return false;
    }
    static int32_t Frame(int slot, const char* name) {
        const auto& frames = CharacterModels[slot].m_frames;
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].name == name) return static_cast<int32_t>(i);
        return -1;
    }

    os::VirtualClock clock;
    Win32Timer* timer = nullptr;
};

inline void ExpectMatrixNear(const gfx::Matrix& a, const gfx::Matrix& b, float tolerance = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}
