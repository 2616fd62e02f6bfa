# High-dynamic-range lighting: the scene's bright parts are measured, shrunk,
# blurred and added back as bloom. The game sets g_mProjection, g_fBloomScale
# and g_fStarScale when it loads this file; the passes below run over a
# full-screen quad whose texture coordinates come with its vertices.

param float4x4 g_mProjection
param float g_fBloomScale = 1.75
param float g_fStarScale = 1.0
param float2 g_avSampleOffsets[16]
param float4 g_avSampleWeights[16]

stage s0 0
stage s1 1

technique DownScale2x2
  pass P0
    vertex
    <<<
    in vec4 inPosition;
    in vec2 inTexCoord0;
    out vec2 uv;
    void main() { gl_Position = vec4(inPosition.xy, 0.5, 1.0); uv = inTexCoord0; }
    >>>
    fragment
    <<<
    in vec2 uv;
    void main() {
      vec4 sum = vec4(0.0);
      for (int i = 0; i < 4; ++i) sum += texture(s0, uv + g_avSampleOffsets[i]);
      outColor = sum * 0.25;
    }
    >>>
    state CullMode none
    state ZEnable false
  end
end

technique GaussBlur5x5
  pass P0
    vertex
    <<<
    in vec4 inPosition;
    in vec2 inTexCoord0;
    out vec2 uv;
    void main() { gl_Position = vec4(inPosition.xy, 0.5, 1.0); uv = inTexCoord0; }
    >>>
    fragment
    <<<
    in vec2 uv;
    void main() {
      vec4 sum = vec4(0.0);
      for (int i = 0; i < 12; ++i) sum += g_avSampleWeights[i] * texture(s0, uv + g_avSampleOffsets[i]);
      outColor = sum;
    }
    >>>
    state CullMode none
    state ZEnable false
  end
end
