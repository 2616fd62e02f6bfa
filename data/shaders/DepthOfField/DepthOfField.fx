# Depth of field. "WorldDOF" draws the world's triangles (their colour is the
# finished picture's, so it leaves textures alone) and writes each pixel's blur
# amount into alpha, looked up from (distance, focus) as shares of
# the near-to-far range; "Blur" spreads a picture over a ring of taps
# UvOffsetToUse apart; "ShowDepthOfField" mixes the sharp copy with the three
# blurs by the blur amount. Quads come in clip space with texture v down.

param float4x4 WorldViewProj
param float4x4 WorldView
param float4 MinMaxDist = 1 1000 0.001 0
param float FocusConst = 0.1
param float2 UvOffsetToUse = 0.004 0.004

texture CircleOfConfusion address=clamp filter=linear
texture BlurTex address=clamp filter=linear
texture BackBufferTexture address=clamp filter=linear
texture BlurAmountTex address=clamp filter=point
texture FilteredTex0 address=clamp filter=linear
texture FilteredTex1 address=clamp filter=linear
texture FilteredTex2 address=clamp filter=linear

code quad
<<<
in vec4 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  gl_Position = inPosition;
  uv = inTexCoord0;
}
>>>

technique WorldDOF
  pass P0
    vertex
    <<<
in vec3 inPosition;
out float distanceShare;
void main() {
  gl_Position = WorldViewProj * vec4(inPosition, 1.0);
  float depth = (WorldView * vec4(inPosition, 1.0)).z;
  distanceShare = (depth - MinMaxDist.x) * MinMaxDist.z;
}
    >>>
    fragment
    <<<
in float distanceShare;
void main() {
  float amount = texture(CircleOfConfusion, vec2(clamp(distanceShare, 0.0, 1.0), clamp(FocusConst, 0.0, 1.0))).a;
  outColor = vec4(amount, amount, amount, amount);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable true
    state ZWriteEnable true
  end
end

technique Blur
  pass P0
    vertex quad
    <<<
    >>>
    fragment
    <<<
in vec2 uv;
void main() {
  vec3 sum = texture(BlurTex, uv).rgb * 0.2;
  const vec2 ring[8] = vec2[8](vec2(1, 0), vec2(-1, 0), vec2(0, 1), vec2(0, -1),
                               vec2(0.7, 0.7), vec2(-0.7, 0.7), vec2(0.7, -0.7), vec2(-0.7, -0.7));
  for (int i = 0; i < 8; ++i) sum += texture(BlurTex, uv + ring[i] * UvOffsetToUse * 1.5).rgb * 0.1;
  outColor = vec4(sum, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end

technique ShowDepthOfField
  pass P0
    vertex quad
    <<<
    >>>
    fragment
    <<<
in vec2 uv;
void main() {
  float t = texture(BlurAmountTex, uv).a * 3.0;
  vec3 sharp = texture(BackBufferTexture, uv).rgb;
  vec3 f0 = texture(FilteredTex0, uv).rgb;
  vec3 f1 = texture(FilteredTex1, uv).rgb;
  vec3 f2 = texture(FilteredTex2, uv).rgb;
  vec3 c = t < 1.0 ? mix(sharp, f0, t) : (t < 2.0 ? mix(f0, f1, t - 1.0) : mix(f1, f2, t - 2.0));
  outColor = vec4(c, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
