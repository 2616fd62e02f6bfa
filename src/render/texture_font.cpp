#include "render/texture_font.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/log.h"
#include "devices/graphics_device.h"
#include "platform/gfx/font_rasterizer.h"

namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kFirstAtlasSide = 128;
constexpr int kShrinkAttempts = 64;
constexpr float kTextDepth = 0.9f;

// The narrow text of every draw and measure, widened into one shared buffer;
// longer texts are cut.
wchar_t FontTextBuffer[FONT_TEXT_BUFFER_LENGTH];

struct FontVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(FontVertex) == 28, "text vertices are 28 bytes");

enum PassResult { PASS_DONE, PASS_MORE_DATA, PASS_FAILED };

int MulDiv(int a, int b, int c) { return int(std::lround(double(a) * double(b) / double(c))); }

const wchar_t* WidenText(const char* text) {
    int i = 0;
    for (; text[i] && i < FONT_TEXT_BUFFER_LENGTH - 1; i++)
        FontTextBuffer[i] = wchar_t(static_cast<unsigned char>(text[i]));
    FontTextBuffer[i] = 0;
    return FontTextBuffer;
}

gfx::FontRasterizer* MakeRasterizer(const CTextureFont& font, float textScale) {
    char face[FONT_FACE_LENGTH];
    for (int i = 0; i < FONT_FACE_LENGTH; i++) face[i] = char(font.m_faceName[i] < 128 ? font.m_faceName[i] : '?');
    int pixels = MulDiv(font.m_height, int(kPixelsPerInch * textScale), 72);
    return gfx::CreateFontRasterizer(face, pixels < 1 ? 1 : pixels, font.m_flags & FONT_BOLD,
                                     font.m_flags & FONT_ITALIC);
}

// Lays the characters 32..126 out in rows over a W x H atlas; with a canvas,
// paints them and fills the glyph rectangles.
PassResult AlphabetPass(gfx::FontRasterizer* r, int width, int height, uint8_t* canvas, CTextureFont* font) {
    int xWidth = 0, xHeight = 0;
    if (!r->Measure('x', &xWidth, &xHeight)) return PASS_FAILED;
    int spacing = int(std::ceil(xHeight * 0.3));
    int x = spacing, y = 0;
    for (uint32_t c = 32; c < 127; c++) {
        int w = 0, h = 0;
        if (!r->Measure(c, &w, &h)) return PASS_FAILED;
        if (w + 2 * spacing > width) return PASS_MORE_DATA;
        if (x + spacing + w > width) {
            y += h + 1;
            x = spacing;
        }
        if (y + h > height) return PASS_MORE_DATA;
        if (canvas) {
            r->Paint(c, canvas, width, height, x, y);
            float* rect = font->m_texCoords[c - FONT_FIRST_CHAR];
            rect[0] = float(x - spacing) / float(width);
            rect[1] = float(y) / float(height);
            rect[2] = float(x + w + spacing) / float(width);
            rect[3] = float(y + h) / float(height);
        }
        x += w + 2 * spacing;
    }
    if (canvas) font->m_spacing = spacing;
    return PASS_DONE;
}

void RecordDrawingStates(gfx::Device* d, gfx::Texture* atlas, bool depthTest) {
    using gfx::RenderState;
    d->SetTexture(0, atlas);
    d->SetRenderState(RenderState::ZEnable, depthTest ? 1 : 0);
    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    d->SetRenderState(RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    d->SetRenderState(RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    d->SetRenderState(RenderState::AlphaTestEnable, 1);
    d->SetRenderState(RenderState::AlphaRef, 8);
    d->SetRenderState(RenderState::AlphaFunc, gfx::kCmpGreaterEqual);
    d->SetRenderState(RenderState::FillMode, gfx::kFillSolid);
    d->SetRenderState(RenderState::CullMode, gfx::kCullCCW);
    d->SetRenderState(RenderState::StencilEnable, 0);
    d->SetRenderState(RenderState::FogEnable, 0);
    d->SetRenderState(RenderState::ColorWriteEnable, 0xF);
    d->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::kOpModulate);
    d->SetTextureStageState(0, gfx::StageState::ColorArg1, gfx::kArgTexture);
    d->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::kArgDiffuse);
    d->SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::kOpModulate);
    d->SetTextureStageState(0, gfx::StageState::AlphaArg1, gfx::kArgTexture);
    d->SetTextureStageState(0, gfx::StageState::AlphaArg2, gfx::kArgDiffuse);
    d->SetTextureStageState(0, gfx::StageState::TexCoordIndex, 0);
    d->SetTextureStageState(0, gfx::StageState::TextureTransformFlags, 0);
    d->SetTextureStageState(1, gfx::StageState::ColorOp, gfx::kOpDisable);
    d->SetTextureStageState(1, gfx::StageState::AlphaOp, gfx::kOpDisable);
    d->SetSamplerState(0, gfx::SamplerState::MinFilter, gfx::kFilterPoint);
    d->SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::kFilterPoint);
    d->SetSamplerState(0, gfx::SamplerState::MipFilter, gfx::kFilterNone);
}

// Texts drawn in a row share one save and one restore of the device state: the
// first text captures it, each font applies its drawing states when it takes over
// (only what differs from the font before is sent), EndTextBatch restores.
struct TextBatch {
    bool open;
    CTextureFont* restorer;  // whose saved block holds the state before the batch
    CTextureFont* active;    // whose drawing states are on the device
};
TextBatch Batch{};

// Makes the font's drawing states current. True when a batch will restore the
// state afterwards; false when the caller restores it itself (no batch open), by
// ApplyLater: the device applies the saved block when it is next used.
bool EnterTextBatch(CTextureFont* font) {
    if (!Batch.open || (Batch.restorer && Batch.restorer->m_device != font->m_device)) {
        // A lone text leaves its restore waiting for the device's next use. Another
        // lone text of this font takes it back: the saved block then holds the state
        // before with whatever was set since, and the device its drawing states but
        // for those set since, which the drawing block sends again.
        if (!font->m_savedState->CancelApplyLater()) font->m_savedState->Capture();
        font->m_drawState->Apply();
        return false;
    }
    if (!Batch.restorer) {
        font->m_savedState->Capture();
        Batch.restorer = font;
    }
    if (Batch.active != font) {
        font->m_drawState->Apply();
        Batch.active = font;
    }
    return true;
}

// A font losing its state blocks hands the batch back first.
void LeaveTextBatch(CTextureFont* font) {
    if (Batch.restorer == font) {
        if (font->m_savedState) font->m_savedState->Apply();
        Batch.restorer = nullptr;
        Batch.active = nullptr;
    }
    if (Batch.active == font) Batch.active = nullptr;
}

}  // namespace

CTextureFont* g_pFont = nullptr;

void BeginTextBatch() {
    EndTextBatch();
    Batch.open = true;
}

void EndTextBatch() {
    if (Batch.restorer && Batch.restorer->m_savedState) Batch.restorer->m_savedState->Apply();
    Batch = TextBatch{};
}

int FontMaxTextureWidth() { return g_direct3d.m_caps.maxTextureWidth > 0 ? g_direct3d.m_caps.maxTextureWidth : 4096; }

CTextureFont::CTextureFont(const char* faceName, int32_t height, uint32_t flags) : m_height(height), m_flags(flags) {
    int i = 0;
    for (; faceName && faceName[i] && i < FONT_FACE_LENGTH - 1; i++)
        m_faceName[i] = wchar_t(static_cast<unsigned char>(faceName[i]));
    for (; i < FONT_FACE_LENGTH; i++) m_faceName[i] = 0;
}

CTextureFont::~CTextureFont() { DeleteDeviceObjects(); }

int CTextureFont::InitDeviceObjects(gfx::Device* device) {
    m_device = device;
    m_textScale = 1.0f;
    std::unique_ptr<gfx::FontRasterizer> r(MakeRasterizer(*this, m_textScale));
    if (!r) return gfx::kFail;
    int side = kFirstAtlasSide, limit = FontMaxTextureWidth();
    PassResult pass;
    while ((pass = AlphabetPass(r.get(), side, side, nullptr, this)) == PASS_MORE_DATA && side <= limit) side *= 2;
    if (pass == PASS_FAILED) return gfx::kFail;
    if (side > limit) {
        // Too big for the device: smaller glyphs in the largest atlas it takes.
        m_textScale = float(limit) / float(side);
        side = limit;
        for (int attempt = 0;; attempt++) {
            if (attempt == kShrinkAttempts) return gfx::kFail;
            r.reset(MakeRasterizer(*this, m_textScale));
            if (!r) return gfx::kFail;
            pass = AlphabetPass(r.get(), side, side, nullptr, this);
            if (pass == PASS_DONE) break;
            if (pass == PASS_FAILED) return gfx::kFail;
            m_textScale *= 0.9f;
        }
    }
    m_texWidth = m_texHeight = uint32_t(side);

    if (m_texture) m_texture->Release();
    m_texture = nullptr;
    if (!device) return gfx::kInvalidCall;
    int result = device->CreateTexture(side, side, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &m_texture);
    if (gfx::Failed(result)) {
        m_texture = nullptr;
        return result;
    }
    std::vector<uint8_t> canvas(size_t(side) * size_t(side), 0);
    if (AlphabetPass(r.get(), side, side, canvas.data(), this) != PASS_DONE) return gfx::kFail;

    gfx::LockedRect locked{};
    result = m_texture->LockRect(0, &locked, nullptr, 0);
    if (gfx::Failed(result)) return result;
    for (int y = 0; y < side; y++) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch));
        for (int x = 0; x < side; x++) {
            // Sixteen steps of coverage on white, as the atlas always had.
            uint32_t coverage = canvas[size_t(y) * size_t(side) + size_t(x)] >> 4;
            row[x] = coverage ? ((coverage * 17u) << 24) | 0x00FFFFFFu : 0u;
        }
    }
    m_texture->UnlockRect(0);
    return gfx::kOk;
}

int CTextureFont::RestoreDeviceObjects() {
    if (!m_device) return gfx::kInvalidCall;
    int result = m_device->CreateVertexBuffer(FONT_VERTEX_BUFFER_BYTES, gfx::kUsageWriteOnly, FONT_VERTEX_FVF,
                                              gfx::Pool::Managed, &m_vertexBuffer);
    if (gfx::Failed(result)) {
        m_vertexBuffer = nullptr;
        return result;
    }
    // Both blocks record the drawing states (the vertex format and stream too), so
    // they hold only those; the saved one is re-captured before drawing.
    gfx::StateBlock** blocks[2] = {&m_savedState, &m_drawState};
    for (gfx::StateBlock** block : blocks) {
        result = m_device->BeginStateBlock();
        if (gfx::Failed(result)) return result;
        RecordDrawingStates(m_device, m_texture, m_flags & FONT_ZENABLE);
        m_device->SetFvf(FONT_VERTEX_FVF);
        m_device->SetStreamSource(0, m_vertexBuffer, 0, sizeof(FontVertex));
        result = m_device->EndStateBlock(block);
        if (gfx::Failed(result)) {
            *block = nullptr;
            return result;
        }
    }
    return gfx::kOk;
}

int CTextureFont::InvalidateDeviceObjects() {
    LeaveTextBatch(this);
    if (m_vertexBuffer) m_vertexBuffer->Release();
    if (m_savedState) m_savedState->Release();
    if (m_drawState) m_drawState->Release();
    m_vertexBuffer = nullptr;
    m_savedState = nullptr;
    m_drawState = nullptr;
    return gfx::kOk;
}

void CTextureFont::DeleteDeviceObjects() {
    InvalidateDeviceObjects();
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
    m_device = nullptr;
}

float CTextureFont::GlyphWidth(int glyph) const {
    return (m_texCoords[glyph][2] - m_texCoords[glyph][0]) * float(m_texWidth) / m_textScale;
}

float CTextureFont::LineHeight() const {
    return (m_texCoords[0][3] - m_texCoords[0][1]) * float(m_texHeight) / m_textScale;
}

int CTextureFont::DrawText(float x, float y, uint32_t colour, const char* text) {
    if (!text || !m_device || !m_vertexBuffer || !m_savedState || !m_drawState) return gfx::kFail;
    const wchar_t* wide = WidenText(text);
    bool batched = EnterTextBatch(this);

    float penX = x - float(m_spacing), penY = y;
    FontVertex* v = nullptr;
    int count = 0;
    if (m_vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&v), gfx::kLockDiscard) != gfx::kOk || !v) {
        if (!batched) m_savedState->Apply();
        return gfx::kFail;
    }
    for (const wchar_t* c = wide; *c; c++) {
        if (*c == L'\n') {
            penX = x - float(m_spacing);
            penY += LineHeight();
            continue;
        }
        if (*c < 32 || *c > 127) continue;
        int glyph = int(*c) - FONT_FIRST_CHAR;
        float w = GlyphWidth(glyph);
        float h = (m_texCoords[glyph][3] - m_texCoords[glyph][1]) * float(m_texHeight) / m_textScale;
        if (*c != L' ') {
            const float* t = m_texCoords[glyph];
            float x0 = penX - 0.5f, y0 = penY - 0.5f, x1 = penX + w - 0.5f, y1 = penY + h - 0.5f;
            const FontVertex quad[6] = {
                {x0, y1, kTextDepth, 1.0f, colour, t[0], t[3]}, {x0, y0, kTextDepth, 1.0f, colour, t[0], t[1]},
                {x1, y1, kTextDepth, 1.0f, colour, t[2], t[3]}, {x1, y0, kTextDepth, 1.0f, colour, t[2], t[1]},
                {x1, y1, kTextDepth, 1.0f, colour, t[2], t[3]}, {x0, y0, kTextDepth, 1.0f, colour, t[0], t[1]},
            };
            std::memcpy(v + count, quad, sizeof(quad));
            count += 6;
            if (count > FONT_BATCH_FLUSH_VERTICES) {
                m_vertexBuffer->Unlock();
                m_device->DrawPrimitive(gfx::Primitive::TriangleList, 0, count / 3);
                count = 0;
                if (m_vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&v), gfx::kLockDiscard) != gfx::kOk || !v) {
                    if (!batched) m_savedState->Apply();
                    return gfx::kFail;
                }
            }
        }
        penX += w - 2.0f * float(m_spacing);
    }
    m_vertexBuffer->Unlock();
    if (count > 0) m_device->DrawPrimitive(gfx::Primitive::TriangleList, 0, count / 3);
    if (!batched) m_savedState->ApplyLater();
    return gfx::kOk;
}

int CTextureFont::GetTextExtent(const char* text, FontTextSize* size) {
    if (!text || !size) return gfx::kFail;
    const wchar_t* wide = WidenText(text);
    float lineHeight = LineHeight();
    float width = 0.0f, height = lineHeight, penX = 0.0f;
    for (const wchar_t* c = wide; *c; c++) {
        if (*c == L'\n') {
            penX = 0.0f;
            height += lineHeight;
            continue;
        }
        if (*c < 32 || *c > 127) continue;
        // The same advance as drawing, so measured and drawn text agree at every scale.
        penX += GlyphWidth(int(*c) - FONT_FIRST_CHAR) - 2.0f * float(m_spacing);
        if (penX > width) width = penX;
    }
    size->cx = int32_t(width);
    size->cy = int32_t(height);
    return gfx::kOk;
}

void DestroyTextureFont(CTextureFont* font) {
    if (!font) return;
    font->DeleteDeviceObjects();
    delete font;
}
