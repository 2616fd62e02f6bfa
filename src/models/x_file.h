// The reader of ".x" files in their text form ("xof 0303txt"): the frame
// hierarchy with its matrices, meshes with normals, texture coordinates,
// materials and skin weights, and the animation sets with their keys.
//
// A file is outside input: every count is checked against the values the file
// really holds, every index against its table, every bone name against the
// frames, and the nesting depth against a limit. A bad file is refused with a
// reason and never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/math.h"

constexpr int X_MAX_NESTING = 64;
constexpr size_t X_MAX_FILE_BYTES = 64u * 1024u * 1024u;
constexpr int X_MAX_FRAMES = 1024;
constexpr int X_MAX_INFLUENCES = 4;

struct XMaterial {
    float diffuse[4];
    float power;
    float specular[3];
    float emissive[3];
    std::string texture;
};

// One bone of a skin: the frame it follows, the vertices it moves with their
// weights, and the matrix from the mesh's space into the bone's.
struct XSkinBone {
    std::string name;
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
    gfx::Matrix offset;
};

struct XMesh {
    std::string name;
    int32_t frame;  // the frame that holds the mesh, -1 at the top of the file
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position; computed when the file has none
    bool normalsRead;
    std::vector<Vec2> uvs;               // one per position, zero when the file has none
    std::vector<uint32_t> indices;       // triangles, faces of more corners split as fans
    std::vector<uint32_t> faceMaterial;  // one per triangle
    std::vector<XMaterial> materials;    // at least one
    std::vector<XSkinBone> bones;        // empty for a mesh without skin information
};

struct XFrame {
    std::string name;  // "<no_name>" for a frame without a name
    gfx::Matrix transform;
    int32_t parent, firstChild, sibling;
};

enum XKeyKind : uint8_t { X_KEY_ROTATION = 0, X_KEY_SCALE = 1, X_KEY_POSITION = 2, X_KEY_MATRIX = 4 };

// The keys of one frame in one animation set, times in ticks.
struct XAnimationTrack {
    std::string frameName;
    std::vector<float> rotationTimes, scaleTimes, positionTimes;
    std::vector<gfx::Quat> rotations;
    std::vector<Vec3> scales, positions;
};

struct XAnimationSet {
    std::string name;
    double ticksPerSecond;
    double periodTicks;  // the last key's time
    std::vector<XAnimationTrack> tracks;
    double PeriodSeconds() const { return ticksPerSecond > 0.0 ? periodTicks / ticksPerSecond : 0.0; }
};

struct XFileData {
    std::vector<XFrame> frames;  // frame 0 is the root, its siblings follow the sibling chain
    std::vector<XMesh> meshes;
    std::vector<XAnimationSet> sets;
    int32_t FindFrame(const char* name) const;
};

// Reads the text of a ".x" file. 0 on success; -1 with *reason (at most
// reasonSize bytes, when given) when the file is refused.
int32_t ParseXFile(const char* text, size_t size, XFileData* out, char* reason, size_t reasonSize);
// The same from a file on disk.
int32_t ReadXFile(const char* path, XFileData* out, char* reason, size_t reasonSize);
