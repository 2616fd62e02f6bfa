// World snapshots: a world written to a stream with everything in it (shapes,
// bodies, systems and their joints, vehicles, phantoms, and each body's pose,
// speed and sleep), and read back into a new world that steps as the original.
//
// The snapshot is the kit's own checked binary format, little-endian: a reader of
// outside files must refuse a bad one, and Bullet's file loader trusts the
// offsets in its files. A vehicle is made again from its description after its
// chassis is loaded, then given back its driver input, gear, rpm and wheel spin.
// What Bullet keeps only between two steps of one world (its contact cache and
// the solver's warm start) is not saved: the loaded world's first steps may part
// from the original's by the solver's tolerance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "platform/physkit/world.h"

namespace phys {

// The longest snapshot read.
constexpr size_t MAX_SNAPSHOT_BYTES = 256u << 20;

// Writes the world; false (after reporting why) when the stream fails.
bool SaveSnapshot(World* world, std::ostream& out);
// A new world (one reference, the caller's) from the rest of the stream, or null
// after reporting why the snapshot was refused. Bodies, systems and vehicles come
// back in the order the original world steps them.
World* LoadSnapshot(std::istream& in);
World* LoadSnapshot(const uint8_t* data, size_t size);

}  // namespace phys
