// The one program that stands in for the fixed-function pipeline: transforms
// or pre-transformed positions, vertex lights, two modulating texture stages,
// alpha test and fog.
#pragma once

namespace gfx {

extern const char* const kFixedFunctionVertexShader;
extern const char* const kFixedFunctionFragmentShader;
// Put around an effect's fragment shader: the outputs before, the alpha test after.
extern const char* const kEffectFragmentPrologue;
extern const char* const kEffectFragmentEpilogue;

}  // namespace gfx
