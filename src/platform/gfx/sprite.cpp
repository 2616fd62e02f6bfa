/*
 * Draws screen-space quads and thick lines as triangle lists of vertices already transformed on
 * the CPU. Sprite is a queue: Begin saves the device state and sets its own, Draw turns an image
 * into four finished corners, Flush sends the queue in submission order, and End flushes and puts
 * the saved state back. Draw, Flush and End return kInvalidCall outside a Begin/End pair. Line
 * keeps no queue and does its save, draw and restore within one call.
 */
#include "platform/gfx/sprite.h"

#include <cmath>

#include "platform/os/log_sink.h"

namespace gfx {

namespace {

// Must match both Vertex structs field for field: four position floats, a colour and one pair of
// coordinates, 16 + 4 + 8 = 28 bytes.
constexpr uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;

void ScreenStates(Device* d, bool blend, bool textured) {
    d->SetRenderState(RenderState::Lighting, 0);
    d->SetRenderState(RenderState::ZEnable, 0);
    d->SetRenderState(RenderState::FogEnable, 0);
    d->SetRenderState(RenderState::CullMode, kCullNone);
    d->SetRenderState(RenderState::AlphaBlendEnable, blend ? 1 : 0);
    d->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    d->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    d->SetTextureStageState(0, StageState::ColorOp, textured ? kOpModulate : kOpSelectArg2);
    d->SetTextureStageState(0, StageState::ColorArg1, kArgTexture);
    d->SetTextureStageState(0, StageState::ColorArg2, kArgDiffuse);
    d->SetTextureStageState(0, StageState::AlphaOp, textured ? kOpModulate : kOpSelectArg2);
    d->SetTextureStageState(0, StageState::AlphaArg1, kArgTexture);
    d->SetTextureStageState(0, StageState::AlphaArg2, kArgDiffuse);
    d->SetTextureStageState(1, StageState::ColorOp, kOpDisable);
    d->SetFvf(kScreenFvf);
}

}  // namespace

Sprite::Sprite(Device* device) : device_(device), transform_(MatrixIdentity()) {}

Sprite::~Sprite() {
    for (Quad& q : quads_)
        if (q.texture) q.texture->Release();
    if (saved_) saved_->Release();
}

int Sprite::Begin(uint32_t flags) {
    if (begun_) return kInvalidCall;
    begun_ = true;
    flags_ = flags;
    if (!(flags & kSpriteDontSaveState)) {
        if (saved_) saved_->Release();
        saved_ = nullptr;
        // Without a state block drawing still goes on; End then has nothing to restore.
        if (Failed(device_->CreateStateBlock(StateBlockKind::All, &saved_))) saved_ = nullptr;
    }
    // The sprite's states hold from here to End: a caller may change one (the
    // blend factors, say) for the images it draws in between.
    ScreenStates(device_, (flags_ & kSpriteAlphaBlend) != 0, true);
    return kOk;
}

int Sprite::SetTransform(const Matrix& m) {
    transform_ = m;
    return kOk;
}

int Sprite::Draw(Texture* texture, const Rect* src, const Vec3* center, const Vec3* position, Color color) {
    if (!begun_ || !texture) return kInvalidCall;
    SurfaceDesc d;
    if (Failed(texture->GetLevelDesc(0, &d)) || d.width <= 0 || d.height <= 0) return kInvalidCall;
    Rect r = src ? *src : Rect{0, 0, d.width, d.height};
    float w = float(r.right - r.left), h = float(r.bottom - r.top);
    Vec3 c = center ? *center : Vec3{0, 0, 0};
    Vec3 p = position ? *position : Vec3{0, 0, 0};
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Quad q;
    q.texture = texture;
    for (int i = 0; i < 4; ++i) {
        // The transform is applied now, so a later SetTransform leaves queued quads alone. With
        // the identity, center (8, 8) and position (100, 50) put corner 0 at (92, 42), stored as
        // (91.5, 41.5).
        Vec3 at = Vec3TransformCoord({p.x - c.x + corners[i][0], p.y - c.y + corners[i][1], p.z}, transform_);
        float u = (float(r.left) + corners[i][0]) / float(d.width),
              v = (float(r.top) + corners[i][1]) / float(d.height);
        // Edges at -0.5 so texels land on whole pixels.
        q.v[i] = {at.x - 0.5f, at.y - 0.5f, at.z, 1.0f, color, u, v};
    }
    // The queue holds its own reference until Flush or the destructor releases it, so the caller
    // may release the texture right after Draw.
    texture->AddRef();
    quads_.push_back(q);
    return kOk;
}

int Sprite::Flush() {
    if (!begun_) return kInvalidCall;
    if (quads_.empty()) return kOk;
    device_->SetFvf(kScreenFvf);
    std::vector<Vertex> batch;
    int result = kOk;
    // The inner loop advances i. Textures A, A, B, A make three draws of 4, 2 and 2 triangles;
    // they are not sorted by texture, since overlapping images depend on the order.
    for (size_t i = 0; i < quads_.size();) {
        Texture* t = quads_[i].texture;
        batch.clear();
        // One draw per run of quads with the same texture, in submission order.
        for (; i < quads_.size() && quads_[i].texture == t; ++i) {
            const Vertex* v = quads_[i].v;
            const Vertex tri[6] = {v[0], v[1], v[2], v[1], v[3], v[2]};
            batch.insert(batch.end(), tri, tri + 6);
        }
        device_->SetTexture(0, t);
        int r = device_->DrawPrimitiveUP(Primitive::TriangleList, int(batch.size() / 3), batch.data(), sizeof(Vertex));
        // A failed draw does not stop the rest; the last failure is what the caller gets.
        if (Failed(r)) result = r;
    }
    device_->SetTexture(0, nullptr);
    for (Quad& q : quads_) q.texture->Release();
    quads_.clear();
    return result;
}

int Sprite::End() {
    if (!begun_) return kInvalidCall;
    // Flush comes first: it refuses to run once begun_ is false, and the quads need the sprite
    // states that Apply replaces.
    int r = Flush();
    begun_ = false;
    if (saved_) {
        saved_->Apply();
        saved_->Release();
        saved_ = nullptr;
    }
    return r;
}

int Line::Draw(const Vec2* points, int count, Color color) {
    if (!points || count < 2) return kInvalidCall;
    struct Vertex {
        float x, y, z, rhw;
        Color color;
        float u, v;
    };
    // Taken before the texture is cleared, so that Apply can bring back the caller's texture as
    // well.
    StateBlock* saved = nullptr;
    if (Failed(device_->CreateStateBlock(StateBlockKind::All, &saved))) saved = nullptr;
    device_->SetTexture(0, nullptr);
    ScreenStates(device_, true, false);
    std::vector<Vertex> verts;
    float half = width_ * 0.5f;
    for (int i = 0; i + 1 < count; ++i) {
        Vec2 a = points[i], b = points[i + 1];
        float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        if (len == 0.0f) continue;
        // The segment's normal scaled to half the width: from (0, 0) to (10, 0) with width 2 it is
        // (0, 1), so the quad spans y -1 to 1. Segments are separate quads with no join where they
        // meet.
        float nx = -dy / len * half, ny = dx / len * half;
        const Vertex q[4] = {{a.x + nx, a.y + ny, 0, 1, color, 0, 0},
                             {b.x + nx, b.y + ny, 0, 1, color, 0, 0},
                             {a.x - nx, a.y - ny, 0, 1, color, 0, 0},
                             {b.x - nx, b.y - ny, 0, 1, color, 0, 0}};
        const Vertex tri[6] = {q[0], q[1], q[2], q[1], q[3], q[2]};
        verts.insert(verts.end(), tri, tri + 6);
    }
    int r = verts.empty() ? kOk
                          : device_->DrawPrimitiveUP(Primitive::TriangleList, int(verts.size() / 3), verts.data(),
                                                     sizeof(Vertex));
    if (saved) {
        saved->Apply();
        saved->Release();
    }
    return r;
}

}  // namespace gfx
