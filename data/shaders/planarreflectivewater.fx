# The water surface: a scrolling texture tinted by the day's colours. The
# low-quality technique needs no reflection texture.

param float4x4 worldViewProjectionMatrix
param float4 waterColour = 0.2 0.35 0.45 0.75
param float waterTime = 0.0

texture diffuseTexture address=wrap filter=linear mip=linear

technique RenderWaterLow
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    in vec2 inTexCoord0;
    out vec2 uv;
    void main() {
      gl_Position = worldViewProjectionMatrix * vec4(inPosition, 1.0);
      uv = inTexCoord0 + vec2(waterTime * 0.01, waterTime * 0.007);
    }
    >>>
    fragment
    <<<
    in vec2 uv;
    void main() { outColor = texture(diffuseTexture, uv) * waterColour; }
    >>>
    state AlphaBlendEnable true
    state ZWriteEnable false
  end
end
