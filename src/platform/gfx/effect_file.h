// Our effect file format, parsed into a description both backends share.
//
//   # comment
//   struct Light                      a struct of plain members
//     float3 direction
//     float4 color
//   end
//   param float4x4 worldViewProj      a parameter: type, name, [array size], [= defaults]
//   param float4 lightColors[4]
//   param Light lights[2]
//   param float gain = 1.5
//   texture diffuseTexture address=wrap filter=linear mip=linear
//   cubetexture envMap address=clamp
//   stage reflectionMap 1             a sampler reading the device's texture stage 1
//   code common                       GLSL shared by passes, between <<< and >>>
//   <<<
//   vec3 Tint(vec3 c) { return c; }
//   >>>
//   technique Scene
//     pass P0
//       vertex common                 code blocks to include, then its own block
//       <<<
//       void main() { ... }
//       >>>
//       fragment
//       <<<
//       ...
//       >>>
//       state AlphaBlendEnable true   render states the pass sets
//     end
//   end
//
// Types: float float2 float3 float4 float3x3 float4x4 int bool. The GLSL
// declarations of structs, parameters and samplers are generated and put in
// front of each shader; vertex inputs are declared by the shader with the names
// of VertexInputName. Matrices reach GLSL unchanged in memory, so "m * v" in
// GLSL is the row-vector product v * M of the game's matrices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/types.h"

namespace gfx {

enum class ParamType : uint8_t { Float, Float2, Float3, Float4, Float3x3, Float4x4, Int, Bool, Struct };

struct EffectStructMember {
    std::string name;
    ParamType type;
    int offset;  // in floats within one element
};

struct EffectStruct {
    std::string name;
    std::vector<EffectStructMember> members;
    int size;  // floats per element
};

struct EffectParam {
    std::string name;
    ParamType type;
    int structIndex;  // for ParamType::Struct
    int arraySize;    // 0 = not an array
    int elementSize;  // floats per element
    int offset;       // first float in the effect's value store
    std::vector<float> defaults;
};

// Samplers one effect may declare (each takes a texture unit of its own: units
// 16 .. 47, inside the 48 every OpenGL 3.3 driver offers).
inline constexpr size_t kMaxEffectSamplers = 32;

struct EffectSampler {
    std::string name;
    bool cube;
    int stage;  // -1: a texture set through the effect; else the device's texture stage
    uint32_t addressU, addressV, addressW;
    uint32_t minFilter, magFilter, mipFilter;
};

struct EffectStateSetting {
    RenderState state;
    uint32_t value;
};

struct EffectPass {
    std::string name;
    std::string vertexSource;  // the pass's code, without the generated declarations
    std::string fragmentSource;
    std::vector<EffectStateSetting> states;
};

struct EffectTechnique {
    std::string name;
    std::vector<EffectPass> passes;
};

struct EffectDesc {
    std::vector<EffectStruct> structs;
    std::vector<EffectParam> params;
    std::vector<EffectSampler> samplers;
    std::vector<EffectTechnique> techniques;
    int valueCount = 0;  // floats in the value store
};

// Parses text; on failure returns false with "name(line): message" lines in *errors.
bool ParseEffect(const char* text, size_t length, const char* name, EffectDesc* out, std::string* errors);

// Where a name ("p", "p[2]", "p.member", "p[1].member", "p[1]") lives in the value
// store: first float and number of floats. False for unknown names and bad indices.
struct ParamSlot {
    int param;
    int offset;
    int size;
    ParamType type;  // of the addressed item
    bool whole;      // the name addressed the whole parameter
};
bool FindParamSlot(const EffectDesc& desc, const char* name, ParamSlot* out);
int FindSampler(const EffectDesc& desc, const char* name);
int FindTechnique(const EffectDesc& desc, const char* name);

int ParamTypeFloats(ParamType t);
const char* ParamTypeGlsl(ParamType t);

// The generated declarations (version line, structs, uniforms, samplers) of the effect.
std::string EffectGlslHeader(const EffectDesc& desc);

// Render state by its name in effect files ("AlphaBlendEnable", "CullMode", ...).
bool RenderStateFromName(const char* name, RenderState* out);
const char* RenderStateName(RenderState state);

// Vertex shader input names, by attribute location: 0 inPosition, 1 inNormal,
// 2 inColor0, 3 inColor1, 4..11 inTexCoord0..7, 12 inBlendWeight,
// 13 inBlendIndices, 14 inTangent, 15 inBinormal.
inline constexpr int kVertexInputCount = 16;
const char* VertexInputName(int location);
// Attribute location of a declaration usage, -1 when it has none.
int VertexInputLocation(DeclUsage usage, int usageIndex);

}  // namespace gfx
