// The traffic graph's per-frame cost: a frame's counting (a typical game frame's
// received messages), the shift of the history, and the drawing of a full
// history (125 frames, every frame with traffic) through a rectangle sink. The
// merge of a full server list from the master and its sort are measured here too.
#include <benchmark/benchmark.h>

#include <memory>

#include "net/server_list.h"
#include "net/traffic_history.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/string_compressor.h"
#include "ui/traffic_graph.h"

namespace {

int64_t g_rects = 0;
void CountRect(float, float, float, float, uint32_t) { ++g_rects; }

// Fills the history as a busy game does: 12 message kinds a frame.
void FillHistory(TrafficHistory* history) {
    ClearTrafficHistory(history);
    for (int frame = 0; frame < TRAFFIC_HISTORY_SAMPLES + 1; ++frame) {
        for (int id = 48; id < 60; ++id) CountPacketBytes(history, id, 400 + id, 1.0);
        ShiftTrafficHistory(history);
    }
}

void BM_TrafficCountAndShift(benchmark::State& state) {
    auto history = std::make_unique<TrafficHistory>();
    FillHistory(history.get());
    for (auto _ : state) {
        for (int id = 48; id < 60; ++id) CountPacketBytes(history.get(), id, 400, 1.0);
        ShiftTrafficHistory(history.get());
    }
}
BENCHMARK(BM_TrafficCountAndShift);

void BM_TrafficGraphDraw(benchmark::State& state) {
    auto history = std::make_unique<TrafficHistory>();
    FillHistory(history.get());
    for (auto _ : state) benchmark::DoNotOptimize(DrawTrafficColumns(*history, 800, CountRect));
    state.counters["segments"] = double(DrawTrafficColumns(*history, 800, CountRect));
}
BENCHMARK(BM_TrafficGraphDraw);

// A full list of the most servers the list keeps, each with five rules, merged into
// a list that already holds them (every lookup hits), then sorted by players.
void BM_ServerListMergeAndSort(benchmark::State& state) {
    netlib::BitStream message;
    message.WriteCompressed(uint16_t(SERVER_LIST_MAX));
    auto entry = std::make_unique<ServerListEntry>();
    for (int i = 0; i < SERVER_LIST_MAX; ++i) {
        ClearServerEntry(entry.get());
        entry->address = uint32_t(0x0A000000 + i * 7919 % 65536);
        entry->port = uint16_t(5123 + i % 10);
        SetServerRule(entry.get(), "Game name", "A server name of some length", 0, 1);
        SetServerRule(entry.get(), "Game type", "Conquest", 0, 1);
        SetServerRule(entry.get(), "Players", nullptr, i % 7, 1);
        SetServerRule(entry.get(), "Status", nullptr, 0, 1);
        SetServerRule(entry.get(), "GamePort", nullptr, 5123, 1);
        WriteServerListEntry(&message, *entry);
    }
    auto list = std::make_unique<ServerList>();
    ClearServerList(list.get());
    static int32_t added[SERVER_LIST_MAX];
    for (auto _ : state) {
        netlib::BitStream in(message.GetData(), message.GetNumberOfBytesUsed(), false);
        benchmark::DoNotOptimize(MergeServerList(list.get(), &in, true, 2, added));
        SortServerList(list.get(), "Players", true);
    }
    state.counters["servers"] = double(list->count);
}
BENCHMARK(BM_ServerListMergeAndSort);

}  // namespace
