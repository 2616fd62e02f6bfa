# The robot effect: robots, their part models and every other model of the
# robot model table (buildings, bunkers, missiles, flags, rockets, the title
# text), with directional lighting, luminosity, self-shadows and the planar
# shadow; the terrain and road techniques and the ragdoll lighting share it.
# A vertex carries its joint index in texture coordinate 1 (-1 for none).

struct Light
  float3 dir
  float3 pos
  float4 ambient
  float4 diffuse
  float4 specular
  float spotInnerCone
  float spotOuterCone
  float radius
end

struct Material
  float4 ambient
  float4 diffuse
  float4 emissive
  float4 specular
  float shininess
end

param Light light
param Material material
param float3 cameraPos
param float4 globalAmbient = 0.3 0.3 0.3 1
param float gLightmapLerp
param float4 g_FogColor = 0.5 0.5 0.5 1
param float g_FogMultiplier = 0.0005
param float4 gFogOfWarConstants = 2052 2052 0.00024414063 -0.00024414063
param float4x4 worldMatrix
param float4x4 worldInverseTransposeMatrix
param float4x4 worldViewProjectionMatrix
param float4x4 viewMatrix
param float4x4 rotationWorldMatrix
param float4x4 shadowMatrix
param float4x4 worldAnimationMatrices[32]
param float3 gWorldPos
param float gShadowHeightOffsets[32]
param float4 gLuminosityColor = 0 1 0.95 1
param float4 interiorLights[10]
param float2 gTexCoordAnimation
param float gTime
param float gShadowPlaneHeight
param float4x4 selfShadowViewProjectionMatrix
param float4x4 g_mWorldView
param float4x4 g_mViewToLightProj
param float4 Shadow_epsilon = 0.001 0 0 0
param float gTerrainTextureModifier = 1

texture colorMapTexture address=wrap filter=linear mip=linear
texture normalMapTexture address=wrap filter=linear mip=linear
texture specularMapTexture address=wrap filter=linear mip=linear
texture detailMapTexture address=wrap filter=linear mip=linear
texture selfShadowMapTexture address=clamp filter=point mip=none

code RobotVertexIn
<<<
in vec3 inPosition;
in vec2 inTexCoord0;
in vec3 inNormal;
in vec4 inTangent;
in vec2 inTexCoord1;
out vec2 uv;
out vec3 normal;
out vec3 worldPos;
vec4 Placed(vec3 p) {
  int joint = int(inTexCoord1.x + 0.5);
  if (inTexCoord1.x < -0.5) return vec4(p + gWorldPos, 1.0);
  return worldAnimationMatrices[joint] * vec4(p, 1.0);
}
vec3 Turned(vec3 n) {
  if (inTexCoord1.x < -0.5) return n;
  return normalize(mat3(worldAnimationMatrices[int(inTexCoord1.x + 0.5)]) * n);
}
>>>

code RobotVertexMain
<<<
void main() {
  vec4 p = Placed(inPosition);
  worldPos = p.xyz;
  normal = Turned(inNormal);
  uv = inTexCoord0 + gTexCoordAnimation;
  gl_Position = worldViewProjectionMatrix * p;
}
>>>

code ShadowVertexMain
<<<
void main() {
  vec4 p = shadowMatrix * Placed(inPosition);
  worldPos = p.xyz;
  normal = vec3(0.0, 1.0, 0.0);
  uv = inTexCoord0;
  gl_Position = worldViewProjectionMatrix * p;
}
>>>

code LitFragmentIn
<<<
in vec2 uv;
in vec3 normal;
in vec3 worldPos;
vec4 Lit(float luminous) {
  vec4 colour = texture(colorMapTexture, uv);
  float lambert = max(dot(normalize(normal), -normalize(light.dir)), 0.0);
  vec3 lit = colour.rgb * (globalAmbient.rgb + material.diffuse.rgb * lambert);
  lit += colour.rgb * gLuminosityColor.rgb * luminous * (1.0 - colour.a) * 0.5;
  float fog = clamp(length(worldPos - cameraPos) * g_FogMultiplier, 0.0, 1.0);
  return vec4(mix(lit, g_FogColor.rgb, fog), colour.a);
}
>>>

technique NormalMappingDirectionalLighting
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingAnimated
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingSelfShadow
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingSelfShadowAnimated
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingLuminosity
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(1.0); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingLuminosityAnimated
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(1.0); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingLuminositySelfShadow
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(1.0); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingLuminositySelfShadowAnimated
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(1.0); }
    >>>
    state CullMode ccw
  end
end

technique SimpleDirLighting
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
  end
end

technique SimpleDirLighting_Post
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(Lit(0.0).rgb * 0.5, 1.0); }
    >>>
  end
end

technique SimpleDirLightingAnimated_Post
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(Lit(0.0).rgb * 0.5, 1.0); }
    >>>
  end
end

technique BuildingInterior
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(1.0) + vec4(interiorLights[0].xyz * 0.0, 0.0); }
    >>>
  end
end

technique BuildingExterior
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
  end
end

technique AnimatedFlag
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0) * (0.9 + 0.1 * sin(gTime * 0.004 + uv.x * 6.0)); }
    >>>
  end
end

technique SelfShadowMap
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0); }
    >>>
  end
end

technique SelfShadowMapAnimated
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0); }
    >>>
  end
end

technique RenderGibs
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
  end
end

technique HumanRagdollLighting
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
  end
end

technique TerrainNormalMappingDirectionalLighting
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
  end
end

technique TerrainNormalMappingDirectionalLightingLow
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
  end
end

technique TerrainNormalMappingDirectionalLighting_Post
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(Lit(0.0).rgb * 0.5, 1.0); }
    >>>
  end
end

technique RoadNormalMappingDirectionalLighting
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
  end
end

technique RoadNormalMappingDirectionalLightingLow
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = Lit(0.0); }
    >>>
  end
end

technique ShadowMap
  pass P0
    vertex RobotVertexIn ShadowVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(0.0, 0.0, 0.0, 0.5 * texture(colorMapTexture, uv).a + 0.5); }
    >>>
    state AlphaBlendEnable true
    state ZWriteEnable false
  end
end


# Grass and the near environment objects (bushes, trees, rocks), 64 copies in
# one draw: texture coordinate 1 carries the copy's number, which picks its
# place (x, ground height, z, type) from gInstancedPositions.
param float4 gInstancedPositions[64]
texture TerrainTexture address=clamp filter=linear mip=linear

code InstancedVertexIn
<<<
in vec3 inPosition;
in vec2 inTexCoord0;
in vec3 inNormal;
in vec4 inTangent;
in vec2 inTexCoord1;
out vec2 uv;
out vec3 normal;
out vec3 worldPos;
vec4 InstancePlaced() {
  int copy = clamp(int(inTexCoord1.x + 0.5), 0, 63);
  return vec4(inPosition + gInstancedPositions[copy].xyz, 1.0);
}
>>>

code InstancedVertexMain
<<<
void main() {
  vec4 p = InstancePlaced();
  worldPos = p.xyz;
  normal = inNormal;
  uv = inTexCoord0 + gTexCoordAnimation;
  gl_Position = worldViewProjectionMatrix * p;
}
>>>

code InstancedShadowVertexMain
<<<
void main() {
  vec4 p = shadowMatrix * InstancePlaced();
  worldPos = p.xyz;
  normal = vec3(0.0, 1.0, 0.0);
  uv = inTexCoord0;
  gl_Position = worldViewProjectionMatrix * p;
}
>>>

technique InstancedGrass
  pass P0
    vertex InstancedVertexIn InstancedVertexMain
    fragment LitFragmentIn
    <<<
    void main() {
      vec4 lit = Lit(0.0);
      if (lit.a < 0.3) discard;
      vec3 ground = texture(TerrainTexture, worldPos.xz / 4096.0 + 0.5).rgb;
      outColor = vec4(mix(lit.rgb, lit.rgb * ground * 2.0, 0.35), lit.a);
    }
    >>>
    state CullMode none
  end
end

technique InstancedDirLighting
  pass P0
    vertex InstancedVertexIn InstancedVertexMain
    fragment LitFragmentIn
    <<<
    void main() {
      vec4 lit = Lit(0.0);
      if (lit.a < 0.3) discard;
      outColor = lit;
    }
    >>>
    state CullMode none
  end
end

technique InstancedDirLightingLow
  pass P0
    vertex InstancedVertexIn InstancedVertexMain
    fragment LitFragmentIn
    <<<
    void main() {
      vec4 colour = texture(colorMapTexture, uv);
      if (colour.a < 0.3) discard;
      outColor = vec4(colour.rgb * (globalAmbient.rgb + material.diffuse.rgb * 0.6), colour.a);
    }
    >>>
    state CullMode none
  end
end

technique InstancedDirLighting_Post
  pass P0
    vertex InstancedVertexIn InstancedVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(Lit(0.0).rgb * 0.5, 1.0); }
    >>>
    state CullMode none
  end
end

technique InstancedShadowing
  pass P0
    vertex InstancedVertexIn InstancedShadowVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(0.0, 0.0, 0.0, 0.5 * texture(colorMapTexture, uv).a + 0.5); }
    >>>
    state AlphaBlendEnable true
    state ZWriteEnable false
  end
end
