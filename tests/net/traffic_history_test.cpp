// The traffic history's ring and the graph's columns: segment heights, the cap,
// empty frames, the oldest frame leaving after 125 shifts, refused ids.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/traffic_history.h"
#include "ui/traffic_graph.h"

namespace {

struct Rect {
    float x, y, w, h;
    uint32_t colour;
};
std::vector<Rect> g_rects;
void Record(float x, float y, float w, float h, uint32_t colour) { g_rects.push_back({x, y, w, h, colour}); }

TEST(TrafficHistoryTest, ColumnsStackCappedSegmentsAndTheOldestFrameLeaves) {
    auto history = std::make_unique<TrafficHistory>();
    ClearTrafficHistory(history.get());
    CountPacketBytes(history.get(), 48, 2000, 1.0);  // capped at 50 pixels
    CountPacketBytes(history.get(), 49, 400, 1.0);   // 20 pixels
    CountPacketBytes(history.get(), 255, 400, 1.0);  // refused
    ShiftTrafficHistory(history.get());
    ShiftTrafficHistory(history.get());  // a frame with nothing counted
    g_rects.clear();
    EXPECT_EQ(DrawTrafficColumns(*history, 800, Record), 2);
    ASSERT_EQ(g_rects.size(), 2u);
    // The counted frame is history sample 1 now: column 800 - (1 + 5).
    EXPECT_FLOAT_EQ(g_rects[0].x, 794.0f);
    EXPECT_FLOAT_EQ(g_rects[0].y, 70.0f);
    EXPECT_FLOAT_EQ(g_rects[0].h, 50.0f);
    EXPECT_EQ(g_rects[0].colour, 0xFF80FF80u);
    EXPECT_FLOAT_EQ(g_rects[1].y, 120.0f);
    EXPECT_FLOAT_EQ(g_rects[1].h, 20.0f);
    EXPECT_EQ(g_rects[1].colour, 0xFFFFFF00u);
    EXPECT_EQ(TrafficIdColour(200), 0xFFFFFFFFu);

    for (int i = 0; i < TRAFFIC_HISTORY_SAMPLES - 2; ++i) ShiftTrafficHistory(history.get());
    EXPECT_EQ(TrafficHistorySample(*history, TRAFFIC_HISTORY_SAMPLES - 1).counters[48], 2000);
    ShiftTrafficHistory(history.get());
    g_rects.clear();
    EXPECT_EQ(DrawTrafficColumns(*history, 800, Record), 0) << "after 126 frames the counted frame has left";
}

}  // namespace
