// What both device backends share: the resource objects with their CPU copies,
// the device state (render, sampler and stage states, transforms, lights,
// streams), state blocks, the effect runtime and the loss/reset rules. A
// backend derives from DeviceCore and fills in the Backend* hooks.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/effect_file.h"

namespace gfx {

class DeviceCore;

enum class ResourceKind : uint8_t {
    Surface,
    Texture,
    CubeTexture,
    VertexBuffer,
    IndexBuffer,
    Declaration,
    StateBlock,
    Effect,
    Query
};

// Backend objects (e.g. GL names) hang off this.
struct BackendData {
    virtual ~BackendData() = default;
};

struct TrackedResource {
    virtual ~TrackedResource() = default;
    DeviceCore* device = nullptr;  // null once the device is gone
    ResourceKind kind;
    Pool pool = Pool::Managed;
    bool internal = false;  // owned by the device (back buffer, automatic depth)
    std::string debugName;
    uint32_t handle = 0;  // the backend's object name
    std::unique_ptr<BackendData> backend;
};

template <class Interface>
class Counted : public Interface, public TrackedResource {
public:
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override;
    Pool GetPool() const override { return pool; }
    void SetDebugName(const char* name) override { debugName = name ? name : ""; }
    uint32_t RefCount() const { return refs_; }

private:
    uint32_t refs_ = 1;
};

class TextureStorage;

class SurfaceImpl : public Counted<Surface> {
public:
    uint32_t AddRef() override;
    uint32_t Release() override;
    void GetDesc(SurfaceDesc* desc) const override;
    int LockRect(LockedRect* out, const Rect* rect, uint32_t flags) override;
    int UnlockRect() override;

    // Pixels, allocated on first use (pitch = FormatPitch(format, width)).
    uint8_t* Pixels();
    int Pitch() const { return FormatPitch(format, width); }
    size_t ByteSize() const { return size_t(Pitch()) * FormatRows(format, height); }
    bool IsTarget() const { return (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0; }

    int width = 0, height = 0;
    Format format = Format::Unknown;
    uint32_t usage = 0;
    TextureStorage* container = nullptr;  // a texture level, or null
    int face = 0, level = 0;
    bool locked = false;
    std::vector<uint8_t> pixels;
    // A fill of the whole surface with one encoded pixel, written into `pixels`
    // only when Pixels() is next called: targets cleared every frame and never
    // read cost nothing.
    void FillLater(const uint8_t* pixel, size_t bytes);
    bool fillPending = false;
    uint8_t fillPixel[16] = {};
};

// Levels (and faces) of a flat or cube texture.
class TextureStorage {
public:
    virtual ~TextureStorage();
    virtual TrackedResource* Owner() = 0;
    virtual uint32_t AddOwnerRef() = 0;
    virtual uint32_t ReleaseOwnerRef() = 0;
    void Init(TrackedResource* owner, int width, int height, int levels, int faces, uint32_t usage, Format format);
    SurfaceImpl* At(int face, int level) const;
    int LevelDesc(int level, SurfaceDesc* desc) const;

    int SetLod(int level);

    int width = 0, height = 0, levels = 0, faces = 1;
    int lod = 0;         // most detailed level drawn
    int appliedLod = 0;  // what the backend last gave its texture object
    uint32_t usage = 0;
    Format format = Format::Unknown;
    std::vector<SurfaceImpl*> surfaces;  // face-major
};

class TextureImpl : public Counted<Texture>, public TextureStorage {
public:
    TrackedResource* Owner() override { return this; }
    uint32_t AddOwnerRef() override { return AddRef(); }
    uint32_t ReleaseOwnerRef() override { return Release(); }
    TextureKind GetKind() const override { return TextureKind::Flat; }
    int GetLevelCount() const override { return levels; }
    int SetLOD(int level) override { return SetLod(level); }
    int GetLOD() const override { return lod; }
    void GenerateMipSubLevels() override;
    int GetLevelDesc(int level, SurfaceDesc* desc) const override { return LevelDesc(level, desc); }
    int GetSurfaceLevel(int level, Surface** out) override;
    int LockRect(int level, LockedRect* out, const Rect* rect, uint32_t flags) override;
    int UnlockRect(int level) override;
};

class CubeTextureImpl : public Counted<CubeTexture>, public TextureStorage {
public:
    TrackedResource* Owner() override { return this; }
    uint32_t AddOwnerRef() override { return AddRef(); }
    uint32_t ReleaseOwnerRef() override { return Release(); }
    TextureKind GetKind() const override { return TextureKind::Cube; }
    int GetLevelCount() const override { return levels; }
    int SetLOD(int level) override { return SetLod(level); }
    int GetLOD() const override { return lod; }
    void GenerateMipSubLevels() override;
    int GetLevelDesc(int level, SurfaceDesc* desc) const override { return LevelDesc(level, desc); }
    int GetCubeMapSurface(CubeFace face, int level, Surface** out) override;
    int LockRect(CubeFace face, int level, LockedRect* out, const Rect* rect, uint32_t flags) override;
    int UnlockRect(CubeFace face, int level) override;
};

TextureStorage* StorageOf(BaseTexture* texture);

struct BufferData {
    std::vector<uint8_t> bytes;
    uint32_t usage = 0;
    bool locked = false;
    uint32_t lockOffset = 0, lockSize = 0;
};

class VertexBufferImpl : public Counted<VertexBuffer> {
public:
    uint32_t GetLength() const override { return static_cast<uint32_t>(data.bytes.size()); }
    uint32_t GetFvf() const override { return fvf; }
    int Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override;
    int Unlock() override;
    BufferData data;
    uint32_t fvf = 0;
};

class IndexBufferImpl : public Counted<IndexBuffer> {
public:
    uint32_t GetLength() const override { return static_cast<uint32_t>(data.bytes.size()); }
    Format GetFormat() const override { return format; }
    int Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override;
    int Unlock() override;
    BufferData data;
    Format format = Format::Index16;
    // Lowest and highest index of each range drawn since the buffer was last
    // locked: a static buffer's ranges are scanned once, not on every draw.
    struct DrawnRange {
        uint32_t start, count, lowest, highest;
    };
    std::vector<DrawnRange> drawnRanges;
};

class VertexDeclarationImpl : public Counted<VertexDeclaration> {
public:
    int GetElements(VertexElement* out, int maxOut) const override;
    std::vector<VertexElement> elements;
};

struct StreamBinding {
    VertexBuffer* vb;
    uint32_t offset, stride;
    StreamFreq freq;
    uint32_t freqValue;
};

// Everything a state block captures. Resource pointers in it hold a reference.
struct DeviceState {
    uint32_t render[size_t(RenderState::Count)];
    uint32_t sampler[kMaxSamplers][size_t(SamplerState::Count)];
    uint32_t stage[kMaxTextureStages][size_t(StageState::Count)];
    BaseTexture* textures[kMaxSamplers];
    Matrix transforms[size_t(TransformKind::Count)];
    Light lights[kMaxLights];
    bool lightEnabled[kMaxLights];
    Material material;
    Viewport viewport;
    Rect scissor;
    uint32_t fvf;
    VertexDeclaration* declaration;
    StreamBinding streams[kMaxStreams];
    IndexBuffer* indices;
};
void SetDefaultState(DeviceState* s, int width, int height);
// Copy with references: the destination's old references are dropped.
void CopyState(DeviceState* dst, const DeviceState& src);
void ClearStateReferences(DeviceState* s);

// Which states a recorded block holds (a block made by CreateStateBlock holds all
// of its kind).
struct StateMask {
    bool render[size_t(RenderState::Count)];
    bool sampler[kMaxSamplers][size_t(SamplerState::Count)];
    bool stage[kMaxTextureStages][size_t(StageState::Count)];
    bool textures[kMaxSamplers];
    bool transforms[size_t(TransformKind::Count)];
    bool lights[kMaxLights];
    bool material;
    bool viewport;
    bool scissor;
    bool vertexFormat;  // the FVF code or the declaration
    bool streams[kMaxStreams];
    bool indices;
};

// States set while a block waits to be applied (StateBlock::ApplyLater). The
// block leaves them alone when it is applied, since the later value wins; set
// states cost nothing more than the call that sets them.
struct StatesSetSince {
    bool any;
    bool render[size_t(RenderState::Count)];
    bool sampler[kMaxSamplers][size_t(SamplerState::Count)];
    bool stage[kMaxTextureStages][size_t(StageState::Count)];
    bool textures[kMaxSamplers];
    bool transforms[size_t(TransformKind::Count)];
    bool material;
    bool viewport;
    bool scissor;
    bool vertexFormat;
    bool streamSources[kMaxStreams];  // buffer, offset and stride
    bool streamFreqs[kMaxStreams];
    bool indices;
};
// Copies the states marked in `which` from src, with references.
void CopyStates(DeviceState* dst, const DeviceState& src, const StatesSetSince& which);

class StateBlockImpl : public Counted<StateBlock> {
public:
    ~StateBlockImpl() override;
    int Capture() override;
    int Apply() override;
    // Apply, leaving out the states marked in skip.
    int ApplySkipping(const StatesSetSince& skip);
    int ApplyLater() override;
    bool CancelApplyLater() override;
    StateBlockKind which = StateBlockKind::All;
    bool recorded = false;
    StateMask mask{};
    DeviceState state{};
};

class EffectImpl : public Counted<Effect> {
public:
    ~EffectImpl() override;
    int SetTechnique(const char* name) override;
    const char* GetCurrentTechnique() const override;
    bool HasTechnique(const char* name) const override { return FindTechnique(desc, name) >= 0; }
    bool HasParameter(const char* name) const override;
    int Begin(uint32_t* passCount, uint32_t flags) override;
    int BeginPass(uint32_t pass) override;
    int CommitChanges() override;
    int EndPass() override;
    int End() override;
    int OnLostDevice() override;
    int OnResetDevice() override { return kOk; }
    int SetFloat(const char* name, float value) override;
    int SetInt(const char* name, int value) override;
    int SetBool(const char* name, bool value) override;
    int SetVector(const char* name, const Vec4& value) override;
    int SetMatrix(const char* name, const Matrix& value) override;
    int SetFloatArray(const char* name, const float* values, int count) override;
    int SetVectorArray(const char* name, const Vec4* values, int count) override;
    int SetMatrixArray(const char* name, const Matrix* values, int count) override;
    int SetValue(const char* name, const void* data, uint32_t bytes) override;
    int SetTexture(const char* name, BaseTexture* texture) override;
    int GetFloat(const char* name, float* out) const override;
    int GetVector(const char* name, Vec4* out) const override;
    int GetMatrix(const char* name, Matrix* out) const override;
    int GetValue(const char* name, void* out, uint32_t bytes) const override;

    // Writes floats into a named slot; count is cut to the slot's size.
    int Write(const char* name, const float* values, int count);
    const EffectPass* ActivePass() const;

    std::string name;
    EffectDesc desc;
    std::vector<float> values;
    std::vector<BaseTexture*> samplerTextures;  // per sampler, with a reference
    int technique = 0;
    bool begun = false;
    bool saveState = true;
    int pass = -1;
    bool dirty = true;
    std::vector<EffectStateSetting> saved;
    mutable std::set<std::string> warned;
};

class QueryImpl : public Counted<Query> {
public:
    QueryKind GetKind() const override { return which; }
    int Issue(uint32_t flags) override;
    int GetData(uint32_t* count) override;
    enum class Stage : uint8_t { Idle, Counting, Ended, Ready };
    QueryKind which = QueryKind::Occlusion;
    Stage stage = Stage::Idle;
    uint32_t result = 0;
    uint64_t countFrom = 0;  // what a backend without real counting began from
};

// One draw, as the backend receives it.
struct DrawCall {
    Primitive type;
    int primCount;
    int vertexCount;
    bool indexed;
    int baseVertex, minIndex, startIndex, startVertex;
    int numVertices;     // user-pointer indexed draws: vertices given from minIndex
    uint32_t instances;  // 1 unless stream frequencies ask for more
    // User-pointer draws carry their data here instead of streams 0 and the indices.
    const void* userVertices;
    uint32_t userStride;
    const void* userIndices;
    Format userIndexFormat;
};

class DeviceCore : public Device {
public:
    DeviceCore();
    ~DeviceCore() override;
    // Called by the backend once it is ready to draw at params' size.
    void InitCore(const PresentParams& params);

    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override;
    int TestCooperativeLevel() override;
    int Reset(const PresentParams& params) override;
    int EvictManagedResources() override;
    uint32_t GetAvailableTextureMem() override;
    int GetBackBuffer(int index, Surface** out) override;
    int GetDepthStencilSurface(Surface** out) override;
    int CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                      Texture** out) override;
    int CreateCubeTexture(int edge, int levels, uint32_t usage, Format format, Pool pool, CubeTexture** out) override;
    int CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) override;
    int CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out) override;
    int CreateDepthStencilSurface(int width, int height, Format format, Surface** out) override;
    int CreateRenderTarget(int width, int height, Format format, Surface** out) override;
    int CreateOffscreenPlainSurface(int width, int height, Format format, Pool pool, Surface** out) override;
    int CreateVertexDeclaration(const VertexElement* elements, int count, VertexDeclaration** out) override;
    int CreateStateBlock(StateBlockKind kind, StateBlock** out) override;
    int BeginStateBlock() override;
    int EndStateBlock(StateBlock** out) override;
    int CreateQuery(QueryKind kind, Query** out) override;
    int BeginScene() override;
    int EndScene() override;
    int Present() override;
    int Clear(int rectCount, const Rect* rects, uint32_t flags, Color color, float z, uint32_t stencil) override;
    int SetRenderTarget(int index, Surface* surface) override;
    int GetRenderTarget(int index, Surface** out) override;
    int SetDepthStencilSurface(Surface* surface) override;
    int StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                    TextureFilter filter) override;
    int ColorFill(Surface* surface, const Rect* rect, Color color) override;
    int GetRenderTargetData(Surface* renderTarget, Surface* dest) override;
    int SetViewport(const Viewport& vp) override;
    int GetViewport(Viewport* vp) override;
    int SetScissorRect(const Rect& rect) override;
    int SetRenderState(RenderState state, uint32_t value) override;
    int GetRenderState(RenderState state, uint32_t* value) override;
    int SetSamplerState(int sampler, SamplerState state, uint32_t value) override;
    int GetSamplerState(int sampler, SamplerState state, uint32_t* value) override;
    int SetTextureStageState(int stage, StageState state, uint32_t value) override;
    int GetTextureStageState(int stage, StageState state, uint32_t* value) override;
    int SetTexture(int stage, BaseTexture* texture) override;
    int GetTexture(int stage, BaseTexture** out) override;
    int SetTransform(TransformKind kind, const Matrix& m) override;
    int GetTransform(TransformKind kind, Matrix* m) override;
    int SetLight(int index, const Light& light) override;
    int GetLight(int index, Light* light) override;
    int LightEnable(int index, bool enable) override;
    int SetMaterial(const Material& material) override;
    int SetFvf(uint32_t fvf) override;
    int GetFvf(uint32_t* fvf) override;
    int SetVertexDeclaration(VertexDeclaration* decl) override;
    int SetStreamSource(int stream, VertexBuffer* vb, uint32_t offset, uint32_t stride) override;
    int SetStreamSourceFreq(int stream, StreamFreq kind, uint32_t value) override;
    int SetIndices(IndexBuffer* ib) override;
    int DrawPrimitive(Primitive type, int startVertex, int primCount) override;
    int DrawIndexedPrimitive(Primitive type, int baseVertex, int minIndex, int numVertices, int startIndex,
                             int primCount) override;
    int DrawPrimitiveUP(Primitive type, int primCount, const void* vertices, uint32_t stride) override;
    int DrawIndexedPrimitiveUP(Primitive type, int minIndex, int numVertices, int primCount, const void* indices,
                               Format indexFormat, const void* vertices, uint32_t stride) override;
    int CreateEffect(const char* text, size_t length, const char* name, Effect** out, char** errors) override;
    void SimulateLoss() override;
    void AllowResetAfterLoss() override;

    // Used by resources and effects.
    void Forget(TrackedResource* r);
    void SurfaceUnlocked(SurfaceImpl* s);
    void BufferUnlocked(TrackedResource* r, BufferData* data);
    void MipsRequested(TextureStorage* t);
    int ApplyEffectPass(EffectImpl* e);
    void CommitEffect(EffectImpl* e);
    void EndEffectPass(EffectImpl* e);
    int IssueQuery(QueryImpl* q, uint32_t flags);
    int QueryData(QueryImpl* q, uint32_t* count);
    void EffectRenderState(RenderState s, uint32_t value) { SetRenderState(s, value); }
    uint32_t RenderStateValue(RenderState s) {
        Settle();
        return state_.render[size_t(s)];
    }
    DeviceState& State() {
        Settle();
        return state_;
    }
    // The block applied before the device is next used (StateBlock::ApplyLater);
    // at most one waits, an earlier one is applied when a new one comes.
    void ApplyLater(StateBlockImpl* block);
    bool CancelApplyLater(StateBlockImpl* block);
    EffectImpl* ActiveEffect() const { return activeEffect_; }
    SurfaceImpl* RenderTargetAt(int i) const { return targets_[i]; }
    SurfaceImpl* DepthTarget() const { return depth_; }
    SurfaceImpl* BackBuffer() const { return backBuffer_; }
    const PresentParams& Params() const { return params_; }
    // Live resources the game must release before a reset (default pool).
    int LiveDefaultPoolCount(std::string* names) const;

    // The call log (kept only by the recording backend): the latest calls, oldest
    // first. It holds at most kCallLogLimit lines; older ones fall out, so a long
    // run keeps a bounded log however many frames it draws.
    static constexpr size_t kCallLogLimit = size_t(1) << 16;
    bool recording = false;
    std::deque<std::string> calls;
    uint64_t recordedCalls = 0;  // calls made since the device was made, logged or not
    void Record(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

protected:
    // Backend hooks. Created/Destroyed see every tracked resource.
    virtual void BackendCreated(TrackedResource* r) = 0;
    virtual void BackendDestroyed(TrackedResource* r) = 0;
    virtual void BackendUploadSurface(SurfaceImpl* s) = 0;
    virtual void BackendUploadBuffer(TrackedResource* r, BufferData* data, uint32_t offset, uint32_t size) = 0;
    virtual void BackendGenerateMips(TextureStorage* t) = 0;
    virtual void BackendClear(int rectCount, const Rect* rects, uint32_t flags, Color color, float z,
                              uint32_t stencil) = 0;
    virtual void BackendDraw(const DrawCall& call) = 0;
    virtual void BackendStretchRect(SurfaceImpl* src, const Rect& srcRect, SurfaceImpl* dst, const Rect& dstRect,
                                    TextureFilter filter) = 0;
    virtual void BackendColorFill(SurfaceImpl* s, const Rect& rect, Color color) = 0;
    virtual void BackendReadback(SurfaceImpl* target, SurfaceImpl* dest) = 0;
    virtual int BackendPresent() = 0;
    virtual int BackendReset(const PresentParams& params) = 0;
    virtual bool BackendCompileEffect(EffectImpl* e, std::string* errors) = 0;
    virtual void BackendApplyPass(EffectImpl* e) = 0;
    virtual void BackendCommitEffect(EffectImpl* e) = 0;
    virtual void BackendEndPass(EffectImpl* e) = 0;
    virtual uint32_t BackendTextureMemory() = 0;
    // Occlusion counting: begin and end around draws, then the count once ready
    // (true) or not yet (false).
    virtual void BackendQueryBegin(QueryImpl* q) = 0;
    virtual void BackendQueryEnd(QueryImpl* q) = 0;
    virtual bool BackendQueryResult(QueryImpl* q, uint32_t* count) = 0;
    // Releases every backend object (device teardown); resources stay as CPU copies.
    void DetachAll();

    PresentParams params_{};

private:
    template <class T>
    T* Track(T* r, ResourceKind kind, Pool pool);
    int NewSurface(int width, int height, Format format, uint32_t usage, Pool pool, Surface** out);
    int MakeInternalTargets(const PresentParams& params);
    void DropInternalTargets();
    bool ValidTarget(Surface* s) const;
    int Draw(DrawCall call);

    // Applies the block waiting for the device's next use, if any.
    void Settle() {
        if (waitingBlock_) ApplyWaitingBlock();
    }
    void ApplyWaitingBlock();
    // A state set while a block waits: the block will not overwrite it. The
    // setters mark what they changed instead of applying the block first.
    StatesSetSince* SetWhileWaiting() {
        if (!waitingBlock_) return nullptr;
        setSince_.any = true;
        return &setSince_;
    }

    // Marks a state as set while a block is being recorded.
    StateMask* Touched() { return recordingBlock_ ? &recordingMask_ : nullptr; }

    uint32_t refs_ = 1;
    StateBlockImpl* waitingBlock_ = nullptr;  // no reference: a block going away is applied and taken out
    StatesSetSince setSince_{};               // what was set since waitingBlock_ began to wait
    bool recordingBlock_ = false;
    StateMask recordingMask_{};
    DeviceState stateBeforeRecording_{};
    int loss_ = 0;  // 0 fine, 1 lost, 2 needs a reset
    bool inScene_ = false;
    DeviceState state_{};
    SurfaceImpl* targets_[kMaxRenderTargets] = {};
    SurfaceImpl* depth_ = nullptr;
    SurfaceImpl* backBuffer_ = nullptr;
    SurfaceImpl* autoDepth_ = nullptr;
    EffectImpl* activeEffect_ = nullptr;
    QueryImpl* countingQuery_ = nullptr;  // the occlusion query between begin and end
    std::set<TrackedResource*> live_;
};

}  // namespace gfx
