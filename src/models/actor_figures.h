// The figures of the world's actors in an online game: each actor row the client
// mirrors that stands near enough to the camera gets a skinned character of its
// kind's model, which follows the actor's blended position and plays idle, walk,
// run or death as the actor does; a gangster wears his gang's colour. At most
// ACTOR_FIGURE_SLOTS figures stand at once; a figure is let go when its actor
// leaves use or the sight.
#pragma once

#include <cstdint>

#include "models/animated_actor.h"

constexpr int ACTOR_FIGURE_SLOTS = 32;
constexpr float ACTOR_FIGURE_SIGHT = 200.0f;        // figures stand only this near the camera
constexpr float ACTOR_FIGURE_STEP = 0.001f;         // a smaller move between frames is standing still
constexpr int32_t ACTOR_FIGURE_LAST_GANG_KIND = 9;  // gangsters and police; civilians above wear no gang's colour

// A free figure keeps its character set up, so the next actor of the same
// model takes it without a new instance of the model.
struct ActorFigure {
    CAnimatedActor character;
    int32_t row = -1;  // the actor row it shows, -1 free
    int32_t model = -1;
    float lastPosition[3] = {};
};
extern ActorFigure ActorFigures[ACTOR_FIGURE_SLOTS];

// The character model of an actor kind: gangsters 0 .. 8 and police 9 their own,
// civilians spread over the rest.
int32_t ActorFigureModel(int32_t kind);
// One step of the figures while the client plays a game (else every figure is let
// go): figures made or let go, each placed at its actor, turned toward where it
// walks, its animation chosen from the actor's state and speed, and advanced.
// `timeSeconds` is a clock in seconds; `camera` the world position of the eye.
void UpdateActorFigures(double timeSeconds, const float camera[3]);
// Draws every standing figure (shadow pass, depth pass or the scene); 0 or the
// last failure.
int32_t RenderActorFigures(bool shadow, bool depthPass, const float camera[3]);
// Every figure let go and its character cleared (the models' instances are
// about to be destroyed).
void ResetActorFigures();
// After the models were read again: each set-up figure's sets again.
void RestoreActorFigures();
// Figures standing now.
int32_t ActorFigureCount();
