// What the world asks of the program that shows it: particles, 3D cues, the HUD's
// texts, the gang characters' animated figures and the robots' AI script. The
// world only calls these hooks; the client side (game/world_outputs.cpp) installs
// them at start-up. With a hook unset (a server, the simulation's link check) the
// world asks nothing of it and decides the same.
#pragma once

#include <cstdint>

// Kinds the game emits; kinds 2, 4, 6 and 7 are drawn, the others only age.
constexpr uint8_t PARTICLE_KIND_SMOKE = 2;
constexpr uint8_t PARTICLE_KIND_FLASH = 4;
constexpr uint8_t PARTICLE_KIND_BLOOD = 5;
constexpr uint8_t PARTICLE_KIND_DUST = 6;
constexpr uint8_t PARTICLE_KIND_TRAIL = 7;

struct ParticleDesc {
    float position[3];  // with `follow`: the offset from the followed point
    float colour[4];
    float velocity[3];
    float acceleration[3];  // kept with the particle
    float fade;             // life lost per frame step
    int32_t kind;           // 0 .. 255
    float size;
    const float* follow;  // a point the particle moves with, or null
    // The followed object's in-use byte, or null: once it reads 0 the particle
    // lets go and stays where it was last drawn.
    const uint8_t* followAlive;
};

// What AddGangMember's character request answers.
constexpr int32_t CHARACTER_SPAWNED = 0;
constexpr int32_t CHARACTER_NO_SLOT = -1;       // every character slot is in use
constexpr int32_t CHARACTER_SETUP_FAILED = -2;  // the slot's figure could not be set up

struct WorldOutputs {
    void (*emitParticle)(const ParticleDesc& particle);
    void (*playCue)(const char* name, float x, float y, float z);
    // The HUD's texts: a floating notification, a game message, the centre message.
    void (*postNotification)(const char* text, const float position[3], const float colour[4]);
    void (*postGameMessage)(const char* text, uint8_t style, const float position[3]);
    void (*postCenterMessage)(const char* text, const float colour[4]);
    // Empties the particle ring and the imposters, and the animated sprites and skid marks.
    void (*clearParticles)();
    void (*clearSprites)();
    // Starts the city props' counter again (with the debris).
    void (*resetPropCounter)();
    // The gang characters' figures: one set up at a spawn point for a gang (its
    // model row, police or not); all freed; all stepped once per world tick.
    int32_t (*spawnCharacter)(int32_t model, const float position[3], uint8_t gang, uint8_t police);
    void (*resetCharacters)();
    void (*stepCharacters)();
    // The robots' AI script: whether it is loaded, and its callback for one robot.
    bool (*robotScriptReady)();
    void (*callRobotScript)(int32_t robot, double pathNode, double pathLength, double target, double waypointAngle);
};
extern WorldOutputs g_worldOutputs;

// The world's calls of the hooks above; each does nothing while its hook is unset.
void EmitWorldParticle(const ParticleDesc& particle);
void PlayWorldCue(const char* name, float x, float y, float z);
void ClearWorldParticles();
void ClearWorldSprites();
