# The billboards of the terrain's vegetation: one quad per placed object, turned
# about the vertical to face the camera, standing on the ground read from the
# terrain's heightmap picture (512 x 512 texels over the 4096-unit map, the
# height in red, rows along x and columns along z). Vertex: position (the
# billboard corner, in units), texture coordinate (u, v, object x, object z).

param float4x4 gWVP
param float4x4 gInverseViewMatrix
param float gSystemScale = 4096
param float4 gSystemTranslation = 0 0 0 1
param float4 gEyePosition
param float4 g_FogColor
param float4 g_AmbientColor
param float4 MaterialDiffuse = 1 1 1 1
param float4 gFog = 300 650 0.002857 1
# Set by the engine on every pass; these shaders do not read them.
param float gLightmapLerp = 0.5
param float4 gFogOfWarConstants
param float4 Temp

texture ParticleTexture address=clamp filter=linear mip=linear
texture ParticleTerrainTexture address=clamp filter=linear mip=none
# The cleared per-object position offsets: billboards stand where they were placed.
texture ParticlePositionTexture address=clamp filter=point mip=none
texture ParticleVelocityTexture address=clamp filter=point mip=none
texture NoiseTexture address=wrap filter=linear mip=linear

code billboard
<<<
in vec3 inPosition;
in vec4 inTexCoord0;
out vec2 uv;
out float eyeDistance;
void PlaceBillboard() {
  // Texel (row i, column j) holds the ground at x = 8 i - 2052, z = 8 j - 2052;
  // the lookup aims at the texel's centre.
  vec2 ground = (inTexCoord0.wz + vec2(gSystemScale * 0.5 + 8.0)) / gSystemScale;
  float height = textureLod(ParticleTerrainTexture, ground, 0.0).r * 255.0;
  vec3 placed = textureLod(ParticlePositionTexture, inTexCoord0.xy, 0.0).xyz;
  vec3 across = (gInverseViewMatrix * vec4(inPosition.x, 0.0, 0.0, 0.0)).xyz;
  vec3 world = vec3(inTexCoord0.z, height + inPosition.y, inTexCoord0.w) + vec3(across.x, 0.0, across.z) + placed +
               gSystemTranslation.xyz;
  gl_Position = gWVP * vec4(world, 1.0);
  uv = inTexCoord0.xy;
  eyeDistance = length(world - gEyePosition.xyz);
}
>>>

technique RenderParticle
  pass P0
    vertex billboard
    <<<
    void main() { PlaceBillboard(); }
    >>>
    fragment
    <<<
    in vec2 uv;
    in float eyeDistance;
    void main() {
      vec4 texel = texture(ParticleTexture, uv);
      if (texel.a < 0.5) discard;
      vec3 lit = texel.rgb * (MaterialDiffuse.rgb + g_AmbientColor.rgb);
      float fog = clamp((eyeDistance - gFog.x) * gFog.z, 0.0, 1.0);
      outColor = vec4(mix(lit, g_FogColor.rgb, fog), texel.a);
    }
    >>>
    state CullMode none
  end
end

technique RenderParticle_Post
  pass P0
    vertex billboard
    <<<
    void main() { PlaceBillboard(); }
    >>>
    fragment
    <<<
    in vec2 uv;
    in float eyeDistance;
    void main() {
      vec4 texel = texture(ParticleTexture, uv);
      if (texel.a < 0.5) discard;
      outColor = vec4(0.0, 0.0, 0.0, texel.a);
    }
    >>>
    state CullMode none
  end
end

technique RenderParticleShadow
  pass P0
    vertex billboard
    <<<
    void main() { PlaceBillboard(); }
    >>>
    fragment
    <<<
    in vec2 uv;
    in float eyeDistance;
    void main() {
      if (texture(ParticleTexture, uv).a < 0.5) discard;
      float depth = gl_FragCoord.z;
      outColor = vec4(depth, depth * depth, 0.0, 1.0);
    }
    >>>
    state CullMode none
  end
end
