/*
 * Runs command lines through ConsoleExecute and checks what they leave behind: scroll-back lines,
 * log text, engine state, scene values and the gang name lists. Run empties the scroll-back before
 * it executes a line, so the vector it returns holds only that line's output, oldest first. The
 * echo argument is 1 for a line as if typed and 0 for one run silently, and several expectations
 * rest on that difference. SetUp brings the engine up first and then starts the log that some
 * tests read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/console_commands.h"
#include "base/gang_name_lists.h"
#include "engine_fixture.h"
#include "render/scene_state.h"

namespace {

class ConsoleCommandTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        logPath = StartFileLog();
        // The lists are global and outlive the fixture, so names stored by one test would
        // otherwise show up in another test's checks for empty slots and zero counts.
        std::memset(GangDefinitions, 0, sizeof(GangDefinitions));
    }

    CConsole* console() { return &g_engine.m_console; }

    std::vector<std::string> Run(const char* line, uint8_t echo) {
        console()->Clear();
        ConsoleExecute(console(), line, echo);
        return ConsoleLines();
    }

    std::string logPath;
};

TEST_F(ConsoleCommandTest, LookupIgnoresCase) {
    EXPECT_EQ(FindConsoleCommand("clear"), CMD_CLEAR);
    EXPECT_EQ(FindConsoleCommand("SET_GRAVITY"), CMD_SET_GRAVITY);
    EXPECT_EQ(FindConsoleCommand("Rcon"), CMD_RCON);
    // The whole word has to match, so one extra character after a valid name finds nothing.
    EXPECT_EQ(FindConsoleCommand("rcon_"), -1);
    EXPECT_STREQ(ConsoleCommands[CONSOLE_COMMAND_COUNT - 1].name, "control_gangster");
}

TEST_F(ConsoleCommandTest, EchoOnlyCommandsPrintOnlyWhenTyped) {
    struct Case {
        const char* line;
        size_t typedLines;  // including the echoed line itself
    };
    // The 1 is the echoed line and the 3 are a heading and two dashed rules. With 116 variables
    // the last entry comes to 1 + 3 + 116 - 16 = 104, which std::min lowers to the 100 lines kept.
    const Case cases[] = {
        {"help", 8},
        {"version", 2},
        {"command_list", 1 + 3 + CONSOLE_COMMAND_COUNT},
        {"variable_list", 1 + 3 + CONSOLE_VARIABLE_COUNT - 16},  // the scroll-back holds 100
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Run(c.line, 0).empty()) << c.line;
        EXPECT_EQ(Run(c.line, 1).size(), std::min<size_t>(c.typedLines, CONSOLE_LINE_COUNT)) << c.line;
    }
    EXPECT_EQ(Run("version", 1)[1], "Brontax Online Game Version: 0.101");
    EXPECT_EQ(Run("help", 1)[7], "   'var_name value', ie: 'gv_showfps 1.0', etc.");
}

TEST_F(ConsoleCommandTest, ListsCoverEveryRow) {
    std::vector<std::string> commands = Run("command_list", 1);
    EXPECT_EQ(commands[1], "Listing console commands...");
    EXPECT_EQ(commands[2], std::string(37, '-'));
    EXPECT_EQ(commands[3], " clear");
    // Rows start at index 3, after the echo, the heading and the first rule, so a command's enum
    // value plus 3 is the index of its line.
    EXPECT_EQ(commands[3 + CMD_OPEN_WEB_BROWSER], " open_web_browser");
    EXPECT_EQ(commands.back(), std::string(37, '-'));

    // variable_list runs past the 100-line scroll-back; the log holds every line.
    Run("variable_list", 1);
    std::string log = ReadFile(logPath);
    EXPECT_NE(log.find("CConsole::[ gv_showfps = 1.000000]"), std::string::npos);
    EXPECT_NE(log.find("CConsole::[ gv_o_humans = 1.000000]"), std::string::npos);
    // Two rows share this name. Searching for the second value from the first hit onward shows
    // that both are listed, each with its own value, in table order.
    size_t first = log.find("CConsole::[ gv_civ_density = 1.000000]");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("CConsole::[ gv_civ_density = 0.000000]", first), std::string::npos);
    // The blank after the bracket marks a listing line, so the echoed command is not counted. Each
    // search resumes one character past the last hit, which counts every line once.
    size_t count = 0;
    for (size_t at = log.find("CConsole::[ gv_"); at != std::string::npos; at = log.find("CConsole::[ gv_", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, static_cast<size_t>(CONSOLE_VARIABLE_COUNT));
}

TEST_F(ConsoleCommandTest, ClearAndExit) {
    ConsolePrint(console(), "something");
    ConsoleExecute(console(), "clear", 0);
    EXPECT_TRUE(ConsoleLines().empty());

    ConsoleExecute(console(), "exit", 0);
    EXPECT_EQ(g_engine.m_state, ENGINE_STATE_QUIT);
    EXPECT_NE(ReadFile(logPath).find("CGameEngine::[Engine state changed to '-1']"), std::string::npos);
}

TEST_F(ConsoleCommandTest, CommandsWithArgumentsPrintTheirLines) {
    EXPECT_EQ(Run("set_gravity -9.5", 0), (std::vector<std::string>{"Setting gravity to '-9.500000'"}));
    EXPECT_EQ(Run("savemap ../town.map2", 0),
              (std::vector<std::string>{"Refused 'savemap': give a file name inside data\\cities"}));
    // All words after the command name are passed on as one text, blanks included.
    EXPECT_EQ(Run("rcon kick all now", 0),
              (std::vector<std::string>{"Executing remote console command 'kick all now'"}));
    // Every row of the actor pool (seven gangs of 50) can be viewed; the console shows where it stands.
    EXPECT_EQ(Run("view_actor 350", 0), (std::vector<std::string>{"Refused 'view_actor': index must be 0 to 349"}));
    // 7 * 50 = 350, so 349 is the last valid index. A row that is not in use is still accepted,
    // and the message says so.
    EXPECT_EQ(Run("view_actor 349", 0),
              (std::vector<std::string>{"Viewing actor 349 at (0.00 0.00 0.00) [not in use]"}));
    EXPECT_EQ(Run("view_vehicle -1", 0), (std::vector<std::string>{"Refused 'view_vehicle': index must be 0 to 63"}));
    EXPECT_EQ(Run("view_vehicle 64", 0), (std::vector<std::string>{"Refused 'view_vehicle': index must be 0 to 63"}));
    // A missing argument is treated as an empty word, hence the empty quotes in the message.
    EXPECT_EQ(Run("view_vehicle", 0), (std::vector<std::string>{"Refused 'view_vehicle': '' is not a number"}));
    EXPECT_EQ(Run("view_actor one", 0), (std::vector<std::string>{"Refused 'view_actor': 'one' is not a number"}));
    EXPECT_EQ(Run("set_gravity down", 0), (std::vector<std::string>{"Refused 'set_gravity': 'down' is not a number"}));
    // Standard C number parsing accepts "inf", but the console takes only finite values.
    EXPECT_EQ(Run("hdr_key_val inf", 0), (std::vector<std::string>{"Refused 'hdr_key_val': 'inf' is not a number"}));
    // The tone mapping's key value: 0.5 at start, then what the command gives.
    g_scene.middleGrey = 0.5f;
    Run("hdr_key_val 0.3", 0);
    EXPECT_FLOAT_EQ(g_scene.middleGrey, 0.3f);
    Run("hdr_key_val x", 0);
    EXPECT_FLOAT_EQ(g_scene.middleGrey, 0.3f) << "a refused value changes nothing";
}

TEST_F(ConsoleCommandTest, NameListsFillSlotsFromOne) {
    ConsoleExecute(console(), "define_fnames 2 Tony.Vito.Sal.end.", 0);
    const GangNameList& first = GangDefinitions[2].firstNames;
    EXPECT_STREQ(first.names[0], "");
    EXPECT_STREQ(first.names[1], "Tony");
    EXPECT_STREQ(first.names[2], "Vito");
    EXPECT_STREQ(first.names[3], "Sal");
    EXPECT_STREQ(first.names[4], "");
    // The closing "end" sits in fourth place and does not raise the count.
    EXPECT_EQ(first.count, 3);

    // "end" and words beginning with a blank are skipped but still counted.
    ConsoleExecute(console(), "define_nnames 0 Ace.end.Duke. Skip.King", 0);
    const GangNameList& nick = GangDefinitions[0].nicknames;
    EXPECT_STREQ(nick.names[1], "Ace");
    EXPECT_STREQ(nick.names[2], "");
    EXPECT_STREQ(nick.names[3], "Duke");
    EXPECT_STREQ(nick.names[4], "");
    EXPECT_STREQ(nick.names[5], "King");
    // count is the number of the last filled slot, not of the names stored: three names are kept
    // here, but King is the fifth word.
    EXPECT_EQ(nick.count, 5);

    // Words after the 63rd are not stored.
    std::string many = "define_lnames 1 ";
    for (int i = 1; i <= 70; ++i) {
        many += 'N';
        many += std::to_string(i);
        many += '.';
    }
    ConsoleExecute(console(), many.c_str(), 0);
    EXPECT_EQ(GangDefinitions[1].lastNames.count, 63);
    EXPECT_STREQ(GangDefinitions[1].lastNames.names[63], "N63");
}

TEST_F(ConsoleCommandTest, MalformedNameListsAreRefusedWhole) {
    // In turn: an index past the last gang, a negative index, no index, no arguments at all, and a
    // good name followed by one of 43 characters.
    const char* lines[] = {
        "define_fnames 3 Tony.Vito.",
        "define_fnames -1 Tony.",
        "define_fnames Tony.Vito.",
        "define_lnames",
        "define_nnames 1 Ok.ThisNameIsFarTooLongForTheThirtyTwoByteSlot.",
    };
    for (const char* line : lines) {
        console()->Clear();
        ConsoleExecute(console(), line, 0);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(std::string(console()->m_lines[0]).rfind("Refused", 0), 0u) << line;
    }
    for (const GangDefinitionNames& definition : GangDefinitions) {
        EXPECT_EQ(definition.firstNames.count, 0);
        EXPECT_EQ(definition.lastNames.count, 0);
        EXPECT_EQ(definition.nicknames.count, 0);
        // This slot would hold "Ok" if names were stored before the whole list had been checked.
        EXPECT_STREQ(definition.nicknames.names[1], "");
    }

    // 31 characters and the terminator exactly fill a 32-byte slot, the longest name accepted.
    ConsoleExecute(console(), "define_nnames 1 ThirtyOneCharactersLongNameXXXX.", 0);
    EXPECT_STREQ(GangDefinitions[1].nicknames.names[1], "ThirtyOneCharactersLongNameXXXX");
}

}  // namespace
