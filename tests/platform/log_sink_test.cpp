/*
 * Installs a capturing sink and checks that os::Log delivers formatted lines to it, with a
 * 1500-character text arriving as 1023 characters, then removes the sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/log_sink.h"

namespace {
std::vector<std::string> g_lines;
void Capture(const char* line) { g_lines.emplace_back(line); }
}  // namespace

TEST(LogSink, LinesReachTheInstalledSinkAndLongTextIsCut) {
    g_lines.clear();
    os::SetLogSink(Capture);
    os::Log("value %d", 7);
    std::string longText(1500, 'x');
    os::Log("%s", longText.c_str());
    os::SetLogSink(nullptr);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "value 7");
    EXPECT_EQ(g_lines[1].size(), 1023u);
}
