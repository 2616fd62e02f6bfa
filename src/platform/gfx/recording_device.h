// The recording backend: no drawing, but every buffer, texture and state is
// kept on the CPU and the latest calls are logged, so tests can inspect what the game
// asked of the device. Clears, colour fills and stretches work on the CPU copies.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/device_core.h"

namespace gfx {

// What the next recording driver reports and refuses. Tests change it before
// creating the driver; ResetRecordingSettings restores the defaults (one
// adapter, a 1024x768 desktop, a handful of 60 Hz modes, shader model 3).
struct RecordingSettings {
    AdapterInfo adapter;
    Caps caps;
    DisplayMode desktop;
    std::vector<DisplayMode> modes;
    // Device creation fails for these (kind, vertex processing) pairs.
    std::vector<std::pair<DeviceKind, VertexProcessing>> refused;
    bool failReset = false;
    // Formats CheckDeviceFormat refuses, and the highest multisample count render
    // targets of the listed formats offer (0: none) with its quality levels.
    std::vector<Format> unsupportedFormats;
    std::vector<Format> multiSampleFormats;
    int maxMultiSamples = 0;
    uint32_t multiSampleQualityLevels = 1;
    // Every CreateDevice attempt, as "Hardware/Mixed" etc.
    std::vector<std::string> attempts;
    // Whether new devices keep the call log. Formatting every call costs about a
    // tenth of a microsecond; the game itself never reads the log, so its headless
    // runs turn it off.
    bool keepCallLog = true;
};
RecordingSettings& RecordingDriverSettings();
void ResetRecordingSettings();

class RecordingDevice : public DeviceCore {
public:
    explicit RecordingDevice(const PresentParams& params);
    ~RecordingDevice() override;

    // Count of recorded calls starting with prefix.
    int CountCalls(const char* prefix) const;
    // Index of the first recorded call starting with prefix at or after from, or -1.
    int FindCall(const char* prefix, int from = 0) const;

protected:
    void BackendCreated(TrackedResource* r) override;
    void BackendDestroyed(TrackedResource* r) override;
    void BackendUploadSurface(SurfaceImpl* s) override {}
    void BackendUploadBuffer(TrackedResource* r, BufferData* data, uint32_t offset, uint32_t size) override;
    void BackendGenerateMips(TextureStorage* t) override {}
    void BackendClear(int rectCount, const Rect* rects, uint32_t flags, Color color, float z,
                      uint32_t stencil) override;
    void BackendDraw(const DrawCall& call) override {
        drawnPrimitives_ += uint64_t(call.primCount) * (call.instances > 1 ? call.instances : 1);
    }
    void BackendStretchRect(SurfaceImpl* src, const Rect& srcRect, SurfaceImpl* dst, const Rect& dstRect,
                            TextureFilter filter) override;
    void BackendColorFill(SurfaceImpl* s, const Rect& rect, Color color) override;
    void BackendReadback(SurfaceImpl* target, SurfaceImpl* dest) override;
    int BackendPresent() override { return kOk; }
    int BackendReset(const PresentParams& params) override;
    bool BackendCompileEffect(EffectImpl* e, std::string* errors) override { return true; }
    void BackendApplyPass(EffectImpl* e) override {}
    void BackendCommitEffect(EffectImpl* e) override {}
    void BackendEndPass(EffectImpl* e) override {}
    uint32_t BackendTextureMemory() override { return 512u << 20; }
    // Nothing is rasterised here: an occlusion query counts the primitives
    // drawn while it was open, and its count is ready at once.
    void BackendQueryBegin(QueryImpl* q) override { q->countFrom = drawnPrimitives_; }
    void BackendQueryEnd(QueryImpl* q) override { q->result = uint32_t(drawnPrimitives_ - q->countFrom); }
    bool BackendQueryResult(QueryImpl* q, uint32_t* count) override {
        *count = q->result;
        return true;
    }

private:
    uint64_t drawnPrimitives_ = 0;
};

Driver* CreateRecordingDriver();

}  // namespace gfx
