// The skinned characters: two arrays of character slots (two gang characters
// and six walking characters), the table of 35 character models, and setting a
// character up on a model. A character model without an animation controller
// cannot be set up; the .x loader that gives the models their controllers comes
// with the character models.
#pragma once

#include <cstdint>

constexpr int ANIMATED_ACTOR_SLOTS = 2;
constexpr int WALKING_CHARACTER_SLOTS = 6;
constexpr int CHARACTER_MODEL_COUNT = 35;
constexpr int32_t ANIMATED_SETUP_NO_CONTROLLER = 1;

struct CMultiAnim {
    void* animationController;  // null until the model is loaded
};
extern CMultiAnim CharacterModels[CHARACTER_MODEL_COUNT];

struct AnimationController {
    uint8_t running;
};

class CAnimatedActor {
public:
    // 0 on success; ANIMATED_SETUP_NO_CONTROLLER when the model has no animation
    // controller.
    int32_t Setup(CMultiAnim* model, double timeSeconds, int32_t modelIndex);

    uint8_t active;
    AnimationController controller;
    uint8_t stateByte;
    int32_t kind;
    uint8_t gang;
    float position[3];
    float heading;
    int32_t modelIndex;
    double setupTime;
};

extern CAnimatedActor AnimatedActors[ANIMATED_ACTOR_SLOTS];
extern CAnimatedActor WalkingCharacters[WALKING_CHARACTER_SLOTS];
// The character the camera follows, -1 for none.
extern int32_t CameraFollowIndex;

// The first of the two gang character slots that is not active, or -1.
int32_t GetFreeAnimatedActorSlot();
// Every character slot released and inactive, no followed character.
void ResetAnimatedActors();
