// The gang game on a small generated city: the city built from a seed, gangs
// created with headquarters and gangsters, gangsters walking paths and following
// move and attack orders, damage, death and respect, the income, territory, and
// the police and civilians going about.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "city/tile_types.h"
#include "world/actor_combat.h"
#include "world/actor_damage.h"
#include "world/actor_tick.h"
#include "world/game_city.h"
#include "world/gang_game.h"
#include "world/grid_paths.h"
#include "world/territory.h"
#include "world/world_links.h"
#include "world/world_outputs.h"
#include "world_fixture.h"

namespace {

// The tests place actors on fixed cells such as (8, 9) and (12, 14) and count on the streets this
// seed lays there. Another seed may put buildings on those cells.
constexpr int32_t kSeed = 26;
constexpr double kFrameMs = 1000.0 / 30.0;
constexpr uint8_t kCivilianKind = 10;

// The fixture builds a fresh city for every test and leaves gangs and actors blank. Tests fill
// them either through CreateGang, which gives real membership, or through Place, which only sets
// up an actor row; then Run plays frames, or a behaviour function is called directly when the
// exact clock count matters.
class GangGame : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // As on the dedicated server: no animated figures stand behind the gangsters.
        spawnCharacter = g_worldOutputs.spawnCharacter;
        // This table of callbacks is global, so the old pointer is kept in the fixture and put
        // back in TearDown; otherwise later tests would run without it.
        g_worldOutputs.spawnCharacter = nullptr;
        std::srand(7);
        Advance(20000.0);
        BuildGameCity(&g_city, 0, kSeed);
        for (CGang& gang : g_world.m_gangs) gang = CGang{};
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        g_engineCore.m_animTime = 0.0f;
        g_engine.m_frameFactor = 1.0;  // 30 frames a second
    }
    void TearDown() override {
        // Actors point at gang members and members point back at actors, so both sides are cleared
        // and no test inherits a pointer from the one before.
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        for (CGang& gang : g_world.m_gangs) gang = CGang{};
        g_worldOutputs.spawnCharacter = spawnCharacter;
        WorldFixture::TearDown();
    }
    int32_t (*spawnCharacter)(int32_t, const float*, uint8_t, uint8_t) = nullptr;

    // Frames of the server's actor pass: every row ticked, the animation clock moved.
    void Run(int frames) {
        for (int f = 0; f < frames; ++f) {
            Advance(kFrameMs);
            // The animation clock counts whole frames from 0 to 31 and then wraps. Behaviours that
            // run only on certain counts depend on it, so it has to move before the actors are
            // ticked.
            g_engineCore.m_animTime += 1.0f;
            if (g_engineCore.m_animTime >= 32.0f) g_engineCore.m_animTime = 0.0f;
            for (CActor& actor : g_world.m_actors) ExecuteActorOrder(&actor, 0, 0, nullptr);
        }
    }

    // A living actor of a gang (or of none, -1) at a world point.
    CActor* Place(int32_t row, int32_t gang, uint8_t kind, float x, float z) {
        // The row is reset first so that no path, order or target of an earlier actor remains, and
        // the tile is worked out last because it follows from the position. The actor is not
        // entered in the gang's member list, and the gang's member count stays as it was.
        CActor* actor = &g_world.m_actors[row];
        ResetActor(actor);
        actor->m_bInUse = 1;
        actor->m_iGang = gang;
        actor->m_iKind = kind;
        actor->m_iHealth = ACTOR_FULL_HEALTH;
        actor->m_fDeathTime = 0.0;
        SetActorPosition(actor, x, ACTOR_GROUND_LIFT, z);
        UpdateActorTile(actor);
        return actor;
    }

    // The distance is measured over the ground only; the height is left out because actors stand
    // lifted above it.
    static float Ground(const CActor* a, float x, float z) {
        return std::hypot(a->m_vPosition[0] - x, a->m_vPosition[2] - z);
    }
};

TEST_F(GangGame, TheSameSeedBuildsTheSameCityWithStreetNodesAndAPoliceStation) {
    std::vector<uint8_t> first;
    // The types are copied because the next build overwrites the tiles in place. SetUp has already
    // built the city once from this seed, so the build below is the second one.
    for (int32_t i = 0; i < CitySize * CitySize; ++i) first.push_back(g_city.tiles[i].type);
    const int32_t nodes = g_city.humanNodes.count;
    BuildGameCity(&g_city, 0, kSeed);
    EXPECT_EQ(CitySize, GAME_CITY_SIZE);
    int32_t same = 0, police = 0, streetNodes = 0;
    for (int32_t i = 0; i < CitySize * CitySize; ++i) {
        same += first[size_t(i)] == g_city.tiles[i].type;
        police += g_city.tiles[i].type == GAME_TILE_POLICE_STATION;
        if (g_city.tiles[i].humanNodeCount > 0) {
            ++streetNodes;
            EXPECT_EQ(GameTileCategory(g_city.tiles[i].type), TILE_ROAD);
        }
    }
    EXPECT_EQ(same, CitySize * CitySize);
    EXPECT_EQ(police, 1);
    EXPECT_EQ(g_city.humanNodes.count, nodes);
    EXPECT_GT(streetNodes, 100);
    // A neighbouring seed must give a clearly different city; without this check, a generator that
    // ignored its seed would pass everything above.
    BuildGameCity(&g_city, 0, kSeed + 1);
    int32_t differ = 0;
    for (int32_t i = 0; i < CitySize * CitySize; ++i) differ += first[size_t(i)] != g_city.tiles[i].type;
    EXPECT_GT(differ, 50);
}

TEST_F(GangGame, GangsGetHeadquartersApartAndGangstersAroundThem) {
    // The index serves as both the gang's type and its last argument, so each gang's rows begin at
    // its index times ACTORS_PER_GANG, and its headquarters tile must name that same index as
    // owner.
    for (int32_t g = 0; g < 3; ++g) {
        ASSERT_EQ(CreateGang(&g_world.m_gangs[g], "Boss", g, g), 0) << g;
        const CGang& gang = g_world.m_gangs[g];
        EXPECT_EQ(gang.active, 1);
        EXPECT_EQ(gang.money, GANG_START_MONEY + 250);  // with the first payment
        EXPECT_EQ(gang.respect, GANG_START_RESPECT);
        EXPECT_EQ(gang.memberCount, GANG_START_MEMBERS);
        const int32_t hx = int32_t(gang.hqX), hy = int32_t(gang.hqY);
        ASSERT_GT(hx, 0);
        // Tiles are stored column by column: x times the city size, plus y. The headquarters
        // coordinates are floats and are cut to whole cells before they are used as an index.
        EXPECT_EQ(GameTileCategory(g_city.tiles[hx * CitySize + hy].type), TILE_BUILDING);
        EXPECT_TRUE(IsHeadquartersTile(&g_city, hx, hy));
        EXPECT_EQ(TerritoryOwner(&g_city, hx, hy), g);
        int32_t spawned = 0;
        for (int32_t m = 0; m < ACTORS_PER_GANG; ++m) {
            const CActor& actor = g_world.m_actors[g * ACTORS_PER_GANG + m];
            if (!actor.m_bInUse) continue;
            ++spawned;
            EXPECT_EQ(actor.m_iGang, g);
            EXPECT_EQ(actor.m_iHealth, 100);
            EXPECT_NE(actor.m_pGangMember, nullptr);
            EXPECT_LE(std::abs(actor.m_iTileX - hx), 6);
            EXPECT_LE(std::abs(actor.m_iTileY - hy), 6);
        }
        EXPECT_EQ(spawned, GANG_START_MEMBERS);
    }
    for (int32_t a = 0; a < 3; ++a) {
        for (int32_t b = a + 1; b < 3; ++b) {
            const CGang &ga = g_world.m_gangs[a], &gb = g_world.m_gangs[b];
            // Being far enough apart on one axis is sufficient, so two gangs may share a row or a
            // column of the map.
            EXPECT_TRUE(std::fabs(ga.hqX - gb.hqX) >= CitySize / 6 || std::fabs(ga.hqY - gb.hqY) >= CitySize / 6);
        }
    }
    // A gang's 26th gangster has no row.
    CGang& gang = g_world.m_gangs[0];
    // The count is set to the limit by hand instead of adding members one by one, since the
    // refusal is what matters here.
    gang.memberCount = GANG_MEMBER_COUNT;
    EXPECT_EQ(AddGangMember(&gang, nullptr, 0), -1);
}

TEST_F(GangGame, ThePoliceTakeTheStationAndPatrolTheStreets) {
    ASSERT_EQ(CreateGang(&g_world.m_gangs[6], "Police", GANG_TYPE_POLICE, 6), 0);
    const CGang& police = g_world.m_gangs[6];
    EXPECT_EQ(g_city.tiles[int32_t(police.hqX) * CitySize + int32_t(police.hqY)].type, GAME_TILE_POLICE_STATION);
    EXPECT_EQ(police.memberCount, POLICE_START_MEMBERS);
    CActor* officer = police.members[0].actor;
    ASSERT_NE(officer, nullptr);
    EXPECT_EQ(officer->m_iKind, GANG_TYPE_POLICE);
    const float start[2] = {officer->m_vPosition[0], officer->m_vPosition[2]};
    // Three seconds of frames, enough for an officer without any order to pick a path by himself
    // and leave his starting point.
    Run(90);
    EXPECT_NE(officer->m_pPath, nullptr);
    EXPECT_GT(Ground(officer, start[0], start[1]), 1.0f);
}

// PoliceBehaviour is called directly because Run would move the animation clock, and the test
// needs the counts 9 and 10 exactly. The officer runs after his target on both counts, but only a
// multiple of ten gives him a new path.
TEST_F(GangGame, APoliceOfficerChasesItsTargetAndRePathsEveryTenthCount) {
    CActor* officer = Place(300, 6, GANG_TYPE_POLICE, TileCentre(24), TileCentre(24));
    CActor* suspect = Place(10, 0, 0, TileCentre(24) + 11.0f, TileCentre(24));
    officer->m_pFollowTarget = suspect;
    g_engineCore.m_animTime = 9.0f;
    PoliceBehaviour(officer);
    EXPECT_EQ(officer->m_iState, ACTOR_STATE_RUNNING);
    EXPECT_EQ(officer->m_pPath, nullptr);  // count 9: no new path
    g_engineCore.m_animTime = 10.0f;
    PoliceBehaviour(officer);
    EXPECT_NE(officer->m_pPath, nullptr);
    EXPECT_EQ(officer->m_pFollowTarget, suspect);
    KillActor(suspect, DEATH_REASON_KILLED, 0, 0, 0);
    // One call after the death is enough for the officer to let go of the suspect, so he does not
    // go on chasing a body.
    PoliceBehaviour(officer);
    EXPECT_EQ(officer->m_pFollowTarget, nullptr);
}

TEST_F(GangGame, CiviliansWanderFromStreetNodeToStreetNodeAndStopToTalk) {
    CActor* civilian = Place(40, -1, 10, TileCentre(8), TileCentre(9));
    const float start[2] = {civilian->m_vPosition[0], civilian->m_vPosition[2]};
    Run(60);
    EXPECT_NE(civilian->m_pPath, nullptr);
    EXPECT_EQ(civilian->m_iState, ACTOR_STATE_WALKING);
    EXPECT_GT(Ground(civilian, start[0], start[1]), 2.0f);
    CActor* partner = Place(41, -1, 11, civilian->m_vPosition[0] + 1.0f, civilian->m_vPosition[2]);
    civilian->m_pPartner = partner;
    // The talk is timed from this moment. The civilian stands still while it lasts, and 10001 ms
    // later the next call drops the partner.
    civilian->m_fDealTime = WorldNow();
    CivilianBehaviour(civilian);
    EXPECT_EQ(civilian->m_iState, ACTOR_STATE_TALKING);
    EXPECT_EQ(civilian->m_fSpeed, 0.0f);
    Advance(10001.0);
    CivilianBehaviour(civilian);
    EXPECT_EQ(civilian->m_pPartner, nullptr);
}

TEST_F(GangGame, AMoveOrderWalksTheGangsterAlongItsPathToThePoint) {
    // From one street to a crossing two blocks away, around the buildings.
    CActor* actor = Place(0, 0, 0, TileCentre(12), TileCentre(14));
    actor->m_pGangMember = nullptr;
    const float goalX = TileCentre(20), goalZ = TileCentre(20);
    // The path is made first and the order given after it; GiveOrder has to leave that path in
    // place, as the check below shows.
    ASSERT_EQ(SetActorWaypoint(actor, goalX, 1.4f, goalZ), 1);
    GiveOrder(actor, goalX, goalZ, -1, ORDER_MOVE, 0, 0);
    const GridPath* path = actor->m_pPath;
    ASSERT_NE(path, nullptr);
    EXPECT_GT(path->pointCount, 2);
    int frames = 0;
    // The frame limit, 100 seconds of game time, makes a gangster who gets stuck fail the test
    // instead of hanging it.
    while (actor->m_iOrder == ORDER_MOVE && frames < 3000) {
        Run(1);
        ++frames;
    }
    EXPECT_EQ(actor->m_iOrder, ORDER_NONE) << frames;
    EXPECT_LT(Ground(actor, goalX, goalZ), ORDER_ARRIVAL_DISTANCE);
    EXPECT_EQ(actor->m_iState, ACTOR_STATE_IDLE);
    EXPECT_EQ(actor->m_pPath, nullptr);
    // Walking pace: 4 x 0.018 units a frame, so the walk took its time.
    EXPECT_GT(frames, int(Ground(actor, TileCentre(12), TileCentre(14)) / (4.0f * ACTOR_STEP_SCALE)) - 5);
}

// Both gangs come from CreateGang here, because the respect for the kill goes to a real gang
// record. The respect is read after the creation, so that only the kill can change it.
TEST_F(GangGame, AnAttackOrderEndsInTheTargetsDeathWithRespectForTheKiller) {
    ASSERT_EQ(CreateGang(&g_world.m_gangs[0], "A", 0, 0), 0);
    ASSERT_EQ(CreateGang(&g_world.m_gangs[1], "B", 1, 1), 0);
    CActor* attacker = g_world.m_gangs[0].members[0].actor;
    CActor* target = g_world.m_gangs[1].members[0].actor;
    ASSERT_NE(attacker, nullptr);
    ASSERT_NE(target, nullptr);
    // Both on one street, 12 units apart; the target stands still.
    SetActorPosition(attacker, TileCentre(8), ACTOR_GROUND_LIFT, TileCentre(9));
    SetActorPosition(target, TileCentre(8), ACTOR_GROUND_LIFT, TileCentre(9) + 12.0f);
    target->m_iKind = 0;
    const int32_t respect = g_world.m_gangs[0].respect;
    // The target is passed by its row index, and the order turns it into the pointer checked on
    // the next line.
    GiveOrder(attacker, 0, 0, target->m_iIndex, ORDER_ATTACK, 0, 0);
    EXPECT_EQ(attacker->m_pTargetActor, target);
    int frames = 0;
    while (target->m_iState != ACTOR_STATE_DEAD && frames < 3000) {
        // The pointers are cleared before every frame, not just once, because the actor pass may
        // set them again when the target is hit or finds an enemy.
        target->m_pFollowTarget = nullptr;  // the target does not fight back
        target->m_pLastAttacker = nullptr;
        Run(1);
        ++frames;
    }
    ASSERT_EQ(target->m_iState, ACTOR_STATE_DEAD) << frames;
    EXPECT_EQ(target->m_iHealth, 0);
    EXPECT_EQ(g_world.m_gangs[0].respect, respect + RESPECT_PER_KILL);
    Run(2);
    EXPECT_EQ(attacker->m_iOrder, ORDER_NONE);  // the attack ends with the target
    // The body stays 15 s, then the slot is free.
    Advance(ACTOR_CORPSE_MS - 200.0);
    // The two frames above, the jump and this frame add up to 14.9 seconds since the death, so the
    // body is still there. Ten more frames bring it to about 15.2 seconds, and the row is free.
    Run(1);
    EXPECT_EQ(target->m_bInUse, 1);
    Run(10);
    EXPECT_EQ(target->m_bInUse, 0);
}

TEST_F(GangGame, AnIdleGangsterHuntsTheNearestEnemyAtAnyDistanceButNotUnderAnOrder) {
    CActor* hunter = Place(0, 0, 0, TileCentre(12), TileCentre(12));
    CActor* ordered = Place(1, 0, 0, TileCentre(12), TileCentre(13));
    Place(60, -1, kCivilianKind, TileCentre(12), TileCentre(14));   // a civilian is nobody's enemy
    CActor* far = Place(50, 1, 0, TileCentre(12), TileCentre(30));  // some 140 units away
    CActor* farther = Place(100, 2, 0, TileCentre(40), TileCentre(40));
    const float goalX = TileCentre(16), goalZ = TileCentre(12);
    ASSERT_EQ(SetActorWaypoint(ordered, goalX, 1.4f, goalZ), 1);
    GiveOrder(ordered, goalX, goalZ, -1, ORDER_MOVE, 0, 0);
    g_engineCore.m_animTime = 31.0f;  // the search runs on the clock's next wrap
    Run(1);
    EXPECT_EQ(hunter->m_pFollowTarget, far);
    EXPECT_NEAR(hunter->m_fFollowDistance, Ground(hunter, far->m_vPosition[0], far->m_vPosition[2]), 0.5f);
    EXPECT_EQ(ordered->m_pFollowTarget, nullptr);
    ASSERT_NE(far->m_pFollowTarget, nullptr);
    EXPECT_EQ(far->m_pFollowTarget->m_iGang, 0);  // an ordered gangster is a target as well
    // In tiles, the actor at (40, 40) is about 29.7 from the one at (12, 30) but almost 39 from
    // the nearer of the two at (12, 12) and (12, 13), so the nearest enemy is the gangster of gang
    // 1.
    EXPECT_EQ(farther->m_pFollowTarget, far);
    // The two set out after each other across the city.
    const float before = Ground(hunter, far->m_vPosition[0], far->m_vPosition[2]);
    Run(150);
    // Both sides walk towards each other for five seconds, and the gap must shrink by more than 20
    // units, which small random steps would not explain.
    EXPECT_LT(Ground(hunter, far->m_vPosition[0], far->m_vPosition[2]), before - 20.0f);
}

TEST_F(GangGame, AGangsterInReachStandsAndFiresOnlyWhileHisTargetIsReallyNear) {
    CActor* shooter = Place(0, 0, 0, TileCentre(12), TileCentre(12));
    CActor* target = Place(50, 1, 0, TileCentre(12) + 1.5f, TileCentre(12));
    // Between the follow distance's measures the target stands 1.5, then 12 units
    // away (an empty hand reaches 2 at most).
    for (const float away : {1.5f, 12.0f}) {
        SetActorPosition(target, TileCentre(12) + away, target->m_vPosition[1], TileCentre(12));
        shooter->m_pFollowTarget = target;
        // The stored distance is set to 1.5 in both rounds, so in the second it is out of date.
        // The stored value makes him stop, but the real distance decides whether he fires: at 1.5
        // he does, at 12 he does not.
        shooter->m_fFollowDistance = 1.5f;
        shooter->m_iState = ACTOR_STATE_RUNNING;
        shooter->m_fSpeed = 19.0f;
        std::srand(2);  // 2's first draw is not a multiple of 7: no new measure
        ASSERT_NE(std::rand() % 7, 0);
        // The check above used up the first draw, so the generator is seeded again to let the
        // behaviour see that same draw.
        std::srand(2);
        g_engineCore.m_animTime = 5.0f;
        GangsterBehaviour(shooter, nullptr);
        EXPECT_EQ(shooter->m_iState, ACTOR_STATE_IDLE) << away;
        EXPECT_EQ(shooter->m_fSpeed, 0.0f) << away;
        EXPECT_EQ(shooter->m_bFiring, away < 2.0f ? 1 : 0) << away;
    }
}

// One second after the damage nothing has come back. Once the waiting time has passed, each frame
// returns one point, so ten frames take the health from 70 to 80; at 100 it stops.
TEST_F(GangGame, HealthReturnsOnlyAfterSevenSecondsWithoutDamage) {
    CActor* actor = Place(5, 0, 0, TileCentre(8), TileCentre(9));
    DamageActor(nullptr, actor, 30, nullptr, 0, 0, 0);
    EXPECT_EQ(actor->m_iHealth, 70);
    Run(30);
    EXPECT_EQ(actor->m_iHealth, 70);
    Advance(ACTOR_REGENERATION_MS);
    Run(10);
    EXPECT_EQ(actor->m_iHealth, 80);
    actor->m_iHealth = 100;
    Run(3);
    EXPECT_EQ(actor->m_iHealth, 100);
}

TEST_F(GangGame, GangsPayTheirIncomeEveryTenSecondsFromTheirHeadquarters) {
    ASSERT_EQ(CreateGang(&g_world.m_gangs[2], "C", 2, 2), 0);
    CGang& gang = g_world.m_gangs[2];
    // CreateGang ran the first payment.
    EXPECT_EQ(gang.money, GANG_START_MONEY + 250);
    // A second tick at the same clock reading must not pay again. Only when more than ten seconds
    // have passed does the next 250 arrive.
    GangAITick(&gang);
    EXPECT_EQ(gang.money, GANG_START_MONEY + 250);
    Advance(10001.0);
    GangAITick(&gang);
    EXPECT_EQ(gang.money, GANG_START_MONEY + 500);
    GangIncomeTick(&gang);
    // The score is a hundredth of the money plus the respect, cut to a whole number, so it has to
    // be compared after the payment.
    EXPECT_EQ(gang.score, int32_t(gang.money * 0.01 + gang.respect));
}

TEST_F(GangGame, TerritoryGoesToTheOneGangAroundItAndToNobodyWhenContested) {
    g_world.m_gangs[0].ownerId = 0;
    g_world.m_gangs[1].ownerId = 1;
    CActor* a = Place(0, 0, 0, TileCentre(12), TileCentre(13));
    // A gangster claims the 3 by 3 cells around his own, and the scan returns how many cells
    // changed hands: nine at first, then none while he stands still.
    EXPECT_EQ(TerritoryScan(&g_city), 9);
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) EXPECT_EQ(TerritoryOwner(&g_city, 12 + dx, 13 + dy), 0);
    }
    EXPECT_EQ(TerritoryScan(&g_city), 0);  // nothing changes while nobody moves
    // The blocks of the two gangsters span x 11 to 13 and x 13 to 15. They overlap in column 13
    // only, which falls to nobody, while 11 and 15 keep one claimant each.
    Place(50, 1, 1, TileCentre(14), TileCentre(13));
    TerritoryScan(&g_city);
    EXPECT_EQ(TerritoryOwner(&g_city, 13, 13), TERRITORY_NONE);  // both gangs stand around it
    EXPECT_EQ(TerritoryOwner(&g_city, 11, 13), 0);
    EXPECT_EQ(TerritoryOwner(&g_city, 15, 13), 1);
    // A headquarters keeps its holder whoever stands around it; a dead gangster holds nothing.
    MarkHeadquarters(&g_city, 12, 12, 0);
    KillActor(a, DEATH_REASON_KILLED, 0, 0, 0);
    // The new gangster stands on the headquarters cell itself, with its former defender dead. The
    // cells around it, such as (11, 11), pass to gang 1, but the marked cell stays with gang 0.
    Place(51, 1, 1, TileCentre(12), TileCentre(12));
    TerritoryScan(&g_city);
    EXPECT_EQ(TerritoryOwner(&g_city, 12, 12), 0);
    EXPECT_EQ(TerritoryOwner(&g_city, 11, 11), 1);
    int32_t counts[7];
    CountTerritory(&g_city, counts);
    EXPECT_GT(counts[1], counts[0]);
}

TEST_F(GangGame, EveryIndexFromOutsideIsCheckedAndPathsStartInsideTheGrid) {
    EXPECT_EQ(ActorAt(-1), nullptr);
    EXPECT_EQ(ActorAt(WORLD_ACTOR_COUNT), nullptr);
    // The last row of the seventh gang still has to be valid, so the check must not cut off the
    // police.
    EXPECT_NE(ActorAt(6 * ACTORS_PER_GANG + 49), nullptr);
    CActor* actor = Place(3, 0, 0, TileCentre(8), TileCentre(9));
    // A goal that is not a number or lies off the grid makes no path.
    EXPECT_EQ(SetActorWaypoint(actor, NAN, 1.4f, 0.0f), 0);
    EXPECT_EQ(SetActorWaypoint(actor, 1e9f, 1.4f, 0.0f), 0);
    // An actor thrown far off the city still paths from the clamped cell.
    SetActorPosition(actor, -1e7f, 0.0f, 1e7f);
    UpdateActorTile(actor);
    EXPECT_EQ(actor->m_iTileX, 0);
    EXPECT_EQ(actor->m_iTileY, CitySize - 1);
    EXPECT_EQ(PathCellOf(-1e7f), 0);
    // Converting a float that is not a number to an integer is undefined in C++, so it has to be
    // caught before the conversion; it gives cell 0, while values off either end go to the nearest
    // edge.
    EXPECT_EQ(PathCellOf(NAN), 0);
    EXPECT_EQ(PathCellOf(1e7f), WALKABILITY_SIZE - 1);
}

}  // namespace
