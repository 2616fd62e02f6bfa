# The scene effect: the sky, sun, backdrops, decals, particles and water of the
# scene, the light map's lights and blob shadows, and the high-dynamic-range
# chain (luminance, adaptation, bright pass, blur, bloom, star lines, the final
# composition). Full-screen passes take their quad in target pixels; the game
# sets gTargetSize to the target's size before each of them.

param float4x4 g_mProjection
param float4x4 g_mObjectToView
param float4x4 gWVP
param float4x4 gLVP
param float4x4 gNearShadowMat
param float4x4 gFarShadowMat
param float2 gTargetSize = 1 1
param float g_fBloomScale = 1.75
param float g_fStarScale = 1.0
param float2 g_avSampleOffsets[16]
param float4 g_avSampleWeights[16]
param float g_fElapsedTime = 0.0
param float g_fMiddleGray = 0.5
param bool g_bEnableToneMap = 1
param bool g_bEnableBlueShift = 0
param bool g_bEnableBloomStar = 1
param bool g_bEnableTexture = 1
param float4 g_avLightPositionView
param float4 g_avLightIntensity = 40 40 40 1
param float gSoftShadowBiasNear
param float gSoftShadowBiasFar
param float gHardShadowBiasNear
param float gHardShadowBiasFar
param float gTexelSizeNear
param float gTexelSizeFar
param float gTime
param float gScanlineIntensity
param float gDOFCutoffValue
param float2 g_LightScreenSpace
param float g_Crepuscular_Exposure
param float4 g_FogColor = 0.6 0.6 0.65 1
param float4 g_SkyboxFogColor = 1 1 1 1
param float g_FogMultiplier = 0.000165
param float g_DaySkyFade = 1.0
param float4 gFog = 300 650 0.002857 1
param float gWindowLuminanceBrightness
param float4 g_vEmissive
param float g_AlphaClip
param float g_SkydomePower = 2.0
param float4 g_SunColor = 1 1 1 1
param float4 g_AmbientColor = 0.5 0.5 0.5 1
param float g_fPhongExponent = 28
param float g_fPhongCoefficient = 3.25
param float g_fDiffuseCoefficient = 1
param float gAdditiveMultValue = 2.5
param float gReflectionAmount = 3.85
param float4 gEyePosition
param float gSkyTextureXPosition
param float4 gFogOfWarConstants
param float gLightmapLerp = 1.0
param float g_fWaterHeight = 45.0
param float4 gShadowFocusPoint

stage s0 0
stage s1 1
stage s2 2
stage s3 3
stage s4 4
stage s5 5
stage s6 6
stage s7 7
texture diffuseTexture address=wrap filter=linear mip=linear
texture decalMapTexture address=clamp filter=linear mip=linear
texture SkyColorTexture address=clamp filter=linear
texture DynamicLightingTexture address=clamp filter=linear
texture reflectionMap address=clamp filter=linear mip=linear
texture normalTexture address=wrap filter=linear mip=linear
texture seaFoamTexture address=wrap filter=linear mip=linear
texture FOWTexture address=clamp filter=linear
cubetexture cubeMapTexture address=clamp filter=linear
texture terrainHeightmapTexture address=clamp filter=linear
texture grassMapTexture address=wrap filter=linear mip=linear
texture sandMapTexture address=wrap filter=linear mip=linear
texture rockMapTexture address=wrap filter=linear mip=linear
texture ambientApetureLightingTexture address=clamp filter=linear
texture causticTexture address=wrap filter=linear mip=linear
texture shadowMapTexture address=clamp filter=point
texture shadowMapTexturefar address=clamp filter=point

code quad
<<<
in vec4 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  vec2 size = max(gTargetSize, vec2(1.0));
  gl_Position = vec4((inPosition.x + 0.5) / size.x * 2.0 - 1.0, 1.0 - (inPosition.y + 0.5) / size.y * 2.0, 0.5, 1.0);
  uv = inTexCoord0;
}
>>>

code scene
<<<
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec4 vColour;
out vec2 vUv;
out float vDepth;
void main() {
  vec4 view = g_mObjectToView * vec4(inPosition, 1.0);
  gl_Position = g_mProjection * view;
  vColour = inColor0;
  vUv = inTexCoord0;
  vDepth = view.z;
}
>>>

code fog
<<<
vec3 ApplyFog(vec3 colour, float depth) {
  float f = clamp((depth - gFog.x) * gFog.z, 0.0, 1.0);
  float haze = 1.0 - exp(-max(depth, 0.0) * g_FogMultiplier);
  return mix(colour, g_FogColor.rgb, max(f, haze));
}
float Luminance(vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
>>>
technique DownScale4x4
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 16; ++i) sum += texture(s0, uv + g_avSampleOffsets[i]);
  outColor = vec4((sum / 16.0).rgb, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique DownScale2x2
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 4; ++i) sum += texture(s0, uv + g_avSampleOffsets[i]);
  outColor = vec4((sum * 0.25).rgb, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique SampleAvgLum
  pass P0
    vertex quad
    <<<

    >>>
    fragment fog
    <<<
in vec2 uv;
void main() {
  float sum = 0.0;
  for (int i = 0; i < 9; ++i) sum += log(Luminance(texture(s0, uv + g_avSampleOffsets[i]).rgb) + 0.0001);
  float v = sum / 9.0;
  outColor = vec4(v, v, v, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique ResampleAvgLum
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() {
  float sum = 0.0;
  for (int i = 0; i < 16; ++i) sum += texture(s0, uv + g_avSampleOffsets[i]).r;
  float v = sum / 16.0;
  outColor = vec4(v, v, v, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique ResampleAvgLumExp
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() {
  float sum = 0.0;
  for (int i = 0; i < 16; ++i) sum += texture(s0, uv + g_avSampleOffsets[i]).r;
  float v = exp(sum / 16.0);
  outColor = vec4(v, v, v, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique CalculateAdaptedLum
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() {
  float adapted = texture(s0, vec2(0.5)).r;
  float current = texture(s1, vec2(0.5)).r;
  float v = adapted + (current - adapted) * (1.0 - exp(-g_fElapsedTime * 1.5));
  outColor = vec4(v, v, v, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
code exposure
<<<
// The scale that brings the adapted luminance to the key value, kept within
// reasonable bounds while the eye adapts.
float Exposure(float adapted) { return clamp(g_fMiddleGray / max(adapted, 0.001), 0.25, 1.5); }
// Reinhard's curve with a white point: what reaches it shows as white.
vec3 ToneMap(vec3 c) { const float white = 1.5; return c * (vec3(1.0) + c / (white * white)) / (vec3(1.0) + c); }
>>>
technique BrightPassFilter
  pass P0
    vertex quad
    <<<

    >>>
    fragment exposure
    <<<
in vec2 uv;
void main() {
  vec3 c = texture(s0, uv).rgb * Exposure(texture(s1, vec2(0.5)).r);
  c = max(c - vec3(1.5), vec3(0.0));
  outColor = vec4(c / (vec3(2.0) + c), 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique GaussBlur5x5
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 13; ++i) sum += g_avSampleWeights[i] * texture(s0, uv + g_avSampleOffsets[i]);
  outColor = vec4(sum.rgb, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique Bloom
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 15; ++i) sum += g_avSampleWeights[i] * texture(s0, uv + g_avSampleOffsets[i]);
  outColor = vec4(sum.rgb, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique Star
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 8; ++i) sum += g_avSampleWeights[i] * texture(s0, uv + g_avSampleOffsets[i]);
  outColor = vec4(sum.rgb, 1.0);
}
    >>>
    state AlphaBlendEnable true
    state SrcBlend one
    state DestBlend one
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique MergeTextures_1
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() { outColor = vec4(((texture(s0, uv)) / 1.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique MergeTextures_2
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() { outColor = vec4(((texture(s0, uv) + texture(s1, uv)) / 2.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique MergeTextures_3
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() { outColor = vec4(((texture(s0, uv) + texture(s1, uv) + texture(s2, uv)) / 3.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique MergeTextures_4
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() { outColor = vec4(((texture(s0, uv) + texture(s1, uv) + texture(s2, uv) + texture(s3, uv)) / 4.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique MergeTextures_5
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() { outColor = vec4(((texture(s0, uv) + texture(s1, uv) + texture(s2, uv) + texture(s3, uv) + texture(s4, uv)) / 5.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique MergeTextures_6
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() { outColor = vec4(((texture(s0, uv) + texture(s1, uv) + texture(s2, uv) + texture(s3, uv) + texture(s4, uv) + texture(s5, uv)) / 6.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique MergeTextures_7
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() { outColor = vec4(((texture(s0, uv) + texture(s1, uv) + texture(s2, uv) + texture(s3, uv) + texture(s4, uv) + texture(s5, uv) + texture(s6, uv)) / 7.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique MergeTextures_8
  pass P0
    vertex quad
    <<<

    >>>
    fragment 
    <<<
in vec2 uv;
void main() { outColor = vec4(((texture(s0, uv) + texture(s1, uv) + texture(s2, uv) + texture(s3, uv) + texture(s4, uv) + texture(s5, uv) + texture(s6, uv) + texture(s7, uv)) / 8.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique FinalScenePassBloom
  pass P0
    vertex quad
    <<<

    >>>
    fragment exposure
    <<<
in vec2 uv;
void main() {
  vec3 scene = texture(s0, uv).rgb;
  vec3 bloom = texture(s1, uv).rgb;
  vec3 star = texture(s2, uv).rgb;
  float adapted = texture(s3, vec2(0.5)).r;
  // Light shafts: the scaled scene smeared towards the sun's place on screen.
  vec2 light = vec2(g_LightScreenSpace.x * 0.5 + 0.5, g_LightScreenSpace.y * 0.5 + 0.5);
  vec2 stride = (uv - light) / 8.0;
  vec3 shafts = vec3(0.0);
  vec2 at = uv;
  for (int i = 0; i < 8; ++i) { at -= stride; shafts += texture(s5, at).rgb * (1.0 - float(i) / 8.0); }
  scene += shafts * g_Crepuscular_Exposure * 0.25;
  vec3 c = scene;
  if (g_bEnableToneMap) {
    c *= Exposure(adapted);
    c = ToneMap(c);
  }
  c += bloom * g_fBloomScale * 0.25;
  if (g_bEnableBloomStar) c += star * g_fStarScale;
  float line = 1.0 - gScanlineIntensity * 0.5 * (0.5 + 0.5 * sin(uv.y * gTargetSize.y * 3.14159));
  outColor = vec4(clamp(c * line, 0.0, 1.0), 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique RenderSkydome
  pass P0
    vertex scene
    <<<

    >>>
    fragment 
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() {
  vec4 t = texture(diffuseTexture, vUv) * vColour;
  float power = g_SkydomePower > 1.0 ? 1.25 : 1.0;
  outColor = vec4(t.rgb * power * g_vEmissive.rgb * g_SkyboxFogColor.rgb, t.a);
}
    >>>
    state AlphaTestEnable false
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state CullMode none
  end
end
technique RenderSkydome_Post
  pass P0
    vertex scene
    <<<

    >>>
    fragment 
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
  end
end
technique RenderNightSkydome
  pass P0
    vertex scene
    <<<

    >>>
    fragment 
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() {
  vec4 t = texture(diffuseTexture, vUv) * vColour;
  outColor = vec4(t.rgb * g_vEmissive.rgb * (1.0 - g_DaySkyFade), 1.0 - g_DaySkyFade);
}
    >>>
    state AlphaTestEnable false
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state CullMode none
  end
end
technique RenderNightSkydome_Post
  pass P0
    vertex scene
    <<<

    >>>
    fragment 
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
  end
end
technique RenderSun
  pass P0
    vertex 
    <<<
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 vUv;
void main() {
  gl_Position = g_mProjection * (g_mObjectToView * vec4(inPosition, 1.0));
  vUv = inTexCoord0;
}
    >>>
    fragment 
    <<<
in vec2 vUv;
void main() {
  vec3 base = g_bEnableTexture ? texture(diffuseTexture, vUv).rgb : vec3(1.0);
  outColor = vec4(base * g_SunColor.rgb * max(g_vEmissive.rgb, vec3(0.0)) * 0.1, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
  end
end
technique RenderBackgroundClouds
  pass P0
    vertex scene
    <<<

    >>>
    fragment 
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() {
  vec4 t = texture(diffuseTexture, vUv) * vColour;
  outColor = vec4(t.rgb * g_vEmissive.rgb, t.a * 0.6);
}
    >>>
    state AlphaTestEnable false
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state CullMode none
    state ZWriteEnable false
  end
end
technique RenderBackgroundClouds_Post
  pass P0
    vertex scene
    <<<

    >>>
    fragment 
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZWriteEnable false
  end
end
technique RenderBackgroundScene
  pass P0
    vertex scene
    <<<

    >>>
    fragment fog
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() {
  vec4 t = texture(diffuseTexture, vUv) * vColour;
  vec3 lit = t.rgb * (g_AmbientColor.rgb + vec3(0.35));
  outColor = vec4(mix(lit, g_FogColor.rgb, 0.45), 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
  end
end
technique RenderBackgroundScene_Post
  pass P0
    vertex scene
    <<<

    >>>
    fragment 
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
  end
end
technique RenderDecals
  pass P0
    vertex scene
    <<<

    >>>
    fragment fog
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() {
  vec4 t = texture(decalMapTexture, vUv) * vColour;
  outColor = vec4(ApplyFog(t.rgb * g_AmbientColor.rgb, vDepth), t.a);
}
    >>>
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state ZWriteEnable false
  end
end
technique RenderParticle
  pass P0
    vertex scene
    <<<

    >>>
    fragment 
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() {
  vec4 t = texture(diffuseTexture, vUv) * vColour;
  outColor = vec4(t.rgb * gAdditiveMultValue, t.a);
}
    >>>
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend one
    state ZWriteEnable false
    state CullMode none
  end
end
technique Render2DLight
  pass P0
    vertex 
    <<<
in vec3 inPosition;
in vec2 inTexCoord0;
in vec2 inTexCoord1;
out vec2 vUv;
out vec3 vLight;
void main() {
  gl_Position = gWVP * vec4(inPosition.x, 0.0, inPosition.z, 1.0);
  vUv = inTexCoord0;
  vLight = vec3(inPosition.y, inTexCoord1);
}
    >>>
    fragment 
    <<<
in vec2 vUv;
in vec3 vLight;
void main() {
  float t = texture(diffuseTexture, vUv).r;
  outColor = vec4(vLight * t, t);
}
    >>>
    state AlphaBlendEnable true
    state SrcBlend one
    state DestBlend one
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
technique Render2DShadow
  pass P0
    vertex 
    <<<
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 vUv;
void main() {
  gl_Position = gWVP * vec4(inPosition, 1.0);
  vUv = inTexCoord0;
}
    >>>
    fragment 
    <<<
in vec2 vUv;
void main() {
  float t = texture(diffuseTexture, vUv).r;
  outColor = vec4(0.0, 0.0, 0.0, t);
}
    >>>
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
# The group pass: render groups with no pass of their own (skid marks, ruins,
# the rain sheet), textured, coloured per vertex, lit by the ambient colour and
# fogged; the night form is darker.
technique RenderScene
  pass P0
    vertex scene
    <<<

    >>>
    fragment fog
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() {
  vec4 t = texture(diffuseTexture, vUv) * vColour;
  outColor = vec4(ApplyFog(t.rgb * (g_AmbientColor.rgb + vec3(0.5)), vDepth), t.a);
}
    >>>
    state AlphaTestEnable false
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state ZWriteEnable false
    state CullMode none
  end
end
technique RenderSceneNight
  pass P0
    vertex scene
    <<<

    >>>
    fragment fog
    <<<
in vec4 vColour;
in vec2 vUv;
in float vDepth;
void main() {
  vec4 t = texture(diffuseTexture, vUv) * vColour;
  outColor = vec4(ApplyFog(t.rgb * (g_AmbientColor.rgb * 0.6 + vec3(0.15)), vDepth), t.a);
}
    >>>
    state AlphaTestEnable false
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state ZWriteEnable false
    state CullMode none
  end
end
technique RenderWater
  pass P0
    vertex 
    <<<
in vec3 inPosition;
in vec2 inTexCoord0;
out vec3 vWorld;
out vec4 vClip;
out float vDepth;
void main() {
  vec4 view = g_mObjectToView * vec4(inPosition, 1.0);
  gl_Position = g_mProjection * view;
  vClip = gl_Position;
  vWorld = inPosition;
  vDepth = view.z;
}
    >>>
    fragment fog
    <<<
in vec3 vWorld;
in vec4 vClip;
in float vDepth;
void main() {
  vec2 ripple = texture(normalTexture, vWorld.xz * 0.02 + vec2(gTime * 0.01, gTime * 0.007)).rg * 2.0 - 1.0;
  vec2 screen = vec2(vClip.x / vClip.w * 0.5 + 0.5, 0.5 - vClip.y / vClip.w * 0.5);
  vec3 reflection = texture(reflectionMap, screen + ripple * 0.02).rgb;
  vec3 water = vec3(0.08, 0.18, 0.22) * (g_AmbientColor.rgb + vec3(0.3));
  float foam = texture(seaFoamTexture, vWorld.xz * 0.05).r * 0.1;
  // The sunlight focused by the waves: the caustic frame, bent by the bump map.
  float caustic = texture(causticTexture, vWorld.xz * 0.03 + ripple * 0.04).r * 0.35 * g_DaySkyFade;
  // In the shadow of the near (else the far) shadow map: the light's depth
  // there is nearer than this point's.
  vec4 nearPos = gNearShadowMat * vec4(vWorld, 1.0);
  vec4 farPos = gFarShadowMat * vec4(vWorld, 1.0);
  float shade = 1.0;
  if (all(greaterThan(nearPos.xy, vec2(0.0))) && all(lessThan(nearPos.xy, vec2(1.0)))) {
    if (texture(shadowMapTexture, nearPos.xy).r + gHardShadowBiasNear < nearPos.z) shade = 0.6;
  } else if (all(greaterThan(farPos.xy, vec2(0.0))) && all(lessThan(farPos.xy, vec2(1.0)))) {
    if (texture(shadowMapTexturefar, farPos.xy).r + gHardShadowBiasFar < farPos.z) shade = 0.6;
  }
  vec3 c = (mix(water, reflection, 0.55) + vec3(foam + caustic)) * shade;
  outColor = vec4(ApplyFog(c, vDepth), 0.8);
}
    >>>
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable false
    state ZWriteEnable false
  end
end
technique RenderWaterLow
  pass P0
    vertex 
    <<<
in vec3 inPosition;
in vec2 inTexCoord0;
out vec3 vWorld;
out vec4 vClip;
out float vDepth;
void main() {
  vec4 view = g_mObjectToView * vec4(inPosition, 1.0);
  gl_Position = g_mProjection * view;
  vClip = gl_Position;
  vWorld = inPosition;
  vDepth = view.z;
}
    >>>
    fragment fog
    <<<
in vec3 vWorld;
in vec4 vClip;
in float vDepth;
void main() {
  vec3 water = vec3(0.1, 0.22, 0.28) * (g_AmbientColor.rgb + vec3(0.4));
  outColor = vec4(ApplyFog(water, vDepth), 0.75);
}
    >>>
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable false
    state ZWriteEnable false
  end
end
technique GenerateStaticShadowMap
  pass P0
    vertex 
    <<<
in vec3 inPosition;
void main() { gl_Position = gLVP * vec4(inPosition, 1.0); }
    >>>
    fragment 
    <<<
void main() { outColor = vec4(gl_FragCoord.z); }
    >>>
  end
end

# The minimap picture of the whole terrain seen from above: the colour maps
# blended by height, darkened by the ambient occlusion.
technique RenderTerrainMinimap
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    out vec2 vUv;
    void main() {
      gl_Position = gWVP * vec4(inPosition, 1.0);
      vUv = inPosition.xz / 512.0;
    }
    >>>
    fragment
    <<<
    in vec2 vUv;
    void main() {
      float h = texture(terrainHeightmapTexture, vUv).r;
      vec3 grass = texture(grassMapTexture, vUv * 64.0).rgb;
      vec3 sand = texture(sandMapTexture, vUv * 64.0).rgb;
      vec3 rock = texture(rockMapTexture, vUv * 64.0).rgb;
      vec3 c = mix(sand, grass, smoothstep(0.15, 0.25, h));
      c = mix(c, rock, smoothstep(0.6, 0.8, h));
      outColor = vec4(c * (0.6 + 0.4 * texture(ambientApetureLightingTexture, vUv).r), 1.0);
    }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
  end
end
