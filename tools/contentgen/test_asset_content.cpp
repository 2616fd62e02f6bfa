/*
 * Builds a handful of box, dome and sphere models and their small textures, and appends each to
 * the caller's list as a path with its bytes. A model's material carries a plain word such as
 * "ground" with the texture name "ground.tga", while AddTextures writes that word with the
 * suffixes "_c", "_s" and "_n". The words passed to both sides therefore have to stay in step.
 * AddTestAssetContent pairs them up.
 */
#include "contentgen/test_asset_content.h"

#include <string>

#include "contentgen/image.h"
#include "contentgen/image_writers.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"

namespace content {

namespace {

constexpr int kAssetTextureSize = 16;

// The corners go round the edge counter-clockwise seen from above, which by the right-hand rule
// faces the quad up.
Ms3dModel Ground() {
    Ms3dModel m;
    const int mat = AddMaterial(m, "ground", "ground.tga");
    const float corners[4][3] = {{-40, 0, -40}, {-40, 0, 40}, {40, 0, 40}, {40, 0, -40}};
    AddQuad(m, "ground", mat, corners);
    return m;
}

Ms3dModel Sky() {
    Ms3dModel m;
    AddDome(m, "skydome", AddMaterial(m, "sky", "sky.tga"), 300.0f, 12, 4, true);
    return m;
}

// The length runs along x here. At length 5 the body spans x -2.5 to 2.5 and the cabin -1 to 1;
// the cabin starts at y 1.1, exactly where the body ends.
Ms3dModel Car(const char* paint, float length) {
    Ms3dModel m;
    const int body = AddMaterial(m, paint, std::string(paint) + ".tga");
    const float low[3] = {-length * 0.5f, 0.3f, -1.0f}, high[3] = {length * 0.5f, 1.1f, 1.0f};
    AddBox(m, "body", body, low, high);
    const float cabinLow[3] = {-length * 0.2f, 1.1f, -0.9f}, cabinHigh[3] = {length * 0.2f, 1.7f, 0.9f};
    AddBox(m, "cabin", body, cabinLow, cabinHigh);
    return m;
}

// The head's centre at 1.8 less its radius 0.3 is 1.5, the top of the body box, so the two just
// touch.
Ms3dModel Figure(const char* cloth) {
    Ms3dModel m;
    const int mat = AddMaterial(m, cloth, std::string(cloth) + ".tga");
    const float low[3] = {-0.4f, 0.0f, -0.25f}, high[3] = {0.4f, 1.5f, 0.25f};
    AddBox(m, "character", mat, low, high);
    const float head[3] = {0.0f, 1.8f, 0.0f};
    AddSphere(m, "character_head", mat, head, 0.3f, 8, 6);
    return m;
}

void AddTextures(std::vector<GeneratedFile>& files, const std::string& name, uint32_t dark, uint32_t light) {
    const std::string base = "KV_TestAssets/" + name;
    // The last argument depends only on the name's length: "ground" gives 906, while "italian" and
    // "russian" both give 907 and differ by their colours alone.
    files.push_back({base + "_c.tga", BuildTga(Noise(kAssetTextureSize, dark, light, 900u + unsigned(name.size())))});
    files.push_back(
        {base + "_s.tga", BuildTga(Checker(kAssetTextureSize, 4, Argb(255, 40, 40, 40), Argb(255, 200, 200, 200)))});
    // A flat normal map: every texel straight out of the surface.
    files.push_back({base + "_n.tga", BuildTga(Image(kAssetTextureSize, kAssetTextureSize, Argb(255, 128, 128, 255)))});
}

void AddAsset(std::vector<GeneratedFile>& files, const std::string& name, const Ms3dModel& model) {
    GeneratedFile file{"KV_TestAssets/" + name, {}};
    BuildMs3d(model, file.bytes);
    files.push_back(std::move(file));
}

}  // namespace

void AddTestAssetContent(std::vector<GeneratedFile>& files) {
    AddAsset(files, "Scene_Environment.ms3d", Ground());
    AddAsset(files, "Scene_Skydome.ms3d", Sky());
    AddAsset(files, "LeadSled.ms3d", Car("leadsled", 5.0f));
    AddAsset(files, "Roadster.ms3d", Car("roadster", 4.0f));
    AddAsset(files, "Italian.ms3d", Figure("italian"));
    AddAsset(files, "Russian.ms3d", Figure("russian"));
    // A model with a new material name needs its own call here, with the same name.
    AddTextures(files, "ground", Argb(255, 60, 90, 40), Argb(255, 110, 140, 70));
    AddTextures(files, "sky", Argb(255, 90, 130, 200), Argb(255, 150, 190, 240));
    AddTextures(files, "leadsled", Argb(255, 140, 20, 20), Argb(255, 220, 60, 60));
    AddTextures(files, "roadster", Argb(255, 20, 40, 150), Argb(255, 70, 100, 230));
    AddTextures(files, "italian", Argb(255, 30, 110, 30), Argb(255, 80, 180, 80));
    AddTextures(files, "russian", Argb(255, 120, 100, 20), Argb(255, 220, 190, 70));
}

}  // namespace content
