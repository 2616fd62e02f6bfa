# The test-asset viewer's effect: normal-mapped directional lighting with
# specular maps for the environment and the objects, an unlit sky dome, and the
# self-shadow passes that write each instance's depth from the light (the
# environment's with its colour map's alpha test). Vertices are 56 bytes:
# position, texture coordinate 0, normal, tangent (w the handedness), texture
# coordinate 1.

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
param float4x4 worldMatrix
param float4x4 worldInverseTransposeMatrix
param float4x4 worldViewProjectionMatrix
param float4x4 viewMatrix
param float4x4 selfShadowViewProjectionMatrix
param float4x4 g_mWorldView
param float4x4 g_mViewToLightProj
param float4 gWorldPos
param float4 gLuminosityColor = 1 1 1 1
param float4 globalAmbient = 0.3 0.3 0.3 1
param float3 cameraPos
param float gLightmapLerp = 1.0
param float4 g_FogColor = 0.6 0.6 0.65 1
param float g_FogMultiplier = 0.00025
param float4 gFogOfWarConstants
param float Shadow_epsilon = 0.002

texture colorMapTexture address=wrap filter=linear mip=linear
texture normalMapTexture address=wrap filter=linear mip=linear
texture specularMapTexture address=wrap filter=linear mip=linear
texture selfShadowMapTexture address=clamp filter=point

code asset
<<<
in vec3 inPosition;
in vec2 inTexCoord0;
in vec3 inNormal;
in vec4 inTangent;
out vec2 uv;
out vec3 worldPos;
out vec3 worldNormal;
out vec3 worldTangent;
out float tangentSide;
out vec4 shadowPos;
void main() {
  vec4 world = worldMatrix * vec4(inPosition, 1.0);
  gl_Position = worldViewProjectionMatrix * vec4(inPosition, 1.0);
  shadowPos = selfShadowViewProjectionMatrix * vec4(inPosition, 1.0);
  worldPos = world.xyz;
  worldNormal = (worldInverseTransposeMatrix * vec4(inNormal, 0.0)).xyz;
  worldTangent = (worldMatrix * vec4(inTangent.xyz, 0.0)).xyz;
  tangentSide = inTangent.w;
  uv = inTexCoord0;
}
>>>

code lit
<<<
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
in vec3 worldTangent;
in float tangentSide;
in vec4 shadowPos;
float Lit() {
  vec3 p = shadowPos.xyz / max(shadowPos.w, 1e-6);
  vec2 st = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
  if (st.x < 0.0 || st.x > 1.0 || st.y < 0.0 || st.y > 1.0) return 1.0;
  return p.z - Shadow_epsilon > texture(selfShadowMapTexture, st).r ? 0.4 : 1.0;
}
vec4 Shade() {
  vec3 n = normalize(worldNormal);
  vec3 t = normalize(worldTangent - n * dot(n, worldTangent));
  vec3 b = cross(n, t) * tangentSide;
  vec3 bump = texture(normalMapTexture, uv).xyz * 2.0 - 1.0;
  vec3 normal = normalize(t * bump.x + b * bump.y + n * bump.z);
  vec3 toLight = normalize(-light.dir);
  vec4 colour = texture(colorMapTexture, uv);
  float diffuse = max(dot(normal, toLight), 0.0) * Lit();
  vec3 toEye = normalize(cameraPos - worldPos);
  float shine = pow(max(dot(normal, normalize(toLight + toEye)), 0.0), max(material.shininess, 1.0));
  vec3 lit = colour.rgb * (globalAmbient.rgb + light.diffuse.rgb * diffuse * material.diffuse.rgb)
           + texture(specularMapTexture, uv).rgb * light.specular.rgb * shine * diffuse;
  float fog = clamp(length(cameraPos - worldPos) * g_FogMultiplier, 0.0, 1.0);
  return vec4(mix(lit * gLuminosityColor.rgb, g_FogColor.rgb, fog), colour.a);
}
>>>

code depth
<<<
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 uv;
out float depth;
void main() {
  vec4 p = selfShadowViewProjectionMatrix * vec4(inPosition, 1.0);
  gl_Position = p;
  depth = p.z / max(p.w, 1e-6);
  uv = inTexCoord0;
}
>>>

technique NormalMappingDirectionalLightingEnv
  pass P0
    vertex asset
    <<<
    >>>
    fragment lit
    <<<
void main() { outColor = Shade(); }
    >>>
    state AlphaBlendEnable false
    state CullMode none
  end
end

technique NormalMappingDirectionalLightingObj
  pass P0
    vertex asset
    <<<
    >>>
    fragment lit
    <<<
void main() { outColor = Shade(); }
    >>>
    state AlphaBlendEnable false
    state CullMode none
  end
end

technique Skydome
  pass P0
    vertex asset
    <<<
    >>>
    fragment
    <<<
in vec2 uv;
void main() { outColor = vec4(texture(colorMapTexture, uv).rgb * gLuminosityColor.rgb, 1.0); }
    >>>
    state AlphaBlendEnable false
    state CullMode none
    state ZWriteEnable false
  end
end

technique SelfShadowMap
  pass P0
    vertex depth
    <<<
    >>>
    fragment
    <<<
in vec2 uv;
in float depth;
void main() { outColor = vec4(depth, depth, depth, 1.0); }
    >>>
    state AlphaBlendEnable false
    state CullMode none
  end
end

technique SelfShadowMapAlpha
  pass P0
    vertex depth
    <<<
    >>>
    fragment
    <<<
in vec2 uv;
in float depth;
void main() {
  if (texture(colorMapTexture, uv).a < 0.5) discard;
  outColor = vec4(depth, depth, depth, 1.0);
}
    >>>
    state AlphaBlendEnable false
    state CullMode none
  end
end
