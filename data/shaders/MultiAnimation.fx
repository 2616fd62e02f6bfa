# The skinned characters: positions and normals moved by up to four bones of
# the palette "amPalette" (CurNumBones + 1 influences a vertex), lit by the
# scene light and the ambient colour. Skinning30 adds a rim light for near
# characters; the shadow and depth techniques write depth only; the instance
# technique tints each of the five table characters. "g_GangColor" blends a
# gang's colour into a single character's body by its alpha (0: none).

param float4x4 amPalette[55]
param int CurNumBones = 0
param float4x4 g_mModelWorld
param float4x4 g_mworldInverseTranspose
param float4x4 g_mViewProj
param float4 LightPosition1 = 0 1000 0 1
param float4 AmbientColor = 0.25 0.25 0.25 1
param float4 g_InstanceColor = 0 0 0 1
param float4 MaterialDiffuse = 0.62 0.55 0.5 1
param float4 g_GangColor = 0 0 0 0

code skin
<<<
in vec3 inPosition;
in vec3 inBlendWeight;
in vec4 inBlendIndices;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inTangent;
// The position and normal moved by up to four bones of the palette.
void Skin(out vec4 position, out vec3 normal) {
  ivec4 index = ivec4(inBlendIndices.zyxw * 255.0 + 0.5);
  float weights[4] = float[4](inBlendWeight.x, inBlendWeight.y, inBlendWeight.z,
                              1.0 - inBlendWeight.x - inBlendWeight.y - inBlendWeight.z);
  position = vec4(0.0);
  normal = vec3(0.0);
  for (int i = 0; i <= CurNumBones && i < 4; ++i) {
    mat4 bone = amPalette[clamp(index[i], 0, 54)];
    float w = (i == CurNumBones) ? 1.0 - (i > 0 ? weights[0] : 0.0) - (i > 1 ? weights[1] : 0.0)
                                   - (i > 2 ? weights[2] : 0.0)
                                 : weights[i];
    position += w * (bone * vec4(inPosition, 1.0));
    normal += w * mat3(bone) * inNormal;
  }
  position.w = 1.0;
}
>>>

technique Skinning20
  pass P0
    vertex skin
    <<<
    out vec3 worldNormal;
    out vec3 worldPosition;
    out vec2 uv;
    void main() {
      vec4 skinned;
      vec3 normal;
      Skin(skinned, normal);
      vec4 world = g_mModelWorld * skinned;
      worldPosition = world.xyz;
      worldNormal = normalize(mat3(g_mworldInverseTranspose) * normal);
      uv = inTexCoord0;
      gl_Position = g_mViewProj * world;
    }
    >>>
    fragment
    <<<
    in vec3 worldNormal;
    in vec3 worldPosition;
    in vec2 uv;
    void main() {
      vec3 toLight = normalize(LightPosition1.xyz - worldPosition);
      float diffuse = max(dot(normalize(worldNormal), toLight), 0.0);
      outColor = vec4(mix(MaterialDiffuse.rgb, g_GangColor.rgb, g_GangColor.a) * (AmbientColor.rgb + diffuse), 1.0);
    }
    >>>
    state CullMode none
  end
end

technique Skinning30
  pass P0
    vertex skin
    <<<
    out vec3 worldNormal;
    out vec3 worldPosition;
    out vec2 uv;
    void main() {
      vec4 skinned;
      vec3 normal;
      Skin(skinned, normal);
      vec4 world = g_mModelWorld * skinned;
      worldPosition = world.xyz;
      worldNormal = normalize(mat3(g_mworldInverseTranspose) * normal);
      uv = inTexCoord0;
      gl_Position = g_mViewProj * world;
    }
    >>>
    fragment
    <<<
    in vec3 worldNormal;
    in vec3 worldPosition;
    in vec2 uv;
    void main() {
      vec3 toLight = normalize(LightPosition1.xyz - worldPosition);
      float diffuse = max(dot(normalize(worldNormal), toLight), 0.0);
      float rim = pow(1.0 - abs(normalize(worldNormal).y), 4.0) * 0.15;
      outColor = vec4(mix(MaterialDiffuse.rgb, g_GangColor.rgb, g_GangColor.a) * (AmbientColor.rgb + diffuse) + rim, 1.0);
    }
    >>>
    state CullMode none
  end
end

technique Skinning20_Instance
  pass P0
    vertex skin
    <<<
    out vec3 worldNormal;
    out vec3 worldPosition;
    out vec2 uv;
    void main() {
      vec4 skinned;
      vec3 normal;
      Skin(skinned, normal);
      vec4 world = g_mModelWorld * skinned;
      worldPosition = world.xyz;
      worldNormal = normalize(mat3(g_mworldInverseTranspose) * normal);
      uv = inTexCoord0;
      gl_Position = g_mViewProj * world;
    }
    >>>
    fragment
    <<<
    in vec3 worldNormal;
    in vec3 worldPosition;
    in vec2 uv;
    void main() {
      vec3 toLight = normalize(LightPosition1.xyz - worldPosition);
      float diffuse = max(dot(normalize(worldNormal), toLight), 0.0);
      outColor = vec4((MaterialDiffuse.rgb + g_InstanceColor.rgb) * (AmbientColor.rgb + diffuse), 1.0);
    }
    >>>
    state CullMode none
  end
end

technique Skinning20_Shadow
  pass P0
    vertex skin
    <<<
    out vec3 worldNormal;
    out vec3 worldPosition;
    out vec2 uv;
    void main() {
      vec4 skinned;
      vec3 normal;
      Skin(skinned, normal);
      vec4 world = g_mModelWorld * skinned;
      worldPosition = world.xyz;
      worldNormal = normalize(mat3(g_mworldInverseTranspose) * normal);
      uv = inTexCoord0;
      gl_Position = g_mViewProj * world;
    }
    >>>
    fragment
    <<<
    in vec3 worldNormal;
    in vec3 worldPosition;
    in vec2 uv;
    void main() {
      outColor = vec4(gl_FragCoord.z, gl_FragCoord.z, gl_FragCoord.z, 1.0);
    }
    >>>
    state CullMode none
  end
end

technique Skinning20_SSAO
  pass P0
    vertex skin
    <<<
    out vec3 worldNormal;
    out vec3 worldPosition;
    out vec2 uv;
    void main() {
      vec4 skinned;
      vec3 normal;
      Skin(skinned, normal);
      vec4 world = g_mModelWorld * skinned;
      worldPosition = world.xyz;
      worldNormal = normalize(mat3(g_mworldInverseTranspose) * normal);
      uv = inTexCoord0;
      gl_Position = g_mViewProj * world;
    }
    >>>
    fragment
    <<<
    in vec3 worldNormal;
    in vec3 worldPosition;
    in vec2 uv;
    void main() {
      outColor = vec4(gl_FragCoord.z, normalize(worldNormal).xy * 0.5 + 0.5, 1.0);
    }
    >>>
    state CullMode none
  end
end
