#include "net/traffic_history.h"

#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"

TrafficHistory g_trafficHistory;

namespace {

constexpr int32_t kRing = TRAFFIC_HISTORY_SAMPLES + 1;

void ClearSample(TrafficSample* sample) {
    sample->flag = 0;
    std::memset(sample->counters, 0, sizeof(sample->counters));
    sample->time = 0.0;
}

}  // namespace

void ClearTrafficHistory(TrafficHistory* history) {
    for (TrafficSample& sample : history->samples) ClearSample(&sample);
    history->current = 0;
    history->count = 0;
}

void CountPacketBytes(TrafficHistory* history, int32_t id, int32_t amount, double now) {
    if (id < 0 || id >= TRAFFIC_MESSAGE_IDS - 1) {
        ConsolePrint(&g_engineCore.m_console, "OVERFLOW ERROR");
        return;
    }
    TrafficSample& sample = history->samples[history->current];
    sample.flag = 1;
    sample.counters[id] += amount;
    sample.time = now;
    ++history->count;
}

void ShiftTrafficHistory(TrafficHistory* history) {
    // The current sample stays where it is and becomes the newest of the history;
    // the slot before it in the ring (the oldest sample) becomes the new current one.
    history->current = (history->current + kRing - 1) % kRing;
    ClearSample(&history->samples[history->current]);
    history->count = 0;
}

const TrafficSample& TrafficHistorySample(const TrafficHistory& history, int32_t i) {
    return history.samples[(history.current + 1 + i) % kRing];
}

const TrafficSample& CurrentTrafficSample(const TrafficHistory& history) { return history.samples[history.current]; }
