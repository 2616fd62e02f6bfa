/*
 * Builds flat coloured bands on the ground as one triangle list and draws them in a single call.
 * The public Add functions append to the shared g_ribbons array and return the number of steps
 * added; AddStep does the writing, and its refusal when the array is full ends the caller's loop
 * early. RenderPathRibbons empties the array first, so ribbons added before it are lost. It then
 * adds the drag outline and the local gang's paths, and draws them over the picture.
 */
#include "render/path_ribbons.h"

#include <cmath>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/grid_paths.h"
#include "world/robot.h"

RibbonVertices g_ribbons{};

namespace {

constexpr uint32_t kRibbonFvf = gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfDiffuse | gfx::kFvfTex3;
constexpr float kTwoPi = 6.2831853f;
constexpr uint32_t kDragColour = 0xC8F0F0F0u;
constexpr int32_t kVerticesPerStep = 6;

int32_t ColourByte(float c) {
    // Colours are darkened to three quarters and cut to whole numbers: 1.0 gives 191 and 0.5 gives
    // 95. Inputs above about 1.33 stop at 255.
    const float v = c * 0.75f * 255.0f;
    return v <= 0.0f ? 0 : v >= 255.0f ? 255 : int32_t(v);
}

LineVertex Vertex(const Vec3& p, uint32_t colour, float u, float v) {
    LineVertex out{};
    out.position[0] = p.x;
    out.position[1] = p.y + RIBBON_LIFT;
    out.position[2] = p.z;
    out.normal[1] = 1.0f;
    out.colour = colour;
    out.uv[0] = u;
    out.uv[1] = v;
    return out;
}

// One flat step of the band from a to b: two triangles across the ground.
bool AddStep(const Vec3& a, const Vec3& b, uint32_t colour) {
    // A step is added whole or not at all, so the array holds complete triangles.
    if (g_ribbons.count + kVerticesPerStep > RIBBON_VERTEX_LIMIT) return false;
    float dx = b.x - a.x, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Length is measured across the ground only. Two points at the same x and z would divide by
    // zero, so they take a fixed direction instead, which keeps the vertices finite.
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    } else {
        dx = 1.0f;
        dz = 0.0f;
    }
    // The direction turned a quarter round: a step along +x gets its side along +z. Each step
    // works out its own side, so neighbouring steps do not share corners at a bend.
    const Vec3 side{-dz * RIBBON_HALF_WIDTH, 0.0f, dx * RIBBON_HALF_WIDTH};
    const Vec3 a0{a.x - side.x, a.y, a.z - side.z}, a1{a.x + side.x, a.y, a.z + side.z};
    const Vec3 b0{b.x - side.x, b.y, b.z - side.z}, b1{b.x + side.x, b.y, b.z + side.z};
    LineVertex* v = g_ribbons.vertices + g_ribbons.count;
    v[0] = Vertex(a0, colour, 0, 0);
    v[1] = Vertex(a1, colour, 1, 0);
    v[2] = Vertex(b0, colour, 0, 1);
    v[3] = Vertex(a1, colour, 1, 0);
    v[4] = Vertex(b1, colour, 1, 1);
    v[5] = Vertex(b0, colour, 0, 1);
    g_ribbons.count += kVerticesPerStep;
    return true;
}

// Repeats the end points for an index outside the list, because the curve needs a neighbour on
// both sides of a span. With two points, the only span uses points 0, 0, 1, 1.
Vec3 At(const Vec3* points, int32_t count, int32_t i) { return points[i < 0 ? 0 : i >= count ? count - 1 : i]; }

}  // namespace

uint32_t RibbonColour(const float colour[4]) {
    return (0xFFu << 24) | (uint32_t(ColourByte(colour[0])) << 16) | (uint32_t(ColourByte(colour[1])) << 8) |
           uint32_t(ColourByte(colour[2]));
}

int32_t AddSplineRibbon(const Vec3* points, int32_t count, uint32_t colour, int32_t maxSteps) {
    if (!points || count < 2) return 0;
    int32_t steps = 0;
    Vec3 previous = points[0];
    for (int32_t span = 0; span + 1 < count; ++span) {
        const Vec3 p0 = At(points, count, span - 1), p1 = points[span], p2 = points[span + 1];
        const Vec3 p3 = At(points, count, span + 2);
        // Counting starts at 1 because `previous` already holds the span's start. The last step
        // has parameter 1 and lands on p2, so the spans join without a gap.
        for (int32_t i = 1; i <= RIBBON_STEPS_PER_SPAN; ++i) {
            if (steps >= maxSteps) return steps;
            const Vec3 next = gfx::Vec3CatmullRom(p0, p1, p2, p3, float(i) / float(RIBBON_STEPS_PER_SPAN));
            // A full array ends the ribbon here; the steps already added stay and are counted.
            if (!AddStep(previous, next, colour)) return steps;
            previous = next;
            ++steps;
        }
    }
    return steps;
}

int32_t AddActorPathRibbon(const CActor& actor, uint32_t colour) {
    if (!actor.m_bInUse || !actor.m_pPath || actor.m_iPathState != 0) return 0;
    const GridPath& path = *actor.m_pPath;
    const int32_t last = int32_t(path.worldPoints.size()) - 1;
    // Starts no earlier than point 1, because the actor's own position takes the place of the
    // point before it.
    int32_t node = actor.m_iPathNode < 1 ? 1 : actor.m_iPathNode;
    if (last < 1 || node > last) return 0;
    // Static storage keeps the 1,024 points off the stack, but calls share it and must not
    // overlap.
    static Vec3 points[1024];
    int32_t n = 0;
    // The height comes from the next path point rather than from the actor.
    points[n++] = {actor.m_vPosition[0], path.worldPoints[size_t(node)].y, actor.m_vPosition[2]};
    for (; node <= last && n < 1024; ++node) points[n++] = path.worldPoints[size_t(node)];
    // The vertex limit serves as a step limit that cannot be reached: a step takes six vertices,
    // so the array fills first.
    return AddSplineRibbon(points, n, colour, RIBBON_VERTEX_LIMIT);
}

int32_t AddRobotPathRibbon(const CRobot& robot, uint32_t colour) {
    if (!robot.m_bInUse || !robot.m_pPath) return 0;
    const GridPath& path = *robot.m_pPath;
    const int32_t last = int32_t(path.worldPoints.size()) - 1;
    const int32_t node = robot.m_iPathNode < 0 ? 0 : robot.m_iPathNode;
    // At least one span must remain. This also catches an empty path, where `last` is -1.
    if (node >= last) return 0;
    // Unlike an actor's ribbon, this one starts at a path point, not where the robot stands. With
    // node 7 and last 9 it passes three points: 7, 8 and 9.
    return AddSplineRibbon(path.worldPoints.data() + node, last - node + 1, colour, RIBBON_VERTEX_LIMIT);
}

int32_t AddCircleRibbon(const Vec3& centre, float radius, int32_t segments, uint32_t colour) {
    int32_t steps = 0;
    for (int32_t i = 0; i < segments; ++i) {
        // Each chord starts at the angle where the one before ended, and the last ends at a full
        // turn, which closes the ring. With no segments the loop does not run, so nothing is
        // divided by zero.
        const float a0 = kTwoPi * float(i) / float(segments), a1 = kTwoPi * float(i + 1) / float(segments);
        const Vec3 from{centre.x + radius * std::cos(a0), centre.y, centre.z + radius * std::sin(a0)};
        const Vec3 to{centre.x + radius * std::cos(a1), centre.y, centre.z + radius * std::sin(a1)};
        if (!AddStep(from, to, colour)) break;
        ++steps;
    }
    return steps;
}

int32_t AddPointRibbon(const Vec3* points, int32_t count, uint32_t colour) {
    // Points after the fourth are ignored, and fewer than two add nothing.
    return AddSplineRibbon(points, count < 4 ? count : 4, colour, RIBBON_POINT_STEPS);
}

void RenderPathRibbons(gfx::Device* device, gfx::Texture* texture, const Vec3* dragArea) {
    g_ribbons.count = 0;
    if (dragArea) {
        // The first corner is repeated to close the outline, so dragArea must point to four
        // corners.
        const Vec3 ring[5] = {dragArea[0], dragArea[1], dragArea[2], dragArea[3], dragArea[0]};
        AddSplineRibbon(ring, 5, kDragColour, RIBBON_POINT_STEPS);
    }
    const int32_t gang = LocalGangIndex();
    if (const CGang* row = GangAt(gang)) {
        const uint32_t colour = RibbonColour(row->colour);
        // A gang's actors lie together in the table, starting at gang x ACTORS_PER_GANG. The
        // GangAt check above keeps an index without a gang out of this sum.
        for (int32_t m = 0; m < ACTORS_PER_GANG; ++m)
            AddActorPathRibbon(g_world.m_actors[gang * ACTORS_PER_GANG + m], colour);
    }
    // Leaves before any device state is touched; the array stays filled even without a device.
    if (!device || g_ribbons.count < 3) return;
    // The states changed here are given back as they were.
    const gfx::RenderState kept[] = {gfx::RenderState::Lighting, gfx::RenderState::ZEnable,
                                     gfx::RenderState::CullMode, gfx::RenderState::AlphaBlendEnable,
                                     gfx::RenderState::SrcBlend, gfx::RenderState::DestBlend};
    // The size and both loops must match the number of entries in `kept`; a state added there
    // needs all three changed.
    uint32_t saved[6] = {};
    for (int i = 0; i < 6; ++i) device->GetRenderState(kept[i], &saved[i]);
    device->SetFvf(kRibbonFvf);
    device->SetTexture(0, texture);
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    // Without the depth test the bands show over everything already drawn, including what stands
    // in front of them.
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->DrawPrimitiveUP(gfx::Primitive::TriangleList, g_ribbons.count / 3, g_ribbons.vertices, LINE_VERTEX_BYTES);
    for (int i = 0; i < 6; ++i) device->SetRenderState(kept[i], saved[i]);
    device->SetTexture(0, nullptr);
}
