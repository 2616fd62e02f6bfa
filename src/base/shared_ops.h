// One-line operations on the program's records, shared across subsystems.
#pragma once

#include <cstddef>

#include "base/geometry_types.h"

class CEngineCore;

// Calls `function` on each of `count` elements of `elementSize` bytes, in
// order: how the fixed arrays of records are constructed and destroyed.
void CallForEachElement(void* array, size_t elementSize, size_t count, void (*function)(void*));

float SqrtFloat(float x);

// x to the fifth power, by repeated squaring.
double Pow5(double x);

// Callbacks for places that require one when nothing is to be done.
void DoNothing(void* record);
void* ReturnRecord(void* record);

// Zero the matrix and set its diagonal to 1.
void ResetTransformMatrix(Matrix4x4* matrix);
