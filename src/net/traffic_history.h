// How much of each game message the client moved in each of its recent frames:
// the receive loop and the order and control senders count into the current
// sample, the receive loop shifts it into the history once a frame, and the HUD
// draws the history as a graph. The history is a ring, so a shift costs one
// sample's clearing, not a move of every sample.
#pragma once

#include <cstdint>

constexpr int TRAFFIC_HISTORY_SAMPLES = 125;
constexpr int TRAFFIC_MESSAGE_IDS = 256;

struct TrafficSample {
    uint8_t flag;  // 1 when anything was counted
    int32_t counters[TRAFFIC_MESSAGE_IDS];
    double time;  // engine-timer ms of the last count
};

struct TrafficHistory {
    TrafficSample samples[TRAFFIC_HISTORY_SAMPLES + 1];  // the ring: the current sample and the history
    int32_t current;                                     // the ring index of the current sample
    int32_t count;                                       // counts in the current sample
};

extern TrafficHistory g_trafficHistory;

void ClearTrafficHistory(TrafficHistory* history);
// Adds `amount` under the message id; an id of 255 or more is refused with "OVERFLOW ERROR".
void CountPacketBytes(TrafficHistory* history, int32_t id, int32_t amount, double now);
// The current sample becomes history sample 0; the oldest is dropped; a new current sample starts empty.
void ShiftTrafficHistory(TrafficHistory* history);
// History sample i (0 newest .. 124).
const TrafficSample& TrafficHistorySample(const TrafficHistory& history, int32_t i);
const TrafficSample& CurrentTrafficSample(const TrafficHistory& history);
