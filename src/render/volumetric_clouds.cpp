/*
 * Scatters particle clouds over an area from files picked at random, and answers what a cloud
 * renderer asks about them. Building runs from CreateVolumetricClouds through LoadCloud, which
 * reads a file's bytes, to ParseCloud, which checks them and fills the cloud. Spots and file
 * numbers come from one generator in a fixed order, x, z, then file, so changing that order
 * changes the layout. For drawing, the distances must be computed before a sort means anything,
 * because SortCloudParticles compares only the stored keys.
 */
#include "render/volumetric_clouds.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/loading_progress.h"
#include "base/log.h"
#include "base/random_seed.h"
#include "platform/os/paths.h"

VolumetricClouds g_volumetricClouds{};

namespace {

constexpr size_t CLOUD_HEADER_BYTES = 4;
constexpr size_t CLOUD_BYTES_PER_PARTICLE = 12 + 4 + 16;
// Squared limits, to be compared with a squared distance without a root: 2500 is 50 units, 90000
// is 300.
constexpr float CLOUD_HALVING_DISTANCES[] = {2500.0f, 10000.0f, 40000.0f, 90000.0f};

// Copying through memcpy puts no alignment demand on the bytes. The bounds are the caller's duty:
// ParseCloud checks the size before each read.
template <typename T>
T ReadAt(const uint8_t* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The radius starts at its minimum here, and ParseCloud only ever raises it.
void EmptyCloud(VolumetricCloud* cloud) {
    cloud->particles.clear();
    cloud->fullCount = 0;
    cloud->radius = CLOUD_START_RADIUS;
}

}  // namespace

bool ParseCloud(const uint8_t* bytes, size_t size, const char* source, VolumetricCloud* cloud, float x, float y,
                float z) {
    // Emptied before any check, so each refusal below leaves no particles of an earlier load.
    EmptyCloud(cloud);
    if (size < CLOUD_HEADER_BYTES) {
        WriteLog("CGameEngine::[Cloud file '%s' refused: %zu bytes hold no particle count]", source, size);
        return false;
    }
    const int32_t count = ReadAt<int32_t>(bytes, 0);
    // This has to come before the conversion to size_t, where a negative count would turn into a
    // huge one.
    if (count < 0 || count > CLOUD_PARTICLE_LIMIT) {
        WriteLog("CGameEngine::[Cloud file '%s' refused: particle count %d is not within 0 .. %d]", source, count,
                 CLOUD_PARTICLE_LIMIT);
        return false;
    }
    const size_t n = size_t(count);
    // 100 particles need 4 + 100 * 32 = 3204 bytes. A longer file passes and its tail is ignored.
    if (size < CLOUD_HEADER_BYTES + n * CLOUD_BYTES_PER_PARTICLE) {
        WriteLog("CGameEngine::[Cloud file '%s' refused: %zu bytes are fewer than %d particles need]", source, size,
                 count);
        return false;
    }
    cloud->particles.resize(n);
    // The blocks lie one after another: with 100 particles the values start at 4 + 1200 = 1204 and
    // the colours at 1204 + 400 = 1604.
    const size_t values = CLOUD_HEADER_BYTES + n * 12, colours = values + n * 4;
    for (size_t i = 0; i < n; ++i) {
        CloudParticle& p = cloud->particles[i];
        const float local[3] = {ReadAt<float>(bytes, 4 + i * 12), ReadAt<float>(bytes, 8 + i * 12),
                                ReadAt<float>(bytes, 12 + i * 12)};
        // Measured before the centre is added, so the radius is relative to the cloud and not to
        // the world's origin.
        const float reach = std::sqrt(local[0] * local[0] + local[1] * local[1] + local[2] * local[2]);
        if (reach > cloud->radius) cloud->radius = reach;
        p.position[0] = local[0] + x;
        p.position[1] = local[1] + y;
        p.position[2] = local[2] + z;
        p.value = ReadAt<uint32_t>(bytes, values + i * 4);
        for (int k = 0; k < 4; ++k) p.colour[k] = ReadAt<float>(bytes, colours + i * 16 + size_t(k) * 4);
        p.weight = 1.0f;
    }
    cloud->fullCount = count;
    return true;
}

// The clouds' own generator (xorshift32), started afresh for every build of the
// terrain: the clouds only change the picture, and drawing their spots from a
// generator of their own leaves the world's and the other effects' sequences as
// they would be without clouds.
namespace {

constexpr uint32_t CLOUD_RANDOM_START = 0x6C078965u;
uint32_t CloudRandomState = CLOUD_RANDOM_START;

int32_t CloudRandom() { return XorshiftRandom(&CloudRandomState); }

}  // namespace

// The file number is drawn before the file is opened, so a missing file uses up one number too and
// the later clouds keep their places.
void LoadCloud(VolumetricCloud* cloud, float x, float y, float z) {
    EmptyCloud(cloud);
    char path[64];
    std::snprintf(path, sizeof path, CLOUD_FILE_PATTERN, CloudRandom() % CLOUD_FILE_COUNT);
    FILE* file = os::OpenFile(path, "rb");
    if (!file) return;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got = 0;
    const size_t most = CLOUD_HEADER_BYTES + size_t(CLOUD_PARTICLE_LIMIT) * CLOUD_BYTES_PER_PARTICLE;
    // Reading stops once more than the largest valid file, 4 + 4096 * 32 = 131076 bytes, has been
    // gathered, which bounds the memory a huge file can take.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= most)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    ParseCloud(bytes.data(), bytes.size(), path, cloud, x, y, z);
}

void CreateVolumetricClouds(VolumetricClouds* container, int32_t halfExtent, float height) {
    ShowLoadingProgress("Creating Volumetric Clouds...");
    // An extent of 400 gives a span of 800; zero or less gives 1, so the remainder below never
    // divides by zero.
    const int32_t span = halfExtent > 0 ? 2 * halfExtent : 1;
    container->count = 0;
    CloudRandomState = CLOUD_RANDOM_START;
    for (VolumetricCloud& cloud : container->clouds) {
        const float x = float(CloudRandom() % span - halfExtent);
        const float z = float(CloudRandom() % span - halfExtent);
        LoadCloud(&cloud, x, height, z);
        // Counts empty clouds too, so it ends at the size of the array however many files were
        // read.
        ++container->count;
    }
    ConsolePrint(&g_engineCore.m_console, "Generated %d Volumetric Clouds!", container->count);
}

// The keys hold for this eye position only and must be computed again when it moves.
void ComputeCloudParticleDistances(VolumetricCloud* cloud, const float eye[3]) {
    for (CloudParticle& p : cloud->particles) {
        const float dx = p.position[0] - eye[0], dy = p.position[1] - eye[1], dz = p.position[2] - eye[2];
        p.sortKey = FastSqrt(dx * dx + dy * dy + dz * dz);
    }
    SortCloudParticles(cloud, CLOUD_NEAREST_FIRST);
}

// Sweeps exchange pairs until one sweep finds nothing to swap. The comparisons must stay strict:
// if equal keys were swapped, the loop would never end. The work grows with the square of the
// particle count.
void SortCloudParticles(VolumetricCloud* cloud, CloudSortOrder order) {
    std::vector<CloudParticle>& list = cloud->particles;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i < list.size(); ++i) {
            for (size_t j = i + 1; j < list.size(); ++j) {
                const bool outOfOrder = order == CLOUD_NEAREST_FIRST ? list[i].sortKey > list[j].sortKey
                                                                     : list[i].sortKey < list[j].sortKey;
                if (!outOfOrder) continue;
                std::swap(list[i], list[j]);
                swapped = true;
            }
        }
    }
}

// With 1000 particles, a squared distance of 12000 passes two limits and gives 250. The floor
// applies to small and empty clouds as well, so a caller must also keep within the particles
// really held.
int32_t GetCloudParticleCount(const VolumetricCloud& cloud, float squaredDistance) {
    int32_t count = cloud.fullCount;
    for (float limit : CLOUD_HALVING_DISTANCES)
        if (squaredDistance > limit) count /= 2;
    return count < CLOUD_MIN_PARTICLES ? CLOUD_MIN_PARTICLES : count;
}
