# The ground: terrain chunks and roads lit by the sun, shaded by the light map's
# shadows and lights, and fogged; the information pass of the early depth
# pass; and the minimap picture of the whole terrain seen from above.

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

param float4x4 worldMatrix
param float4x4 worldInverseTransposeMatrix
param float4x4 worldViewProjectionMatrix
param float4x4 viewMatrix
param float4x4 gWVP
param Light light
param float4 gProjectedShadowLightingConstants
param float4 gProjectedShadowLightingConstants2
param float4 gShadowFocusPoint = 0 512 0 512
param float4 gShadowFocusPoint2 = -2.5 4096 -2.5 4096
param float gTerrainTextureModifier = 1.0
param float4 gWorldPos
param float4 g_FogColor = 0.6 0.6 0.65 1
param float4 g_SkyboxFogColor = 1 1 1 1
param float g_FogMultiplier = 0.000165

texture colorMapTexture address=wrap filter=linear mip=linear
texture colorMapTexture2 address=wrap filter=linear mip=linear
texture colorMapTexture3 address=wrap filter=linear mip=linear
texture normalMapTexture address=wrap filter=linear mip=linear
texture normalMapTexture2 address=wrap filter=linear mip=linear
texture normalMapTexture3 address=wrap filter=linear mip=linear
texture specularMapTexture address=wrap filter=linear mip=linear
texture specularMapTexture2 address=wrap filter=linear mip=linear
texture specularMapTexture3 address=wrap filter=linear mip=linear
texture ambientApetureLightingTexture address=clamp filter=linear
texture DynamicLightingTexture address=clamp filter=linear
cubetexture cubeMapTexture address=clamp filter=linear
texture terrainHeightmapTexture address=clamp filter=linear
texture grassMapTexture address=wrap filter=linear mip=linear
texture sandMapTexture address=wrap filter=linear mip=linear
texture rockMapTexture address=wrap filter=linear mip=linear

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

technique RenderTerrainMinimap
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    out vec2 vUv;
    void main() {
      gl_Position = gWVP * vec4(inPosition, 1.0);
      vUv = inPosition.xz / 512.0;
    }
    >>>
    fragment
    <<<
    in vec2 vUv;
    void main() {
      float h = texture(terrainHeightmapTexture, vUv).r;
      vec3 grass = texture(grassMapTexture, vUv * 64.0).rgb;
      vec3 sand = texture(sandMapTexture, vUv * 64.0).rgb;
      vec3 rock = texture(rockMapTexture, vUv * 64.0).rgb;
      vec3 c = mix(sand, grass, smoothstep(0.15, 0.25, h));
      c = mix(c, rock, smoothstep(0.6, 0.8, h));
      outColor = vec4(c * (0.6 + 0.4 * texture(ambientApetureLightingTexture, vUv).r), 1.0);
    }
    >>>
    state AlphaBlendEnable false
    state AlphaTestEnable false
    state CullMode none
  end
end
