/*
 * Serves the streetlight points in two separate ways: as camera-facing squares to draw, and as a
 * brightness for something standing near them. Drawing builds all the squares afresh on the CPU
 * for the current camera and sends them in one call, so nothing has to be updated when the lights
 * or the camera move.
 */
#include "city/city_streetlights.h"

#include "base/engine_core.h"
#include "base/geometry.h"
#include "city/city.h"
#include "devices/graphics_device.h"
#include "render/render_groups.h"

namespace {

constexpr int BILLBOARD_VERTICES = 6;
constexpr uint32_t STREETLIGHT_COLOUR = 0xFFFFFFFF;

// The billboard's sideways direction: square to the line from the point to the
// camera on the ground plane.
void SidewaysTo(float dx, float dz, float* sx, float* sz) {
    const float length = FastSqrt(dx * dx + dz * dz);
    // A camera straight above or below the point leaves no direction to turn to, and dividing by
    // the zero length would spoil the corners; the x axis is used instead.
    if (!(length > 0.0f)) {
        *sx = 1.0f;
        *sz = 0.0f;
        return;
    }
    *sx = -dz / length;
    *sz = dx / length;
}

}  // namespace

int32_t BuildStreetlightBillboards(const CCity* city, float cameraX, float cameraZ, RenderGroupVertex* vertices) {
    const CityList<CityPoint>& lights = city->streetlights;
    if (!lights.items || !vertices) return 0;
    // Corners as (sideways, up) steps: two triangles of a square.
    const float corners[BILLBOARD_VERTICES][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    int32_t count = 0;
    for (int32_t i = 0; i < lights.count; ++i) {
        // Only whole squares are written: 998 lights fill 5988 of the 5990 vertices, and the next
        // would need 5994.
        if (count + BILLBOARD_VERTICES > STREETLIGHT_BILLBOARD_VERTEX_LIMIT) break;
        const CityPoint& point = lights.items[i];
        float sx, sz;
        SidewaysTo(cameraX - point.x, cameraZ - point.z, &sx, &sz);
        const float h = STREETLIGHT_BILLBOARD_HALF_SIZE;
        for (int c = 0; c < BILLBOARD_VERTICES; ++c) {
            RenderGroupVertex& v = vertices[count + c];
            // The square turns about the vertical axis only and stays upright. With the camera 10
            // units away along +z, the sideways step is (-1, 0), so the corners lie 2 units either
            // side in x and z does not change.
            v.x = point.x + corners[c][0] * h * sx;
            v.y = point.y + corners[c][1] * h;
            v.z = point.z + corners[c][0] * h * sz;
            v.nx = 0.0f;
            v.ny = 1.0f;
            v.nz = 0.0f;
            v.colour = STREETLIGHT_COLOUR;
            v.u0 = v.u1 = v.u2 = (corners[c][0] + 1.0f) * 0.5f;
            // v runs against the height, so the top corners get 0 and the bottom ones 1.
            v.v0 = v.v1 = v.v2 = (1.0f - corners[c][1]) * 0.5f;
        }
        count += BILLBOARD_VERTICES;
    }
    return count;
}

int32_t DrawStreetlightBillboards(const CCity* city) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return 0;
    // Static because thousands of vertices are a heavy load for the stack; calls share this
    // buffer, so they must not overlap.
    static RenderGroupVertex vertices[STREETLIGHT_BILLBOARD_VERTEX_LIMIT];
    // The engine keeps its camera position negated.
    const int32_t count =
        BuildStreetlightBillboards(city, -g_engineCore.m_camPos[0], -g_engineCore.m_camPos[2], vertices);
    if (count < 3) return 0;
    if (g_renderGroups.vertDecl) {
        device->SetVertexDeclaration(g_renderGroups.vertDecl);
    } else {
        device->SetFvf(RENDER_GROUP_FVF);
    }
    // Stays null when the particle group is not in the table, and the squares are then drawn
    // without a texture.
    gfx::BaseTexture* texture = nullptr;
    if (RENDER_GROUP_PARTICLES < g_renderGroupCount) {
        texture = g_renderGroupTable[RENDER_GROUP_PARTICLES].colourTexture.Get();
    }
    device->SetTexture(0, texture);
    device->DrawPrimitiveUP(gfx::Primitive::TriangleList, count / 3, vertices, sizeof(RenderGroupVertex));
    return count / 3;
}

float StreetlightLight(const CCity* city, float x, float y, float z, float colour[4]) {
    const CityList<CityPoint>& lights = city->streetlights;
    if (!lights.items || lights.count <= 0) return 0.0f;
    // Negative means no distance taken yet, since a real one cannot be below zero.
    float nearest = -1.0f;
    for (int32_t i = 0; i < lights.count; ++i) {
        const CityPoint& point = lights.items[i];
        const float dx = point.x - x, dy = point.y - y, dz = point.z - z;
        const float d = FastSqrt(dx * dx + dy * dy + dz * dz);
        if (nearest < 0.0f || d < nearest) nearest = d;
    }
    const float reach = nearest < STREETLIGHT_REACH ? nearest : STREETLIGHT_REACH;
    colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
    // Falls in a straight line from 2 at the lamp to 1 at 5.5 units and 0 from 11 on; the colour
    // is set to white even when the result is 0.
    return (STREETLIGHT_REACH - reach) / STREETLIGHT_REACH * 2.0f;
}
