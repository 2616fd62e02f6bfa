/*
 * Small helpers that other code can call directly or pass as callbacks.
 */
#include "base/shared_ops.h"

#include <cmath>

#include "base/engine_core.h"
#include "base/geometry.h"

void CallForEachElement(void* array, size_t elementSize, size_t count, void (*function)(void*)) {
    unsigned char* element = static_cast<unsigned char*>(array);
    for (size_t i = 0; i < count; ++i, element += elementSize) function(element);
}

float SqrtFloat(float x) { return std::sqrt(x); }

double Pow5(double x) {
    // For x = 2 this gives 4, then 4 * 4 * 2 = 32, in three multiplications.
    double squared = x * x;
    return squared * squared * x;
}

void DoNothing(void*) {}

void* ReturnRecord(void* record) { return record; }

void ResetTransformMatrix(Matrix4x4* matrix) { MatrixIdentityInPlace(matrix); }
