/*
 * Answers driver queries from one process-wide settings object and carries out clears, fills,
 * stretches and readbacks on CPU pixels. The driver reads the settings afresh at each call, while
 * a device takes its log switch once, in the constructor, and looks up the reset switch at each
 * reset. Hooks write log lines through Record, and CountCalls and FindCall search them by prefix.
 * A fill of a whole surface may be left pending in the surface, so pixel access here goes through
 * Pixels(), which settles it first.
 */
#include "platform/gfx/recording_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/os/log_sink.h"

namespace gfx {

namespace {

const char* KindName(DeviceKind k) { return k == DeviceKind::Hardware ? "Hardware" : "Software"; }

const char* ProcessingName(VertexProcessing v) {
    switch (v) {
        case VertexProcessing::Hardware:
            return "Hardware";
        case VertexProcessing::Mixed:
            return "Mixed";
        case VertexProcessing::Software:
            return "Software";
    }
    // Reached only by a value outside the enumerators, so CreateDevice can still log such an
    // attempt.
    return "?";
}

RecordingSettings MakeDefaults() {
    RecordingSettings s;
    std::snprintf(s.adapter.driver, sizeof s.adapter.driver, "%s", "recording");
    std::snprintf(s.adapter.description, sizeof s.adapter.description, "%s", "Recording device (no output)");
    s.caps = Caps{DeviceKind::Hardware, 0, 8192, 8192, 1048575, 8, 4, 4, 8, 8, 0x300, 0x300};
    s.desktop = {1024, 768, 60, Format::X8R8G8B8};
    // The sizes share one format and rate, so by default a count or enumeration in another format
    // finds no mode.
    const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};
    for (const auto& wh : sizes) s.modes.push_back({wh[0], wh[1], 60, Format::X8R8G8B8});
    return s;
}

// Holds no data of its own: several drivers share the same settings and the same list of attempts.
class RecordingDriver : public Driver {
public:
    // There is no reference count: the first Release destroys the driver, so it must have come
    // from new.
    void Release() override { delete this; }
    int GetAdapterCount() override { return 1; }
    int GetAdapterInfo(int adapter, AdapterInfo* out) override {
        if (adapter != 0 || !out) return kInvalidCall;
        *out = RecordingDriverSettings().adapter;
        return kOk;
    }
    int GetDeviceCaps(int adapter, DeviceKind kind, Caps* out) override {
        if (adapter != 0 || !out) return kInvalidCall;
        *out = RecordingDriverSettings().caps;
        // One set of caps serves both kinds; only this field is changed to match the kind asked
        // for.
        out->deviceType = kind;
        return kOk;
    }
    int GetModeCount(int adapter, Format format) override {
        if (adapter != 0) return 0;
        const auto& modes = RecordingDriverSettings().modes;
        return static_cast<int>(
            std::count_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.format == format; }));
    }
    int EnumMode(int adapter, Format format, int index, DisplayMode* out) override {
        if (adapter != 0 || !out || index < 0) return kInvalidCall;
        for (const DisplayMode& m : RecordingDriverSettings().modes) {
            if (m.format != format) continue;
            // The index counts matching modes only. With the defaults, index 2 passes 640x480 and
            // 800x600 and returns 1024x768; an index beyond the last match ends in kInvalidCall.
            if (index-- == 0) {
                *out = m;
                return kOk;
            }
        }
        return kInvalidCall;
    }
    int GetDisplayMode(int adapter, DisplayMode* out) override {
        if (adapter != 0 || !out) return kInvalidCall;
        *out = RecordingDriverSettings().desktop;
        return kOk;
    }
    int CreateDevice(int adapter, DeviceKind kind, VertexProcessing vp, PresentParams* params, Device** out) override {
        if (!out || !params) return kInvalidCall;
        *out = nullptr;
        RecordingSettings& s = RecordingDriverSettings();
        // Logged before the adapter, refusal and size checks, so failed attempts are listed too,
        // in order. Calls with a null params or out are not.
        s.attempts.push_back(std::string(KindName(kind)) + "/" + ProcessingName(vp));
        if (adapter != 0) return kInvalidCall;
        for (const auto& r : s.refused)
            if (r.first == kind && r.second == vp) return kNotAvailable;
        // Each side must lie in 1 to 16384. This comes after the refusals, so a refused pair gives
        // kNotAvailable even when its size is bad.
        if (params->backBufferWidth <= 0 || params->backBufferHeight <= 0 || params->backBufferWidth > 16384 ||
            params->backBufferHeight > 16384)
            return kInvalidCall;
        *out = new RecordingDevice(*params);
        return kOk;
    }
    int CheckDeviceFormat(int adapter, uint32_t usage, Format format) override {
        const RecordingSettings& s = RecordingDriverSettings();
        if (adapter != 0 || format == Format::Unknown) return kNotAvailable;
        // With both usage bits set no format passes: this line demands a depth format and the next
        // one rejects it.
        if ((usage & kUsageDepthStencil) && !FormatIsDepth(format)) return kNotAvailable;
        if ((usage & kUsageRenderTarget) && (FormatIsDepth(format) || FormatIsCompressed(format))) return kNotAvailable;
        bool refused =
            std::find(s.unsupportedFormats.begin(), s.unsupportedFormats.end(), format) != s.unsupportedFormats.end();
        return refused ? kNotAvailable : kOk;
    }
    int CheckDeviceMultiSampleType(int adapter, Format format, bool, int samples, uint32_t* qualityLevels) override {
        const RecordingSettings& s = RecordingDriverSettings();
        // Zeroed before the checks, so a refusal doesn't leave the caller's old value in place.
        if (qualityLevels) *qualityLevels = 0;
        bool listed =
            std::find(s.multiSampleFormats.begin(), s.multiSampleFormats.end(), format) != s.multiSampleFormats.end();
        // Counts from 2 up to maxMultiSamples pass, so the default maximum of 0 refuses even a
        // listed format.
        if (adapter != 0 || !listed || samples < 2 || samples > s.maxMultiSamples) return kNotAvailable;
        if (qualityLevels) *qualityLevels = s.multiSampleQualityLevels;
        return kOk;
    }
};

// Fills the rectangle's first row pixel by pixel, then copies that row down. A
// fill of the whole surface is left for the surface to write when its pixels are
// next read: large targets (the 2048 x 2048 light map) are cleared every frame.
void FillSurface(SurfaceImpl* s, const Rect& r, Color color) {
    uint8_t pixel[16];
    // Empty or inverted rectangles must stop here: a negative width would become a huge size_t in
    // the row length below.
    if (!EncodePixel(s->format, color, pixel) || r.right <= r.left || r.bottom <= r.top) return;
    const size_t bytes = size_t(FormatBytes(s->format));
    // The surface keeps a single pixel value and later writes it everywhere, so only a rectangle
    // equal to the whole surface can be deferred.
    if (r.left == 0 && r.top == 0 && r.right == s->width && r.bottom == s->height && bytes <= sizeof pixel &&
        !FormatIsCompressed(s->format)) {
        s->FillLater(pixel, bytes);
        return;
    }
    const size_t pitch = size_t(s->Pitch());
    // Pixels() settles a pending full fill first, so this partial one lands on top of it. With
    // 4-byte pixels and a pitch of 256, left 2 and top 3 start at byte 3 * 256 + 2 * 4 = 776.
    uint8_t* first = s->Pixels() + size_t(r.top) * pitch + size_t(r.left) * bytes;
    for (int x = r.left; x < r.right; ++x) std::memcpy(first + size_t(x - r.left) * bytes, pixel, bytes);
    const size_t rowBytes = size_t(r.right - r.left) * bytes;
    for (int y = r.top + 1; y < r.bottom; ++y) std::memcpy(first + size_t(y - r.top) * pitch, first, rowBytes);
}

}  // namespace

// Built on the first call and shared from then on: a change made through the reference is seen by
// every later reader.
RecordingSettings& RecordingDriverSettings() {
    static RecordingSettings settings = MakeDefaults();
    return settings;
}

// Assigns into the existing object, so references to the settings stay valid, while the logged
// attempts and refusals are replaced by empty lists.
void ResetRecordingSettings() { RecordingDriverSettings() = MakeDefaults(); }

Driver* CreateRecordingDriver() { return new RecordingDriver; }

RecordingDevice::RecordingDevice(const PresentParams& params) {
    // Copied before InitCore so the switch is already set during the core's own set-up.
    recording = RecordingDriverSettings().keepCallLog;
    InitCore(params);
}

// Done here because backend hooks called during the base destructor would no longer reach this
// class's overrides.
RecordingDevice::~RecordingDevice() { DetachAll(); }

int RecordingDevice::CountCalls(const char* prefix) const {
    size_t n = std::strlen(prefix);
    // An entry shorter than the prefix simply fails to match, and an empty prefix counts every
    // entry.
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.compare(0, n, prefix) == 0; }));
}

int RecordingDevice::FindCall(const char* prefix, int from) const {
    size_t n = std::strlen(prefix);
    // A negative start is taken as 0, and one past the end finds nothing. Pass the last result
    // plus 1 to walk through the matches.
    for (size_t i = size_t(std::max(from, 0)); i < calls.size(); ++i)
        if (calls[i].compare(0, n, prefix) == 0) return static_cast<int>(i);
    return -1;
}

void RecordingDevice::BackendCreated(TrackedResource* r) {}

void RecordingDevice::BackendDestroyed(TrackedResource* r) {
    // Internal resources leave no entry, so the log shows only the destruction of the others.
    if (!r->internal) Record("Destroy %s", r->debugName.empty() ? "unnamed" : r->debugName.c_str());
}

void RecordingDevice::BackendUploadBuffer(TrackedResource* r, BufferData* data, uint32_t offset, uint32_t size) {
    Record("Unlock %s %u %u", r->debugName.empty() ? "unnamed" : r->debugName.c_str(), offset, size);
}

void RecordingDevice::BackendClear(int rectCount, const Rect* rects, uint32_t flags, Color color, float z,
                                   uint32_t stencil) {
    SurfaceImpl* target = RenderTargetAt(0);
    // Only colour is handled: depth and stencil values have no effect here, nor does a clear with
    // no target in slot 0.
    if (!(flags & kClearTarget) || !target) return;
    const Viewport& vp = State().viewport;
    // Right and bottom are cut to the target: a viewport at x 100 and 800 wide on a 640-wide
    // target covers 100 to 640.
    Rect area{vp.x, vp.y, std::min(vp.x + vp.width, target->width), std::min(vp.y + vp.height, target->height)};
    if (rectCount == 0) {
        FillSurface(target, area, color);
        return;
    }
    for (int i = 0; i < rectCount; ++i) {
        // Each rectangle is cut to the cleared area; one lying wholly outside comes out empty or
        // inverted and is dropped below.
        Rect r{std::max(rects[i].left, area.left), std::max(rects[i].top, area.top),
               std::min(rects[i].right, area.right), std::min(rects[i].bottom, area.bottom)};
        if (r.left < r.right && r.top < r.bottom) FillSurface(target, r, color);
    }
}

void RecordingDevice::BackendStretchRect(SurfaceImpl* src, const Rect& sr, SurfaceImpl* dst, const Rect& dr,
                                         TextureFilter filter) {
    if (src->format != dst->format) return;  // conversions are left to the GL backend
    int bytes = FormatBytes(src->format);
    // Pixels() matters on both sides: the source must show its pending fill, and a fill still
    // pending on the destination would later be written over the copied pixels.
    const uint8_t* from = src->Pixels();
    uint8_t* to = dst->Pixels();
    int sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    for (int y = 0; y < dh; ++y) {
        // Picks the nearest earlier source row by integer division, whatever the filter: 4 rows
        // shrunk to 2 read rows 0 and 2, and 2 rows stretched to 4 read 0, 0, 1, 1. Columns work
        // the same way.
        int syy = sr.top + y * sh / dh;
        for (int x = 0; x < dw; ++x) {
            int sxx = sr.left + x * sw / dw;
            std::memcpy(to + size_t(dr.top + y) * dst->Pitch() + size_t(dr.left + x) * bytes,
                        from + size_t(syy) * src->Pitch() + size_t(sxx) * bytes, size_t(bytes));
        }
    }
}

void RecordingDevice::BackendColorFill(SurfaceImpl* s, const Rect& rect, Color color) { FillSurface(s, rect, color); }

void RecordingDevice::BackendReadback(SurfaceImpl* target, SurfaceImpl* dest) {
    // The length is the destination's, so the target must hold at least that many bytes in the
    // same format and pitch; nothing is converted.
    std::memcpy(dest->Pixels(), target->Pixels(), dest->ByteSize());
}

int RecordingDevice::BackendReset(const PresentParams& params) {
    // Looked up at each reset, so a living device can be made to fail and then to succeed again.
    return RecordingDriverSettings().failReset ? kFail : kOk;
}

}  // namespace gfx
