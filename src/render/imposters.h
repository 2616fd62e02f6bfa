// Imposters: a texture atlas of camera-facing pictures of distant objects, each
// picture redrawn into its atlas cell by a render texture when the view has
// turned too far or the picture has grown old, and the visible ones drawn as
// quads from one dynamic vertex buffer. The game resets the system with the
// world (ResetWorld, SpawnAll); the rest is offered to a renderer of distant
// objects, which the scene does not have.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"

constexpr int IMPOSTER_INSTANCE_COUNT = 1024;
constexpr int IMPOSTER_VERTICES = 6;
constexpr uint32_t IMPOSTER_VERTEX_BYTES = 24;
constexpr uint32_t IMPOSTER_FVF = gfx::kFvfXyz | gfx::kFvfDiffuse | gfx::kFvfTex1;
constexpr double IMPOSTER_MAX_AGE_MS = 6000.0;
constexpr float IMPOSTER_TURN_COSINE = 0.9f;  // a view turned this far or more asks for a new picture
constexpr uint32_t IMPOSTER_ALPHA_REF = 136;

struct ImposterVertex {
    float position[3];
    uint32_t colour;
    float uv[2];
};
static_assert(sizeof(ImposterVertex) == IMPOSTER_VERTEX_BYTES, "imposter vertices are 24 bytes");

struct Imposter {
    const uint8_t* owner;  // the owner's in-use byte, or null
    ImposterVertex vertices[IMPOSTER_VERTICES];
    float capturedFrom[3];  // the eye of the last picture
    float centre[3];
    float extent;
    float cellU, cellV;  // the atlas cell's corner
    uint8_t needsCapture;
    double captureTime;  // engine milliseconds
    float distance;
    uint8_t active;
    uint8_t visible;
};

struct ImposterInstance {
    uint8_t inUse;
    float values[6];
    gfx::Matrix world;
};

// Draws into a one-level render-target texture through its own 16-bit depth
// surface; BeginScene keeps the device's target, depth surface and viewport and
// EndScene puts them back.
class CRenderTexture {
public:
    int Init(int width, int height);
    int BeginScene();
    int EndScene();
    void Release();

    gfx::Texture* m_texture = nullptr;
    gfx::Surface* m_depth = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;

private:
    gfx::Surface* m_savedTarget = nullptr;
    gfx::Surface* m_savedDepth = nullptr;
    gfx::Viewport m_savedViewport{};
};

class CImposterSystem {
public:
    // Resets the game's system (g_imposters).
    static void Reset();
    // Every instance record empty with an identity matrix; every imposter without
    // an owner and inactive.
    static void Reset(CImposterSystem* system);

    // A columns x rows atlas: the imposters, their cells in column-major order and
    // the vertex buffer. kOk, or the buffer's failure (the imposters stay).
    int Init(int columns, int rows);
    int InitVertexBuffer();
    // The imposter at `index`; an index out of range is reported and gives the first.
    Imposter* GetImposter(int index);
    // Gives imposter `index` an owner and a place; it waits for its first picture.
    void Place(int index, const uint8_t* owner, const float centre[3], float extent);
    // Whether an imposter needs a new picture seen from `eye` at `now`: one whose
    // owner has gone becomes inactive; one older than 6 s, or whose view has turned
    // to a cosine of 0.9 or less, is flagged.
    bool UpdateNeedsCapture(Imposter* imposter, const float eye[3], double now);
    // Redraws the cells of the active imposters that need it, each cleared to a
    // plain colour of its own, and turns their quads to face the eye.
    int CaptureImposter(const float eye[3], CRenderTexture* target, double now);
    // Copies the quads of the active, visible imposters into the buffer.
    int FillVertexBuffer();
    // Draws the filled quads with the atlas.
    int Draw(gfx::Device* device, gfx::BaseTexture* atlas);
    int ActiveCount() const;
    void Release();

    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_count = 0;
    int32_t m_triangleCount = 0;
    Imposter* m_imposters = nullptr;
    ImposterInstance m_instances[IMPOSTER_INSTANCE_COUNT]{};
    gfx::VertexBuffer* m_vertexBuffer = nullptr;
};

extern CImposterSystem g_imposters;
