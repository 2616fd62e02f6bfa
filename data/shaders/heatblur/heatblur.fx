# The heat haze: each quad round a heat source draws the scene copy again,
# its texture coordinates pushed by a scrolling distortion texture and faded
# out towards the quad's edge by the mask. Quads come in clip space; the first
# coordinate pair is the screen position (0 .. 1), the second runs across the quad.

param float4x4 gWVP
param float gDistortionTextureScrollX
param float gDistortionTextureScrollY
param float gDistortionScale = 0.05

texture gSceneCopyTexture address=clamp filter=linear
texture gDistortionTexture address=wrap filter=linear
texture gMaskTexture address=clamp filter=linear

technique HeatBlur_Tech
  pass P0
    vertex
    <<<
in vec3 inPosition;
in vec2 inTexCoord0;
in vec2 inTexCoord1;
out vec2 screenUv;
out vec2 quadUv;
void main() {
  gl_Position = gWVP * vec4(inPosition, 1.0);
  screenUv = inTexCoord0;
  quadUv = inTexCoord1;
}
    >>>
    fragment
    <<<
in vec2 screenUv;
in vec2 quadUv;
void main() {
  vec2 scroll = vec2(gDistortionTextureScrollX, gDistortionTextureScrollY);
  vec2 push = (texture(gDistortionTexture, quadUv + scroll).rg * 2.0 - 1.0) * gDistortionScale;
  float fade = texture(gMaskTexture, quadUv).r;
  outColor = vec4(texture(gSceneCopyTexture, clamp(screenUv + push * fade, 0.0, 1.0)).rgb, fade);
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
