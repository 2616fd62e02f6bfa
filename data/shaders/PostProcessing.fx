# The post-processing effect: the glow (bloom) over the back buffer in three
# passes: the bright parts of a small copy of the picture blurred across, then
# down, and the scene with the blurred glow added back. Each pass draws the
# game's screen quad (corners at -1 and 1, texture v up the screen).

param float2 WindowSize = 800 600
param float downsampleScale = 0.25
param float SceneIntensity = 1.1
param float GlowIntensity = 1.3
param float HighlightIntensity = 1.0
param float HighlightThreshold = 0.45
param float BlurWidth = 4.0

texture SceneMap address=clamp filter=linear
texture DownsampleMap address=clamp filter=linear
texture HBlurMap address=clamp filter=linear
texture FinalBlurMap address=clamp filter=linear

code quad
<<<
in vec4 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
void main() {
  gl_Position = inPosition;
  uv = vec2(inTexCoord0.x, 1.0 - inTexCoord0.y);
}
>>>

code blur
<<<
// The bright part of a colour: nothing below the threshold, all of it at full brightness.
vec3 Highlight(vec3 c) {
  float bright = max(max(c.r, c.g), c.b);
  float keep = clamp((bright - HighlightThreshold) / max(1.0 - HighlightThreshold, 0.001), 0.0, 1.0);
  return c * keep * HighlightIntensity;
}
// Nine taps along one axis, spread over BlurWidth texels of the small picture;
// with `highlight` each tap keeps only its bright part.
vec3 Tap(sampler2D source, vec2 at, bool highlight) {
  vec3 c = texture(source, at).rgb;
  return highlight ? Highlight(c) : c;
}
vec3 Blur(sampler2D source, vec2 at, vec2 axis, bool highlight) {
  vec2 texel = axis / max(WindowSize * downsampleScale, vec2(1.0));
  const float weights[5] = float[5](0.227, 0.194, 0.122, 0.054, 0.016);
  vec3 sum = Tap(source, at, highlight) * weights[0];
  for (int i = 1; i < 5; ++i) {
    vec2 offset = texel * (float(i) * BlurWidth / 4.0);
    sum += (Tap(source, at + offset, highlight) + Tap(source, at - offset, highlight)) * weights[i];
  }
  return sum;
}
>>>

technique Bloom
  pass HorizontalBlur
    vertex quad
    <<<
    >>>
    fragment blur
    <<<
in vec2 uv;
void main() { outColor = vec4(Blur(DownsampleMap, uv, vec2(1.0, 0.0), true), 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
  pass VerticalBlur
    vertex quad
    <<<
    >>>
    fragment blur
    <<<
in vec2 uv;
void main() { outColor = vec4(Blur(HBlurMap, uv, vec2(0.0, 1.0), false), 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
  pass Compose
    vertex quad
    <<<
    >>>
    fragment
    <<<
in vec2 uv;
void main() {
  vec3 scene = texture(SceneMap, uv).rgb;
  vec3 glow = texture(FinalBlurMap, uv).rgb;
  outColor = vec4(scene * SceneIntensity + glow * GlowIntensity, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
    state ZEnable false
    state ZWriteEnable false
  end
end
