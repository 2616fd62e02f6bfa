// The device rules both backends share: argument checks, state, references,
// loss and reset. Backends only carry out what reaches their hooks.
#include "platform/gfx/device_core.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/os/log_sink.h"

namespace gfx {

namespace {

const char* PrimitiveName(Primitive p) {
    switch (p) {
        case Primitive::PointList:
            return "PointList";
        case Primitive::LineList:
            return "LineList";
        case Primitive::LineStrip:
            return "LineStrip";
        case Primitive::TriangleList:
            return "TriangleList";
        case Primitive::TriangleStrip:
            return "TriangleStrip";
        case Primitive::TriangleFan:
            return "TriangleFan";
    }
    // Reached only by a value outside the enum, such as one cast from an integer; the log then
    // shows "?" instead of a name.
    return "?";
}

// Gives the log a name for whatever is bound. The pointer returned may point into the resource's
// own debugName, so it must be used before the resource is renamed or freed.
const char* NameOf(const void* resource) {
    if (!resource) return "null";
    auto* t = dynamic_cast<const TrackedResource*>(static_cast<const Resource*>(resource));
    return t && !t->debugName.empty() ? t->debugName.c_str() : "unnamed";
}

// The size limits for textures, surfaces and the back buffer: each side from 1 to 16384.
bool SizeOk(int w, int h) { return w > 0 && h > 0 && w <= 16384 && h <= 16384; }

}  // namespace

DeviceCore::DeviceCore() = default;

DeviceCore::~DeviceCore() = default;

// Expects the old bindings and internal targets to be gone already: MakeInternalTargets overwrites
// backBuffer_ and targets_[0] without releasing what they held. Reset drops both before it comes
// here.
void DeviceCore::InitCore(const PresentParams& params) {
    params_ = params;
    SetDefaultState(&state_, params.backBufferWidth, params.backBufferHeight);
    MakeInternalTargets(params);
}

void DeviceCore::Record(const char* fmt, ...) {
    // Counted even when the text isn't kept, so the count goes on rising while `recording` is off
    // and after old lines have been pushed out.
    ++recordedCalls;
    if (!recording) return;
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    int length = vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text would have had, or a negative value on error.
    // The clamp turns 600 into 511, the characters that fit before the terminator, and -1 into an
    // empty line.
    length = std::clamp(length, 0, int(sizeof line) - 1);
    if (calls.size() < kCallLogLimit) {
        calls.emplace_back(line, size_t(length));
        return;
    }
    // A full log reuses the oldest line's storage for the newest.
    std::string reused = std::move(calls.front());
    calls.pop_front();
    reused.assign(line, size_t(length));
    calls.push_back(std::move(reused));
}

// Deletes the device when the last reference goes, so a caller that gets 0 back must not touch it
// again. A call with no references left returns 0 without wrapping the count.
uint32_t DeviceCore::Release() {
    if (refs_ == 0) return 0;
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

template <class T>
T* DeviceCore::Track(T* r, ResourceKind kind, Pool pool) {
    // The owner, kind and pool are filled in before BackendCreated, so the backend's hook sees a
    // resource that is already complete and listed in live_.
    r->device = this;
    r->kind = kind;
    r->pool = pool;
    live_.insert(r);
    BackendCreated(r);
    return r;
}

// Cuts a resource's ties to the device: it stops being the active effect, the counting query or
// the waiting block before it leaves live_, so none of those pointers is left dangling.
void DeviceCore::Forget(TrackedResource* r) {
    if (r == activeEffect_) activeEffect_ = nullptr;
    if (r == countingQuery_) {
        BackendQueryEnd(countingQuery_);
        countingQuery_ = nullptr;
    }
    // A block going away while it waits is applied first, as it was promised.
    if (r == waitingBlock_) ApplyWaitingBlock();
    // A resource that is no longer listed has been dealt with already. DetachAll empties live_
    // before its loop, so a resource forgotten after that doesn't reach BackendDestroyed a second
    // time from here.
    if (live_.erase(r) == 0) return;
    BackendDestroyed(r);
    r->device = nullptr;
}

// Lets go of everything when the device goes away. It calls BackendDestroyed for each resource, so
// it must run while the backend can still carry that out. Resources the game still holds stay
// allocated but lose their device pointer.
void DeviceCore::DetachAll() {
    // A waiting block is dropped, not applied: there will be no further draw that could see its
    // states.
    waitingBlock_ = nullptr;
    ClearStateReferences(&state_);
    for (SurfaceImpl*& t : targets_) {
        if (t) t->Release();
        t = nullptr;
    }
    if (depth_) depth_->Release();
    depth_ = nullptr;
    DropInternalTargets();
    std::set<TrackedResource*> left;
    // The set is taken over before the loop, so live_ is already empty and can't change under the
    // iteration.
    left.swap(live_);
    for (TrackedResource* r : left) {
        if (!r->internal) os::Log("gfx: '%s' still held when the device went away", r->debugName.c_str());
        BackendDestroyed(r);
        r->device = nullptr;
    }
}

int DeviceCore::LiveDefaultPoolCount(std::string* names) const {
    int n = 0;
    for (TrackedResource* r : live_) {
        // The device's own back buffer and automatic depth surface are in the default pool too,
        // but Reset replaces them itself, so they don't count as held by the game.
        if (r->internal || r->pool != Pool::Default) continue;
        ++n;
        if (names) {
            if (!names->empty()) *names += ", ";
            *names += r->debugName.empty() ? "unnamed" : r->debugName;
        }
    }
    return n;
}

// Makes the back buffer and, if asked for, the automatic depth surface, and binds them as target 0
// and depth. Unknown formats fall back to X8R8G8B8 and D16.
int DeviceCore::MakeInternalTargets(const PresentParams& p) {
    Format color = p.backBufferFormat == Format::Unknown ? Format::X8R8G8B8 : p.backBufferFormat;
    Surface* made = nullptr;
    int r = NewSurface(p.backBufferWidth, p.backBufferHeight, color, kUsageRenderTarget, Pool::Default, &made);
    if (Failed(r)) return r;
    backBuffer_ = static_cast<SurfaceImpl*>(made);
    backBuffer_->debugName = "back buffer";
    backBuffer_->internal = true;
    // Two references are held: the creator's, kept by backBuffer_ and given up in
    // DropInternalTargets, and this one, which belongs to the binding in targets_[0] and goes when
    // another target is bound. The automatic depth surface below is counted the same way.
    backBuffer_->AddRef();
    targets_[0] = backBuffer_;
    if (p.autoDepthStencil) {
        Format depth = p.autoDepthStencilFormat == Format::Unknown ? Format::D16 : p.autoDepthStencilFormat;
        if (Failed(NewSurface(p.backBufferWidth, p.backBufferHeight, depth, kUsageDepthStencil, Pool::Default, &made)))
            return kInvalidCall;
        autoDepth_ = static_cast<SurfaceImpl*>(made);
        autoDepth_->debugName = "automatic depth";
        autoDepth_->internal = true;
        autoDepth_->AddRef();
        depth_ = autoDepth_;
    }
    return kOk;
}

// Gives up only the creator's references. The ones held by targets_ and depth_ must be released by
// the caller, as Reset and DetachAll do first.
void DeviceCore::DropInternalTargets() {
    if (backBuffer_) backBuffer_->Release();
    if (autoDepth_) autoDepth_->Release();
    backBuffer_ = autoDepth_ = nullptr;
}

// loss_ is 0 while the device works, 1 while it is lost and can't be reset, and 2 once a reset may
// be tried.
int DeviceCore::TestCooperativeLevel() {
    if (loss_ == 1) return kDeviceLost;
    if (loss_ == 2) return kDeviceNotReset;
    return kOk;
}

void DeviceCore::SimulateLoss() {
    Record("SimulateLoss");
    loss_ = 1;
}

void DeviceCore::AllowResetAfterLoss() {
    // Only a lost device moves on. On a working one this does nothing, so it can't make the device
    // ask for a reset by itself.
    if (loss_ == 1) loss_ = 2;
}

// Tries to bring the device back with new parameters. It releases all bindings, checks that no
// default-pool resource is still held, lets the backend reset and then starts over from the
// default state. After a refusal for held resources or a failure in the backend, loss_ is 2, so
// TestCooperativeLevel asks for a reset until one succeeds.
int DeviceCore::Reset(const PresentParams& params) {
    Settle();
    Record("Reset %dx%d", params.backBufferWidth, params.backBufferHeight);
    if (loss_ == 1) return kDeviceLost;
    if (!SizeOk(params.backBufferWidth, params.backBufferHeight)) {
        os::Log("gfx: reset to a bad size %dx%d", params.backBufferWidth, params.backBufferHeight);
        return kInvalidCall;
    }
    // The device lets go of everything bound to it, as a reset does.
    ClearStateReferences(&state_);
    for (SurfaceImpl*& t : targets_) {
        if (t) t->Release();
        t = nullptr;
    }
    if (depth_) depth_->Release();
    depth_ = nullptr;
    std::string names;
    // Counted only after the bindings are gone: a texture that was kept alive just by being bound
    // has been released by now and doesn't block the reset.
    int left = LiveDefaultPoolCount(&names);
    if (left > 0) {
        os::Log("gfx: reset refused, %d default-pool resources still held: %s", left, names.c_str());
        loss_ = 2;
        // The internal targets still exist at this point, so they are bound again, each with a new
        // reference for its binding. The other states and textures that were let go are not
        // brought back.
        targets_[0] = backBuffer_;
        backBuffer_->AddRef();
        if (autoDepth_) {
            depth_ = autoDepth_;
            depth_->AddRef();
        }
        return kInvalidCall;
    }
    int r = BackendReset(params);
    DropInternalTargets();
    if (Failed(r)) {
        loss_ = 2;
        // The old internal targets are gone by now, so new ones are made from the last parameters
        // that worked. params_ changes only in InitCore, which this path doesn't reach.
        MakeInternalTargets(params_);
        return r;
    }
    loss_ = 0;
    InitCore(params);
    return kOk;
}

int DeviceCore::EvictManagedResources() {
    Record("EvictManagedResources");
    return kOk;
}

uint32_t DeviceCore::GetAvailableTextureMem() { return BackendTextureMemory(); }

int DeviceCore::GetBackBuffer(int index, Surface** out) {
    // There is one back buffer, so 0 is the only valid index. The caller gets a reference of its
    // own and must release it.
    if (index != 0 || !out || !backBuffer_) return kInvalidCall;
    backBuffer_->AddRef();
    *out = backBuffer_;
    return kOk;
}

int DeviceCore::GetDepthStencilSurface(Surface** out) {
    if (!out) return kInvalidCall;
    *out = depth_;
    // With no depth surface bound the caller's pointer has been set to null and the result is
    // kNotAvailable, so the two agree.
    if (!depth_) return kNotAvailable;
    depth_->AddRef();
    return kOk;
}

int DeviceCore::CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                              Texture** out) {
    if (!out) return kInvalidCall;
    *out = nullptr;
    // Depth and index formats can't be textures here. A render target must also be in the default
    // pool and uncompressed.
    if (!SizeOk(width, height) || format == Format::Unknown || FormatIsDepth(format) || format == Format::Index16 ||
        format == Format::Index32 ||
        ((usage & kUsageRenderTarget) && (pool != Pool::Default || FormatIsCompressed(format)))) {
        os::Log("gfx: can't create a %dx%d %s texture (usage 0x%x)", width, height, FormatName(format), usage);
        return kInvalidCall;
    }
    auto* t = new TextureImpl;
    t->Init(t, width, height, levels, 1, usage, format);
    // Only the texture itself goes through Track, so its level surfaces are given their device by
    // hand. They don't appear in live_ and are not counted one by one in a reset.
    for (SurfaceImpl* s : t->surfaces) s->device = this;
    *out = Track(t, ResourceKind::Texture, pool);
    // Logs t->levels, the count the texture ended up with after Init, and not the `levels`
    // argument.
    Record("CreateTexture %dx%d %d %s", width, height, t->levels, FormatName(format));
    return kOk;
}

int DeviceCore::CreateCubeTexture(int edge, int levels, uint32_t usage, Format format, Pool pool, CubeTexture** out) {
    if (!out) return kInvalidCall;
    *out = nullptr;
    if (!SizeOk(edge, edge) || format == Format::Unknown || FormatIsDepth(format) ||
        ((usage & kUsageRenderTarget) && pool != Pool::Default)) {
        os::Log("gfx: can't create a %d cube texture of %s", edge, FormatName(format));
        return kInvalidCall;
    }
    auto* t = new CubeTextureImpl;
    // The 6 is the number of faces, where CreateTexture passes 1. Each face is square, so the edge
    // serves as both width and height.
    t->Init(t, edge, edge, levels, 6, usage, format);
    for (SurfaceImpl* s : t->surfaces) s->device = this;
    *out = Track(t, ResourceKind::CubeTexture, pool);
    Record("CreateCubeTexture %d %d %s", edge, t->levels, FormatName(format));
    return kOk;
}

int DeviceCore::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) {
    if (!out) return kInvalidCall;
    *out = nullptr;
    // Empty buffers and those over 256 MiB (268,435,456 bytes) are refused before anything is
    // allocated.
    if (length == 0 || length > (256u << 20)) {
        os::Log("gfx: can't create a vertex buffer of %u bytes", length);
        return kInvalidCall;
    }
    auto* b = new VertexBufferImpl;
    b->data.bytes.assign(length, 0);
    b->data.usage = usage;
    b->fvf = fvf;
    *out = Track(b, ResourceKind::VertexBuffer, pool);
    Record("CreateVertexBuffer %u 0x%x", length, fvf);
    return kOk;
}

int DeviceCore::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out) {
    if (!out) return kInvalidCall;
    *out = nullptr;
    if (length == 0 || length > (256u << 20) || (format != Format::Index16 && format != Format::Index32)) {
        os::Log("gfx: can't create an index buffer of %u bytes (%s)", length, FormatName(format));
        return kInvalidCall;
    }
    auto* b = new IndexBufferImpl;
    // The bytes are kept on the CPU, zeroed at first. Draw reads them to find which vertices a
    // draw can reach, so they must stay in step with what the backend draws from.
    b->data.bytes.assign(length, 0);
    b->data.usage = usage;
    b->format = format;
    *out = Track(b, ResourceKind::IndexBuffer, pool);
    Record("CreateIndexBuffer %u %s", length, FormatName(format));
    return kOk;
}

int DeviceCore::NewSurface(int width, int height, Format format, uint32_t usage, Pool pool, Surface** out) {
    if (!out) return kInvalidCall;
    *out = nullptr;
    // The depth usage and a depth format must go together: a depth format without the usage is
    // refused, and so is the usage with a colour format.
    if (!SizeOk(width, height) || format == Format::Unknown ||
        ((usage & kUsageDepthStencil) != 0) != FormatIsDepth(format)) {
        os::Log("gfx: can't create a %dx%d %s surface", width, height, FormatName(format));
        return kInvalidCall;
    }
    auto* s = new SurfaceImpl;
    s->width = width;
    s->height = height;
    s->format = format;
    s->usage = usage;
    *out = Track(s, ResourceKind::Surface, pool);
    Record("CreateSurface %dx%d %s 0x%x", width, height, FormatName(format), usage);
    return kOk;
}

int DeviceCore::CreateDepthStencilSurface(int width, int height, Format format, Surface** out) {
    return NewSurface(width, height, format, kUsageDepthStencil, Pool::Default, out);
}

int DeviceCore::CreateRenderTarget(int width, int height, Format format, Surface** out) {
    return NewSurface(width, height, format, kUsageRenderTarget, Pool::Default, out);
}

int DeviceCore::CreateOffscreenPlainSurface(int width, int height, Format format, Pool pool, Surface** out) {
    return NewSurface(width, height, format, 0, pool, out);
}

int DeviceCore::CreateVertexDeclaration(const VertexElement* elements, int count, VertexDeclaration** out) {
    if (!out || !elements || count <= 0) return kInvalidCall;
    *out = nullptr;
    auto* d = new VertexDeclarationImpl;
    for (int i = 0; i < count && elements[i].stream != 0xFF; ++i) {
        const VertexElement& e = elements[i];
        if (e.stream >= kMaxStreams || i >= kMaxVertexElements) {
            os::Log("gfx: bad vertex declaration element %d (stream %u)", i, e.stream);
            // The declaration hasn't been through Track yet, so neither the device nor the backend
            // knows of it and it can be deleted directly.
            delete static_cast<TrackedResource*>(d);
            return kInvalidCall;
        }
        d->elements.push_back(e);
    }
    *out = Track(d, ResourceKind::Declaration, Pool::Managed);
    return kOk;
}

int DeviceCore::CreateStateBlock(StateBlockKind kind, StateBlock** out) {
    // Applies a block that still waits, so that the new one captures the states the game believes
    // are set.
    Settle();
    if (!out) return kInvalidCall;
    auto* b = new StateBlockImpl;
    b->which = kind;
    // Track comes before Capture so that the block already has its device when it captures.
    Track(b, ResourceKind::StateBlock, Pool::Managed);
    b->Capture();
    *out = b;
    Record("CreateStateBlock");
    return kOk;
}

int DeviceCore::CreateQuery(QueryKind kind, Query** out) {
    if (!out) return kInvalidCall;
    auto* q = new QueryImpl;
    q->which = kind;
    Track(q, ResourceKind::Query, Pool::Managed);
    *out = q;
    Record("CreateQuery");
    return kOk;
}

// Begins or ends a count. When both flags are given, begin wins and the end flag is ignored.
// Ending a query that isn't counting is an invalid call.
int DeviceCore::IssueQuery(QueryImpl* q, uint32_t flags) {
    Settle();
    if (flags & kIssueBegin) {
        // One query counts at a time. Another one is ended through this same method, so its stage
        // becomes Ended and its result can still be fetched.
        if (countingQuery_ && countingQuery_ != q) IssueQuery(countingQuery_, kIssueEnd);
        // Beginning the query that already counts ends the backend's count and starts a new one;
        // the samples counted so far are given up.
        if (countingQuery_ == q) BackendQueryEnd(q);
        BackendQueryBegin(q);
        countingQuery_ = q;
        q->stage = QueryImpl::Stage::Counting;
        Record("Query begin");
        return kOk;
    }
    if (!(flags & kIssueEnd) || q->stage != QueryImpl::Stage::Counting) return kInvalidCall;
    BackendQueryEnd(q);
    countingQuery_ = nullptr;
    q->stage = QueryImpl::Stage::Ended;
    Record("Query end");
    return kOk;
}

int DeviceCore::QueryData(QueryImpl* q, uint32_t* count) {
    // The backend is asked only while the query is Ended. Once it delivers, the stage becomes
    // Ready and the stored result answers later calls until the next begin.
    if (q->stage == QueryImpl::Stage::Ended && BackendQueryResult(q, &q->result)) q->stage = QueryImpl::Stage::Ready;
    if (q->stage == QueryImpl::Stage::Ended) return kNotReady;
    if (q->stage != QueryImpl::Stage::Ready) return kInvalidCall;
    if (count) *count = q->result;
    return kOk;
}

// Makes `block` the one waiting block. Until it is applied, setters that don't settle write to
// state_ at once and note themselves in setSince_, which tells ApplyWaitingBlock what to leave
// alone.
void DeviceCore::ApplyLater(StateBlockImpl* block) {
    if (waitingBlock_ == block) return;
    // Another block that still waits is applied now, since waitingBlock_ holds just one and its
    // states must be in place before this block's.
    Settle();
    waitingBlock_ = block;
    // Notes left from an earlier wait would make this block skip states that nobody has set since.
    // Clearing is skipped when nothing was noted.
    if (setSince_.any) setSince_ = StatesSetSince{};
}

// The block taken back holds what the device showed its users meanwhile: its own
// values, and the states set since it began to wait.
bool DeviceCore::CancelApplyLater(StateBlockImpl* block) {
    if (!block || waitingBlock_ != block) return false;
    waitingBlock_ = nullptr;
    // Copies from the device into the block, and only the states noted in setSince_. The block's
    // own values for those states are replaced, so a later Apply sets the newer ones.
    if (setSince_.any) CopyStates(&block->state, state_, setSince_);
    return true;
}

void DeviceCore::ApplyWaitingBlock() {
    StateBlockImpl* block = waitingBlock_;
    // Cleared before the block is applied, so that device calls made on the way don't find it
    // still waiting and start it again.
    waitingBlock_ = nullptr;
    block->ApplySkipping(setSince_);
}

// Starts recording: setters go on changing state_ as usual and also mark recordingMask_, and
// EndStateBlock uses both. Recordings don't nest; a second begin is refused.
int DeviceCore::BeginStateBlock() {
    Settle();
    if (recordingBlock_) return kInvalidCall;
    Record("BeginStateBlock");
    // The snapshot that EndStateBlock puts back. Settling first matters: the waiting block's
    // states belong to the state before recording and must be in it.
    CopyState(&stateBeforeRecording_, state_);
    recordingMask_ = StateMask{};
    recordingBlock_ = true;
    return kOk;
}

int DeviceCore::EndStateBlock(StateBlock** out) {
    Settle();
    if (!recordingBlock_ || !out) return kInvalidCall;
    Record("EndStateBlock");
    recordingBlock_ = false;
    auto* b = new StateBlockImpl;
    b->recorded = true;
    b->mask = recordingMask_;
    Track(b, ResourceKind::StateBlock, Pool::Managed);
    // Capture must run before state_ is put back, because the recorded values exist only there.
    // The mask limits the block to the states that were set during the recording.
    b->Capture();
    // Recording leaves the device as it was.
    CopyState(&state_, stateBeforeRecording_);
    ClearStateReferences(&stateBeforeRecording_);
    *out = b;
    return kOk;
}

int DeviceCore::BeginScene() {
    Settle();
    Record("BeginScene");
    // Scenes don't nest, and EndScene without a BeginScene is refused in the same way. Both calls
    // are logged before the check, so refused ones show up too.
    if (inScene_) return kInvalidCall;
    inScene_ = true;
    return kOk;
}

int DeviceCore::EndScene() {
    Settle();
    Record("EndScene");
    if (!inScene_) return kInvalidCall;
    inScene_ = false;
    return kOk;
}

int DeviceCore::Present() {
    Settle();
    Record("Present");
    // Reports kDeviceLost for both loss stages. Callers learn from TestCooperativeLevel whether a
    // reset can be tried.
    if (loss_ != 0) return kDeviceLost;
    return BackendPresent();
}

int DeviceCore::Clear(int rectCount, const Rect* rects, uint32_t flags, Color color, float z, uint32_t stencil) {
    Settle();
    Record("Clear 0x%x %08x %g %u", flags, color, z, stencil);
    // A lost device accepts the call and does nothing, like the draws do; the loss shows up in
    // Present and TestCooperativeLevel.
    if (loss_ != 0) return kOk;
    if (rectCount < 0 || (rectCount > 0 && !rects)) return kInvalidCall;
    // Without a depth surface the depth and stencil parts are dropped and the colour part is still
    // cleared, instead of the whole call failing.
    if ((flags & (kClearZBuffer | kClearStencil)) && !depth_) flags &= ~(kClearZBuffer | kClearStencil);
    BackendClear(rectCount, rects, flags, color, z, stencil);
    return kOk;
}

bool DeviceCore::ValidTarget(Surface* s) const {
    auto* t = static_cast<SurfaceImpl*>(s);
    if (!t) return true;
    // A surface that is a level of a texture is checked through the texture that owns it; a
    // surface of its own is checked directly. Null passes, so callers that need a surface must
    // test for it themselves.
    TrackedResource* owner = t->container ? t->container->Owner() : t;
    return owner->device == this;
}

int DeviceCore::SetRenderTarget(int index, Surface* surface) {
    // The viewport and scissor are overwritten below without a note in setSince_, so a waiting
    // block has to be applied first or it would later put its own values over them.
    Settle();
    Record("SetRenderTarget %d %s", index, NameOf(surface));
    // Target 0 can't be unbound, which is why s can be used without a null check when index is 0.
    if (index < 0 || index >= kMaxRenderTargets || (index == 0 && !surface) || !ValidTarget(surface))
        return kInvalidCall;
    auto* s = static_cast<SurfaceImpl*>(surface);
    if (s && !(s->usage & kUsageRenderTarget)) {
        os::Log("gfx: '%s' is not a render target", s->debugName.c_str());
        return kInvalidCall;
    }
    // The new reference is taken before the old one is released. When the same surface is bound
    // again, the other order could free it in between.
    if (s) s->AddRef();
    if (targets_[index]) targets_[index]->Release();
    targets_[index] = s;
    if (index == 0) {
        // As with the original device, a new first target resets the viewport to its size.
        state_.viewport = {0, 0, s->width, s->height, 0.0f, 1.0f};
        state_.scissor = {0, 0, s->width, s->height};
    }
    return kOk;
}

int DeviceCore::GetRenderTarget(int index, Surface** out) {
    if (index < 0 || index >= kMaxRenderTargets || !out) return kInvalidCall;
    *out = targets_[index];
    if (!*out) return kNotAvailable;
    (*out)->AddRef();
    return kOk;
}

int DeviceCore::SetDepthStencilSurface(Surface* surface) {
    Settle();
    Record("SetDepthStencilSurface %s", NameOf(surface));
    auto* s = static_cast<SurfaceImpl*>(surface);
    if (!ValidTarget(surface) || (s && !FormatIsDepth(s->format))) return kInvalidCall;
    if (s) s->AddRef();
    if (depth_) depth_->Release();
    depth_ = s;
    return kOk;
}

// Right and bottom are exclusive, so {0, 0, width, height} is the largest rectangle accepted.
// Empty and reversed ones fail.
static bool RectInside(const Rect& r, const SurfaceImpl* s) {
    return r.left >= 0 && r.top >= 0 && r.right <= s->width && r.bottom <= s->height && r.left < r.right &&
           r.top < r.bottom;
}

int DeviceCore::StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                            TextureFilter filter) {
    Record("StretchRect %s %s", NameOf(src), NameOf(dst));
    auto* s = static_cast<SurfaceImpl*>(src);
    auto* d = static_cast<SurfaceImpl*>(dst);
    // A surface can't be copied onto itself, even between rectangles that don't overlap.
    if (!s || !d || !ValidTarget(src) || !ValidTarget(dst) || s == d) return kInvalidCall;
    Rect sr = srcRect ? *srcRect : Rect{0, 0, s->width, s->height};
    Rect dr = dstRect ? *dstRect : Rect{0, 0, d->width, d->height};
    if (!RectInside(sr, s) || !RectInside(dr, d) || !(d->usage & kUsageRenderTarget) || FormatIsDepth(s->format)) {
        os::Log("gfx: StretchRect from '%s' to '%s' refused", s->debugName.c_str(), d->debugName.c_str());
        return kInvalidCall;
    }
    // The arguments are checked even when the device is lost, so a bad call fails the same way in
    // both cases; only the copy itself is left out.
    if (loss_ == 0) BackendStretchRect(s, sr, d, dr, filter);
    return kOk;
}

int DeviceCore::ColorFill(Surface* surface, const Rect* rect, Color color) {
    Record("ColorFill %s %08x", NameOf(surface), color);
    auto* s = static_cast<SurfaceImpl*>(surface);
    if (!s || !ValidTarget(surface) || FormatIsDepth(s->format) || FormatIsCompressed(s->format)) return kInvalidCall;
    Rect r = rect ? *rect : Rect{0, 0, s->width, s->height};
    if (!RectInside(r, s)) return kInvalidCall;
    if (loss_ == 0) BackendColorFill(s, r, color);
    return kOk;
}

int DeviceCore::GetRenderTargetData(Surface* renderTarget, Surface* dest) {
    auto* s = static_cast<SurfaceImpl*>(renderTarget);
    auto* d = static_cast<SurfaceImpl*>(dest);
    if (!s || !d || !(s->usage & kUsageRenderTarget) || d->IsTarget() || s->width != d->width ||
        s->height != d->height || s->format != d->format) {
        os::Log("gfx: GetRenderTargetData needs a plain surface of the target's size and format");
        return kInvalidCall;
    }
    // Unlike draws and clears this can't quietly succeed: the caller wants pixels back and a lost
    // device has none to give.
    if (loss_ != 0) return kDeviceLost;
    d->Pixels();
    BackendReadback(s, d);
    return kOk;
}

int DeviceCore::SetViewport(const Viewport& vp) {
    Record("SetViewport %d %d %d %d", vp.x, vp.y, vp.width, vp.height);
    if (vp.width <= 0 || vp.height <= 0 || vp.x < 0 || vp.y < 0) return kInvalidCall;
    state_.viewport = vp;
    // The pattern of the state setters: the value goes into state_ at once, Touched gives the mask
    // to mark during a recording, and SetWhileWaiting gives the notes that keep a waiting block
    // from overwriting it. A new setter must do both or settle first.
    if (StateMask* m = Touched()) m->viewport = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->viewport = true;
    return kOk;
}

int DeviceCore::GetViewport(Viewport* vp) {
    // The getters settle first, as the value asked for may still sit in a waiting block and not in
    // state_.
    Settle();
    if (!vp) return kInvalidCall;
    *vp = state_.viewport;
    return kOk;
}

int DeviceCore::SetScissorRect(const Rect& rect) {
    state_.scissor = rect;
    if (StateMask* m = Touched()) m->scissor = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->scissor = true;
    return kOk;
}

int DeviceCore::SetRenderState(RenderState s, uint32_t value) {
    // The cast to size_t lets one comparison catch negative values as well, since they turn into
    // huge ones.
    if (size_t(s) >= size_t(RenderState::Count)) return kInvalidCall;
    Record("SetRenderState %s %u", RenderStateName(s), value);
    state_.render[size_t(s)] = value;
    if (StateMask* m = Touched()) m->render[size_t(s)] = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->render[size_t(s)] = true;
    return kOk;
}

int DeviceCore::GetRenderState(RenderState s, uint32_t* value) {
    Settle();
    if (size_t(s) >= size_t(RenderState::Count) || !value) return kInvalidCall;
    *value = state_.render[size_t(s)];
    return kOk;
}

int DeviceCore::SetSamplerState(int sampler, SamplerState s, uint32_t value) {
    if (sampler < 0 || sampler >= kMaxSamplers || size_t(s) >= size_t(SamplerState::Count)) return kInvalidCall;
    Record("SetSamplerState %d %d %u", sampler, int(s), value);
    state_.sampler[sampler][size_t(s)] = value;
    if (StateMask* m = Touched()) m->sampler[sampler][size_t(s)] = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->sampler[sampler][size_t(s)] = true;
    return kOk;
}

int DeviceCore::GetSamplerState(int sampler, SamplerState s, uint32_t* value) {
    Settle();
    if (sampler < 0 || sampler >= kMaxSamplers || size_t(s) >= size_t(SamplerState::Count) || !value)
        return kInvalidCall;
    *value = state_.sampler[sampler][size_t(s)];
    return kOk;
}

int DeviceCore::SetTextureStageState(int stage, StageState s, uint32_t value) {
    if (stage < 0 || stage >= kMaxTextureStages || size_t(s) >= size_t(StageState::Count)) return kInvalidCall;
    Record("SetTextureStageState %d %d %u", stage, int(s), value);
    state_.stage[stage][size_t(s)] = value;
    if (StateMask* m = Touched()) m->stage[stage][size_t(s)] = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->stage[stage][size_t(s)] = true;
    return kOk;
}

int DeviceCore::GetTextureStageState(int stage, StageState s, uint32_t* value) {
    Settle();
    if (stage < 0 || stage >= kMaxTextureStages || size_t(s) >= size_t(StageState::Count) || !value)
        return kInvalidCall;
    *value = state_.stage[stage][size_t(s)];
    return kOk;
}

int DeviceCore::SetTexture(int stage, BaseTexture* texture) {
    // Textures are bound per sampler, so the limit is kMaxSamplers and not the kMaxTextureStages
    // that the stage states use.
    if (stage < 0 || stage >= kMaxSamplers) return kInvalidCall;
    Record("SetTexture %d %s", stage, NameOf(texture));
    TextureStorage* t = StorageOf(texture);
    // A texture of another device, or one whose device has gone away, can't be bound. The check
    // comes before any reference changes hands, so a refusal leaves the old binding intact.
    if (t && t->Owner()->device != this) return kInvalidCall;
    if (texture) texture->AddRef();
    if (state_.textures[stage]) state_.textures[stage]->Release();
    state_.textures[stage] = texture;
    if (StateMask* m = Touched()) m->textures[stage] = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->textures[stage] = true;
    return kOk;
}

int DeviceCore::GetTexture(int stage, BaseTexture** out) {
    Settle();
    if (stage < 0 || stage >= kMaxSamplers || !out) return kInvalidCall;
    *out = state_.textures[stage];
    // An empty stage is a normal answer here: kOk with null, where GetRenderTarget returns
    // kNotAvailable.
    if (*out) (*out)->AddRef();
    return kOk;
}

int DeviceCore::SetTransform(TransformKind kind, const Matrix& m) {
    if (size_t(kind) >= size_t(TransformKind::Count)) return kInvalidCall;
    Record("SetTransform %d", int(kind));
    state_.transforms[size_t(kind)] = m;
    if (StateMask* mask = Touched()) mask->transforms[size_t(kind)] = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->transforms[size_t(kind)] = true;
    return kOk;
}

int DeviceCore::GetTransform(TransformKind kind, Matrix* m) {
    Settle();
    if (size_t(kind) >= size_t(TransformKind::Count) || !m) return kInvalidCall;
    *m = state_.transforms[size_t(kind)];
    return kOk;
}

int DeviceCore::SetLight(int index, const Light& light) {
    // Lights are not noted for a waiting block as other states are. The block is applied first
    // instead, so this light is written over it and stays.
    Settle();
    if (index < 0 || index >= kMaxLights) return kInvalidCall;
    state_.lights[index] = light;
    if (StateMask* m = Touched()) m->lights[index] = true;
    return kOk;
}

int DeviceCore::GetLight(int index, Light* light) {
    Settle();
    if (index < 0 || index >= kMaxLights || !light) return kInvalidCall;
    *light = state_.lights[index];
    return kOk;
}

int DeviceCore::LightEnable(int index, bool enable) {
    Settle();
    if (index < 0 || index >= kMaxLights) return kInvalidCall;
    state_.lightEnabled[index] = enable;
    // The same mark as SetLight uses: a recorded block treats a light's values and its on/off
    // switch as one state.
    if (StateMask* m = Touched()) m->lights[index] = true;
    return kOk;
}

int DeviceCore::SetMaterial(const Material& material) {
    state_.material = material;
    if (StateMask* m = Touched()) m->material = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->material = true;
    return kOk;
}

int DeviceCore::SetFvf(uint32_t fvf) {
    Record("SetFvf 0x%x", fvf);
    // 0 is accepted and means no vertex format code. Any other code must describe a vertex with a
    // size, or it is refused before the state changes.
    if (fvf != 0 && FvfStride(fvf) == 0) {
        os::Log("gfx: unusable vertex format code 0x%x", fvf);
        return kInvalidCall;
    }
    state_.fvf = fvf;
    // The format code and the declaration exclude each other, so setting a code unbinds the
    // declaration. Draw looks at the declaration first, and one left bound would hide the new
    // code.
    if (state_.declaration) state_.declaration->Release();
    state_.declaration = nullptr;
    if (StateMask* m = Touched()) m->vertexFormat = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->vertexFormat = true;
    return kOk;
}

int DeviceCore::GetFvf(uint32_t* fvf) {
    Settle();
    if (!fvf) return kInvalidCall;
    *fvf = state_.fvf;
    return kOk;
}

int DeviceCore::SetVertexDeclaration(VertexDeclaration* decl) {
    // Without a declaration the FVF code set before comes back: the waiting
    // block must be applied first, as this call changes only half of that state.
    if (!decl) Settle();
    Record("SetVertexDeclaration");
    if (decl) decl->AddRef();
    if (state_.declaration) state_.declaration->Release();
    state_.declaration = decl;
    // A declaration clears the format code, while a null one leaves the code that is in state_.
    // This is why only the null case depends on what a waiting block holds.
    if (decl) state_.fvf = 0;
    if (StateMask* m = Touched()) m->vertexFormat = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->vertexFormat = true;
    return kOk;
}

int DeviceCore::SetStreamSource(int stream, VertexBuffer* vb, uint32_t offset, uint32_t stride) {
    if (stream < 0 || stream >= kMaxStreams) return kInvalidCall;
    Record("SetStreamSource %d %s %u %u", stream, NameOf(vb), offset, stride);
    // The offset must lie inside the buffer and the stride must be 1 to 1024. Unbinding with a
    // null buffer skips these checks, so zeros are fine there. Whether a draw fits is checked in
    // Draw.
    if (vb && (offset >= vb->GetLength() || stride == 0 || stride > 1024)) {
        os::Log("gfx: stream %d offset %u / stride %u don't fit its buffer", stream, offset, stride);
        return kInvalidCall;
    }
    if (vb) vb->AddRef();
    StreamBinding& b = state_.streams[stream];
    if (b.vb) b.vb->Release();
    b.vb = vb;
    b.offset = offset;
    b.stride = stride;
    if (StateMask* m = Touched()) m->streams[stream] = true;
    // The buffer and the frequency of a stream are noted apart, so a waiting block can still set
    // the one that hasn't been changed. A recording marks the whole stream.
    if (StatesSetSince* k = SetWhileWaiting()) k->streamSources[stream] = true;
    return kOk;
}

int DeviceCore::SetStreamSourceFreq(int stream, StreamFreq kind, uint32_t value) {
    // 0 is refused for the instancing kinds because Draw divides by an InstanceData value and
    // takes the instance count from an IndexedData one.
    if (stream < 0 || stream >= kMaxStreams || (kind != StreamFreq::Vertex && value == 0)) return kInvalidCall;
    Record("SetStreamSourceFreq %d %d %u", stream, int(kind), value);
    state_.streams[stream].freq = kind;
    state_.streams[stream].freqValue = value;
    if (StateMask* m = Touched()) m->streams[stream] = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->streamFreqs[stream] = true;
    return kOk;
}

int DeviceCore::SetIndices(IndexBuffer* ib) {
    Record("SetIndices %s", NameOf(ib));
    if (ib) ib->AddRef();
    if (state_.indices) state_.indices->Release();
    state_.indices = ib;
    if (StateMask* m = Touched()) m->indices = true;
    if (StatesSetSince* k = SetWhileWaiting()) k->indices = true;
    return kOk;
}

namespace {

// Ranges remembered per index buffer; past this a buffer's further ranges are
// scanned on every draw.
constexpr size_t kMaxDrawnRanges = 256;

// The lowest and highest of `count` indices from `start`.
void IndexRangeBounds(const uint8_t* indices, uint32_t indexBytes, uint32_t start, uint32_t count, uint32_t* lowest,
                      uint32_t* highest) {
    // The lowest starts at the largest value, so the first index replaces it. With a count of 0
    // the result stays reversed, lowest above highest.
    uint32_t lo = UINT32_MAX, hi = 0;
    if (indexBytes == 2) {
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t v;
            // Copied byte by byte, since the indices may come from a caller's pointer that isn't
            // aligned.
            std::memcpy(&v, indices + (size_t(start) + i) * 2, 2);
            lo = std::min<uint32_t>(lo, v);
            hi = std::max<uint32_t>(hi, v);
        }
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v;
            std::memcpy(&v, indices + (size_t(start) + i) * 4, 4);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    *lowest = lo;
    *highest = hi;
}

}  // namespace

// Every draw is checked against the bound buffers so no backend reads past them.
int DeviceCore::Draw(DrawCall call) {
    // Works out the highest vertex the draw can reach, then checks each vertex element's stream
    // against it. Callers must have settled first, as the formats, buffers and frequencies are
    // read straight from state_.
    if (call.primCount <= 0) return kInvalidCall;
    call.vertexCount = PrimitiveVertexCount(call.type, call.primCount);
    if (loss_ != 0) return kOk;
    VertexElement elements[kMaxVertexElements];
    int count = 0, fvfStride = 0;
    if (state_.declaration)
        count = std::min(state_.declaration->GetElements(elements, kMaxVertexElements), kMaxVertexElements);
    else
        count = FvfToElements(state_.fvf, elements, kMaxVertexElements, &fvfStride);
    if (count <= 0) {
        os::Log("gfx: draw without a vertex format");
        return kInvalidCall;
    }
    call.instances = 1;
    // Stream 0 alone decides the number of instances; without IndexedData there it is one.
    if (state_.streams[0].freq == StreamFreq::IndexedData) call.instances = state_.streams[0].freqValue;
    // Highest vertex (and instance) each stream must hold.
    uint64_t lastVertex;
    if (call.indexed) {
        uint32_t indexBytes;
        uint64_t indexEnd;
        if (call.userIndices) {
            indexBytes = call.userIndexFormat == Format::Index32 ? 4 : 2;
            // A caller's pointer carries no length to check against, so this value switches the
            // buffer check off. DrawIndexedPrimitiveUP has read and checked the indices before it
            // comes here.
            indexEnd = UINT64_MAX;
        } else {
            if (!state_.indices) {
                os::Log("gfx: indexed draw without indices");
                return kInvalidCall;
            }
            indexBytes = state_.indices->GetFormat() == Format::Index32 ? 4 : 2;
            indexEnd = state_.indices->GetLength();
        }
        // With a start of 6, a vertexCount of 30 and 2-byte indices, the draw needs (6 + 30) * 2 =
        // 72 bytes. The sum is done in 64 bits, so large arguments can't wrap to a small one.
        if (call.startIndex < 0 || call.baseVertex < -(1 << 30) ||
            (indexEnd != UINT64_MAX && (uint64_t(call.startIndex) + call.vertexCount) * indexBytes > indexEnd)) {
            os::Log("gfx: draw reads indices %d..%d past the index buffer", call.startIndex,
                    call.startIndex + call.vertexCount);
            return kInvalidCall;
        }
        // Indices themselves are checked against the vertices on the CPU copy.
        uint32_t lowest = 0, highest = 0;
        if (call.userIndices) {
            IndexRangeBounds(static_cast<const uint8_t*>(call.userIndices), indexBytes, uint32_t(call.startIndex),
                             uint32_t(call.vertexCount), &lowest, &highest);
        } else {
            auto* ib = static_cast<IndexBufferImpl*>(state_.indices);
            const uint32_t start = uint32_t(call.startIndex), count = uint32_t(call.vertexCount);
            // Scanning is costly for buffers that are drawn again and again, so the result is kept
            // by start and count. An entry holds only as long as the buffer's bytes stay the same:
            // code that changes them must also empty drawnRanges.
            auto known = std::find_if(
                ib->drawnRanges.begin(), ib->drawnRanges.end(),
                [&](const IndexBufferImpl::DrawnRange& r) { return r.start == start && r.count == count; });
            if (known != ib->drawnRanges.end()) {
                lowest = known->lowest;
                highest = known->highest;
            } else {
                IndexRangeBounds(ib->data.bytes.data(), indexBytes, start, count, &lowest, &highest);
                if (ib->drawnRanges.size() < kMaxDrawnRanges)
                    ib->drawnRanges.push_back({start, count, lowest, highest});
            }
        }
        // The base may be negative as long as no index ends up below 0: a lowest index of 5 with
        // base -8 gives -3 and is refused.
        if (int64_t(lowest) + call.baseVertex < 0) {
            os::Log("gfx: draw with a negative vertex index");
            return kInvalidCall;
        }
        lastVertex = uint64_t(int64_t(highest) + call.baseVertex);
    } else {
        if (call.startVertex < 0) return kInvalidCall;
        // The last vertex itself, not one past it: start 10 with 30 vertices gives 39.
        lastVertex = uint64_t(call.startVertex) + call.vertexCount - 1;
    }
    // The caller's vertices have no known length, so only the stride can be checked. It must cover
    // the end of the furthest stream 0 element, or attributes would reach into the next vertex.
    if (call.userVertices) {
        uint32_t needed = 0;
        for (int i = 0; i < count; ++i)
            if (elements[i].stream == 0)
                needed = std::max<uint32_t>(needed, elements[i].offset + DeclTypeBytes(elements[i].type));
        if (call.userStride < needed || call.userStride > 1024) {
            os::Log("gfx: user-pointer draw with stride %u under the vertex size %u", call.userStride, needed);
            return kInvalidCall;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const VertexElement& e = elements[i];
            const StreamBinding& b = state_.streams[e.stream];
            if (!b.vb) {
                os::Log("gfx: draw without a vertex buffer on stream %u", e.stream);
                return kInvalidCall;
            }
            uint32_t stride = b.stride;
            uint64_t items = lastVertex + 1;
            // Instance data moves on once every freqValue instances, so the division rounds up: 10
            // instances with a value of 4 need (10 + 3) / 4 = 3 items. The number of vertices
            // plays no part for such a stream.
            if (b.freq == StreamFreq::InstanceData) items = (uint64_t(call.instances) + b.freqValue - 1) / b.freqValue;
            // The last item needs only the bytes up to the end of this element, not a full stride.
            // With offset 0, 120 items, stride 32 and an 8-byte element at 24, the end is 119 * 32
            // + 24 + 8 = 3840.
            uint64_t end = b.offset + (items - 1) * stride + e.offset + DeclTypeBytes(e.type);
            if (uint32_t(e.offset + DeclTypeBytes(e.type)) > stride || end > b.vb->GetLength()) {
                os::Log("gfx: draw reads past the vertex buffer on stream %u (%llu > %u bytes)", e.stream,
                        static_cast<unsigned long long>(end), b.vb->GetLength());
                return kInvalidCall;
            }
        }
    }
    BackendDraw(call);
    return kOk;
}

int DeviceCore::DrawPrimitive(Primitive type, int startVertex, int primCount) {
    Settle();
    Record("DrawPrimitive %s %d %d", PrimitiveName(type), startVertex, primCount);
    // Zeroes the whole call, so the user pointers stay null and Draw takes the path that reads the
    // bound buffers.
    DrawCall c{};
    c.type = type;
    c.primCount = primCount;
    c.startVertex = startVertex;
    return Draw(c);
}

int DeviceCore::DrawIndexedPrimitive(Primitive type, int baseVertex, int minIndex, int numVertices, int startIndex,
                                     int primCount) {
    Settle();
    Record("DrawIndexedPrimitive %s %d %d %d %d %d", PrimitiveName(type), baseVertex, minIndex, numVertices, startIndex,
           primCount);
    DrawCall c{};
    c.type = type;
    c.primCount = primCount;
    c.indexed = true;
    c.baseVertex = baseVertex;
    c.minIndex = minIndex;
    c.startIndex = startIndex;
    // Draw finds the vertex range by reading the indices, so the caller's minIndex and numVertices
    // are not relied on for the bounds check.
    return Draw(c);
}

int DeviceCore::DrawPrimitiveUP(Primitive type, int primCount, const void* vertices, uint32_t stride) {
    Settle();
    Record("DrawPrimitiveUP %s %d %u", PrimitiveName(type), primCount, stride);
    if (!vertices) return kInvalidCall;
    DrawCall c{};
    c.type = type;
    c.primCount = primCount;
    c.userVertices = vertices;
    c.userStride = stride;
    // The result is kept while stream 0 is unbound, so the caller sees what the draw returned. The
    // unbinding happens even when Draw refused the call.
    int r = Draw(c);
    // As with the original device, stream 0 is unbound after a user-pointer draw.
    SetStreamSource(0, nullptr, 0, 0);
    return r;
}

int DeviceCore::DrawIndexedPrimitiveUP(Primitive type, int minIndex, int numVertices, int primCount,
                                       const void* indices, Format indexFormat, const void* vertices, uint32_t stride) {
    Settle();
    Record("DrawIndexedPrimitiveUP %s %d %d %d", PrimitiveName(type), minIndex, numVertices, primCount);
    if (!vertices || !indices || numVertices <= 0 || (indexFormat != Format::Index16 && indexFormat != Format::Index32))
        return kInvalidCall;
    DrawCall c{};
    c.type = type;
    c.primCount = primCount;
    c.indexed = true;
    c.userVertices = vertices;
    c.userStride = stride;
    c.userIndices = indices;
    c.userIndexFormat = indexFormat;
    c.minIndex = minIndex;
    // The caller's vertex count bounds every index.
    const uint8_t* idx = static_cast<const uint8_t*>(indices);
    int n = PrimitiveVertexCount(type, primCount);
    for (int i = 0; i < n; ++i) {
        uint32_t v;
        if (indexFormat == Format::Index16) {
            uint16_t s;
            std::memcpy(&s, idx + size_t(i) * 2, 2);
            v = s;
        } else {
            std::memcpy(&v, idx + size_t(i) * 4, 4);
        }
        // minIndex 4 with 10 vertices allows indices up to 13; 14 is refused. This is the only
        // check against the number of vertices given, because Draw can test just the stride of a
        // caller's pointer.
        if (v >= uint32_t(minIndex) + uint32_t(numVertices)) {
            os::Log("gfx: index %u outside the %d vertices given", v, numVertices);
            return kInvalidCall;
        }
    }
    c.numVertices = numVertices;
    int r = Draw(c);
    // Stream 0 and the index buffer are both unbound after the draw, so a later indexed draw from
    // buffers must set them again.
    SetStreamSource(0, nullptr, 0, 0);
    SetIndices(nullptr);
    return r;
}

void DeviceCore::SurfaceUnlocked(SurfaceImpl* s) { BackendUploadSurface(s); }

void DeviceCore::BufferUnlocked(TrackedResource* r, BufferData* data) {
    // Passes on just the range that was locked, so the backend needn't upload the whole buffer
    // again.
    BackendUploadBuffer(r, data, data->lockOffset, data->lockSize);
}

void DeviceCore::MipsRequested(TextureStorage* t) { BackendGenerateMips(t); }

// Parses the text, fills in the default values and has the backend compile the result. *out is set
// only on success, and the messages go to the caller only on failure, in a buffer that
// FreeEffectErrors must free.
int DeviceCore::CreateEffect(const char* text, size_t length, const char* name, Effect** out, char** errors) {
    if (errors) *errors = nullptr;
    if (!out) return kInvalidCall;
    *out = nullptr;
    auto* e = new EffectImpl;
    e->name = name ? name : "effect";
    std::string messages;
    bool ok = ParseEffect(text, length, e->name.c_str(), &e->desc, &messages);
    if (ok) {
        // All parameters share one array of floats, each starting at its own offset. It is zeroed
        // first, so parameters without defaults, or with short ones, begin at 0.
        e->values.assign(size_t(e->desc.valueCount), 0.0f);
        for (const EffectParam& p : e->desc.params)
            std::copy(p.defaults.begin(), p.defaults.end(), e->values.begin() + p.offset);
        e->samplerTextures.assign(e->desc.samplers.size(), nullptr);
        e->debugName = e->name;
        // Tracked before compiling, so the backend works on an effect that already has its device.
        // This is also why a failure has two ways out below.
        Track(e, ResourceKind::Effect, Pool::Managed);
        ok = BackendCompileEffect(e, &messages);
    }
    if (!ok) {
        // An effect that failed in the backend is already tracked and goes through Release; one
        // that failed to parse was never tracked and is deleted directly.
        if (e->device)
            e->Release();
        else
            delete static_cast<TrackedResource*>(e);
        if (errors) {
            *errors = new char[messages.size() + 1];
            // The extra byte takes the terminating zero along.
            std::memcpy(*errors, messages.c_str(), messages.size() + 1);
        }
        return kFail;
    }
    Record("CreateEffect %s", e->name.c_str());
    *out = e;
    return kOk;
}

void FreeEffectErrors(char* errors) { delete[] errors; }

// Starts the effect's current pass: its render states first, then the backend's part. A pass must
// be active, as ActivePass's result is used without a check.
int DeviceCore::ApplyEffectPass(EffectImpl* e) {
    Settle();
    const EffectPass* p = e->ActivePass();
    Record("BeginPass %s %s %d", e->name.c_str(), e->GetCurrentTechnique(), e->pass);
    // Set through the ordinary setter, so they are logged and recorded like the game's own. They
    // stay set after the pass, as EndEffectPass doesn't put the old values back.
    for (const EffectStateSetting& s : p->states) SetRenderState(s.state, s.value);
    activeEffect_ = e;
    if (loss_ == 0) BackendApplyPass(e);
    // The backend has just been given the effect's values, so none are left to commit. The mark is
    // cleared on a lost device too, although nothing was sent.
    e->dirty = false;
    return kOk;
}

// Sends parameter changes made inside a pass to the backend without starting the pass again; the
// pass's render states are not set a second time.
void DeviceCore::CommitEffect(EffectImpl* e) {
    Settle();
    Record("CommitChanges %s", e->name.c_str());
    if (loss_ == 0) BackendCommitEffect(e);
    e->dirty = false;
}

void DeviceCore::EndEffectPass(EffectImpl* e) {
    Settle();
    Record("EndPass %s", e->name.c_str());
    // Cleared only if this effect is still the active one, so ending an older effect's pass
    // doesn't drop a newer effect that has taken over.
    if (activeEffect_ == e) activeEffect_ = nullptr;
    if (loss_ == 0) BackendEndPass(e);
}

}  // namespace gfx
