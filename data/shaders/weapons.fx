# The weapon view of the weapons market: the weapons of the weapon table in a
# row on a dark reflecting floor, lit by one light. A shadow map drawn from that
# light shades the weapons and the floor; an occlusion map drawn from straight
# above darkens the floor under each weapon. Mesh vertex: position, normal, one
# texture coordinate.

param float4x4 WorldVP
param float4x4 World
param float4x4 WorldIT
# The mirror image in the floor's plane (identity for the weapons themselves),
# applied after World.
param float4x4 OffsetMatrix
param float4x4 OffsetMatrixIT
# World to the light's clip space (the shadow pass) and to the shadow map's
# texture space (its lookups).
param float4x4 gLVP
param float4x4 gNearShadowMat
# World to the occlusion map's clip space, seen from straight above.
param float4x4 g_AOTransMat
param float4x4 ViewI
param float4 LightPosition1 = 0 100 -60 1
param float4 LightColour1 = 1 1 1 1
param float4 FloorColour = 0.34 0.35 0.38 0.8
# The floor's height and how far above it a weapon still darkens it.
param float2 gOcclusionReach = -27 36

texture DiffTex address=wrap filter=linear mip=linear
texture SpecTex address=wrap filter=linear mip=linear
texture shadowMapTexture address=clamp filter=point mip=none
texture occlusionMapTexture address=clamp filter=linear mip=none

code WeaponVertex
<<<
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 uv;
out vec3 normal;
out vec3 worldPos;
void Place() {
  vec4 w = OffsetMatrix * (World * vec4(inPosition, 1.0));
  worldPos = w.xyz;
  normal = mat3(OffsetMatrixIT) * (mat3(WorldIT) * inNormal);
  uv = inTexCoord0;
}
>>>

code WeaponFragment
<<<
in vec2 uv;
in vec3 normal;
in vec3 worldPos;
// 1 where the light reaches the point, 0.4 in the shadow of a weapon.
float LightReaches() {
  vec4 s = gNearShadowMat * vec4(worldPos, 1.0);
  if (s.w <= 0.0) return 1.0;
  vec3 t = s.xyz / s.w;
  if (any(lessThan(t.xy, vec2(0.0))) || any(greaterThan(t.xy, vec2(1.0)))) return 1.0;
  return t.z - 0.004 > texture(shadowMapTexture, t.xy).r ? 0.4 : 1.0;
}
>>>

technique Weapon_1_Light
  pass P0
    vertex WeaponVertex
    <<<
    void main() { Place(); gl_Position = WorldVP * vec4(inPosition, 1.0); }
    >>>
    fragment WeaponFragment
    <<<
    void main() {
      vec4 colour = texture(DiffTex, uv);
      vec3 n = normalize(normal);
      vec3 toLight = normalize(LightPosition1.xyz - worldPos);
      vec3 eye = ViewI[3].xyz;
      vec3 halfway = normalize(toLight + normalize(eye - worldPos));
      float shade = LightReaches();
      float lambert = max(dot(n, toLight), 0.0) * shade;
      float shine = pow(max(dot(n, halfway), 0.0), 24.0) * texture(SpecTex, uv).r * shade;
      vec3 lit = colour.rgb * LightColour1.rgb * (0.5 + 0.9 * lambert) + LightColour1.rgb * shine * 0.6;
      outColor = vec4(lit, 1.0);
    }
    >>>
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
  end
end

# The depth seen from the light, one float a texel.
technique Weapon_Shadow
  pass P0
    vertex WeaponVertex
    <<<
    out float depth;
    void main() {
      Place();
      gl_Position = gLVP * vec4(worldPos, 1.0);
      depth = gl_Position.z / gl_Position.w;
    }
    >>>
    fragment
    <<<
    in float depth;
    void main() { outColor = vec4(depth, 0.0, 0.0, 1.0); }
    >>>
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
    state CullMode none
  end
end

# Seen from straight above: how strongly each weapon occludes the floor under
# it, 1 on the floor and nothing at the reach's height; the brightest wins.
technique Weapon_SSAO
  pass P0
    vertex WeaponVertex
    <<<
    void main() { Place(); gl_Position = g_AOTransMat * vec4(worldPos, 1.0); }
    >>>
    fragment WeaponFragment
    <<<
    void main() {
      float above = worldPos.y - gOcclusionReach.x;
      outColor = vec4(clamp(1.0 - above / gOcclusionReach.y, 0.0, 1.0), 0.0, 0.0, 1.0);
    }
    >>>
    state ZEnable false
    state ZWriteEnable false
    state AlphaBlendEnable true
    state SrcBlend one
    state DestBlend one
    state BlendOp max
    state CullMode none
  end
end

# The floor over the mirror images: see-through, shaded where the weapons
# block the light and darkened beneath them.
technique WeaponView_Background
  pass P0
    vertex WeaponVertex
    <<<
    void main() { Place(); gl_Position = WorldVP * vec4(inPosition, 1.0); }
    >>>
    fragment WeaponFragment
    <<<
    void main() {
      vec4 a = g_AOTransMat * vec4(worldPos, 1.0);
      vec2 st = vec2(a.x / a.w * 0.5 + 0.5, 0.5 - a.y / a.w * 0.5);
      float occlusion = 0.0;
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
          occlusion += texture(occlusionMapTexture, st + vec2(i, j) * 0.006).r;
      occlusion /= 9.0;
      float light = LightReaches() * (1.0 - 0.7 * occlusion);
      outColor = vec4(FloorColour.rgb * (0.5 + 0.5 * light) * light, FloorColour.a + 0.15 * occlusion);
    }
    >>>
    state ZEnable true
    state ZWriteEnable false
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    # The window's picture keeps its own alpha.
    state ColorWriteEnable 7
    state CullMode none
  end
end
