/*
 * Keeps a grid of imposters, each tied to one cell of a texture atlas and to one world-space quad.
 * Place gives an imposter its position, UpdateNeedsCapture flags it when its picture no longer
 * fits the view, and CaptureImposter fills the flagged cells through a CRenderTexture and turns
 * their quads. FillVertexBuffer then packs the visible quads into the vertex buffer and Draw
 * submits them, so the calls belong in that order. The needsCapture, active and visible bytes of
 * each imposter carry the state from one step to the next.
 */
#include "render/imposters.h"

#include <cmath>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/random_seed.h"
#include "devices/graphics_device.h"
#include "render/render_group.h"

CImposterSystem g_imposters;

namespace {

constexpr uint32_t IMPOSTER_WHITE = 0xffffffff;
constexpr uint32_t RENDER_TEXTURE_FIRST_CLEAR = 0xff00ff00;
constexpr int CLEAR_CHANNEL_RANGE = 255;

gfx::Device* Device() { return g_direct3d.m_device; }

// Takes the pointer by reference and nulls it, so releasing the same member twice does no harm.
template <typename T>
void ReleaseAndClear(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The unit direction from `from` to `to`; zero when they meet.
void DirectionTo(const float from[3], const float to[3], float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = to[k] - from[k];
    const float length = std::sqrt(Dot3(out, out));
    for (int k = 0; k < 3; ++k) out[k] = length > 0.0f ? out[k] / length : 0.0f;
}

// The quad of an imposter turned to face `eye`: two triangles over its cell.
void FaceQuad(Imposter* imposter, const float eye[3]) {
    float toEye[3];
    DirectionTo(imposter->centre, eye, toEye);
    // Across the view on the ground, and up.
    float across[3] = {toEye[2], 0.0f, -toEye[0]};
    // The vector across is perpendicular to the view on the ground, and its length is divided out
    // below. With the eye straight above, below or at the centre it is zero, and the x axis is
    // taken instead of dividing by zero.
    float length = std::sqrt(Dot3(across, across));
    if (length <= 0.0f) {
        across[0] = 1.0f;
        length = 1.0f;
    }
    const float e = imposter->extent;
    const float* c = imposter->centre;
    const float corner[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    const int order[IMPOSTER_VERTICES] = {0, 1, 2, 1, 3, 2};
    // Only the ground direction counts, so the quad stays upright and does not tilt towards a high
    // eye. For a centre at the origin, an extent of 2 and an eye along +z, across is (1, 0, 0) and
    // the corners lie at x and y of plus or minus 2. The corner order must match the one in
    // CImposterSystem::Init, which gives the same vertices their texture coordinates.
    for (int v = 0; v < IMPOSTER_VERTICES; ++v) {
        const float side = corner[order[v]][0] * e / length, up = corner[order[v]][1] * e;
        float* p = imposter->vertices[v].position;
        p[0] = c[0] + across[0] * side;
        p[1] = c[1] + up;
        p[2] = c[2] + across[2] * side;
    }
}

}  // namespace

int CRenderTexture::Init(int width, int height) {
    gfx::Device* device = Device();
    // Frees what an earlier Init made, so the texture can be made again at another size.
    Release();
    if (!device || device->CreateTexture(width, height, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8,
                                         gfx::Pool::Default, &m_texture) != gfx::kOk) {
        WriteLog("ERROR: FAILED TO CREATE RENDER TEXTURE in CRenderTexture::Init()!");
        return gfx::kFail;
    }
    if (device->CreateDepthStencilSurface(width, height, gfx::Format::D16, &m_depth) != gfx::kOk) {
        WriteLog("ERROR: FAILED TO CREATE RENDER TO SURFACE IN CRenderTexture::Init()!");
        Release();
        return gfx::kFail;
    }
    // Set before BeginScene, which builds its viewport from these two.
    m_width = width;
    m_height = height;
    // A new render target has undefined contents, so it is cleared once here. This is also a first
    // trial of the switch to the texture: if that fails, everything is released and Init fails.
    if (BeginScene() != gfx::kOk) {
        Release();
        return gfx::kFail;
    }
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, RENDER_TEXTURE_FIRST_CLEAR, 1.0f, 0);
    EndScene();
    ConsolePrint(&g_engineCore.m_console, "CRenderTexture::[Initialized imposter texture...%dx%d pixels]", width,
                 height);
    return gfx::kOk;
}

int CRenderTexture::BeginScene() {
    gfx::Device* device = Device();
    gfx::Surface* surface = nullptr;
    if (!device || !m_texture || m_texture->GetSurfaceLevel(0, &surface) != gfx::kOk) {
        WriteLog("ERROR: FAILED TO GETSURFACELEVEL IN CRenderTexture::BeginScene()!");
        return gfx::kFail;
    }
    ReleaseAndClear(m_savedTarget);
    ReleaseAndClear(m_savedDepth);
    // Both calls add a reference, which EndScene or the failure path below gives back. Calls must
    // be paired: a second BeginScene before EndScene would save this texture as the target to
    // return to.
    device->GetRenderTarget(0, &m_savedTarget);
    device->GetDepthStencilSurface(&m_savedDepth);
    device->GetViewport(&m_savedViewport);
    const int result = device->SetRenderTarget(0, surface);
    // The device holds its own reference to a bound target, so the one from GetSurfaceLevel can go
    // at once, whether or not the call succeeded.
    surface->Release();
    if (result != gfx::kOk) {
        WriteLog("ERROR: FAILED TO BEGINSCENE IN CRenderTexture::BeginScene()!");
        ReleaseAndClear(m_savedTarget);
        ReleaseAndClear(m_savedDepth);
        return gfx::kFail;
    }
    device->SetDepthStencilSurface(m_depth);
    // Comes after SetRenderTarget, which resets the viewport to the whole new target; EndScene
    // keeps the same order when it puts the old viewport back.
    device->SetViewport(gfx::Viewport{0, 0, m_width, m_height, 0.0f, 1.0f});
    return gfx::kOk;
}

int CRenderTexture::EndScene() {
    gfx::Device* device = Device();
    // The saved target doubles as the sign that BeginScene succeeded, so an EndScene without one
    // is refused.
    if (!device || !m_savedTarget) {
        WriteLog("ERROR: FAILED TO ENDSCENE IN CRenderTexture!");
        return gfx::kFail;
    }
    device->SetRenderTarget(0, m_savedTarget);
    device->SetDepthStencilSurface(m_savedDepth);
    device->SetViewport(m_savedViewport);
    ReleaseAndClear(m_savedTarget);
    ReleaseAndClear(m_savedDepth);
    return gfx::kOk;
}

void CRenderTexture::Release() {
    ReleaseAndClear(m_savedTarget);
    ReleaseAndClear(m_savedDepth);
    ReleaseAndClear(m_depth);
    ReleaseAndClear(m_texture);
    m_width = m_height = 0;
}

void CImposterSystem::Reset() { Reset(&g_imposters); }

void CImposterSystem::Reset(CImposterSystem* system) {
    for (ImposterInstance& instance : system->m_instances) {
        instance.inUse = 0;
        for (float& value : instance.values) value = 0.0f;
        instance.world = gfx::MatrixIdentity();
    }
    // Before Init the count is 0 and the null array is not touched. Cells, vertices and the
    // capture flag are kept; clearing active is enough to keep an imposter out of capture and
    // drawing until Place is called again.
    for (int i = 0; i < system->m_count; ++i) {
        system->m_imposters[i].owner = nullptr;
        system->m_imposters[i].active = 0;
    }
}

int CImposterSystem::Init(int columns, int rows) {
    // Done before the arguments are checked, so a refused size leaves an empty system and not the
    // old one.
    Release();
    if (columns <= 0 || rows <= 0) return gfx::kInvalidCall;
    m_columns = columns;
    m_rows = rows;
    m_count = columns * rows;
    m_imposters = new Imposter[m_count]{};
    ConsolePrint(&g_engineCore.m_console, "Imposter Rendering System - %d Imposters", m_count);
    // Needs m_count for the buffer's size. Its result is held back so that the cells are set up
    // even when the buffer fails, and InitVertexBuffer can then be called again by itself.
    const int result = InitVertexBuffer();
    const float cellWidth = 1.0f / float(columns), cellHeight = 1.0f / float(rows);
    const float corner[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const int order[IMPOSTER_VERTICES] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < m_count; ++i) {
        Imposter& imposter = m_imposters[i];
        // Cells run down a column before moving to the next. With 4 columns and 2 rows, imposter 5
        // is in column 2, row 1, so its corner is (0.5, 0.5).
        imposter.cellU = float(i / rows) * cellWidth;
        imposter.cellV = float(i % rows) * cellHeight;
        for (int v = 0; v < IMPOSTER_VERTICES; ++v) {
            imposter.vertices[v].colour = IMPOSTER_WHITE;
            imposter.vertices[v].uv[0] = imposter.cellU + corner[order[v]][0] * cellWidth;
            imposter.vertices[v].uv[1] = imposter.cellV + corner[order[v]][1] * cellHeight;
        }
        imposter.needsCapture = 1;
        imposter.distance = 3.4028235e38f;
    }
    Reset(this);
    return result;
}

int CImposterSystem::InitVertexBuffer() {
    gfx::Device* device = Device();
    ReleaseAndClear(m_vertexBuffer);
    // Room for every imposter at once: 8 imposters take 8 * 6 * 24 = 1152 bytes.
    if (!device || device->CreateVertexBuffer(uint32_t(m_count) * IMPOSTER_VERTICES * IMPOSTER_VERTEX_BYTES,
                                              gfx::kUsageDynamic | gfx::kUsageWriteOnly, IMPOSTER_FVF,
                                              gfx::Pool::Default, &m_vertexBuffer) != gfx::kOk) {
        WriteLog("ERROR! Failed to create vertex buffer in CImposterSystem::InitVertexBuffer");
        m_vertexBuffer = nullptr;
        return gfx::kFail;
    }
    return gfx::kOk;
}

Imposter* CImposterSystem::GetImposter(int index) {
    if (index < 0 || index >= m_count) {
        ConsolePrint(&g_engineCore.m_console, "ERROR: Invalid GetImposter() Index!");
        // Null when there are no imposters at all, which is why Place checks the result.
        return m_imposters;
    }
    return &m_imposters[index];
}

void CImposterSystem::Place(int index, const uint8_t* owner, const float centre[3], float extent) {
    Imposter* imposter = GetImposter(index);
    if (!imposter) return;
    // Only the address is kept and UpdateNeedsCapture reads it later, so the owner's byte must
    // outlive the imposter's use.
    imposter->owner = owner;
    for (int k = 0; k < 3; ++k) imposter->centre[k] = centre[k];
    imposter->extent = extent;
    imposter->active = 1;
    imposter->needsCapture = 1;
}

bool CImposterSystem::UpdateNeedsCapture(Imposter* imposter, const float eye[3], double now) {
    // Null means no owner to watch, and such an imposter stays active. The test comes first so
    // that one whose owner has gone is not flagged.
    if (imposter->owner && *imposter->owner == 0) imposter->active = 0;
    if (!imposter->active) return false;
    if (imposter->needsCapture) return true;
    if (now - imposter->captureTime > IMPOSTER_MAX_AGE_MS) {
        imposter->needsCapture = 1;
        return true;
    }
    float now3[3], then3[3];
    DirectionTo(imposter->centre, eye, now3);
    DirectionTo(imposter->centre, imposter->capturedFrom, then3);
    // The angle is measured at the imposter between the present eye and the eye of its picture;
    // 0.9 is about 26 degrees. Moving straight towards it changes nothing. An eye exactly at the
    // centre gives a zero direction and a product of 0, which asks for a new picture.
    if (Dot3(now3, then3) <= IMPOSTER_TURN_COSINE) imposter->needsCapture = 1;
    return imposter->needsCapture != 0;
}

int CImposterSystem::CaptureImposter(const float eye[3], CRenderTexture* target, double now) {
    gfx::Device* device = Device();
    if (!device || !target || target->BeginScene() != gfx::kOk) return gfx::kFail;
    gfx::Matrix savedView{};
    device->GetTransform(gfx::TransformKind::View, &savedView);
    for (int i = 0; i < m_count; ++i) {
        Imposter& imposter = m_imposters[i];
        // Flags are only read here; age and turning count only if UpdateNeedsCapture ran before.
        if (!imposter.active || !imposter.needsCapture) continue;
        const Vec3 from{eye[0], eye[1], eye[2]};
        const Vec3 at{imposter.centre[0], imposter.centre[1], imposter.centre[2]};
        device->SetTransform(gfx::TransformKind::View, gfx::MatrixLookAtLH(from, at, Vec3{0.0f, 1.0f, 0.0f}));
        const int x = int(imposter.cellU * float(target->m_width)), y = int(imposter.cellV * float(target->m_height));
        // Clear without rectangles fills the viewport, so this limits it to the imposter's own
        // cell; without it each capture would wipe the whole atlas. In a 512-pixel-wide atlas of 4
        // columns, a cellU of 0.5 gives x = 256 and a width of 128.
        device->SetViewport(gfx::Viewport{x, y, target->m_width / m_columns, target->m_height / m_rows, 0.0f, 1.0f});
        // The picture is a plain colour of the imposter's own: the cell shows
        // which imposter was captured.
        const gfx::Color colour =
            gfx::MakeArgb(255, CosmeticRandom() % CLEAR_CHANNEL_RANGE, CosmeticRandom() % CLEAR_CHANNEL_RANGE,
                          CosmeticRandom() % CLEAR_CHANNEL_RANGE);
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, colour, 1.0f, 0);
        for (int k = 0; k < 3; ++k) imposter.capturedFrom[k] = eye[k];
        // The quad turns only together with its picture, so between captures it keeps facing the
        // eye stored in capturedFrom.
        FaceQuad(&imposter, eye);
        imposter.active = 1;
        imposter.visible = 1;
        imposter.needsCapture = 0;
        imposter.captureTime = now;
    }
    device->SetTransform(gfx::TransformKind::View, savedView);
    return target->EndScene();
}

int CImposterSystem::FillVertexBuffer() {
    // Zeroed before the lock, so that after a failure Draw has nothing to submit rather than an
    // old count.
    m_triangleCount = 0;
    void* data = nullptr;
    if (!m_vertexBuffer || m_vertexBuffer->Lock(0, 0, &data, gfx::kLockDiscard) != gfx::kOk) return gfx::kFail;
    auto* out = static_cast<ImposterVertex*>(data);
    int drawn = 0;
    for (int i = 0; i < m_count; ++i) {
        const Imposter& imposter = m_imposters[i];
        if (!imposter.active || !imposter.visible) continue;
        // The lock discards the old contents, so each fill writes all quads again, packed without
        // gaps: three visible imposters give 18 vertices and 6 triangles wherever they stand in
        // the array.
        for (int v = 0; v < IMPOSTER_VERTICES; ++v) out[drawn * IMPOSTER_VERTICES + v] = imposter.vertices[v];
        ++drawn;
    }
    m_vertexBuffer->Unlock();
    m_triangleCount = drawn * 2;
    return gfx::kOk;
}

int CImposterSystem::Draw(gfx::Device* device, gfx::BaseTexture* atlas) {
    if (!device || !m_vertexBuffer || m_triangleCount <= 0) return gfx::kOk;
    device->SetTexture(0, atlas);
    // Textures left on these stages by earlier drawing could otherwise be mixed into the pictures.
    for (int stage = 1; stage <= 3; ++stage) device->SetTexture(stage, nullptr);
    // The vertices are already in world space.
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->SetRenderState(gfx::RenderState::AlphaRef, IMPOSTER_ALPHA_REF);
    device->SetFvf(IMPOSTER_FVF);
    device->SetStreamSource(0, m_vertexBuffer, 0, IMPOSTER_VERTEX_BYTES);
    const int result = device->DrawPrimitive(gfx::Primitive::TriangleList, 0, m_triangleCount);
    // Puts back the vertex format of the render groups; the world matrix, AlphaRef and stream 0
    // stay as set here.
    device->SetFvf(RENDER_GROUP_FVF);
    return result;
}

int CImposterSystem::ActiveCount() const {
    int active = 0;
    for (int i = 0; i < m_count; ++i) active += m_imposters[i].active == 1 ? 1 : 0;
    return active;
}

void CImposterSystem::Release() {
    delete[] m_imposters;
    m_imposters = nullptr;
    ReleaseAndClear(m_vertexBuffer);
    // The loops over m_imposters are bounded by m_count, so it must fall to 0 together with the
    // pointer.
    m_columns = m_rows = m_count = m_triangleCount = 0;
}
