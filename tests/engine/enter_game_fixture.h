// A private game folder that links the generated content (optionally without
// some files), the recording device behind the engine, and a run of entering
// the game with its log captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "devices/graphics_device.h"
#include "engine_fixture.h"
#include "game/engine_startup.h"

class EnterGameFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        previousDir = cwd;
        setenv("BX_DISPLAY", "headless", 1);
        g_engine.m_logging = 1;
        ConsoleVariables[GV_USE_LOGFILE].value = 0;
    }

    void TearDown() override {
        if (g_direct3d.m_d3d) g_direct3d.Shutdown();
        (void)chdir(previousDir.c_str());
        EngineFixture::TearDown();
    }

    // Links every generated file into the folder, leaving out the given game
    // paths (relative to the game folder, with slashes), and enters it.
    void MakeGameFolder(const std::set<std::string>& leftOut = {}) {
        namespace fs = std::filesystem;
        const fs::path game = BX_GAME_DIR;
        Link(game / "data", fs::path(dir) / "data", "data", leftOut);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    // Creates the device and enters the game; returns the lines it logged.
    std::vector<std::string> Enter() {
        EXPECT_EQ(g_direct3d.Create(), 1);
        testing::internal::CaptureStdout();
        EnterGame(&g_engine);
        return Lines(testing::internal::GetCapturedStdout());
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // The main menu opens and loading then ends; the loading screen's own
    // texture lines may follow the last percentage.
    static void ExpectMenuThenLoadingComplete(const std::vector<std::string>& lines) {
        auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
        const auto menu = at("CConsole::[Finished entering Main Menu...]"), complete = at("[100%] Loading Complete...");
        ASSERT_LT(complete, static_cast<long>(lines.size()));
        EXPECT_LT(menu, complete);
        for (auto i = complete + 1; i < static_cast<long>(lines.size()); ++i)
            EXPECT_NE(lines[i].rfind("[", 0), 0u) << "after loading completed: " << lines[i];
    }

    std::string previousDir;

private:
    // Links files one by one below folders that hold a left-out path, whole folders elsewhere.
    static void Link(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& relative,
                     const std::set<std::string>& leftOut) {
        namespace fs = std::filesystem;
        bool holdsLeftOut = false;
        for (const std::string& path : leftOut)
            if (path.rfind(relative + "/", 0) == 0) holdsLeftOut = true;
        if (!holdsLeftOut) {
            fs::create_directory_symlink(from, to);
            return;
        }
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) {
            std::string name = relative + "/" + entry.path().filename().string();
            if (leftOut.count(name)) continue;
            if (entry.is_directory())
                Link(entry.path(), to / entry.path().filename(), name, leftOut);
            else
                fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    }
};
