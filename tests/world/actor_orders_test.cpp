// Orders and paths of an actor: what each order sets, waypoints that make,
// keep, replace and clear paths, and the bounded random order.
#include <gtest/gtest.h>

#include "world/grid_paths.h"
#include "world_fixture.h"

namespace {

// Places one actor, from slot 1, at (4, 4) in a pool that is otherwise reset, so a test decides
// which other actors exist.
class ActorOrders : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        for (CActor& a : g_world.m_actors) ResetActor(&a);
        actor = &g_world.m_actors[1];
        actor->m_bInUse = 1;
        SetActorPosition(actor, 4.0f, 0.0f, 4.0f);
        // The actor's cell comes from its position, so this has to follow each move. Otherwise the
        // cell would be that of the place before.
        UpdateActorTile(actor);
    }
    void TearDown() override {
        // The actors are reset while the world is still up, before the base class takes it down.
        for (CActor& a : g_world.m_actors) ResetActor(&a);
        WorldFixture::TearDown();
    }
    CActor* actor = nullptr;
};

TEST_F(ActorOrders, EachOrderSetsItsStateAndTarget) {
    struct Case {
        int32_t kind;
        uint8_t state;
    } cases[] = {{ORDER_MOVE, ACTOR_STATE_WALKING},
                 {ORDER_RUSH, ACTOR_STATE_RUNNING},
                 {ORDER_RUN_TO_POINT, ACTOR_STATE_RUNNING},
                 {ORDER_SET_UP_BUSINESS, ACTOR_STATE_IDLE}};
    for (const Case& c : cases) {
        // The case before leaves the actor walking or running. Without this, the last case could
        // not show that setting up a business leaves an idle actor idle.
        actor->m_iState = ACTOR_STATE_IDLE;
        GiveOrder(actor, 10.0f, 20.0f, -1, c.kind, 1.0f, 2.0f);
        EXPECT_EQ(actor->m_iOrder, c.kind);
        EXPECT_EQ(actor->m_iState, c.state);
        // GiveOrder takes x and z only, so the height of the target is a fixed 0.6. The last two
        // arguments fill the second target, whose z is the 2.0 checked next.
        EXPECT_EQ(actor->m_vOrderTarget[1], 0.6f);
        EXPECT_EQ(actor->m_vOrderTarget2[2], 2.0f);
        EXPECT_EQ(actor->m_pTargetActor, nullptr);
    }
    CActor& target = g_world.m_actors[3];
    SetActorPosition(&target, 7.0f, 0.0f, 8.0f);
    GiveOrder(actor, 0, 0, 3, ORDER_ATTACK, 0, 0);
    EXPECT_EQ(actor->m_pTargetActor, &target);
    EXPECT_EQ(actor->m_pFollowTarget, &target);
    // From (4, 4) to (7, 8) is 3 across and 4 along, so the distance is 5. The tolerance allows
    // for an approximate square root.
    EXPECT_NEAR(actor->m_fFollowDistance, 5.0f, 0.05f);
    float point[3];
    GetOrderTargetPosition(actor, point);
    // The order was given with the point (0, 0), so a z of 8 shows that the position is read from
    // the target actor.
    EXPECT_EQ(point[2], 8.0f);
    // An index from outside the pool stores the order without a target.
    for (int32_t index : {-1, WORLD_ACTOR_COUNT, 100000}) {
        // The first pass follows a valid attack, so a null target here also shows that the old one
        // is cleared and not merely left unset.
        GiveOrder(actor, 0, 0, index, ORDER_ATTACK, 0, 0);
        EXPECT_EQ(actor->m_iOrder, ORDER_ATTACK);
        EXPECT_EQ(actor->m_pTargetActor, nullptr);
    }
    EXPECT_STREQ(OrderName(ORDER_MOVE), "Move Here");
    EXPECT_STREQ(OrderName(ORDER_NONE), "");
    EXPECT_STREQ(OrderName(ORDER_SET_UP_BUSINESS), "");
}

TEST_F(ActorOrders, AWaypointMakesAPathEndingExactlyAtTheGoal) {
    ASSERT_EQ(SetActorWaypoint(actor, 60.3f, 0.0f, -40.7f), 1);
    GridPath* first = actor->m_pPath;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(actor->m_iPathState, 0);
    // Node 0 is where the actor starts, so walking begins towards node 1.
    EXPECT_EQ(actor->m_iPathNode, 1);
    // The goal sits at index pointCount, not at pointCount - 1, so a path holds one point more
    // than its count says.
    EXPECT_EQ(first->worldPoints[first->pointCount].x, 60.3f);
    EXPECT_EQ(first->worldPoints[first->pointCount].z, -40.7f);
    EXPECT_EQ(actor->m_vPathGoal[0], 60.3f);

    // A blocked goal makes no path and keeps the one there is.
    g_city.walkability.cells[200 * WALKABILITY_SIZE + 200] = BLOCKED;
    // Both coordinates use 200, so this hits the blocked cell whichever of them the grid takes as
    // its row.
    EXPECT_EQ(SetActorWaypoint(actor, TileCentre(200), 0.0f, TileCentre(200)), 0);
    EXPECT_EQ(actor->m_pPath, first);

    // A goal in the actor's own cell replaces the old path with a straight walk
    // to the goal: nothing of the earlier search is left on the actor.
    ASSERT_EQ(SetActorWaypoint(actor, 5.0f, 0.0f, 3.0f), 1);
    // (5, 3) lies in the same cell as the actor at (4, 4). The path is read from the actor again,
    // because `first` names the one that has been replaced.
    ASSERT_NE(actor->m_pPath, nullptr);
    const GridPath* path = actor->m_pPath;
    EXPECT_EQ(path->pointCount, 2);
    EXPECT_EQ(path->worldPoints[0].x, 4.0f);
    EXPECT_EQ(path->worldPoints[path->pointCount].x, 5.0f);
    EXPECT_EQ(path->worldPoints[path->pointCount].z, 3.0f);
}

TEST_F(ActorOrders, TheStopPointClearsThePathEvenWithoutOne) {
    actor->m_iState = ACTOR_STATE_RUNNING;
    // The stop point returns 0, just as a blocked goal does, so the result alone doesn't tell a
    // stop from a refusal. The state and the path state of -1 do.
    EXPECT_EQ(SetActorWaypoint(actor, STOP_POINT_X, STOP_POINT_Y, STOP_POINT_Z), 0);
    EXPECT_EQ(actor->m_iState, ACTOR_STATE_IDLE);
    EXPECT_EQ(actor->m_iPathState, -1);
    ASSERT_EQ(SetActorWaypoint(actor, 80.0f, 0.0f, 80.0f), 1);
    // Gives the actor a speed, so that the check below can see the stop bring it to zero along
    // with the path.
    actor->m_fSpeed = 3.0f;
    EXPECT_EQ(SetActorWaypoint(actor, STOP_POINT_X, STOP_POINT_Y, STOP_POINT_Z), 0);
    EXPECT_EQ(actor->m_pPath, nullptr);
    EXPECT_EQ(actor->m_fSpeed, 0.0f);
}

TEST_F(ActorOrders, ARandomOrderNeverTargetsThePlayersGangAndGivesUpWithoutCandidates) {
    PLAYER_GANG = 0;
    actor->m_iGang = 0;
    CActor& friendOfPlayer = g_world.m_actors[2];
    friendOfPlayer.m_bInUse = 1;
    friendOfPlayer.m_iGang = 0;
    // With no valid target in the pool the search has to give up and return, leaving the actor
    // without an order.
    PickRandomOrder(actor);  // the only other actor belongs to the player's gang
    EXPECT_EQ(actor->m_iOrder, ORDER_NONE);
    EXPECT_EQ(actor->m_pTargetActor, nullptr);

    CActor& enemy = g_world.m_actors[4];
    enemy.m_bInUse = 1;
    enemy.m_iGang = 3;
    // The pick is random, so a single call could be right by luck. Twenty calls must all find the
    // one enemy and pass over the friend, the actor itself and the unused slots.
    for (int i = 0; i < 20; ++i) {
        PickRandomOrder(actor);
        EXPECT_EQ(actor->m_pTargetActor, &enemy);
        EXPECT_EQ(actor->m_iOrder, ORDER_ATTACK);
    }
}

TEST_F(ActorOrders, TurningToAPointFacesIt) {
    RotateYawDegrees(actor, 4.0f, 40.0f);
    // The heading is measured from where the actor faces, so it is zero once the actor has turned
    // to the point.
    EXPECT_NEAR(HeadingToPoint(actor, 4.0f, 40.0f), 0.0f, 0.01f);
}

}  // namespace
