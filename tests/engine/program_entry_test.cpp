// Command-line switches, the version file, console-script lines and the crash log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/crash_log.h"
#include "base/scripted_run.h"
#include "engine_fixture.h"
#include "game/program_entry.h"

// The words are looked for anywhere in the whole line, program path included, and letter case
// counts. A folder named versions is therefore enough for SWITCH_VERSION, while VERSION in
// capitals matches nothing and falls back to SWITCH_PLAY. Where several words match, the order in
// the test's name decides.
TEST(ProgramSwitches, PlayWinsThenGenTexturesThenVersion) {
    struct Case {
        const char* line;
        ProgramSwitch chosen;
    };
    const Case cases[] = {
        {"./BrontaxOnline play version", SWITCH_PLAY},
        {"./BrontaxOnline gen_textures version", SWITCH_GEN_TEXTURES},
        {"./BrontaxOnline version", SWITCH_VERSION},
        {"/games/versions/BrontaxOnline", SWITCH_VERSION},
        {"/home/player/BrontaxOnline version", SWITCH_PLAY},  // "player" holds "play"
        {"./BrontaxOnline", SWITCH_PLAY},
        {"./BrontaxOnline VERSION", SWITCH_PLAY},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseSwitch(c.line), c.chosen) << c.line;
}

// Arguments are joined with a space after each one, so the line ends in a space too.
TEST(ProgramSwitches, CommandLineIsJoinedAndCutToFit) {
    // "./game" and "version" with their spaces take 7 + 8 = 15 characters, which with the
    // terminator fill these 16 bytes exactly. No character of the third argument can fit.
    char line[16];
    char a[] = "./game", b[] = "version", c[] = "something-long";
    char* argv[] = {a, b, c};
    CopyCommandLine(3, argv, line, sizeof(line));
    EXPECT_STREQ(line, "./game version ");
    // The buffer still holds the joined line here, so this also shows that an argument count of
    // zero replaces the old contents.
    CopyCommandLine(0, argv, line, sizeof(line));
    EXPECT_STREQ(line, "Empty");
}

class VersionFileTest : public EngineFixture {};

// WriteVersionFile takes no path and writes ver.txt into the working directory, so the test steps
// into the fixture's folder and back out again.
TEST_F(VersionFileTest, WritesExactlyTheVersionNumbers) {
    char previous[1024];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    WriteVersionFile();
    ASSERT_EQ(chdir(previous), 0);
    // The whole file is compared, so a trailing newline would fail here.
    EXPECT_EQ(ReadFile(Path("ver.txt")), "0 101");
}

// A line is accepted when it has a non-negative decimal frame, blanks or a tab, and then some
// text. The line ending is stripped from the text, and blanks inside it are kept.
TEST(ConsoleScript, LinesNeedAFrameAndAText) {
    struct Case {
        const char* line;
        bool ok;
        int32_t frame;
        const char* text;
    };
    // The refused rows differ in their reason: no number, a minus sign, no text after the number,
    // a number above the int32_t limit of 2147483647, and letters stuck to the digits.
    const Case cases[] = {
        {"3 exit\n", true, 3, "exit"},
        {"0\tgv_showfps 1\r\n", true, 0, "gv_showfps 1"},
        {"12   set_gravity -9.8", true, 12, "set_gravity -9.8"},
        {"exit", false, 0, ""},
        {"-1 exit", false, 0, ""},
        {"5", false, 0, ""},
        {"5 ", false, 0, ""},
        {"99999999999 exit", false, 0, ""},
        {"4x exit", false, 0, ""},
    };
    for (const Case& c : cases) {
        ScriptedLine parsed{};
        EXPECT_EQ(ParseScriptLine(c.line, &parsed), c.ok) << c.line;
        // For a refused line the contents of parsed are left unchecked, so the frame and text in
        // those rows are mere fillers.
        if (c.ok) {
            EXPECT_EQ(parsed.frame, c.frame) << c.line;
            EXPECT_STREQ(parsed.text, c.text) << c.line;
        }
    }
}

TEST(ConsoleScript, OverlongLineIsRefused) {
    // The text after the frame is ten characters over SCRIPT_LINE_LENGTH, so it is too long even
    // without its "1 " prefix.
    std::string line = "1 " + std::string(SCRIPT_LINE_LENGTH + 10, 'a');
    ScriptedLine parsed{};
    EXPECT_FALSE(ParseScriptLine(line.c_str(), &parsed));
}

using ConsoleScriptFile = EngineFixture;

TEST_F(ConsoleScriptFile, OverlongLinesAreRefusedWholeAndPasswordsMasked) {
    const std::string path = Path("script.txt");
    // The first line has 7 + 502 = 509 characters before " 2 savemap injected". A loader that read
    // in fixed pieces and took the remainder for a new line would schedule savemap at frame 2.
    WriteFile(path, "1 help " + std::string(502, 'A') + " 2 savemap injected\n" +  // its rest must not run
                        "3 rcon_password " + std::string(300, 'p') + "\n" +        // refused, never shown
                        "4 rcon rcon_password hunter2 " + std::string(1000, 'q') + "\n" + "5 version\n");
    ScriptedRun run{};
    // Refusals are reported on standard output, so it is captured to check what they reveal.
    testing::internal::CaptureStdout();
    // Refused lines do not make the load fail; they are reported and left out, and the load still
    // returns true.
    ASSERT_TRUE(LoadConsoleScript(path.c_str(), &run));
    const std::string out = testing::internal::GetCapturedStdout();
    // Of the four lines in the script, the first three are too long, which leaves the one for
    // frame 5.
    ASSERT_EQ(run.lineCount, 1);
    EXPECT_EQ(run.lines[0].frame, 5);
    EXPECT_STREQ(run.lines[0].text, "version");
    EXPECT_EQ(out.find("savemap"), std::string::npos) << out;
    // Three letters in a row are enough to catch even a short piece of the 300-letter password.
    EXPECT_EQ(out.find("ppp"), std::string::npos) << out;
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
    EXPECT_NE(out.find("bad line '3 rcon_password ********': longer than a console line"), std::string::npos) << out;
}

class CrashLogTest : public EngineFixture {};

TEST_F(CrashLogTest, FatalSignalNamesItselfAndKeepsTheSanitizersReport) {
    const std::string path = Path("crash.txt");
#if defined(__SANITIZE_ADDRESS__)
    const char* report = "AddressSanitizer: SEGV on unknown address";  // the sanitizer still reports
#else
    const char* report = "";
#endif
    // EXPECT_DEATH runs the block in a child process, so the crash and the reporter's setup stay
    // there. The parent then reads the file that the dying child left behind.
    EXPECT_DEATH(
        {
            SetupCrashReporter(path.c_str());
            RecordCrashLogLine("about to fall");
            // Through a volatile pointer, so the compiler neither sees nor drops the bad write.
            volatile int* volatile target = reinterpret_cast<volatile int*>(uintptr_t(0x10));
            *target = 1;
        },
        report);
    const std::string text = ReadFile(path);
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the signal line opens the file.
    EXPECT_EQ(text.rfind("Fatal signal 11 (SIGSEGV) at address 0x10\n", 0), 0u) << text;
    EXPECT_NE(text.find("about to fall\n"), std::string::npos) << text;
}

// The log keeps the newest hundred lines and drops the oldest first.
TEST_F(CrashLogTest, KeepsTheLastHundredLinesInOrder) {
    SetupCrashReporter(Path("crash.txt").c_str());
    for (int i = 0; i < 150; ++i) RecordCrashLogLine(("line " + std::to_string(i)).c_str());
    // At twice the limit, the line is cut to CRASH_LOG_LINE_LENGTH - 1 characters, which leaves
    // one byte for the terminator.
    RecordCrashLogLine(std::string(CRASH_LOG_LINE_LENGTH * 2, 'x').c_str());
    CloseCrashReporter();
    ASSERT_TRUE(WriteCrashLog());
    std::string text = ReadFile(Path("crash.txt"));
    EXPECT_EQ(text.find("line 49\n"), std::string::npos);
    EXPECT_EQ(text.rfind("line 52\n", 0), 0u);
    EXPECT_NE(text.find("line 149\n" + std::string(CRASH_LOG_LINE_LENGTH - 1, 'x') + "\nLeaving main() function\n"),
              std::string::npos);
}
