/*
 * Carries out what the world asks of the sound, interface, effects, character and script code.
 * InstallWorldOutputs fills g_worldOutputs with functions of those modules or with the small
 * adapters here, which fetch the notification tables, console and camera through the world's links
 * on each call. That table is filled during static initialisation, while the hooks Lua uses to
 * reach the world need their own call to InstallRobotScriptHooks.
 */
#include "game/world_outputs.h"

#include "base/console.h"
#include "city/props.h"
#include "devices/cue_player.h"
#include "devices/lua_engine.h"
#include "models/actor_figures.h"
#include "models/animated_actor.h"
#include "models/multi_anim.h"
#include "net/client.h"
#include "platform/os/clock.h"
#include "render/imposters.h"
#include "render/particles.h"
#include "render/sprite_effects.h"
#include "ui/notifications.h"
#include "world/game_world.h"
#include "world/robot_ai.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

namespace {

constexpr int32_t POLICE_CHARACTER_KIND = 7;

// The frame count of the instanced character table's update, kept within 12 (a
// multiple of its 4- and 6-frame steps).
int32_t InstancedCharacterFrame = 0;

// A link that is not set reads as 0, so its flag counts as off.
uint8_t Byte(const uint8_t* value) { return value ? *value : 0; }

// Seconds on a high-resolution clock started on first use.
double CharacterClockSeconds() {
    static const double start = os::MonotonicMs();
    return (os::MonotonicMs() - start) / 1000.0;
}

void PlayCue(const char* name, float x, float y, float z) { g_audio.Play3DCue(name, x, y, z); }

// Without notification tables the text is dropped silently.
void Notify(const char* text, const float position[3], const float colour[4]) {
    if (NotificationTables* tables = WorldNotifications()) AddNotification(tables, text, position, colour);
}

void PostMessageToHud(const char* text, uint8_t style, const float position[3]) {
    NotificationTables* tables = WorldNotifications();
    if (!tables) return;
    // The message is handed on even when `accepting` is false; the flag is true only when the
    // engine has started, the game is not over, nobody is spectating and no menu holds the game.
    GameMessageContext context{};
    context.accepting =
        WorldEngineStarted() && !Byte(g_worldHost.gameOver) && !Byte(g_worldHost.spectatorMode) && !WorldMenuHold();
    context.now = WorldNow();
    context.hour = g_world.m_clock.gameHour;
    context.minute = g_world.m_clock.gameMinute;
    context.console = WorldConsole();
    AddGameMessage(tables, context, text, style, position);
}

void CenterMessage(const char* text, const float colour[4]) {
    if (NotificationTables* tables = WorldNotifications()) SetCenterMessage(tables, text, colour);
}

void ClearParticles() {
    CImposterSystem::Reset();
    ResetParticles();
}

// Entries are only marked as free; their other fields keep the old values.
void ClearSprites() {
    for (AnimatedSprite& sprite : g_spriteEffects.sprites) sprite.inUse = 0;
    for (SkidMark& mark : g_spriteEffects.skidMarks) mark.inUse = 0;
}

// `model` must be a valid index into CharacterModels. Position, gang and police kind are written
// after Setup has succeeded, so a failed spawn sets none of them.
int32_t SpawnCharacter(int32_t model, const float position[3], uint8_t gang, uint8_t police) {
    CConsole* console = WorldConsole();
    int32_t slot = GetFreeAnimatedActorSlot();
    if (slot < 0) {
        ConsolePrint(console, "ERROR! Failed to spawn character (AT MAX PER WORLD %d)!", ANIMATED_ACTOR_SLOTS);
        return CHARACTER_NO_SLOT;
    }
    CAnimatedActor& character = AnimatedActors[slot];
    if (character.Setup(&CharacterModels[model], CharacterClockSeconds(), model) != 0) {
        ConsolePrint(console, "ERROR! Failed to spawn character slot:%d!", slot);
        // Frees the slot again, whatever Setup had marked before it failed.
        character.m_active = 0;
        character.m_controller.running = 0;
        return CHARACTER_SETUP_FAILED;
    }
    character.m_stateByte = 0;
    if (police) character.m_kind = POLICE_CHARACTER_KIND;
    for (int k = 0; k < 3; ++k) character.m_position[k] = position[k];
    character.m_controller.running = 0;
    character.m_gang = gang;
    return CHARACTER_SPAWNED;
}

// The camera position is stored negated, so a stored (-10, -2, 5) becomes the eye (10, 2, -5);
// without a camera the eye is the origin. UpdateInstancedCharacters gets the stored, still negated
// pointer instead.
void StepCharacters() {
    UpdateAnimatedActors(WorldNow() / 1000.0);
    const float* stored = g_worldHost.cameraPosition;
    const float eye[3] = {stored ? -stored[0] : 0.0f, stored ? -stored[1] : 0.0f, stored ? -stored[2] : 0.0f};
    UpdateActorFigures(WorldNow() / 1000.0, eye);
    UpdateInstancedCharacters(g_worldHost.cameraPosition, g_worldHost.viewPlane, InstancedCharacterFrame);
    InstancedCharacterFrame = (InstancedCharacterFrame + 1) % 12;
}

// CallRobotScript passes g_lua on without a check, so this must be asked first.
bool RobotScriptReady() { return g_lua != nullptr; }

void CallRobotScript(int32_t robot, double pathNode, double pathLength, double target, double waypointAngle) {
    // The order is the script function's parameter order: one text, then five numbers. An entry
    // with a null text carries its number, and the count passed below must match the array.
    const LuaArgument arguments[6] = {
        {"-This is a test string-", 0.0},
        {nullptr, double(robot)},
        {nullptr, pathNode},
        {nullptr, pathLength},
        {nullptr, target},
        {nullptr, waypointAngle},
    };
    CallScriptFunction(g_lua, "GeneralAICallback", arguments, 6, 1);
}

}  // namespace

// Since this runs before main, the table must not have a dynamic initialiser in another object,
// which could run later and wipe the hooks.
void InstallWorldOutputs() {
    WorldOutputs& outputs = g_worldOutputs;
    outputs.emitParticle = EmitParticle;
    outputs.playCue = PlayCue;
    outputs.postNotification = Notify;
    outputs.postGameMessage = PostMessageToHud;
    outputs.postCenterMessage = CenterMessage;
    outputs.clearParticles = ClearParticles;
    outputs.clearSprites = ClearSprites;
    outputs.resetPropCounter = ResetPropCounter;
    outputs.spawnCharacter = SpawnCharacter;
    outputs.resetCharacters = ResetAnimatedActors;
    outputs.stepCharacters = StepCharacters;
    outputs.robotScriptReady = RobotScriptReady;
    outputs.callRobotScript = CallRobotScript;
    WorldSpeakRequestSender = SendActorSpeakRequest;
}

// Every program that links the client (the game, its tests, tools and benchmarks)
// has the outputs installed before main: bxgame's link options keep this object
// (src/CMakeLists.txt).
extern const bool g_worldOutputsInstalled = (InstallWorldOutputs(), true);

void InstallRobotScriptHooks() {
    SetLuaWorldHooks(LuaWorldHooks{WORLD_ROBOT_COUNT, RobotScriptVehicleInSlot, RobotScriptDriverInput,
                                   RobotScriptGroundHeight, RobotScriptWaypoint});
}
