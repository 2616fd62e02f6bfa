// The volumetric clouds: thirty sets of particles read from the eleven cloud
// files and placed above the city when the terrain is built, and what a cloud
// renderer needs of them (each particle's distance from the eye, the depth
// sort, the particle count by distance). The scene draws its clouds from the
// sky's render groups; nothing draws these yet.
//
// Cloud file "data\clouds\cloud%d.dat", little-endian, nothing after the blocks:
//   int32 N, then N positions (3 floats, relative to the cloud's centre), then N
//   32-bit values (each particle's first field), then N colours (4 floats).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int VOLUMETRIC_CLOUD_COUNT = 30;
constexpr int CLOUD_FILE_COUNT = 11;
constexpr int32_t CLOUD_PARTICLE_LIMIT = 4096;  // a count above this is refused
constexpr float CLOUD_START_RADIUS = 15.0f;
constexpr int32_t CLOUD_MIN_PARTICLES = 32;
// Where the terrain build places them: over -400 .. 399 on x and z, 200 up.
constexpr int32_t CLOUD_HALF_EXTENT = 400;
constexpr float CLOUD_HEIGHT = 200.0f;
#define CLOUD_FILE_PATTERN "data\\clouds\\cloud%d.dat"

struct CloudParticle {
    uint32_t value;  // the file's second block
    float unused[2];
    float position[3];  // in the world
    float sortKey;      // distance from the eye
    float colour[4];
    float weight;  // 1
};
static_assert(sizeof(CloudParticle) == 48, "a cloud particle is twelve 32-bit fields");

struct VolumetricCloud {
    std::vector<CloudParticle> particles;
    int32_t fullCount;  // what GetCloudParticleCount starts from
    float radius;
};

struct VolumetricClouds {
    VolumetricCloud clouds[VOLUMETRIC_CLOUD_COUNT];
    int32_t count;
};
extern VolumetricClouds g_volumetricClouds;

enum CloudSortOrder { CLOUD_NEAREST_FIRST, CLOUD_FARTHEST_FIRST };

// Fills the container with 30 clouds over whole-number spots of x and z in
// -halfExtent .. halfExtent - 1 at `height`, each from a random cloud file; a
// file that is missing or refused leaves its cloud empty.
void CreateVolumetricClouds(VolumetricClouds* container, int32_t halfExtent, float height);
// Reads a random cloud file into `cloud` around the centre.
void LoadCloud(VolumetricCloud* cloud, float x, float y, float z);
// Reads a cloud file's bytes into `cloud` around the centre. A negative or too
// large count, or fewer bytes than the count needs, is refused with a logged
// reason naming `source`, and the cloud is left empty.
bool ParseCloud(const uint8_t* bytes, size_t size, const char* source, VolumetricCloud* cloud, float x, float y,
                float z);

// Each particle's distance from the eye, then the particles sorted nearest first.
void ComputeCloudParticleDistances(VolumetricCloud* cloud, const float eye[3]);
void SortCloudParticles(VolumetricCloud* cloud, CloudSortOrder order);
// The particles to draw at a squared distance: the full count halved past 50,
// 100, 200 and 300 units, never below 32.
int32_t GetCloudParticleCount(const VolumetricCloud& cloud, float squaredDistance);
