// The server's game without a network: the world spawned for the players'
// gangs, the players' orders, hires and territory claims checked against the
// sender's gang and money, the clock and light, hits to the players near them,
// and the game over at the points target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "net/protocol_streams.h"
#include "net/server.h"
#include "net/server_game.h"
#include "recording_peer.h"
#include "world/actor_damage.h"
#include "world/game_city.h"
#include "world/game_world.h"
#include "world/gang_stock.h"
#include "world/projectiles.h"
#include "world/server_vehicles.h"
#include "world/territory.h"
#include "world/world_outputs.h"

namespace {

// A running game with two players on a recording peer: Alice in slot 0 with gang colour 2 and Bob
// in slot 1 with colour 4. The colour is also the gang's index in the world, so gang 2's members
// start at actor row 2 * ACTORS_PER_GANG. The world and the server are globals, so TearDown has to
// undo what SetUp and the test did to them.
class ServerGame : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed, so that whatever draws from rand gets the same numbers on each run.
        std::srand(11);
        // Saved before the server game is installed, so TearDown can put back the outputs that
        // were there before.
        outputs = g_worldOutputs;
        InstallServerGame();
        g_server.m_peer = &peer;
        // Must come before the slots are filled in, and the peer must be set before the game
        // starts, since the start runs against both.
        ResetServerSlots();
        GameStateRecord& r = g_server.m_record;
        const char* names[2] = {"Alice", "Bob"};
        const int8_t colours[2] = {2, 4};
        for (int slot = 0; slot < 2; ++slot) {
            r.slotUsed[slot] = 1;
            std::snprintf(r.playerName[slot], SLOT_NAME_LENGTH, "%s", names[slot]);
            r.gangColour[slot] = colours[slot];
            r.gangRank[slot] = 0;
            r.gangType[slot] = uint8_t(slot);
            // The two ids differ only in the port, which is enough for the tests to tell whom a
            // message was sent to.
            g_server.m_playerIds[slot] = netlib::PlayerId{uint32_t(0x0100007f), uint16_t(4000 + slot)};
        }
        r.phase = PHASE_PLAYING;
        g_server.m_mapIndex = 1;
        g_server.m_seed = 26;
        testing::internal::CaptureStdout();
        // Spawns the gangs from the record, so the slots, the phase, the map and the seed have to
        // be set by now. The printed lines are kept for the test of the start.
        ServerGameStarted();
        started = testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        g_serverGame.running = 0;
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        // The peer is a member of the fixture and dies with it, so the global must not keep its
        // address.
        g_server.m_peer = nullptr;
        ResetServerSlots();
        g_worldOutputs = outputs;
    }

    // Encodes an order with the real writer, so the server decodes the same bytes a client would
    // send. Bit n of the selection stands for member n of the sender's gang: 0x7 picks members 0,
    // 1 and 2.
    std::vector<uint8_t> Order(int32_t kind, float x, float z, uint32_t selection, int32_t target = -1) {
        OrderMessage m{};
        m.kind = kind;
        m.point[0] = x;
        m.point[2] = z;
        m.selection = selection;
        m.target = target;
        netlib::BitStream out;
        WriteOrder(m, &out);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    }
    // Hands a message to the game as if it came from the player in the slot and returns what the
    // server printed. The handler is expected to return true even for an order it refuses, so a
    // refusal has to be read from the log or from the world.
    std::string Send(int slot, const std::vector<uint8_t>& bytes, int id = ID_CLIENT_ORDER) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(ServerGameMessage(slot, id, bytes.data(), uint32_t(bytes.size()), g_server.m_playerIds[slot]));
        return testing::internal::GetCapturedStdout();
    }
    static int Living(int gang) {
        int count = 0;
        // Adds up the in-use marks of the gang's block of rows, so the result is a head count as
        // long as a mark is 0 or 1.
        for (int m = 0; m < ACTORS_PER_GANG; ++m) count += g_world.m_actors[gang * ACTORS_PER_GANG + m].m_bInUse;
        return count;
    }
    // Counts the recorded messages with an id. For a game-over message it can also hand back the
    // text, and if there are several the last one wins.
    int SentWithId(uint8_t id, std::string* text = nullptr) {
        int count = 0;
        for (const RecordedSend& send : peer.sends) {
            // A stamped message carries the prefix and a 4-byte time in front, which puts its id
            // at byte 5; any other message starts with the id. The size is checked first so that
            // byte 5 exists.
            const uint8_t got = send.data.size() > 5 && send.data[0] == TIMESTAMP_PREFIX ? send.data[5] : send.data[0];
            if (got != id) continue;
            ++count;
            // The text follows the id byte and is read up to its terminating zero.
            if (text && id == ID_GAME_OVER) *text = reinterpret_cast<const char*>(send.data.data() + 1);
        }
        return count;
    }

    RecordingPeer peer;
    std::string started;
    WorldOutputs outputs{};
};

TEST_F(ServerGame, TheStartSpawnsAGangForEachPlayersColourThePoliceAndCivilians) {
    EXPECT_NE(started.find("Spawning Vehicles/Actors..."), std::string::npos) << started;
    EXPECT_NE(started.find("Creating Gang.  2 has 1 clients in it."), std::string::npos) << started;
    EXPECT_NE(started.find("Creating Gang.  4 has 1 clients in it."), std::string::npos) << started;
    // Alice's and Bob's gangs have three gangsters each, as checked below, which leaves 21 of the
    // 27 to gangs without a player.
    EXPECT_NE(started.find("# Gangsters Spawned: 27 - # Vehicles Spawned: 0 - # NPCs Spawned: 10"), std::string::npos)
        << started;
    EXPECT_EQ(CitySize, GAME_CITY_SIZE);
    EXPECT_STREQ(g_world.m_gangs[2].name, "Alice");
    EXPECT_EQ(g_world.m_gangs[4].gangType, 1);
    // The players hold colours 2 and 4, so the search for a free colour ends at 0, and that gang
    // becomes the police.
    EXPECT_EQ(g_serverGame.aiGang, 0);  // the first colour no player holds
    EXPECT_EQ(g_world.m_gangs[0].gangType, GANG_TYPE_POLICE);
    EXPECT_EQ(Living(2), 3);
    EXPECT_EQ(Living(4), 3);
    EXPECT_EQ(g_serverGame.hour, 8);
    // Ten frames are a game minute; the light falls but never below dusk.
    for (int f = 0; f < 10; ++f) UpdateServer();
    EXPECT_EQ(g_serverGame.minute, 1);
    EXPECT_EQ(g_serverGame.frame, 10u);
    // With the first ten frames this makes 410, or 41 game minutes: enough for the light to drop
    // below its full 1.0 while the floor still holds.
    for (int f = 0; f < 400; ++f) UpdateServer();
    EXPECT_GE(g_serverGame.light, SERVER_LIGHT_FLOOR);
    EXPECT_LT(g_serverGame.light, 1.0f);
    EXPECT_GT(g_serverGame.activeCells, 0);
}

TEST_F(ServerGame, AFrameMarksTheActiveCellsOnceMovesShotsAndRunsTheAIForGangsNoPlayerCommands) {
    // One activity step: the cells it marks are the ones it counts.
    UpdateServer();
    int32_t marked = 0;
    for (int32_t cell = 0; cell < CitySize * CitySize; ++cell)
        marked += g_city.tiles[cell].worldBytes[TILE_BYTE_WAS_ACTIVE];
    EXPECT_GT(marked, 0);
    // The count and the marks must agree. A cell reached from two sources and counted twice would
    // make the server's number larger than the sum of the marks.
    EXPECT_EQ(g_serverGame.activeCells, marked);
    // A shot in flight moves with the server's frame.
    AddProjectile(&g_world, 0.0f, 5.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0, -1, -1);
    const float startX = g_world.m_projectiles[0].m_vPosition[0];
    UpdateServer();
    EXPECT_NE(g_world.m_projectiles[0].m_vPosition[0], startX);
    // Bob leaves: his gang runs by the gang AI, which sends its idle gangsters off.
    g_server.m_record.slotUsed[1] = 0;
    for (int m = 0; m < 3; ++m) {
        CActor& gangster = g_world.m_actors[4 * ACTORS_PER_GANG + m];
        gangster.m_iOrder = ORDER_NONE;
        // An order, someone to follow or a recent attacker could keep a gangster busy, so all
        // three are cleared to make him idle.
        gangster.m_pFollowTarget = gangster.m_pLastAttacker = nullptr;
    }
    UpdateServer();
    int ordered = 0;
    for (int m = 0; m < 3; ++m) ordered += g_world.m_actors[4 * ACTORS_PER_GANG + m].m_iOrder != ORDER_NONE;
    EXPECT_EQ(ordered, 3);
    // Alice's gang, which she commands, gets no orders of the AI.
    EXPECT_EQ(g_world.m_actors[2 * ACTORS_PER_GANG].m_iOrder, ORDER_NONE);
    // A new game puts the drug market back.
    DrugMarket[5].amount = 3;
    testing::internal::CaptureStdout();
    // Called directly to stand for a new game. Its output is captured only to be dropped.
    ServerSpawnAll();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(DrugMarket[5].amount, 110000);
}

TEST_F(ServerGame, OrdersMoveOnlyTheSendersOwnLivingGangsters) {
    // Crossing (24, 24) is the city's centre: world (0, 0).
    std::string out = Send(0, Order(SERVER_ORDER_RUSH, 0.0f, 0.0f, 0x7));
    EXPECT_NE(out.find("Rush order received [3 gangsters]..."), std::string::npos) << out;
    for (int m = 0; m < 3; ++m) {
        const CActor& actor = g_world.m_actors[2 * ACTORS_PER_GANG + m];
        EXPECT_EQ(actor.m_iOrder, ORDER_RUSH);
        EXPECT_NE(actor.m_pPath, nullptr);
        EXPECT_EQ(actor.m_iState, ACTOR_STATE_RUNNING);
    }
    // Bob's gang was not ordered; bits past his members select nobody.
    EXPECT_EQ(g_world.m_actors[4 * ACTORS_PER_GANG].m_iOrder, ORDER_NONE);
    // 0x1F0 is bits 4 to 8, while Bob has only members 0 to 2. The order is still accepted and
    // logged, with a count of 0.
    out = Send(1, Order(SERVER_ORDER_MOVE, 0.0f, 0.0f, 0x1F0));
    EXPECT_NE(out.find("Move order received [0 gangsters]..."), std::string::npos) << out;
    // A point far outside the city is clamped into it; one that is not a number is refused.
    out = Send(1, Order(SERVER_ORDER_MOVE, -1e9f, 0.0f, 0x1));
    EXPECT_NE(out.find("Move order received [1 gangsters]..."), std::string::npos) << out;
    // The city is centred on the world's origin, so its edge lies half its width away: 24 tiles
    // for a city whose centre is crossing 24.
    EXPECT_LE(std::fabs(g_world.m_actors[4 * ACTORS_PER_GANG].m_vPathGoal[0]), CitySize / 2 * TILE_WORLD_SIZE);
    // NaN compares false with any limit, so clamping by comparison cannot be relied on to catch
    // it. The order uses member 1, who has not been ordered yet.
    out = Send(1, Order(SERVER_ORDER_MOVE, NAN, 0.0f, 0x2));
    EXPECT_EQ(out.find("order received"), std::string::npos) << out;
    // A spectator commands nobody.
    g_server.m_record.spectator[1] = 1;
    // Bit 2 picks a gangster no earlier order has touched, so his missing order below can be put
    // down to the spectator flag.
    out = Send(1, Order(SERVER_ORDER_MOVE, 0.0f, 0.0f, 0x4));
    EXPECT_EQ(out.find("order received"), std::string::npos) << out;
    EXPECT_EQ(g_world.m_actors[4 * ACTORS_PER_GANG + 2].m_iOrder, ORDER_NONE);
}

TEST_F(ServerGame, AttackOrdersNeedATargetInThePool) {
    const int32_t target = 4 * ACTORS_PER_GANG + 1;
    std::string out = Send(0, Order(SERVER_ORDER_ATTACK, 0.0f, 0.0f, 0x1, target));
    EXPECT_NE(out.find("Attack order received [1 gangsters]..."), std::string::npos) << out;
    const CActor& attacker = g_world.m_actors[2 * ACTORS_PER_GANG];
    EXPECT_EQ(attacker.m_iOrder, ORDER_ATTACK);
    // The row number in the message has become a pointer into the actor pool, which is why it has
    // to be checked before use.
    EXPECT_EQ(attacker.m_pTargetActor, &g_world.m_actors[target]);
    // Three ways to miss: below the pool, one past its end, and a row inside the pool that nobody
    // occupies, since Bob's gang has just three members. The order goes to member 1, who must stay
    // without one.
    for (int32_t bad : {-1, WORLD_ACTOR_COUNT, 4 * ACTORS_PER_GANG + 30}) {
        Send(0, Order(SERVER_ORDER_ATTACK, 0.0f, 0.0f, 0x2, bad));
        EXPECT_EQ(g_world.m_actors[2 * ACTORS_PER_GANG + 1].m_iOrder, ORDER_NONE) << bad;
    }
}

TEST_F(ServerGame, AHireCostsMoneyOnlyWhenTheGangHasIt) {
    CGang& gang = g_world.m_gangs[2];
    const int32_t money = gang.money;
    // The first half of the test needs a gang that is too poor at the start. If the starting money
    // were raised past the price, this stops the test instead of letting it mislead.
    ASSERT_LT(money, SERVER_HIRE_PRICE);
    std::string out = Send(0, Order(SERVER_ORDER_HIRE, 0, 0, 0));
    EXPECT_NE(out.find("Gang 2 cannot afford a gangster"), std::string::npos) << out;
    EXPECT_EQ(gang.money, money);
    EXPECT_EQ(Living(2), 3);
    // Enough for one hire: 5000 less the price of 2000 leaves the 3000 checked below.
    gang.money = 5000;
    out = Send(0, Order(SERVER_ORDER_HIRE, 0, 0, 0));
    EXPECT_NE(out.find("Gang 2 hired a gangster for $2000 ($3000 left)"), std::string::npos) << out;
    EXPECT_EQ(gang.money, 3000);
    EXPECT_EQ(Living(2), 4);
    // The gang's own member count and the actors in use must move together.
    EXPECT_EQ(gang.memberCount, 4);
    // An order kind the server does not know is logged and otherwise ignored.
    out = Send(0, Order(99, 0, 0, 0));
    EXPECT_NE(out.find("Warning: Un-handled client order! [99]"), std::string::npos) << out;
}

// A purchase is paid from the sender's own gang only when delivered, and the
// answer goes to the sender alone with the gang's money and stock afterwards.
TEST_F(ServerGame, PurchasesArePaidOnlyWhenDeliveredAndAnsweredToTheBuyer) {
    // Builds the request as the raw bytes of the packet, zeroed first so that any field not set
    // here is 0.
    auto purchase = [](uint8_t kind, int32_t row) {
        ClientPurchasePacket m{};
        m.id = ID_CLIENT_PURCHASE;
        m.kind = kind;
        m.row = row;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m);
        return std::vector<uint8_t>(bytes, bytes + sizeof(m));
    };
    // The kind and row go out; the five numbers are the fields expected in the answer. A refused
    // purchase answers with a price of 0, even for a weapon that has one. A null line means the
    // log is not checked.
    struct Case {
        uint8_t kind;
        int32_t row;
        int32_t result, price, money, owned, offer;
        const char* line;
    };
    // The gang holds 1000; the knife is row 3 at $80, the M4 row 0 at
    // $3200, Marijuana drug 0 at $120 a gram with 1000 grams on offer.
    const Case cases[] = {
        {PURCHASE_WEAPON, 3, PURCHASE_DONE, 80, 920, 1, 0, "Gang 2 bought Hunting Knife for $80 ($920 left)"},
        {PURCHASE_WEAPON, 3, PURCHASE_DONE, 80, 840, 2, 0, "Gang 2 bought Hunting Knife for $80 ($840 left)"},
        {PURCHASE_WEAPON, 0, PURCHASE_TOO_LITTLE_MONEY, 0, 840, 0, 0, "Gang 2 cannot buy M4: too little money"},
        {PURCHASE_DRUG, 0, PURCHASE_DONE, 120, 720, 1, 999, "Gang 2 bought Marijuana for $120 ($720 left)"},
        {PURCHASE_WEAPON, 45, PURCHASE_NO_SUCH_ROW, 0, 720, 0, 0, nullptr},  // past the shop
        {PURCHASE_WEAPON, -1, PURCHASE_NO_SUCH_ROW, 0, 720, 0, 0, nullptr},
        {PURCHASE_DRUG, DRUG_COUNT, PURCHASE_NO_SUCH_ROW, 0, 720, 0, 0, nullptr},
        {7, 0, PURCHASE_NO_SUCH_ROW, 0, 720, 0, 0, nullptr},  // no such shop
    };
    // The cases build on each other, so their order matters: 1000 less 80 is 920, less 80 is 840,
    // and less 120 for the drug is 720. The refused ones in between leave the money as it was.
    g_world.m_gangs[2].money = 1000;
    const int32_t otherMoney = g_world.m_gangs[4].money;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.row));
        // Cleared for each case, so the count below covers this one request and the last send is
        // its answer.
        peer.sends.clear();
        const std::string out = Send(0, purchase(c.kind, c.row), ID_CLIENT_PURCHASE);
        if (c.line) {
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
        }
        // A refusal is answered as well, also exactly once.
        ASSERT_EQ(SentWithId(ID_PURCHASE_RESULT), 1);
        const RecordedSend& sent = peer.sends.back();
        EXPECT_FALSE(sent.broadcast);
        EXPECT_EQ(sent.target, g_server.m_playerIds[0]);
        PurchaseResultPacket a;
        // The copy below reads a whole packet, so the size is checked first and a mismatch stops
        // the test.
        ASSERT_EQ(sent.data.size(), sizeof(a));
        std::memcpy(&a, sent.data.data(), sizeof(a));
        // The expectation macros take their arguments by reference, which a packed field does not
        // allow, hence the plain copies.
        const int32_t got[5] = {a.result, a.price, a.money, a.owned, a.offer};  // out of the packed record
        const int32_t expected[5] = {c.result, c.price, c.money, c.owned, c.offer};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], expected[i]) << "field " << i;
        EXPECT_EQ(g_world.m_gangs[2].money, c.money);
    }
    // Two knives and one gram, the sum of the three deliveries; the refused requests must have
    // added nothing.
    EXPECT_EQ(GangStocks[2].weapons[3], 2);
    EXPECT_EQ(GangStocks[2].drugs[0], 1);
    // Bob's gang must be untouched in both money and stock.
    EXPECT_EQ(g_world.m_gangs[4].money, otherMoney);
    EXPECT_EQ(GangStocks[4].weapons[3], 0);
    // Before a game runs nothing is sold and nothing answered.
    g_serverGame.running = 0;
    peer.sends.clear();
    Send(0, purchase(PURCHASE_WEAPON, 3), ID_CLIENT_PURCHASE);
    EXPECT_EQ(SentWithId(ID_PURCHASE_RESULT), 0);
    // The same knife was sold twice above at this price, so the unchanged 720 is due to the
    // stopped game.
    EXPECT_EQ(g_world.m_gangs[2].money, 720);
}

TEST_F(ServerGame, ATerritoryClaimTakesOnlyFreeTilesAroundTheSendersGangsters) {
    // Claims every tile of the city, so whatever the server does not grant was held back by its
    // own rules.
    std::vector<uint8_t> all(size_t(CitySize) * size_t(CitySize), 1);
    netlib::BitStream stream;
    WriteClientTerritoryData(0, CitySize, all.data(), &stream);
    const std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    const std::string out = Send(0, bytes, ID_CLIENT_TERRITORY_DATA);
    // Filled with a tile count for each owner, so the gang's colour is the index: 2 for Alice, 4
    // for Bob.
    int32_t counts[7];
    CountTerritory(&g_city, counts);
    EXPECT_GT(counts[2], 1);
    // Three blocks of 3 by 3 tiles and the headquarters give at most 28. Blocks that overlap,
    // leave the city or hold taken tiles bring it lower, so this is a limit and not an exact
    // number.
    EXPECT_LE(counts[2], 1 + 3 * 9);  // the headquarters and the tiles around three gangsters
    EXPECT_EQ(counts[4], 1);          // Bob's headquarters only
    EXPECT_NE(out.find("Territory claim from gang 2:"), std::string::npos) << out;
    // Every tile the claim took lies next to one of Alice's gangsters.
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            // The headquarters belongs to the gang from the start and need not lie near a
            // gangster, so it is left out.
            if (TerritoryOwner(&g_city, x, y) != 2 || IsHeadquartersTile(&g_city, x, y)) continue;
            bool near = false;
            for (int m = 0; m < 3; ++m) {
                const CActor& a = g_world.m_actors[2 * ACTORS_PER_GANG + m];
                // At most one tile away in both directions, diagonals included: the same 3 by 3
                // block as in the limit above.
                near |= std::abs(a.m_iTileX - x) <= 1 && std::abs(a.m_iTileY - y) <= 1;
            }
            EXPECT_TRUE(near) << x << "," << y;
        }
    }
}

TEST_F(ServerGame, HitsReachOnlyThePlayersNearTheActor) {
    CActor& actor = g_world.m_actors[2 * ACTORS_PER_GANG];
    SetActorPosition(&actor, 150.0f, 1.2f, 150.0f);
    // Alice looks at her gangster; Bob from the far corner, 480 units away (the
    // camera is kept negated, and a camera off the city counts at its edge).
    g_server.m_slotCamera[0][0] = -150.0f;
    g_server.m_slotCamera[0][2] = -150.0f;
    g_server.m_slotCamera[1][0] = 1e6f;
    g_server.m_slotCamera[1][2] = 1e6f;
    peer.sends.clear();
    DamageActor(&g_server, &g_world.m_actors[2 * ACTORS_PER_GANG], 10, nullptr, 1, 2, 3);
    // One message and not two: Bob is left out although he is in the game.
    ASSERT_EQ(SentWithId(ID_HIT), 1);
    EXPECT_EQ(peer.sends[0].target, g_server.m_playerIds[0]);
    HitPacket hit;
    // Copied into a packet of its own, and the fields then into plain variables, because the
    // packed fields cannot be bound by the expectation macros.
    std::memcpy(&hit, peer.sends[0].data.data(), sizeof(hit));
    const int32_t hitActor = hit.actor;
    const int damage = hit.damage;
    EXPECT_EQ(hitActor, 2 * ACTORS_PER_GANG);
    EXPECT_EQ(damage, 10);
}

TEST_F(ServerGame, DeathsGoToEveryPlayerAndSpeechOnlyForTheSendersOwnGangsters) {
    peer.sends.clear();
    CActor* victim = &g_world.m_actors[4 * ACTORS_PER_GANG + 2];
    KillActor(victim, DEATH_REASON_KILLED, 0, 0, 0);
    KillActor(victim, DEATH_REASON_KILLED, 0, 0, 0);  // a second kill is no second death
    // Both kills happened before this check, so a count of 1 covers the repeated one too.
    ASSERT_EQ(SentWithId(ID_ACTOR_KILLED), 1);
    EXPECT_TRUE(peer.sends[0].broadcast);
    ActorKilledPacket killed;
    std::memcpy(&killed, peer.sends[0].data.data(), sizeof(killed));
    const int32_t killedActor = killed.actor;
    EXPECT_EQ(killedActor, 4 * ACTORS_PER_GANG + 2);

    // Builds a speech request for any actor row, including rows the sender has no right to, as raw
    // packet bytes.
    auto speech = [](int32_t actor, const char* text) {
        ActorSpeakRequestPacket m{};
        m.id = ID_ACTOR_SPEAK_REQUEST;
        m.actor = actor;
        m.speech = 3;
        CopyTextField(m.text, sizeof(m.text), text);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m);
        return std::vector<uint8_t>(bytes, bytes + sizeof(m));
    };
    peer.sends.clear();
    Send(0, speech(2 * ACTORS_PER_GANG, "Hands\nup"), ID_ACTOR_SPEAK_REQUEST);
    ASSERT_EQ(SentWithId(ID_ACTOR_SPEAK), 1);
    // The line break in the request is replaced by a question mark, so a player's text stays on
    // one line.
    EXPECT_STREQ(g_world.m_actors[2 * ACTORS_PER_GANG].m_szSpeech, "Hands?up");
    Send(0, speech(4 * ACTORS_PER_GANG, "not mine"), ID_ACTOR_SPEAK_REQUEST);
    Send(0, speech(WORLD_ACTOR_COUNT, "no row"), ID_ACTOR_SPEAK_REQUEST);
    // The sends were not cleared, so the 1 is still the first speech; neither another gang's actor
    // nor a row past the pool added to it.
    EXPECT_EQ(SentWithId(ID_ACTOR_SPEAK), 1);
    EXPECT_STREQ(g_world.m_actors[4 * ACTORS_PER_GANG].m_szSpeech, "");
}

TEST_F(ServerGame, TheFirstGangToReachThePointsTargetEndsTheGameAndAllReturnToTheLobby) {
    // Above what any gang has at the start, so the first frame must leave the game running.
    g_server.m_record.pointsTarget = 100000;
    UpdateServer();
    EXPECT_EQ(g_server.m_record.phase, PHASE_PLAYING);
    g_world.m_gangs[4].respect = 99000;
    // The target is set to exactly Bob's respect, which shows that reaching the number is enough
    // and it need not be passed.
    g_server.m_record.pointsTarget = 99000;
    peer.sends.clear();
    testing::internal::CaptureStdout();
    UpdateServer();
    const std::string out = testing::internal::GetCapturedStdout();
    std::string text;
    ASSERT_EQ(SentWithId(ID_GAME_OVER, &text), 1) << out;
    EXPECT_EQ(text, "Bob reached 99000 points first!");
    EXPECT_NE(out.find("Sent end game packet to all clients..."), std::string::npos);
    EXPECT_EQ(g_server.m_record.phase, PHASE_LOBBY);
    EXPECT_EQ(g_serverGame.running, 0);
    // The colours went from 2 and 4 back to the slot number, so Bob in slot 1 gets 1.
    EXPECT_EQ(g_server.m_record.gangColour[1], 1);  // every player the boss of its own gang
    EXPECT_EQ(g_server.m_record.ready[0], 0);
    EXPECT_EQ(Living(2), 0);
    // A finished game sends nothing more and refuses orders.
    peer.sends.clear();
    // The target is still met by the numbers set above, so only the stopped game keeps a second
    // message from going out.
    UpdateServer();
    EXPECT_TRUE(peer.sends.empty());
    const std::string refused = Send(0, Order(SERVER_ORDER_MOVE, 0, 0, 1));
    EXPECT_EQ(refused.find("order received"), std::string::npos);
}

// A client may claim victory, but the server decides by its own scores. Each refused case breaks
// one condition, and the last part meets them all.
TEST_F(ServerGame, AVictoryClaimEndsTheGameOnlyFromAPlayerWhoseGangReachedTheTarget) {
    g_server.m_record.pointsTarget = 500;
    g_world.m_gangs[2].score = 499;
    // Bob's gang is well past the target of 500, so being a spectator is the only thing in his
    // way.
    g_world.m_gangs[4].score = 800;
    g_server.m_record.spectator[1] = 1;
    // A correct claim is the id byte and nothing else; the second one has a byte too many.
    const std::vector<uint8_t> claim{ID_VICTORY}, longClaim{ID_VICTORY, 0};
    const netlib::PlayerId stranger{0x0200007fu, 4100};
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        netlib::PlayerId sender;
    };
    const Case refused[] = {
        {"a gang one point short", &claim, g_server.m_playerIds[0]},
        {"a spectator whose gang is past the target", &claim, g_server.m_playerIds[1]},
        {"a sender without a slot", &claim, stranger},
        {"a claim one byte too long", &longClaim, g_server.m_playerIds[0]},
    };
    for (const Case& c : refused) {
        // The overlong claim is sent with a winning score of 600, so its length alone must cause
        // the refusal. In the other cases Alice stays one point short at 499.
        g_world.m_gangs[2].score = c.bytes == &longClaim ? 600 : 499;
        peer.sends.clear();
        testing::internal::CaptureStdout();
        // Goes through the server's general message entry, which gets only the sender's id.
        // Finding the slot is therefore part of the test, and the stranger must fail there.
        ServerHandleMessage(c.bytes->data(), uint32_t(c.bytes->size()), c.sender);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(SentWithId(ID_GAME_OVER), 0) << c.what;
        EXPECT_EQ(out.find("Received client victory packet"), std::string::npos) << c.what;
        EXPECT_EQ(g_server.m_record.phase, PHASE_PLAYING) << c.what;
    }
    // Alice's gang reaches the target: her claim ends the game with her name.
    g_world.m_gangs[2].score = 500;
    peer.sends.clear();
    testing::internal::CaptureStdout();
    ServerHandleMessage(claim.data(), uint32_t(claim.size()), g_server.m_playerIds[0]);
    const std::string out = testing::internal::GetCapturedStdout();
    std::string text;
    ASSERT_EQ(SentWithId(ID_GAME_OVER, &text), 1) << out;
    EXPECT_EQ(text, "Alice reached 500 points first!");
    // Both lines are matched as one string, so they must come in this order with nothing printed
    // between them.
    EXPECT_NE(out.find("Received client victory packet...\nSent end game packet to all clients..."), std::string::npos)
        << out;
    EXPECT_EQ(g_server.m_record.phase, PHASE_LOBBY);
    EXPECT_EQ(g_serverGame.running, 0);
    EXPECT_EQ(Living(2), 0);
    // A second claim finds no game.
    peer.sends.clear();
    ServerHandleMessage(claim.data(), uint32_t(claim.size()), g_server.m_playerIds[0]);
    // The score still meets the target, so it is the ended game that makes the repeated claim
    // fail.
    EXPECT_EQ(SentWithId(ID_GAME_OVER), 0);
}

}  // namespace
