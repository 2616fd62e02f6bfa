// Effects: techniques of passes, each pass a GLSL program and render states,
// with parameters set by name. Names may address an array element
// ("lightColors[2]"), a struct member ("sun.color") or both ("lights[1].range").
// Setting a name the effect doesn't have is logged once and ignored.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

namespace gfx {

enum EffectBeginFlags : uint32_t { kEffectDontSaveState = 1 };

class Effect : public Resource {
public:
    virtual int SetTechnique(const char* name) = 0;
    virtual const char* GetCurrentTechnique() const = 0;
    virtual bool HasTechnique(const char* name) const = 0;
    virtual bool HasParameter(const char* name) const = 0;

    // Begin saves the render states the passes change (unless kEffectDontSaveState)
    // and End restores them.
    virtual int Begin(uint32_t* passCount, uint32_t flags) = 0;
    virtual int BeginPass(uint32_t pass) = 0;
    // Sends parameters changed inside a pass to the device.
    virtual int CommitChanges() = 0;
    virtual int EndPass() = 0;
    virtual int End() = 0;
    // Lets go of the default-pool textures set on the effect (a reset needs them
    // gone); they must be set again afterwards. Nothing else is lost.
    virtual int OnLostDevice() = 0;
    virtual int OnResetDevice() = 0;

    virtual int SetFloat(const char* name, float value) = 0;
    virtual int SetInt(const char* name, int value) = 0;
    virtual int SetBool(const char* name, bool value) = 0;
    virtual int SetVector(const char* name, const Vec4& value) = 0;
    virtual int SetMatrix(const char* name, const Matrix& value) = 0;
    virtual int SetFloatArray(const char* name, const float* values, int count) = 0;
    virtual int SetVectorArray(const char* name, const Vec4* values, int count) = 0;
    virtual int SetMatrixArray(const char* name, const Matrix* values, int count) = 0;
    // Raw floats into the parameter (or element, or member), at most its size.
    virtual int SetValue(const char* name, const void* data, uint32_t bytes) = 0;
    virtual int SetTexture(const char* name, BaseTexture* texture) = 0;

    virtual int GetFloat(const char* name, float* out) const = 0;
    virtual int GetVector(const char* name, Vec4* out) const = 0;
    virtual int GetMatrix(const char* name, Matrix* out) const = 0;
    virtual int GetValue(const char* name, void* out, uint32_t bytes) const = 0;
};

}  // namespace gfx
