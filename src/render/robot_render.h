// Drawing of robots and of every other model of the robot model table through
// temporary robot records: one part slot at a time with the robot effect, the
// robots' pass of the scene, and the world objects (bases, command-point flags,
// missiles, environment buildings, craft).
#pragma once

#include <cstdint>

struct CRobot;
struct RobotModelRecord;
namespace gfx {
class Device;
class Effect;
}  // namespace gfx

constexpr float ROBOT_PART_RANGE = 150.0f;  // parts beyond the chassis
constexpr float ROBOT_DEPTH_RANGE = 50.0f;  // the early depth pass
constexpr float ROBOT_SIMPLE_RANGE = 200.0f;

// What the robot renderer drew since the counts were last taken and cleared
// (the frame-rate line shows a frame's): robots drawn in the main scene's pass
// and draw calls of every model it drew.
struct RobotDrawCounts {
    int32_t robots = 0;
    int32_t drawCalls = 0;
};
extern RobotDrawCounts RobotDrawCount;

// The robots' pass: pass 0 the main scene, 1 the early depth pass; the robot
// `skip` is not drawn. Then the world objects.
void RenderRobots(int32_t skip, int32_t pass);
// Draws one slot of a record; returns the effect's last result (0 when nothing was drawn).
// Sets the effect's world matrices to the identity and its view and
// view-projection to the device's current transforms.
void SetDeviceTransforms(gfx::Effect* effect, gfx::Device* device);
int RenderRobot(const CRobot* robot, int32_t slot, uint8_t shadow, uint8_t post, uint8_t selfShadow, uint8_t building);
// The technique RenderRobot picks for a slot's model in a normal pass.
const char* RobotTechnique(const CRobot& robot, int32_t slot, uint8_t shadow, uint8_t post, uint8_t selfShadow,
                           uint8_t building, float cameraDistance);
// Hands a material's three textures (set 0 near, 1 far) to the robot effect,
// skipping those already set.
void SetMaterialTextures(int32_t set, int32_t material, const RobotModelRecord* record);
// Forgets the textures last handed over (a new effect or a device reset).
void ForgetMaterialTextures();

// The title-text record's self-shadow map goes with the robot effect.
void ReleaseTitleTextShadowMap();

// The light map's shadow caster of pool robot `index`: its chassis flattened
// along the light.
void RenderRobotShadow(int32_t index);
// The missiles in flight as shadow casters.
void RenderIcbmShadows();
// The environment objects that carry a marker light (the silos, kind '#'):
// their (x, z) into `positions`, at most `max`; returns the count.
constexpr uint8_t MARKER_LIGHT_KIND = '#';
int MarkerLights(float (*positions)[2], int max);

void RenderCommandPoints(int32_t shadowFlag, int32_t postFlag);
void RenderWorldObjectsShadowPass();
void RenderEnvironmentObjects(int32_t shadowFlag, int32_t postFlag, int32_t nearOnly);
// The four craft as model 43.
void RenderCraft();
// The physics' ragdoll drawer: the blue ragdoll figure's model (its boxes bound
// to the eleven bones) placed by the bone matrices, in the team's colours.
void DrawRagdollFigure(const float bones[11][16], int32_t team);
