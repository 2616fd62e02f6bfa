// Plain values of the drawing layer: result codes, formats, states, vertex
// layouts, lights. Colours are 32-bit ARGB (alpha in the top byte).
#pragma once

#include <cstdint>

#include "platform/gfx/math.h"

namespace gfx {

// Results: 0 is success, negative values are failures.
enum Result : int {
    kOk = 0,
    kFail = -1,
    kInvalidCall = -2,
    kOutOfMemory = -3,
    kDeviceLost = -4,
    kDeviceNotReset = -5,
    kNotAvailable = -6,
    kNotReady = 1,  // not a failure: an asynchronous result is still on its way
};
inline bool Failed(int result) { return result < 0; }

using Color = uint32_t;  // 0xAARRGGBB
inline constexpr Color MakeArgb(int a, int r, int g, int b) {
    return (Color(a & 0xFF) << 24) | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
}

struct ColorValue {
    float r, g, b, a;
};

struct Rect {
    int left, top, right, bottom;
};

enum class Format : uint8_t {
    Unknown,
    A8R8G8B8,  // bytes in memory: B, G, R, A
    X8R8G8B8,  // as above, alpha ignored
    A8,
    L8,
    R5G6B5,
    A16B16G16R16F,  // four half floats: R, G, B, A
    A32B32G32R32F,
    R16F,
    R32F,
    G16R16F,
    DXT1,
    DXT3,
    DXT5,
    D16,
    D24S8,
    D24X8,
    D32F,
    Index16,
    Index32,
};
// Bytes per pixel; for block-compressed formats the bytes of one 4x4 block.
int FormatBytes(Format f);
bool FormatIsCompressed(Format f);
bool FormatIsDepth(Format f);
const char* FormatName(Format f);
// Bytes of one row (one row of blocks when compressed) and of a whole level.
int FormatPitch(Format f, int width);
int FormatRows(Format f, int height);
uint16_t FloatToHalf(float f);
float HalfToFloat(uint16_t h);
// One pixel of colour c in format f (uncompressed colour formats); false otherwise.
bool EncodePixel(Format f, Color c, uint8_t* out);

enum class Pool : uint8_t { Default, Managed, SystemMem, Scratch };

enum Usage : uint32_t {
    kUsageRenderTarget = 0x1,
    kUsageDepthStencil = 0x2,
    kUsageWriteOnly = 0x8,
    kUsageDynamic = 0x200,
    kUsageAutoGenMipmap = 0x400,
};

enum LockFlags : uint32_t {
    kLockReadOnly = 0x10,
    kLockNoOverwrite = 0x1000,
    kLockDiscard = 0x2000,
};

enum ClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };

enum class Primitive : uint8_t { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };
// Vertices used by primCount primitives of a type.
int PrimitiveVertexCount(Primitive type, int primCount);

// Flexible vertex format codes (the same bits the game's vertex layouts are
// written with, e.g. 0x352 = position, normal, diffuse, three coordinate pairs).
enum Fvf : uint32_t {
    kFvfPositionMask = 0x400E,
    kFvfXyz = 0x002,
    kFvfXyzRhw = 0x004,
    kFvfXyzB1 = 0x006,
    kFvfXyzB2 = 0x008,
    kFvfXyzB3 = 0x00A,
    kFvfXyzB4 = 0x00C,
    kFvfXyzB5 = 0x00E,
    kFvfXyzW = 0x4002,
    kFvfNormal = 0x010,
    kFvfPSize = 0x020,
    kFvfDiffuse = 0x040,
    kFvfSpecular = 0x080,
    kFvfTexCountMask = 0xF00,
    kFvfTexCountShift = 8,
    kFvfTex1 = 0x100,
    kFvfTex2 = 0x200,
    kFvfTex3 = 0x300,
    kFvfTex4 = 0x400,
    kFvfLastBetaUByte4 = 0x1000,
    kFvfLastBetaColor = 0x8000,
};
// Per-coordinate-set size codes at bit 16 + 2 * set: 0 = 2 floats, 1 = 3, 2 = 4, 3 = 1.
inline constexpr uint32_t FvfTexCoordSize3(int set) { return 1u << (16 + set * 2); }
inline constexpr uint32_t FvfTexCoordSize4(int set) { return 2u << (16 + set * 2); }
inline constexpr uint32_t FvfTexCoordSize1(int set) { return 3u << (16 + set * 2); }

enum class DeclType : uint8_t { Float1, Float2, Float3, Float4, Color, UByte4, UByte4N, Short2, Short4, Half2, Half4 };
enum class DeclUsage : uint8_t {
    Position,
    BlendWeight,
    BlendIndices,
    Normal,
    PSize,
    TexCoord,
    Tangent,
    Binormal,
    PositionT,
    Color,
    Fog,
    Depth
};

struct VertexElement {
    uint16_t stream;
    uint16_t offset;
    DeclType type;
    DeclUsage usage;
    uint8_t usageIndex;
};
int DeclTypeBytes(DeclType t);
// Elements of an FVF code, in vertex order; returns the count (0 for an invalid
// code) and writes at most maxOut elements. *stride receives the vertex size.
int FvfToElements(uint32_t fvf, VertexElement* out, int maxOut, int* stride);
int FvfStride(uint32_t fvf);

enum class RenderState : uint8_t {
    ZEnable,
    ZWriteEnable,
    ZFunc,
    AlphaTestEnable,
    AlphaRef,
    AlphaFunc,
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
    BlendOp,
    CullMode,
    FillMode,
    ShadeMode,
    DitherEnable,
    Lighting,
    Ambient,
    SpecularEnable,
    NormalizeNormals,
    ColorVertex,
    FogEnable,
    FogColor,
    FogVertexMode,
    FogTableMode,
    FogStart,
    FogEnd,
    FogDensity,
    RangeFogEnable,
    StencilEnable,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    StencilFail,
    StencilZFail,
    StencilPass,
    ColorWriteEnable,
    ScissorTestEnable,
    DepthBias,
    SlopeScaleDepthBias,
    PointSize,
    PointSpriteEnable,
    TextureFactor,
    SrgbWriteEnable,
    Count
};
// Float-valued states (fog start/end/density, depth biases, point size) hold the float's bits.
uint32_t FloatBits(float f);
float BitsFloat(uint32_t u);

enum Cmp : uint32_t {
    kCmpNever = 1,
    kCmpLess,
    kCmpEqual,
    kCmpLessEqual,
    kCmpGreater,
    kCmpNotEqual,
    kCmpGreaterEqual,
    kCmpAlways
};
enum Blend : uint32_t {
    kBlendZero = 1,
    kBlendOne,
    kBlendSrcColor,
    kBlendInvSrcColor,
    kBlendSrcAlpha,
    kBlendInvSrcAlpha,
    kBlendDestAlpha,
    kBlendInvDestAlpha,
    kBlendDestColor,
    kBlendInvDestColor,
    kBlendSrcAlphaSat
};
enum BlendOp : uint32_t { kBlendOpAdd = 1, kBlendOpSubtract, kBlendOpRevSubtract, kBlendOpMin, kBlendOpMax };
enum Cull : uint32_t { kCullNone = 1, kCullCW, kCullCCW };
enum Fill : uint32_t { kFillPoint = 1, kFillWireframe, kFillSolid };
enum Shade : uint32_t { kShadeFlat = 1, kShadeGouraud };
enum FogMode : uint32_t { kFogNone = 0, kFogExp, kFogExp2, kFogLinear };
enum StencilOp : uint32_t {
    kStencilKeep = 1,
    kStencilZero,
    kStencilReplace,
    kStencilIncrSat,
    kStencilDecrSat,
    kStencilInvert,
    kStencilIncr,
    kStencilDecr
};

enum class SamplerState : uint8_t {
    AddressU,
    AddressV,
    AddressW,
    BorderColor,
    MagFilter,
    MinFilter,
    MipFilter,
    MipLodBias,
    MaxMipLevel,
    MaxAnisotropy,
    Count
};
enum Address : uint32_t { kAddressWrap = 1, kAddressMirror, kAddressClamp, kAddressBorder };
enum Filter : uint32_t { kFilterNone = 0, kFilterPoint, kFilterLinear, kFilterAnisotropic };

enum class StageState : uint8_t {
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    TexCoordIndex,
    TextureTransformFlags,
    Count
};
enum TextureOp : uint32_t {
    kOpDisable = 1,
    kOpSelectArg1,
    kOpSelectArg2,
    kOpModulate,
    kOpModulate2x,
    kOpModulate4x,
    kOpAdd
};
enum TextureArg : uint32_t { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2, kArgTFactor = 3 };

enum class TransformKind : uint8_t { World, View, Projection, Texture0, Texture1, Texture2, Texture3, Count };

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };
struct Light {
    LightType type;
    ColorValue diffuse, specular, ambient;
    Vec3 position, direction;
    float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};
struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power;
};

enum class CubeFace : uint8_t { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };
enum class TextureFilter : uint8_t { None, Point, Linear };

inline constexpr int kMaxTextureStages = 8;
inline constexpr int kMaxSamplers = 16;
inline constexpr int kMaxStreams = 4;
inline constexpr int kMaxLights = 8;
inline constexpr int kMaxRenderTargets = 4;
inline constexpr int kMaxVertexElements = 16;

// Stream frequency kinds for instanced draws: stream 0 repeats its geometry
// `value` times, a stream of instance data advances once per `value` instances.
enum class StreamFreq : uint8_t { Vertex, IndexedData, InstanceData };

}  // namespace gfx
