// The running game's state messages between the server's senders and the
// client's handlers, in one process: actor rows filled by hand, the messages the
// server hands its peer given to the client's dispatch, and the two sides'
// hashes of what was sent and what is mirrored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/engine_core.h"
#include "net/client.h"
#include "net/client_state_mirror.h"
#include "net/protocol_streams.h"
#include "net/server.h"
#include "net/server_state.h"
#include "net/server_state_copies.h"
#include "platform/netlib/bit_stream.h"
#include "recording_peer.h"
#include "ui/gui_host.h"
#include "world/game_world.h"
#include "world/territory.h"

namespace {

const netlib::PlayerId kPlayer{0x0100007fu, 40000};

class StateMirror : public ::testing::Test {
protected:
    void SetUp() override {
        g_engineCore.m_logging = 1;  // the handlers' console lines reach the log
        ResetServerSlots();
        g_server.m_peer = &peer;
        g_server.m_record.phase = PHASE_PLAYING;
        g_server.m_record.slotUsed[0] = 1;
        g_server.m_record.gangColour[0] = 0;
        g_server.m_playerIds[0] = kPlayer;
        // The player looks from the origin (its camera is stored negated).
        for (float& c : g_server.m_slotCamera[0]) c = 0.0f;
        ResetClientState();
        ResetActorMirror();
        PLAYER_GANG = 0;
        g_client.m_record.slotUsed[0] = 1;
        g_client.m_record.gangColour[0] = 0;
        g_client.m_record.phase = PHASE_PLAYING;
        for (int row = 0; row < WORLD_ACTOR_COUNT; ++row) ResetActor(&g_world.m_actors[row]);
        ServerClearSentCopies();
        ServerSendStateMessages(now);  // the first playing frame clears the copies again; nothing in use yet
        peer.sends.clear();
    }
    void TearDown() override {
        g_server.m_peer = nullptr;
        g_engineCore.m_logging = 0;
        for (int row = 0; row < WORLD_ACTOR_COUNT; ++row) ResetActor(&g_world.m_actors[row]);
    }

    static void PlaceActor(int row, float x, float z) {
        CActor& a = g_world.m_actors[row];
        a.m_bInUse = 1;
        a.m_iKind = uint8_t(row % 9);
        a.m_vPosition[0] = x;
        a.m_vPosition[1] = 1.2f;
        a.m_vPosition[2] = z;
        a.m_vRotation[1] = 0.5f * float(row);
        a.m_fSpeed = 0.0f;
        a.m_iHealth = 100;
        a.m_iState = ACTOR_STATE_IDLE;
    }

    // One state frame of the server (the actor messages go out every third).
    void ServerStep(double ms) {
        for (int i = 0; i < SERVER_STATE_FRAME_STRIDE; ++i) {
            now += ms / SERVER_STATE_FRAME_STRIDE;
            ServerSendStateMessages(now);
        }
    }
    // The sends of one id since the last call; every send is forgotten.
    std::vector<std::vector<uint8_t>> Take(uint8_t id) {
        std::vector<std::vector<uint8_t>> out;
        for (const RecordedSend& s : peer.sends) {
            const int got = GetMessageId(s.data.data(), uint32_t(s.data.size()));
            if (got == id) out.push_back(s.data);
        }
        peer.sends.clear();
        return out;
    }
    static void Deliver(const std::vector<std::vector<uint8_t>>& messages) {
        for (const auto& m : messages) ClientHandleMessage(m.data(), uint32_t(m.size()), kPlayer);
    }
    static ActorInfoMessage Read(const std::vector<uint8_t>& bytes) {
        ActorInfoMessage m;
        EXPECT_TRUE(ReadActorInfo(bytes.data(), uint32_t(bytes.size()), &m));
        return m;
    }
    static bool HashesAgree() { return ServerMirrorHash(0, false) == ClientMirrorHash(nullptr, 0.0f); }

    RecordingPeer peer;
    double now = 100000.0;
};

TEST_F(StateMirror, FirstMessageIsWholeThenOnlyChangedFieldsGo) {
    // Thirty actors within the player's 300 units: one message holds them all.
    constexpr int kRows = 30;
    for (int row = 0; row < kRows; ++row) PlaceActor(row, 10.0f * float(row), 5.0f);
    ServerStep(100.0);
    auto first = Take(ID_ACTOR_INFO);
    ASSERT_EQ(first.size(), 1u);
    ActorInfoMessage m = Read(first[0]);
    ASSERT_EQ(m.count, kRows);
    for (int i = 0; i < m.count; ++i) EXPECT_EQ(m.entries[i].changed, ALL_ACTOR_FIELDS);
    Deliver(first);
    EXPECT_TRUE(HashesAgree());

    // Nothing changed: no actor message at all.
    ServerStep(100.0);
    EXPECT_TRUE(Take(ID_ACTOR_INFO).empty());

    // One field of one actor: one entry with that field's bit alone.
    g_world.m_actors[1].m_vPosition[0] += 0.25f;
    g_world.m_actors[3].m_iHealth = 40;
    ServerStep(100.0);
    auto second = Take(ID_ACTOR_INFO);
    ASSERT_EQ(second.size(), 1u);
    m = Read(second[0]);
    ASSERT_EQ(m.count, 2);
    EXPECT_EQ(m.entries[0].actor, 1);
    EXPECT_EQ(m.entries[0].changed, AI_X);
    EXPECT_EQ(m.entries[1].actor, 3);
    EXPECT_EQ(m.entries[1].changed, AI_HEALTH);
    // Six bytes of stamp, the count, and per entry the index, eleven presence bits and the field.
    EXPECT_LT(second[0].size(), first[0].size() / 3);
    std::printf("actor message: %zu bytes for %d whole actors, %zu bytes for two one-field changes\n", first[0].size(),
                kRows, second[0].size());
    Deliver(second);
    EXPECT_TRUE(HashesAgree());
    EXPECT_EQ(g_world.m_actors[3].m_iHealth, 40);
    EXPECT_FLOAT_EQ(g_actorMirror.rows[1].latestPosition[0], 10.25f);
}

TEST_F(StateMirror, FarActorsWaitForTheFullRefresh) {
    PlaceActor(0, 10.0f, 0.0f);
    PlaceActor(1, 400.0f, 0.0f);  // beyond 300 from the player's point of view
    ServerStep(100.0);
    auto first = Take(ID_ACTOR_INFO);
    ASSERT_EQ(first.size(), 1u);
    ActorInfoMessage m = Read(first[0]);
    ASSERT_EQ(m.count, 1);
    EXPECT_EQ(m.entries[0].actor, 0);
    Deliver(first);
    EXPECT_EQ(g_actorMirror.rows[1].copy.inUse, 0);
    EXPECT_TRUE(HashesAgree());  // neither side holds the far actor yet
    g_world.m_actors[1].m_iHealth = 10;
    g_world.m_actors[0].m_iHealth = 90;
    ServerStep(100.0);
    auto near = Take(ID_ACTOR_INFO);
    ASSERT_EQ(near.size(), 1u);
    m = Read(near[0]);
    ASSERT_EQ(m.count, 1);
    EXPECT_EQ(m.entries[0].actor, 0);
    EXPECT_EQ(m.entries[0].changed, AI_HEALTH);
    Deliver(near);
    const float pov[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(ServerMirrorHash(0, true), ClientMirrorHash(pov, SERVER_ACTOR_NEAR_DISTANCE));
    // Within 9000 ms of the last full one, every actor in use goes whole once.
    int refreshes = 0;
    for (int i = 0; i < 90; ++i) {
        ServerStep(100.0);
        for (const auto& bytes : Take(ID_ACTOR_INFO)) {
            ActorInfoMessage r = Read(bytes);
            if (r.count == 2 && r.entries[1].actor == 1 && r.entries[1].changed == ALL_ACTOR_FIELDS) ++refreshes;
            Deliver({bytes});
        }
    }
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(g_actorMirror.rows[1].copy.health, 10);
    EXPECT_EQ(g_world.m_actors[1].m_iHealth, 10);
    EXPECT_TRUE(HashesAgree());
}

TEST_F(StateMirror, LostUpdateIsHealedByTheFullRefresh) {
    for (int row = 0; row < WORLD_ACTOR_COUNT; ++row) PlaceActor(row, 5.0f * float(row), -5.0f);
    ServerStep(100.0);
    Deliver(Take(ID_ACTOR_INFO));
    ASSERT_TRUE(HashesAgree());
    // An update the client never gets: the server's copy moves on without it.
    g_world.m_actors[2].m_fSpeed = 3.5f;
    g_world.m_actors[2].m_iState = ACTOR_STATE_WALKING;
    ServerStep(100.0);
    ASSERT_EQ(Take(ID_ACTOR_INFO).size(), 1u);
    EXPECT_FALSE(HashesAgree());
    // Later deltas do not repeat the lost fields.
    g_world.m_actors[4].m_iHealth = 77;
    ServerStep(100.0);
    Deliver(Take(ID_ACTOR_INFO));
    EXPECT_FALSE(HashesAgree());
    EXPECT_EQ(g_actorMirror.rows[2].copy.state, ACTOR_STATE_IDLE);
    for (int i = 0; i < 90; ++i) {
        ServerStep(100.0);
        Deliver(Take(ID_ACTOR_INFO));
    }
    EXPECT_TRUE(HashesAgree());
    EXPECT_EQ(g_actorMirror.rows[2].copy.state, ACTOR_STATE_WALKING);
    EXPECT_FLOAT_EQ(g_world.m_actors[2].m_fSpeed, 3.5f);
}

TEST_F(StateMirror, HashesAgreeThroughAMovingGame) {
    for (int row = 0; row < WORLD_ACTOR_COUNT; ++row) PlaceActor(row, 3.0f * float(row), 2.0f);
    uint32_t seed = 12345;
    for (int frame = 0; frame < 200; ++frame) {
        seed = seed * 1103515245u + 12345u;
        CActor& a = g_world.m_actors[(seed >> 8) % WORLD_ACTOR_COUNT];
        a.m_vPosition[(seed >> 4) % 3] += float(int(seed >> 16) % 100) * 0.01f;
        a.m_vRotation[1] = float((seed >> 12) % 628) * 0.01f;
        a.m_iActivity = uint8_t((seed >> 20) % 3);
        a.m_bFired = uint8_t((seed >> 24) & 1);
        ServerStep(100.0);
        Deliver(Take(ID_ACTOR_INFO));
        ASSERT_TRUE(HashesAgree()) << "frame " << frame;
    }
}

// Messages and entries a server must not send: each is refused with a log line
// and leaves the mirror as it was.
TEST_F(StateMirror, BadMessagesAreRefusedAndChangeNothing) {
    PlaceActor(0, 1.0f, 1.0f);
    ServerStep(100.0);
    Deliver(Take(ID_ACTOR_INFO));
    const uint32_t before = ClientMirrorHash(nullptr, 0.0f);

    auto actorInfo = [](int32_t index, float x) {
        ActorInfoMessage m{};
        m.count = 1;
        m.entries[0].actor = index;
        m.entries[0].changed = AI_X | AI_HEALTH;
        m.entries[0].x = x;
        m.entries[0].health = 5;
        netlib::BitStream out;
        WriteActorInfo(m, &out);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    };
    std::vector<uint8_t> stateless;
    {
        ActorInfoMessage m{};
        m.count = 1;
        m.entries[0].changed = AI_STATE | AI_HEALTH;
        m.entries[0].state = 9;
        m.entries[0].health = 5;
        netlib::BitStream out;
        WriteActorInfo(m, &out);
        stateless.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    }
    std::vector<uint8_t> truncated = actorInfo(0, 2.0f);
    truncated.resize(truncated.size() - 2);
    std::vector<uint8_t> overCount = actorInfo(0, 2.0f);
    const int32_t bigCount = MAX_ACTOR_INFO_ENTRIES + 1;
    std::memcpy(overCount.data() + STAMP_HEADER_SIZE, &bigCount, sizeof(bigCount));
    HitPacket hit{};
    StampMessage(&hit);
    hit.actor = WORLD_ACTOR_COUNT;
    std::vector<uint8_t> badHit(reinterpret_cast<uint8_t*>(&hit), reinterpret_cast<uint8_t*>(&hit) + sizeof(hit));
    hit.actor = 0;
    hit.source[1] = std::numeric_limits<float>::infinity();
    std::vector<uint8_t> nanHit(reinterpret_cast<uint8_t*>(&hit), reinterpret_cast<uint8_t*>(&hit) + sizeof(hit));
    ActorKilledPacket killed{ID_ACTOR_KILLED, -1, 7};
    std::vector<uint8_t> badKill(reinterpret_cast<uint8_t*>(&killed),
                                 reinterpret_cast<uint8_t*>(&killed) + sizeof(killed));
    std::vector<uint8_t> shortTable(sizeof(GangTablePacket) - 1, 0);
    shortTable[0] = ID_GANG_TABLE;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"actor info ending inside its fields", truncated, "ends inside its fields"},
        {"actor info counting past its table", overCount, "outside 0.."},
        {"actor row past the pool", actorInfo(WORLD_ACTOR_COUNT, 2.0f), "outside the pool"},
        {"actor row far past the pool", actorInfo(WORLD_ACTOR_COUNT + 115, 2.0f), "outside the pool"},
        {"negative actor row", actorInfo(-1, 2.0f), "outside the pool"},
        {"not a number", actorInfo(0, std::numeric_limits<float>::quiet_NaN()), "not a finite value"},
        {"no such state", stateless, "of no state"},
        {"beyond the world", actorInfo(0, 1e9f), "not a finite value"},
        {"hit on no actor", badHit, "actor index out of range"},
        {"hit from no point", nanHit, "not a finite point"},
        {"kill of no actor", badKill, "actor index or death reason"},
        {"short gang table", shortTable, "not the size of its layout"},
    };
    for (const Case& c : cases) {
        std::memset(g_client.m_refusals.logged, 0, sizeof(g_client.m_refusals.logged));
        testing::internal::CaptureStdout();
        ClientHandleMessage(c.bytes.data(), uint32_t(c.bytes.size()), kPlayer);
        const std::string out = (std::fflush(stdout), testing::internal::GetCapturedStdout());
        EXPECT_NE(out.find(c.logged), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(ClientMirrorHash(nullptr, 0.0f), before) << c.name;
        EXPECT_EQ(g_world.m_actors[0].m_iHealth, 100) << c.name;
    }
}

// The blending: one update interval behind, linear from the previous to the
// latest received position, and at the latest one after a pause or at a low rate.
TEST_F(StateMirror, ActorsBlendBetweenTheirLastTwoPositions) {
    ActorInfoEntry e{};
    e.actor = 2;
    e.changed = ALL_ACTOR_FIELDS;
    e.x = 0.0f;
    e.z = 0.0f;
    e.health = 100;
    ASSERT_TRUE(MirrorActorEntry(e, 1, 1000.0));
    e.changed = AI_X;
    e.x = 10.0f;
    ASSERT_TRUE(MirrorActorEntry(e, 2, 1100.0));
    CActor& a = g_world.m_actors[2];
    struct Step {
        double now;
        float fps;
        float x;
    };
    const Step steps[] = {
        {1100.0, 30.0f, 0.0f},   // just received: still at the previous position
        {1125.0, 30.0f, 2.5f},   // a quarter of the interval
        {1150.0, 30.0f, 5.0f},   // halfway
        {1150.0, 15.0f, 10.0f},  // too low a frame rate: the latest position
    };
    for (const Step& s : steps) {
        // The blend reads the previous position each time; a snap moves it on.
        if (s.fps > MIRROR_SNAP_FRAME_RATE) {
            g_actorMirror.rows[2].previousPosition[0] = 0.0f;
            g_actorMirror.rows[2].previousReceive = 1000.0;
        }
        UpdateActorMirror(s.now, s.fps);
        EXPECT_FLOAT_EQ(a.m_vPosition[0], s.x) << s.now << " at " << s.fps;
    }
    // Past the interval the actor stands at the latest position and stays there.
    e.x = 20.0f;
    ASSERT_TRUE(MirrorActorEntry(e, 3, 1200.0));
    UpdateActorMirror(1350.0, 30.0f);
    EXPECT_FLOAT_EQ(a.m_vPosition[0], 20.0f);
    UpdateActorMirror(1360.0, 30.0f);
    EXPECT_FLOAT_EQ(a.m_vPosition[0], 20.0f);
    // A world reset under a mirrored actor: the next frame fills its row again.
    ResetActor(&a);
    UpdateActorMirror(1380.0, 30.0f);
    EXPECT_EQ(a.m_bInUse, 1);
    EXPECT_FLOAT_EQ(a.m_vPosition[0], 20.0f);
    // An entry that did not move leaves the actor where it stands.
    e.changed = AI_HEALTH;
    e.health = 50;
    ASSERT_TRUE(MirrorActorEntry(e, 4, 1400.0));
    UpdateActorMirror(1410.0, 30.0f);
    EXPECT_FLOAT_EQ(a.m_vPosition[0], 20.0f);
    EXPECT_EQ(a.m_iHealth, 50);
}

TEST_F(StateMirror, GangStatusAndTerritoryReachTheLocalGang) {
    CGang& gang = g_world.m_gangs[0];
    gang.money = 12345;
    gang.respect = 321;
    gang.aliveCount = 4;
    ServerStep(1000.0);
    auto status = Take(ID_GANG_STATUS);
    ASSERT_FALSE(status.empty());
    gang.money = 0;
    gang.respect = 0;
    Deliver(status);
    EXPECT_EQ(gang.money, 12345);
    EXPECT_EQ(gang.respect, 321);
    EXPECT_EQ(gang.aliveCount, 4);

    // A headquarters and a plain tile of gang 0: the changed tiles go to all once.
    const int32_t citySize = CitySize;
    CitySize = 16;
    SetTerritoryOwner(&g_world.m_city, 3, 4, 0);
    GetTile(&g_world.m_city, 3, 4)->businessKind = 4;
    SetTerritoryOwner(&g_world.m_city, 5, 5, 0);
    ServerStep(1000.0);
    auto territory = Take(ID_TERRITORY);
    ASSERT_EQ(territory.size(), 1u);
    TerritoryEntry entries[8];
    uint32_t time = 0;
    int32_t count = 0;
    ASSERT_TRUE(ReadTerritory(territory[0].data(), uint32_t(territory[0].size()), &time, entries, 8, &count));
    EXPECT_EQ(count, 2);
    ServerStep(1000.0);
    EXPECT_TRUE(Take(ID_TERRITORY).empty());
    // The client (the same world in this process) takes them in as the server said.
    SetTerritoryOwner(&g_world.m_city, 3, 4, TERRITORY_NONE);
    SetTerritoryOwner(&g_world.m_city, 5, 5, TERRITORY_NONE);
    gang.hqX = gang.hqY = 0.0f;
    testing::internal::CaptureStdout();
    Deliver(territory);
    const std::string out = (std::fflush(stdout), testing::internal::GetCapturedStdout());
    EXPECT_EQ(TerritoryOwner(&g_world.m_city, 3, 4), 0);
    EXPECT_EQ(TerritoryOwner(&g_world.m_city, 5, 5), 0);
    EXPECT_FLOAT_EQ(gang.hqX, 3.0f);
    EXPECT_FLOAT_EQ(gang.hqY, 4.0f);
    EXPECT_NE(out.find("Setting HQ tile for gang 0 @ 3 4"), std::string::npos);
    // An entry outside the city is reported and skipped.
    netlib::BitStream bad;
    const TerritoryEntry outside{20, 1, 0, 0};
    WriteTerritory(1, &outside, 1, &bad);
    testing::internal::CaptureStdout();
    ClientHandleMessage(bad.GetData(), uint32_t(bad.GetNumberOfBytesUsed()), kPlayer);
    const std::string refused = (std::fflush(stdout), testing::internal::GetCapturedStdout());
    EXPECT_NE(refused.find("ERROR OUT OF BOUNDS TERRITORY : 20 1"), std::string::npos) << refused;
    CitySize = citySize;
}

TEST_F(StateMirror, GameOverPicksTheWindowOfTheLocalGang) {
    std::snprintf(g_client.m_record.playerName[0], SLOT_NAME_LENGTH, "%s", "Alice");
    g_client.m_record.slotUsed[1] = 1;
    g_client.m_record.gangColour[1] = 3;
    std::snprintf(g_client.m_record.playerName[1], SLOT_NAME_LENGTH, "%s", "Bob");
    struct Case {
        const char* text;
        uint8_t won;
    };
    const Case cases[] = {{"Alice reached 500 points first!", 1}, {"Bob reached 500 points first!", 0}};
    for (const Case& c : cases) {
        g_client.m_record.phase = PHASE_PLAYING;
        GuiSetGameOver(0);
        GameOverPacket m{};
        m.id = ID_GAME_OVER;
        std::snprintf(m.text, sizeof(m.text), "%s", c.text);
        ClientHandleMessage(reinterpret_cast<const uint8_t*>(&m), sizeof(m), kPlayer);
        EXPECT_EQ(g_client.m_gameWon, c.won) << c.text;
        EXPECT_EQ(g_client.m_record.phase, PHASE_LOBBY);
        EXPECT_STREQ(g_client.m_gameOverText, c.text);
    }
}

}  // namespace
