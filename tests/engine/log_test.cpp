/*
 * Checks how WriteLog formats lines and where it sends them: plain text to standard output, and
 * the same text behind a time and memory stamp to the file. Further tests cover the limits on
 * length, repeats and file size, the handling of a lost file or folder, and the callers that feed
 * the log, which are platform messages, error reports and state changes. They share g_engine and
 * the fixture's clock, so the file is looked at again only when a test moves time on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "base/log.h"
#include "engine_fixture.h"
#include "platform/os/log_sink.h"
#include "platform/os/message_box.h"

namespace {

using LogTest = EngineFixture;

TEST_F(LogTest, FileLineCarriesRunTimeAndMemoryStamp) {
    std::string path = StartFileLog();
    // 12345 ms must read as 12.345 seconds in the stamp.
    clock.Advance(12345.0);
    WriteLog("CGameEngine::[%s]", "Entering game");

    std::string text = ReadFile(path);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        text, match,
        std::regex(R"(\[12\.345 Seconds\] \[(\d+\.\d{4}) GBytes RAM Used\] \| CGameEngine::\[Entering game\]\n)")))
        << text;
    // The figure is the working set just sampled, in units of 2^30 bytes.
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%0.4f", static_cast<double>(g_engine.m_ramUsed) / 1073741824.0);
    EXPECT_EQ(match[1].str(), expected);
    EXPECT_GT(g_engine.m_ramUsed, 0u);
}

TEST_F(LogTest, LongMessageIsCutTo1023CharactersInBothOutputs) {
    std::string path = StartFileLog();
    std::string message(1500, 'q');
    testing::internal::CaptureStdout();
    WriteLog("%s", message.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    // 1023 characters are what a buffer of 1024 holds beside its terminator. The newline is added
    // after the cut, so even a shortened line ends properly.
    EXPECT_EQ(out, std::string(1023, 'q') + "\n");

    std::string text = ReadFile(path);
    // The stamp ends with "| " and the message holds only the letter q, so the first match marks
    // where the message starts.
    size_t bar = text.find("| ");
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(text.substr(bar + 2), std::string(1023, 'q') + "\n");
}

TEST_F(LogTest, RepeatedLinesAreCountedAndTheFileIsBounded) {
    std::string path = StartFileLog();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1000; ++i) WriteLog("Unknown command 'x'");
    // The first of the 1000 lines is written and the other 999 only counted. A different line is
    // needed to bring out that count.
    WriteLog("next");
    testing::internal::GetCapturedStdout();
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("| Unknown command 'x'\n"), std::string::npos);
    EXPECT_NE(text.find("| (the line above came 999 more times)\n"), std::string::npos);
    EXPECT_LT(text.size(), 300u);

    // Different lines fill the file only to its limit; the last line says so.
    const std::string filler(1000, 'f');
    testing::internal::CaptureStdout();
    // Each line is longer than 1000 bytes, so this many are sure to pass the limit. The number in
    // front keeps them from being counted as repeats.
    for (uint64_t i = 0; i < LOG_FILE_LIMIT / 1000 + 100; ++i)
        WriteLog("%llu %s", (unsigned long long)i, filler.c_str());
    testing::internal::GetCapturedStdout();
    const uint64_t size = std::filesystem::file_size(path);
    EXPECT_LE(size, LOG_FILE_LIMIT);
    // A stamped line is about 1050 bytes long, so 2200 allows for roughly two lines of unused
    // space.
    EXPECT_GT(size, LOG_FILE_LIMIT - 2200);
    text = ReadFile(path);
    EXPECT_NE(text.rfind("reached its limit of 32 MB; further lines go to standard output only]\n"), std::string::npos);
}

// A log path alone is not enough: while m_logging is 0 the file is not even created.
TEST_F(LogTest, LinesBeforeStartUpGoToStandardOutputOnly) {
    std::string path = Path("test_log.txt");
    std::snprintf(g_engine.m_logPath, sizeof(g_engine.m_logPath), "%s", path.c_str());
    g_engine.m_logging = 0;
    testing::internal::CaptureStdout();
    WriteLog("early line %d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "early line 1\n");
    EXPECT_FALSE(Exists(path));
}

TEST_F(LogTest, UseLogfileBelowOneKeepsLinesOutOfTheFile) {
    struct Case {
        float value;
        bool written;
    };
    // The switch is on from 1 upwards, and 0.999 is not rounded up to it.
    const Case cases[] = {{1.0f, true}, {2.0f, true}, {0.999f, false}, {0.5f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        std::string path = StartFileLog();
        // Removing the file makes its existence afterwards depend on this row's line alone.
        std::filesystem::remove(path);
        clock.Advance(LOG_FILE_CHECK_MS);  // the held-open file is looked at again
        ConsoleVariables[GV_USE_LOGFILE].value = c.value;
        WriteLog("line %g", c.value);  // a repeated line would only be counted
        EXPECT_EQ(Exists(path), c.written) << "gv_use_logfile " << c.value;
    }
}

// The file stays open between lines; one removed while the game runs is made
// again once the check interval has passed, and every later line lands in it.
TEST_F(LogTest, RemovedLogFileIsMadeAgainAfterTheCheckInterval) {
    std::string path = StartFileLog();
    WriteLog("first");
    ASSERT_TRUE(Exists(path));
    std::filesystem::remove(path);
    // Half an interval is too early for the check, so this line still goes to the removed file and
    // does not turn up in the new one. The next advance brings the total to one and a half
    // intervals.
    clock.Advance(LOG_FILE_CHECK_MS / 2);
    WriteLog("within the interval");
    EXPECT_FALSE(Exists(path));
    clock.Advance(LOG_FILE_CHECK_MS);
    WriteLog("second");
    WriteLog("third");
    std::string text = ReadFile(path);
    EXPECT_EQ(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("| second\n"), std::string::npos);
    EXPECT_NE(text.find("| third\n"), std::string::npos);
}

// The stamp is built without printf's floating-point formatting; it must read
// exactly as "%0.3f" and "%0.4f" print, ties and carries included.
TEST(LogStamp, MatchesPrintfRoundingForTiesCarriesAndLargeValues) {
    // 9.9999 has to carry through all its digits to 10.000, and 1e-9 has to give 0.000.
    // 4294967.295 seconds is the largest 32-bit count of milliseconds.
    const double seconds[] = {0.0,    0.0005,  0.0015, 0.0025,     1.0005,  2.9995,      9.9999, 12.345,
                              0.1235, 99.9995, 1e-9,   123456.789, 86400.0, 4294967.295, 1e14,   3.14159265358979};
    const uint64_t gib = uint64_t(1) << 30;
    // Values on either side of a rounding step. Half of 0.0001 GByte is 53687.09 bytes, so gib /
    // 20000 = 53687 must print 0.0000 and one byte more 0.0001. One byte less than a full GByte
    // must carry to 1.0000.
    const uint64_t bytes[] = {0,
                              1,
                              gib / 20000,
                              gib / 20000 + 1,
                              3 * gib / 20000,
                              gib - 1,
                              gib,
                              gib * 12345 / 10000,
                              7 * gib + 53687,
                              123456789,
                              2147483648u,
                              17179869183u,
                              uint64_t(1) << 49,
                              (uint64_t(1) << 50) + 12345};
    for (double s : seconds) {
        for (uint64_t b : bytes) {
            char expected[128];
            int expectedLength = std::snprintf(expected, sizeof(expected), "[%0.3f Seconds] [%0.4f GBytes RAM Used] | ",
                                               s, static_cast<double>(b) / 1073741824.0);
            char stamp[LOG_STAMP_LENGTH];
            int length = FormatLogStamp(stamp, s, b);
            // Both strings are cut by the returned lengths, so a wrong length fails the test as
            // well as a wrong digit.
            EXPECT_EQ(std::string(stamp, size_t(length)), std::string(expected, size_t(expectedLength)))
                << "seconds " << s << " bytes " << b;
        }
    }
    // A fixed seed makes a failure repeatable with the same C library.
    std::srand(7);
    for (int i = 0; i < 20000; ++i) {
        double s = double(std::rand()) / 997.0 + double(std::rand() % 1000) / 1000.0;
        uint64_t b = uint64_t(std::rand()) * 4099u + uint64_t(std::rand() % 3);
        char expected[128];
        int expectedLength = std::snprintf(expected, sizeof(expected), "[%0.3f Seconds] [%0.4f GBytes RAM Used] | ", s,
                                           static_cast<double>(b) / 1073741824.0);
        char stamp[LOG_STAMP_LENGTH];
        int length = FormatLogStamp(stamp, s, b);
        // ASSERT stops at the first mismatch instead of printing up to 20000 of them.
        ASSERT_EQ(std::string(stamp, size_t(length)), std::string(expected, size_t(expectedLength)))
            << "seconds " << s << " bytes " << b;
    }
}

// WriteLog does not create the folder, and a line it cannot write is dropped, not kept for later.
// The clock stands still here, so the second attempt to open the file must not wait for the check
// interval.
TEST_F(LogTest, MissingLogFolderIsSkippedAndRetriedOnTheNextLine) {
    std::string folder = Path("LogFiles");
    std::string path = folder + "/run.txt";
    std::snprintf(g_engine.m_logPath, sizeof(g_engine.m_logPath), "%s", path.c_str());
    g_engine.m_logging = 1;
    WriteLog("lost line");
    EXPECT_FALSE(Exists(path));
    std::filesystem::create_directory(folder);
    WriteLog("kept line");
    std::string text = ReadFile(path);
    EXPECT_EQ(text.find("lost line"), std::string::npos);
    EXPECT_NE(text.find("| kept line\n"), std::string::npos);
}

TEST_F(LogTest, LogPathIsNamedAfterTheUtcStartAndFindsTheDataFolderInAnyCase) {
    std::filesystem::create_directories(Path("data/logfiles"));
    char path[512];
    // The date is written month-day-year and then hour-minute, without leading zeros. The 10
    // seconds are left out, so two starts within the same minute get the same name.
    BuildLogPath(path, sizeof(path), dir.c_str(), os::CalendarTime{2026, 12, 14, 23, 35, 10, 0});
    EXPECT_EQ(std::string(path), dir + "/data/logfiles/BrontaxOnline_Log_12-14-2026_23-35.txt");

    // Where no folder exists to be matched, the path falls back to the spelling Data/LogFiles.
    BuildLogPath(path, sizeof(path), Path("nothing").c_str(), os::CalendarTime{2027, 1, 2, 3, 4, 5, 0});
    EXPECT_EQ(std::string(path), dir + "/nothing/Data/LogFiles/BrontaxOnline_Log_1-2-2027_3-4.txt");
}

TEST_F(LogTest, BeginLoggingRoutesPlatformLinesIntoTheLog) {
    std::filesystem::create_directories(Path("Data/LogFiles"));
    std::filesystem::path previous = std::filesystem::current_path();
    // BeginLogging takes no path and starts from the working directory. That is put back before
    // the checks, so the log must go on working from the folder it recorded.
    std::filesystem::current_path(dir);
    clock.SetUtc(os::CalendarTime{2026, 3, 4, 5, 6, 7, 0});
    BeginLogging();
    std::filesystem::current_path(previous);

    EXPECT_EQ(g_engine.m_logging, 1);
    // The temporary folder may be reached through a link, so the comparison uses its resolved
    // path.
    EXPECT_EQ(std::string(g_engine.m_startDir), std::filesystem::canonical(dir).string());
    os::Log("platform line %d", 9);
    // The sink is detached so that platform lines in later tests do not go to this log.
    os::SetLogSink(nullptr);
    std::string text =
        ReadFile(std::filesystem::canonical(dir).string() + "/Data/LogFiles/BrontaxOnline_Log_3-4-2026_5-6.txt");
    EXPECT_NE(text.find("| platform line 9\n"), std::string::npos) << text;
}

// RecordBox is a plain function without state of its own, so it collects its calls here. The tests
// that read the list clear it first.
std::vector<std::string> g_boxes;
void RecordBox(const char* title, const char* text, os::MessageBoxIcon icon) {
    g_boxes.push_back(std::string(title) + "|" + text + "|" + (icon == os::MessageBoxIcon::Stop ? "stop" : "other"));
}

TEST_F(LogTest, ReportErrorLogsAndShowsAStopBox) {
    std::string path = StartFileLog();
    g_boxes.clear();
    os::SetMessageBoxPresenter(RecordBox);
    ReportError("%s", "Direct3DCreate9 failed!");
    // Reset before the checks, because a failing ASSERT leaves the test at once and would keep
    // RecordBox installed.
    os::SetMessageBoxPresenter(nullptr);

    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Error!|Direct3DCreate9 failed!|stop");
    EXPECT_NE(ReadFile(path).find("| CGameEngine::[Error! Direct3DCreate9 failed!]\n"), std::string::npos);
}

// With no presenter set, the error must still reach standard output and no box may be recorded.
TEST_F(LogTest, ReportErrorWithoutAPresenterOnlyLogs) {
    g_boxes.clear();
    testing::internal::CaptureStdout();
    ReportError("no display");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CGameEngine::[Error! no display]"), std::string::npos);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(LogTest, EngineStateChangesAreLogged) {
    testing::internal::CaptureStdout();
    g_engine.SetEngineState(ENGINE_STATE_QUIT);
    // The state is logged as its number, which is -1 for quitting. Comparing the whole output also
    // shows that one change writes one line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CGameEngine::[Engine state changed to '-1']\n");
    EXPECT_EQ(g_engine.m_state, -1);
}

}  // namespace
