/*
 * Turns the stamped, variable-length messages into bits and back, with one write and one read
 * function per message. A writer resets the caller's stream, puts the stamp header in front and
 * adds the fields; the result is ready for SendGameMessage. A reader lets OpenStamped check the
 * header and row minimum, then takes the fields in the same order. Nothing in the bits names a
 * field, so order and types must change in both functions together. Counts are tested before their
 * loops, and when a reader returns false its outputs may be partly filled and must be discarded.
 */
#include "net/protocol_streams.h"

#include <cstring>

#include "base/log.h"

using netlib::BitStream;

namespace {

// Reset drops what the stream held, so one stream can serve message after message. The prefix, the
// 32-bit time and the id make 1 + 4 + 1 = 6 bytes, which must equal STAMP_HEADER_SIZE.
void WriteStamp(uint8_t id, uint32_t time, BitStream* out) {
    out->Reset();
    out->Write<uint8_t>(TIMESTAMP_PREFIX);
    out->Write(time);
    out->Write(id);
}

// Checks the message against its row and reads the stamp; `in` is left at
// the first field.
bool OpenStamped(const uint8_t* data, uint32_t length, uint8_t id, BitStream* in, uint32_t* time) {
    // Comes before any look at `data`, because it refuses a null or empty message. It also proves
    // the row's minimum length, on which several readers rely for reads they do not check.
    if (!CheckGameMessage(data, length)) return false;
    if (length < 6 || data[0] != TIMESTAMP_PREFIX) {
        WriteLog("GameProtocol::[Message %u came without its time stamp: dropped]", static_cast<unsigned>(id));
        return false;
    }
    // The check above used the row of the id that was received. If that is not the expected id,
    // the proven minimum belongs to another layout and says nothing about this one.
    if (data[5] != id) {
        WriteLog("GameProtocol::[Message %u read as message %u: dropped]", static_cast<unsigned>(data[5]),
                 static_cast<unsigned>(id));
        return false;
    }
    // Skips the prefix, reads the 32-bit time and skips the id: 8 + 32 + 8 = 48 bits, the 6 header
    // bytes.
    in->IgnoreBits(8);
    in->Read(time);
    in->IgnoreBits(8);
    return true;
}

// Always returns false, so a reader can log and leave in one statement. `id` must have a row,
// since the lookup's result is used without a null test; the callers pass ids from the table.
bool Truncated(uint8_t id) {
    WriteLog("GameProtocol::[Dropped message %u (%s): it ends inside its fields]", static_cast<unsigned>(id),
             FindGameMessage(id)->name);
    return false;
}

// A count read from the wire must fit its table and the bits that are left.
bool CountFits(uint8_t id, int32_t count, int32_t capacity, const BitStream& in, size_t minimumEntryBits) {
    // The negative case must go before the cast below, where -1 would turn into a huge size. The
    // capacity keeps the entry loop inside the caller's array.
    if (count < 0 || count > capacity) {
        WriteLog("GameProtocol::[Dropped message %u (%s): count %d outside 0..%d]", static_cast<unsigned>(id),
                 FindGameMessage(id)->name, count, capacity);
        return false;
    }
    // `minimumEntryBits` is the smallest form of an entry. Where entries have a fixed size,
    // passing this proves that every read of the loop has its bits; where fields are optional, it
    // only rejects hopeless counts early, and each read still needs its own check.
    if (static_cast<size_t>(count) * minimumEntryBits > in.GetNumberOfUnreadBits()) return Truncated(id);
    return true;
}

// The mask bit decides whether the value is marked as changed. The entry minimums in the readers
// count such a field as one bit, the flag without its value.
template <typename T>
void WriteMasked(BitStream* out, unsigned changed, unsigned bit, T value) {
    out->WriteChanged((changed & bit) != 0, value);
}

// Rebuilds the sender's mask one bit at a time, so the mask tells which values really came. It
// only sets bits, therefore the mask must start at zero. A failed read leaves the mask as it was.
template <typename T, typename Mask>
bool ReadMasked(BitStream* in, Mask* changed, unsigned bit, T* value) {
    bool present = false;
    if (!in->ReadChanged(value, &present)) return false;
    if (present) *changed = static_cast<Mask>(*changed | bit);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- 54

void WritePlayerUpdate(const PlayerUpdateMessage& m, BitStream* out) {
    // No slot count is sent, because every slot has a presence bit. With all 64 absent, the
    // message is the 6-byte header, 8 bytes of bits and the trailing byte: 15 bytes, exactly the
    // row's minimum.
    WriteStamp(ID_PLAYER_UPDATE, m.time, out);
    for (const PlayerUpdateSlot& slot : m.slots) {
        out->WriteBit(slot.present != 0);
        if (!slot.present) continue;
        WriteMasked(out, slot.changed, PU_CAMERA_X, slot.camera[0]);
        WriteMasked(out, slot.changed, PU_CAMERA_Y, slot.camera[1]);
        WriteMasked(out, slot.changed, PU_CAMERA_Z, slot.camera[2]);
        WriteMasked(out, slot.changed, PU_VIEW_A, slot.viewA);
        WriteMasked(out, slot.changed, PU_VIEW_B, slot.viewB);
        out->WriteBit(slot.controls != 0);
    }
    out->Write(m.tail);
}

bool ReadPlayerUpdate(const uint8_t* data, uint32_t length, PlayerUpdateMessage* m) {
    BitStream in(data, length, false);
    // Zeroes the masks that ReadMasked adds to, and makes absent slots read as zero. It runs
    // before the checks, so even a refused message wipes what `m` held.
    std::memset(m, 0, sizeof(*m));
    if (!OpenStamped(data, length, ID_PLAYER_UPDATE, &in, &m->time)) return false;
    for (PlayerUpdateSlot& slot : m->slots) {
        bool present = false, controls = false;
        if (!in.ReadBit(&present)) return Truncated(ID_PLAYER_UPDATE);
        slot.present = present;
        if (!present) continue;
        // The chain stops at the first read that fails, and its order must be that of
        // WritePlayerUpdate. The row's minimum covers only absent slots, so these reads have to be
        // checked.
        if (!ReadMasked(&in, &slot.changed, PU_CAMERA_X, &slot.camera[0]) ||
            !ReadMasked(&in, &slot.changed, PU_CAMERA_Y, &slot.camera[1]) ||
            !ReadMasked(&in, &slot.changed, PU_CAMERA_Z, &slot.camera[2]) ||
            !ReadMasked(&in, &slot.changed, PU_VIEW_A, &slot.viewA) ||
            !ReadMasked(&in, &slot.changed, PU_VIEW_B, &slot.viewB) || !in.ReadBit(&controls)) {
            return Truncated(ID_PLAYER_UPDATE);
        }
        slot.controls = controls;
    }
    if (!in.Read(&m->tail)) return Truncated(ID_PLAYER_UPDATE);
    return true;
}

// ---------------------------------------------------------------- 58

void WriteActorInfo(const ActorInfoMessage& m, BitStream* out) {
    WriteStamp(ID_ACTOR_INFO, m.time, out);
    // The limited count is both sent and used for the loop, so the two agree. Entries beyond the
    // maximum are left out without a log line.
    int32_t count = m.count < 0 ? 0 : (m.count > MAX_ACTOR_INFO_ENTRIES ? MAX_ACTOR_INFO_ENTRIES : m.count);
    out->Write(count);
    for (int32_t i = 0; i < count; ++i) {
        const ActorInfoEntry& e = m.entries[i];
        out->Write(e.actor);
        WriteMasked(out, e.changed, AI_KIND, e.kind);
        WriteMasked(out, e.changed, AI_X, e.x);
        WriteMasked(out, e.changed, AI_Y, e.y);
        WriteMasked(out, e.changed, AI_Z, e.z);
        WriteMasked(out, e.changed, AI_SPEED, e.speed);
        WriteMasked(out, e.changed, AI_HEADING, e.heading);
        WriteMasked(out, e.changed, AI_ACTIVITY, e.activity);
        WriteMasked(out, e.changed, AI_ITEM, e.item);
        WriteMasked(out, e.changed, AI_HEALTH, e.health);
        WriteMasked(out, e.changed, AI_STATE, e.state);
        out->WriteBit(e.fired != 0);
    }
}

bool ReadActorInfo(const uint8_t* data, uint32_t length, ActorInfoMessage* m) {
    BitStream in(data, length, false);
    std::memset(m, 0, sizeof(*m));
    if (!OpenStamped(data, length, ID_ACTOR_INFO, &in, &m->time)) return false;
    int32_t count = 0;
    if (!in.Read(&count)) return Truncated(ID_ACTOR_INFO);
    // The smallest entry has a 32-bit actor, ten change flags and the fired bit: 43 bits. A count
    // of 10 thus needs at least 430 unread bits.
    if (!CountFits(ID_ACTOR_INFO, count, MAX_ACTOR_INFO_ENTRIES, in, 32 + 11)) return false;
    for (int32_t i = 0; i < count; ++i) {
        ActorInfoEntry& e = m->entries[i];
        bool fired = false;
        if (!in.Read(&e.actor) || !ReadMasked(&in, &e.changed, AI_KIND, &e.kind) ||
            !ReadMasked(&in, &e.changed, AI_X, &e.x) || !ReadMasked(&in, &e.changed, AI_Y, &e.y) ||
            !ReadMasked(&in, &e.changed, AI_Z, &e.z) || !ReadMasked(&in, &e.changed, AI_SPEED, &e.speed) ||
            !ReadMasked(&in, &e.changed, AI_HEADING, &e.heading) ||
            !ReadMasked(&in, &e.changed, AI_ACTIVITY, &e.activity) || !ReadMasked(&in, &e.changed, AI_ITEM, &e.item) ||
            !ReadMasked(&in, &e.changed, AI_HEALTH, &e.health) || !ReadMasked(&in, &e.changed, AI_STATE, &e.state) ||
            !in.ReadBit(&fired)) {
            return Truncated(ID_ACTOR_INFO);
        }
        e.fired = fired;
    }
    // Set last, so a message that ends inside an entry leaves the count at the zero from the
    // memset.
    m->count = count;
    return true;
}

// ---------------------------------------------------------------- 66

namespace {
// With a capacity of 64, -3 becomes 0 and 70 becomes 64. Writers use it so that they never send a
// count that CountFits would refuse.
int32_t Clamp(int32_t count, int32_t capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }
}  // namespace

void WriteVehicleInfo(const VehicleInfoMessage& m, BitStream* out) {
    WriteStamp(ID_VEHICLE_INFO, m.time, out);
    // The three lists follow each other, each behind its own count and limited on its own. An
    // empty list still sends its count, which is why the row's minimum has three of them.
    int32_t useCount = Clamp(m.useCount, MAX_VEHICLE_INFO_ENTRIES);
    out->Write(useCount);
    for (int32_t i = 0; i < useCount; ++i) {
        out->Write(m.use[i].vehicle);
        out->WriteBit(m.use[i].inUse != 0);
    }
    int32_t wheelCount = Clamp(m.wheelCount, MAX_VEHICLE_INFO_ENTRIES);
    out->Write(wheelCount);
    for (int32_t i = 0; i < wheelCount; ++i) {
        out->Write(m.wheels[i].physicsSlot);
        for (const WheelTransform& wheel : m.wheels[i].wheels) {
            for (float v : wheel.rotation) out->Write(v);
            for (float v : wheel.position) out->Write(v);
        }
    }
    int32_t entryCount = Clamp(m.entryCount, MAX_VEHICLE_INFO_ENTRIES);
    out->Write(entryCount);
    for (int32_t i = 0; i < entryCount; ++i) {
        const VehicleInfoEntry& e = m.entries[i];
        out->Write(e.vehicle);
        WriteMasked(out, e.changed, VI_X, e.position[0]);
        WriteMasked(out, e.changed, VI_Y, e.position[1]);
        WriteMasked(out, e.changed, VI_Z, e.position[2]);
        // Shifting the first rotation bit by k requires the four rotation flags to be consecutive
        // bits of the mask, here and in the reader.
        for (unsigned k = 0; k < 4; ++k) WriteMasked(out, e.changed, VI_ROTATION_0 << k, e.rotation[k]);
        WriteMasked(out, e.changed, VI_DRIVE, e.drive);
        WriteMasked(out, e.changed, VI_TYPE, e.type);
        WriteMasked(out, e.changed, VI_BODY, e.body);
        WriteMasked(out, e.changed, VI_ENGINE, e.engine);
        out->WriteBit(e.flagA != 0);
        out->WriteBit(e.flagB != 0);
    }
}

bool ReadVehicleInfo(const uint8_t* data, uint32_t length, VehicleInfoMessage* m) {
    BitStream in(data, length, false);
    std::memset(m, 0, sizeof(*m));
    if (!OpenStamped(data, length, ID_VEHICLE_INFO, &in, &m->time)) return false;
    int32_t useCount = 0;
    if (!in.Read(&useCount)) return Truncated(ID_VEHICLE_INFO);
    // Each entry is a 32-bit vehicle and one bit for its use, so 33 bits.
    if (!CountFits(ID_VEHICLE_INFO, useCount, MAX_VEHICLE_INFO_ENTRIES, in, 33)) return false;
    for (int32_t i = 0; i < useCount; ++i) {
        bool inUse = false;
        if (!in.Read(&m->use[i].vehicle) || !in.ReadBit(&inUse)) return Truncated(ID_VEHICLE_INFO);
        m->use[i].inUse = inUse;
    }
    m->useCount = useCount;
    int32_t wheelCount = 0;
    if (!in.Read(&wheelCount)) return Truncated(ID_VEHICLE_INFO);
    // An entry is the slot and four wheels of seven floats each: 32 + 4 * 7 * 32 = 928 bits,
    // always the same. Three entries need 2784 bits, and once those are there none of the reads
    // below can run out.
    if (!CountFits(ID_VEHICLE_INFO, wheelCount, MAX_VEHICLE_INFO_ENTRIES, in, 32 + 4 * 7 * 32)) return false;
    for (int32_t i = 0; i < wheelCount; ++i) {
        in.Read(&m->wheels[i].physicsSlot);  // the bits were counted above
        for (WheelTransform& wheel : m->wheels[i].wheels) {
            for (float& v : wheel.rotation) in.Read(&v);
            for (float& v : wheel.position) in.Read(&v);
        }
    }
    m->wheelCount = wheelCount;
    int32_t entryCount = 0;
    if (!in.Read(&entryCount)) return Truncated(ID_VEHICLE_INFO);
    // The 13 bits are eleven change flags (three for position, four for rotation, and drive, type,
    // body and engine) and the two plain flags. A new masked field raises this number by one.
    if (!CountFits(ID_VEHICLE_INFO, entryCount, MAX_VEHICLE_INFO_ENTRIES, in, 32 + 13)) return false;
    for (int32_t i = 0; i < entryCount; ++i) {
        VehicleInfoEntry& e = m->entries[i];
        bool ok = in.Read(&e.vehicle) && ReadMasked(&in, &e.changed, VI_X, &e.position[0]) &&
                  ReadMasked(&in, &e.changed, VI_Y, &e.position[1]) &&
                  ReadMasked(&in, &e.changed, VI_Z, &e.position[2]);
        // `ok` in the loop condition stops reading after the first failure; the chain after the
        // loop is then skipped as well, and the single test below reports it.
        for (unsigned k = 0; ok && k < 4; ++k) ok = ReadMasked(&in, &e.changed, VI_ROTATION_0 << k, &e.rotation[k]);
        bool flagA = false, flagB = false;
        ok = ok && ReadMasked(&in, &e.changed, VI_DRIVE, &e.drive) && ReadMasked(&in, &e.changed, VI_TYPE, &e.type) &&
             ReadMasked(&in, &e.changed, VI_BODY, &e.body) && ReadMasked(&in, &e.changed, VI_ENGINE, &e.engine) &&
             in.ReadBit(&flagA) && in.ReadBit(&flagB);
        if (!ok) return Truncated(ID_VEHICLE_INFO);
        e.flagA = flagA;
        e.flagB = flagB;
    }
    m->entryCount = entryCount;
    return true;
}

// ---------------------------------------------------------------- 73

void WriteStartData(const StartDataMessage& m, BitStream* out) {
    // No counts are sent, so the array sizes are the layout. They must add up to the 30 floats of
    // kStartDataMinimum: 120 bytes behind the header, 126 in all.
    WriteStamp(ID_START_DATA, m.time, out);
    for (const auto& actor : m.actors) {
        for (float v : actor) out->Write(v);
    }
    for (const auto& vehicle : m.vehicles) {
        for (float v : vehicle) out->Write(v);
    }
}

bool ReadStartData(const uint8_t* data, uint32_t length, StartDataMessage* m) {
    BitStream in(data, length, false);
    std::memset(m, 0, sizeof(*m));
    // The row's minimum length covers every field.
    if (!OpenStamped(data, length, ID_START_DATA, &in, &m->time)) return false;
    // These reads go unchecked on the strength of the row's minimum. If either array grows, that
    // minimum must grow too.
    for (auto& actor : m->actors) {
        for (float& v : actor) in.Read(&v);
    }
    for (auto& vehicle : m->vehicles) {
        for (float& v : vehicle) in.Read(&v);
    }
    return true;
}

// ---------------------------------------------------------------- 79

void WriteClientTerritoryData(uint32_t time, int citySize, const uint8_t* owned, BitStream* out) {
    WriteStamp(ID_CLIENT_TERRITORY_DATA, time, out);
    // For a size outside the range, the stream keeps only the 6-byte header.
    if (citySize <= 0 || citySize > MAX_PROTOCOL_CITY_SIZE) return;
    // One bit per tile, so `owned` must hold citySize * citySize values. The city size itself is
    // not sent, and both sides must know the same one. A size of 10 gives 100 bits, 13 bytes after
    // rounding up.
    for (int i = 0; i < citySize * citySize; ++i) out->WriteBit(owned[i] != 0);
}

bool ReadClientTerritoryData(const uint8_t* data, uint32_t length, int citySize, uint32_t* time, uint8_t* owned) {
    BitStream in(data, length, false);
    if (citySize <= 0 || citySize > MAX_PROTOCOL_CITY_SIZE) {
        WriteLog("GameProtocol::[Cannot read territory data for a city of %d tiles]", citySize);
        return false;
    }
    if (!OpenStamped(data, length, ID_CLIENT_TERRITORY_DATA, &in, time)) return false;
    size_t tiles = static_cast<size_t>(citySize) * static_cast<size_t>(citySize);
    // The table cannot know the city size, so this row's minimum is the bare header and the tile
    // bits are tested here. More bits than tiles are accepted, because the last byte is padded:
    // 100 tiles leave 4 spare bits.
    if (in.GetNumberOfUnreadBits() < tiles) return Truncated(ID_CLIENT_TERRITORY_DATA);
    for (size_t i = 0; i < tiles; ++i) {
        bool bit = false;
        in.ReadBit(&bit);
        owned[i] = bit;
    }
    return true;
}

// ---------------------------------------------------------------- 80

void WriteTerritory(uint32_t time, const TerritoryEntry* entries, int32_t count, BitStream* out) {
    WriteStamp(ID_TERRITORY, time, out);
    // Only negative counts are corrected, as there is no fixed maximum here. The reader refuses
    // the whole message when the count exceeds the capacity its caller gives.
    if (count < 0) count = 0;
    out->Write(count);
    for (int32_t i = 0; i < count; ++i) {
        out->Write(entries[i].x);
        out->Write(entries[i].y);
        out->Write(entries[i].gang);
        out->Write(entries[i].kind);
    }
}

bool ReadTerritory(const uint8_t* data, uint32_t length, uint32_t* time, TerritoryEntry* entries, int32_t capacity,
                   int32_t* count) {
    BitStream in(data, length, false);
    *count = 0;
    if (!OpenStamped(data, length, ID_TERRITORY, &in, time)) return false;
    int32_t n = 0;
    if (!in.Read(&n)) return Truncated(ID_TERRITORY);
    // The four fields of an entry take 32 bits together, so this one test covers every read of the
    // loop. `*count` stays 0 when it fails.
    if (!CountFits(ID_TERRITORY, n, capacity, in, 32)) return false;
    for (int32_t i = 0; i < n; ++i) {
        in.Read(&entries[i].x);
        in.Read(&entries[i].y);
        in.Read(&entries[i].gang);
        in.Read(&entries[i].kind);
    }
    *count = n;
    return true;
}

// ---------------------------------------------------------------- 81

void WriteControlInput(const ControlInputMessage& m, BitStream* out) {
    WriteStamp(ID_CLIENT_CONTROL_INPUT, m.time, out);
    out->Write(m.mouseX);
    out->Write(m.mouseY);
    out->Write(m.leftButton);
    out->Write(m.rightButton);
    out->Write(m.camera);
    // The count goes out as a single byte, which is how the reader takes it. The loop then sends
    // exactly that many key and state pairs.
    out->Write(m.keyCount);
    for (int i = 0; i < m.keyCount; ++i) {
        out->Write(m.keys[i].key);
        out->Write(m.keys[i].state);
    }
}

bool ReadControlInput(const uint8_t* data, uint32_t length, ControlInputMessage* m) {
    BitStream in(data, length, false);
    std::memset(m, 0, sizeof(*m));
    if (!OpenStamped(data, length, ID_CLIENT_CONTROL_INPUT, &in, &m->time)) return false;
    in.Read(&m->mouseX);  // the row's minimum length covers the fixed fields
    in.Read(&m->mouseY);
    in.Read(&m->leftButton);
    in.Read(&m->rightButton);
    in.Read(&m->camera);
    uint8_t keyCount = 0;
    in.Read(&keyCount);
    // A byte cannot exceed 255, so only the test for remaining bits can fail here. Each key takes
    // 16 bits: 40 keys need 640. The loop may fill indexes up to 254.
    if (!CountFits(ID_CLIENT_CONTROL_INPUT, keyCount, 255, in, 16)) return false;
    for (int i = 0; i < keyCount; ++i) {
        in.Read(&m->keys[i].key);
        in.Read(&m->keys[i].state);
    }
    m->keyCount = keyCount;
    return true;
}

// ---------------------------------------------------------------- 82

void WriteOrder(const OrderMessage& m, BitStream* out) {
    WriteStamp(ID_CLIENT_ORDER, m.time, out);
    out->Write(m.kind);
    for (float v : m.point) out->Write(v);
    out->Write(m.valueA);
    out->Write(m.valueB);
    out->Write(m.target);
    // Sends the lowest bit first. A selection of 5 goes out as 1, 0, 1 and then zeros.
    for (int i = 0; i < ORDER_SELECTION_BITS; ++i) out->WriteBit((m.selection >> i) & 1u);
}

bool ReadOrder(const uint8_t* data, uint32_t length, OrderMessage* m) {
    BitStream in(data, length, false);
    std::memset(m, 0, sizeof(*m));
    // The row's minimum length covers every field.
    if (!OpenStamped(data, length, ID_CLIENT_ORDER, &in, &m->time)) return false;
    in.Read(&m->kind);
    for (float& v : m->point) in.Read(&v);
    in.Read(&m->valueA);
    in.Read(&m->valueB);
    in.Read(&m->target);
    for (int i = 0; i < ORDER_SELECTION_BITS; ++i) {
        bool bit = false;
        in.ReadBit(&bit);
        // Puts each bit back at the index it was sent from, starting from the zero of the memset:
        // bits 0 and 2 give 1 + 4 = 5.
        if (bit) m->selection |= 1u << i;
    }
    return true;
}

// ---------------------------------------------------------------- 87

void WriteGangStatus(const GangStatusMessage& m, BitStream* out) {
    WriteStamp(ID_GANG_STATUS, m.time, out);
    out->Write(m.money);
    out->Write(m.respect);
    out->Write(m.gangsters);
    out->Write(m.vehicles);
    int32_t count = Clamp(m.count, MAX_GANG_STATUS_ENTRIES);
    out->Write(count);
    for (int32_t i = 0; i < count; ++i) {
        const GangStatusEntry& e = m.entries[i];
        out->Write(e.actor);
        for (float v : e.pathStart) out->Write(v);
        for (float v : e.pathGoal) out->Write(v);
        out->Write(e.order);
        out->Write(e.pathPoint);
    }
}

bool ReadGangStatus(const uint8_t* data, uint32_t length, GangStatusMessage* m) {
    BitStream in(data, length, false);
    std::memset(m, 0, sizeof(*m));
    if (!OpenStamped(data, length, ID_GANG_STATUS, &in, &m->time)) return false;
    in.Read(&m->money);  // the row's minimum length covers the header
    in.Read(&m->respect);
    in.Read(&m->gangsters);
    in.Read(&m->vehicles);
    int32_t count = 0;
    in.Read(&count);
    // An entry always has 33 bytes, so five need 5 * 33 * 8 = 1320 bits. With that proved, the
    // reads in the loop need no checks; a changed field type must change this number too.
    if (!CountFits(ID_GANG_STATUS, count, MAX_GANG_STATUS_ENTRIES, in, 33 * 8)) return false;
    for (int32_t i = 0; i < count; ++i) {
        GangStatusEntry& e = m->entries[i];
        in.Read(&e.actor);
        for (float& v : e.pathStart) in.Read(&v);
        for (float& v : e.pathGoal) in.Read(&v);
        in.Read(&e.order);
        in.Read(&e.pathPoint);
    }
    m->count = count;
    return true;
}
