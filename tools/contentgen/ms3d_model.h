// An in-memory MilkShape 3D model as the writer lays it out: every record with
// every field the file stores, including those the game's readers skip, and the
// sections that follow the joints in version 4 files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct Ms3dVertex {
    uint8_t flags = 0;
    float position[3] = {0, 0, 0};
    int8_t boneIndex = -1;
    uint8_t referenceCount = 0;
    // Version 4 vertex extra: three more bones and three weights in percent;
    // the fourth weight is what is left of 100.
    int8_t extraBones[3] = {-1, -1, -1};
    uint8_t weights[3] = {0, 0, 0};
    uint32_t extra = 0;
};

struct Ms3dTriangle {
    uint16_t flags = 0;
    uint16_t vertexIndices[3] = {0, 0, 0};
    float normals[3][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    float s[3] = {0, 0, 0};
    float t[3] = {0, 0, 0};
    uint8_t smoothingGroup = 1;
    uint8_t groupIndex = 0;
};

struct Ms3dGroup {
    uint8_t flags = 0;
    std::string name;  // at most 32 bytes are stored
    std::vector<uint16_t> triangleIndices;
    int8_t materialIndex = -1;
    std::string comment;
};

struct Ms3dMaterial {
    std::string name;
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    float shininess = 0;
    float transparency = 1;
    uint8_t mode = 0;
    std::string texture;   // at most 128 bytes
    std::string alphaMap;  // at most 128 bytes
    std::string comment;
};

// Key time in seconds, as the file stores it.
struct Ms3dKeyframe {
    float time = 0;
    float value[3] = {0, 0, 0};
};

struct Ms3dJoint {
    uint8_t flags = 8;
    std::string name;
    std::string parentName;  // empty for a root
    float rotation[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    std::vector<Ms3dKeyframe> rotationKeys;
    std::vector<Ms3dKeyframe> positionKeys;
    std::string comment;
    float colour[3] = {1, 1, 0};
};

struct Ms3dModel {
    int32_t version = 4;
    std::vector<Ms3dVertex> vertices;
    std::vector<Ms3dTriangle> triangles;
    std::vector<Ms3dGroup> groups;
    std::vector<Ms3dMaterial> materials;
    float framesPerSecond = 24;
    float currentTime = 0;
    int32_t totalFrames = 30;
    std::vector<Ms3dJoint> joints;
    // Version 4 tail, written only for version 4 and when writeTail is set.
    bool writeTail = true;
    std::string comment;
    int32_t vertexExtraVersion = 2;  // 1 or 2
    float jointSize = 1;
    int32_t transparencyMode = 0;
    float alphaRef = 0.5f;
};

inline Ms3dKeyframe MakeKeyframe(float seconds, float a, float b, float c) {
    Ms3dKeyframe k;
    k.time = seconds;
    k.value[0] = a;
    k.value[1] = b;
    k.value[2] = c;
    return k;
}

inline Ms3dJoint MakeJoint(const std::string& name, const std::string& parent, float x, float y, float z) {
    Ms3dJoint j;
    j.name = name;
    j.parentName = parent;
    j.position[0] = x;
    j.position[1] = y;
    j.position[2] = z;
    return j;
}

// Record sizes of the format.
constexpr size_t kMs3dHeaderSize = 14;
constexpr size_t kMs3dVertexSize = 15;
constexpr size_t kMs3dTriangleSize = 70;
constexpr size_t kMs3dMaterialSize = 361;
constexpr size_t kMs3dJointFixedSize = 93;
constexpr size_t kMs3dKeyframeSize = 16;

}  // namespace content
