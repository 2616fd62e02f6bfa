// The resource objects both backends share: CPU copies, locks, references.
#include <algorithm>
#include <cstring>

#include "platform/gfx/device_core.h"
#include "platform/os/log_sink.h"

namespace gfx {

// Gives up one reference and returns how many remain. At zero the object deletes itself, so the
// caller must not touch it again.
template <class Interface>
uint32_t Counted<Interface>::Release() {
    // A count already at zero stays there; decrementing it would wrap the unsigned value to its
    // maximum.
    if (refs_ == 0) return 0;
    // Kept in a local because refs_ no longer exists once the object has deleted itself.
    uint32_t left = --refs_;
    if (left == 0) {
        // The device has to drop its record while the object is still whole; an object with no
        // device skips this.
        if (device) device->Forget(this);
        delete this;
    }
    return left;
}

// Release is defined in this source file, so each interface needs its instantiation here. One left
// out fails to link when its Release is used from another source file.
template class Counted<Surface>;
template class Counted<Texture>;
template class Counted<CubeTexture>;
template class Counted<VertexBuffer>;
template class Counted<IndexBuffer>;
template class Counted<VertexDeclaration>;
template class Counted<Query>;

// The counting is done by the device; a query whose device pointer is null answers kDeviceLost, as
// does GetData.
int QueryImpl::Issue(uint32_t flags) { return device ? device->IssueQuery(this, flags) : kDeviceLost; }

int QueryImpl::GetData(uint32_t* count) { return device ? device->QueryData(this, count) : kDeviceLost; }
template class Counted<StateBlock>;
template class Counted<Effect>;

// --- surfaces -------------------------------------------------------------

uint32_t SurfaceImpl::AddRef() { return container ? container->AddOwnerRef() : Counted<Surface>::AddRef(); }

// A surface inside a texture passes its references to the owner, so a held level keeps the whole
// texture alive. Only a free-standing surface uses its own count.
uint32_t SurfaceImpl::Release() { return container ? container->ReleaseOwnerRef() : Counted<Surface>::Release(); }

void SurfaceImpl::GetDesc(SurfaceDesc* desc) const {
    // Init gives texture levels no pool of their own, so theirs is read from the owner.
    if (desc) *desc = {format, usage, container ? container->Owner()->pool : pool, width, height};
}

// Gives the CPU copy in its current state, allocating it on first use. All pixel access must come
// through here, since the stored bytes are out of date while a fill is pending.
uint8_t* SurfaceImpl::Pixels() {
    // A size that no longer matches the format and dimensions also lands here: the old contents
    // are replaced by zeros and earlier pointers become invalid.
    if (pixels.size() != ByteSize()) pixels.assign(ByteSize(), 0);
    if (fillPending) {
        // Cleared so the fill is written once; otherwise the next call would wipe out whatever had
        // been drawn since.
        fillPending = false;
        const size_t bytes = size_t(FormatBytes(format)), pitch = size_t(Pitch());
        uint8_t* first = pixels.data();
        for (int x = 0; x < width; ++x) std::memcpy(first + size_t(x) * bytes, fillPixel, bytes);
        // Copies the finished first row, width * bytes at a time, so any padding up to the pitch
        // is left alone.
        for (int y = 1; y < height; ++y) std::memcpy(first + size_t(y) * pitch, first, size_t(width) * bytes);
    }
    return pixels.data();
}

void SurfaceImpl::FillLater(const uint8_t* pixel, size_t bytes) {
    // Only one pixel is stored, so repeated clears with no read between them cost little and the
    // last one wins. Pixels() later reads FormatBytes bytes from it, so the caller must supply a
    // full pixel.
    std::memcpy(fillPixel, pixel, std::min(bytes, sizeof fillPixel));
    fillPending = true;
}

// Gives direct access to the CPU copy. All checks come before the first write to out, so a refused
// lock changes neither out nor the lock flag.
int SurfaceImpl::LockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
    if (!out) return kInvalidCall;
    if (IsTarget()) {
        os::Log("gfx: render targets and depth surfaces can't be locked (%s)", debugName.c_str());
        return kInvalidCall;
    }
    // The flag belongs to the single surface, so different levels of one texture can be locked at
    // the same time.
    if (locked) {
        os::Log("gfx: surface locked twice (%s)", debugName.c_str());
        return kInvalidCall;
    }
    Rect r = rect ? *rect : Rect{0, 0, width, height};
    // Right and bottom are exclusive, and empty rectangles are refused: on a 64x64 surface
    // (0,0)-(64,64) passes while (64,0)-(64,64) fails.
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.left >= r.right || r.top >= r.bottom) {
        os::Log("gfx: lock rectangle (%d,%d)-(%d,%d) outside a %dx%d surface", r.left, r.top, r.right, r.bottom, width,
                height);
        return kInvalidCall;
    }
    // Compressed formats are addressed in 4x4 blocks, so the corner must sit on a block edge. The
    // OR tests both coordinates at once: left 8 and top 6 give 14, and 14 & 3 is 2, so the lock is
    // refused. Right and bottom may end inside a block, as they do on a 2x2 level.
    if (FormatIsCompressed(format) && ((r.left | r.top) & 3) != 0) return kInvalidCall;
    // This also settles a pending fill, which would otherwise be written over the caller's pixels
    // later.
    uint8_t* base = Pixels();
    out->pitch = Pitch();
    int bytes = FormatBytes(format);
    // For compressed formats both the byte size and the pitch count blocks. With 8-byte blocks,
    // left 8 and top 4 give x = 2 * 8 = 16 bytes and y = 1 row of blocks.
    size_t x = FormatIsCompressed(format) ? size_t(r.left / 4) * bytes : size_t(r.left) * bytes;
    size_t y = FormatIsCompressed(format) ? size_t(r.top / 4) : size_t(r.top);
    out->bits = base + y * out->pitch + x;
    locked = true;
    return kOk;
}

int SurfaceImpl::UnlockRect() {
    if (!locked) return kInvalidCall;
    locked = false;
    // Init sets no device on texture levels, so theirs is found through the owner. With none
    // attached, the unlock still succeeds and no one is told.
    DeviceCore* d = container ? container->Owner()->device : device;
    if (d) d->SurfaceUnlocked(this);
    return kOk;
}

// --- textures -------------------------------------------------------------

TextureStorage::~TextureStorage() {
    // Deleted directly because Release would be passed on to the texture now being destroyed. The
    // links are cleared first so that nothing run during the deletion can follow them back.
    for (SurfaceImpl* s : surfaces) {
        s->container = nullptr;
        s->device = nullptr;
        delete static_cast<TrackedResource*>(s);
    }
}

int TextureStorage::SetLod(int level) {
    int previous = lod;
    // Keeps the value within 0 to levels - 1: with 5 levels, 9 is stored as 4 and -1 as 0. A
    // storage without levels stores 0.
    lod = level < 0 ? 0 : (level >= levels ? (levels > 0 ? levels - 1 : 0) : level);
    return previous;
}

// Builds one surface per face and level; their pixels are not allocated until first used. Surfaces
// are appended, so this must run once, on an empty storage, or At would go on finding the old
// ones.
void TextureStorage::Init(TrackedResource* owner, int w, int h, int levelCount, int faceCount, uint32_t use, Format f) {
    width = w;
    height = h;
    faces = faceCount;
    usage = use;
    format = f;
    // Counts the chain down to 1x1, with the longer side deciding: 256x64 gives 9 levels, from 256
    // down to 1.
    int full = 1;
    while ((w >> full) > 0 || (h >> full) > 0) ++full;
    // A count of zero or less, or one longer than the chain, means the full chain.
    levels = (levelCount <= 0 || levelCount > full) ? full : levelCount;
    // Automatic mipmaps override the count asked for and always get the full chain.
    if (use & kUsageAutoGenMipmap) levels = full;
    for (int face = 0; face < faces; ++face) {
        for (int level = 0; level < levels; ++level) {
            auto* s = new SurfaceImpl;
            // The shorter side reaches zero first and is held at 1: level 7 of a 256x64 texture is
            // 2x1.
            s->width = std::max(1, w >> level);
            s->height = std::max(1, h >> level);
            s->format = f;
            // Only these three bits are passed on; the others, such as automatic mipmaps, stay
            // with the storage as a whole.
            s->usage = use & (kUsageRenderTarget | kUsageDepthStencil | kUsageDynamic);
            s->container = this;
            s->face = face;
            s->level = level;
            s->kind = ResourceKind::Surface;
            s->debugName = owner->debugName;
            surfaces.push_back(s);
        }
    }
}

// Returns null for a face or level out of range, and the texture methods rely on this as their
// only range check.
SurfaceImpl* TextureStorage::At(int face, int level) const {
    if (face < 0 || face >= faces || level < 0 || level >= levels) return nullptr;
    // All levels of a face lie together, in the order Init appended them: with 3 levels, face 2
    // and level 1 give 2 * 3 + 1 = 7.
    return surfaces[size_t(face) * levels + level];
}

int TextureStorage::LevelDesc(int level, SurfaceDesc* desc) const {
    // Face 0 can speak for every face, since Init gives them the same size, format and usage at
    // each level.
    SurfaceImpl* s = At(0, level);
    if (!s || !desc) return kInvalidCall;
    s->GetDesc(desc);
    return kOk;
}

void TextureImpl::GenerateMipSubLevels() {
    if (device) device->MipsRequested(this);
}

int TextureImpl::GetSurfaceLevel(int level, Surface** out) {
    SurfaceImpl* s = At(0, level);
    if (!s || !out) return kInvalidCall;
    // The reference is taken on the texture because the surface's Release gives it back there. It
    // comes after the checks, so a failed call leaves no reference behind.
    AddRef();
    *out = s;
    return kOk;
}

int TextureImpl::LockRect(int level, LockedRect* out, const Rect* rect, uint32_t flags) {
    SurfaceImpl* s = At(0, level);
    return s ? s->LockRect(out, rect, flags) : kInvalidCall;
}

int TextureImpl::UnlockRect(int level) {
    SurfaceImpl* s = At(0, level);
    return s ? s->UnlockRect() : kInvalidCall;
}

void CubeTextureImpl::GenerateMipSubLevels() {
    if (device) device->MipsRequested(this);
}

int CubeTextureImpl::GetCubeMapSurface(CubeFace face, int level, Surface** out) {
    SurfaceImpl* s = At(int(face), level);
    if (!s || !out) return kInvalidCall;
    // All faces and levels share the cube texture's count, so each surface handed out needs its
    // own Release.
    AddRef();
    *out = s;
    return kOk;
}

int CubeTextureImpl::LockRect(CubeFace face, int level, LockedRect* out, const Rect* rect, uint32_t flags) {
    SurfaceImpl* s = At(int(face), level);
    return s ? s->LockRect(out, rect, flags) : kInvalidCall;
}

int CubeTextureImpl::UnlockRect(CubeFace face, int level) {
    SurfaceImpl* s = At(int(face), level);
    return s ? s->UnlockRect() : kInvalidCall;
}

TextureStorage* StorageOf(BaseTexture* texture) {
    if (!texture) return nullptr;
    // The storage is a separate base of the implementation classes, so the pointer must go down to
    // the right one before it converts. These casts check nothing and depend on GetKind being
    // truthful.
    if (texture->GetKind() == TextureKind::Cube)
        return static_cast<CubeTextureImpl*>(static_cast<CubeTexture*>(texture));
    return static_cast<TextureImpl*>(static_cast<Texture*>(texture));
}

// --- buffers --------------------------------------------------------------

static int LockBuffer(BufferData* b, const std::string& name, uint32_t offset, uint32_t size, void** out) {
    if (!out) return kInvalidCall;
    if (b->locked) {
        os::Log("gfx: buffer locked twice (%s)", name.c_str());
        return kInvalidCall;
    }
    uint64_t length = b->bytes.size();
    // Size 0 means the rest of the buffer: offset 40 of 100 bytes locks 60. An offset beyond the
    // end leaves the size at 0 and is refused by the next check.
    if (size == 0) size = offset <= length ? static_cast<uint32_t>(length - offset) : 0;
    // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFF0 plus 0x20 would come out as
    // 0x10 and pass.
    if (uint64_t(offset) + size > length) {
        os::Log("gfx: buffer lock of %u bytes at %u past its %llu bytes (%s)", size, offset,
                static_cast<unsigned long long>(length), name.c_str());
        return kInvalidCall;
    }
    b->locked = true;
    // Unlock takes no arguments, so the range is kept here and reaches the device through the
    // buffer data. The pointer handed out is into the live bytes, which must not be resized while
    // locked.
    b->lockOffset = offset;
    b->lockSize = size;
    *out = b->bytes.data() + offset;
    return kOk;
}

int VertexBufferImpl::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
    // The flags change nothing: every successful lock exposes the current contents.
    return LockBuffer(&data, debugName, offset, size, out);
}

int VertexBufferImpl::Unlock() {
    if (!data.locked) return kInvalidCall;
    // Cleared before the device is called, so the device sees the buffer as unlocked.
    data.locked = false;
    if (device) device->BufferUnlocked(this, &data);
    return kOk;
}

int IndexBufferImpl::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
    // Dropped even when the lock then fails. Unlock clears the list again, so entries added while
    // the indices were open to change don't survive either.
    drawnRanges.clear();
    return LockBuffer(&data, debugName, offset, size, out);
}

int IndexBufferImpl::Unlock() {
    if (!data.locked) return kInvalidCall;
    data.locked = false;
    drawnRanges.clear();
    if (device) device->BufferUnlocked(this, &data);
    return kOk;
}

int VertexDeclarationImpl::GetElements(VertexElement* out, int maxOut) const {
    // Returns the full count whatever maxOut says, so a null out asks for the size needed. With 5
    // elements and room for 3, it writes 3 and returns 5.
    int n = static_cast<int>(elements.size());
    for (int i = 0; out && i < n && i < maxOut; ++i) out[i] = elements[i];
    return n;
}

// --- state blocks ---------------------------------------------------------

StateBlockImpl::~StateBlockImpl() { ClearStateReferences(&state); }

int StateBlockImpl::Capture() {
    if (!device) return kInvalidCall;
    // Also takes a reference on each bound object, so the block keeps them alive after the device
    // has unbound them.
    CopyState(&state, device->State());
    return kOk;
}

int StateBlockImpl::ApplyLater() {
    if (!device) return kInvalidCall;
    device->ApplyLater(this);
    return kOk;
}

// False when the block has no device; otherwise the answer is the device's.
bool StateBlockImpl::CancelApplyLater() { return device && device->CancelApplyLater(this); }

// A block made by CreateStateBlock holds every state of its kind; a recorded one
// only what was set while it was recorded. Capture copies the whole device state
// (what the mask leaves out is never applied).
int StateBlockImpl::Apply() {
    // Static so that this set is built once and not at each Apply.
    static const StatesSetSince kNothingSkipped{};
    return ApplySkipping(kNothingSkipped);
}

// Sends a state to the device when the block covers it, the caller doesn't skip it and the
// device's value differs. Setting goes through the device's public setters, and leaving out equal
// values saves those calls.
int StateBlockImpl::ApplySkipping(const StatesSetSince& skip) {
    if (!device) return kInvalidCall;
    const DeviceState& s = state;
    const DeviceState& now = device->State();
    const bool all = !recorded;
    const bool vertexSide = which != StateBlockKind::PixelState;
    for (size_t i = 0; i < size_t(RenderState::Count); ++i)
        if ((all || mask.render[i]) && !skip.render[i] && now.render[i] != s.render[i])
            device->SetRenderState(RenderState(i), s.render[i]);
    for (int i = 0; i < kMaxSamplers; ++i) {
        for (size_t j = 0; j < size_t(SamplerState::Count); ++j)
            if ((all || mask.sampler[i][j]) && !skip.sampler[i][j] && now.sampler[i][j] != s.sampler[i][j])
                device->SetSamplerState(i, SamplerState(j), s.sampler[i][j]);
        // Compares pointers, so a texture already bound in this slot is not set again even if its
        // contents have changed.
        if ((all || mask.textures[i]) && !skip.textures[i] && now.textures[i] != s.textures[i])
            device->SetTexture(i, s.textures[i]);
    }
    for (int i = 0; i < kMaxTextureStages; ++i)
        for (size_t j = 0; j < size_t(StageState::Count); ++j)
            if ((all || mask.stage[i][j]) && !skip.stage[i][j] && now.stage[i][j] != s.stage[i][j])
                device->SetTextureStageState(i, StageState(j), s.stage[i][j]);
    // Left out only for a block of kind PixelState that was not recorded. A recorded block always
    // enters, whatever its kind, and its mask picks the states.
    if (vertexSide || recorded) {
        for (size_t i = 0; i < size_t(TransformKind::Count); ++i)
            if ((all || mask.transforms[i]) && !skip.transforms[i] &&
                std::memcmp(&now.transforms[i], &s.transforms[i], sizeof(Matrix)) != 0)
                device->SetTransform(TransformKind(i), s.transforms[i]);
        // One mask bit covers both a light's values and its enable flag, but each is compared and
        // sent separately.
        for (int i = 0; i < kMaxLights; ++i) {
            if (!all && !mask.lights[i]) continue;
            if (std::memcmp(&now.lights[i], &s.lights[i], sizeof(Light)) != 0) device->SetLight(i, s.lights[i]);
            if (now.lightEnabled[i] != s.lightEnabled[i]) device->LightEnable(i, s.lightEnabled[i]);
        }
        if ((all || mask.material) && !skip.material && std::memcmp(&now.material, &s.material, sizeof(Material)) != 0)
            device->SetMaterial(s.material);
        // Declaration and vertex format code count as one state: if either differs, the
        // declaration is set when there is one, and the code only when there is none.
        if ((all || mask.vertexFormat) && !skip.vertexFormat &&
            (now.declaration != s.declaration || now.fvf != s.fvf)) {
            if (s.declaration)
                device->SetVertexDeclaration(s.declaration);
            else
                device->SetFvf(s.fvf);
        }
        // Source and frequency share a mask bit but have separate skip flags, so the caller can
        // hold back one and still let the other through.
        for (int i = 0; i < kMaxStreams; ++i) {
            if (!all && !mask.streams[i]) continue;
            const StreamBinding& want = s.streams[i];
            const StreamBinding& have = now.streams[i];
            if (!skip.streamSources[i] &&
                (have.vb != want.vb || have.offset != want.offset || have.stride != want.stride))
                device->SetStreamSource(i, want.vb, want.offset, want.stride);
            if (!skip.streamFreqs[i] && (have.freq != want.freq || have.freqValue != want.freqValue))
                device->SetStreamSourceFreq(i, want.freq, want.freqValue);
        }
        if ((all || mask.indices) && !skip.indices && now.indices != s.indices) device->SetIndices(s.indices);
    }
    // Viewport and scissor stand outside the vertex group, so blocks of every kind apply them.
    if ((all || mask.viewport) && !skip.viewport && std::memcmp(&now.viewport, &s.viewport, sizeof(Viewport)) != 0)
        device->SetViewport(s.viewport);
    if ((all || mask.scissor) && !skip.scissor && std::memcmp(&now.scissor, &s.scissor, sizeof(Rect)) != 0)
        device->SetScissorRect(s.scissor);
    return kOk;
}

void SetDefaultState(DeviceState* s, int width, int height) {
    // The references must go before the pointers are overwritten below, as plain assignment
    // releases nothing. The state passed in must therefore hold null or valid pointers, not
    // uninitialised memory.
    ClearStateReferences(s);
    uint32_t* r = s->render;
    // Every render state not named below starts at zero, so this has to come before the individual
    // values.
    std::fill(r, r + size_t(RenderState::Count), 0u);
    r[size_t(RenderState::ZEnable)] = 1;
    r[size_t(RenderState::ZWriteEnable)] = 1;
    r[size_t(RenderState::ZFunc)] = kCmpLessEqual;
    r[size_t(RenderState::AlphaFunc)] = kCmpAlways;
    r[size_t(RenderState::SrcBlend)] = kBlendOne;
    r[size_t(RenderState::DestBlend)] = kBlendZero;
    r[size_t(RenderState::BlendOp)] = kBlendOpAdd;
    r[size_t(RenderState::CullMode)] = kCullCCW;
    r[size_t(RenderState::FillMode)] = kFillSolid;
    r[size_t(RenderState::ShadeMode)] = kShadeGouraud;
    r[size_t(RenderState::Lighting)] = 1;
    r[size_t(RenderState::ColorVertex)] = 1;
    // Float states are stored as raw bits in the 32-bit array, so 1.0f goes in as 0x3F800000 and
    // not as the integer 1.
    r[size_t(RenderState::FogEnd)] = FloatBits(1.0f);
    r[size_t(RenderState::FogDensity)] = FloatBits(1.0f);
    r[size_t(RenderState::StencilFunc)] = kCmpAlways;
    r[size_t(RenderState::StencilMask)] = 0xFFFFFFFF;
    r[size_t(RenderState::StencilWriteMask)] = 0xFFFFFFFF;
    r[size_t(RenderState::StencilFail)] = kStencilKeep;
    r[size_t(RenderState::StencilZFail)] = kStencilKeep;
    r[size_t(RenderState::StencilPass)] = kStencilKeep;
    r[size_t(RenderState::ColorWriteEnable)] = 0xF;
    r[size_t(RenderState::PointSize)] = FloatBits(1.0f);
    r[size_t(RenderState::TextureFactor)] = 0xFFFFFFFF;
    for (int i = 0; i < kMaxSamplers; ++i) {
        uint32_t* ss = s->sampler[i];
        std::fill(ss, ss + size_t(SamplerState::Count), 0u);
        ss[size_t(SamplerState::AddressU)] = kAddressWrap;
        ss[size_t(SamplerState::AddressV)] = kAddressWrap;
        ss[size_t(SamplerState::AddressW)] = kAddressWrap;
        ss[size_t(SamplerState::MagFilter)] = kFilterPoint;
        ss[size_t(SamplerState::MinFilter)] = kFilterPoint;
        ss[size_t(SamplerState::MaxAnisotropy)] = 1;
        s->textures[i] = nullptr;
    }
    for (int i = 0; i < kMaxTextureStages; ++i) {
        uint32_t* ts = s->stage[i];
        // Only stage 0 is active: it multiplies texture and current colour, and takes alpha from
        // the texture alone. The later stages stay off until their operations are set.
        ts[size_t(StageState::ColorOp)] = i == 0 ? kOpModulate : kOpDisable;
        ts[size_t(StageState::ColorArg1)] = kArgTexture;
        ts[size_t(StageState::ColorArg2)] = kArgCurrent;
        ts[size_t(StageState::AlphaOp)] = i == 0 ? kOpSelectArg1 : kOpDisable;
        ts[size_t(StageState::AlphaArg1)] = kArgTexture;
        ts[size_t(StageState::AlphaArg2)] = kArgCurrent;
        // Each stage reads the coordinate set with its own number, so stage 2 uses set 2.
        ts[size_t(StageState::TexCoordIndex)] = static_cast<uint32_t>(i);
        ts[size_t(StageState::TextureTransformFlags)] = 0;
    }
    for (Matrix& m : s->transforms) m = MatrixIdentity();
    for (int i = 0; i < kMaxLights; ++i) {
        s->lights[i] = Light{};
        // Each light starts as a white directional one shining along +z, but switched off.
        s->lights[i].type = LightType::Directional;
        s->lights[i].diffuse = {1, 1, 1, 0};
        s->lights[i].direction = {0, 0, 1};
        s->lightEnabled[i] = false;
    }
    s->material = Material{};
    s->viewport = {0, 0, width, height, 0.0f, 1.0f};
    s->scissor = {0, 0, width, height};
    s->fvf = 0;
    s->declaration = nullptr;
    for (StreamBinding& b : s->streams) b = {nullptr, 0, 0, StreamFreq::Vertex, 1};
    s->indices = nullptr;
}

// Empty slots are common in a device state, so null is accepted here and in Drop.
template <class T>
static void Retain(T* p) {
    if (p) p->AddRef();
}

// Takes the pointer by reference so the slot itself becomes null, which makes a second Drop on it
// do nothing.
template <class T>
static void Drop(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Each non-null slot owns one reference. Only the slots are emptied, the other values stay, and a
// second call finds nothing to release.
void ClearStateReferences(DeviceState* s) {
    for (BaseTexture*& t : s->textures) Drop(t);
    Drop(s->declaration);
    for (StreamBinding& b : s->streams) Drop(b.vb);
    Drop(s->indices);
}

void CopyState(DeviceState* dst, const DeviceState& src) {
    // Without this, copying a state onto itself would clear its own slots and lose every binding.
    if (dst == &src) return;
    // New references are taken before the old ones are dropped. If both states hold a texture
    // whose count is 1, dropping first would destroy it; this way the count goes to 2 and back to
    // 1.
    for (BaseTexture* t : src.textures) Retain(t);
    Retain(src.declaration);
    for (const StreamBinding& b : src.streams) Retain(b.vb);
    Retain(src.indices);
    // The old slots must be released before the assignment overwrites them. That assignment copies
    // bare pointers, and the references taken above become the destination's.
    ClearStateReferences(dst);
    *dst = src;
}

// Copies only the states marked in which and leaves the rest of dst alone, with the same reference
// counting as CopyState. Lights and their enable flags are not among them.
void CopyStates(DeviceState* dst, const DeviceState& src, const StatesSetSince& which) {
    if (dst == &src) return;
    for (size_t i = 0; i < size_t(RenderState::Count); ++i)
        if (which.render[i]) dst->render[i] = src.render[i];
    for (int i = 0; i < kMaxSamplers; ++i) {
        for (size_t j = 0; j < size_t(SamplerState::Count); ++j)
            if (which.sampler[i][j]) dst->sampler[i][j] = src.sampler[i][j];
        // An equal pointer already has its reference, so the slot is skipped. Otherwise the new
        // texture is retained before the old one is dropped, as releasing the old may destroy it.
        if (which.textures[i] && dst->textures[i] != src.textures[i]) {
            Retain(src.textures[i]);
            Drop(dst->textures[i]);
            dst->textures[i] = src.textures[i];
        }
    }
    for (int i = 0; i < kMaxTextureStages; ++i)
        for (size_t j = 0; j < size_t(StageState::Count); ++j)
            if (which.stage[i][j]) dst->stage[i][j] = src.stage[i][j];
    for (size_t i = 0; i < size_t(TransformKind::Count); ++i)
        if (which.transforms[i]) dst->transforms[i] = src.transforms[i];
    if (which.material) dst->material = src.material;
    if (which.viewport) dst->viewport = src.viewport;
    if (which.scissor) dst->scissor = src.scissor;
    // The two move together so that dst can't pair one state's declaration with another's format
    // code. An unchanged declaration gains one reference and loses one.
    if (which.vertexFormat) {
        Retain(src.declaration);
        Drop(dst->declaration);
        dst->declaration = src.declaration;
        dst->fvf = src.fvf;
    }
    for (int i = 0; i < kMaxStreams; ++i) {
        StreamBinding& to = dst->streams[i];
        const StreamBinding& from = src.streams[i];
        // Marked apart from the frequency, so a stream can take a new buffer, offset and stride
        // while keeping its old frequency.
        if (which.streamSources[i]) {
            Retain(from.vb);
            Drop(to.vb);
            to.vb = from.vb;
            to.offset = from.offset;
            to.stride = from.stride;
        }
        if (which.streamFreqs[i]) {
            to.freq = from.freq;
            to.freqValue = from.freqValue;
        }
    }
    // Retaining first matters here too: when both sides hold the same index buffer, dropping first
    // could free it before it is stored again.
    if (which.indices) {
        Retain(src.indices);
        Drop(dst->indices);
        dst->indices = src.indices;
    }
}

}  // namespace gfx
