// The city tests that draw: the city fixture plus a recording device as the
// engine's device, the engine's render groups and vertex declarations, the
// city linked to them, and every tile model written by the content generator.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "city_fixture.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/tile_models.h"
#include "devices/graphics_device.h"
#include "models/render_group_contents.h"
#include "platform/gfx/recording_device.h"
#include "render/render_groups.h"
#include "render/tile_mesh_lookup.h"
#include "support/recording_device.h"

class CityDrawingFixture : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        ASSERT_TRUE(recording.Create(320, 240));
        device = recording.device;
        g_renderGroups = {};
        LinkCityToRenderGroups();
        CreateRenderGroups(&g_engineCore);
        CreateVertexDeclarations(&g_engineCore);
        WriteTileModels();
        ReleaseTileTypes();
        FillTileTypes();
        SetCitySize(8);
    }

    void TearDown() override {
        ReleaseTerrainChunkTextures(&g_engineCore);
        ReleaseVertexDeclarations();
        recording.Release();
        device = nullptr;
        CityFixture::TearDown();
    }

    // Every file the tile table names, as the game's content has them; ground
    // tiles carry the grass texture and water tiles the water texture, so that
    // they find their render groups.
    void WriteTileModels() {
        std::filesystem::create_directories(Path("data/models/tiles"));
        for (int row = 0; row < TILE_TYPE_DEFINED_ROWS; ++row) {
            const TileTypeDefinition& tile = TileTypeDefinitions[row];
            if (!tile.modelFile) continue;
            const std::string path = Path(std::string("data/models/tiles/") + tile.modelFile);
            if (Exists(path)) continue;
            const char* texture = tile.category == TILE_WATER    ? "water.tga"
                                  : tile.category == TILE_GROUND ? "Grass_Tile.tga"
                                                                 : "reference.bmp";
            const float height = tile.category == TILE_BUILDING ? 0.75f : 0.1f;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(content::BuildMs3d(content::BuildTileModel(tile.category, height, texture), bytes));
            WriteFile(path, std::string(bytes.begin(), bytes.end()));
        }
    }

    gfx::RecordingDevice* Rec() { return static_cast<gfx::RecordingDevice*>(device); }

    static RenderGroup& Group(int index) { return g_engine.m_renderGroups[index]; }

    static std::vector<RenderGroupVertex> Vertices(int index) { return RenderGroupContents(index); }

    // Replaces the city's streetlight list.
    static void SetStreetlights(const std::vector<CityPoint>& points) {
        delete[] g_city.streetlights.items;
        g_city.streetlights.items = new CityPoint[points.size() ? points.size() : 1];
        for (size_t i = 0; i < points.size(); ++i) g_city.streetlights.items[i] = points[i];
        g_city.streetlights.count = int32_t(points.size());
    }

    RecordingEngineDevice recording;
    gfx::Device* device = nullptr;
};
