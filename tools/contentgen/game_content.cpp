/*
 * Builds the game's data files in memory as a list of relative paths and bytes, then saves them
 * below a folder. The picture tables pair a file name with a function that paints it, and the
 * name's ending picks the encoding, so a new picture is usually one new table row.
 * BuildGameContent calls painters, model builders and sound builders in turn, each appending to
 * the same vector. WriteGameContent runs it and saves the entries one by one. Noise seeds and star
 * positions are fixed numbers, so those pictures come out the same on each run.
 */
#include "contentgen/game_content.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "city/tile_types.h"
#include "contentgen/basic_models.h"
#include "contentgen/character_models.h"
#include "contentgen/city_content.h"
#include "contentgen/cloud_content.h"
#include "contentgen/combat_models.h"
#include "contentgen/command_textures.h"
#include "contentgen/emblems.h"
#include "contentgen/file_output.h"
#include "contentgen/hud_textures.h"
#include "contentgen/image_writers.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/panel_content.h"
#include "contentgen/robot_choice_picture.h"
#include "contentgen/robot_models.h"
#include "contentgen/sky_colours.h"
#include "contentgen/terrain_content.h"
#include "contentgen/test_asset_content.h"
#include "contentgen/tile_models.h"
#include "contentgen/vehicle_models.h"
#include "contentgen/wav_writer.h"
#include "contentgen/x_mesh_writer.h"

namespace content {

// The order is tied to the models array in BuildGameContent, which is matched to these names by
// index alone. Inserting or moving a name here without the same change there stores a model under
// another model's file name.
const char* const kBasicModelFiles[9] = {
    "models/referencebox.ms3d", "models/referencesphere.ms3d", "models/shellcasings.ms3d",
    "models/bird1.ms3d",        "models/camera.ms3d",          "models/environment_grass.ms3d",
    "models/skydome.ms3d",      "models/backgroundmesh.ms3d",  "models/sprite.ms3d",
};

namespace {

// Several painters rely on this being 64: the star field wraps its positions at a literal 128,
// which is twice this size, and SpriteSheet needs half of it to be a whole number of texels.
constexpr int kTextureSize = 64;

// One table row. The painter is run only when the picture is needed, so the tables themselves hold
// no pixels.
struct NamedImage {
    // Appended to the folder as it stands, so its letter case reaches the disk. The ending also
    // decides between BMP and TGA.
    const char* name;
    std::function<Image()> paint;
};

Image Flat(uint32_t colour) { return Image(kTextureSize, kTextureSize, colour); }

Image KeyedGlow(uint32_t centre, uint32_t edge, float radius) {
    Image image = RadialGlow(kTextureSize, centre, edge);
    KeyOutsideDisc(image, radius);
    return image;
}

// A sheet of four glows on a magenta (transparent) ground.
Image SpriteSheet(uint32_t colour) {
    Image sheet(kTextureSize, kTextureSize, kMagenta);
    Image glow = KeyedGlow(colour, Argb(0, 0, 0, 0), 0.9f);
    // One halving step turns the 64-texel glow into a 32-texel cell, so two by two cells cover the
    // sheet exactly.
    Image cell = Downscale(glow, 1, 8);
    for (int oy = 0; oy < 2; ++oy)
        for (int ox = 0; ox < 2; ++ox)
            for (int y = 0; y < cell.height; ++y)
                for (int x = 0; x < cell.width; ++x)
                    sheet.At(ox * cell.width + x, oy * cell.height + y) = cell.At(x, y);
    return sheet;
}

// Textures of the level-of-detail folders; names in the case the game uses.
const std::vector<NamedImage>& LevelTextures() {
    // The table is built on the first call and kept until the program ends, so the returned
    // reference stays valid. The other tables below work the same way.
    static const std::vector<NamedImage> list = {
        {"reference.bmp", [] { return Checker(kTextureSize, 8, Argb(255, 200, 200, 200), Argb(255, 90, 90, 90)); }},
        {"explosion1.bmp", [] { return KeyedGlow(Argb(255, 255, 230, 120), Argb(255, 200, 60, 0), 0.95f); }},
        {"NoLuminance.tga", [] { return Flat(Argb(255, 0, 0, 0)); }},
        {"beam.tga", [] { return Beam(kTextureSize, 16, Argb(255, 255, 255, 220), Argb(0, 255, 200, 80)); }},
        {"beamarrow.tga", [] { return Beam(kTextureSize, 16, Argb(255, 120, 255, 120), Argb(0, 40, 200, 40)); }},
        {"tracer.tga", [] { return Beam(kTextureSize, 16, Argb(255, 255, 240, 180), Argb(0, 255, 160, 40)); }},
        {"lasertracerB.tga", [] { return Beam(kTextureSize, 16, Argb(255, 180, 200, 255), Argb(0, 20, 60, 255)); }},
        {"lasertracerR.tga", [] { return Beam(kTextureSize, 16, Argb(255, 255, 190, 180), Argb(0, 255, 30, 20)); }},
        {"dustcloud1.tga", [] { return RadialGlow(kTextureSize, Argb(160, 150, 130, 100), Argb(0, 120, 100, 80)); }},
        {"DetailTexture.tga",
         [] { return Noise(kTextureSize, Argb(255, 100, 100, 100), Argb(255, 160, 160, 160), 11); }},
        {"MicroDetail.tga", [] { return Noise(kTextureSize, Argb(255, 110, 110, 110), Argb(255, 150, 150, 150), 12); }},
        {"lightflare.tga", [] { return RadialGlow(kTextureSize, Argb(255, 255, 250, 230), Argb(0, 255, 200, 120)); }},
        {"DefaultInfoTexture.tga", [] { return Flat(Argb(255, 128, 128, 128)); }},
        {"sprites.tga", [] { return SpriteSheet(Argb(255, 255, 220, 150)); }},
        {"particles.tga", [] { return SpriteSheet(Argb(255, 200, 200, 200)); }},
        {"enterbuildingtexture.tga",
         [] { return Checker(kTextureSize, 4, Argb(200, 255, 220, 0), Argb(200, 40, 40, 40)); }},
        {"Grass_Tile.tga", [] { return Noise(kTextureSize, Argb(255, 40, 90, 30), Argb(255, 90, 150, 60), 21); }},
        {"Grass_Tile_.tga", [] { return Flat(Argb(255, 40, 40, 40)); }},
        {"Grass_Tile_n.tga", [] { return Flat(Argb(255, 128, 128, 255)); }},
        {"water.tga", [] { return Noise(kTextureSize, Argb(200, 20, 60, 110), Argb(200, 60, 120, 170), 31); }},
        {"water_n.tga", [] { return Noise(kTextureSize, Argb(255, 110, 110, 255), Argb(255, 150, 150, 255), 32); }},
        {"raingroundwater.tga",
         [] { return Noise(kTextureSize, Argb(60, 80, 90, 110), Argb(140, 150, 160, 180), 33); }},
        {"burnedmetal.tga", [] { return Noise(kTextureSize, Argb(255, 25, 20, 18), Argb(255, 90, 70, 55), 41); }},
        {"Env_grass.tga",
         [] {
             Image image = Noise(kTextureSize, Argb(255, 50, 110, 40), Argb(255, 100, 170, 70), 51);
             // The upper half is split into blocks 4 texels wide and 8 high, and one block in
             // three is keyed out. In the top row of blocks, columns 0-3 and 12-15 go. One row of
             // blocks further down the pattern has moved left by a block, so columns 8-11 go,
             // which makes the gaps run diagonally.
             for (int y = 0; y < kTextureSize / 2; ++y)  // blades: the upper half keyed out between them
                 for (int x = 0; x < kTextureSize; ++x)
                     if ((x / 4 + y / 8) % 3 == 0) image.At(x, y) = kMagenta;
             return image;
         }},
        {"marine.tga", [] { return Noise(kTextureSize, Argb(255, 60, 70, 50), Argb(255, 100, 110, 80), 61); }},
    };
    return list;
}

const std::vector<NamedImage>& EnvironmentTextures() {
    // The sky pictures name their builder functions directly, as these already take no arguments
    // and return an Image. Sizes vary in this table: the cloud layers and the night sky are twice
    // the usual side, while the rain streak is 16 wide and 64 high.
    static const std::vector<NamedImage> list = {
        {"sky.tga", BuildSkyImage},
        {"cloudcolor.tga", BuildCloudColourImage},
        {"ambientcolor.tga", BuildAmbientColourImage},
        {"fogcolor.tga", BuildFogColourImage},
        {"suncolor.tga", BuildSunColourImage},
        {"rainparticle.tga", [] { return Beam(16, kTextureSize, Argb(0, 200, 210, 230), Argb(0, 200, 210, 230)); }},
        {"raindropsplat.tga", [] { return RadialGlow(32, Argb(180, 210, 220, 235), Argb(0, 210, 220, 235)); }},
        {"clouds.tga", [] { return Noise(kTextureSize * 2, Argb(0, 255, 255, 255), Argb(230, 255, 255, 255), 71); }},
        {"lightning.tga",
         [] { return Beam(kTextureSize, kTextureSize, Argb(255, 240, 240, 255), Argb(0, 160, 140, 255)); }},
        {"rainsheet.tga", [] { return Noise(kTextureSize, Argb(0, 200, 210, 230), Argb(90, 220, 230, 245), 72); }},
        {"clouds_scrolling_sky.tga",
         [] { return Noise(kTextureSize * 2, Argb(0, 255, 255, 255), Argb(200, 255, 255, 255), 73); }},
        {"clouds_scrolling.tga",
         [] { return Noise(kTextureSize * 2, Argb(0, 255, 255, 255), Argb(220, 250, 250, 250), 74); }},
        {"sun_highres.tga", [] { return KeyedGlow(Argb(255, 255, 250, 225), Argb(255, 255, 190, 90), 0.9f); }},
        {"nightsky.tga",
         [] {
             Image image(kTextureSize * 2, kTextureSize * 2, Argb(255, 2, 3, 10));
             for (int i = 0; i < 160; ++i) {  // scattered stars
                 // Multiplying the index by a large odd constant, with unsigned wrap-around,
                 // scatters the stars without a random generator. The column comes from the lowest
                 // seven bits and the row from seven bits starting at bit 8. Star 0 lands at (0,
                 // 0) and star 1 at (49, 121).
                 uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
                 image.At(static_cast<int>(h % 128), static_cast<int>((h >> 8) % 128)) = Argb(255, 230, 230, 255);
             }
             return image;
         }},
    };
    return list;
}

const std::vector<NamedImage>& DecalTextures() {
    // The lists differ in how they are cut out: entries made with RadialGlow or Beam fade through
    // alpha, while those made with KeyedGlow stay opaque inside the disc and turn magenta outside
    // it.
    static const std::vector<NamedImage> list = {
        {"illumination_flare_stage1.tga",
         [] { return RadialGlow(kTextureSize, Argb(255, 255, 255, 200), Argb(0, 255, 120, 40)); }},
        {"illumination_flare_stage2.tga",
         [] { return RadialGlow(kTextureSize, Argb(255, 255, 200, 150), Argb(0, 255, 60, 20)); }},
        {"bullethole1.tga", [] { return RadialGlow(32, Argb(255, 10, 10, 10), Argb(0, 60, 60, 60)); }},
        {"blood1.tga", [] { return RadialGlow(kTextureSize, Argb(230, 120, 0, 0), Argb(0, 80, 0, 0)); }},
        {"scorch1.tga", [] { return RadialGlow(kTextureSize, Argb(230, 10, 8, 5), Argb(0, 40, 30, 20)); }},
        {"bulletglass.tga", [] { return RadialGlow(32, Argb(200, 230, 240, 255), Argb(0, 200, 220, 255)); }},
        // The projected textures: light cones, beams and shadows on a magenta (transparent) ground.
        {"spotlight.tga", [] { return KeyedGlow(Argb(255, 255, 250, 220), Argb(255, 60, 55, 40), 0.95f); }},
        {"headlights.tga", [] { return KeyedGlow(Argb(255, 255, 255, 235), Argb(255, 90, 90, 70), 0.8f); }},
        {"lightshaft.tga",
         [] { return Beam(kTextureSize, kTextureSize, Argb(255, 255, 245, 210), Argb(0, 255, 230, 160)); }},
        {"silo_cut_texture.tga", [] { return KeyedGlow(Argb(255, 20, 20, 20), Argb(255, 50, 50, 50), 0.9f); }},
        {"humanimposters.tga", [] { return SpriteSheet(Argb(255, 30, 30, 30)); }},
        {"tread.tga", [] { return Checker(kTextureSize, 8, Argb(200, 30, 25, 20), Argb(90, 60, 50, 40)); }},
    };
    return list;
}

// Textures opened by their full-size path only ("data\textures\lod1\..."):
// water, environment objects, the heat haze and the spectator flare.
const std::vector<NamedImage>& FullSizeOnlyTextures() {
    static const std::vector<NamedImage> list = {
        {"WaterNormal.tga", [] { return Noise(kTextureSize, Argb(255, 110, 110, 255), Argb(255, 150, 150, 255), 81); }},
        {"SeaFoam.tga",
         [] {
             Image image = Noise(kTextureSize, Argb(255, 200, 210, 220), Argb(255, 250, 250, 255), 82);
             // Keys the corners, leaving a disc of foam with a radius of 0.8 of half the side.
             KeyOutsideDisc(image, 0.8f);
             return image;
         }},
        {"noise.tga", [] { return Noise(kTextureSize, Argb(255, 0, 0, 0), Argb(255, 255, 255, 255), 83); }},
        {"particletexture.tga",
         [] {
             // The billboards of the three object kinds side by side, a quarter of the
             // width each, standing on the bottom row: a round bush, a tree (trunk and
             // pointed crown) and a low rock; clear around them.
             Image image(kTextureSize, kTextureSize, Argb(0, 0, 0, 0));
             // Each panel is 16 by 64 texels. They start at columns 0, 16 and 32, and the last
             // quarter from column 48 stays clear.
             const int w = kTextureSize / 4, h = kTextureSize;
             for (int y = 0; y < h; ++y)
                 for (int x = 0; x < w; ++x) {
                     // Both values are taken at the texel's centre. Across a panel dx runs from
                     // -7.5 to 7.5, so the shapes come out symmetrical about the panel's middle.
                     const float dx = float(x) + 0.5f - float(w) / 2.0f, fy = float(y) + 0.5f;
                     // A squared distance from a point 82 percent of the way down, row 52.48. The
                     // limit below is 256 * 0.2 = 51.2, a radius of about 7.2 texels, which keeps
                     // the bush inside its panel's half width of 8.
                     const float bush = dx * dx + (fy - float(h) * 0.82f) * (fy - float(h) * 0.82f);
                     if (bush < float(w * w) * 0.2f) image.At(x, y) = Argb(255, 50, 105, 40);
                     // The crown reaches from row 6.4 down to 51.2. Its half width grows in step
                     // with this value up to 7.2 texels at the base, so it does not spill into the
                     // next panel.
                     const float crown = (fy - float(h) * 0.1f) / (float(h) * 0.7f);  // 0 at the tip, 1 at the base
                     // The trunk starts at 0.8 of the height, just where the crown ends, so the
                     // two join. Its limit of 1.5 admits only the offsets -0.5 and 0.5, which
                     // makes it two texels wide.
                     if (crown >= 0.0f && crown <= 1.0f && std::fabs(dx) < crown * float(w) * 0.45f)
                         image.At(w + x, y) = Argb(255, 35, 95, 35);
                     else if (fy > float(h) * 0.8f && std::fabs(dx) < 1.5f)
                         image.At(w + x, y) = Argb(255, 90, 60, 35);
                     // A flat ellipse centred on the bottom edge, of which only the upper half is
                     // visible. The limit of 40.96 gives a height of 6.4 texels in the middle. The
                     // half width would be 12.8, so the panel's sides cut it off and the rock
                     // fills all 16 columns.
                     const float rock = dx * dx * 0.25f + (fy - float(h)) * (fy - float(h));
                     if (rock < float(h * h) * 0.01f) image.At(2 * w + x, y) = Argb(255, 110, 105, 95);
                 }
             return image;
         }},
        {"heatblurtexture.tga",
         [] { return Noise(kTextureSize, Argb(255, 100, 100, 128), Argb(255, 156, 156, 128), 84); }},
        {"heatblurmask1.tga", [] { return RadialGlow(kTextureSize, Argb(255, 255, 255, 255), Argb(0, 0, 0, 0)); }},
        {"heatblurmask2.tga",
         [] { return Beam(kTextureSize, kTextureSize, Argb(255, 255, 255, 255), Argb(0, 0, 0, 0)); }},
        {"heatblurmask3.tga", [] { return Noise(kTextureSize, Argb(0, 0, 0, 0), Argb(255, 255, 255, 255), 85); }},
        {"SpectatorFlare.tga",
         [] { return RadialGlow(kTextureSize, Argb(255, 255, 250, 230), Argb(0, 255, 220, 160)); }},
    };
    return list;
}

// Fills a rectangle of the skin (left, top inclusive; right, bottom exclusive)
// with a colour and a one-texel border of another.
void SkinPiece(Image& skin, int left, int top, int right, int bottom, uint32_t fill, uint32_t border) {
    // The rectangle has to lie inside the skin, as the bounds are not clamped here. An empty one,
    // with right not above left or bottom not above top, paints nothing.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            skin.At(x, y) = (x == left || y == top || x == right - 1 || y == bottom - 1) ? border : fill;
}

// A window skin of 512 x 256 texels: a title band 24 texels high with darker
// ends, a thin edge all around and a grey body, with the controls' pieces where
// the window code takes them: button rows (up, pressed), check boxes, the text
// edit and drop-down bars, the slider knob and the minimised-window tab.
Image WindowSkin() {
    Image skin(512, 256, Argb(255, 70, 74, 82));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            // The title band is tested first, so it runs the full width and the side edges start
            // below it. Its darker ends are unequal: 15 texels on the left and 37 on the right,
            // from column 475 to 511.
            if (y < 24)
                skin.At(x, y) = (x < 15 || x >= 475) ? Argb(255, 40, 60, 110) : Argb(255, 60, 90, 150);
            else if (x < 6 || x >= 506 || y >= 250)
                skin.At(x, y) = Argb(255, 40, 60, 110);
        }
    const uint32_t edge = Argb(255, 20, 24, 30);
    // The pieces go on after the body, since they overwrite it. The up and pressed forms of the
    // button are both 147 by 27 texels and the three check boxes 15 by 15, so one form can replace
    // another without a change of size.
    SkinPiece(skin, 15, 33, 162, 60, Argb(255, 90, 110, 150), edge);    // button, up
    SkinPiece(skin, 15, 72, 162, 99, Argb(255, 50, 62, 90), edge);      // button, pressed
    SkinPiece(skin, 176, 36, 191, 51, Argb(255, 120, 200, 120), edge);  // check box, on
    SkinPiece(skin, 202, 50, 217, 65, Argb(255, 150, 150, 150), edge);  // check box, pressed
    SkinPiece(skin, 177, 75, 192, 90, Argb(255, 200, 200, 200), edge);  // check box, off
    SkinPiece(skin, 15, 109, 199, 136, Argb(255, 30, 32, 36), edge);    // text edit
    SkinPiece(skin, 19, 156, 198, 182, Argb(255, 40, 44, 52), edge);    // drop-down with its arrow end
    // Covers the right 20 texels of the bar painted just before, including that bar's right
    // border, so the two calls must stay in this order.
    SkinPiece(skin, 178, 156, 198, 182, Argb(255, 90, 110, 150), edge);
    SkinPiece(skin, 218, 208, 229, 228, Argb(255, 220, 220, 230), edge);  // slider knob
    // Its right bound equals the skin's width. The bound is exclusive, so the last column painted
    // is 511, over the window's edge strip.
    SkinPiece(skin, 389, 103, 512, 128, Argb(255, 60, 90, 150), edge);    // minimised tab
    return skin;
}

// A frame of the given colour, `width` texels thick, on a magenta (transparent) ground.
Image Frame(int size, int width, uint32_t colour) {
    // The width is measured inwards from each side: a size of 64 with a width of 4 paints columns
    // and rows 0-3 and 60-63. A width of half the size or more fills the whole picture.
    Image image(size, size, kMagenta);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (x < width || y < width || x >= size - width || y >= size - width) image.At(x, y) = colour;
    return image;
}

// A cross of the given colour through the centre, on a magenta ground.
Image Cross(int size, int width, uint32_t colour) {
    // The test uses doubled coordinates so that the middle of an even-sized picture, which lies
    // between two texels, needs no fractions. The arms are 2 * width texels thick: size 32 with
    // width 1 paints columns and rows 15 and 16, and size 64 with width 6 paints 26 to 37.
    Image image(size, size, kMagenta);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::abs(2 * x + 1 - size) < 2 * width || std::abs(2 * y + 1 - size) < 2 * width)
                image.At(x, y) = colour;
    return image;
}

// The pictures of the GUI and the HUD, loaded with the GUI's colour key.
// Flat pictures; run-length encoded they take a few hundred bytes each.
const std::vector<NamedImage>& GuiTextures() {
    // BuildGameContent adds this table with run-length encoding switched on. That touches only the
    // TGA entries, so the crosshair is still written as a plain BMP.
    static const std::vector<NamedImage> list = {
        {"windowreskin1.tga", WindowSkin},
        {"minimapfov.tga", [] { return KeyedGlow(Argb(120, 255, 255, 255), Argb(40, 255, 255, 255), 1.0f); }},
        {"crosshair.bmp", [] { return Cross(32, 1, Argb(255, 0, 255, 0)); }},
        {"viewfinderoverlay.tga", [] { return Frame(256, 8, Argb(255, 0, 0, 0)); }},
        {"viewfinderhud.tga", [] { return Cross(256, 1, Argb(255, 255, 255, 255)); }},
        {"robotselectionimage.tga", RobotChoicePicture},
        {"damageoverlay1.tga", [] { return Frame(kTextureSize, 4, Argb(180, 255, 0, 0)); }},
        {"damageoverlay2.tga", [] { return Frame(kTextureSize, 4, Argb(180, 255, 0, 0)); }},
        {"damageoverlay3.tga", [] { return Frame(kTextureSize, 4, Argb(180, 255, 0, 0)); }},
        {"damageoverlay4.tga", [] { return Frame(kTextureSize, 4, Argb(180, 255, 0, 0)); }},
        {"booticon.tga", [] { return Flat(Argb(255, 120, 80, 40)); }},
        {"spectatorlogo.tga", [] { return Frame(kTextureSize, 6, Argb(255, 200, 200, 200)); }},
        {"Lobby_Center.tga", [] { return Flat(Argb(230, 30, 34, 42)); }},
        {"Folder_Back_Button.tga", [] { return Frame(32, 3, Argb(255, 220, 200, 80)); }},
        {"OpenFile_ScrollBar.tga", [] { return Flat(Argb(255, 90, 90, 100)); }},
        {"FileIcon.tga", [] { return Frame(32, 2, Argb(255, 230, 230, 230)); }},
        {"FolderIcon.tga", [] { return Flat(Argb(255, 220, 190, 60)); }},
        {"WhoIsOnlineScrollBar.tga", [] { return Flat(Argb(255, 90, 90, 100)); }},
        {"Loading_News.tga", [] { return Flat(Argb(255, 40, 40, 48)); }},
        {"GlobalLobbyChatBackground.tga", [] { return Flat(Argb(220, 20, 22, 28)); }},
        {"LoginFailed.tga", [] { return Cross(kTextureSize, 6, Argb(255, 200, 40, 40)); }},
        {"GangsPage.tga", [] { return Frame(kTextureSize * 3, 4, Argb(255, 60, 90, 150)); }},
        {"X360_Controller.tga", [] { return Cross(kTextureSize, 6, Argb(255, 40, 40, 40)); }},
        {"Menu_Background.tga", [] { return Flat(Argb(255, 16, 18, 24)); }},
        {"BlackMarble.tga", [] { return Flat(Argb(255, 10, 10, 12)); }},
        {"CommercialPlaceholder.tga",
         [] { return Checker(kTextureSize, 4, Argb(255, 60, 60, 60), Argb(255, 90, 90, 90)); }},
        {"MiniMap_GUI.tga", [] { return Frame(kTextureSize * 2, 6, Argb(255, 60, 90, 150)); }},
        {"Left_GUI_Side.tga", [] { return Flat(Argb(200, 30, 40, 60)); }},
        {"Robot_HUD.tga", [] { return Frame(kTextureSize, 4, Argb(255, 60, 90, 150)); }},
        {"Weapon_HUD.tga", [] { return Frame(kTextureSize * 2, 4, Argb(255, 60, 90, 150)); }},
        {"MOTD_Controls.tga", [] { return Flat(Argb(255, 40, 44, 52)); }},
        {"TargetIcon.tga", [] { return Frame(32, 2, Argb(255, 255, 60, 40)); }},
        {"Forcefield_HUD.tga", [] { return Frame(kTextureSize, 3, Argb(255, 80, 200, 255)); }},
        {"CommandPointFlags.tga",
         [] { return Checker(kTextureSize, 2, Argb(255, 200, 40, 40), Argb(255, 40, 40, 200)); }},
    };
    return list;
}

std::vector<uint8_t> ImageBytes(const std::string& name, const Image& image) {
    // The length is checked first because a name shorter than four characters would make the
    // subtraction wrap round. The comparison is case-sensitive, and whatever does not end in
    // lower-case \".bmp\" becomes a TGA.
    bool bmp = name.size() >= 4 && name.compare(name.size() - 4, 4, ".bmp") == 0;
    return bmp ? BuildBmp(image) : BuildTga(image);
}

void AddModel(std::vector<GeneratedFile>& files, const std::string& path, const Ms3dModel& model) {
    // The model is written straight into the entry's own buffer, and the entry is then moved into
    // the list so that the bytes are not copied again.
    GeneratedFile file{path, {}};
    BuildMs3d(model, file.bytes);
    files.push_back(std::move(file));
}

// Paints and encodes a table's pictures one at a time, at the size their painters choose and into
// a single folder. The level-of-detail pictures do not come through here, as they need several
// sizes of each.
void AddImages(std::vector<GeneratedFile>& files, const std::string& folder, const std::vector<NamedImage>& list,
               bool runLength = false) {
    for (const NamedImage& entry : list) {
        const Image image = entry.paint();
        // The last letter is enough to tell .tga from .bmp. The name must not be empty, or the
        // index would wrap round.
        const bool tga = entry.name[std::strlen(entry.name) - 1] == 'a';
        files.push_back(
            {folder + "/" + entry.name, runLength && tga ? BuildRleTga(image) : ImageBytes(entry.name, image)});
    }
}

// One model per file the tile table names. A file that some row uses as a
// building gets the building form, so its collision group is there for every
// row; building heights vary from row to row so the skyline does.
void AddTileModels(std::vector<GeneratedFile>& files) {
    struct TileModel {
        uint8_t category;
        float height;
    };
    // Keyed by file name, which removes duplicates and makes the models come out in name order,
    // whatever the order of the rows.
    std::map<std::string, TileModel> models;
    for (int row = 0; row < TILE_TYPE_DEFINED_ROWS; ++row) {
        const TileTypeDefinition& tile = TileTypeDefinitions[row];
        // Rows without a model file are left out. This must come before the lookup, which makes a
        // std::string from the pointer and may not be given null.
        if (!tile.modelFile) continue;
        const bool building = tile.category == TILE_BUILDING || tile.category == TILE_LARGE_BUILDING;
        // Large buildings are all 2.5 high. The rest cycle through five heights by row number: row
        // 0 gives 0.6, row 4 gives 1.2 and row 7, with a remainder of 2, gives 0.9. Inserting a
        // table row therefore changes the heights of those after it.
        const float height = tile.category == TILE_LARGE_BUILDING ? 2.5f : 0.6f + 0.15f * float(row % 5);
        auto found = models.find(tile.modelFile);
        // The first row to name a file decides, with one exception: a building row replaces an
        // entry that is not a building. Once a building is stored it stays, so if rows 3 and 6
        // both use a file as a building, it keeps row 3's category and height.
        if (found == models.end()) {
            models[tile.modelFile] = {tile.category, height};
        } else if (building && found->second.category != TILE_BUILDING &&
                   found->second.category != TILE_LARGE_BUILDING) {
            found->second = {tile.category, height};
        }
    }
    for (const auto& [file, model] : models)
        AddModel(files, "models/tiles/" + file, BuildTileModel(model.category, model.height, "reference.bmp"));
}

}  // namespace

std::vector<GeneratedFile> BuildGameContent() {
    std::vector<GeneratedFile> files;

    // Same order as kBasicModelFiles, since the loop below pairs the two by index.
    const Ms3dModel models[9] = {BuildReferenceBox(), BuildReferenceSphere(), BuildShellCasings(),
                                 BuildBird(),         BuildCamera(),          BuildEnvironmentGrass(),
                                 BuildSkydome(),      BuildBackgroundMesh(),  BuildSprite()};
    for (int i = 0; i < 9; ++i) AddModel(files, kBasicModelFiles[i], models[i]);
    AddModel(files, kMarineModelFile, BuildMarineAnimated());
    AddModel(files, "models/particle.ms3d", BuildParticle());
    AddCombatContent(files);
    AddVehicleContent(files);
    // The mesh comes back as a string, while an entry holds bytes, so its characters are copied
    // over unchanged.
    const std::string sun = BuildXSphere(1.0f, 16, 8);
    files.push_back({"models/sphere0.x", std::vector<uint8_t>(sun.begin(), sun.end())});
    AddCharacterModels(files);
    AddTileModels(files);
    AddTerrainContent(files);
    AddRobotContent(files);
    AddCloudContent(files);
    AddHeatHazeTextures(files);
    AddTestAssetContent(files);
    AddPanelContent(files);
    AddCityContent(files);

    // Each picture is painted once and every level is averaged from that full-size original, not
    // from the level before. LOD1 takes zero halvings. No side goes below 8 texels, so a 64 by 64
    // picture gives 64, 32, 16, 8 and 8, and a 64 by 16 beam gives 64 by 16, 32 by 8, 16 by 8, 8
    // by 8 and 8 by 8.
    for (const NamedImage& entry : LevelTextures()) {
        Image full = entry.paint();
        for (int level = 1; level <= kLevelOfDetailFolders; ++level)
            files.push_back({"textures/LOD" + std::to_string(level) + "/" + entry.name,
                             ImageBytes(entry.name, Downscale(full, level - 1, 8))});
    }
    AddImages(files, "textures/LOD1", FullSizeOnlyTextures());
    // The last argument turns on run-length encoding for the TGA files of this table.
    AddImages(files, "textures/gui", GuiTextures(), true);
    AddHudTextures(files);
    AddCommandTextures(files);
    AddImages(files, "textures/environment", EnvironmentTextures());
    AddImages(files, "textures/decals", DecalTextures());
    // The frames are numbered 0 to 31 and use the seeds 100 to 131, so each has its own pattern
    // and a new run repeats it.
    for (int i = 0; i < 32; ++i)
        files.push_back({"textures/caustics/caust" + std::to_string(i) + ".bmp",
                         BuildBmp(Noise(kTextureSize, Argb(255, 60, 90, 120), Argb(255, 200, 230, 255), 100 + i))});
    // The loading screen's logos and the default gang symbol. The logos are
    // paletted, which keeps two full-size pictures small.
    const std::pair<const char*, Image> logos[] = {{"textures/menu/havok.bmp", BuildRingLogo()},
                                                   {"textures/menu/corvenal.bmp", BuildDiamondLogo()}};
    for (const auto& [path, picture] : logos) {
        GeneratedFile logo{path, {}};
        // When no paletted form can be made the picture is stored as an ordinary BMP. The
        // assignment replaces the whole buffer, so nothing the first attempt may have left in it
        // remains.
        if (!BuildIndexedBmp(picture, logo.bytes)) logo.bytes = BuildBmp(picture);
        files.push_back(std::move(logo));
    }
    files.push_back({"gangsymbols/dollar.tga", BuildTga(BuildDollarSymbol())});
    files.push_back({"textures/reference_texture.tga",
                     BuildTga(Checker(kTextureSize, 8, Argb(255, 255, 255, 255), Argb(255, 255, 0, 128)))});

    Image faces[6];
    // One tint per face, matched by index. Faces 2 and 3 have their own and the other four share
    // one.
    const uint32_t tints[6] = {Argb(255, 150, 170, 200), Argb(255, 150, 170, 200), Argb(255, 80, 120, 200),
                               Argb(255, 60, 60, 60),    Argb(255, 150, 170, 200), Argb(255, 150, 170, 200)};
    // The light end of each face's noise lies 30 percent of the way from its tint to white, so a
    // channel of 60 becomes 119. The seeds 200 to 205 keep the four faces of equal tint from
    // looking alike.
    for (int f = 0; f < 6; ++f) faces[f] = Noise(32, tints[f], Mix(tints[f], Argb(255, 255, 255, 255), 0.3f), 200 + f);
    files.push_back({"textures/cubemap.dds", BuildDdsCube(faces)});

    files.push_back(
        {"audio/cue_BackgroundMusic.wav", BuildWav(Melody({262, 330, 392, 523, 392, 330, 294, 262}, 0.25f, 0.3f))});
    files.push_back({"audio/cue_BackgroundAmbient.wav", BuildWav(Rumble(2.0f, 0.25f, 7))});
    files.push_back({"audio/cue_Engine_Tank.wav", BuildWav(EngineHum(55, 55, 0.35f))});
    files.push_back({"audio/cue_Engine_Buggy.wav", BuildWav(EngineHum(110, 110, 0.3f))});
    // Menu clicks, chat and alarms are short tones; shots, impacts and blasts short bursts of noise.
    struct ToneCue {
        const char* name;
        float frequency;
        float seconds;
    };
    // The names are only the middle of the file name: the first entry becomes
    // audio/cue_Menu_Window_Open.wav.
    const ToneCue tones[] = {
        {"Menu_Window_Open", 660, 0.08f},    {"Menu_Window_Switch", 550, 0.06f}, {"Menu_Window_Close", 440, 0.08f},
        {"Menu_Button_Click", 880, 0.04f},   {"Menu_Check_Box_On", 990, 0.04f},  {"Menu_Check_Box_Off", 740, 0.04f},
        {"Menu_Combobox_Click", 820, 0.04f}, {"Chat_Receive", 1047, 0.12f},      {"Server_Notification", 784, 0.2f},
        {"WarningSiren", 600, 1.0f},         {"HumanLaserShoot1", 1400, 0.1f},   {"HumanLaserShoot2", 1250, 0.1f},
        {"HumanLaserShoot3", 1100, 0.1f},
    };
    for (const ToneCue& cue : tones)
        files.push_back(
            {std::string("audio/cue_") + cue.name + ".wav", BuildWav(Tone(cue.frequency, cue.seconds, 0.3f))});
    struct NoiseCue {
        const char* name;
        float seconds;
    };
    const NoiseCue bursts[] = {
        {"Underwater", 1.5f},  {"Explosion", 0.8f},           {"ICBM_Launch", 1.2f},  {"Fire_MachineGun1", 0.08f},
        {"Fire_Rocket", 0.4f}, {"Cannon_Turret_Shot1", 0.3f}, {"Flare_Launch", 0.3f}, {"HumanVehicleImpact1", 0.2f},
    };
    // Counts up once per burst, from 11 for the first to 18 for the last, so they do not share a
    // noise pattern. Inserting an entry shifts the seeds, and with them the sound, of those after
    // it.
    uint32_t seed = 11;
    for (const NoiseCue& cue : bursts)
        files.push_back({std::string("audio/cue_") + cue.name + ".wav", BuildWav(Rumble(cue.seconds, 0.4f, seed++))});
    return files;
}

// Both output pointers may be null. The count covers only the files that were saved, so it is
// still useful after a partial failure.
bool WriteGameContent(const std::string& dataDir, std::string* error, int* filesWritten) {
    bool ok = true;
    int written = 0;
    std::string failures;
    // The list is a temporary that lives until the loop ends, so all files are in memory at once
    // while they are being saved.
    for (const GeneratedFile& file : BuildGameContent()) {
        std::string why;
        // A slash is put in between, so dataDir is expected without one at its end.
        if (SaveFile(dataDir + "/" + file.path, file.bytes, &why)) {
            ++written;
        } else {
            ok = false;
            failures += why + "\n";
        }
    }
    // Assigned on success too, which clears any text the caller's string held before. After
    // failures it has one reason per entry, each followed by a line break.
    if (error) *error = failures;
    if (filesWritten) *filesWritten = written;
    return ok;
}

}  // namespace content
