// Package tests run inside a private temporary folder that is also the
// current directory, as the game runs inside its game folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/package.h"
#include "engine_fixture.h"

class PackageFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        previousDir = cwd;
        free(cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        logPath = StartFileLog();
    }

    void TearDown() override {
        ASSERT_EQ(chdir(previousDir.c_str()), 0);
        EngineFixture::TearDown();
    }

    // Writes a file under the folder, making its parent folders.
    void Put(const std::string& relative, const std::string& bytes) {
        std::filesystem::path p = std::filesystem::path(dir) / relative;
        std::filesystem::create_directories(p.parent_path());
        WriteFile(p.string(), bytes);
    }

    std::string Log() const { return ReadFile(logPath); }

    // The console's scroll-back, oldest first.
    std::vector<std::string> ConsoleLines() const {
        std::vector<std::string> lines;
        for (int i = CONSOLE_LINE_COUNT - 1; i >= 0; --i)
            if (g_engine.m_console.m_lines[i][0]) lines.push_back(g_engine.m_console.m_lines[i]);
        return lines;
    }

    // Names in the folder, for checking that nothing was left behind.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string previousDir;
    std::string logPath;
};

// Little-endian record bytes for hand-made archives.
inline std::string Record(const std::string& name, int32_t size, int32_t offset) {
    std::string r(PACKAGE_RECORD_SIZE, '\0');
    std::memcpy(&r[0], name.data(), std::min<size_t>(name.size(), PACKAGE_NAME_SIZE));
    for (int i = 0; i < 4; ++i) {
        r[128 + i] = char(uint32_t(size) >> (8 * i));
        r[132 + i] = char(uint32_t(offset) >> (8 * i));
    }
    return r;
}
