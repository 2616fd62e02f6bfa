// Shared set-up of the city tests: a private folder that is also the working
// directory (game paths such as "data\cities" resolve inside it), the tile table
// filled as at start-up (the tile models are absent, so every row has an empty
// model), the terrain heights and render-group values the city links to, and
// a scripted random sequence.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "city/city.h"
#include "city/city_generator.h"
#include "city/city_links.h"
#include "city/map_file.h"
#include "city/tile_types.h"
#include "engine/engine_fixture.h"
#include "models/model.h"

class CityFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_NE(getcwd(oldDir, sizeof(oldDir)), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        logPath = StartFileLog();
        heights = std::make_unique<HeightGrid>();
        groupValues.assign(CITY_RENDER_GROUP_COUNT, 0);
        Values() = &groupValues;
        CityServices = {};
        CityServices.heights = heights.get();
        CityServices.getRenderGroupValue = [](int group) { return (*Values())[size_t(group)]; };
        CityServices.setRenderGroupValue = [](int group, int32_t value) { (*Values())[size_t(group)] = value; };
        FillTileTypes();
        CityRandom = std::rand;
        WaterLevelOffset = WATER_LEVEL_OFFSET_DEFAULT;
        SetCitySize(4);
    }

    void TearDown() override {
        ReleaseTileTypes();
        CityServices = {};
        CityRandom = std::rand;
        ASSERT_EQ(chdir(oldDir), 0);
        EngineFixture::TearDown();
    }

    // A new grid of the given size, every cell grass.
    static void SetCitySize(int32_t size) {
        CitySize = size;
        ResetCity(&g_city);
        std::snprintf(g_city.name, sizeof(g_city.name), "%s", CITY_DEFAULT_NAME);
    }

    // Takes the model away from a row, as for a row the fill never defined.
    static void Undefine(int row) {
        delete TileTypes[row].model;
        TileTypes[row].model = nullptr;
    }

    static const MapTile& Cell(int32_t x, int32_t y) { return *GetTile(&g_city, x, y); }

    // The grid as "type/rotation" texts, x outer and y inner.
    static std::vector<std::string> GridText() {
        std::vector<std::string> cells;
        for (int32_t x = 0; x < CitySize; ++x) {
            for (int32_t y = 0; y < CitySize; ++y) {
                cells.push_back(std::to_string(Cell(x, y).type) + "/" + std::to_string(int(Cell(x, y).rotation)));
            }
        }
        return cells;
    }

    // The height under tile (x, y) of the current grid.
    uint8_t& Height(int x, int y) { return heights->heights[TileHeightIndex(x, y)]; }

    // CityRandom gives these values in order; past their end it fails the test and
    // goes on with rand(), so no draw loop can spin on a fixed value.
    static void ScriptRandom(std::vector<int> values) {
        Script() = std::move(values);
        ScriptAt() = 0;
        CityRandom = [] {
            if (ScriptAt() >= Script().size()) {
                if (ScriptAt()++ == Script().size()) {
                    ADD_FAILURE() << "the random script ran out";
                }
                return std::rand();
            }
            return Script()[ScriptAt()++];
        };
    }
    static long ScriptLeft() { return long(Script().size()) - long(ScriptAt()); }

    std::unique_ptr<HeightGrid> heights;
    std::vector<int32_t> groupValues;
    std::string logPath;
    char oldDir[PATH_MAX] = {};

private:
    static std::vector<int32_t>*& Values() {
        static std::vector<int32_t>* values = nullptr;
        return values;
    }
    static std::vector<int>& Script() {
        static std::vector<int> values;
        return values;
    }
    static size_t& ScriptAt() {
        static size_t at = 0;
        return at;
    }
};
