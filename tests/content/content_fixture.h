// A private temporary folder for the content tests, with a recording device as
// the engine's device for those that make textures, and little-endian field reads.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/graphics_device.h"
#include "platform/gfx/recording_device.h"
#include "support/recording_device.h"
#include "support/temp_dir.h"

class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("content"));
        dir = temp.Path();
    }
    static std::vector<uint8_t> ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TempDir temp;
    std::string dir;
};

// The game's texture creation needs the engine's device.
class DeviceFixture : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        ASSERT_TRUE(recording.Create(800, 600));
        device = recording.device;
    }
    void TearDown() override {
        recording.Release();
        device = nullptr;
        ContentFixture::TearDown();
    }
    RecordingEngineDevice recording;
    gfx::Device* device = nullptr;
};

template <typename T>
T Peek(const std::vector<uint8_t>& bytes, size_t offset) {
    T value{};
    EXPECT_LE(offset + sizeof(T), bytes.size());
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
