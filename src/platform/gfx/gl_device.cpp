// The OpenGL backend. The game's conventions are kept by three conversions:
// clip control puts clip-space +y at the first row of every target and depth
// in 0..1 (so textures, render targets and read-backs all keep the first row
// at the top), vertex colours are read as BGRA bytes, and pre-transformed
// vertices are shifted by half a pixel. The back buffer is a texture that
// Present copies, flipped, into the window.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/device_core.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/gl_device_info.h"
#include "platform/gfx/gl_fixed_function.h"
#include "platform/os/log_sink.h"

namespace gfx {

namespace {

// Every OpenGL call the backend makes goes through Counted, for the count the
// benchmarks report; state caching can be switched off to compare.
uint64_t GlCalls = 0;
// When false, the draw path sends its framebuffer binding, render states, fixed-function uniforms
// and vertex attributes again for each draw, whatever the cached flags say.
bool GlCaching = true;

// Bumps the counter and hands the function pointer back, so in Counted(glClear)(bits) the first
// parentheses count and the second ones call. Keeping the returned pointer and calling it twice
// would count once.
template <class F>
F Counted(F function) {
    ++GlCalls;
    return function;
}

}  // namespace

// A running total with no reset: for the calls of one frame, subtract two readings, such as 1500
// after minus 1200 before for 300.
uint64_t GlCallCount() { return GlCalls; }
// Shared by all devices of the process. The copies of sent state are kept up even while caching is
// off, so switching it on again in mid-run compares with what was really sent last.
void SetGlStateCaching(bool on) { GlCaching = on; }

namespace {

// How one pixel format maps to GL: internal is the storage, format and type describe the CPU-side
// pixels. The swizzle acts when a shader samples the texture, not when it is rendered to or read
// back.
struct GlFormat {
    GLenum internal, format, type;
    GLint swizzle[4];
};

// Writes to out only on success, so a false return leaves it untouched and means there is no GL
// texture for the format. A8R8G8B8 is a little-endian word whose bytes lie as blue, green, red,
// alpha, which is what GL_BGRA with unsigned bytes reads.
bool GlFormatOf(Format f, GlFormat* out) {
    const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    GlFormat g{0, 0, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    switch (f) {
        case Format::A8R8G8B8:
            g.internal = GL_RGBA8;
            g.format = GL_BGRA;
            g.type = GL_UNSIGNED_BYTE;
            break;
        case Format::X8R8G8B8:
            g.internal = GL_RGBA8;
            g.format = GL_BGRA;
            g.type = GL_UNSIGNED_BYTE;
            // The fourth byte carries no alpha, so sampling returns 1 there and whatever the byte
            // holds can't make the texture transparent.
            g.swizzle[3] = GL_ONE;
            break;
        case Format::A8:
            // A core context has no alpha-only storage, so the byte sits in the red channel and
            // the swizzle moves it: 0x80 samples as (0, 0, 0, 0.502).
            g = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
            break;
        case Format::L8:
            // Same storage as A8 with another swizzle: 0x80 samples as (0.502, 0.502, 0.502, 1).
            g = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
            break;
        case Format::R5G6B5:
            g.internal = GL_RGB8;
            g.format = GL_RGB;
            g.type = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case Format::A16B16G16R16F:
            g.internal = GL_RGBA16F;
            g.format = GL_RGBA;
            g.type = GL_HALF_FLOAT;
            break;
        case Format::A32B32G32R32F:
            g.internal = GL_RGBA32F;
            g.format = GL_RGBA;
            g.type = GL_FLOAT;
            break;
        case Format::R16F:
            g.internal = GL_R16F;
            g.format = GL_RED;
            g.type = GL_HALF_FLOAT;
            break;
        case Format::R32F:
            g.internal = GL_R32F;
            g.format = GL_RED;
            g.type = GL_FLOAT;
            break;
        case Format::G16R16F:
            g.internal = GL_RG16F;
            g.format = GL_RG;
            g.type = GL_HALF_FLOAT;
            break;
        case Format::DXT1:
            // For the compressed formats format and type stay 0. The glCompressed calls take the
            // internal format alone, so users of this table must test FormatIsCompressed before
            // they touch the other two.
            g.internal = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
            break;
        case Format::DXT3:
            g.internal = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
            break;
        case Format::DXT5:
            g.internal = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            break;
        case Format::D16:
            g.internal = GL_DEPTH_COMPONENT16;
            g.format = GL_DEPTH_COMPONENT;
            g.type = GL_UNSIGNED_SHORT;
            break;
        case Format::D24X8:
            g.internal = GL_DEPTH_COMPONENT24;
            g.format = GL_DEPTH_COMPONENT;
            g.type = GL_UNSIGNED_INT;
            break;
        case Format::D24S8:
            // Depth and stencil share one word here, which is why the attach code picks the
            // combined attachment point for this format and the depth-only point for the other
            // depth formats.
            g.internal = GL_DEPTH24_STENCIL8;
            g.format = GL_DEPTH_STENCIL;
            g.type = GL_UNSIGNED_INT_24_8;
            break;
        case Format::D32F:
            g.internal = GL_DEPTH_COMPONENT32F;
            g.format = GL_DEPTH_COMPONENT;
            g.type = GL_FLOAT;
            break;
        default:
            return false;
    }
    *out = g;
    return true;
}

// The state values count from 1, hence the c - 1: 4 gives kFuncs[3], GL_LEQUAL. Zero or anything
// above 8 falls back to a test that passes.
GLenum GlCompare(uint32_t c) {
    static const GLenum kFuncs[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return c >= 1 && c <= 8 ? kFuncs[c - 1] : GL_ALWAYS;
}

// Counts from 1 as well: 5 gives GL_SRC_ALPHA and 6 GL_ONE_MINUS_SRC_ALPHA, the usual transparency
// pair. Values outside 1..11 become GL_ONE.
GLenum GlBlend(uint32_t b) {
    static const GLenum kBlends[] = {GL_ZERO,
                                     GL_ONE,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR,
                                     GL_SRC_ALPHA_SATURATE};
    return b >= 1 && b <= 11 ? kBlends[b - 1] : GL_ONE;
}

// Values 1..5, so 3 gives GL_FUNC_REVERSE_SUBTRACT. An unset or unknown operation adds.
GLenum GlBlendOp(uint32_t o) {
    static const GLenum kOps[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return o >= 1 && o <= 5 ? kOps[o - 1] : GL_FUNC_ADD;
}

// Values 1..8. The plain increment and decrement (4 and 5) stop at the ends of the stencil range,
// while 7 and 8 wrap round. Anything else keeps the stored value.
GLenum GlStencilOp(uint32_t o) {
    static const GLenum kOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return o >= 1 && o <= 8 ? kOps[o - 1] : GL_KEEP;
}

// Clamping uses the edge texel, so filtering at the rim doesn't mix in the border colour. A mode
// without a case of its own repeats.
GLenum GlAddress(uint32_t a) {
    switch (a) {
        case kAddressMirror:
            return GL_MIRRORED_REPEAT;
        case kAddressClamp:
            return GL_CLAMP_TO_EDGE;
        case kAddressBorder:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

// Turns the separate minification and mip filters into GL's single combined one. Linear minF with
// point mipF and mips present gives GL_LINEAR_MIPMAP_NEAREST. Without mips, or with a mipF that
// matches neither test, the plain filter stays and only the base level is sampled. Filter values
// above kFilterLinear count as linear.
void ApplySampler(GLuint sampler, uint32_t u, uint32_t v, uint32_t w, uint32_t minF, uint32_t magF, uint32_t mipF,
                  bool hasMips) {
    Counted(glSamplerParameteri)(sampler, GL_TEXTURE_WRAP_S, GlAddress(u));
    Counted(glSamplerParameteri)(sampler, GL_TEXTURE_WRAP_T, GlAddress(v));
    Counted(glSamplerParameteri)(sampler, GL_TEXTURE_WRAP_R, GlAddress(w));
    bool linMin = minF >= kFilterLinear, linMag = magF >= kFilterLinear;
    GLenum minFilter = linMin ? GL_LINEAR : GL_NEAREST;
    if (hasMips && mipF == kFilterPoint) minFilter = linMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (hasMips && mipF >= kFilterLinear) minFilter = linMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    Counted(glSamplerParameteri)(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    Counted(glSamplerParameteri)(sampler, GL_TEXTURE_MAG_FILTER, linMag ? GL_LINEAR : GL_NEAREST);
}

GLenum GlPrimitive(Primitive p) {
    switch (p) {
        case Primitive::PointList:
            return GL_POINTS;
        case Primitive::LineList:
            return GL_LINES;
        case Primitive::LineStrip:
            return GL_LINE_STRIP;
        case Primitive::TriangleList:
            return GL_TRIANGLES;
        case Primitive::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case Primitive::TriangleFan:
            return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Returns 0 on failure, with the driver's log appended to errors behind the shader kind. The
// failed shader object is deleted here, so the caller has nothing to clean up for a 0.
GLuint CompileShader(GLenum kind, const std::string& source, std::string* errors) {
    GLuint s = Counted(glCreateShader)(kind);
    const char* text = source.c_str();
    Counted(glShaderSource)(s, 1, &text, nullptr);
    Counted(glCompileShader)(s);
    GLint ok = 0;
    Counted(glGetShaderiv)(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        // One byte less than the buffer is offered, so the zeroed last byte stays as terminator
        // and longer logs are cut.
        Counted(glGetShaderInfoLog)(s, sizeof log - 1, nullptr, log);
        *errors += std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        Counted(glDeleteShader)(s);
        return 0;
    }
    return s;
}

// Compiles both shaders and links them, returning 0 with the reason in errors if a step fails. The
// fragment shader isn't tried after a failed vertex shader, so errors then holds the first problem
// alone.
GLuint LinkProgram(const std::string& vs, const std::string& fs, std::string* errors) {
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs, errors);
    GLuint f = v ? CompileShader(GL_FRAGMENT_SHADER, fs, errors) : 0;
    if (!v || !f) {
        if (v) Counted(glDeleteShader)(v);
        return 0;
    }
    GLuint p = Counted(glCreateProgram)();
    Counted(glAttachShader)(p, v);
    Counted(glAttachShader)(p, f);
    // Attribute locations take effect at link time, so they are bound before glLinkProgram. Giving
    // each program the same numbering lets SetUpAttributes work without knowing which program is
    // in use.
    for (int i = 0; i < kVertexInputCount; ++i) Counted(glBindAttribLocation)(p, GLuint(i), VertexInputName(i));
    Counted(glLinkProgram)(p);
    // Deleting an attached shader just marks it: GL frees it together with the program, so no
    // shader names have to be kept.
    Counted(glDeleteShader)(v);
    Counted(glDeleteShader)(f);
    GLint ok = 0;
    Counted(glGetProgramiv)(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        Counted(glGetProgramInfoLog)(p, sizeof log - 1, nullptr, log);
        *errors += std::string("link: ") + log;
        Counted(glDeleteProgram)(p);
        return 0;
    }
    return p;
}

// One uniform of an effect pass program and where its floats live.
struct UniformUpload {
    // Valid for the program of this pass alone, since the linker numbers each program's uniforms
    // on its own.
    GLint location;
    ParamType type;
    // Index of the first float within the effect's values array.
    int offset;
    int count;   // array elements
    int stride;  // floats between elements
};

// One linked effect pass and the places its parameters go to. FindUniforms fills it once after
// linking, so Upload needs no lookups by name.
struct PassProgram {
    GLuint program = 0;
    std::vector<UniformUpload> uniforms;
    std::vector<std::pair<GLint, int>> samplers;  // location, sampler index
    // Stays -1 when the shader doesn't use the uniform. GL ignores writes to location -1, so
    // SetAlphaTest needs no check.
    GLint alphaFunc = -1, alphaRef = -1;
};

// What an effect owns on the GL side. Its destructor makes GL calls, so the device's context has
// to be current when an effect's backend data is dropped.
struct GlEffectData : BackendData {
    ~GlEffectData() override {
        for (PassProgram& p : passes) Counted(glDeleteProgram)(p.program);
        if (!samplerObjects.empty()) Counted(glDeleteSamplers)(GLsizei(samplerObjects.size()), samplerObjects.data());
    }
    // Techniques follow one another, each with its passes in order. ProgramOf finds a pass by
    // adding its number to the technique's entry in firstPass.
    std::vector<PassProgram> passes;  // technique-major
    std::vector<size_t> firstPass;    // per technique
    // Parallel to the samplers of the effect's description: the same index serves both.
    std::vector<GLuint> samplerObjects;
};

// Effect textures use units from here on; units 0..7 are the device's stages.
constexpr int kEffectTextureUnit = 16;

// Carries out the Backend calls of DeviceCore on one GL context. Two caches run through it: copies
// of what the last draw sent, guarded by four flags that ForgetSentState clears, and the surfaces
// attached to drawFbo_, guarded by targetsDirty_. A method that disturbs GL bindings or states has
// to clear the first, and one that changes the attachments of drawFbo_ has to set the second, or
// the next draw runs with stale state.
class GlDevice : public DeviceCore {
public:
    explicit GlDevice(std::unique_ptr<GlContext> context) : context_(std::move(context)) {}

    // GL deletes act on the current context, so it is made current before anything else. The
    // context itself is a member and goes after this body. After a failed Init some names are
    // still 0, which the glDelete calls ignore.
    ~GlDevice() override {
        context_->MakeCurrent();
        DetachAll();
        Counted(glDeleteProgram)(ff_);
        Counted(glDeleteVertexArrays)(1, &vao_);
        GLuint buffers[2] = {streamVertices_, streamIndices_};
        Counted(glDeleteBuffers)(2, buffers);
        GLuint fbos[3] = {drawFbo_, readFbo_, fillFbo_};
        Counted(glDeleteFramebuffers)(3, fbos);
        Counted(glDeleteSamplers)(kMaxTextureStages, stageSamplers_);
    }

    // Needs the context to be current already. On failure it returns false with the reason in why,
    // and the caller then releases the device. InitCore comes last, when the GL objects that the
    // Backend methods use exist.
    bool Init(const PresentParams& params, std::string* why) {
        GLint major = 0, minor = 0;
        Counted(glGetIntegerv)(GL_MAJOR_VERSION, &major);
        Counted(glGetIntegerv)(GL_MINOR_VERSION, &minor);
        // Folds the version into one number: 3.2 gives 32 and is refused, 4.5 gives 45.
        if (major * 10 + minor < 33) {
            *why = "OpenGL 3.3 is needed";
            return false;
        }
        // Clip control is core from 4.5. Older contexts are searched for the extension, and the
        // loop stops at the first hit.
        bool clipControl = major * 10 + minor >= 45;
        GLint n = 0;
        Counted(glGetIntegerv)(GL_NUM_EXTENSIONS, &n);
        for (GLint i = 0; i < n && !clipControl; ++i)
            clipControl = std::strcmp(reinterpret_cast<const char*>(Counted(glGetStringi)(GL_EXTENSIONS, GLuint(i))),
                                      "GL_ARB_clip_control") == 0;
        if (!clipControl) {
            *why = "the OpenGL driver has no clip control";
            return false;
        }
        Counted(glClipControl)(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        std::string errors;
        ff_ = LinkProgram(kFixedFunctionVertexShader, kFixedFunctionFragmentShader, &errors);
        if (!ff_) {
            *why = "the fixed-function program failed: " + errors;
            return false;
        }
        Counted(glGenVertexArrays)(1, &vao_);
        // A core profile draws only with a vertex array object bound. This one stays bound for the
        // life of the device, so attribute setup and the index buffer binding are recorded in it.
        Counted(glBindVertexArray)(vao_);
        Counted(glGenBuffers)(1, &streamVertices_);
        Counted(glGenBuffers)(1, &streamIndices_);
        Counted(glGenFramebuffers)(1, &drawFbo_);
        Counted(glGenFramebuffers)(1, &readFbo_);
        Counted(glGenFramebuffers)(1, &fillFbo_);
        Counted(glGenSamplers)(kMaxTextureStages, stageSamplers_);
        // Point sizes come from the vertex shader's gl_PointSize while this is on.
        Counted(glEnable)(GL_PROGRAM_POINT_SIZE);
        context_->SetVsync(params.vsync);
        InitCore(params);
        return true;
    }

protected:
    // Creates the GL object behind a new resource and stores its name in the handle. A handle of 0
    // means there is none, which the other methods test for. Making an object binds it, so the
    // sent state is forgotten.
    void BackendCreated(TrackedResource* r) override {
        ForgetSentState();
        switch (r->kind) {
            case ResourceKind::Texture:
            case ResourceKind::CubeTexture: {
                // The cast goes down to the concrete class first and from there up to
                // TextureStorage, so that the compiler adjusts the pointer between the two bases.
                auto* t = r->kind == ResourceKind::Texture
                              ? static_cast<TextureStorage*>(static_cast<TextureImpl*>(r))
                              : static_cast<TextureStorage*>(static_cast<CubeTextureImpl*>(r));
                r->handle = MakeTexture(t->faces == 6, t->width, t->height, t->levels, t->format);
                break;
            }
            case ResourceKind::Surface: {
                auto* s = static_cast<SurfaceImpl*>(r);
                // Only surfaces that can be drawn to get a texture. Plain ones keep handle 0,
                // which BackendColorFill takes as the sign to work on the CPU.
                if (s->IsTarget()) r->handle = MakeTexture(false, s->width, s->height, 1, s->format);
                break;
            }
            case ResourceKind::VertexBuffer:
            case ResourceKind::IndexBuffer: {
                BufferData& d = r->kind == ResourceKind::VertexBuffer ? static_cast<VertexBufferImpl*>(r)->data
                                                                      : static_cast<IndexBufferImpl*>(r)->data;
                Counted(glGenBuffers)(1, &r->handle);
                // The copy-write binding point is used just for transfers, so filling a buffer
                // disturbs neither the vertex array nor the array buffer binding.
                Counted(glBindBuffer)(GL_COPY_WRITE_BUFFER, r->handle);
                Counted(glBufferData)(GL_COPY_WRITE_BUFFER, GLsizeiptr(d.bytes.size()), d.bytes.data(),
                                      (d.usage & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
                break;
            }
            case ResourceKind::Query:
                Counted(glGenQueries)(1, &r->handle);
                break;
            default:
                break;
        }
    }

    // Sent state must be forgotten here because it is compared by pointer: a later resource at the
    // same address would otherwise look unchanged and its new GL name would not be bound.
    void BackendDestroyed(TrackedResource* r) override {
        ForgetSentState();
        switch (r->kind) {
            case ResourceKind::Texture:
            case ResourceKind::CubeTexture:
            case ResourceKind::Surface:
                if (r->handle) Counted(glDeleteTextures)(1, &r->handle);
                break;
            case ResourceKind::VertexBuffer:
            case ResourceKind::IndexBuffer:
                if (r->handle) Counted(glDeleteBuffers)(1, &r->handle);
                break;
            case ResourceKind::Query:
                if (r->handle) Counted(glDeleteQueries)(1, &r->handle);
                break;
            default:
                break;
        }
        r->handle = 0;
        // When the backend data is a GlEffectData, this runs its destructor, which deletes the
        // pass programs and sampler objects.
        r->backend.reset();
        targetsDirty_ = true;
    }

    // Copies one level of one face from CPU memory into the texture that contains the surface. The
    // whole surface is sent, not just a changed part.
    void BackendUploadSurface(SurfaceImpl* s) override {
        ForgetSentState();
        if (!s->container) return;  // plain surfaces live on the CPU only
        TrackedResource* owner = s->container->Owner();
        GlFormat g;
        if (!owner->handle || !GlFormatOf(s->format, &g)) return;
        bool cube = s->container->faces == 6;
        // GL numbers the six cube faces consecutively from positive X, so face 3 is that constant
        // plus 3.
        GLenum target = cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + s->face) : GL_TEXTURE_2D;
        Counted(glBindTexture)(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, owner->handle);
        // Rows are packed without padding. With GL's default alignment of 4, a one-byte format 3
        // pixels wide would be read as 4 bytes per row and come out skewed.
        Counted(glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
        if (FormatIsCompressed(s->format))
            Counted(glCompressedTexSubImage2D)(target, s->level, 0, 0, s->width, s->height, g.internal,
                                               GLsizei(s->ByteSize()), s->Pixels());
        else
            Counted(glTexSubImage2D)(target, s->level, 0, 0, s->width, s->height, g.format, g.type, s->Pixels());
    }

    // Sends size bytes from the same offset in the CPU copy, so both sides stay laid out alike.
    // The sent state survives this call, because the copy-write binding isn't part of what a draw
    // relies on.
    void BackendUploadBuffer(TrackedResource* r, BufferData* d, uint32_t offset, uint32_t size) override {
        if (!r->handle || size == 0) return;
        Counted(glBindBuffer)(GL_COPY_WRITE_BUFFER, r->handle);
        Counted(glBufferSubData)(GL_COPY_WRITE_BUFFER, offset, size, d->bytes.data() + offset);
    }

    // Builds the smaller levels on the GPU from the base level. Compressed textures are left
    // alone, so their levels have to be uploaded.
    void BackendGenerateMips(TextureStorage* t) override {
        ForgetSentState();
        GLenum target = t->faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        if (FormatIsCompressed(t->format) || !t->Owner()->handle) return;
        Counted(glBindTexture)(target, t->Owner()->handle);
        Counted(glGenerateMipmap)(target);
    }

    // Clears the current targets inside the viewport, or inside each rectangle cut to the
    // viewport. Clearing with glClear obeys the scissor and the write masks, so the scissor sets
    // the area and the masks are opened first. Since this overwrites states that a draw set, the
    // sent state is forgotten.
    void BackendClear(int rectCount, const Rect* rects, uint32_t flags, Color color, float z,
                      uint32_t stencil) override {
        ForgetSentState();
        BindTargets();
        const Viewport& vp = State().viewport;
        Counted(glEnable)(GL_SCISSOR_TEST);
        Counted(glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        Counted(glDepthMask)(GL_TRUE);
        Counted(glStencilMask)(0xFF);
        // The colour is packed with alpha on top, then red, green and blue: 0x80FF4000 becomes red
        // 1.0, green 0.251, blue 0, alpha 0.502.
        Counted(glClearColor)(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                              float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
        Counted(glClearDepth)(z);
        Counted(glClearStencil)(GLint(stencil));
        GLbitfield bits = ((flags & kClearTarget) ? GL_COLOR_BUFFER_BIT : 0) |
                          ((flags & kClearZBuffer) ? GL_DEPTH_BUFFER_BIT : 0) |
                          ((flags & kClearStencil) ? GL_STENCIL_BUFFER_BIT : 0);
        Rect area{vp.x, vp.y, vp.x + vp.width, vp.y + vp.height};
        // No rectangles means one pass over the whole viewport.
        int count = rectCount == 0 ? 1 : rectCount;
        for (int i = 0; i < count; ++i) {
            Rect r = rectCount == 0
                         ? area
                         : Rect{std::max(rects[i].left, area.left), std::max(rects[i].top, area.top),
                                std::min(rects[i].right, area.right), std::min(rects[i].bottom, area.bottom)};
            // A rectangle that misses the viewport comes out empty or inverted, and glScissor
            // rejects negative sizes. With a 640x480 viewport at the origin, the rectangle 600,400
            // to 700,500 is cut to a 40x80 box.
            if (r.left >= r.right || r.top >= r.bottom) continue;
            Counted(glScissor)(r.left, r.top, r.right - r.left, r.bottom - r.top);
            Counted(glClear)(bits);
        }
    }

    // Targets come first, then states, program and textures, vertex attributes, and the draw
    // itself. Each step skips what the last draw already sent, so a run of similar draws costs few
    // GL calls.
    void BackendDraw(const DrawCall& call) override {
        BindTargets();
        ApplyRenderStates();
        EffectImpl* effect = ActiveEffect();
        if (effect) {
            // The effect's own program is in use and the stage bindings are redone, so the next
            // fixed-function draw has to send everything again even if the device state is the
            // same.
            ffCached_ = false;
            // Effect samplers tied to a device stage read the units filled here. The program and
            // the effect's own textures were set when the pass was applied.
            BindStageTextures();
        } else {
            UseFixedFunction();
        }
        if (!SetUpAttributes(call)) return;
        GLenum mode = GlPrimitive(call.type);
        GLsizei instances = GLsizei(call.instances);
        if (!call.indexed) {
            // User vertices were copied to the start of the streaming buffer, so they begin at 0
            // whatever startVertex says.
            GLint first = call.userVertices ? 0 : call.startVertex;
            if (instances > 1)
                Counted(glDrawArraysInstanced)(mode, first, call.vertexCount, instances);
            else
                Counted(glDrawArrays)(mode, first, call.vertexCount);
            return;
        }
        bool wide;
        const void* offset;
        if (call.userIndices) {
            wide = call.userIndexFormat == Format::Index32;
            // For indexed draws vertexCount is the number of indices: 36 of them at 16 bits take
            // 72 bytes.
            size_t bytes = size_t(call.vertexCount) * (wide ? 4 : 2);
            Counted(glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, streamIndices_);
            Counted(glBufferData)(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), call.userIndices, GL_STREAM_DRAW);
            offset = nullptr;
        } else {
            IndexBuffer* ib = State().indices;
            wide = ib->GetFormat() == Format::Index32;
            // The index buffer is bound for each draw, because the attribute cache does not cover
            // it.
            Counted(glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, static_cast<IndexBufferImpl*>(ib)->handle);
            // GL takes a byte offset disguised as a pointer: startIndex 6 gives 12 with 16-bit
            // indices and 24 with 32-bit ones.
            offset = reinterpret_cast<const void*>(uintptr_t(call.startIndex) * (wide ? 4 : 2));
        }
        GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // Added by GL to each index before the vertex is fetched. It doesn't apply to user
        // vertices, which start at index 0 of the streaming buffer.
        GLint base = call.userVertices ? 0 : call.baseVertex;
        if (instances > 1)
            Counted(glDrawElementsInstancedBaseVertex)(mode, call.vertexCount, type, offset, instances, base);
        else
            Counted(glDrawElementsBaseVertex)(mode, call.vertexCount, type, offset, base);
    }

    // Copies colour between two surfaces, scaling when the rectangles differ in size. Both
    // surfaces need a GL texture behind them. If either can't be attached, nothing is copied.
    void BackendStretchRect(SurfaceImpl* src, const Rect& sr, SurfaceImpl* dst, const Rect& dr,
                            TextureFilter filter) override {
        ForgetSentState();
        if (!Attach(readFbo_, GL_READ_FRAMEBUFFER, src) || !Attach(drawFbo_, GL_DRAW_FRAMEBUFFER, dst)) return;
        // A blit is clipped by the scissor, so one left on from a draw would cut the copy.
        Counted(glDisable)(GL_SCISSOR_TEST);
        Counted(glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        Counted(glBlitFramebuffer)(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                                   GL_COLOR_BUFFER_BIT, filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST);
        // drawFbo_ was borrowed for the destination, so the next BindTargets has to attach the
        // real targets again.
        targetsDirty_ = true;
    }

    // Fills by clearing a scissored box when the surface has a texture. It uses a framebuffer of
    // its own, which leaves the attachments of drawFbo_ as they were.
    void BackendColorFill(SurfaceImpl* s, const Rect& r, Color color) override {
        ForgetSentState();
        if (!s->handle && !s->container) {
            // Plain surfaces are filled on the CPU.
            uint8_t pixel[16];
            // A format that EncodePixel can't write leaves the surface as it is.
            if (!EncodePixel(s->format, color, pixel)) return;
            int bytes = FormatBytes(s->format);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    std::memcpy(s->Pixels() + size_t(y) * s->Pitch() + size_t(x) * bytes, pixel, size_t(bytes));
            BackendUploadSurface(s);
            return;
        }
        if (!Attach(fillFbo_, GL_DRAW_FRAMEBUFFER, s)) return;
        Counted(glEnable)(GL_SCISSOR_TEST);
        Counted(glScissor)(r.left, r.top, r.right - r.left, r.bottom - r.top);
        Counted(glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        Counted(glClearColor)(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                              float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
        Counted(glClear)(GL_COLOR_BUFFER_BIT);
        targetsDirty_ = true;
    }

    // Reads from the target's top left corner into dest, sized and converted by dest rather than
    // by the target. GL can't produce compressed pixels, so such a dest is left untouched.
    void BackendReadback(SurfaceImpl* target, SurfaceImpl* dest) override {
        ForgetSentState();
        GlFormat g;
        if (!GlFormatOf(dest->format, &g) || FormatIsCompressed(dest->format) ||
            !Attach(readFbo_, GL_READ_FRAMEBUFFER, target))
            return;
        // Like the unpack alignment in BackendUploadSurface: rows go into dest without padding at
        // their ends.
        Counted(glPixelStorei)(GL_PACK_ALIGNMENT, 1);
        Counted(glReadPixels)(0, 0, dest->width, dest->height, g.format, g.type, dest->Pixels());
        targetsDirty_ = true;
    }

    // With a window the back buffer is copied to it and shown. Offscreen there is nothing to show,
    // so the commands are just pushed to the driver without waiting for them.
    int BackendPresent() override {
        ForgetSentState();
        SurfaceImpl* back = BackBuffer();
        if (context_->HasWindow() && back) {
            Attach(readFbo_, GL_READ_FRAMEBUFFER, back);
            // Framebuffer 0 is the window. It replaces drawFbo_ as the draw binding, and the sent
            // state forgotten above makes the next draw bind drawFbo_ again.
            Counted(glBindFramebuffer)(GL_DRAW_FRAMEBUFFER, 0);
            Counted(glDisable)(GL_SCISSOR_TEST);
            // The back buffer's first row is the top; the window's is the bottom.
            Counted(glBlitFramebuffer)(0, 0, back->width, back->height, 0, back->height, back->width, 0,
                                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
            context_->Swap();
            targetsDirty_ = true;
        } else {
            Counted(glFlush)();
        }
        return kOk;
    }

    int BackendReset(const PresentParams& params) override {
        ForgetSentState();
        context_->SetVsync(params.vsync);
        targetsDirty_ = true;
        return kOk;
    }

    // Builds each pass of each technique and one sampler object per effect sampler. It carries on
    // after a failed pass, so that one run reports the errors of all of them.
    bool BackendCompileEffect(EffectImpl* e, std::string* errors) override {
        ForgetSentState();
        auto data = std::make_unique<GlEffectData>();
        std::string header = EffectGlslHeader(e->desc);
        for (const EffectTechnique& t : e->desc.techniques) {
            // Noted before the technique's passes are added. With techniques of 2 and 1 passes,
            // firstPass becomes 0 and 2.
            data->firstPass.push_back(data->passes.size());
            for (const EffectPass& p : t.passes) {
                // The directive restarts line numbering after the generated header, so that errors
                // in the driver's log point into the effect's own source.
                std::string vs = header + "#line 1\n" + p.vertexSource;
                std::string fs =
                    header + kEffectFragmentPrologue + "#line 1\n" + p.fragmentSource + kEffectFragmentEpilogue;
                std::string messages;
                PassProgram pp;
                pp.program = LinkProgram(vs, fs, &messages);
                if (!pp.program) {
                    *errors += e->name + " technique '" + t.name + "' pass '" + p.name + "': " + messages + "\n";
                    continue;
                }
                FindUniforms(e->desc, &pp);
                data->passes.push_back(std::move(pp));
            }
        }
        for (const EffectSampler& s : e->desc.samplers) {
            GLuint sampler = 0;
            Counted(glGenSamplers)(1, &sampler);
            ApplySampler(sampler, s.addressU, s.addressV, s.addressW, s.minFilter, s.magFilter, s.mipFilter, true);
            data->samplerObjects.push_back(sampler);
        }
        // The collected text decides the result, so the caller has to pass errors in empty. The
        // backend data is attached either way and lives until the effect drops it.
        bool ok = errors->empty();
        e->backend = std::move(data);
        return ok;
    }

    // The program must be in use before Upload, because glUniform calls write to the current
    // program.
    void BackendApplyPass(EffectImpl* e) override {
        ForgetSentState();
        PassProgram* p = ProgramOf(e);
        if (!p) return;
        Counted(glUseProgram)(p->program);
        Upload(e, p);
    }

    // Sends changed parameters in the middle of a pass. It relies on BackendApplyPass having put
    // this pass's program in use.
    void BackendCommitEffect(EffectImpl* e) override {
        ForgetSentState();
        PassProgram* p = ProgramOf(e);
        if (p) Upload(e, p);
    }

    void BackendEndPass(EffectImpl* e) override {
        ForgetSentState();
        Counted(glUseProgram)(0);
    }

    // 1024u << 20 gives 1073741824, a fixed figure. Core OpenGL has no query for it, so the driver
    // isn't asked.
    uint32_t BackendTextureMemory() override { return 1024u << 20; }

    // GL allows one active samples-passed query at a time, so each begin needs its end before the
    // next begin. That is also why the end call needs no handle.
    void BackendQueryBegin(QueryImpl* q) override { Counted(glBeginQuery)(GL_SAMPLES_PASSED, q->handle); }
    void BackendQueryEnd(QueryImpl*) override { Counted(glEndQuery)(GL_SAMPLES_PASSED); }
    // Never waits for the GPU: while the result isn't ready it returns false and leaves count
    // alone, so callers can ask again later.
    bool BackendQueryResult(QueryImpl* q, uint32_t* count) override {
        GLuint ready = 0;
        Counted(glGetQueryObjectuiv)(q->handle, GL_QUERY_RESULT_AVAILABLE, &ready);
        if (!ready) return false;
        GLuint samples = 0;
        Counted(glGetQueryObjectuiv)(q->handle, GL_QUERY_RESULT, &samples);
        *count = samples;
        return true;
    }

private:
    // Allocates storage for each level and face, and returns the name, or 0 for a format outside
    // the table. The new texture stays bound on the active unit, so callers must have the sent
    // state forgotten.
    GLuint MakeTexture(bool cube, int w, int h, int levels, Format f) {
        GlFormat g;
        if (!GlFormatOf(f, &g)) return 0;
        GLuint name = 0;
        Counted(glGenTextures)(1, &name);
        GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        Counted(glBindTexture)(target, name);
        // GL expects a chain down to 1x1 by default and treats a shorter one as incomplete when a
        // mip filter is set. Naming the last level makes a single-level texture usable.
        Counted(glTexParameteri)(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
        Counted(glTexParameteriv)(target, GL_TEXTURE_SWIZZLE_RGBA, g.swizzle);
        for (int face = 0; face < (cube ? 6 : 1); ++face) {
            GLenum t = cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
            for (int level = 0; level < levels; ++level) {
                // Each level halves the size but no side goes below 1: level 5 of a 64x16 texture
                // is 2x1.
                int lw = std::max(1, w >> level), lh = std::max(1, h >> level);
                if (FormatIsCompressed(f)) {
                    // The size handed to GL must match the level exactly, so it is worked out from
                    // block rows, and the blocks start as zeros. Uncompressed levels have
                    // undefined contents until something is uploaded or drawn.
                    std::vector<uint8_t> zero(size_t(FormatPitch(f, lw)) * FormatRows(f, lh));
                    Counted(glCompressedTexImage2D)(t, level, g.internal, lw, lh, 0, GLsizei(zero.size()), zero.data());
                } else {
                    Counted(glTexImage2D)(t, level, GLint(g.internal), lw, lh, 0, g.format, g.type, nullptr);
                }
            }
        }
        return name;
    }

    // Attaches a colour or depth surface to a framebuffer bound at target.
    bool Attach(GLuint fbo, GLenum target, SurfaceImpl* s) {
        // Binds the framebuffer even if the result is false, so a failed call still changes the
        // binding.
        Counted(glBindFramebuffer)(target, fbo);
        // A surface inside a texture has no GL object of its own: it is a level and face of its
        // owner's texture.
        GLuint name = s->container ? s->container->Owner()->handle : s->handle;
        if (!name) return false;
        GLenum texTarget =
            s->container && s->container->faces == 6 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + s->face) : GL_TEXTURE_2D;
        GLenum point = FormatIsDepth(s->format)
                           ? (s->format == Format::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT)
                           : GL_COLOR_ATTACHMENT0;
        // Only one attachment on the helper framebuffers.
        Counted(glFramebufferTexture2D)(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        Counted(glFramebufferTexture2D)(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        Counted(glFramebufferTexture2D)(target, point, texTarget, name, s->level);
        // GL 3.3 calls a framebuffer incomplete if its read or draw buffer names an attachment
        // that is absent, so a depth-only one must name none.
        if (target == GL_READ_FRAMEBUFFER)
            Counted(glReadBuffer)(point == GL_COLOR_ATTACHMENT0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
        else
            Counted(glDrawBuffer)(point == GL_COLOR_ATTACHMENT0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
        return Counted(glCheckFramebufferStatus)(target) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Makes drawFbo_ current with the device's present targets. The attachments belong to the
    // framebuffer object, so they survive binding another one and are redone only when a target
    // changed or targetsDirty_ was set.
    void BindTargets() {
        if (!GlCaching || !drawFboBound_) Counted(glBindFramebuffer)(GL_FRAMEBUFFER, drawFbo_);
        drawFboBound_ = true;
        // The |= keeps a mark that was set elsewhere, even if all the pointers match.
        for (int i = 0; i < kMaxRenderTargets; ++i) targetsDirty_ |= RenderTargetAt(i) != boundTargets_[i];
        targetsDirty_ |= DepthTarget() != boundDepth_;
        if (!targetsDirty_) return;
        for (int i = 0; i < kMaxRenderTargets; ++i) boundTargets_[i] = RenderTargetAt(i);
        boundDepth_ = DepthTarget();
        GLenum buffers[kMaxRenderTargets];
        for (int i = 0; i < kMaxRenderTargets; ++i) {
            SurfaceImpl* s = RenderTargetAt(i);
            GLuint name = s ? (s->container ? s->container->Owner()->handle : s->handle) : 0;
            GLenum texTarget = s && s->container && s->container->faces == 6
                                   ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + s->face)
                                   : GL_TEXTURE_2D;
            Counted(glFramebufferTexture2D)(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), texTarget, name,
                                            s ? s->level : 0);
            // Slots without a texture are switched off, so a shader output for them is dropped.
            // With targets in slots 0 and 1 the list starts with attachments 0 and 1 and continues
            // with GL_NONE.
            buffers[i] = name ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GL_NONE;
        }
        Counted(glDrawBuffers)(kMaxRenderTargets, buffers);
        // Both halves are cleared first. Otherwise, going from a D24S8 surface to a D16 one would
        // leave the old stencil attached beside the new depth.
        Counted(glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        SurfaceImpl* d = DepthTarget();
        if (d && d->handle) {
            GLenum point = d->format == Format::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
            Counted(glFramebufferTexture2D)(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, d->handle, 0);
        }
        if (Counted(glCheckFramebufferStatus)(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            os::Log("gfx: render targets can't be combined");
        targetsDirty_ = false;
    }

    void ApplyRenderStates() {
        const DeviceState& s = State();
        // Part of the cache key in its own right: the depth target isn't in the compared arrays,
        // yet it decides whether the depth test is on.
        bool hasDepth = DepthTarget() != nullptr;
        // Sent again only when a state the block below reads has changed since the last draw.
        if (GlCaching && renderCached_ && hasDepth == sentHasDepth_ &&
            std::memcmp(sentRender_, s.render, sizeof sentRender_) == 0 &&
            std::memcmp(&sentViewport_, &s.viewport, sizeof sentViewport_) == 0 &&
            std::memcmp(&sentScissor_, &s.scissor, sizeof sentScissor_) == 0)
            return;
        // The copies are taken before anything is sent. A state used further down that comes from
        // outside these arrays must be added to the comparison, or a change to it would be missed.
        std::memcpy(sentRender_, s.render, sizeof sentRender_);
        std::memcpy(&sentViewport_, &s.viewport, sizeof sentViewport_);
        std::memcpy(&sentScissor_, &s.scissor, sizeof sentScissor_);
        sentHasDepth_ = hasDepth;
        renderCached_ = true;
        auto rs = [&](RenderState r) { return s.render[size_t(r)]; };
        Counted(glViewport)(s.viewport.x, s.viewport.y, s.viewport.width, s.viewport.height);
        Counted(glDepthRange)(s.viewport.minZ, s.viewport.maxZ);
        // Without a depth surface the test is switched off even if the state asks for it.
        if (rs(RenderState::ZEnable) && hasDepth)
            Counted(glEnable)(GL_DEPTH_TEST);
        else
            Counted(glDisable)(GL_DEPTH_TEST);
        Counted(glDepthMask)(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        Counted(glDepthFunc)(GlCompare(rs(RenderState::ZFunc)));
        if (rs(RenderState::AlphaBlendEnable))
            Counted(glEnable)(GL_BLEND);
        else
            Counted(glDisable)(GL_BLEND);
        // One pair of factors serves colour and alpha alike.
        Counted(glBlendFunc)(GlBlend(rs(RenderState::SrcBlend)), GlBlend(rs(RenderState::DestBlend)));
        Counted(glBlendEquation)(GlBlendOp(rs(RenderState::BlendOp)));
        uint32_t cull = rs(RenderState::CullMode);
        if (cull == kCullCW || cull == kCullCCW) {
            Counted(glEnable)(GL_CULL_FACE);
            Counted(glFrontFace)(GL_CCW);
            // With the first row at the top, triangles clockwise on screen are GL's back faces.
            Counted(glCullFace)(cull == kCullCW ? GL_BACK : GL_FRONT);
        } else {
            Counted(glDisable)(GL_CULL_FACE);
        }
        uint32_t fill = rs(RenderState::FillMode);
        Counted(glPolygonMode)(GL_FRONT_AND_BACK, fill == kFillPoint       ? GL_POINT
                                                  : fill == kFillWireframe ? GL_LINE
                                                                           : GL_FILL);
        uint32_t mask = rs(RenderState::ColorWriteEnable);
        // The low four bits are red, green, blue and alpha: a mask of 7 writes colour and keeps
        // the alpha already in the target.
        Counted(glColorMask)((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        if (rs(RenderState::StencilEnable)) {
            Counted(glEnable)(GL_STENCIL_TEST);
            Counted(glStencilFunc)(GlCompare(rs(RenderState::StencilFunc)), GLint(rs(RenderState::StencilRef)),
                                   rs(RenderState::StencilMask));
            Counted(glStencilOp)(GlStencilOp(rs(RenderState::StencilFail)), GlStencilOp(rs(RenderState::StencilZFail)),
                                 GlStencilOp(rs(RenderState::StencilPass)));
            Counted(glStencilMask)(rs(RenderState::StencilWriteMask));
        } else {
            Counted(glDisable)(GL_STENCIL_TEST);
        }
        if (rs(RenderState::ScissorTestEnable)) {
            Counted(glEnable)(GL_SCISSOR_TEST);
            // Row 0 is the top in the render targets, so the rectangle needs no flipping. An
            // inverted one becomes zero-sized and draws nothing, since GL rejects negative sizes.
            Counted(glScissor)(s.scissor.left, s.scissor.top, std::max(0, s.scissor.right - s.scissor.left),
                               std::max(0, s.scissor.bottom - s.scissor.top));
        } else {
            Counted(glDisable)(GL_SCISSOR_TEST);
        }
        // Render states are stored as 32-bit integers, and these two hold the bits of a float, so
        // they are reinterpreted rather than converted.
        float bias = BitsFloat(rs(RenderState::DepthBias)), slope = BitsFloat(rs(RenderState::SlopeScaleDepthBias));
        if (bias != 0.0f || slope != 0.0f) {
            Counted(glEnable)(GL_POLYGON_OFFSET_FILL);
            Counted(glPolygonOffset)(slope, bias * 65535.0f);
        } else {
            Counted(glDisable)(GL_POLYGON_OFFSET_FILL);
        }
        Counted(glPointSize)(std::max(1.0f, BitsFloat(rs(RenderState::PointSize))));
    }

    // Gives the bound texture object its most detailed level when it changed.
    void ApplyLod(GLenum target, TextureStorage* t) {
        // The base level is stored in the texture object, so it is sent once per change instead of
        // once per draw. The texture must already be bound at target on the active unit.
        if (!t || t->lod == t->appliedLod) return;
        Counted(glTexParameteri)(target, GL_TEXTURE_BASE_LEVEL, t->lod);
        t->appliedLod = t->lod;
    }

    // Gives each stage its texture and sampler object on the unit of the same number. It does no
    // caching of its own: UseFixedFunction skips the call when nothing changed, and effect draws
    // make it each time.
    void BindStageTextures() {
        const DeviceState& s = State();
        for (int i = 0; i < kMaxTextureStages; ++i) {
            TextureStorage* t = StorageOf(s.textures[i]);
            Counted(glActiveTexture)(GLenum(GL_TEXTURE0 + i));
            // A unit has separate flat and cube bindings. Both are written, with 0 for the one not
            // in use, so no texture from an earlier draw lingers.
            Counted(glBindTexture)(GL_TEXTURE_2D, t && t->faces == 1 ? t->Owner()->handle : 0);
            Counted(glBindTexture)(GL_TEXTURE_CUBE_MAP, t && t->faces == 6 ? t->Owner()->handle : 0);
            if (t) ApplyLod(t->faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, t);
            const uint32_t* ss = s.sampler[i];
            // Sampler states live in sampler objects rather than in the textures, so one texture
            // can sit in two stages with different filters.
            ApplySampler(stageSamplers_[i], ss[size_t(SamplerState::AddressU)], ss[size_t(SamplerState::AddressV)],
                         ss[size_t(SamplerState::AddressW)], ss[size_t(SamplerState::MinFilter)],
                         ss[size_t(SamplerState::MagFilter)], ss[size_t(SamplerState::MipFilter)], t && t->levels > 1);
            Counted(glBindSampler)(GLuint(i), stageSamplers_[i]);
        }
        // Back to unit 0, so that later texture binds for creation and upload land on a known
        // unit.
        Counted(glActiveTexture)(GL_TEXTURE0);
    }

    // Puts the built-in program in use and translates the whole device state into its uniforms. It
    // compares the entire state, so a change to a field this function never reads also causes a
    // resend, which costs time but does no harm.
    void UseFixedFunction() {
        const DeviceState& s = State();
        // The program, its uniforms and the stage textures depend on the device state only.
        if (GlCaching && ffCached_ && std::memcmp(&sentFixedFunction_, &s, sizeof s) == 0) return;
        // A byte copy takes the padding along, so the memcmp above compares like with like.
        std::memcpy(static_cast<void*>(&sentFixedFunction_), &s, sizeof s);
        ffCached_ = true;
        auto rs = [&](RenderState r) { return s.render[size_t(r)]; };
        auto loc = [&](const char* n) { return FixedFunctionLocation(n); };
        Counted(glUseProgram)(ff_);
        BindStageTextures();
        Counted(glUniformMatrix4fv)(loc("ffWorld"), 1, GL_FALSE, &s.transforms[size_t(TransformKind::World)].m[0][0]);
        Counted(glUniformMatrix4fv)(loc("ffView"), 1, GL_FALSE, &s.transforms[size_t(TransformKind::View)].m[0][0]);
        Counted(glUniformMatrix4fv)(loc("ffProjection"), 1, GL_FALSE,
                                    &s.transforms[size_t(TransformKind::Projection)].m[0][0]);
        VertexElement e[kMaxVertexElements];
        // GetElements may report more elements than fit, so the count is cut to the array size
        // before the loop reads it.
        int count = s.declaration ? std::min(s.declaration->GetElements(e, kMaxVertexElements), kMaxVertexElements)
                                  : FvfToElements(s.fvf, e, kMaxVertexElements, nullptr);
        bool pre = false, normal = false, color = false;
        for (int i = 0; i < count; ++i) {
            pre |= e[i].usage == DeclUsage::PositionT;
            normal |= e[i].usage == DeclUsage::Normal;
            // Only the first colour counts here; a second one in the format doesn't set the flag.
            color |= e[i].usage == DeclUsage::Color && e[i].usageIndex == 0;
        }
        Counted(glUniform1i)(loc("ffPretransformed"), pre);
        Counted(glUniform4f)(loc("ffViewport"), float(s.viewport.x), float(s.viewport.y), float(s.viewport.width),
                             float(s.viewport.height));
        // Pre-transformed vertices are already in screen space, so they get neither lighting nor,
        // further down, fog.
        Counted(glUniform1i)(loc("ffLighting"), rs(RenderState::Lighting) != 0 && !pre);
        Counted(glUniform1i)(loc("ffHasNormal"), normal);
        Counted(glUniform1i)(loc("ffHasColor"), color);
        Counted(glUniform1i)(loc("ffColorVertex"), rs(RenderState::ColorVertex) != 0);
        // Splits a packed colour as BackendClear does: 0x80FF4000 gives 1.0, 0.251, 0 and 0.502.
        auto argb = [](uint32_t c, float out[4]) {
            out[0] = float((c >> 16) & 0xFF) / 255.0f;
            out[1] = float((c >> 8) & 0xFF) / 255.0f;
            out[2] = float(c & 0xFF) / 255.0f;
            out[3] = float(c >> 24) / 255.0f;
        };
        float v[4];
        argb(rs(RenderState::Ambient), v);
        Counted(glUniform4fv)(loc("ffAmbient"), 1, v);
        Counted(glUniform4fv)(loc("ffMatDiffuse"), 1, &s.material.diffuse.r);
        Counted(glUniform4fv)(loc("ffMatAmbient"), 1, &s.material.ambient.r);
        Counted(glUniform4fv)(loc("ffMatEmissive"), 1, &s.material.emissive.r);
        int lights = 0;
        // The enabled lights are packed to the front of these arrays: with lights 0 and 3 on, they
        // fill slots 0 and 1 and the count is 2. Entries past the count are never set and never
        // sent.
        GLint types[kMaxLights];
        float diffuse[kMaxLights][4], ambient[kMaxLights][4], position[kMaxLights][3], direction[kMaxLights][3],
            atten[kMaxLights][4];
        for (int i = 0; i < kMaxLights; ++i) {
            if (!s.lightEnabled[i]) continue;
            const Light& l = s.lights[i];
            types[lights] = GLint(l.type);
            std::memcpy(diffuse[lights], &l.diffuse.r, sizeof diffuse[0]);
            std::memcpy(ambient[lights], &l.ambient.r, sizeof ambient[0]);
            std::memcpy(position[lights], &l.position.x, sizeof position[0]);
            std::memcpy(direction[lights], &l.direction.x, sizeof direction[0]);
            atten[lights][0] = l.attenuation0;
            atten[lights][1] = l.attenuation1;
            atten[lights][2] = l.attenuation2;
            // A range of zero or less is sent as a huge distance, so the light has in effect no
            // cut-off.
            atten[lights][3] = l.range > 0.0f ? l.range : 1e30f;
            ++lights;
        }
        Counted(glUniform1i)(loc("ffLightCount"), lights);
        if (lights > 0) {
            Counted(glUniform1iv)(loc("ffLightType"), lights, types);
            Counted(glUniform4fv)(loc("ffLightDiffuse"), lights, &diffuse[0][0]);
            Counted(glUniform4fv)(loc("ffLightAmbient"), lights, &ambient[0][0]);
            Counted(glUniform3fv)(loc("ffLightPosition"), lights, &position[0][0]);
            Counted(glUniform3fv)(loc("ffLightDirection"), lights, &direction[0][0]);
            Counted(glUniform4fv)(loc("ffLightAttenuation"), lights, &atten[0][0]);
        }
        bool fog = rs(RenderState::FogEnable) != 0 && !pre;
        uint32_t table = rs(RenderState::FogTableMode);
        Counted(glUniform1i)(loc("ffFogEnable"), fog);
        // Table fog wins over vertex fog: once a table mode is set the vertex mode is sent as 0,
        // so fog is not applied twice. With fog off both modes are 0.
        Counted(glUniform1i)(loc("ffFogMode"), fog && table == kFogNone ? GLint(rs(RenderState::FogVertexMode)) : 0);
        Counted(glUniform1i)(loc("ffPixelFogMode"), fog ? GLint(table) : 0);
        float fogParams[3] = {BitsFloat(rs(RenderState::FogStart)), BitsFloat(rs(RenderState::FogEnd)),
                              BitsFloat(rs(RenderState::FogDensity))};
        Counted(glUniform3fv)(loc("ffFog"), 1, fogParams);
        Counted(glUniform3fv)(loc("ffPixelFog"), 1, fogParams);
        argb(rs(RenderState::FogColor), v);
        Counted(glUniform3fv)(loc("ffFogColor"), 1, v);
        GLint texIndex[2], hasTexture[2], colorOp[2], alphaOp[2], colorArg[4], alphaArg[4];
        for (int i = 0; i < 2; ++i) {
            const uint32_t* ts = s.stage[i];
            // The index is capped, so 0 and 1 pass through and anything larger, such as a value
            // with high flag bits, arrives as 2.
            texIndex[i] = GLint(std::min<uint32_t>(ts[size_t(StageState::TexCoordIndex)], 2));
            // Cube textures count as no texture here.
            hasTexture[i] = s.textures[i] && s.textures[i]->GetKind() == TextureKind::Flat;
            colorOp[i] = GLint(ts[size_t(StageState::ColorOp)]);
            alphaOp[i] = GLint(ts[size_t(StageState::AlphaOp)]);
            // Two arguments per stage in one flat array: stage 0 uses entries 0 and 1, stage 1
            // uses 2 and 3.
            colorArg[i * 2] = GLint(ts[size_t(StageState::ColorArg1)]);
            colorArg[i * 2 + 1] = GLint(ts[size_t(StageState::ColorArg2)]);
            alphaArg[i * 2] = GLint(ts[size_t(StageState::AlphaArg1)]);
            alphaArg[i * 2 + 1] = GLint(ts[size_t(StageState::AlphaArg2)]);
        }
        Counted(glUniform1iv)(loc("ffTexIndex"), 2, texIndex);
        Counted(glUniform1iv)(loc("ffHasTexture"), 2, hasTexture);
        Counted(glUniform1iv)(loc("ffColorOp"), 2, colorOp);
        Counted(glUniform1iv)(loc("ffAlphaOp"), 2, alphaOp);
        Counted(glUniform1iv)(loc("ffColorArg"), 4, colorArg);
        Counted(glUniform1iv)(loc("ffAlphaArg"), 4, alphaArg);
        // These match the units that BindStageTextures fills for stages 0 and 1.
        Counted(glUniform1i)(loc("ffTexture0"), 0);
        Counted(glUniform1i)(loc("ffTexture1"), 1);
        argb(rs(RenderState::TextureFactor), v);
        Counted(glUniform4fv)(loc("ffTextureFactor"), 1, v);
        SetAlphaTest(loc("ffAlphaFunc"), loc("ffAlphaRef"));
    }

    // Uniform locations of the fixed-function program, looked up once per name
    // (the names are literals, so their addresses are stable keys).
    GLint FixedFunctionLocation(const char* name) {
        // The map compares addresses, not text, so a name built at run time must not be passed in.
        // A name the program doesn't use is kept as -1, and writes to it are ignored.
        auto it = ffLocations_.find(name);
        if (it != ffLocations_.end()) return it->second;
        GLint location = Counted(glGetUniformLocation)(ff_, name);
        ffLocations_.emplace(name, location);
        return location;
    }

    // Core OpenGL has no alpha test, so the shaders do it. When it is off the function sent is the
    // one that passes. A reference of 128 becomes 128 / 255 = 0.502.
    void SetAlphaTest(GLint funcLocation, GLint refLocation) {
        const DeviceState& s = State();
        bool on = s.render[size_t(RenderState::AlphaTestEnable)] != 0;
        Counted(glUniform1i)(funcLocation, on ? GLint(s.render[size_t(RenderState::AlphaFunc)]) : GLint(kCmpAlways));
        Counted(glUniform1f)(refLocation, float(s.render[size_t(RenderState::AlphaRef)] & 0xFF) / 255.0f);
    }

    // Points the vertex inputs at the stream buffers, or at a fresh copy of the caller's own
    // vertices. The cache key leaves the draw's ranges out, because start and base offsets go into
    // the draw call and not into the attributes.
    bool SetUpAttributes(const DrawCall& call) {
        const DeviceState& s = State();
        // Buffer-sourced attributes stay valid while the format and the streams are the same.
        AttributeSource source{};
        source.fvf = s.fvf;
        source.declaration = s.declaration;
        std::memcpy(source.streams, s.streams, sizeof source.streams);
        if (!call.userVertices) {
            if (GlCaching && attributesCached_ && std::memcmp(&sentAttributes_, &source, sizeof source) == 0)
                return true;
            sentAttributes_ = source;
            attributesCached_ = true;
        } else {
            // The inputs are about to point into the streaming buffer, so the next draw from real
            // buffers can't reuse them.
            attributesCached_ = false;
        }
        VertexElement e[kMaxVertexElements];
        int count = s.declaration ? std::min(s.declaration->GetElements(e, kMaxVertexElements), kMaxVertexElements)
                                  : FvfToElements(s.fvf, e, kMaxVertexElements, nullptr);
        if (call.userVertices) {
            // Indices count from the start of the caller's array, so the vertices below minIndex
            // are copied too: minIndex 10 with 20 vertices uploads 30.
            size_t vertices = call.indexed ? size_t(call.minIndex + call.numVertices) : size_t(call.vertexCount);
            Counted(glBindBuffer)(GL_ARRAY_BUFFER, streamVertices_);
            // glBufferData gives the buffer new storage for each draw, so an earlier draw that
            // still reads the old contents isn't disturbed.
            Counted(glBufferData)(GL_ARRAY_BUFFER, GLsizeiptr(vertices * call.userStride), call.userVertices,
                                  GL_STREAM_DRAW);
        }
        // Starting with all inputs off keeps one that only the previous format had from reading
        // through its old pointer.
        for (int i = 0; i < kVertexInputCount; ++i) Counted(glDisableVertexAttribArray)(GLuint(i));
        // An input with no array behind it reads these constants, so a format lacking input 2 gets
        // all ones there and one lacking input 3 gets zeros.
        Counted(glVertexAttrib4f)(2, 1, 1, 1, 1);
        Counted(glVertexAttrib4f)(3, 0, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
            int location = VertexInputLocation(e[i].usage, e[i].usageIndex);
            // An element the shaders have no input for is skipped.
            if (location < 0) continue;
            uint32_t stride = call.userVertices ? call.userStride : s.streams[e[i].stream].stride;
            uintptr_t offset = e[i].offset;
            if (!call.userVertices) {
                const StreamBinding& b = s.streams[e[i].stream];
                // glVertexAttribPointer records the buffer bound at that moment, and elements may
                // come from different streams, so the bind is repeated for each element.
                Counted(glBindBuffer)(GL_ARRAY_BUFFER, static_cast<VertexBufferImpl*>(b.vb)->handle);
                // Where the stream starts plus where the element sits in the vertex: 256 and 12
                // give 268.
                offset += b.offset;
                // A divisor of 0 steps once per vertex; freqValue 1 steps once per instance and 2
                // once every two instances. It is written in both branches because GL keeps it
                // with the input.
                Counted(glVertexAttribDivisor)(GLuint(location), b.freq == StreamFreq::InstanceData ? b.freqValue : 0);
            } else {
                Counted(glVertexAttribDivisor)(GLuint(location), 0);
            }
            const void* ptr = reinterpret_cast<const void*>(offset);
            GLuint l = GLuint(location);
            switch (e[i].type) {
                case DeclType::Float1:
                    Counted(glVertexAttribPointer)(l, 1, GL_FLOAT, GL_FALSE, GLsizei(stride), ptr);
                    break;
                case DeclType::Float2:
                    Counted(glVertexAttribPointer)(l, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), ptr);
                    break;
                case DeclType::Float3:
                    Counted(glVertexAttribPointer)(l, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), ptr);
                    break;
                case DeclType::Float4:
                    Counted(glVertexAttribPointer)(l, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), ptr);
                    break;
                case DeclType::Color:
                    // As a size, GL_BGRA makes GL swap red and blue, so packed colours reach the
                    // shader as RGBA. GL accepts it only for normalised data.
                    Counted(glVertexAttribPointer)(l, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr);
                    break;
                case DeclType::UByte4:
                    Counted(glVertexAttribPointer)(l, 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), ptr);
                    break;
                case DeclType::UByte4N:
                    Counted(glVertexAttribPointer)(l, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr);
                    break;
                case DeclType::Short2:
                    Counted(glVertexAttribPointer)(l, 2, GL_SHORT, GL_FALSE, GLsizei(stride), ptr);
                    break;
                case DeclType::Short4:
                    Counted(glVertexAttribPointer)(l, 4, GL_SHORT, GL_FALSE, GLsizei(stride), ptr);
                    break;
                case DeclType::Half2:
                    Counted(glVertexAttribPointer)(l, 2, GL_HALF_FLOAT, GL_FALSE, GLsizei(stride), ptr);
                    break;
                case DeclType::Half4:
                    Counted(glVertexAttribPointer)(l, 4, GL_HALF_FLOAT, GL_FALSE, GLsizei(stride), ptr);
                    break;
            }
            Counted(glEnableVertexAttribArray)(l);
        }
        return true;
    }

    // Looks up where each effect parameter sits in one linked program. Uniforms the linker dropped
    // have location -1 and are left out, so Upload never spends calls on them.
    void FindUniforms(const EffectDesc& d, PassProgram* pp) {
        auto add = [&](const std::string& name, ParamType type, int offset, int count, int stride) {
            GLint location = Counted(glGetUniformLocation)(pp->program, name.c_str());
            if (location >= 0) pp->uniforms.push_back({location, type, offset, count, stride});
        };
        for (const EffectParam& p : d.params) {
            if (p.type != ParamType::Struct) {
                // An array is found under its first element and sent with one call, so it needs
                // one entry.
                add(p.arraySize ? p.name + "[0]" : p.name, p.type, p.offset, p.arraySize ? p.arraySize : 1,
                    p.elementSize);
                continue;
            }
            // GL has no location for a whole struct, so each member of each element gets its own
            // entry. With p.offset 32, elements of 12 floats and a member at 4, element 2 reads
            // from 32 + 2 * 12 + 4 = 60.
            const EffectStruct& st = d.structs[size_t(p.structIndex)];
            for (int i = 0; i < (p.arraySize ? p.arraySize : 1); ++i) {
                std::string element = p.arraySize ? p.name + "[" + std::to_string(i) + "]" : p.name;
                for (const EffectStructMember& m : st.members)
                    add(element + "." + m.name, m.type, p.offset + i * p.elementSize + m.offset, 1, 0);
            }
        }
        for (size_t i = 0; i < d.samplers.size(); ++i) {
            GLint location = Counted(glGetUniformLocation)(pp->program, d.samplers[i].name.c_str());
            if (location >= 0) pp->samplers.push_back({location, int(i)});
        }
        pp->alphaFunc = Counted(glGetUniformLocation)(pp->program, "ffAlphaFunc");
        pp->alphaRef = Counted(glGetUniformLocation)(pp->program, "ffAlphaRef");
    }

    // Null when the effect has no backend data or the index runs past the list. With firstPass 0
    // and 2, technique 1 pass 0 is entry 2.
    PassProgram* ProgramOf(EffectImpl* e) {
        auto* data = static_cast<GlEffectData*>(e->backend.get());
        if (!data) return nullptr;
        size_t index = data->firstPass[size_t(e->technique)] + size_t(e->pass);
        return index < data->passes.size() ? &data->passes[index] : nullptr;
    }

    // Sends the effect's parameters, textures and alpha test to the program in use. Float types go
    // straight from the values array, which GL reads as tightly packed elements; the stride
    // matters for Int and Bool alone.
    void Upload(EffectImpl* e, PassProgram* p) {
        const float* v = e->values.data();
        for (const UniformUpload& u : p->uniforms) {
            const float* at = v + u.offset;
            switch (u.type) {
                case ParamType::Float:
                    Counted(glUniform1fv)(u.location, u.count, at);
                    break;
                case ParamType::Float2:
                    Counted(glUniform2fv)(u.location, u.count, at);
                    break;
                case ParamType::Float3:
                    Counted(glUniform3fv)(u.location, u.count, at);
                    break;
                case ParamType::Float4:
                    Counted(glUniform4fv)(u.location, u.count, at);
                    break;
                case ParamType::Float3x3:
                    Counted(glUniformMatrix3fv)(u.location, u.count, GL_FALSE, at);
                    break;
                case ParamType::Float4x4:
                    Counted(glUniformMatrix4fv)(u.location, u.count, GL_FALSE, at);
                    break;
                case ParamType::Int:
                case ParamType::Bool: {
                    std::vector<GLint> ints(size_t(u.count));
                    // The values array holds floats throughout, so whole numbers and flags are
                    // converted one by one: 3.0 becomes 3.
                    for (int i = 0; i < u.count; ++i) ints[size_t(i)] = GLint(at[i * u.stride]);
                    Counted(glUniform1iv)(u.location, u.count, ints.data());
                    break;
                }
                case ParamType::Struct:
                    break;
            }
        }
        auto* data = static_cast<GlEffectData*>(e->backend.get());
        for (const auto& [location, index] : p->samplers) {
            const EffectSampler& s = e->desc.samplers[size_t(index)];
            // A sampler tied to a device stage just gets that unit's number. Its texture is bound
            // at draw time by BindStageTextures.
            if (s.stage >= 0) {
                Counted(glUniform1i)(location, s.stage);
                continue;
            }
            // Sampler 2 uses unit 18, clear of the device stages, so binding an effect's textures
            // leaves theirs in place.
            GLuint unit = GLuint(kEffectTextureUnit + index);
            TextureStorage* t = StorageOf(e->samplerTextures[size_t(index)]);
            Counted(glActiveTexture)(GL_TEXTURE0 + unit);
            Counted(glBindTexture)(s.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, t ? t->Owner()->handle : 0);
            ApplyLod(s.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, t);
            // Applied again at each upload, because whether a mip filter may be used depends on
            // the texture that is set now.
            ApplySampler(data->samplerObjects[size_t(index)], s.addressU, s.addressV, s.addressW, s.minFilter,
                         s.magFilter, s.mipFilter, t && t->levels > 1);
            Counted(glBindSampler)(unit, data->samplerObjects[size_t(index)]);
            Counted(glUniform1i)(location, GLint(unit));
        }
        Counted(glActiveTexture)(GL_TEXTURE0);
        SetAlphaTest(p->alphaFunc, p->alphaRef);
    }

    // What the last draw sent, so the next sends only what changed. Any other GL work
    // of the backend (clears, copies, uploads, effect passes, resources) forgets it.
    struct AttributeSource {
        uint32_t fvf;
        VertexDeclaration* declaration;
        StreamBinding streams[kMaxStreams];
    };
    // Clearing flags is enough: the stored copies are not looked at until a draw fills them again.
    // targetsDirty_ is separate, since attachments survive a change of binding.
    void ForgetSentState() { renderCached_ = ffCached_ = attributesCached_ = drawFboBound_ = false; }
    bool renderCached_ = false, ffCached_ = false, attributesCached_ = false, drawFboBound_ = false;
    uint32_t sentRender_[size_t(RenderState::Count)] = {};
    Viewport sentViewport_{};
    Rect sentScissor_{};
    bool sentHasDepth_ = false;
    // A byte copy for comparison. The pointers in it own nothing and are not followed from here.
    DeviceState sentFixedFunction_{};
    AttributeSource sentAttributes_{};

    std::unique_ptr<GlContext> context_;
    GLuint ff_ = 0, vao_ = 0, streamVertices_ = 0, streamIndices_ = 0;
    GLuint drawFbo_ = 0, readFbo_ = 0, fillFbo_ = 0;
    GLuint stageSamplers_[kMaxTextureStages] = {};
    // Belongs to ff_, which is linked once in Init, so entries never go stale.
    std::unordered_map<const char*, GLint> ffLocations_;
    bool targetsDirty_ = true;
    // What the drawing framebuffer holds now (any destroyed resource marks it dirty).
    SurfaceImpl* boundTargets_[kMaxRenderTargets] = {};
    // Compared by address and not followed, like boundTargets_.
    SurfaceImpl* boundDepth_ = nullptr;
};

// Answers questions about the one adapter, number 0, and makes devices. Queries for another
// adapter or with a null output are refused before the Gl helper functions see them.
class GlDriver : public Driver {
public:
    explicit GlDriver(bool offscreen) : offscreen_(offscreen) {}
    // The driver deletes itself, so it must come from new, as in CreateGlDriver, and must not be
    // touched afterwards.
    void Release() override { delete this; }
    int GetAdapterCount() override { return 1; }

    int GetAdapterInfo(int adapter, AdapterInfo* out) override {
        return adapter == 0 && out ? GlAdapterInfo(out) : kInvalidCall;
    }
    int GetDeviceCaps(int adapter, DeviceKind kind, Caps* out) override {
        return adapter == 0 && out ? GlDeviceCaps(kind, out) : kInvalidCall;
    }
    int GetModeCount(int adapter, Format format) override { return adapter == 0 ? GlModeCount(format) : 0; }
    int EnumMode(int adapter, Format format, int index, DisplayMode* out) override {
        return adapter == 0 && out ? GlEnumMode(format, index, out) : kInvalidCall;
    }
    int GetDisplayMode(int adapter, DisplayMode* out) override {
        return adapter == 0 && out ? GlDisplayMode(out) : kInvalidCall;
    }

    // Checks its arguments, then makes the context and the device on it. Once out is known to be
    // usable it is set to null, so each later failure leaves the caller with null.
    int CreateDevice(int adapter, DeviceKind kind, VertexProcessing vp, PresentParams* params, Device** out) override {
        if (!out || !params) return kInvalidCall;
        *out = nullptr;
        // One OpenGL device serves every kind and vertex-processing request.
        if (adapter != 0 || params->backBufferWidth <= 0 || params->backBufferHeight <= 0) return kInvalidCall;
        // The adapter facts come from a context of their own; read them before ours is current.
        AdapterInfo info;
        GlAdapterInfo(&info);
        // The window handle matters for the SDL path alone. If it is null there, no context comes
        // back and the result is kNotAvailable.
        std::unique_ptr<GlContext> context = offscreen_ ? CreateEglContext() : CreateSdlContext(params->window);
        if (!context) return kNotAvailable;
        // The device takes the context over here, so releasing the device on a failed Init also
        // ends the context.
        auto* device = new GlDevice(std::move(context));
        std::string why;
        if (!device->Init(*params, &why)) {
            os::Log("gfx: OpenGL device not usable: %s", why.c_str());
            device->Release();
            return kNotAvailable;
        }
        *out = device;
        return kOk;
    }

    // Every format of the backend's table can be a texture; colour and float
    // formats can be render targets, depth formats depth surfaces.
    int CheckDeviceFormat(int adapter, uint32_t usage, Format format) override {
        if (adapter != 0 || format == Format::Unknown || format == Format::Index16 || format == Format::Index32)
            return kNotAvailable;
        // Usage bits can only narrow the answer: DXT1 passes as a plain texture but not as a
        // render target, and D24S8 fails as a render target but passes as a depth surface.
        if ((usage & kUsageRenderTarget) && (FormatIsDepth(format) || FormatIsCompressed(format))) return kNotAvailable;
        if ((usage & kUsageDepthStencil) && !FormatIsDepth(format)) return kNotAvailable;
        return kOk;
    }
    // The backend's render targets are single-sampled textures: no multisampled kind exists.
    int CheckDeviceMultiSampleType(int, Format, bool, int, uint32_t* qualityLevels) override {
        if (qualityLevels) *qualityLevels = 0;
        return kNotAvailable;
    }

private:
    bool offscreen_;
};

}  // namespace

// The caller owns the result and ends it with Release. No context is made here; that happens when
// a device is created.
Driver* CreateGlDriver(bool offscreen) { return new GlDriver(offscreen); }

}  // namespace gfx
