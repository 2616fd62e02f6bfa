/*
 * Checks small helpers shared across the engine: reading the engine time, calling a function on
 * each array element, powers and roots, and resetting a matrix. The time test runs on the
 * fixture's engine and its hand-moved clock, while the others need no setup.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/shared_ops.h"
#include "engine_fixture.h"
#include "game/game_engine.h"

namespace {

using SharedOpsTest = EngineFixture;

TEST_F(SharedOpsTest, EngineTimeIsTheTimerMilliseconds) {
    double start = GetEngineTime(&g_engineCore);
    clock.Advance(250.0);
    EXPECT_NEAR(GetEngineTime(&g_engineCore) - start, 250.0, 1e-3);
    // Without a timer the engine time is 0. The pointer is cleared as well, so that nothing uses
    // the deleted timer later.
    delete g_engine.m_pTimer;
    g_engine.m_pTimer = nullptr;
    EXPECT_EQ(GetEngineTime(&g_engineCore), 0.0);
}

// The lambda below captures nothing, so it reaches its result list through this pointer.
std::vector<int>* Visited;

TEST(SharedOps, CallForEachElementVisitsInOrder) {
    // The padding makes a row larger than its id, so the walk has to step by the element size
    // passed in.
    struct Row {
        int id;
        char pad[13];
    } rows[4] = {{1, {}}, {2, {}}, {3, {}}, {4, {}}};
    std::vector<int> seen;
    Visited = &seen;
    // The count is 3 although there are four rows, so visiting id 4 would be an overrun.
    CallForEachElement(rows, sizeof(Row), 3, [](void* p) { Visited->push_back(static_cast<Row*>(p)->id); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(SharedOps, PowersAndRoots) {
    struct Case {
        double x, fifth;
    } cases[] = {{2, 32}, {-1, -1}, {0.5, 0.03125}, {0, 0}, {3, 243}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Pow5(c.x), c.fifth) << c.x;
    EXPECT_FLOAT_EQ(SqrtFloat(2.0f), 1.4142135f);
}

TEST(SharedOps, ResetTransformMatrixGivesIdentity) {
    Matrix4x4 m;
    for (auto& row : m.m)
        for (float& v : row) v = 5.0f;
    ResetTransformMatrix(&m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
    int record = 3;
    EXPECT_EQ(ReturnRecord(&record), &record);
}

}  // namespace
