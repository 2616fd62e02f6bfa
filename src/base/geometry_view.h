// The screen-to-ground pick and the free-camera step, over the view values
// their callers pass in.
#pragma once

#include "base/geometry_types.h"

// Inverts a 4 x 4 matrix; false (and *out untouched) when it is singular.
bool MatrixInverse(Matrix4x4* out, const Matrix4x4* matrix);

// The ground point (y = 0) under screen pixel (x, y): the ray from the camera
// through the pixel's point 5000 units deep in view space, by the projection
// and view matrices and the screen size. False when the screen size or the
// view is unusable or the ray runs parallel to the ground; *out is then left
// as it was.
bool ScreenToWorldRay(float x, float y, const Matrix4x4* projection, const Matrix4x4* view, int width, int height,
                      Vec3* out);

// One step of the free camera, yaw and pitch in degrees: the old position
// goes to *previous, then x += cos(yaw - 90) d, y += cos(pitch * 1.3 + 90) d,
// z += sin(yaw - 90) d.
void CameraFromYawPitch(Vec3* position, Vec3* previous, float yawDegrees, float pitchDegrees, float distance);
