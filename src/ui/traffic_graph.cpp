/*
 * Draws recent network traffic as stacked one-pixel columns, if the console variable is on and the
 * client is connected. Each sample's message counters become segments piled downwards in id order,
 * and the drawing function is passed in by the caller.
 */
#include "ui/traffic_graph.h"

#include "base/console_variables.h"
#include "net/client.h"
#include "net/traffic_history.h"
#include "ui/gui_host.h"

namespace {

constexpr float kFirstSegmentY = 70.0f;
constexpr float kSegmentScale = 0.05f;
constexpr float kSegmentLimit = 50.0f;

}  // namespace

uint32_t TrafficIdColour(int32_t id) {
    switch (id) {
        case 48:
            return 0xFF80FF80u;
        case 49:
            return 0xFFFFFF00u;
        case 54:
            return 0xFF00FFFFu;
        case 56:
            return 0xFF0000FFu;
        case 58:
            return 0xFF00FF00u;
        case 66:
            return 0xFFFF0000u;
        case 80:
            return 0xFFC600C6u;
        case 83:
            return 0xFFFF8A00u;
        default:
            return 0xFFFFFFFFu;
    }
}

int32_t DrawTrafficColumns(const TrafficHistory& history, int32_t width,
                           void (*drawRect)(float, float, float, float, uint32_t)) {
    int32_t drawn = 0;
    for (int32_t i = 0; i < TRAFFIC_HISTORY_SAMPLES; ++i) {
        const TrafficSample& sample = TrafficHistorySample(history, i);
        // A skipped sample leaves its column empty, because x depends on the index and not on what
        // was drawn.
        if (!sample.flag) continue;
        // Sample 0 is rightmost: on a 1024 pixel screen it stands at 1019, sample 1 at 1018.
        const float x = float(width - (i + 5));
        float y = kFirstSegmentY;
        for (int32_t id = 0; id < TRAFFIC_MESSAGE_IDS; ++id) {
            const int32_t c = sample.counters[id];
            if (c <= 0) continue;
            float h = float(c) * kSegmentScale;
            // A count of 200 is 10 pixels high; from 1000 upwards the segment stays at 50.
            if (h > kSegmentLimit) h = kSegmentLimit;
            drawRect(x, y, 1.0f, h, TrafficIdColour(id));
            y += h;
            ++drawn;
        }
    }
    return drawn;
}

void DrawTrafficGraph() {
    if (ConsoleVariables[GV_NETGRAPH].value == 0.0f || !g_client.IsConnected()) return;
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    DrawTrafficColumns(g_trafficHistory, w, GuiDrawRect);
}
