/*
 * Holds GLSL source as constants: a vertex and a fragment shader that draw without an effect, and
 * two pieces of text that wrap an effect's own fragment shader. The vertex shader hands on a
 * colour, two texture coordinates, a fog factor and the eye depth; the fragment shader combines
 * the texture stages, tests alpha and then mixes in fog. The alpha test stands both in the
 * fragment shader and in the epilogue, under the same uniform names, so a change to one needs the
 * same change in the other.
 */
#include "platform/gfx/gl_fixed_function.h"

namespace gfx {

// Dividing a pre-transformed position by rhw makes w equal 1 / rhw: the hardware's divide restores
// the pixel position, and texture coordinates interpolate with perspective. In a 640-wide viewport
// at x 0, position 319.5 gives 320 / 640 * 2 - 1 = 0, the middle. That path skips lighting and
// leaves the fog factor at 1. Without a normal, n is zero, so lights add only their ambient part.
// With attenuation 1, 0, 0.01, a light in range at distance 10 counts 1 / (1 + 1) = 0.5.
const char* const kFixedFunctionVertexShader = R"(#version 330 core
in vec4 inPosition;
in vec3 inNormal;
in vec4 inColor0;
in vec4 inTexCoord0;
in vec4 inTexCoord1;
in vec4 inTexCoord2;

uniform mat4 ffWorld;
uniform mat4 ffView;
uniform mat4 ffProjection;
uniform bool ffPretransformed;
uniform vec4 ffViewport;          // x, y, width, height
uniform bool ffLighting;
uniform bool ffHasNormal;
uniform bool ffHasColor;
uniform bool ffColorVertex;
uniform vec4 ffAmbient;
uniform vec4 ffMatDiffuse;
uniform vec4 ffMatAmbient;
uniform vec4 ffMatEmissive;
uniform int ffLightCount;
uniform int ffLightType[8];       // 1 point, 2 spot, 3 directional
uniform vec4 ffLightDiffuse[8];
uniform vec4 ffLightAmbient[8];
uniform vec3 ffLightPosition[8];
uniform vec3 ffLightDirection[8];
uniform vec4 ffLightAttenuation[8];  // a0, a1, a2, range
uniform int ffFogMode;            // vertex fog: 0 none, 1 exp, 2 exp2, 3 linear
uniform vec3 ffFog;               // start, end, density
uniform int ffTexIndex[2];

out vec4 vColor;
out vec2 vTex0;
out vec2 vTex1;
out float vFog;
out float vDepth;

vec2 PickTex(int i) {
  if (i == 1) return inTexCoord1.xy;
  if (i == 2) return inTexCoord2.xy;
  return inTexCoord0.xy;
}

void main() {
  vec4 color = ffHasColor ? inColor0 : vec4(1.0);
  vFog = 1.0;
  vDepth = 0.0;
  if (ffPretransformed) {
    // Screen pixels with centres on whole numbers, as the original device had them.
    float rhw = inPosition.w > 0.0 ? inPosition.w : 1.0;
    vec2 ndc = vec2((inPosition.x + 0.5 - ffViewport.x) / ffViewport.z * 2.0 - 1.0,
                    1.0 - (inPosition.y + 0.5 - ffViewport.y) / ffViewport.w * 2.0);
    gl_Position = vec4(ndc, inPosition.z, 1.0) / rhw;
  } else {
    vec4 world = ffWorld * vec4(inPosition.xyz, 1.0);
    vec4 eye = ffView * world;
    gl_Position = ffProjection * eye;
    vDepth = eye.z;
    if (ffLighting) {
      vec4 diffuseMat = (ffHasColor && ffColorVertex) ? inColor0 : ffMatDiffuse;
      vec3 n = ffHasNormal ? normalize(mat3(ffWorld) * inNormal) : vec3(0.0);
      vec3 lit = ffAmbient.rgb * ffMatAmbient.rgb + ffMatEmissive.rgb;
      for (int i = 0; i < ffLightCount; ++i) {
        vec3 toLight;
        float atten = 1.0;
        if (ffLightType[i] == 3) {
          toLight = -normalize(ffLightDirection[i]);
        } else {
          vec3 d = ffLightPosition[i] - world.xyz;
          float dist = length(d);
          toLight = dist > 0.0 ? d / dist : vec3(0.0, 1.0, 0.0);
          vec4 a = ffLightAttenuation[i];
          atten = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-4);
        }
        float ndl = max(dot(n, toLight), 0.0);
        lit += atten * (ffLightAmbient[i].rgb * ffMatAmbient.rgb + ffLightDiffuse[i].rgb * diffuseMat.rgb * ndl);
      }
      color = vec4(clamp(lit, 0.0, 1.0), diffuseMat.a);
    }
    float d = abs(eye.z);
    if (ffFogMode == 3) vFog = clamp((ffFog.y - d) / max(ffFog.y - ffFog.x, 1e-6), 0.0, 1.0);
    else if (ffFogMode == 1) vFog = exp(-ffFog.z * d);
    else if (ffFogMode == 2) vFog = exp(-(ffFog.z * d) * (ffFog.z * d));
  }
  vColor = color;
  vTex0 = PickTex(ffTexIndex[0]);
  vTex1 = PickTex(ffTexIndex[1]);
}
)";

// The first stage whose colour op is 1 ends the loop, so disabling stage 0 also turns off stage 1.
// A stage without a texture reads white, which makes modulate pass its other argument unchanged.
// The margin of 0.5 / 255 is half an 8-bit step, so values that differ only by rounding count as
// equal. Fog changes rgb alone; a pixel fog mode of 0 keeps the vertex factor. Linear fog from 10
// to 110 at depth 60 gives (110 - 60) / 100 = 0.5.
const char* const kFixedFunctionFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTex0;
in vec2 vTex1;
in float vFog;
in float vDepth;
layout(location = 0) out vec4 outColor;

uniform sampler2D ffTexture0;
uniform sampler2D ffTexture1;
uniform bool ffHasTexture[2];
uniform int ffColorOp[2];   // 1 disable, 2 arg1, 3 arg2, 4 modulate, 5 x2, 6 x4, 7 add
uniform int ffColorArg[4];  // stage 0 arg1, arg2, stage 1 arg1, arg2: 0 diffuse, 1 current, 2 texture, 3 factor
uniform int ffAlphaOp[2];
uniform int ffAlphaArg[4];
uniform vec4 ffTextureFactor;
uniform int ffAlphaFunc;    // 1 never .. 8 always
uniform float ffAlphaRef;
uniform bool ffFogEnable;
uniform int ffPixelFogMode;
uniform vec3 ffPixelFog;
uniform vec3 ffFogColor;

vec4 Arg(int which, vec4 current, vec4 tex) {
  if (which == 0) return vColor;
  if (which == 2) return tex;
  if (which == 3) return ffTextureFactor;
  return current;
}

vec4 Combine(int op, vec4 a, vec4 b) {
  if (op == 2) return a;
  if (op == 3) return b;
  if (op == 4) return a * b;
  if (op == 5) return clamp(a * b * 2.0, 0.0, 1.0);
  if (op == 6) return clamp(a * b * 4.0, 0.0, 1.0);
  if (op == 7) return clamp(a + b, 0.0, 1.0);
  return a;
}

bool AlphaPasses(float a) {
  float ref = ffAlphaRef;
  if (ffAlphaFunc == 1) return false;
  if (ffAlphaFunc == 2) return a < ref;
  if (ffAlphaFunc == 3) return abs(a - ref) < 0.5 / 255.0;
  if (ffAlphaFunc == 4) return a <= ref + 0.5 / 255.0;
  if (ffAlphaFunc == 5) return a > ref;
  if (ffAlphaFunc == 6) return abs(a - ref) >= 0.5 / 255.0;
  if (ffAlphaFunc == 7) return a >= ref - 0.5 / 255.0;
  return true;
}

void main() {
  vec4 current = vColor;
  for (int s = 0; s < 2; ++s) {
    if (ffColorOp[s] == 1) break;
    vec4 tex = vec4(1.0);
    if (ffHasTexture[s]) tex = s == 0 ? texture(ffTexture0, vTex0) : texture(ffTexture1, vTex1);
    vec4 c = Combine(ffColorOp[s], Arg(ffColorArg[s * 2], current, tex), Arg(ffColorArg[s * 2 + 1], current, tex));
    float a = current.a;
    if (ffAlphaOp[s] != 1)
      a = Combine(ffAlphaOp[s], Arg(ffAlphaArg[s * 2], current, tex), Arg(ffAlphaArg[s * 2 + 1], current, tex)).a;
    current = vec4(c.rgb, a);
  }
  if (!AlphaPasses(current.a)) discard;
  if (ffFogEnable) {
    float f = vFog;
    float d = abs(vDepth);
    if (ffPixelFogMode == 3) f = clamp((ffPixelFog.y - d) / max(ffPixelFog.y - ffPixelFog.x, 1e-6), 0.0, 1.0);
    else if (ffPixelFogMode == 1) f = exp(-ffPixelFog.z * d);
    else if (ffPixelFogMode == 2) f = exp(-(ffPixelFog.z * d) * (ffPixelFog.z * d));
    current.rgb = mix(ffFogColor, current.rgb, f);
  }
  outColor = current;
}
)";

// The define renames the effect's main to EffectMain so that the epilogue can call it. GLSL wants
// #version ahead of all other code and this text has none, so that line has to come before it.
const char* const kEffectFragmentPrologue = R"(layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outColor1;
layout(location = 2) out vec4 outColor2;
layout(location = 3) out vec4 outColor3;
uniform int ffAlphaFunc;
uniform float ffAlphaRef;
#define main EffectMain
)";

// The leading newline puts #undef on a line of its own even when the effect's source ends without
// one. The #undef must precede the real main, or that would be renamed too. An early return in the
// effect still reaches the test. The test reads the alpha of outColor alone, but discard drops all
// four outputs.
const char* const kEffectFragmentEpilogue = R"(
#undef main
void main() {
  EffectMain();
  float a = outColor.a;
  bool pass = true;
  if (ffAlphaFunc == 1) pass = false;
  else if (ffAlphaFunc == 2) pass = a < ffAlphaRef;
  else if (ffAlphaFunc == 3) pass = abs(a - ffAlphaRef) < 0.5 / 255.0;
  else if (ffAlphaFunc == 4) pass = a <= ffAlphaRef + 0.5 / 255.0;
  else if (ffAlphaFunc == 5) pass = a > ffAlphaRef;
  else if (ffAlphaFunc == 6) pass = abs(a - ffAlphaRef) >= 0.5 / 255.0;
  else if (ffAlphaFunc == 7) pass = a >= ffAlphaRef - 0.5 / 255.0;
  if (!pass) discard;
}
)";

}  // namespace gfx
