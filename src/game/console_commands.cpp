/*
 * Carries out a console command once its line has been split up and its row in the command table
 * found. RunConsoleCommand is one switch over that row: a few cases change state directly, while
 * the others hand the argument, the rest or the whole line to another part of the game. The
 * helpers above it check a number, a pool row or the player's gang and print the refusal
 * themselves, so a case simply does nothing when one fails.
 */
#include "game/console_commands.h"

#include <cstring>

#include "base/gang_name_lists.h"
#include "base/log.h"
#include "city/city.h"
#include "city/lightmap.h"
#include "city/map_file.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "game/game_engine.h"
#include "net/client.h"
#include "net/web_browser.h"
#include "physics/havok.h"
#include "render/effects.h"
#include "render/render_groups.h"
#include "render/scene_state.h"
#include "ui/editor_commands.h"
#include "ui/gang_selection.h"
#include "ui/gui_input.h"
#include "ui/lobby_commands.h"
#include "ui/menu_commands.h"
#include "ui/online_services.h"
#include "world/game_world.h"
#include "world/gang_definitions.h"
#include "world/items.h"
#include "world/robot_life.h"
#include "world/vehicle_types.h"

namespace {

void PrintHelp(CConsole* console) {
    ConsolePrint(console, "- Type 'command_list' for a list of commands.");
    ConsolePrint(console, "- Type 'variable_list' for a list of variables.");
    ConsolePrint(console, "- Some commands require a value, enter it as follows:");
    ConsolePrint(console, "   'command value', ie: 'command 0', or 'command 1.2', etc.");
    ConsolePrint(console, "- To find out the value of a variable, type: var_name show");
    ConsolePrint(console, "- To set a variable, type:");
    ConsolePrint(console, "   'var_name value', ie: 'gv_showfps 1.0', etc.");
}

// Commands that take a number refuse a line without one.
bool HasNumber(CConsole* console, const ConsoleLine& line) {
    if (!line.hasValue) {
        ConsolePrint(console, "Refused '%s': '%s' is not a number", line.name, line.argument);
        return false;
    }
    return true;
}

// A row of a pool of `rows`: view_actor and view_vehicle move the camera to it, control_gangster steers it.
bool ViewableRow(CConsole* console, const ConsoleLine& line, int rows) {
    if (!HasNumber(console, line)) {
        return false;
    }
    // Kept as a float for the test, before callers cut it to an integer: 2.7 is accepted and means
    // row 2, while -0.5 is refused instead of turning into row 0.
    float row = line.value;
    if (row < 0 || row >= rows) {
        ConsolePrint(console, "Refused '%s': index must be 0 to %d", line.name, rows - 1);
        return false;
    }
    return true;
}

constexpr int32_t MONEY_CHEAT_AMOUNT = 10000;
constexpr int32_t RESPECT_CHEAT_AMOUNT = 2000;
constexpr int32_t WIN_CHEAT_SCORE = 200000;

// The camera moves onto a pool row's world position.
// The camera moves to the row's position, which the console shows.
void ViewPoolPosition(CConsole* console, const char* what, int row, const float* position, int inUse) {
    // The engine stores the camera negated. This is a single move, so a mode that places the
    // camera every frame, such as the robot's chase camera, takes it away again. A row not in use
    // is still shown, with a note.
    for (int k = 0; k < 3; ++k) g_engine.m_camPos[k] = -position[k];
    ConsolePrint(console, "Viewing %s %d at (%.2f %.2f %.2f)%s", what, row, double(position[0]), double(position[1]),
                 double(position[2]), inUse ? "" : " [not in use]");
}

// The local player's gang; refused while the player has none (outside a game).
CGang* PlayerGang(CConsole* console, const ConsoleLine& line) {
    // The message is printed here, so callers only test for null.
    CGang* gang = GangAt(LocalGangIndex());
    if (!gang) ConsolePrint(console, "Refused '%s': the player has no gang", line.name);
    return gang;
}

}  // namespace

// Callers pass the table row, not the name. `echo` silences the help, version and list commands
// completely, but for exec only the announcement: the file is run either way.
void RunConsoleCommand(CConsole* console, int row, const ConsoleLine& line) {
    switch (row) {
        case CMD_CLEAR:
            console->Clear();
            break;
        case CMD_EXIT:
            // The quit state is requested first, then the game server and the master server
            // connections are closed.
            g_engine.SetEngineState(ENGINE_STATE_QUIT);
            ClientDisconnect();
            MasterClient::Disconnect();
            break;
        case CMD_HELP:
            if (line.echo) {
                PrintHelp(console);
            }
            break;
        case CMD_VERSION:
            if (line.echo) {
                ConsolePrint(console, "%s Game Version: %d.%d", "Brontax Online", GAME_VERSION_MAJOR,
                             GAME_VERSION_MINOR);
            }
            break;
        case CMD_COMMAND_LIST:
            if (line.echo) {
                ListConsoleCommands(console);
            }
            break;
        case CMD_VARIABLE_LIST:
            if (line.echo) {
                ListConsoleVariables(console);
            }
            break;
        case CMD_EXEC:
            if (line.echo) {
                ConsolePrint(console, "Executing config '%s'...", line.argument);
            }
            ExecConfigFile(line.argument, console);
            break;
        case CMD_DEFINE_ITEM:
            // The definition commands receive the whole line and pick out their own fields,
            // instead of using the single argument split off for simpler commands.
            DefineItem(console, line.line);
            break;
        case CMD_DEFINE_VEHICLE:
            DefineVehicle(console, line.line);
            break;
        case CMD_LOADMAP:
        case CMD_SAVEMAP: {
            // Loading and saving share one path check. When it fails the command is refused before
            // a map is read or written.
            char path[MAP_PATH_LENGTH];
            if (!CityMapPath(line.argument, "", path, sizeof(path))) {
                ConsolePrint(console, "Refused '%s': give a file name inside " CITY_MAP_FOLDER, line.name);
            } else if (row == CMD_LOADMAP) {
                LoadMap(path, &g_city);
            } else {
                SaveMapShort(&g_city, path);
            }
            break;
        }
        case CMD_DEFINE_FNAMES:
            // The three name commands differ only in the list they fill.
            DefineGangNames(console, GANG_FIRST_NAMES, line.line);
            break;
        case CMD_DEFINE_LNAMES:
            DefineGangNames(console, GANG_LAST_NAMES, line.line);
            break;
        case CMD_DEFINE_NNAMES:
            DefineGangNames(console, GANG_NICKNAMES, line.line);
            break;
        case CMD_DEFINE_GANG:
            DefineGang(console, line.line);
            break;
        case CMD_VIEW_ACTOR:
            if (ViewableRow(console, line, WORLD_ACTOR_COUNT)) {
                // This `row` is the pool index and hides the command row of the same name inside
                // the block.
                const int row = static_cast<int>(line.value);
                const CActor& actor = g_world.m_actors[row];
                ViewPoolPosition(console, "actor", row, actor.m_vPosition, actor.m_bInUse);
            }
            break;
        case CMD_VIEW_VEHICLE:
            if (ViewableRow(console, line, WORLD_VEHICLE_COUNT)) {
                const int row = static_cast<int>(line.value);
                const CVehicle& vehicle = g_world.m_vehicles[row];
                ViewPoolPosition(console, "vehicle", row, vehicle.m_vPosition, vehicle.m_bInUse);
            }
            break;
        case CMD_GENERATE_PACKAGE:
            // Works on the first package only.
            GeneratePackage(&g_engine.m_package[0]);
            break;
        case CMD_SAY:
            SendChatMessage(line.rest);
            break;
        case CMD_SIMULATE_CRASH:
            // No crash reporter exists on this platform; the request is only recorded.
            WriteLog("CGameEngine::[Simulated crash requested; no crash reporter is installed]");
            break;
        case CMD_SHOW_ME_THE_MONEY:
            if (CGang* gang = PlayerGang(console, line)) {
                // Money is added directly, but respect goes through AddGangRespect. The command
                // can be repeated, and each use adds both amounts again.
                gang->money += MONEY_CHEAT_AMOUNT;
                AddGangRespect(gang, RESPECT_CHEAT_AMOUNT);
            }
            break;
        case CMD_I_WIN_SUCKA:
            if (CGang* gang = PlayerGang(console, line)) {
                // Sets the score outright rather than adding to it, so repeating the command
                // changes nothing and a higher score would be lowered.
                gang->score = WIN_CHEAT_SCORE;
            }
            break;
        case CMD_RCON_PASSWORD:
            // strncpy writes no terminator when the text fills its limit. Clearing the array first
            // and copying one character less than the length leaves a zero at the end; longer
            // passwords are cut. The confirmation does not repeat the password.
            std::memset(RconPassword, 0, sizeof(RconPassword));
            std::strncpy(RconPassword, line.rest, RCON_PASSWORD_LENGTH - 1);
            ConsolePrint(console, "Remote console password changed");
            break;
        case CMD_RCON: {
            // Only the masked copy reaches the console, while the server is sent the original
            // text, which it needs in full.
            char shown[CONSOLE_LINE_LENGTH];
            MaskConsoleSecret(line.rest, shown, sizeof(shown));
            ConsolePrint(console, "Executing remote console command '%s'", shown);
            SendRemoteConsoleCommand(line.rest);
            break;
        }
        case CMD_LOBBY: {
            RunLobbyCommand(line.argument, line.rest);
            break;
        }
        case CMD_ONLINE:
            RunOnlineCommand(line.argument, line.rest);
            break;
        case CMD_GANG_ORDER:
            RunGangOrderCommand(console, line.rest);
            break;
        case CMD_INPUT_SCRIPT:
            // A missing or empty file name prints the usage line; a script that cannot be played
            // gets its own message.
            if (!line.rest || !line.rest[0])
                ConsolePrint(console, "input_script <file>");
            else if (!g_directInput.PlayInputScript(line.rest))
                ConsolePrint(console, "input_script: '%s' not played (scripted input is off or the file is unreadable)",
                             line.rest);
            break;
        case CMD_ACTOR_SCREEN:
            if (ViewableRow(console, line, WORLD_ACTOR_COUNT)) {
                const int row = int(line.value);
                // Filled in by ActorScreenPoint and printed only when it reports success;
                // fractions of a pixel are cut off.
                float x = 0.0f, y = 0.0f;
                if (ActorScreenPoint(row, &x, &y))
                    ConsolePrint(console, "Actor %d on screen at (%d %d)", row, int(x), int(y));
                else
                    ConsolePrint(console, "Actor %d is not on screen", row);
            }
            break;
        case CMD_CONTROL_GANGSTER:
            // The range check comes first because TakeControlOf is handed the row as a plain
            // index.
            if (ViewableRow(console, line, WORLD_ACTOR_COUNT))
                TakeControlOf(&g_engine.m_gui, static_cast<int32_t>(line.value));
            break;
        case CMD_OPEN_WEB_BROWSER:
            OpenWebBrowser(line.rest);
            break;
        case CMD_RESET_PHYSICS:
            CHavok::ResetWorld();
            break;
        // UpdateControls sets the index to -1 in free look and spectator mode, so the command has
        // no effect there.
        case CMD_KILL:
            // Destroys the player's robot, which returns at its home after the respawn delay.
            if (PlayerRobotIndex >= 0) DestroyRobot(PlayerRobotIndex);
            break;
        case CMD_RELOAD_SHADERS:
            ReloadEffects(&g_engineCore);
            break;
        case CMD_HDR_KEY_VAL:
            // The tone mapping's key value, read by the HDR pass from the next frame on.
            if (HasNumber(console, line)) g_scene.middleGrey = line.value;
            break;
        case CMD_UNCACHE_TEXTURES:
            UncacheTextures(&g_engineCore);
            break;
        case CMD_RESETDEVICE:
            g_direct3d.ResetDevice(1);
            break;
        case CMD_RESIZE_VBS:
            ResizeVBs();
            break;
        case CMD_CALC_LIGHTMAPS:
            CalculateTerrainLightmaps();
            break;
        case CMD_SET_GRAVITY:
            // Only the presence of a number is checked; zero and negative values are passed on as
            // given.
            if (HasNumber(console, line)) {
                ConsolePrint(console, "Setting gravity to '%f'", line.value);
                CHavok::SetGravity(line.value);
            }
            break;
        case CMD_CITY_EDITOR:
            // Goes through the menu's own command, so the console and the menu enter the editor
            // the same way.
            ExecuteMenuCommand(&g_engine.m_gui, MENU_COMMAND_ENTER_EDITOR);
            break;
        case CMD_PLAY_CITY:
            // The offline game starts only if the city was accepted; otherwise the current state
            // is left alone.
            if (ChoosePlayCity(line.argument)) ExecuteMenuCommand(&g_engine.m_gui, MENU_COMMAND_START_OFFLINE);
            break;
        // Reached by a row without a case above, so a command added to the table also needs a case
        // in this switch.
        default:
            ConsolePrint(console, "Unknown command row %d", row);
            break;
    }
}
