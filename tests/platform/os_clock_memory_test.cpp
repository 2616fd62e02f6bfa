/*
 * Checks the clock and memory queries first with controlled input, a virtual clock and literal
 * status texts, and then against the running system. Exact values are compared in the controlled
 * tests, while the live ones settle for bounds such as a nonzero size or a month from 1 to 12. The
 * installed clock is shared state, so the test that installs a local object takes it out again
 * before that object goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/memory.h"
#include "platform/os/virtual_clock.h"

namespace {

TEST(VirtualClock, DrivesTheSharedClockFunctions) {
    os::VirtualClock clock;
    os::SetClock(&clock);
    double start = os::MonotonicMs();
    os::SleepMs(1500.25);
    EXPECT_NEAR(os::MonotonicMs() - start, 1500.25, 1e-6);
    clock.SetUtc(os::CalendarTime{2026, 12, 14, 23, 35, 0, 0});
    EXPECT_EQ(os::UtcNow().month, 12);
    clock.SetHasCounter(false);
    int64_t frequency = 7;
    EXPECT_FALSE(os::CounterFrequency(&frequency));
    // The tick count is 32 bits wide and wraps around: 0xFFFFFFFF advanced by 2 reads 1.
    clock.SetTickCount(0xFFFFFFFFu);
    clock.Advance(2);
    EXPECT_EQ(os::TickCount(), 1u);
    os::SetClock(nullptr);
}

TEST(SystemClock, IsMonotonicAndGivesAPlausibleUtcDate) {
    os::Clock& clock = os::SystemClock();
    int64_t frequency = 0;
    ASSERT_TRUE(clock.CounterFrequency(&frequency));
    int64_t first = clock.Counter();
    EXPECT_GE(clock.Counter(), first);
    os::CalendarTime now = clock.UtcNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

TEST(Memory, ParsesProcStatusAndMeminfo) {
    const char* status =
        "Name:\tgame\nVmPeak:\t  900 kB\nVmSize:\t  800 kB\nVmHWM:\t   300 kB\nVmRSS:\t   256 kB\nThreads:\t1\n";
    os::ProcessMemory process{};
    ASSERT_TRUE(os::ParseProcessStatus(status, &process));
    EXPECT_EQ(process.workingSetBytes, 256u * 1024u);
    EXPECT_EQ(process.peakWorkingSetBytes, 300u * 1024u);
    EXPECT_EQ(process.virtualBytes, 800u * 1024u);

    EXPECT_FALSE(os::ParseProcessStatus("Name:\tgame\nVmRSS:\tkB\n", &process));
    EXPECT_FALSE(os::ParseProcessStatus("", &process));
    // After the failed parses the field reads 0, not the 262144 bytes left by the successful parse
    // above.
    EXPECT_EQ(process.workingSetBytes, 0u);

    os::SystemMemory system{};
    ASSERT_TRUE(os::ParseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 250 kB\n", &system));
    EXPECT_EQ(system.totalBytes, 1000u * 1024u);
    EXPECT_EQ(system.availableBytes, 250u * 1024u);
    // Load is the share that is not available: (1000 - 250) / 1000 gives 75 percent. Counting
    // MemFree instead would give 90.
    EXPECT_EQ(system.loadPercent, 75);
    EXPECT_FALSE(os::ParseMemInfo("MemTotal: 0 kB\n", &system));
    EXPECT_FALSE(os::ParseMemInfo("garbage", &system));
}

TEST(Memory, ParsesStatmResidentPages) {
    uint64_t bytes = 1;
    ASSERT_TRUE(os::ParseStatm("5000 300 120 10 0 400 0\n", 4096, &bytes));
    // The second field is the resident page count, so 300 pages of 4096 bytes make 1228800 bytes.
    EXPECT_EQ(bytes, 300u * 4096u);
    EXPECT_FALSE(os::ParseStatm("5000\n", 4096, &bytes));
    EXPECT_FALSE(os::ParseStatm("", 4096, &bytes));
    EXPECT_EQ(bytes, 0u);
}

TEST(Memory, ReadsThisProcess) {
    os::ProcessMemory process{};
    ASSERT_TRUE(os::QueryProcessMemory(&process));
    EXPECT_GT(process.workingSetBytes, 0u);
    uint64_t workingSet = 0;
    ASSERT_TRUE(os::QueryWorkingSet(&workingSet));
    EXPECT_GT(workingSet, 0u);
    os::SystemMemory system{};
    ASSERT_TRUE(os::QuerySystemMemory(&system));
    EXPECT_GT(system.totalBytes, 0u);
}

// The files stay open between samples: a later sample must still see the
// process grow, not the first reading again.
TEST(Memory, LaterSamplesSeeTheWorkingSetGrow) {
    uint64_t before = 0;
    os::ProcessMemory processBefore{};
    ASSERT_TRUE(os::QueryWorkingSet(&before));
    ASSERT_TRUE(os::QueryProcessMemory(&processBefore));
    constexpr size_t kGrowth = 64u << 20;
    std::vector<char> block(kGrowth, 1);  // touched, so resident
    uint64_t after = 0;
    os::ProcessMemory processAfter{};
    ASSERT_TRUE(os::QueryWorkingSet(&after));
    ASSERT_TRUE(os::QueryProcessMemory(&processAfter));
    // Only half of the 64 MiB has to show up, which leaves room for other pages of the process
    // being released between the samples.
    EXPECT_GE(after, before + kGrowth / 2);
    EXPECT_GE(processAfter.workingSetBytes, processBefore.workingSetBytes + kGrowth / 2);
    EXPECT_EQ(block[kGrowth - 1], 1);
}

}  // namespace
