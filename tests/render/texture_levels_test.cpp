// Group textures by level folder: path forming, companions, colour key and mip
// chains, and the swap to the smaller level.
#include <cstring>
#include <string>

#include "render/render_groups.h"
#include "render/texture_slot.h"
#include "render_fixture.h"

namespace {

// Reads the width of mip level 0. An empty slot gives 0, so a texture that failed to load shows up
// as a wrong width instead of a null dereference.
int Width(const CTextureSlot& slot) {
    gfx::Texture* t = slot.GetFlat();
    if (!t) return 0;
    gfx::SurfaceDesc desc{};
    t->GetLevelDesc(0, &desc);
    return desc.width;
}

}  // namespace

// A bare name gets the folder of the requested level, while a name already under the environment
// or gui folder comes back unchanged at the levels tried here.
TEST(TextureLevelPath, FormsLevelPathsAndKeepsOwnFolders) {
    struct Case {
        const char* name;
        int level;
        const char* path;
    } cases[] = {
        {"Grass_Tile.tga", 1, "data\\textures\\LOD1\\Grass_Tile.tga"},
        {"Grass_Tile.tga", 4, "data\\textures\\LOD4\\Grass_Tile.tga"},
        {"data\\textures\\environment\\sky.tga", 1, "data\\textures\\environment\\sky.tga"},
        {"data\\textures\\environment\\sky.tga", 4, "data\\textures\\environment\\sky.tga"},
        {"data\\textures\\gui\\panel.tga", 4, "data\\textures\\gui\\panel.tga"},
        // The folder test is case-sensitive.
        {"Environment.tga", 4, "data\\textures\\LOD4\\Environment.tga"},
    };
    for (const Case& c : cases) {
        char out[RENDER_GROUP_NAME_LENGTH];
        ASSERT_TRUE(FormLevelTexturePath(c.name, c.level, out, sizeof(out))) << c.name;
        EXPECT_STREQ(out, c.path) << c.name << " level " << c.level;
    }
    // With its folder prefix a 200-character name does not fit, so the call must fail. The buffer
    // starts uninitialised, so the length check holds only if a terminator is written on failure
    // too.
    std::string longName(200, 'a');
    char out[RENDER_GROUP_NAME_LENGTH];
    EXPECT_FALSE(FormLevelTexturePath(longName.c_str(), 1, out, sizeof(out)));
    EXPECT_LT(std::strlen(out), sizeof(out));
}

class TextureLevels : public RenderFixture {};

TEST_F(TextureLevels, ColourKeyClearsMagentaAndMipsAverage) {
    // 2 x 2: one magenta texel, three opaque white ones.
    const uint8_t pixels[16] = {255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    gfx::Texture* texture = nullptr;
    ASSERT_EQ(
        CreateTextureFromPixels(device, 2, 2, pixels, TEXTURE_FULL_MIP_CHAIN, TEXTURE_COLOUR_KEY_MAGENTA, &texture),
        TEXTURE_CREATED);
    // A full chain for 2 x 2 is two levels: 2 x 2 and 1 x 1.
    ASSERT_EQ(texture->GetLevelCount(), 2);
    gfx::LockedRect locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
    // The key clears all four channels, alpha included, so the whole texel reads as zero.
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[0], 0u);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[1], 0xFFFFFFFFu);
    texture->UnlockRect(0);
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
    // 765 / 4 is 191.25, cut to 191. Averaging before the key was applied would give 255 here, so
    // this also fixes the order of the two steps.
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[3], 191);  // alpha (0 + 3 x 255) / 4
    texture->UnlockRect(1);
    // The next create call writes to the same pointer, so this reference has to be released first.
    texture->Release();

    // With a key of 0 and one level, the same pixels keep their magenta texel and no smaller level
    // is built.
    ASSERT_EQ(CreateTextureFromPixels(device, 2, 2, pixels, 1, 0, &texture), TEXTURE_CREATED);
    EXPECT_EQ(texture->GetLevelCount(), 1);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[0], TEXTURE_COLOUR_KEY_MAGENTA);
    texture->UnlockRect(0);
    texture->Release();
}

// Covers two failures: a file that exists but cannot be decoded, and a file that is not there.
// Either way the slot must hold no texture afterwards.
TEST_F(TextureLevels, BrokenImageLeavesTheSlotEmpty) {
    std::filesystem::create_directories("data/textures/LOD1");
    FILE* f = std::fopen("data/textures/LOD1/broken.tga", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not an image", f);
    std::fclose(f);
    CTextureSlot slot;
    EXPECT_NE(slot.CreateFromFile("data/textures/LOD1/broken.tga", 1, 0), TEXTURE_CREATED);
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_NE(slot.CreateFromFile("data/textures/LOD1/missing.dds", 1, 0), TEXTURE_CREATED);
    EXPECT_EQ(slot.Get(), nullptr);
}

TEST_F(TextureLevels, GroupFindsItsCompanionsBesideTheTexture) {
    // The sizes tell the files apart later: 16 for a colour texture, 4 for a companion, 2 for the
    // default info texture. The suffix "_" marks the info companion and "_n" the normal one; water
    // gets neither.
    WriteTga("data/textures/LOD1/Grass_Tile.tga", 16, 16, 0xFF00FF00);
    WriteTga("data/textures/LOD1/Grass_Tile_.tga", 4, 4, 0xFF0000FF);
    WriteTga("data/textures/LOD1/Grass_Tile_n.tga", 4, 4, 0xFF8080FF);
    WriteTga("data/textures/LOD1/water.tga", 16, 16, 0xFF0000FF);
    WriteTga("data/textures/lod1/DefaultInfoTexture.tga", 2, 2, 0xFF000000);

    // Grass passes 1 as the last argument and ends up with a full mip chain; water passes 0 and
    // gets a single level. The returned values are indices into the engine's group array, handed
    // out from 0.
    int grass = CreateRenderGroup("Grass_Tile.tga", &g_engineCore, 300, 0, 1);
    int water = CreateRenderGroup("water.tga", &g_engineCore, 300, 0, 0);
    ASSERT_EQ(grass, 0);
    ASSERT_EQ(water, 1);
    RenderGroup& g = g_engine.m_renderGroups[grass];
    EXPECT_STREQ(g.texturePath, "data\\textures\\LOD1\\Grass_Tile.tga");
    EXPECT_STREQ(g.infoTexturePath, "data\\textures\\LOD1\\Grass_Tile_.tga");
    EXPECT_EQ(Width(g.infoTexture), 4);
    EXPECT_EQ(Width(g.normalTexture), 4);
    EXPECT_EQ(g.colourTexture.Get()->GetLevelCount(), 5);  // 16, 8, 4, 2, 1
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.loaded, 1);
    EXPECT_EQ(g.secondState, 1);

    RenderGroup& w = g_engine.m_renderGroups[water];
    EXPECT_EQ(w.colourTexture.Get()->GetLevelCount(), 1);
    EXPECT_EQ(Width(w.infoTexture), 2);  // the default info texture
    // A missing info companion falls back to the default, but a missing normal companion leaves
    // its slot empty.
    EXPECT_EQ(w.normalTexture.Get(), nullptr);
}

TEST_F(TextureLevels, UncachingSwapsLevelGroupsToTheSmallerLevel) {
    const char* names[] = {
        "reference.bmp",  "explosion1.bmp", "sprites.tga",         "particles.tga",   "enterbuildingtexture.tga",
        "Grass_Tile.tga", "water.tga",      "raingroundwater.tga", "burnedmetal.tga", "Env_grass.tga"};
    for (const char* name : names) {
        // The same name is 16 wide at level 1 and 8 wide at level 4, so the width shows which
        // folder a texture came from. The environment textures below exist in one folder only, at
        // 32.
        WriteTga(std::string("data/textures/LOD1/") + name, 16, 16, 0xFF808080);
        WriteTga(std::string("data/textures/LOD4/") + name, 8, 8, 0xFF808080);
    }
    for (const char* env :
         {"sky", "clouds", "lightning", "rainsheet", "clouds_scrolling_sky", "clouds_scrolling", "nightsky"})
        WriteTga(std::string("data/textures/environment/") + env + ".tga", 32, 32, 0xFF808080);

    // Eight groups or fewer: nothing changes.
    for (int i = 0; i < 8; i++) CreateRenderGroup("Grass_Tile.tga", &g_engineCore, 3, 1, 0);
    // With exactly eight groups the call must leave the textures alone, so the widths stay at 16.
    UncacheTextures(&g_engineCore);
    for (int i = 0; i < 8; i++) EXPECT_EQ(Width(g_engine.m_renderGroups[i].colourTexture), 16) << i;

    // The count equals the fixed number afterwards, so the eight groups made above are not added
    // on top of it.
    CreateRenderGroups(&g_engineCore);
    ASSERT_EQ(g_engine.m_renderGroupCount, RENDER_GROUP_FIXED_COUNT);
    UncacheTextures(&g_engineCore);
    // Sprites and sky keep level 1, and sky keeps its six mips (32, 16, 8, 4, 2, 1). Grass, water
    // and burned metal move to the 8-wide files with one mip. Lightning records level 4 but stays
    // 32 wide, because an environment path has no level folder. Distant grass also records level 4
    // and stays 16 wide.
    struct Row {
        int index;
        int width;
        uint8_t level;
        int levels;
    } rows[] = {
        {RENDER_GROUP_SPRITES, 16, 1, 1},       {RENDER_GROUP_SKY, 32, 1, 6},
        {RENDER_GROUP_GRASS, 8, 4, 1},          {RENDER_GROUP_WATER, 8, 4, 1},
        {RENDER_GROUP_LIGHTNING, 32, 4, 1},     {RENDER_GROUP_BURNED_METAL, 8, 4, 1},
        {RENDER_GROUP_DISTANT_GRASS, 16, 4, 1},
    };
    for (const Row& r : rows) {
        const RenderGroup& g = g_engine.m_renderGroups[r.index];
        EXPECT_EQ(Width(g.colourTexture), r.width) << r.index;
        EXPECT_EQ(g.level, r.level) << r.index;
        // Width accepts an empty slot, but the level count below dereferences the texture, so the
        // test has to stop here if there is none.
        ASSERT_NE(g.colourTexture.Get(), nullptr) << r.index;
        EXPECT_EQ(g.colourTexture.Get()->GetLevelCount(), r.levels) << r.index;
    }
    // The swap leaves both fields at 0, whereas the grass group in the companion test has 1 in
    // both right after creation.
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_GRASS].loaded, 0);
    EXPECT_EQ(g_engine.m_renderGroups[RENDER_GROUP_GRASS].secondState, 0);
}

// The second path has no file. Its slot stays empty, and the third texture still lands in its own
// slot, so one missing file neither stops the loading nor shifts the rest.
TEST_F(TextureLevels, TextureSetLoadsWhatExists) {
    WriteTga("data/textures/lod1/a.tga", 8, 8, 0xFFFF00FF);
    WriteTga("data/textures/lod1/c.tga", 4, 4, 0xFF000000);
    const char* paths[3] = {"data\\textures\\lod1\\a.tga", "data\\textures\\lod1\\b.tga",
                            "data\\textures\\lod1\\c.tga"};
    TextureSet set{};
    LoadTextureSet(paths, &set);
    EXPECT_EQ(Width(set.textures[0]), 8);
    // An 8-wide texture has four levels: 8, 4, 2 and 1.
    EXPECT_EQ(set.textures[0].Get()->GetLevelCount(), 4);
    EXPECT_EQ(set.textures[1].Get(), nullptr);
    EXPECT_EQ(Width(set.textures[2]), 4);
    EXPECT_FLOAT_EQ(set.value, 0.9f);
    // No colour key: magenta stays opaque.
    gfx::LockedRect locked{};
    ASSERT_EQ(set.textures[0].GetFlat()->LockRect(0, &locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[0], 0xFFFF00FFu);
    set.textures[0].GetFlat()->UnlockRect(0);
}

// The pixels in the file are in blue, green, red, alpha order, so 0, 0, 255, 255 is red and comes
// first as the bottom row. After loading, row 0 must be blue and row 1 red.
TEST_F(TextureLevels, BottomUpImageArrivesTopRowFirst) {
    // A 1 x 2 TGA stored bottom row first: red below, blue above.
    const uint8_t bytes[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 32, 8, 0, 0, 255, 255, 255, 0, 0, 255};
    FILE* f = std::fopen("bottom_up.tga", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes, 1, sizeof(bytes), f);
    std::fclose(f);
    CTextureSlot slot;
    ASSERT_EQ(slot.CreateFromFile("bottom_up.tga", 1, 0), TEXTURE_CREATED);
    gfx::LockedRect locked{};
    ASSERT_EQ(slot.GetFlat()->LockRect(0, &locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[0], 0xFF0000FFu);
    // Rows are pitch bytes apart, which may be more than the 4 bytes one texel takes, so the
    // second row is reached through a byte pointer.
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + locked.pitch), 0xFFFF0000u);
    slot.GetFlat()->UnlockRect(0);
}
