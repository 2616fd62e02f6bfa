// The bit-stream game messages: what the writers put on the wire, that the
// readers give it back, and that cut or lying messages are dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol_streams.h"

using netlib::BitStream;

namespace {

// Copies the bytes out of the stream, so they outlive the local BitStream of each sample builder.
// A last byte that is only partly filled counts as a whole one: the player update below has 298
// bits and yields 38 bytes.
std::vector<uint8_t> Take(const BitStream& stream) {
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Filled samples of each message, written out.
std::vector<uint8_t> SamplePlayerUpdate() {
    auto m = std::make_unique<PlayerUpdateMessage>();
    // Clearing the message leaves the slots not set below with present at 0; the round-trip test
    // relies on that for slot 5.
    std::memset(m.get(), 0, sizeof(*m));
    m->time = 1000;
    // The second value is the mask of fields that go on the wire. The fields outside the mask are
    // 0 here, so the sample holds nothing the stream would drop.
    m->slots[0] = {1, PU_CAMERA_X | PU_VIEW_B, {1.5f, 0, 0}, 0, -2.0f, 1};
    m->slots[6] = {1, PU_CAMERA_Y | PU_CAMERA_Z | PU_VIEW_A, {0, 3.0f, 4.0f}, 0xDEADBEEF, 0, 0};
    // The last slot, present but with an empty mask. It tests the end of the presence bits and the
    // difference between "present, nothing changed" and "absent".
    m->slots[63] = {1, 0, {0, 0, 0}, 0, 0, 1};
    m->tail = 0x5A;
    BitStream out;
    WritePlayerUpdate(*m, &out);
    return Take(out);
}

std::vector<uint8_t> SampleActorInfo() {
    auto m = std::make_unique<ActorInfoMessage>();
    std::memset(m.get(), 0, sizeof(*m));
    m->time = 77;
    m->count = 2;
    // The initializer goes by position, so a reordered struct would put these numbers in other
    // fields. The health of -5 is there to show that the sign survives the trip.
    m->entries[0] = {1, AI_X | AI_Z | AI_HEALTH | AI_STATE, 0, 10.f, 0, -20.f, 0, 0, 0, 0, -5, 3, 1};
    m->entries[1] = {120, AI_KIND | AI_HEADING | AI_ITEM, 2, 0, 0, 0, 0, 1.25f, 0, 9, 0, 0, 0};
    BitStream out;
    WriteActorInfo(*m, &out);
    return Take(out);
}

std::vector<uint8_t> SampleVehicleInfo() {
    auto m = std::make_unique<VehicleInfoMessage>();
    std::memset(m.get(), 0, sizeof(*m));
    m->time = 5;
    m->useCount = 2;
    m->use[0] = {0, 1};
    m->use[1] = {4, 0};
    m->wheelCount = 1;
    m->wheels[0].physicsSlot = 3;
    // The first position value is the wheel's index, so wheels that are swapped or read twice show
    // up after the read: wheel 3 must come back with 3.0.
    for (int w = 0; w < 4; ++w) m->wheels[0].wheels[w] = {{0, 0, 0, 1}, {float(w), 1, 2}};
    m->entryCount = 1;
    // Shifting VI_ROTATION_0 left by 3 picks the fourth rotation component, the only one that is
    // not 0. The mask lists x, that component and the engine; flagA is set without a flag of its
    // own.
    m->entries[0] = {2, VI_X | (VI_ROTATION_0 << 3) | VI_ENGINE, {8, 0, 0}, {0, 0, 0, 1}, 0, 0, 0, 10, 1, 0};
    BitStream out;
    WriteVehicleInfo(*m, &out);
    return Take(out);
}

std::vector<uint8_t> SampleStartData() {
    StartDataMessage m{};
    m.time = 9;
    m.actors[4][2] = 3.25f;
    m.vehicles[0][0] = -1.0f;
    BitStream out;
    WriteStartData(m, &out);
    return Take(out);
}

std::vector<uint8_t> SampleTerritory() {
    // Three entries, the last with x at 255. The fourth value of an entry is its kind, which the
    // round-trip test reads back as 4 from the first one.
    const TerritoryEntry entries[3] = {{1, 2, 3, 4}, {5, 6, 0, 1}, {255, 0, 6, 0}};
    BitStream out;
    WriteTerritory(44, entries, 3, &out);
    return Take(out);
}

std::vector<uint8_t> SampleControlInput() {
    ControlInputMessage m{};
    m.time = 3;
    m.mouseX = 1;
    m.mouseY = -1;
    m.leftButton = 0x80;
    m.camera = 90;
    m.keyCount = 2;
    m.keys[0] = {0x11, 0x80};
    m.keys[1] = {0x1F, 0};
    BitStream out;
    WriteControlInput(m, &out);
    return Take(out);
}

std::vector<uint8_t> SampleOrder() {
    OrderMessage m{};
    m.time = 12;
    m.kind = 2;
    m.point[0] = 100;
    m.point[2] = -50;
    m.valueA = 3;
    m.valueB = -4;
    m.target = -1;
    // Bits 0, 4 and 24 lie far apart, so a selection that is shifted or cut to fewer bits would
    // not come back equal.
    m.selection = (1u << 0) | (1u << 4) | (1u << 24);
    BitStream out;
    WriteOrder(m, &out);
    return Take(out);
}

std::vector<uint8_t> SampleGangStatus() {
    auto m = std::make_unique<GangStatusMessage>();
    std::memset(m.get(), 0, sizeof(*m));
    m->time = 8;
    m->money = 25000;
    m->respect = 12;
    m->gangsters = 4;
    m->vehicles = 1;
    m->count = 2;
    // The two triples are different numbers, so a reader that mixed them up would not return 6 as
    // the last value of pathGoal.
    m->entries[0] = {0, {1, 2, 3}, {4, 5, 6}, 1, 7};
    m->entries[1] = {3, {0, 0, 0}, {9, 9, 9}, 0, 0};
    BitStream out;
    WriteGangStatus(*m, &out);
    return Take(out);
}

std::vector<uint8_t> SampleTerritoryData() {
    std::vector<uint8_t> owned(16 * 16, 0);
    // Tiles are numbered along a side of 16: index 17 is one row and one column in, and 255 is the
    // last tile. The mix of set and clear tiles shows whether each bit lands at its own index.
    owned[0] = owned[17] = owned[255] = 1;
    BitStream out;
    WriteClientTerritoryData(6, 16, owned.data(), &out);
    return Take(out);
}

// Reads `bytes` with the message's reader into a fresh output.
using Reader = std::function<bool(const std::vector<uint8_t>&, uint32_t length)>;

// Pairs a whole encoded message with a call to its reader, so one loop can treat messages with
// different output types alike. The length is passed apart from the bytes, as the readers take it.
struct StreamCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Reader read;
};

// Each reader makes its own output on every call, so nothing read from one cut is left over for
// the next. Their results are thrown away here; the field values are checked in the round-trip
// tests.
std::vector<StreamCase> AllCases() {
    return {
        {"player update", SamplePlayerUpdate(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             auto m = std::make_unique<PlayerUpdateMessage>();
             return ReadPlayerUpdate(b.data(), n, m.get());
         }},
        {"actor info", SampleActorInfo(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             auto m = std::make_unique<ActorInfoMessage>();
             return ReadActorInfo(b.data(), n, m.get());
         }},
        {"vehicle info", SampleVehicleInfo(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             auto m = std::make_unique<VehicleInfoMessage>();
             return ReadVehicleInfo(b.data(), n, m.get());
         }},
        {"start data", SampleStartData(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             StartDataMessage m;
             return ReadStartData(b.data(), n, &m);
         }},
        {"territory", SampleTerritory(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             // Room for 8 entries where the sample holds 3, so a refusal in the cut test comes
             // from the missing bytes and not from the table size.
             TerritoryEntry e[8];
             uint32_t t;
             int32_t c;
             return ReadTerritory(b.data(), n, &t, e, 8, &c);
         }},
        {"control input", SampleControlInput(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             auto m = std::make_unique<ControlInputMessage>();
             return ReadControlInput(b.data(), n, m.get());
         }},
        {"order", SampleOrder(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             OrderMessage m;
             return ReadOrder(b.data(), n, &m);
         }},
        {"gang status", SampleGangStatus(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             auto m = std::make_unique<GangStatusMessage>();
             return ReadGangStatus(b.data(), n, m.get());
         }},
        {"territory data", SampleTerritoryData(),
         [](const std::vector<uint8_t>& b, uint32_t n) {
             // 256 bytes, one for each tile of the 16 by 16 map whose side is passed to the
             // reader; the two must change together.
             uint8_t owned[256];
             uint32_t t;
             return ReadClientTerritoryData(b.data(), n, 16, &t, owned);
         }},
    };
}

}  // namespace

// Tries each message at every length from 0 to one byte short. Since the writer's byte count
// rounds up, the last byte still carries at least one bit of the message: in the player update 37
// bytes hold 296 of its 298 bits, so even the longest cut loses something.
TEST(ProtocolStreams, EveryCutOfEveryMessageIsDroppedAndTheWholeOneIsRead) {
    // The readers print a line when they drop a message. Capturing it keeps the many refusals out
    // of the test output and lets one of them be checked at the end.
    testing::internal::CaptureStdout();
    for (const StreamCase& c : AllCases()) {
        // An assertion that stops the test, because the next line indexes the first byte.
        ASSERT_GE(c.bytes.size(), STAMP_HEADER_SIZE) << c.name;
        EXPECT_EQ(c.bytes[0], TIMESTAMP_PREFIX) << c.name;
        EXPECT_TRUE(c.read(c.bytes, static_cast<uint32_t>(c.bytes.size()))) << c.name;
        // At length 0 the vector is empty and its data pointer may be null, so the reader has to
        // go by the length before it touches the bytes.
        for (size_t length = 0; length < c.bytes.size(); ++length) {
            // A copy of exactly `length` bytes, so a read past it is caught by the sanitizer.
            std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + length);
            cut.shrink_to_fit();
            EXPECT_FALSE(c.read(cut, static_cast<uint32_t>(length))) << c.name << " cut to " << length;
        }
    }
    std::string log = testing::internal::GetCapturedStdout();
    // Shows that some cuts got past the header and were refused while the fields were being read,
    // not just for being too short to hold a header.
    EXPECT_NE(log.find("it ends inside its fields"), std::string::npos);
}

// Writes three messages whose entries carry a mask of changed fields, reads them back and checks
// the masks along with the values. The mask has to survive too, since it is what tells a field
// that was sent as 0 from one that was not sent.
TEST(ProtocolStreams, ChangedBitFieldsRoundTrip) {
    std::vector<uint8_t> bytes = SamplePlayerUpdate();
    auto update = std::make_unique<PlayerUpdateMessage>();
    ASSERT_TRUE(ReadPlayerUpdate(bytes.data(), static_cast<uint32_t>(bytes.size()), update.get()));
    EXPECT_EQ(update->time, 1000u);
    EXPECT_EQ(update->slots[0].changed, PU_CAMERA_X | PU_VIEW_B);
    EXPECT_EQ(update->slots[0].camera[0], 1.5f);
    EXPECT_EQ(update->slots[0].viewB, -2.0f);
    EXPECT_EQ(update->slots[0].controls, 1);
    EXPECT_EQ(update->slots[6].viewA, 0xDEADBEEFu);
    EXPECT_EQ(update->slots[6].camera[2], 4.0f);
    EXPECT_FALSE(update->slots[5].present);
    EXPECT_TRUE(update->slots[63].present);
    EXPECT_EQ(update->slots[63].changed, 0);
    EXPECT_EQ(update->tail, 0x5A);
    // 48 stamp bits, 64 presence bits, (1+32)+(1+32)+1+1+1+1 for slot 0 ... and 8 tail bits.
    const size_t bits = 48 + 64 + (5 + 1 + 64) + (5 + 1 + 96) + (5 + 1) + 8;
    EXPECT_EQ(bytes.size(), (bits + 7) / 8);

    bytes = SampleActorInfo();
    auto actors = std::make_unique<ActorInfoMessage>();
    ASSERT_TRUE(ReadActorInfo(bytes.data(), static_cast<uint32_t>(bytes.size()), actors.get()));
    // Stops the test on a wrong count, because the checks below index the entries.
    ASSERT_EQ(actors->count, 2);
    EXPECT_EQ(actors->entries[0].x, 10.f);
    EXPECT_EQ(actors->entries[0].health, -5);
    EXPECT_EQ(actors->entries[0].state, 3);
    EXPECT_EQ(actors->entries[0].fired, 1);
    EXPECT_EQ(actors->entries[0].changed, AI_X | AI_Z | AI_HEALTH | AI_STATE);
    EXPECT_EQ(actors->entries[1].actor, 120);
    EXPECT_TRUE(IsActorRow(actors->entries[1].actor));  // gang 2, member 20
    EXPECT_TRUE(IsActorRow(actors->entries[0].actor));
    EXPECT_FALSE(IsActorRow(PROTOCOL_ACTOR_ROWS));  // read past by the handler
    // The range is closed at both ends: the number of rows itself is already outside, and so is a
    // negative row.
    EXPECT_FALSE(IsActorRow(-1));
    EXPECT_EQ(actors->entries[1].item, 9);
    EXPECT_EQ(actors->entries[1].heading, 1.25f);

    bytes = SampleVehicleInfo();
    auto vehicles = std::make_unique<VehicleInfoMessage>();
    ASSERT_TRUE(ReadVehicleInfo(bytes.data(), static_cast<uint32_t>(bytes.size()), vehicles.get()));
    EXPECT_EQ(vehicles->useCount, 2);
    EXPECT_EQ(vehicles->use[1].vehicle, 4);
    EXPECT_EQ(vehicles->use[1].inUse, 0);
    EXPECT_EQ(vehicles->wheelCount, 1);
    EXPECT_EQ(vehicles->wheels[0].wheels[3].position[0], 3.0f);
    ASSERT_EQ(vehicles->entryCount, 1);
    EXPECT_EQ(vehicles->entries[0].changed, VI_X | (VI_ROTATION_0 << 3) | VI_ENGINE);
    EXPECT_EQ(vehicles->entries[0].rotation[3], 1.0f);
    EXPECT_EQ(vehicles->entries[0].engine, 10);
    // The mask of this entry names no flagA, yet the value comes back, so it does not depend on a
    // flag of that name.
    EXPECT_EQ(vehicles->entries[0].flagA, 1);
}

TEST(ProtocolStreams, FixedShapeStreamsRoundTrip) {
    std::vector<uint8_t> bytes = SampleOrder();
    // 6 header bytes and eight values of 4 bytes: the kind, three point coordinates, valueA,
    // valueB, the target and the selection.
    EXPECT_EQ(bytes.size(), 38u);
    OrderMessage order{};
    ASSERT_TRUE(ReadOrder(bytes.data(), 38, &order));
    EXPECT_EQ(order.kind, 2);
    EXPECT_EQ(order.point[2], -50.f);
    EXPECT_EQ(order.valueB, -4);
    EXPECT_EQ(order.target, -1);
    EXPECT_EQ(order.selection, (1u << 0) | (1u << 4) | (1u << 24));

    bytes = SampleGangStatus();
    auto status = std::make_unique<GangStatusMessage>();
    ASSERT_TRUE(ReadGangStatus(bytes.data(), static_cast<uint32_t>(bytes.size()), status.get()));
    EXPECT_EQ(status->money, 25000);
    EXPECT_EQ(status->gangsters, 4);
    ASSERT_EQ(status->count, 2);
    EXPECT_EQ(status->entries[0].pathGoal[2], 6.f);
    EXPECT_EQ(status->entries[0].pathPoint, 7);

    bytes = SampleTerritory();
    // Exactly as many entries as the sample holds, so the first read also shows that a full table
    // is accepted.
    TerritoryEntry entries[3];
    uint32_t time = 0;
    int32_t count = 0;
    ASSERT_TRUE(ReadTerritory(bytes.data(), static_cast<uint32_t>(bytes.size()), &time, entries, 3, &count));
    EXPECT_EQ(time, 44u);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(entries[2].x, 255);
    EXPECT_EQ(entries[0].kind, 4);
    EXPECT_FALSE(ReadTerritory(bytes.data(), static_cast<uint32_t>(bytes.size()), &time, entries, 2,
                               &count));  // beyond the table
    // The refused read leaves the count at 0 instead of the earlier 3, so a caller that loops over
    // the count handles no entries.
    EXPECT_EQ(count, 0);

    bytes = SampleControlInput();
    auto input = std::make_unique<ControlInputMessage>();
    ASSERT_TRUE(ReadControlInput(bytes.data(), static_cast<uint32_t>(bytes.size()), input.get()));
    EXPECT_EQ(input->keyCount, 2);
    EXPECT_EQ(input->keys[0].key, 0x11);
    EXPECT_EQ(input->leftButton, 0x80);

    bytes = SampleTerritoryData();
    uint8_t owned[256];
    // The caller gives the side of the map. With 16 the reader needs 256 tile bits, which the
    // message has; a side of 17 would need 289.
    ASSERT_TRUE(ReadClientTerritoryData(bytes.data(), static_cast<uint32_t>(bytes.size()), 16, &time, owned));
    EXPECT_EQ(owned[17], 1);
    EXPECT_EQ(owned[18], 0);
    EXPECT_FALSE(
        ReadClientTerritoryData(bytes.data(), static_cast<uint32_t>(bytes.size()), 17, &time, owned));  // too few bits
    // A side of 0 needs no tile bits at all, so a test for missing bits alone would let it pass;
    // it must be refused on its own account.
    EXPECT_FALSE(ReadClientTerritoryData(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, &time, owned));
}

// Builds messages by hand whose count does not match any table: one past the limit, negative, and
// huge. A negative count would slip under a check of the upper limit alone, and 0x7FFFFFFF
// overflows 32 bits as soon as it is multiplied by an entry size.
TEST(ProtocolStreams, CountsBeyondTheirTablesAreDropped) {
    struct Case {
        uint8_t id;
        int32_t count;
    };
    const std::vector<Case> cases = {
        {ID_ACTOR_INFO, MAX_ACTOR_INFO_ENTRIES + 1},
        {ID_ACTOR_INFO, -1},
        {ID_ACTOR_INFO, 0x7FFFFFFF},
        {ID_VEHICLE_INFO, 65},
        {ID_VEHICLE_INFO, -3},
        {ID_GANG_STATUS, 65},
        {ID_GANG_STATUS, -1},
        {ID_TERRITORY, -1},
        {ID_TERRITORY, 1000000},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        BitStream out;
        // The common 6-byte header: the prefix, a 4-byte time and the message id. It has to be
        // right, or the reader would refuse the message before it came to the count.
        out.Write<uint8_t>(TIMESTAMP_PREFIX);
        out.Write<uint32_t>(1);
        out.Write(c.id);
        // Gang status has four fixed values in front of its count. Without them the count would be
        // read from the wrong place and the case would test something else.
        if (c.id == ID_GANG_STATUS) {
            out.Write<int32_t>(0);
            out.Write<int32_t>(0);
            out.Write<uint8_t>(0);
            out.Write<uint8_t>(0);
        }
        out.Write(c.count);
        for (int i = 0; i < 4000; ++i) out.Write<uint8_t>(0xFF);  // plenty of bits behind the count
        std::vector<uint8_t> bytes = Take(out);
        uint32_t n = static_cast<uint32_t>(bytes.size());
        // Starts as true so that a case whose reader did not run fails the expectation below.
        bool ok = true;
        if (c.id == ID_ACTOR_INFO) {
            auto m = std::make_unique<ActorInfoMessage>();
            ok = ReadActorInfo(bytes.data(), n, m.get());
        } else if (c.id == ID_VEHICLE_INFO) {
            auto m = std::make_unique<VehicleInfoMessage>();
            ok = ReadVehicleInfo(bytes.data(), n, m.get());
        } else if (c.id == ID_GANG_STATUS) {
            auto m = std::make_unique<GangStatusMessage>();
            ok = ReadGangStatus(bytes.data(), n, m.get());
        } else {
            // Sixteen entries for the territory reader, whose limit is the size the caller passes;
            // the count of 1000000 is far beyond it.
            TerritoryEntry entries[16];
            uint32_t time;
            int32_t count;
            ok = ReadTerritory(bytes.data(), n, &time, entries, 16, &count);
        }
        EXPECT_FALSE(ok) << int(c.id) << " count " << c.count;
    }
    std::string log = testing::internal::GetCapturedStdout();
    // The line names the count and its range, which sets this refusal apart from the one for a
    // message that ends too early.
    EXPECT_NE(log.find("count 65 outside 0..64"), std::string::npos);
}

// Both messages are whole and correct for their own readers, so what gives them away here is that
// they belong to another kind. Each direction is tried once.
TEST(ProtocolStreams, AReaderRefusesAnotherMessage) {
    std::vector<uint8_t> bytes = SampleOrder();
    auto status = std::make_unique<GangStatusMessage>();
    EXPECT_FALSE(ReadGangStatus(bytes.data(), static_cast<uint32_t>(bytes.size()), status.get()));
    bytes = SampleGangStatus();
    OrderMessage order;
    EXPECT_FALSE(ReadOrder(bytes.data(), static_cast<uint32_t>(bytes.size()), &order));
}
