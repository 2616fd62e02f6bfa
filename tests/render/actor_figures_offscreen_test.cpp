// The figures of mirrored actors in the game's scene through the OpenGL backend
// offscreen: two gangsters of two character models placed in the world's actor
// rows as the client's mirror places them, stepped as the world tick steps them
// and drawn by the scene's character pass. Each shows where it stands, and two
// pictures a few frames apart differ there: they animate.
#include <cstdio>
#include <vector>

#include "engine/offscreen_match_fixture.h"
#include "models/actor_figures.h"
#include "net/client.h"
#include "net/gang_colours.h"
#include "world/game_world.h"

namespace {

class ActorFiguresOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        EmptyTheWorld();
        LookAcrossTheMiddle(-20.0f);
        // The figures stand while the client plays a game.
        g_client.m_record.phase = PHASE_PLAYING;
    }
    void TearDown() override {
        g_client.m_record.phase = PHASE_NONE;
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        ResetActorFigures();
        OffscreenMatchFixture::TearDown();
    }
    void Place(int row, const Vec3& at, uint8_t kind, uint8_t state) {
        CActor& a = g_world.m_actors[row];
        a.m_bInUse = 1;
        a.m_iKind = kind;
        a.m_iState = state;
        a.m_vPosition[0] = at.x;
        a.m_vPosition[1] = at.y;
        a.m_vPosition[2] = at.z;
    }
    std::vector<uint32_t> DrawStepped(double stepSeconds) {
        return Draw([&] {
            figureTime += stepSeconds;
            UpdateActorFigures(figureTime, eye);
        });
    }
    // The mean of red minus blue over the pixels that changed around `at`.
    int RedOverBlue(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, Point at, int r) const {
        long sum = 0, n = 0;
        for (int y = std::max(0, at.y - r); y < std::min(height, at.y + r); ++y)
            for (int x = std::max(0, at.x - r); x < std::min(width, at.x + r); ++x) {
                const uint32_t a = before[size_t(y) * width + x], b = after[size_t(y) * width + x];
                if (a == b) continue;
                sum += int((b >> 16) & 0xFF) - int(b & 0xFF);
                ++n;
            }
        return n > 0 ? int(sum / n) : 0;
    }
    double figureTime = 10.0;
};

TEST_F(ActorFiguresOffscreen, GangstersOfTwoModelsStandAndAnimate) {
    const std::vector<uint32_t> empty = Draw();
    ASSERT_FALSE(HasFatalFailure());
    // A walking gangster of kind 0 on the left, a running one of kind 3 on the right
    // (the actor's position is 1.2 above the ground).
    const Vec3 left = Ahead(9.0f, -1.6f, 1.2f);
    const Vec3 right = Ahead(9.0f, 1.6f, 1.2f);
    Place(0, left, 0, ACTOR_STATE_WALKING);
    Place(1, right, 3, ACTOR_STATE_RUNNING);
    DrawStepped(0.2);  // the cross-fade into the walk and the run is over
    const std::vector<uint32_t> first = DrawStepped(0.05);
    const std::vector<uint32_t> second = DrawStepped(0.1);
    ASSERT_EQ(first.size(), empty.size());
    EXPECT_EQ(ActorFigureCount(), 2);

    const Point a = Project(Vec3{left.x, left.y - 0.4f, left.z});
    const Point b = Project(Vec3{right.x, right.y - 0.4f, right.z});
    const int aShown = Changed(empty, first, a, 30), bShown = Changed(empty, first, b, 30);
    const int aMoved = Changed(first, second, a, 30), bMoved = Changed(first, second, b, 30);
    std::printf("left at (%d, %d): %d shown, %d moved; right at (%d, %d): %d shown, %d moved\n", a.x, a.y, aShown,
                aMoved, b.x, b.y, bShown, bMoved);
    EXPECT_GT(aShown, 100);
    EXPECT_GT(bShown, 100);
    EXPECT_GT(aMoved, 20);
    EXPECT_GT(bMoved, 20);
    // Far from both the picture did not change.
    const Point sky{width / 2, 20};
    EXPECT_LT(Changed(first, second, sky, 15), 5);
}

TEST_F(ActorFiguresOffscreen, EachGangsFiguresWearItsColourAndCiviliansTheirOwn) {
    // Gang 1 red, gang 2 blue.
    static const float colours[NET_GANG_COLOUR_COUNT][4] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                                            {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const float(*saved)[4] = NetGangColourTable;
    NetGangColourTable = colours;
    const std::vector<uint32_t> empty = Draw();
    ASSERT_FALSE(HasFatalFailure());
    // The same model standing three times: a gangster of each gang and, between
    // them, a civilian kind of the same model whose row the mirror gives gang 1.
    const Vec3 left = Ahead(9.0f, -2.4f, 1.2f), middle = Ahead(9.0f, 0.0f, 1.2f), right = Ahead(9.0f, 2.4f, 1.2f);
    const uint8_t gangster = 0, civilian = uint8_t(CHARACTER_MODEL_COUNT);
    ASSERT_GT(civilian, ACTOR_FIGURE_LAST_GANG_KIND);
    ASSERT_EQ(ActorFigureModel(civilian), ActorFigureModel(gangster));
    Place(0, left, gangster, ACTOR_STATE_IDLE);
    Place(1, middle, civilian, ACTOR_STATE_IDLE);
    Place(2, right, gangster, ACTOR_STATE_IDLE);
    g_world.m_actors[0].m_iGang = 1;
    g_world.m_actors[1].m_iGang = 1;
    g_world.m_actors[2].m_iGang = 2;
    const std::vector<uint32_t> picture = DrawStepped(0.2);
    NetGangColourTable = saved;
    ASSERT_EQ(ActorFigureCount(), 3);
    auto at = [&](const Vec3& p) { return Project(Vec3{p.x, p.y - 0.4f, p.z}); };
    ASSERT_GT(Changed(empty, picture, at(left), 30), 100);
    ASSERT_GT(Changed(empty, picture, at(right), 30), 100);
    ASSERT_GT(Changed(empty, picture, at(middle), 30), 100);
    const int red = RedOverBlue(empty, picture, at(left), 30);
    const int own = RedOverBlue(empty, picture, at(middle), 30);
    const int blue = RedOverBlue(empty, picture, at(right), 30);
    std::printf("red minus blue: red gang %d, civilian %d, blue gang %d\n", red, own, blue);
    EXPECT_GT(red, own + 30);
    EXPECT_LT(blue, own - 30);
}

}  // namespace
