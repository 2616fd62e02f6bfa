// The infantry's model and instanced drawing: the soldier model posed at three
// fixed frames (halted, dead, and the current walk frame), each pose copied 32
// times into one vertex buffer with an instance number per copy, so one draw
// places up to 32 soldiers from a table of positions and headings.
#pragma once

#include <cstdint>

namespace gfx {
class Device;
class Effect;
class BaseTexture;
class VertexBuffer;
class VertexDeclaration;
}  // namespace gfx

constexpr int32_t INFANTRY_BATCH = 32;
constexpr float INFANTRY_DRAW_DISTANCE2 = 1000.0f;  // twice the camera distance
constexpr float INFANTRY_HALTED_FRAME = 5.0f;
constexpr float INFANTRY_DEAD_FRAME = 90.0f;
constexpr const char* INFANTRY_MODEL_PATH = "data\\models\\MarineAnimated.ms3d";
// The model table's rows of the blue and red ragdoll figures: their colour
// textures dress the two teams' soldiers and ragdolls.
constexpr int32_t INFANTRY_TEAM_MODEL[2] = {39, 40};

struct InfantryVertex {
    float position[3];
    float uv[2];
    float normal[3];
    float tangent[4];
    float instance;  // 0 .. 31: the row of the batch's position table
};
static_assert(sizeof(InfantryVertex) == 52, "an infantry vertex is 52 bytes");

struct HumanData {
    gfx::Device* device;
    gfx::VertexDeclaration* declaration;
    gfx::VertexBuffer* halted;
    gfx::VertexBuffer* dead;
    gfx::VertexBuffer* walk;
    int32_t triangles;
    double walkFrame;  // the frame the walk buffer holds
};
extern HumanData g_humanData;

// What the infantry draw with: the robots' effect (techniques "InstancedHumans"
// and "InstancedHumansLow") and the colour textures of the blue and red team
// models. The robot effect's loader and the model table's rows fill it; with no
// effect nothing is drawn.
struct InfantryDrawSetup {
    gfx::Effect* effect;
    gfx::BaseTexture* teamColour[2];
};
extern InfantryDrawSetup InfantryDrawing;

// Loads the model and builds the declaration and the three buffers on the
// device; 1 when all exist. A failure is logged and leaves nothing to draw.
int32_t LoadHumanDataOn(gfx::Device* device);
void ReleaseHumanData();
// Fills one buffer from the model's current pose; false when it cannot be locked.
bool BuildInstanceBuffer(gfx::VertexBuffer* buffer);
// The soldiers within drawing distance in front of the camera plane, in record
// order; refreshes each record's camera distance. Returns the count.
int32_t CollectVisibleInfantry(int32_t* out);
// Draws the visible soldiers in batches; returns the number of draw calls.
// InfantryDrawnCount holds the soldiers the last call drew.
int32_t RenderInfantry(int32_t pass);
extern int32_t InfantryDrawnCount;
