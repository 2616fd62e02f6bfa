// Effect parameters, techniques and the pass sequence, shared by both backends.
#include <algorithm>
#include <cstring>

#include "platform/gfx/device_core.h"
#include "platform/os/log_sink.h"

namespace gfx {

// Drops the references SetTexture took; each slot holds one reference of its own, or null.
EffectImpl::~EffectImpl() {
    for (BaseTexture*& t : samplerTextures) {
        if (t) t->Release();
        t = nullptr;
    }
}

// Direct3D-style resets require default-pool textures to be gone first, so only those bindings are
// dropped. Textures of other pools stay bound, while a dropped sampler stays empty until
// SetTexture is called again.
int EffectImpl::OnLostDevice() {
    for (BaseTexture*& t : samplerTextures) {
        if (t && t->GetPool() == Pool::Default) {
            t->Release();
            t = nullptr;
        }
    }
    return kOk;
}

// Null between passes. The pointer leads into desc, so it belongs to the effect and must not
// outlive it.
const EffectPass* EffectImpl::ActivePass() const {
    if (pass < 0 || technique < 0 || technique >= int(desc.techniques.size())) return nullptr;
    const EffectTechnique& t = desc.techniques[size_t(technique)];
    return pass < int(t.passes.size()) ? &t.passes[size_t(pass)] : nullptr;
}

int EffectImpl::SetTechnique(const char* techniqueName) {
    int t = FindTechnique(desc, techniqueName);
    if (t < 0) {
        // insert().second is true just for the first sighting, so a name missed every frame is
        // logged once. The "technique " prefix keeps the key apart from a parameter of the same
        // name.
        if (warned.insert(std::string("technique ") + (techniqueName ? techniqueName : "")).second)
            os::Log("gfx: effect '%s' has no technique '%s'", name.c_str(), techniqueName ? techniqueName : "(null)");
        return kInvalidCall;
    }
    // The technique is frozen between Begin and End: the saved states and the pass index both
    // refer to the one Begin saw.
    if (begun) return kInvalidCall;
    technique = t;
    return kOk;
}

const char* EffectImpl::GetCurrentTechnique() const {
    return desc.techniques.empty() ? "" : desc.techniques[size_t(technique)].name.c_str();
}

// Also true for samplers that read a device stage, although SetTexture refuses those.
bool EffectImpl::HasParameter(const char* n) const {
    return FindParamSlot(desc, n, nullptr) || FindSampler(desc, n) >= 0;
}

int EffectImpl::Begin(uint32_t* passCount, uint32_t flags) {
    if (begun || !device) return kInvalidCall;
    begun = true;
    saveState = (flags & kEffectDontSaveState) == 0;
    saved.clear();
    const EffectTechnique& t = desc.techniques[size_t(technique)];
    if (saveState) {
        // Scans all passes before one of them touches the device, so the values saved are the
        // caller's. A state set by two passes gets one entry, and End writes it back once.
        for (const EffectPass& p : t.passes) {
            for (const EffectStateSetting& s : p.states) {
                bool have = std::any_of(saved.begin(), saved.end(),
                                        [&](const EffectStateSetting& x) { return x.state == s.state; });
                if (!have) saved.push_back({s.state, device->RenderStateValue(s.state)});
            }
        }
    }
    if (passCount) *passCount = static_cast<uint32_t>(t.passes.size());
    device->Record("Begin %s %s", name.c_str(), t.name.c_str());
    return kOk;
}

// Passes don't nest: EndPass must come before the next BeginPass.
int EffectImpl::BeginPass(uint32_t p) {
    if (!begun || pass >= 0 || !device) return kInvalidCall;
    if (p >= desc.techniques[size_t(technique)].passes.size()) {
        os::Log("gfx: effect '%s' technique '%s' has no pass %u", name.c_str(), GetCurrentTechnique(), p);
        return kInvalidCall;
    }
    // Set before the device call, so ActivePass already returns the new pass during it. If that
    // call fails, pass stays set and EndPass or End is still needed.
    pass = static_cast<int>(p);
    return device->ApplyEffectPass(this);
}

// Setters change just the stored values and the dirty flag; this pushes changes made inside an
// open pass to the device.
int EffectImpl::CommitChanges() {
    if (pass < 0 || !device) return kInvalidCall;
    device->CommitEffect(this);
    return kOk;
}

int EffectImpl::EndPass() {
    if (pass < 0) return kInvalidCall;
    // Runs before pass is cleared, so ActivePass still names the pass being closed.
    if (device) device->EndEffectPass(this);
    pass = -1;
    return kOk;
}

int EffectImpl::End() {
    if (!begun) return kInvalidCall;
    // An open pass is closed first, so its teardown comes before the saved states are restored.
    if (pass >= 0) EndPass();
    begun = false;
    if (device) {
        for (const EffectStateSetting& s : saved) device->EffectRenderState(s.state, s.value);
        device->Record("End %s", name.c_str());
    }
    saved.clear();
    return kOk;
}

// Common path of the typed setters. The count is clipped to the slot: four floats sent to a
// three-float slot copy min(4, 3) = 3, and one float sent to a four-float slot changes just the
// first.
int EffectImpl::Write(const char* n, const float* v, int count) {
    ParamSlot slot;
    if (!FindParamSlot(desc, n, &slot)) {
        if (warned.insert(n ? n : "").second)
            os::Log("gfx: effect '%s' has no parameter '%s'", name.c_str(), n ? n : "(null)");
        return kInvalidCall;
    }
    int k = std::min(count, slot.size);
    if (k > 0) std::memcpy(&values[size_t(slot.offset)], v, sizeof(float) * size_t(k));
    dirty = true;
    return kOk;
}

int EffectImpl::SetFloat(const char* n, float v) { return Write(n, &v, 1); }

int EffectImpl::SetInt(const char* n, int v) {
    // The value store holds floats, so integers are exact up to 16777216; 16777217 is stored as
    // 16777216.
    float f = static_cast<float>(v);
    return Write(n, &f, 1);
}

int EffectImpl::SetBool(const char* n, bool v) {
    float f = v ? 1.0f : 0.0f;
    return Write(n, &f, 1);
}

int EffectImpl::SetVector(const char* n, const Vec4& v) { return Write(n, &v.x, 4); }

int EffectImpl::SetMatrix(const char* n, const Matrix& m) { return Write(n, &m.m[0][0], 16); }

int EffectImpl::SetFloatArray(const char* n, const float* v, int count) {
    if (!v || count < 0) return kInvalidCall;
    return Write(n, v, count);
}

int EffectImpl::SetVectorArray(const char* n, const Vec4* v, int count) {
    if (!v || count < 0 || count > (1 << 20)) return kInvalidCall;
    return Write(n, &v->x, count * 4);
}

int EffectImpl::SetMatrixArray(const char* n, const Matrix* m, int count) {
    // The cap keeps the product inside int: 1048576 * 16 = 16777216 floats at most.
    if (!m || count < 0 || count > (1 << 20)) return kInvalidCall;
    return Write(n, &m->m[0][0], count * 16);
}

int EffectImpl::SetValue(const char* n, const void* data, uint32_t bytes) {
    if (!data) return kInvalidCall;
    ParamSlot slot;
    // Write repeats the failed lookup, which logs the name and returns the error before the null
    // pointer is read.
    if (!FindParamSlot(desc, n, &slot)) return Write(n, nullptr, 0);
    // Whole floats only: 10 bytes copy 10 / 4 = 2 floats. The bits are taken as they are, without
    // the conversion SetInt does.
    uint32_t k = std::min<uint32_t>(bytes / sizeof(float), uint32_t(slot.size));
    std::memcpy(&values[size_t(slot.offset)], data, k * sizeof(float));
    dirty = true;
    return kOk;
}

int EffectImpl::SetTexture(const char* n, BaseTexture* texture) {
    int s = FindSampler(desc, n);
    // A sampler with a stage reads the device's own texture there, so it can't be set through the
    // effect.
    if (s < 0 || desc.samplers[size_t(s)].stage >= 0) {
        if (warned.insert(n ? n : "").second)
            os::Log("gfx: effect '%s' has no texture '%s'", name.c_str(), n ? n : "(null)");
        return kInvalidCall;
    }
    // Null skips this check and unbinds the sampler.
    if (texture && (texture->GetKind() == TextureKind::Cube) != desc.samplers[size_t(s)].cube) {
        os::Log("gfx: effect '%s' texture '%s' given the wrong kind of texture", name.c_str(), n);
        return kInvalidCall;
    }
    // AddRef comes before Release: setting the texture already bound could otherwise free it while
    // it is being stored.
    if (texture) texture->AddRef();
    if (samplerTextures[size_t(s)]) samplerTextures[size_t(s)]->Release();
    samplerTextures[size_t(s)] = texture;
    dirty = true;
    return kOk;
}

// Copies the smaller of the request and the slot; bytes of out beyond that keep their old content.
int EffectImpl::GetValue(const char* n, void* out, uint32_t bytes) const {
    ParamSlot slot;
    if (!out || !FindParamSlot(desc, n, &slot)) return kInvalidCall;
    uint32_t k = std::min<uint32_t>(bytes / sizeof(float), uint32_t(slot.size));
    std::memcpy(out, &values[size_t(slot.offset)], k * sizeof(float));
    return kOk;
}

int EffectImpl::GetFloat(const char* n, float* out) const { return GetValue(n, out, sizeof(float)); }

int EffectImpl::GetVector(const char* n, Vec4* out) const {
    // Cleared first, so a failed lookup or a slot shorter than four floats leaves zeros in the
    // rest.
    if (out) *out = {0, 0, 0, 0};
    return GetValue(n, out, sizeof(Vec4));
}

int EffectImpl::GetMatrix(const char* n, Matrix* out) const {
    if (out) *out = Matrix{};
    return GetValue(n, out, sizeof(Matrix));
}

}  // namespace gfx
