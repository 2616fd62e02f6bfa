// The vehicle message (66): the server's near and far rules, changed fields and
// full refresh; the client's reading of it into the world's vehicles, and what
// it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/client_vehicle_messages.h"
#include "net/server_vehicle_messages.h"
#include "world/game_world.h"
#include "world/vehicle.h"
#include "world/vehicle_network.h"
#include "world/vehicle_types.h"

namespace {

// Each test edits the server's snapshots, builds a message for one player and, where the client
// matters, passes that message on through Receive. Server and client run in the same process, so
// both ends can be checked after each step.
class VehicleMessage : public ::testing::Test {
protected:
    // The sent copies, the network state and the mirror live outside the fixture. Without these
    // resets a test would start with fields already sent by the one before it, and its first
    // message would not be whole.
    void SetUp() override {
        ResetServerVehicleCopies();
        ResetVehicleNetwork();
        ResetVehicleMirror();
        for (CVehicle& v : g_world.m_vehicles) {
            ResetVehicle(&v);
            v.m_iIndex = -1;  // not mirrored: a first entry places it
        }
        // Type 2 is the type given to each snapshot below. Its engine value of 5300 is the ceiling
        // that the mirror test runs into.
        g_vehicleTypes[2] = VehicleType{};
        g_vehicleTypes[2].m_bDefined = 1;
        g_vehicleTypes[2].m_fEngineValue = 5300.0f;
        for (int i = 0; i < SERVER_VEHICLE_ROWS; ++i) {
            VehicleSnapshot& s = vehicles[i];
            s = VehicleSnapshot{};
            s.inUse = 1;
            // Rows stand 10 apart in x, so row 3 is at 30 and a mixed-up row shows in its
            // position. The distance of 20 set below keeps the rows near until a test moves them
            // away.
            s.position[0] = float(i * 10);
            s.rotation[3] = 1.0f;
            s.type = 2;
            s.body = 100;
            s.engineSpeed = 2000.0f;
            s.distance = 20.0f;
        }
    }
    void TearDown() override {
        for (CVehicle& v : g_world.m_vehicles) ResetVehicle(&v);
    }
    // The entries hold only the vehicles that this message carries, so an entry's place in the
    // array is not its vehicle number and has to be searched for. Null means the vehicle was not
    // sent. The pointer reaches into message, which the next BuildVehicleInfo call fills again.
    const VehicleInfoEntry* Entry(int32_t vehicle) const {
        for (int i = 0; i < message.entryCount; ++i) {
            if (message.entries[i].vehicle == vehicle) return &message.entries[i];
        }
        return nullptr;
    }
    // The bytes are copied out because the stream and its buffer end with this function.
    std::vector<uint8_t> Bytes(const VehicleInfoMessage& m) {
        netlib::BitStream out;
        WriteVehicleInfo(m, &out);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    }
    // The client gets nothing but the written bytes, so a value that the wire form rounds or
    // leaves out reaches the world in that shape.
    void Receive(const VehicleInfoMessage& m) {
        const std::vector<uint8_t> bytes = Bytes(m);
        ProcessServerVehicleInfoPacket(bytes.data(), uint32_t(bytes.size()));
    }

    VehicleSnapshot vehicles[SERVER_VEHICLE_ROWS];
    VehicleInfoMessage message;
};

TEST_F(VehicleMessage, NearVehiclesGoEveryFrameWithTheirChangedFieldsOnly) {
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, 1000, false, &message));
    EXPECT_EQ(message.useCount, SERVER_VEHICLE_ROWS);
    ASSERT_EQ(message.entryCount, SERVER_VEHICLE_ROWS);
    EXPECT_EQ(message.entries[0].changed & VI_TYPE, VI_TYPE);  // first sending: whole
    vehicles[1].position[2] += 0.5f;
    // Floats near 10 lie about 0.00000095 apart, so this addition really moves x by one step, and
    // the entry must still leave VI_X out.
    vehicles[1].position[0] += 0.000001f;  // below the threshold
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, 1033, false, &message));
    ASSERT_EQ(message.entryCount, 1);
    EXPECT_EQ(message.entries[0].vehicle, 1);
    EXPECT_EQ(message.entries[0].changed, VI_Z);
    // Another player still has everything to receive.
    ASSERT_TRUE(BuildVehicleInfo(1, vehicles, SERVER_VEHICLE_ROWS, 1033, false, &message));
    EXPECT_EQ(message.entryCount, SERVER_VEHICLE_ROWS);
}

// A far vehicle goes out at once the first time and waits only after that. The outer limit is
// exclusive: a distance of exactly 300 is already too far.
TEST_F(VehicleMessage, FarVehiclesWaitHalfASecondAndThoseBeyond300AreNotSent) {
    vehicles[0].distance = 200.0f;
    vehicles[1].distance = 300.0f;
    vehicles[2].inUse = 0;
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, 3, 0, false, &message));
    EXPECT_NE(Entry(0), nullptr);
    EXPECT_EQ(Entry(1), nullptr);
    EXPECT_EQ(Entry(2), nullptr);
    // Indexing by row works here because a player's first message lists the in-use state of each
    // row, in use or not.
    EXPECT_EQ(message.use[2].inUse, 0);
    // The move is held back at 400 ms but not lost. Fields are compared with the copy last sent,
    // so at 500 ms x still counts as changed.
    vehicles[0].position[0] += 1.0f;
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, 3, 400, false, &message));
    EXPECT_EQ(Entry(0), nullptr);  // far, 400 ms after the last sending
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, 3, 500, false, &message));
    ASSERT_NE(Entry(0), nullptr);
    EXPECT_EQ(Entry(0)->changed, VI_X);
}

TEST_F(VehicleMessage, AFullRefreshSendsEveryFieldEveryTenSeconds) {
    // A call that returns true starts the interval again: 19999 is 9999 ms after the refresh at
    // 10000 and is too early, while 20000 is exactly ten seconds after it.
    EXPECT_TRUE(TakeVehicleFullRefresh(10000));
    EXPECT_FALSE(TakeVehicleFullRefresh(19999));
    EXPECT_TRUE(TakeVehicleFullRefresh(20000));
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, 2, 0, false, &message));
    // Nothing has changed since the message at 0 ms, so only the refresh flag can bring both
    // vehicles in. 0x7FF has the eleven field bits set.
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, 2, 33, true, &message));
    ASSERT_EQ(message.entryCount, 2);
    EXPECT_EQ(message.entries[0].changed, uint16_t(0x7FF));
    ForgetSentVehicle(1);
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, 2, 66, false, &message));
    ASSERT_EQ(message.entryCount, 1);  // a forgotten vehicle goes out whole
    EXPECT_EQ(message.entries[0].vehicle, 1);
    // Both refusals sit on the edge: the first player number past the slots, and one row more than
    // the table has.
    EXPECT_FALSE(BuildVehicleInfo(PROTOCOL_SLOTS, vehicles, 2, 0, false, &message));
    EXPECT_FALSE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS + 1, 0, false, &message));
}

TEST_F(VehicleMessage, TheClientMirrorsWhatTheServerSent) {
    vehicles[3].position[1] = 2.5f;
    vehicles[3].body = 40;
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, 0, false, &message));
    Receive(message);
    // This refers to the live slot in the pool, so the checks after each later message read the
    // new state without fetching it again.
    const CVehicle& v = g_world.m_vehicles[3];
    EXPECT_EQ(v.m_bInUse, 1);
    EXPECT_EQ(v.m_iIndex, 3);
    EXPECT_EQ(v.m_iType, 2);
    EXPECT_FLOAT_EQ(v.m_vPosition[0], 30.0f);
    EXPECT_FLOAT_EQ(g_vehicleNet[3].position[1], 2.5f);
    EXPECT_FLOAT_EQ(v.m_fHealth, 40.0f);
    EXPECT_FLOAT_EQ(v.m_fEngineSpeed, 2000.0f);
    // Engine values: 10 is raised to 1000, 255 lowered to the type's 5300.
    vehicles[3].engineSpeed = 400.0f;
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, 33, false, &message));
    Receive(message);
    EXPECT_FLOAT_EQ(v.m_fEngineSpeed, 1000.0f);
    // One wire step is worth 40, so the earlier 400 travels as 10 and this 10200 as 255, the
    // largest value a byte holds.
    vehicles[3].engineSpeed = 255 * 40.0f;
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, 66, false, &message));
    Receive(message);
    EXPECT_FLOAT_EQ(v.m_fEngineSpeed, 5300.0f);
    // Taken out of use by the server: the slot empties.
    vehicles[3].inUse = 0;
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, 99, false, &message));
    Receive(message);
    EXPECT_EQ(v.m_bInUse, 0);
}

TEST_F(VehicleMessage, TheInUseListCarriesChangesAndBothSidesHashTheSameCopies) {
    vehicles[5].distance = 400.0f;  // in use, never sent: neither side holds it
    int32_t sent = 0, held = 0;
    for (uint32_t now = 0; now < 200; now += 33) {
        ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, now, false, &message));
        // The in-use list is sent in full only on the first pass, so the client has to keep that
        // state through the empty lists that follow.
        EXPECT_EQ(message.useCount, now == 0 ? SERVER_VEHICLE_ROWS : 0) << now;  // later: nothing changed
        Receive(message);
        EXPECT_EQ(ServerVehicleMirrorHash(0, &sent), ClientVehicleMirrorHash(&held)) << now;
        EXPECT_EQ(sent, SERVER_VEHICLE_ROWS - 1);
        EXPECT_EQ(held, sent);
        // Moving row 2 after the comparison gives the next pass a partial update, so the hashes
        // must agree on copies patched field by field and not just on whole ones.
        vehicles[2].position[0] += 0.7f;
        vehicles[2].rotation[1] += 0.01f;
    }
    // A vehicle leaves use: one use entry, and both sides drop it.
    vehicles[4].inUse = 0;
    // The row is also put far out of range, which must not hold back the news that it left use.
    vehicles[4].distance = 9999.0f;
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, 231, false, &message));
    ASSERT_EQ(message.useCount, 1);
    EXPECT_EQ(message.use[0].vehicle, 4);
    Receive(message);
    EXPECT_EQ(ServerVehicleMirrorHash(0, &sent), ClientVehicleMirrorHash(&held));
    // Two rows are missing now: row 5, which was never sent, and row 4, which has just been
    // dropped.
    EXPECT_EQ(held, SERVER_VEHICLE_ROWS - 2);
    // Spawned again in that row: it goes out whole and both hold it again.
    vehicles[4].inUse = 1;
    vehicles[4].distance = 10.0f;
    vehicles[4].type = 3;
    g_vehicleTypes[3] = g_vehicleTypes[2];
    ASSERT_TRUE(BuildVehicleInfo(0, vehicles, SERVER_VEHICLE_ROWS, 264, false, &message));
    ASSERT_NE(Entry(4), nullptr);
    // Player 0 had received row 4 before, yet it goes out whole, because leaving use threw away
    // the sent copy.
    EXPECT_EQ(Entry(4)->changed, uint16_t(0x7FF));
    Receive(message);
    EXPECT_EQ(ServerVehicleMirrorHash(0, &sent), ClientVehicleMirrorHash(&held));
    EXPECT_EQ(held, SERVER_VEHICLE_ROWS - 1);
    // A different copy hashes differently.
    EXPECT_NE(ServerVehicleMirrorHash(1, nullptr), ClientVehicleMirrorHash(nullptr));
}

TEST_F(VehicleMessage, IndicesTypesAndMalformedMessagesAreRefused) {
    VehicleInfoMessage m{};
    m.useCount = 2;
    m.use[0] = {120, 1};  // the server's numbering past the pool
    m.use[1] = {-1, 1};
    m.wheelCount = 1;
    m.wheels[0].physicsSlot = 7;
    m.entryCount = 3;
    m.entries[0].vehicle = 120;
    m.entries[0].changed = VI_X;
    m.entries[0].position[0] = 5.0f;
    m.entries[1].vehicle = 1;
    m.entries[1].changed = VI_TYPE;
    m.entries[1].type = 200;  // no such type row
    m.entries[2].vehicle = 2;
    // The good entry comes last on purpose: the refused ones before it must be skipped without
    // ending the reading. It has no use entry of its own, so the entry alone puts vehicle 2 into
    // use.
    m.entries[2].changed = VI_X | VI_TYPE;
    m.entries[2].position[0] = 7.0f;
    m.entries[2].type = 2;
    Receive(m);
    for (int i = 0; i < WORLD_VEHICLE_COUNT; ++i) {
        EXPECT_EQ(g_world.m_vehicles[i].m_bInUse, i == 2 ? 1 : 0) << i;
    }
    EXPECT_FLOAT_EQ(g_world.m_vehicles[2].m_vPosition[0], 7.0f);
    EXPECT_EQ(g_wheelTable[0].id, 7);
    // Wheel rows past the message's count read -1.
    EXPECT_EQ(g_wheelTable[1].id, -1);

    // Every shorter cut of a good message is refused and changes nothing.
    m.entries[2].position[0] = 9.0f;
    const std::vector<uint8_t> bytes = Bytes(m);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        ProcessServerVehicleInfoPacket(part.data(), uint32_t(part.size()));
        ASSERT_FLOAT_EQ(g_world.m_vehicles[2].m_vPosition[0], 7.0f) << cut;
    }
}

}  // namespace
