// The car dealership's preview: the model "data\models\cardealership.ms3d" drawn
// with its own textures into a rectangle of the screen, seen by a camera that
// glides from one car stand to the next when another car is selected, with the
// stand markers drawn as glowing squares. Stand i is described by two joints of
// the model: joint i + 9 is the point looked at, joint i + 23 the camera.
#pragma once

#include <cstdint>

class CTextureFont;

constexpr int PREVIEW_TEXTURE_COUNT = 10;
constexpr int PREVIEW_MARKER_FIRST_JOINT = 1;
constexpr int PREVIEW_MARKER_LAST_JOINT = 8;
constexpr int PREVIEW_LOOK_JOINT_BASE = 9;
constexpr int PREVIEW_CAMERA_JOINT_BASE = 23;
constexpr float PREVIEW_GLIDE_STEP = 0.07f;

// (Re)loads the model and its textures; nothing is drawn while the file is missing.
void LoadPreviewModel();
// Frees the model and its textures; the next draw loads them again.
void ReleasePreviewModel();
// The selection changed: the camera glides to the new stand over 15 frames.
void RestartPreviewGlide();
// Draws the preview of stand `selection` into (x, y, width, height) of the screen,
// loading the model first when it is not loaded.
void RenderPreviewModel(int32_t selection, int32_t x, int32_t y, int32_t width, int32_t height);
// The glide's blend factor: 1 once the camera sits at its stand.
float PreviewGlideBlend();
// The name centred over a box: black one pixel right, then white, its top
// h + 45 pixels above box y + heightOffset (h the text's height).
void DrawCenteredNameLabel(CTextureFont* font, const char* name, float boxX, float boxY, float boxWidth,
                           float heightOffset);
