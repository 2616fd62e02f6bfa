/*
 * Checks how the console prints, runs, edits and recalls lines, and how it runs config files. Type
 * sends characters one by one through ConsoleKey, and Enter runs the input line; other tests call
 * ConsoleExecute or ExecConfigFile directly. Results are read back from the global variable table,
 * the scroll-back, the log file and captured standard output. In m_lines the newest line is at
 * index 0, while ConsoleLines returns the oldest first, so the two are indexed from opposite ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/console_commands.h"
#include "base/log.h"
#include "engine_fixture.h"

namespace {

class ConsoleTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        logPath = StartFileLog();
    }

    CConsole* console() { return &g_engine.m_console; }

    void Type(const std::string& text) {
        for (char c : text) {
            // The cast keeps bytes above 127 from arriving as negative key codes where char is
            // signed.
            ConsoleKey(console(), static_cast<unsigned char>(c));
        }
    }

    std::string logPath;
};

TEST_F(ConsoleTest, PrintKeepsTheNewest100LinesAndLogsEach) {
    for (int i = 1; i <= 101; ++i) {
        ConsolePrint(console(), "line %d", i);
    }
    EXPECT_STREQ(console()->m_lines[0], "line 101");
    EXPECT_STREQ(console()->m_lines[99], "line 2");
    EXPECT_NE(ReadFile(logPath).find("| CConsole::[line 1]\n"), std::string::npos);

    // Printed text is cut to 1023 characters, so 477 of these 1500 are dropped.
    std::string longText(1500, 'z');
    ConsolePrint(console(), "%s", longText.c_str());
    EXPECT_EQ(std::string(console()->m_lines[0]), std::string(1023, 'z'));
}

TEST_F(ConsoleTest, PrintBeforeStartUpIsDropped) {
    // Zero here stands for an engine that has not started yet. Such a print must reach neither
    // standard output nor the scroll-back.
    g_engine.m_logging = 0;
    testing::internal::CaptureStdout();
    ConsolePrint(console(), "too early");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(console()->m_lines[0], "");
}

TEST_F(ConsoleTest, LinesSetShowOrRefuseVariables) {
    struct Case {
        const char* line;
        uint8_t echo;
        // 0 means the line was passed over, being empty or starting with a blank. Anything else
        // gives 1, even an unknown name or a refused value, so 1 does not mean success.
        int result;
        // The variable looked at afterwards. For lines that set nothing it shows that gv_showfps
        // kept its default.
        int row;
        float value;
        const char* printed;  // newest scroll-back line, "" for none
    };
    // A leading blank disables a line but a leading tab does not. Confirmations appear only with
    // echo 1, whereas refusals and unknown names are printed with echo 0 too. The two
    // gv_civ_density cases run the same line and show that only the first row of that name
    // changes.
    const Case cases[] = {
        {"", 1, 0, GV_SHOWFPS, 1.0f, ""},
        {" gv_showfps 0", 1, 0, GV_SHOWFPS, 1.0f, ""},
        {"GV_SHOWFPS 0", 0, 1, GV_SHOWFPS, 0.0f, ""},
        {"gv_showfps 0.5", 1, 1, GV_SHOWFPS, 0.5f, "gv_showfps set to 0.500000"},
        {"gv_showfps show", 1, 1, GV_SHOWFPS, 1.0f, "gv_showfps is 1.000000"},
        {"gv_showfps SHOW", 0, 1, GV_SHOWFPS, 1.0f, ""},
        {"gv_showfps", 1, 1, GV_SHOWFPS, 1.0f, "gv_showfps is 1.000000"},
        {"gv_civ_density 2", 0, 1, GV_CIV_DENSITY, 2.0f, ""},
        {"gv_civ_density 2", 0, 1, GV_CIV_DENSITY_2, 0.0f, ""},
        {"\tgv_vsync 0", 0, 1, GV_VSYNC, 0.0f, ""},
        {"gv_nothing 1", 0, 1, GV_SHOWFPS, 1.0f, "Unknown command/variable 'gv_nothing'"},
        {"gv_showfps abc", 0, 1, GV_SHOWFPS, 1.0f, "Refused 'gv_showfps': 'abc' is not a number"},
        {"gv_showfps nan", 0, 1, GV_SHOWFPS, 1.0f, "Refused 'gv_showfps': 'nan' is not a number"},
    };
    for (const Case& c : cases) {
        // Without the reset, a case that sets gv_showfps to 0 would spoil the later ones that
        // expect 1.
        ResetConsoleVariables();
        console()->Clear();
        EXPECT_EQ(ConsoleExecute(console(), c.line, c.echo), c.result) << c.line;
        EXPECT_FLOAT_EQ(ConsoleVariables[c.row].value, c.value) << c.line;
        EXPECT_STREQ(console()->m_lines[0], c.printed) << c.line;
    }
}

TEST_F(ConsoleTest, TypedLinesAreEchoedAndFileLinesAreNot) {
    ConsoleExecute(console(), "gv_vsync 0", 1);
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"gv_vsync 0", "gv_vsync set to 0.000000"}));
    console()->Clear();
    ConsoleExecute(console(), "gv_vsync 1", 0);
    EXPECT_TRUE(ConsoleLines().empty());
}

TEST_F(ConsoleTest, OverLongWordsAreCutWithoutOverrun) {
    std::string name(3000, 'n');
    EXPECT_EQ(ConsoleExecute(console(), name.c_str(), 1), 1);
    // Two cuts apply. The word is cut to 1023 characters, then the message to 1023 as a whole; its
    // opening takes 26, so 997 of the n's remain and the closing quote is lost.
    std::string expected = "Unknown command/variable '" + std::string(1023, 'n') + "'";
    EXPECT_EQ(std::string(console()->m_lines[0]), expected.substr(0, 1023));

    // A number too large for a float is refused like any other value that is not a number.
    std::string value = "gv_showfps " + std::string(3000, '7');
    ConsoleExecute(console(), value.c_str(), 0);
    // 3000 digits lie far beyond the largest float, about 3.4e38. The variable must keep its
    // default and not become infinite.
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_SHOWFPS].value, 1.0f);
}

TEST_F(ConsoleTest, TypingEnterAndRecall) {
    console()->Open();
    Type("gv_vsync 0");
    EXPECT_EQ(console()->m_inputLength, 10);
    ConsoleKey(console(), 13);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_VSYNC].value, 0.0f);
    EXPECT_EQ(console()->m_inputLength, 0);
    EXPECT_STREQ(console()->m_input, "");
    EXPECT_STREQ(console()->m_previous, "gv_vsync 0");

    // ConsoleKeyDown takes key codes, not characters: 38 brings back the previous line, and 40
    // leaves the input empty. Recall must restore the length along with the text, or further
    // typing would start in the wrong place.
    ConsoleKeyDown(console(), 40);
    EXPECT_STREQ(console()->m_input, "");
    ConsoleKeyDown(console(), 38);
    EXPECT_STREQ(console()->m_input, "gv_vsync 0");
    EXPECT_EQ(console()->m_inputLength, 10);
}

TEST_F(ConsoleTest, InputLineLimitsAndBackspace) {
    // Backspace on an empty line must not take the length below zero.
    ConsoleKey(console(), 8);
    EXPECT_EQ(console()->m_inputLength, 0);
    Type(std::string(70, 'a'));
    EXPECT_EQ(console()->m_inputLength, CONSOLE_MAX_INPUT);
    EXPECT_EQ(std::string(console()->m_input), std::string(63, 'a'));
    ConsoleKey(console(), 8);
    EXPECT_EQ(console()->m_inputLength, 62);
    // Backspace overwrites the last character with a blank instead of ending the string there, so
    // m_inputLength, not strlen, tells where the input ends.
    EXPECT_EQ(console()->m_input[62], ' ');
    // Tab and Escape are control characters and add nothing to the line.
    ConsoleKey(console(), 9);
    ConsoleKey(console(), 27);
    EXPECT_EQ(console()->m_inputLength, 62);

    // A line of blanks left by Backspace counts as empty.
    console()->Reset();
    Type("ab");
    ConsoleKey(console(), 8);
    ConsoleKey(console(), 8);
    ConsoleKey(console(), 13);
    EXPECT_STREQ(console()->m_previous, "");
}

TEST_F(ConsoleTest, CloseKeysAreDebouncedAgainstTheLastToggle) {
    clock.Advance(1000);
    console()->Open();
    // The debounce measures from this global stamp, so it is set to the moment of opening.
    ConsoleToggleTime = g_engine.m_pTimer->GetTime();
    clock.Advance(100);
    ConsoleKey(console(), '`');
    EXPECT_EQ(console()->IsOpen(), 1) << "within 125 ms of opening";
    // 100 + 30 = 130 ms since opening, just past the 125 ms limit. The refused key must not have
    // restarted the wait, because only 30 ms have passed since then.
    clock.Advance(30);
    ConsoleKey(console(), '~');
    EXPECT_EQ(console()->IsOpen(), 0);
    // Closing stamps the time as well, so an opening key that follows at once can be debounced in
    // turn.
    EXPECT_DOUBLE_EQ(ConsoleToggleTime, g_engine.m_pTimer->GetTime());
    EXPECT_EQ(console()->m_inputLength, 0) << "the toggle characters are not typed";
}

TEST_F(ConsoleTest, RemoteConsolePasswordNeverShowsInTheClear) {
    console()->Open();
    testing::internal::CaptureStdout();
    Type("rcon_password hunter2hunter2hunter2");
    ConsoleKey(console(), 13);
    std::string out = testing::internal::GetCapturedStdout();

    // The password is 21 characters and is stored cut to 15. The typed line is 35 long and fits
    // the input, so the cut is made when the password is stored.
    EXPECT_STREQ(RconPassword, "hunter2hunter2h");
    // Looking for the repeated fragment also catches a password that leaks only in part.
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(logPath).find("hunter2"), std::string::npos);
    for (const std::string& line : ConsoleLines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }

    // Recalling the line and running it again sets the same password, not an empty one.
    ConsoleKeyDown(console(), 38);
    // The recalled line has to hold the real text. If it held the masked form, this would set
    // asterisks as the password.
    ConsoleKey(console(), 13);
    EXPECT_STREQ(RconPassword, "hunter2hunter2h");

    // A password sent on to the server is hidden in the typed line and in the command's own line.
    testing::internal::CaptureStdout();
    // Mixed case checks that the masking ignores case yet shows the command words as typed.
    // Everything after them is hidden, the extra word included.
    Type("RCON Rcon_Password hunter2 more");
    ConsoleKey(console(), 13);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(logPath).find("hunter2"), std::string::npos);
    // The echoed line comes first and the command's own message last, so the echo is second from
    // the end.
    EXPECT_EQ(ConsoleLines()[ConsoleLines().size() - 2], "RCON Rcon_Password ********");
    EXPECT_EQ(ConsoleLines().back(), "Executing remote console command 'Rcon_Password ********'");
}

TEST_F(ConsoleTest, MaskingLeavesOtherLinesAlone) {
    // The mask applies only when rcon_password is the first word or directly follows rcon. It is
    // always eight asterisks, even with no value given, so it shows neither the length of a
    // password nor whether there was one.
    struct Case {
        const char* line;
        const char* shown;
    } cases[] = {
        {"rcon_password abc", "rcon_password ********"},
        {"rcon_password", "rcon_password ********"},
        {"rcon kick 3", "rcon kick 3"},
        {"rcon rcon_password x", "rcon rcon_password ********"},
        {"say rcon_password x", "say rcon_password x"},
        {"gv_showfps 1", "gv_showfps 1"},
    };
    for (const Case& c : cases) {
        char shown[64];
        MaskConsoleSecret(c.line, shown, sizeof(shown));
        EXPECT_STREQ(shown, c.shown) << c.line;
    }
}

TEST_F(ConsoleTest, ControlBytesNeverReachTheLogTheTerminalOrTheScrollBack) {
    testing::internal::CaptureStdout();
    ConsoleExecute(console(), "rcon \x1b]0;title\x07\x1b[2J\x7f\tend", 1);
    ConsoleExecute(console(), "gv_\x1b[31m 1", 0);
    ConsolePrint(console(), "printed \x1b[0m\r\n");
    std::string out = testing::internal::GetCapturedStdout();
    std::string log = ReadFile(logPath);
    // Line feed is not in this list because the log itself ends its lines with it.
    for (char bad : {'\x1b', '\x07', '\x7f', '\r'}) {
        EXPECT_EQ(out.find(bad), std::string::npos) << static_cast<int>(bad);
        EXPECT_EQ(log.find(bad), std::string::npos) << static_cast<int>(bad);
        for (const std::string& line : ConsoleLines()) {
            EXPECT_EQ(line.find(bad), std::string::npos) << line;
        }
    }
    // Each control byte becomes one question mark, so the text keeps its length; the two in a row
    // are the bell and the escape after it. Tab passes unchanged.
    EXPECT_NE(log.find("Executing remote console command '?]0;title??[2J?\tend'"), std::string::npos) << log;
    EXPECT_NE(log.find("Unknown command/variable 'gv_?[31m'"), std::string::npos) << log;

    // DEL is not typed onto the input line.
    ConsoleKey(console(), 127);
    EXPECT_EQ(console()->m_inputLength, 0);
}

class ConfigFileTest : public ConsoleTest {};

TEST_F(ConfigFileTest, RunsEachLineOnceWithSkipsAndAnyLineEnds) {
    std::string path = Path("Config.cfg");
    // The first two lines are skipped, one for its slashes and one for its leading blank. The last
    // line has no line end and must still run.
    WriteFile(path,
              "// gv_showfps 5\r\n"
              " gv_vsync 5\r\n"
              "\r\n"
              "\n"
              "gv_windowed 1\r\n"
              "\tgv_specular 0\n"
              "gv_screenwidth 1024\r\n"
              "gv_screenheight 768");
    ExecConfigFile(path.c_str(), console());
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_SHOWFPS].value, 1.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_VSYNC].value, 1.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_WINDOWED].value, 1.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_SPECULAR].value, 0.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_SCREENWIDTH].value, 1024.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_SCREENHEIGHT].value, 768.0f);
    EXPECT_TRUE(ConsoleLines().empty()) << "file lines are not echoed";
    std::string log = ReadFile(logPath);
    EXPECT_NE(log.find("CConsole::[Executing config file '" + path + "']"), std::string::npos);
}

TEST_F(ConfigFileTest, AnOverLongLineIsCutAndTheNextLineStillRuns) {
    std::string path = Path("long.cfg");
    // The line is 5011 characters long, with its command well inside the part that is kept. The
    // rest has to be thrown away up to the line end; run as a line of its own, it would print an
    // unknown-name message over the one expected below.
    WriteFile(path, "gv_vsync 0 " + std::string(5000, 'x') + "\ngv_windowed 1\n");
    ExecConfigFile(path.c_str(), console());
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_VSYNC].value, 0.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_WINDOWED].value, 1.0f);
    EXPECT_NE(std::string(console()->m_lines[0]).find("longer than 2047 characters"), std::string::npos);
}

TEST_F(ConfigFileTest, LoneCarriageReturnsEndLinesAndAZeroByteLosesOnlyItsOwnLine) {
    std::string path = Path("mac.cfg");
    const char bytes[] =
        "gv_vsync 0\rgv_windowed 1\rgv_specular 0 \0 gv_clipping 5\r\ngv_weather 3\r\rgv_reversemode 0\0\ngv_skidmarks "
        "0";
    // The explicit length keeps the zero bytes inside the text, where a plain C string would stop
    // at the first. Only the literal's own terminator is left off.
    WriteFile(path, std::string(bytes, sizeof(bytes) - 1));
    ExecConfigFile(path.c_str(), console());
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_VSYNC].value, 0.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_WINDOWED].value, 1.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_SPECULAR].value, 1.0f) << "a line with a zero byte is refused whole";
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_CLIPPING].value, 1.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_WEATHER].value, 3.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_REVERSEMODE].value, 1.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_SKIDMARKS].value, 0.0f);
    std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Refused line 3 of '" + path + "': it holds a zero byte");
    EXPECT_EQ(lines[1], "Refused line 6 of '" + path + "': it holds a zero byte");
}

TEST_F(ConfigFileTest, MissingFileIsOnlyLogged) {
    std::string path = Path("absent.cfg");
    ExecConfigFile(path.c_str(), console());
    EXPECT_NE(ReadFile(logPath).find("CConsole::[Unable to read config file '" + path + "']"), std::string::npos);
}

TEST_F(ConfigFileTest, ExecRunsFilesAndStopsRunawayNesting) {
    std::string inner = Path("inner.cfg");
    WriteFile(inner, "gv_specular 0\n");
    std::string outer = Path("outer.cfg");
    WriteFile(outer, "exec " + inner + "\ngv_weather 3\n");
    console()->Open();
    // The typed line holds at most 63 characters and "exec " takes five, so the path must not
    // exceed 58 or it would be cut.
    Type("exec " + outer);
    ConsoleKey(console(), 13);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_SPECULAR].value, 0.0f);
    // Set by the line after the nested exec, so the outer file carries on where it left off.
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_WEATHER].value, 3.0f);
    EXPECT_EQ(ConsoleLines().front(), "exec " + outer);
    EXPECT_EQ(ConsoleLines()[1], "Executing config '" + outer + "'...");
    EXPECT_STREQ(console()->m_input, "");

    std::string loop = Path("loop.cfg");
    // The file runs itself, so only the depth limit ends it. The refusal is the last thing
    // printed, which puts it at index 0.
    WriteFile(loop, "gv_clipping 7\nexec " + loop + "\n");
    ExecConfigFile(loop.c_str(), console());
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_CLIPPING].value, 7.0f);
    EXPECT_NE(std::string(console()->m_lines[0]).find("nested deeper than 8"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ConfigFileTest, ShippedConfigRunsCleanlyAndStartsWindowed) {
    // The files it runs (vehicle types, items) are named from the game folder, as the game runs there.
    char previous[4096];
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the checks; otherwise later tests would run from the game folder.
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(BX_GAME_DIR), 0);
    ExecConfigFile((std::string(BX_SOURCE_DIR) + "/data/Config.cfg").c_str(), &g_engine.m_console);
    ASSERT_EQ(chdir(previous), 0);
    // The streamed text is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(ConsoleLines().empty()) << ConsoleLines().front();
    // The built-in default is 0, so this value must come from the config file.
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_WINDOWED].value, 1.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_USE_LOGFILE].value, 1.0f);
    EXPECT_EQ(ReadFile(logPath).find("Unable to read config file"), std::string::npos);
}

}  // namespace
