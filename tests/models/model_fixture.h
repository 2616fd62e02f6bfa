// Shared set-up of the model tests: a private temporary folder, a virtual clock
// that drives the models' timers, and helpers that write fixtures with the
// content generator's writers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"
#include "platform/os/clock.h"
#include "platform/os/virtual_clock.h"
#include "support/temp_dir.h"

// Gives each model test its own folder and a clock that moves only when the test advances it. A
// test builds a model, WriteModel turns it into a file in that folder, and the loader under test
// reads it by the returned path. A derived SetUp must call this one first, because dir is empty
// until then.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("models"));
        dir = temp.Path();
        // The global clock now points at a member of this object, so TearDown has to take it away
        // before the fixture is destroyed.
        os::SetClock(&clock);
    }
    void TearDown() override { os::SetClock(nullptr); }

    // A repeated name overwrites the earlier file, which lets loops reuse one. The stream closes
    // on return, so the bytes are on disk before a caller opens the path.
    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static std::vector<uint8_t> Bytes(const content::Ms3dModel& model) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(content::BuildMs3d(model, bytes));
        return bytes;
    }
    std::string WriteModel(const std::string& name, const content::Ms3dModel& model) {
        return WriteBytes(name, Bytes(model));
    }

    os::VirtualClock clock;
    TempDir temp;
    std::string dir;
};

// Little-endian field patching for hostile fixtures.
template <typename T>
void Poke(std::vector<uint8_t>& bytes, size_t offset, T value) {
    // A failed check leaves only Poke and the calling test runs on. The copy is bytewise because
    // offsets in the file need not be aligned.
    ASSERT_LE(offset + sizeof(T), bytes.size());
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

using content::MakeJoint;
using content::MakeKeyframe;

// Two groups (a box and a quad), two materials, one joint chain of three with keys.
inline content::Ms3dModel RichModel(int version) {
    content::Ms3dModel m;
    m.version = version;
    int red = content::AddMaterial(m, "Red", "red_paint.tga", 1, 0, 0);
    int blue = content::AddMaterial(m, "Blue", "data\\textures\\blue.tga", 0, 0, 1);
    m.materials[1].shininess = 12.5f;
    m.materials[1].ambient[3] = 0.25f;
    const float mn[3] = {-1, 0, -1}, mx[3] = {1, 2, 1};
    content::AddBox(m, "*body", red, mn, mx, 1);
    const float quad[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    content::AddQuad(m, "_hidden", blue, quad);
    m.groups[1].comment = "skip me";
    m.joints.push_back(MakeJoint("Root", "", 0, 0, 0));
    // The parent names differ in case from the joints they mean, so loading works only if parents
    // are matched without regard to case.
    m.joints.push_back(MakeJoint("Turret", "ROOT", 0, 1, 0));
    m.joints.push_back(MakeJoint("Barrel", "turret", 0, 0, 1));
    m.joints[1].rotationKeys = {MakeKeyframe(0, 0, 0, 0), MakeKeyframe(0.5f, 0, 1, 0)};
    m.joints[1].positionKeys = {MakeKeyframe(0, 0, 0, 0), MakeKeyframe(0.5f, 5, 5, 5)};
    m.framesPerSecond = 24;
    m.totalFrames = 30;
    m.comment = "model comment";
    m.joints[2].comment = "joint comment";
    return m;
}
