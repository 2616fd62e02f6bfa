// Shared set-up of the terrain tests: a private temporary folder that is also the
// working directory (the terrain tools write their pictures there), and writers
// for height grids and raw grid files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "city/height_grid.h"
#include "game/game_engine.h"
#include "support/temp_dir.h"

class TerrainFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("terrain"));
        dir = temp.Path();
        oldDir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::memset(g_engine.m_heightGrid.heights, 0, sizeof g_engine.m_heightGrid.heights);
    }

    void TearDown() override { std::filesystem::current_path(oldDir); }

    static void Fill(uint8_t height) {
        std::memset(g_engine.m_heightGrid.heights, height, sizeof g_engine.m_heightGrid.heights);
    }

    static uint8_t& Height(int i, int j) { return g_engine.m_heightGrid.heights[i * HEIGHT_GRID_SIZE + j]; }

    // World x or z of grid index i.
    static float World(int i) { return HEIGHT_GRID_SPACING * float(i) + HEIGHT_GRID_ORIGIN; }

    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string path = dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // RGB of pixel (row, column) of a 512 x 512 24-bit BMP, stored bottom-up.
    static uint32_t BmpPixel(const std::vector<uint8_t>& bmp, int row, int column) {
        size_t offset = 54 + (size_t(511 - row) * 512 + column) * 3;
        return uint32_t(bmp[offset]) | uint32_t(bmp[offset + 1]) << 8 | uint32_t(bmp[offset + 2]) << 16;
    }

    TempDir temp;
    std::string dir;
    std::filesystem::path oldDir;
};
