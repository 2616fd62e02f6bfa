// The drawing device: resources, states, transforms, draws and presentation,
// in the conventions of the game's original 3D interface (row vectors,
// left-handed, ARGB colours, depth 0..1). Backends: OpenGL 3.3 (in a window
// or offscreen) and a recording device that keeps every call for tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/types.h"

namespace gfx {

class Device;
class Effect;

// Reference counted; the creator holds the first reference. Release returns
// the remaining count and frees the object at zero.
class Resource {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual Pool GetPool() const = 0;
    // A short name that shows up in the device's logs (optional).
    virtual void SetDebugName(const char* name) = 0;

protected:
    virtual ~Resource() = default;
};

struct SurfaceDesc {
    Format format;
    uint32_t usage;
    Pool pool;
    int width, height;
};

struct LockedRect {
    int pitch;   // bytes per row (row of blocks for compressed formats)
    void* bits;  // first byte of the locked rectangle
};

class Surface : public Resource {
public:
    virtual void GetDesc(SurfaceDesc* desc) const = 0;
    // rect null = the whole surface. Render targets and depth surfaces can't be locked.
    virtual int LockRect(LockedRect* out, const Rect* rect, uint32_t flags) = 0;
    virtual int UnlockRect() = 0;
};

enum class TextureKind : uint8_t { Flat, Cube };

class BaseTexture : public Resource {
public:
    virtual TextureKind GetKind() const = 0;
    virtual int GetLevelCount() const = 0;
    // Rebuilds levels 1.. from level 0 (textures made with kUsageAutoGenMipmap).
    virtual void GenerateMipSubLevels() = 0;
    // The most detailed level drawn (0 = the full size), kept within the chain;
    // returns the previous one.
    virtual int SetLOD(int level) = 0;
    virtual int GetLOD() const = 0;
};

class Texture : public BaseTexture {
public:
    virtual int GetLevelDesc(int level, SurfaceDesc* desc) const = 0;
    // The level's surface with one added reference (release it when done).
    virtual int GetSurfaceLevel(int level, Surface** out) = 0;
    virtual int LockRect(int level, LockedRect* out, const Rect* rect, uint32_t flags) = 0;
    virtual int UnlockRect(int level) = 0;
};

class CubeTexture : public BaseTexture {
public:
    virtual int GetLevelDesc(int level, SurfaceDesc* desc) const = 0;
    virtual int GetCubeMapSurface(CubeFace face, int level, Surface** out) = 0;
    virtual int LockRect(CubeFace face, int level, LockedRect* out, const Rect* rect, uint32_t flags) = 0;
    virtual int UnlockRect(CubeFace face, int level) = 0;
};

class VertexBuffer : public Resource {
public:
    virtual uint32_t GetLength() const = 0;
    virtual uint32_t GetFvf() const = 0;
    // size 0 locks from offset to the end.
    virtual int Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual int Unlock() = 0;
};

class IndexBuffer : public Resource {
public:
    virtual uint32_t GetLength() const = 0;
    virtual Format GetFormat() const = 0;
    virtual int Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual int Unlock() = 0;
};

class VertexDeclaration : public Resource {
public:
    virtual int GetElements(VertexElement* out, int maxOut) const = 0;
};

enum class StateBlockKind : uint8_t { All, PixelState, VertexState };

// Apply sets only the states that differ from the device's current ones.
class StateBlock : public Resource {
public:
    virtual int Capture() = 0;
    virtual int Apply() = 0;
    // Applies the block when the device is next used (a call that reads its state,
    // draws, clears or presents) instead of now. States set meanwhile win over the
    // block's and are never overwritten by it. The caller that drew last may take
    // it back while it still waits and go on from the state it left.
    virtual int ApplyLater() = 0;
    // Takes back this block's ApplyLater if it still waits; true when it did. The
    // block then holds what the device's users saw: its own values, and the states
    // set since ApplyLater (the device holds those too).
    virtual bool CancelApplyLater() = 0;
};

enum class QueryKind : uint8_t { Occlusion };
enum QueryIssue : uint32_t { kIssueEnd = 0x1, kIssueBegin = 0x2 };

// A count the device keeps while it draws. For an occlusion query: the samples
// that passed the depth test between Issue(kIssueBegin) and Issue(kIssueEnd).
// One occlusion query counts at a time; beginning another ends the one before.
class Query : public Resource {
public:
    virtual QueryKind GetKind() const = 0;
    virtual int Issue(uint32_t flags) = 0;
    // kOk with the count once it is ready, kNotReady while it is not (ask again),
    // kInvalidCall before the query has been issued and ended.
    virtual int GetData(uint32_t* count) = 0;
};

enum class DeviceKind : uint8_t { Hardware, Software };
enum class VertexProcessing : uint8_t { Hardware, Mixed, Software };

struct PresentParams {
    int backBufferWidth;
    int backBufferHeight;
    Format backBufferFormat;
    int backBufferCount;
    bool windowed;
    bool autoDepthStencil;
    Format autoDepthStencilFormat;
    int refreshRate;
    bool vsync;
    int multiSample;
    // The window to draw into: an SDL_Window* made with SDL_WINDOW_OPENGL and
    // OpenGL 3.3 core attributes. Ignored offscreen and by the recording device.
    void* window;
};

struct Caps {
    DeviceKind deviceType;
    int adapterOrdinal;
    int maxTextureWidth, maxTextureHeight;
    long maxPrimitiveCount;
    long maxActiveLights;
    long numSimultaneousRTs;
    int maxVertexBlendMatrices;
    int maxSimultaneousTextures;
    int maxTextureBlendStages;
    // (major << 8) | minor, e.g. 0x300 for 3.0
    uint32_t vertexShaderVersion;
    uint32_t pixelShaderVersion;
};

struct AdapterInfo {
    char driver[256];
    char description[256];
};

struct DisplayMode {
    int width, height;
    int refreshRate;
    Format format;
};

class Device {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    // Device state: kOk, kDeviceLost (can't be reset yet) or kDeviceNotReset.
    virtual int TestCooperativeLevel() = 0;
    // Every default-pool resource must have been released first.
    virtual int Reset(const PresentParams& params) = 0;
    virtual int EvictManagedResources() = 0;
    virtual uint32_t GetAvailableTextureMem() = 0;
    virtual int GetBackBuffer(int index, Surface** out) = 0;
    virtual int GetDepthStencilSurface(Surface** out) = 0;

    virtual int CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                              Texture** out) = 0;
    virtual int CreateCubeTexture(int edge, int levels, uint32_t usage, Format format, Pool pool,
                                  CubeTexture** out) = 0;
    virtual int CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) = 0;
    virtual int CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out) = 0;
    virtual int CreateDepthStencilSurface(int width, int height, Format format, Surface** out) = 0;
    virtual int CreateRenderTarget(int width, int height, Format format, Surface** out) = 0;
    virtual int CreateOffscreenPlainSurface(int width, int height, Format format, Pool pool, Surface** out) = 0;
    // The element list ends at the first element with stream 0xFF or after count elements.
    virtual int CreateVertexDeclaration(const VertexElement* elements, int count, VertexDeclaration** out) = 0;
    virtual int CreateStateBlock(StateBlockKind kind, StateBlock** out) = 0;
    // Records the states set until EndStateBlock into a block that holds only those
    // states; the device's own state is left as it was before BeginStateBlock.
    virtual int BeginStateBlock() = 0;
    virtual int EndStateBlock(StateBlock** out) = 0;
    virtual int CreateQuery(QueryKind kind, Query** out) = 0;

    virtual int BeginScene() = 0;
    virtual int EndScene() = 0;
    virtual int Present() = 0;
    // rects null clears the whole viewport.
    virtual int Clear(int rectCount, const Rect* rects, uint32_t flags, Color color, float z, uint32_t stencil) = 0;

    virtual int SetRenderTarget(int index, Surface* surface) = 0;
    virtual int GetRenderTarget(int index, Surface** out) = 0;
    virtual int SetDepthStencilSurface(Surface* surface) = 0;
    virtual int StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                            TextureFilter filter) = 0;
    virtual int ColorFill(Surface* surface, const Rect* rect, Color color) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual int GetRenderTargetData(Surface* renderTarget, Surface* dest) = 0;

    virtual int SetViewport(const Viewport& vp) = 0;
    virtual int GetViewport(Viewport* vp) = 0;
    virtual int SetScissorRect(const Rect& rect) = 0;
    virtual int SetRenderState(RenderState state, uint32_t value) = 0;
    virtual int GetRenderState(RenderState state, uint32_t* value) = 0;
    virtual int SetSamplerState(int sampler, SamplerState state, uint32_t value) = 0;
    virtual int GetSamplerState(int sampler, SamplerState state, uint32_t* value) = 0;
    virtual int SetTextureStageState(int stage, StageState state, uint32_t value) = 0;
    virtual int GetTextureStageState(int stage, StageState state, uint32_t* value) = 0;
    virtual int SetTexture(int stage, BaseTexture* texture) = 0;
    // With one added reference, or null.
    virtual int GetTexture(int stage, BaseTexture** out) = 0;
    virtual int SetTransform(TransformKind kind, const Matrix& m) = 0;
    virtual int GetTransform(TransformKind kind, Matrix* m) = 0;
    virtual int SetLight(int index, const Light& light) = 0;
    virtual int GetLight(int index, Light* light) = 0;
    virtual int LightEnable(int index, bool enable) = 0;
    virtual int SetMaterial(const Material& material) = 0;

    virtual int SetFvf(uint32_t fvf) = 0;
    virtual int GetFvf(uint32_t* fvf) = 0;
    virtual int SetVertexDeclaration(VertexDeclaration* decl) = 0;
    virtual int SetStreamSource(int stream, VertexBuffer* vb, uint32_t offset, uint32_t stride) = 0;
    virtual int SetStreamSourceFreq(int stream, StreamFreq kind, uint32_t value) = 0;
    virtual int SetIndices(IndexBuffer* ib) = 0;
    virtual int DrawPrimitive(Primitive type, int startVertex, int primCount) = 0;
    virtual int DrawIndexedPrimitive(Primitive type, int baseVertex, int minIndex, int numVertices, int startIndex,
                                     int primCount) = 0;
    virtual int DrawPrimitiveUP(Primitive type, int primCount, const void* vertices, uint32_t stride) = 0;
    virtual int DrawIndexedPrimitiveUP(Primitive type, int minIndex, int numVertices, int primCount,
                                       const void* indices, Format indexFormat, const void* vertices,
                                       uint32_t stride) = 0;

    // Compiles an effect from the text of one of our effect files. On failure
    // *errors (when given) receives the messages; release it with FreeEffectErrors.
    virtual int CreateEffect(const char* text, size_t length, const char* name, Effect** out, char** errors) = 0;

    // Simulated loss for tests and the "resetdevice" path: the device reports
    // lost, then (once allowReset is called) not-reset, until Reset succeeds.
    virtual void SimulateLoss() = 0;
    virtual void AllowResetAfterLoss() = 0;

protected:
    virtual ~Device() = default;
};

void FreeEffectErrors(char* errors);

// The graphics system: adapter facts, display modes and device creation.
class Driver {
public:
    virtual void Release() = 0;
    virtual int GetAdapterCount() = 0;
    virtual int GetAdapterInfo(int adapter, AdapterInfo* out) = 0;
    virtual int GetDeviceCaps(int adapter, DeviceKind kind, Caps* out) = 0;
    virtual int GetModeCount(int adapter, Format format) = 0;
    virtual int EnumMode(int adapter, Format format, int index, DisplayMode* out) = 0;
    virtual int GetDisplayMode(int adapter, DisplayMode* out) = 0;
    virtual int CreateDevice(int adapter, DeviceKind kind, VertexProcessing vp, PresentParams* params,
                             Device** out) = 0;
    // Whether a texture or surface of `format` with `usage` (0, kUsageRenderTarget or
    // kUsageDepthStencil) can be made: kOk, or kNotAvailable.
    virtual int CheckDeviceFormat(int adapter, uint32_t usage, Format format) = 0;
    // Whether render targets of `format` can be made with `samples` samples (2..16)
    // in windowed or full-screen mode: kOk with the number of quality levels in
    // *qualityLevels (when given), or kNotAvailable.
    virtual int CheckDeviceMultiSampleType(int adapter, Format format, bool windowed, int samples,
                                           uint32_t* qualityLevels) = 0;

protected:
    virtual ~Driver() = default;
};

enum class Backend : uint8_t { Window, Offscreen, Recording };

// BX_DISPLAY: "window" (default), "offscreen" or "headless" (recording).
// An unknown value is logged and the default is used.
Backend BackendFromEnvironment();
Driver* CreateDriver(Backend backend);

}  // namespace gfx
