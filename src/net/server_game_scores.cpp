// The server console's `scores`: each player's gang as the server holds it, the
// values the players' scoreboards (message 56) and their own gang's status
// (message 87) are sent from.
#include "net/server.h"
#include "net/server_game.h"
#include "net/server_output.h"
#include "world/game_world.h"

void PrintServerGangScores() {
    int shown = 0;
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!g_server.m_record.slotUsed[slot]) continue;
        const CGang* gang = GangAt(g_server.m_record.gangColour[slot]);
        if (!gang) continue;
        ServerPrint("Gang scores [slot %d] [gang %d] [%s] score %d respect %d money %d gangsters %d\n", slot,
                    int(g_server.m_record.gangColour[slot]), g_server.m_record.playerName[slot], int(gang->score),
                    int(gang->respect), int(gang->money), int(gang->memberCount));
        ++shown;
    }
    if (shown == 0) ServerPrint("No player's gang is in a game\n");
}
