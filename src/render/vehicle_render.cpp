/*
 * Draws the visible vehicles as flat-coloured triangles, with additive light shapes at night or in
 * weak daylight. For each vehicle the distance and health choose a model, whose triangles are
 * cached per vehicle type; a copy darkened by the daylight is then drawn with the vehicle's world
 * matrix. The lights are built in the same model units and drawn under the same matrix. One
 * scratch buffer serves both bodies and lights, and the light count covers the latest DrawVehicles
 * call only.
 */
#include "render/vehicle_render.h"

#include <cmath>
#include <vector>

#include "models/model.h"
#include "platform/gfx/device.h"
#include "platform/gfx/math.h"
#include "world/game_world.h"
#include "world/vehicle.h"
#include "world/vehicle_movement.h"
#include "world/vehicle_types.h"

namespace {

// The order of the fields must agree with VEHICLE_FVF, a position followed by a diffuse colour,
// because the device reads this memory directly.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
constexpr uint32_t VEHICLE_FVF = gfx::kFvfXyz | gfx::kFvfDiffuse;
constexpr float HALF_LIGHT_SIZE = 0.35f;
constexpr float BEAM_LENGTH = 9.0f;
constexpr float BEAM_WIDTH = 3.0f;
constexpr float BEAM_LIFT = 0.08f;  // above the ground, under the body

// One type row's model as coloured triangles, made when the row's model changes.
struct TypeMesh {
    const CModel* model = nullptr;
    std::vector<ColourVertex> vertices;  // model units, white-lit face colours before the daylight
    std::vector<float> shade;            // per vertex: the face's light factor
};
// Vehicles of one type share an entry, so it is rebuilt whenever the next one drawn needs a
// different model from the last.
TypeMesh g_meshes[VEHICLE_TYPE_COUNT];
std::vector<ColourVertex> g_drawn;
int32_t g_lightsDrawn = 0;

// Channels are clamped to 0..1 and then truncated: 0.5 becomes 127.
uint32_t Argb(float a, float r, float g, float b) {
    auto c = [](float v) { return uint32_t(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

void BuildMesh(TypeMesh* mesh, const CModel* model) {
    // Recorded even when null. The mesh is then empty, and DrawVehicles passes over the vehicle.
    mesh->model = model;
    mesh->vertices.clear();
    mesh->shade.clear();
    if (!model) return;
    for (int32_t g = 0; g < model->m_NumGroups; ++g) {
        const ModelGroup& group = model->GetGroup(g);
        const ModelMaterial& material = model->GetMaterial(group.m_MaterialIndex);
        for (int32_t t = 0; t < group.m_NumTriangles; ++t) {
            const int32_t index = group.m_pTriangleIndices[t];
            if (index < 0 || index >= model->m_NumTriangles) continue;
            const ModelTriangle& triangle = model->m_pTriangles[index];
            // The first corner's normal stands for the whole face, which gives flat shading. A
            // face pointing up gets 0.45 + 0.4 = 0.85, one pointing along x gets 0.6, and one
            // pointing down 0.45.
            const float* n = triangle.m_VertexNormals[0];
            // A light from above and the front: tops bright, sides middling.
            const float light = 0.45f + 0.4f * std::fmax(0.0f, n[1]) + 0.15f * std::fabs(n[0]);
            for (int corner = 0; corner < 3; ++corner) {
                const int32_t v = triangle.m_VertexIndices[corner];
                if (v < 0 || v >= model->m_NumVertices) continue;
                const float* p = model->m_pVertices[v].m_Position;
                mesh->vertices.push_back(
                    {p[0], p[1], p[2],
                     Argb(1.0f, material.m_Diffuse[0], material.m_Diffuse[1], material.m_Diffuse[2])});
                // Pushed together with the vertex, because DrawVehicles reads both arrays with one
                // index.
                mesh->shade.push_back(light);
            }
        }
    }
}

// The world matrix of a vehicle's model: its wheels' bottom (the model's y = 0)
// lowered to the ground under the body's centre, model units scaled to the
// world with z mirrored, then the vehicle's own matrix.
gfx::Matrix ModelToWorld(const CVehicle& vehicle, const VehicleType& type) {
    gfx::Matrix world;
    static_assert(sizeof(world.m) == sizeof(vehicle.m_mWorld.m), "the same 4 x 4 layout");
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) world.m[r][c] = vehicle.m_mWorld.m[r][c];
    // The drop is half the body's height. It is divided by the joint scale because it is applied
    // before the scaling, while coordinates are still in model units.
    const gfx::Matrix lower = gfx::MatrixTranslation(0.0f, -type.m_vSize[1] * 0.5f / VEHICLE_JOINT_SCALE, 0.0f);
    const gfx::Matrix scale = gfx::MatrixScaling(VEHICLE_JOINT_SCALE, VEHICLE_JOINT_SCALE, -VEHICLE_JOINT_SCALE);
    // The left factor acts first, so the order is lower, scale, then place in the world. Changing
    // it would scale the drop wrongly or move the model about the wrong origin.
    return gfx::MatrixMultiply(gfx::MatrixMultiply(lower, scale), world);
}

void Quad(std::vector<ColourVertex>* out, const float a[3], const float b[3], const float c[3], const float d[3],
          uint32_t colour) {
    // Two triangles sharing the diagonal from a to c, so the corners must be passed in order
    // around the edge.
    const float* corners[6] = {a, b, c, a, c, d};
    for (const float* p : corners) out->push_back({p[0], p[1], p[2], colour});
}

// A small glow of crossed quads around a light point (model units).
void Glow(std::vector<ColourVertex>* out, const float p[3], float size, uint32_t colour) {
    // The size is given in world units; dividing here cancels the scaling in ModelToWorld. It is a
    // half-width, so the quads are twice as wide.
    const float s = size / VEHICLE_JOINT_SCALE;
    const float x0[3] = {p[0] - s, p[1] - s, p[2]}, x1[3] = {p[0] + s, p[1] - s, p[2]},
                x2[3] = {p[0] + s, p[1] + s, p[2]}, x3[3] = {p[0] - s, p[1] + s, p[2]};
    Quad(out, x0, x1, x2, x3, colour);
    const float z0[3] = {p[0], p[1] - s, p[2] - s}, z1[3] = {p[0], p[1] - s, p[2] + s},
                z2[3] = {p[0], p[1] + s, p[2] + s}, z3[3] = {p[0], p[1] + s, p[2] - s};
    Quad(out, z0, z1, z2, z3, colour);
    const float y0[3] = {p[0] - s, p[1], p[2] - s}, y1[3] = {p[0] + s, p[1], p[2] - s},
                y2[3] = {p[0] + s, p[1], p[2] + s}, y3[3] = {p[0] - s, p[1], p[2] + s};
    Quad(out, y0, y1, y2, y3, colour);
}

// The light points of a type, in model units (the joints' positions).
void ModelPoint(const float point[3], float out[3]) {
    out[0] = point[0] / VEHICLE_JOINT_SCALE;
    out[1] = point[1] / VEHICLE_JOINT_SCALE;
    out[2] = point[2] / VEHICLE_JOINT_SCALE;
}

void AddLights(std::vector<ColourVertex>* out, const VehicleType& type, const CVehicle& vehicle) {
    const uint32_t head = Argb(1.0f, 1.0f, 0.97f, 0.8f), rear = Argb(1.0f, 1.0f, 0.1f, 0.05f);
    for (int i = 0; i < 2; ++i) {
        float p[3];
        ModelPoint(type.m_vLights[i], p);
        Glow(out, p, HALF_LIGHT_SIZE, head);
        ModelPoint(type.m_vRearLights[i], p);
        Glow(out, p, HALF_LIGHT_SIZE * 0.7f, rear);
        g_lightsDrawn += 2;
    }
    // The whole part of time plus x position is tested for odd or even, so the colours swap each
    // time the driver's time grows by 1, and vehicles at different places need not flash together.
    // A time of 3.2 at x = 10.5 gives 13, which is odd, so flash is true.
    const bool flash = (int32_t(vehicle.m_fDriverTime + vehicle.m_vPosition[0]) & 1) != 0;
    for (int i = 0; i < type.m_iSirenCount && i < 2; ++i) {
        float p[3];
        ModelPoint(type.m_vSirens[i], p);
        // The two sirens always differ: with flash true the first is red and the second blue, and
        // with flash false the reverse.
        const bool red = (i == 0) == flash;
        Glow(out, p, HALF_LIGHT_SIZE, red ? Argb(1.0f, 1.0f, 0.1f, 0.1f) : Argb(1.0f, 0.1f, 0.2f, 1.0f));
        ++g_lightsDrawn;
    }
    // The headlights' pool on the road ahead: from the front lights forward,
    // just above the ground under the body (model units; the front is -z).
    float left[3], right[3];
    ModelPoint(type.m_vLights[0], left);
    ModelPoint(type.m_vLights[1], right);
    const float groundY = (BEAM_LIFT - type.m_fRideHeight) / VEHICLE_JOINT_SCALE;
    // Forward is -z, so the smaller z belongs to the lamp farther ahead.
    const float front = std::fmin(left[2], right[2]);
    const float length = BEAM_LENGTH / VEHICLE_JOINT_SCALE, width = BEAM_WIDTH / VEHICLE_JOINT_SCALE;
    const float cx = (left[0] + right[0]) * 0.5f;
    // A trapezoid that widens ahead: 0.6 x 3 = 1.8 world units across at the lamps and 6 across at
    // the far end, 9 units on.
    const float a[3] = {cx - width * 0.3f, groundY, front}, b[3] = {cx + width * 0.3f, groundY, front},
                c[3] = {cx + width, groundY, front - length}, d[3] = {cx - width, groundY, front - length};
    Quad(out, a, b, c, d, Argb(1.0f, 0.55f, 0.5f, 0.35f));
}

}  // namespace

// Both the distance and the pass decide the level, and smaller numbers are for nearer vehicles.
// The first test is written as a negation so that a distance that is not a number is turned away
// along with negative ones.
int VehicleDetailLevel(float distance, int pass) {
    if (!(distance >= 0.0f)) return VEHICLE_LOD_NONE;
    switch (pass) {
        case VEHICLE_PASS_SHADOW:
            // Shadows skip level 1: a vehicle at 10 uses level 0, one at 11 uses level 2, and from
            // 50 on there is none.
            return distance <= 10.0f ? 0 : distance < 50.0f ? 2 : VEHICLE_LOD_NONE;
        case VEHICLE_PASS_OCCLUSION:
            return distance <= 10.0f ? 0 : distance <= 20.0f ? 1 : distance < 50.0f ? 2 : VEHICLE_LOD_NONE;
        default:
            // The first two limits are inclusive and the last is not: 18 gives 0, 35 gives 1, 179
            // gives 2 and 180 gives none.
            return distance <= 18.0f ? 0 : distance <= 35.0f ? 1 : distance < 180.0f ? 2 : VEHICLE_LOD_NONE;
    }
}

uint8_t VehicleLightsOn() { return g_world.m_clock.isNight || DayLightFactor < 0.5f ? 1 : 0; }

int32_t VehicleLightsDrawn() { return g_lightsDrawn; }

int32_t DrawVehicles(gfx::Device* device, int pass) {
    // Reset before the early return, so a call for another pass also leaves the light count at 0.
    g_lightsDrawn = 0;
    if (!device || pass != VEHICLE_PASS_MAIN) return 0;
    // Daylight is clamped to 0..1 and mapped to 0.25..1, so bodies keep a quarter of their
    // brightness in full darkness.
    const float day = 0.25f + 0.75f * std::fmax(0.0f, std::fmin(1.0f, DayLightFactor));
    const bool lights = VehicleLightsOn() != 0;
    int32_t drawn = 0;
    device->SetFvf(VEHICLE_FVF);
    device->SetTexture(0, nullptr);
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    // Mirroring z in ModelToWorld reverses the winding of the triangles, and the light quads must
    // show from both sides, so nothing is culled.
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
    for (const CVehicle& vehicle : g_world.m_vehicles) {
        if (!vehicle.m_bInUse || !vehicle.m_bVisible) continue;
        const int level = VehicleDetailLevel(vehicle.m_fCameraDistanceRaw, pass);
        // The type is range-checked before it indexes the type and mesh tables below.
        if (level == VEHICLE_LOD_NONE || vehicle.m_iType < 0 || vehicle.m_iType >= VEHICLE_TYPE_COUNT) continue;
        VehicleType& type = g_vehicleTypes[vehicle.m_iType];
        // This writes to the row shared by all vehicles of the type, not to the vehicle itself.
        if (vehicle.m_fCameraDistanceRaw < 20.0f) type.m_iLod = 2;
        // Below the fire threshold the model at index 3 replaces the one for the distance,
        // whatever the level.
        const CModel* model = type.m_pModels[vehicle.m_fHealth < VEHICLE_FIRE_HEALTH ? 3 : level];
        TypeMesh& mesh = g_meshes[vehicle.m_iType];
        if (mesh.model != model) BuildMesh(&mesh, model);
        if (mesh.vertices.empty()) continue;
        // The shaded colours go into the scratch buffer, so the cached ones stay at full
        // brightness and the daylight is not multiplied in again on the next frame.
        g_drawn.resize(mesh.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const ColourVertex& v = mesh.vertices[i];
            const float k = mesh.shade[i] * day;
            const float r = float((v.colour >> 16) & 0xFF) / 255.0f * k, g = float((v.colour >> 8) & 0xFF) / 255.0f * k,
                        b = float(v.colour & 0xFF) / 255.0f * k;
            g_drawn[i] = {v.x, v.y, v.z, Argb(1.0f, r, g, b)};
        }
        const gfx::Matrix world = ModelToWorld(vehicle, type);
        device->SetTransform(gfx::TransformKind::World, world);
        device->DrawPrimitiveUP(gfx::Primitive::TriangleList, uint32_t(g_drawn.size() / 3), g_drawn.data(),
                                sizeof(ColourVertex));
        ++drawn;
        // The lights rely on the world matrix set for the body just above, so they must be drawn
        // before the next vehicle's turn.
        if (!lights) continue;
        g_drawn.clear();
        AddLights(&g_drawn, type, vehicle);
        device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
        // One plus one adds the light's colour to what is already drawn, so dark parts of a colour
        // add little. Depth writes are off so that the crossed quads do not hide one another.
        device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendOne);
        device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendOne);
        device->SetRenderState(gfx::RenderState::ZWriteEnable, 0);
        device->DrawPrimitiveUP(gfx::Primitive::TriangleList, uint32_t(g_drawn.size() / 3), g_drawn.data(),
                                sizeof(ColourVertex));
        // Put back inside the loop, because the next vehicle's body has to be opaque and write
        // depth.
        device->SetRenderState(gfx::RenderState::ZWriteEnable, 1);
        device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    }
    // Later drawing would otherwise inherit the last vehicle's matrix, unlit shading and disabled
    // culling.
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->SetRenderState(gfx::RenderState::Lighting, 1);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullCCW);
    return drawn;
}
