/*
 * Turns a line of text into a call of one handler from a table. ServerConsoleExecute cuts the line
 * into a keyword and the rest, finds the keyword's row, checks that the row admits the line's
 * source and passes the rest on. Handlers that change settings write g_server.m_settings, and some
 * also update the running server when g_server.m_peer is set. Stopping only raises a shared flag,
 * which the server's loop reads through ServerStopRequested.
 */
#include "net/server_console.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/server.h"
#include "net/server_listing.h"
#include "net/server_output.h"

namespace {

// Atomic, so a stop may be requested on one thread and read on another. Nothing here sets it back
// to false.
std::atomic<bool> g_stopRequested{false};

// Each source's bit is 1 shifted by its ServerConsoleSource value: start-up 0 gives 1, input 1
// gives 2, remote 2 gives 4. The two enums must change together, because ServerConsoleExecute
// tests the mask with that shift.
enum Allowed : unsigned { FROM_STARTUP = 1, FROM_INPUT = 2, FROM_REMOTE = 4, ANYWHERE = 7 };

struct ServerCommand {
    const char* name;
    unsigned allowed;
    const char* help;
    void (*run)(const char* rest);
};

// Text that does not fit is cut, so a 32-byte field keeps 31 characters, and the printed line
// shows the field after the cut. RunRconPassword does without this helper because it prints the
// text.
void SetText(char* field, size_t size, const char* rest, const char* what) {
    std::snprintf(field, size, "%s", rest);
    ServerPrint("%s set to '%s'\n", what, field);
}

// The whole text must be one decimal number: "3x", "3 " and an empty text are refused, and out is
// then left alone. A number too big for long comes back from strtol as the type's limit, which the
// callers' ranges refuse.
bool ReadNumber(const char* rest, long low, long high, long* out) {
    char* end = nullptr;
    const long value = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || value < low || value > high) {
        ServerPrint("'%s' is not a number from %ld to %ld\n", rest, low, high);
        return false;
    }
    *out = value;
    return true;
}

void RunSay(const char* rest) { ServerSay(rest); }
void RunPlayers(const char*) { PrintPlayerList(); }
void RunStop(const char*) { RequestServerStop(); }
void RunScores(const char*) {
    if (g_serverGameHooks.printScores)
        g_serverGameHooks.printScores();
    else
        ServerPrint("'scores' is not available: this server holds no world\n");
}
void RunStart(const char*) {
    if (g_server.m_record.phase != PHASE_LOBBY || g_server.m_playerCount < 1) {
        ServerPrint("A game starts from the lobby with at least one player\n");
        return;
    }
    StartServerGame();
}
void RunKick(const char* rest) {
    long slot = 0;
    if (!ReadNumber(rest, 0, SERVER_PLAYER_SLOTS - 1, &slot)) return;
    if (!g_server.m_record.slotUsed[slot] || !g_server.m_peer) {
        ServerPrint("Slot %ld holds no player\n", slot);
        return;
    }
    ServerPrint("Kicking '%s'\n", g_server.m_record.playerName[slot]);
    g_server.m_peer->CloseConnection(g_server.m_playerIds[slot]);
}
void RunPort(const char* rest) {
    long port = 0;
    if (ReadNumber(rest, 0, 65535, &port)) {
        g_server.m_settings.port = int32_t(port);
        ServerPrint("Port set to %ld (taken when the server starts)\n", port);
    }
}
void RunMaxPlayers(const char* rest) {
    long players = 0;
    if (ReadNumber(rest, 1, SERVER_PLAYER_SLOTS, &players)) {
        g_server.m_settings.maxPlayers = int32_t(players);
        ServerPrint("Players set to %ld\n", players);
    }
}
void RunName(const char* rest) {
    SetText(g_server.m_settings.name, sizeof(g_server.m_settings.name), rest, "Server name");
    // The running server has its own copy in m_name, so the setting alone would not reach it, and
    // the library must be given the static data again after a change.
    if (g_server.m_peer) {
        std::snprintf(g_server.m_name, sizeof(g_server.m_name), "%s", rest);
        ServerGiveStaticData();
    }
}
void RunWelcome(const char* rest) {
    SetText(g_server.m_settings.welcome, sizeof(g_server.m_settings.welcome), rest, "Welcome text");
    if (g_server.m_peer) {
        std::snprintf(g_server.m_welcome, sizeof(g_server.m_welcome), "%s", rest);
        ServerGiveStaticData();
    }
}
void RunRconPassword(const char* rest) {
    // snprintf writes only up to its terminator, so clearing first keeps the tail of a longer
    // earlier password from staying in the field.
    std::memset(g_server.m_settings.rconPassword, 0, sizeof(g_server.m_settings.rconPassword));
    std::snprintf(g_server.m_settings.rconPassword, sizeof(g_server.m_settings.rconPassword), "%s", rest);
    ServerPrint(ServerRconEnabled() ? "Remote console password changed\n"
                                    : "Remote console password changed: remote console stays disabled\n");
}
void RunMaster(const char* rest) {
    long wanted = 0;
    if (ReadNumber(rest, 0, 1, &wanted)) {
        ServerListingWanted = uint8_t(wanted);
        ServerPrint(wanted ? "The server lists itself at the master server\n"
                           : "The server is not listed at the master server\n");
    }
}
void RunPointsTarget(const char* rest) {
    long points = 0;
    // 2000000000 is below the int32_t limit of 2147483647, so the casts below lose nothing. Zero
    // is refused here, while in the settings it stands for 15000.
    if (ReadNumber(rest, 1, 2000000000L, &points)) {
        g_server.m_settings.pointsTarget = int32_t(points);
        g_server.m_record.pointsTarget = int32_t(points);
        g_server.m_tableChanged = 1;
        ServerPrint("Points target set to %ld\n", points);
    }
}
// Declared early because kCommands needs its address while its body walks kCommands.
void RunHelp(const char*);

ServerDefinitionHandler g_definitionHandler = nullptr;

void RunDefinition(const char* keyword, const char* rest) {
    if (!g_definitionHandler) {
        ServerPrint("'%s' is not available: this server holds no world\n", keyword);
        return;
    }
    char line[300];
    std::snprintf(line, sizeof(line), "%s %s", keyword, rest);
    g_definitionHandler(line);
}
void RunDefineVehicle(const char* rest) { RunDefinition("define_vehicle", rest); }
void RunDefineItem(const char* rest) { RunDefinition("define_item", rest); }

const ServerCommand kCommands[] = {
    {"say", ANYWHERE, "say <text>: chat to every player as the server", RunSay},
    {"players", ANYWHERE, "players: the player list", RunPlayers},
    {"scores", ANYWHERE, "scores: each player's gang score, respect, money and gangsters", RunScores},
    {"start", ANYWHERE, "start: start the game now", RunStart},
    {"kick", ANYWHERE, "kick <slot>: disconnect the player of a slot", RunKick},
    {"server_name", ANYWHERE, "server_name <text>: the name the server browser shows", RunName},
    {"welcome", ANYWHERE, "welcome <text>: the text players see when they join", RunWelcome},
    {"port", FROM_STARTUP, "port <n>: the game port (0: drawn from 5123 to 5132)", RunPort},
    {"max_players", FROM_STARTUP, "max_players <n>: players from 1 to 7", RunMaxPlayers},
    {"master", FROM_STARTUP, "master <0|1>: list the server at the master server (BX_MASTER_WEB_HOST, BX_MASTER_PORT)",
     RunMaster},
    {"rcon_password", FROM_STARTUP | FROM_INPUT, "rcon_password <text>: the remote-console password", RunRconPassword},
    {"define_vehicle", ANYWHERE, "define_vehicle <row> <name> (<size>) ...: a vehicle type", RunDefineVehicle},
    {"define_item", ANYWHERE, "define_item <row> <name> ...: an item", RunDefineItem},
    {"points_target", ANYWHERE, "points_target <n>: the score that ends a game", RunPointsTarget},
    {"exit", ANYWHERE, "exit: stop the server", RunStop},
    {"quit", ANYWHERE, "quit: stop the server", RunStop},
    {"help", ANYWHERE, "help: this list", RunHelp},
};

void RunHelp(const char*) {
    for (const ServerCommand& command : kCommands) ServerPrint("%s\n", command.help);
}

}  // namespace

bool ServerConsoleExecute(const char* line, ServerConsoleSource source) {
    if (!line) return false;
    char text[256];
    std::snprintf(text, sizeof(text), "%s", line);
    // strcspn gives the index of the first line end or, without one, of the terminator, so this
    // write stays inside the buffer.
    text[std::strcspn(text, "\r\n")] = '\0';
    char* start = text;
    while (*start == ' ' || *start == '\t') ++start;
    if (*start == '\0' || *start == '#') return false;
    char* rest = start;
    while (*rest && *rest != ' ' && *rest != '\t') ++rest;
    // Ends the keyword in place and steps past it: "kick  3" gives "kick" and "3". A lone keyword
    // leaves rest on the terminator, so a handler gets an empty text, not null.
    if (*rest) *rest++ = '\0';
    while (*rest == ' ' || *rest == '\t') ++rest;
    for (const ServerCommand& command : kCommands) {
        if (std::strcmp(command.name, start) != 0) continue;
        // For example, rcon_password has the mask 1 | 2 = 3; from the remote console the bit is 1
        // << 2 = 4, and 3 & 4 is 0, so it is refused.
        if (!(command.allowed & (1u << source))) {
            ServerPrint("'%s' is not allowed %s\n", start,
                        source == SERVER_CONSOLE_REMOTE ? "from the remote console" : "once the server runs");
            return false;
        }
        // The result says that the command was found and allowed. A handler that then refuses its
        // argument, as for "kick 9", prints why but does not change the result.
        command.run(rest);
        return true;
    }
    ServerPrint("Unknown command '%s' (try 'help')\n", start);
    return false;
}

bool ServerConsoleExecuteFile(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    ServerPrint("Executing start-up file '%s'\n", path);
    char line[512];
    while (std::fgets(line, sizeof(line), file)) ServerConsoleExecute(line, SERVER_CONSOLE_STARTUP);
    std::fclose(file);
    // True says that the file was opened, not that its lines ran; a refused line does not stop the
    // ones after it.
    return true;
}

void SetServerDefinitionHandler(ServerDefinitionHandler handler) { g_definitionHandler = handler; }

bool ServerStopRequested() { return g_stopRequested.load(); }
void RequestServerStop() { g_stopRequested.store(true); }
