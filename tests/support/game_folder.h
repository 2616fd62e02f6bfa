// A private game folder for end-to-end runs of the real executable: Config.cfg
// copied from the built game, every entry of its data folder linked, and an
// empty data/LogFiles of its own, so runs never share logs or screenshots.
// Run starts BrontaxOnline inside it and returns the lines it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "support/temp_dir.h"

// Settings of an unattended headless run: no window, recorded audio, the
// virtual clock and fixed fonts.
inline const char kHeadlessRun[] = "BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed";

// On an 800 x 600 screen "Practice Offline" of the main menu sits at (400, 270)
// and "Start Offline Practice" of the map selection at (400, 445).
inline const char kStartOfflineInput[] =
    "140 mouse_pos 400 270\n142 button_down 0\n144 button_up 0\n"
    "160 mouse_pos 400 445\n162 button_down 0\n164 button_up 0\n";

class GameFolder {
public:
    // Makes /tmp/bx_NAME_XXXXXX as a game folder. The data entries named in
    // `ownCopies` are made as empty folders of its own instead of links.
    bool Make(const char* name, std::initializer_list<const char*> ownCopies = {}) {
        namespace fs = std::filesystem;
        if (!m_temp.Make(name)) return false;
        const fs::path game = BX_GAME_DIR, dir = m_temp.Path();
        std::error_code error;
        fs::copy_file(game / "Config.cfg", dir / "Config.cfg", error);
        if (error) return false;
        fs::create_directories(dir / "data" / "LogFiles", error);
        if (error) return false;
        for (const auto& entry : fs::directory_iterator(game / "data", error)) {
            const std::string entryName = entry.path().filename().string();
            bool own = entryName == "LogFiles";
            for (const char* copy : ownCopies) own = own || entryName == copy;
            if (own) {
                fs::create_directories(dir / "data" / entryName, error);
            } else {
                fs::create_symlink(entry.path(), dir / "data" / entryName, error);
            }
            if (error) return false;
        }
        return !error;
    }

    const std::string& Path() const { return m_temp.Path(); }
    std::string File(const std::string& name) const { return m_temp.File(name); }

    // Writes a file (an input or console script) into the folder.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }

    // Runs "BrontaxOnline ARGUMENTS" in the folder with the BX_ settings given
    // ("BX_A=1 BX_B=2"), its output going to output.txt; returns the output's
    // lines. A run that does not exit with code 0 fails the test.
    std::vector<std::string> Run(const std::string& settings, const std::string& arguments = "play") {
        const std::string command = "cd '" + Path() + "' && env " + settings + " '" + std::string(BX_GAME_DIR) +
                                    "/BrontaxOnline' " + arguments + " > output.txt 2>&1";
        const int status = std::system(command.c_str());
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(m_exitCode, 0) << "the run of '" << settings << "' did not end cleanly";
        return ReadLines("output.txt");
    }

    // The exit code of the last Run (-1 when it did not exit normally).
    int ExitCode() const { return m_exitCode; }

    std::vector<std::string> ReadLines(const std::string& name) const {
        std::ifstream in(File(name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    TempDir m_temp;
    int m_exitCode = -1;
};

// Searches of a run's output.
namespace run_lines {

// The first line at or after `from` that holds the text; lines.size() if none.
inline size_t IndexOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) return i;
    }
    return lines.size();
}

inline bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return IndexOf(lines, text) < lines.size();
}

// The lines that start with the prefix, in order.
inline std::vector<std::string> StartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
}

}  // namespace run_lines
