# Particles drawn as textured, coloured quads that fade by their alpha.

param float4x4 worldViewProjectionMatrix

texture diffuseTexture address=clamp filter=linear mip=linear

technique RenderParticle
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    in vec4 inColor0;
    in vec2 inTexCoord0;
    out vec4 colour;
    out vec2 uv;
    void main() {
      gl_Position = worldViewProjectionMatrix * vec4(inPosition, 1.0);
      colour = inColor0;
      uv = inTexCoord0;
    }
    >>>
    fragment
    <<<
    in vec4 colour;
    in vec2 uv;
    void main() { outColor = texture(diffuseTexture, uv) * colour; }
    >>>
    state AlphaBlendEnable true
    state ZWriteEnable false
    state CullMode none
  end
end
