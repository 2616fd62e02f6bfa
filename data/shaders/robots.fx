# The robot effect: robots, their part models and every other model of the
# robot model table (buildings, bunkers, missiles, flags, rockets, the title
# text), with directional lighting, luminosity, self-shadows and the planar
# shadow. The ground shares it: terrain chunks and roads lit by the sun, shaded
# by the light map's shadows and lights and fogged, and their information pass
# for the early depth pass. So do the instanced soldiers and the ragdolls.
# A model vertex carries its joint index in texture coordinate 1 (-1 for none);
# a soldier vertex carries its copy number 0 .. 31 there instead.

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
param float4 gProjectedShadowLightingConstants
param float4 gProjectedShadowLightingConstants2
param float4 gShadowFocusPoint = 0 512 0 512
param float4 gShadowFocusPoint2 = -2.5 4096 -2.5 4096
param float4 g_SkyboxFogColor = 1 1 1 1
# The copies of one instanced draw: soldiers use the first 32, grass and the near
# environment objects all 64.
param float4 gInstancedPositions[64]

texture colorMapTexture address=wrap filter=linear mip=linear
texture normalMapTexture address=wrap filter=linear mip=linear
texture specularMapTexture address=wrap filter=linear mip=linear
texture detailMapTexture address=wrap filter=linear mip=linear
texture selfShadowMapTexture address=clamp filter=point mip=none
texture colorMapTexture2 address=wrap filter=linear mip=linear
texture colorMapTexture3 address=wrap filter=linear mip=linear
texture normalMapTexture2 address=wrap filter=linear mip=linear
texture normalMapTexture3 address=wrap filter=linear mip=linear
texture specularMapTexture2 address=wrap filter=linear mip=linear
texture specularMapTexture3 address=wrap filter=linear mip=linear
texture ambientApetureLightingTexture address=clamp filter=linear
texture DynamicLightingTexture address=clamp filter=linear
cubetexture cubeMapTexture address=clamp filter=linear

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
vec4 LitShaded(float luminous, float shade) {
  vec4 colour = texture(colorMapTexture, uv);
  // light.dir points towards the sun, as the ground reads it.
  float lambert = max(dot(normalize(normal), normalize(light.dir)), 0.0) * shade;
  vec3 lit = colour.rgb * (globalAmbient.rgb + light.diffuse.rgb * lambert);
  lit += colour.rgb * gLuminosityColor.rgb * luminous * (1.0 - colour.a) * 0.5;
  float fog = clamp(length(worldPos - cameraPos) * g_FogMultiplier, 0.0, 1.0);
  return vec4(mix(lit, g_FogColor.rgb, fog), colour.a);
}
vec4 Lit(float luminous) { return LitShaded(luminous, 1.0); }
// The robot's own shadow map, seen from its light: the view-space point is taken
// into the light's clip space; a point farther from the light than the nearest
// surface stored there lies in the robot's own shadow.
float SelfShadow() {
  vec4 l = selfShadowViewProjectionMatrix * (viewMatrix * vec4(worldPos, 1.0));
  if (l.w <= 0.0) return 1.0;
  vec3 ndc = l.xyz / l.w;
  vec2 st = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
  if (any(lessThan(st, vec2(0.0))) || any(greaterThan(st, vec2(1.0)))) return 1.0;
  float nearest = texture(selfShadowMapTexture, st).r;
  return ndc.z - Shadow_epsilon.x > nearest ? 0.35 : 1.0;
}
// The ten lamps of a bunker interior, each reaching 30 units.
vec3 InteriorLamps() {
  vec3 sum = vec3(0.0);
  for (int k = 0; k < 10; ++k) {
    float d = length(interiorLights[k].xyz - worldPos);
    sum += gLuminosityColor.rgb * clamp(1.0 - d / 30.0, 0.0, 1.0) * interiorLights[k].w;
  }
  return sum;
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
    void main() { outColor = LitShaded(0.0, SelfShadow()); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingSelfShadowAnimated
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = LitShaded(0.0, SelfShadow()); }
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
    void main() { outColor = LitShaded(1.0, SelfShadow()); }
    >>>
    state CullMode ccw
  end
end

technique NormalMappingDirectionalLightingLuminositySelfShadowAnimated
  pass P0
    vertex RobotVertexIn RobotVertexMain
    fragment LitFragmentIn
    <<<
    void main() { outColor = LitShaded(1.0, SelfShadow()); }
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
    void main() {
      vec4 lit = Lit(1.0);
      outColor = vec4(lit.rgb + texture(colorMapTexture, uv).rgb * InteriorLamps(), lit.a);
    }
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

# Gib pieces: scene vertices already placed in the world by the model copy
# (position, normal, colour, three coordinate pairs).
code GibVertexMain
<<<
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec3 normal;
out vec3 worldPos;
void main() {
  worldPos = inPosition;
  normal = inNormal;
  uv = inTexCoord0;
  gl_Position = worldViewProjectionMatrix * vec4(inPosition, 1.0);
}
>>>

technique RenderGibs
  pass P0
    vertex GibVertexMain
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

code ground
<<<
in vec3 inPosition;
in vec2 inTexCoord0;
in vec3 inNormal;
in vec2 inTexCoord1;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vDepth;
void main() {
  vec4 world = worldMatrix * vec4(inPosition, 1.0);
  gl_Position = worldViewProjectionMatrix * vec4(inPosition, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(mat3(worldMatrix) * inNormal);
  vUv = inTexCoord0;
  vDepth = (viewMatrix * world).z;
}
>>>

code lighting
<<<
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in float vDepth;
// The light map: red and blue are lights over the whole world, green the
// shadows near the camera, alpha the shadows of the whole world. Its picture is
// seen from above with world z across and world x down.
vec4 LightMapAt(vec3 p) {
  vec2 near = vec2((p.z - gShadowFocusPoint.z) / gShadowFocusPoint.w, (p.x - gShadowFocusPoint.x) / gShadowFocusPoint.y) + 0.5;
  vec2 world = vec2((p.z - gShadowFocusPoint2.z) / gShadowFocusPoint2.w, (p.x - gShadowFocusPoint2.x) / gShadowFocusPoint2.y) + 0.5;
  vec2 lights = vec2(p.z / 4096.0, p.x / 4096.0) + 0.5;
  float nearShadow = all(greaterThan(near, vec2(0.0))) && all(lessThan(near, vec2(1.0))) ? texture(DynamicLightingTexture, near).g : 1.0;
  float worldShadow = texture(DynamicLightingTexture, world).a;
  vec4 l = texture(DynamicLightingTexture, lights);
  return vec4(l.r, nearShadow, l.b, worldShadow);
}
vec3 Shade(vec3 albedo) {
  vec3 n = normalize(vNormal);
  vec3 toLight = normalize(light.dir);
  vec4 map = LightMapAt(vWorld);
  float shadow = min(map.g, map.a);
  float diffuse = max(dot(n, toLight), 0.0) * shadow;
  vec3 lit = albedo * (light.ambient.rgb + light.diffuse.rgb * diffuse);
  lit += albedo * vec3(map.r * 2.0, map.r * 0.4, map.b * 0.8);
  float haze = 1.0 - exp(-max(vDepth, 0.0) * g_FogMultiplier);
  return mix(lit, g_FogColor.rgb, clamp(haze, 0.0, 1.0));
}
vec3 GroundColour() {
  vec2 uv = vUv * 0.25 * max(gTerrainTextureModifier, 0.05);
  vec3 grass = texture(colorMapTexture, uv).rgb;
  vec3 sand = texture(colorMapTexture2, uv).rgb;
  vec3 rock = texture(colorMapTexture3, uv).rgb;
  float slope = 1.0 - clamp(normalize(vNormal).y, 0.0, 1.0);
  float low = 1.0 - smoothstep(44.0, 52.0, vWorld.y);
  vec3 c = mix(grass, sand, low);
  return mix(c, rock, smoothstep(0.25, 0.6, slope));
}
>>>

technique TerrainNormalMappingDirectionalLighting
  pass P0
    vertex ground
    <<<
    >>>
    fragment lighting
    <<<
    void main() { outColor = vec4(Shade(GroundColour()), 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state ZEnable true
    state ZWriteEnable true
  end
end

technique TerrainNormalMappingDirectionalLightingLow
  pass P0
    vertex ground
    <<<
    >>>
    fragment lighting
    <<<
    void main() { outColor = vec4(Shade(texture(colorMapTexture, vUv * 0.25).rgb), 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state ZEnable true
    state ZWriteEnable true
  end
end

technique TerrainNormalMappingDirectionalLighting_Post
  pass P0
    vertex ground
    <<<
    >>>
    fragment
    <<<
    in vec3 vWorld;
    in vec3 vNormal;
    in vec2 vUv;
    in float vDepth;
    void main() { outColor = vec4(vDepth / 1000.0, 0.0, 0.0, 1.0); }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
  end
end

technique RoadNormalMappingDirectionalLighting
  pass P0
    vertex ground
    <<<
    >>>
    fragment lighting
    <<<
    void main() {
      vec4 road = texture(colorMapTexture, vUv);
      outColor = vec4(Shade(road.rgb), road.a);
    }
    >>>
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable false
    state ZWriteEnable false
  end
end

technique RoadNormalMappingDirectionalLightingLow
  pass P0
    vertex ground
    <<<
    >>>
    fragment lighting
    <<<
    void main() {
      vec4 road = texture(colorMapTexture, vUv);
      outColor = vec4(Shade(road.rgb), road.a);
    }
    >>>
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable false
    state ZWriteEnable false
  end
end

code InstancedVertex
<<<
in vec3 inPosition;
in vec2 inTexCoord0;
in vec3 inNormal;
in vec4 inTangent;
in float inTexCoord1;
out vec2 uv;
out vec3 normal;
out vec3 worldPos;
// A soldier's copy reads its row of the position table: the place, and in w the
// heading in eighths of a turn, which picks one of the eight turns.
void main() {
  vec4 at = gInstancedPositions[clamp(int(inTexCoord1 + 0.5), 0, 31)];
  mat4 turn = worldAnimationMatrices[clamp(int(at.w), 0, 7)];
  vec4 p = turn * vec4(inPosition, 1.0) + vec4(at.xyz, 0.0);
  worldPos = p.xyz;
  normal = normalize(mat3(turn) * inNormal);
  uv = inTexCoord0;
  gl_Position = worldViewProjectionMatrix * p;
}
>>>

technique InstancedHumans
  pass P0
    vertex InstancedVertex
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(Lit(0.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state CullMode none
  end
end

technique InstancedHumansLow
  pass P0
    vertex InstancedVertex
    fragment LitFragmentIn
    <<<
    void main() { outColor = vec4(Lit(0.0).rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state CullMode none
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
