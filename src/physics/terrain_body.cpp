/*
 * Turns the ground height grid into a single fixed height-field body. The bytes become samples,
 * the samples a shape and the shape a body, and each local reference is dropped once the next
 * owner has its own.
 */
#include "physics/terrain_body.h"

#include <vector>

#include "base/log.h"
#include "city/height_grid.h"
#include "physics/havok.h"
#include "platform/physkit/body.h"
#include "platform/physkit/shape.h"

void AddTerrainBody(const HeightGrid& grid) {
    phys::World* world = CHavok::World();
    if (!world) {
        return;
    }
    // Heights 0 .. 1 from the grid's bytes; the last grid row and column are not used.
    // The kit keeps its own copy, so this array lives only for the build.
    std::vector<float> samples(static_cast<size_t>(TERRAIN_SAMPLES) * TERRAIN_SAMPLES);
    for (int x = 0; x < TERRAIN_SAMPLES; ++x) {
        for (int z = 0; z < TERRAIN_SAMPLES; ++z) {
            // The two arrays have different strides, so the index is worked out separately for
            // each. A byte of 51 becomes 0.2, which the shape's y scale of 255 turns back into 51
            // units.
            samples[static_cast<size_t>(x) * TERRAIN_SAMPLES + z] =
                grid.heights[x * HEIGHT_GRID_SIZE + z] / TERRAIN_HEIGHT_SCALE;
        }
    }
    phys::HeightFieldDesc field;
    field.xResolution = TERRAIN_SAMPLES;
    field.zResolution = TERRAIN_SAMPLES;
    field.samples = samples.data();
    field.scale = Vec3{TERRAIN_SAMPLE_SPACING, TERRAIN_HEIGHT_SCALE, TERRAIN_SAMPLE_SPACING};
    phys::Shape* shape = phys::CreateHeightFieldShape(field);
    if (!shape) {
        WriteLog("CHavok::[The terrain shape could not be made; the world has no ground]");
        return;
    }
    phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = phys::MotionType::Fixed;
    desc.friction = TERRAIN_FRICTION;
    // The position is that of sample (0, 0), not the centre: 511 steps of 8 from -2052 put the
    // last sample at 2036.
    desc.position = Vec3{TERRAIN_ORIGIN, 0.0f, TERRAIN_ORIGIN};
    phys::Body* body = phys::CreateBody(desc);
    if (body) {
        world->AddBody(body);
        body->RemoveReference();
    }
    shape->RemoveReference();
}
