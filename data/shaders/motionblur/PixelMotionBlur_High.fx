# Per-pixel motion blur. "WorldWithVelocityTwoPasses" lays the world's depth,
# then writes each front-most pixel's screen movement since the last frame
# (this frame's and the last frame's view-projection, in texture units, capped
# at VelocityCapSq); "PostProcessMotionBlur" draws the screen quad (pixel
# corners) and averages the scene copy along the larger of this frame's and
# the last frame's velocity, scaled by PixelBlurConst. TAPS is the quality.

param float4x4 mWorld
param float4x4 mWorldLast
param float4x4 mWorldViewProjection
param float4x4 mWorldViewProjectionLast
param float4 MaterialAmbientColor = 0.35 0.35 0.35 0
param float4 MaterialDiffuseColor = 1 1 1 1
param float3 CameraPos
param float RenderTargetWidth = 800
param float RenderTargetHeight = 600
param float VelocityCapSq = 0.01
param float ConvertToNonHomogeneous = 0.5
param float PixelBlurConst = 1

texture MeshTexture address=wrap filter=linear
texture RenderTargetTexture address=clamp filter=linear
texture CurFrameVelocityTexture address=clamp filter=point
texture LastFrameVelocityTexture address=clamp filter=point

code world
<<<
in vec3 inPosition;
in vec2 inTexCoord0;
out vec4 now;
out vec4 before;
void main() {
  vec4 world = mWorld * vec4(inPosition, 1.0);
  now = mWorldViewProjection * world;
  before = mWorldViewProjectionLast * (mWorldLast * vec4(inPosition, 1.0));
  gl_Position = now;
}
>>>

technique WorldWithVelocityTwoPasses
  pass Depth
    vertex world
    <<<
    >>>
    fragment
    <<<
void main() { outColor = vec4(0.0); }
    >>>
    state ColorWriteEnable 0
    state ZEnable true
    state ZWriteEnable true
    state CullMode none
    state AlphaBlendEnable false
  end
  pass Velocity
    vertex world
    <<<
    >>>
    fragment
    <<<
in vec4 now;
in vec4 before;
void main() {
  vec2 moved = (now.xy / now.w - before.xy / before.w) * ConvertToNonHomogeneous;
  moved.y = -moved.y;  // texture v runs down the screen
  float lengthSq = dot(moved, moved);
  if (lengthSq > VelocityCapSq) moved *= sqrt(VelocityCapSq / lengthSq);
  outColor = vec4(moved, 0.0, 1.0);
}
    >>>
    state ColorWriteEnable 15
    state ZEnable true
    state ZWriteEnable false
    state ZFunc lessequal
    state CullMode none
    state AlphaBlendEnable false
  end
end

technique PostProcessMotionBlur
  pass P0
    vertex
    <<<
in vec4 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  vec2 pixel = inPosition.xy + 0.5;
  gl_Position = vec4(pixel.x / RenderTargetWidth * 2.0 - 1.0, 1.0 - pixel.y / RenderTargetHeight * 2.0, 0.5, 1.0);
  uv = inTexCoord0;
}
    >>>
    fragment
    <<<
in vec2 uv;
const int TAPS = 12;
void main() {
  vec2 now = texture(CurFrameVelocityTexture, uv).rg;
  vec2 before = texture(LastFrameVelocityTexture, uv).rg;
  vec2 moved = (dot(now, now) >= dot(before, before) ? now : before) * PixelBlurConst;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < TAPS; ++i) sum += texture(RenderTargetTexture, uv - moved * (float(i) / float(TAPS - 1))).rgb;
  outColor = vec4(sum / float(TAPS), 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
