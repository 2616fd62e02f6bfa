// Shared set-up of the engine tests: a private temporary folder, a virtual clock
// driving the engine timer, and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "game/game_engine.h"
#include "platform/os/clock.h"
#include "platform/os/virtual_clock.h"
#include "support/temp_dir.h"

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("engine"));
        dir = temp.Path();
        os::SetClock(&clock);
        delete g_engine.m_pTimer;
        g_engine.m_pTimer = new Win32Timer();
        ResetConsoleVariables();
        g_engine.m_console.Reset();
    }

    void TearDown() override {
        g_engine.m_logging = 0;
        delete g_engine.m_pTimer;
        g_engine.m_pTimer = nullptr;
        os::SetClock(nullptr);
    }

    // Starts file logging into a log file inside the temporary folder.
    std::string StartFileLog() {
        std::string path = dir + "/test_log.txt";
        std::snprintf(g_engine.m_logPath, sizeof(g_engine.m_logPath), "%s", path.c_str());
        g_engine.m_logging = 1;
        return path;
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // The console's scroll-back from the oldest line to the newest, empty lines left out.
    static std::vector<std::string> ConsoleLines() {
        std::vector<std::string> lines;
        for (int i = CONSOLE_LINE_COUNT - 1; i >= 0; --i) {
            if (g_engine.m_console.m_lines[i][0]) {
                lines.emplace_back(g_engine.m_console.m_lines[i]);
            }
        }
        return lines;
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    os::VirtualClock clock;
    TempDir temp;
    std::string dir;
};
