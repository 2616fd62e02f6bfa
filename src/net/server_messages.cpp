// The server's reading of client messages: every message is size-checked
// against its layout, its sender must hold a slot (taken from the connection,
// never from the message), and every index and byte is checked before use.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "net/gang_colours.h"
#include "net/message_read.h"
#include "net/protocol_messages.h"
#include "net/server.h"
#include "net/server_console.h"
#include "net/server_output.h"
#include "platform/netlib/net_time.h"

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr uint8_t kNoticeLobby = 49;
constexpr int kEventBytes = 24;
constexpr int kGangTypeLast = 2;
constexpr int kSymbolLast = 19;
constexpr int kActorsPerGang = 50;

// Indexed by gang colour, so its order must follow the colour numbers.
const char* const kColourNames[SERVER_GANG_COLOURS] = {"BLUE", "RED", "GREEN", "CYAN", "PURPLE", "YELLOW", "ERROR"};
const char* RankName(uint8_t rank) { return rank == 0 ? "Boss" : rank == 1 ? "Lieutenant" : "Soldier"; }

void Refuse(int id, RefusalReason reason, netlib::PlayerId sender, const char* why) {
    ServerRefuse(id, reason, sender, why);
}

// Tells one player something in white; the bytes sent are added to the server's outgoing total.
void NotifyPlayer(int slot, const char* text) {
    NotificationPacket m{};
    m.id = ID_NOTIFICATION;
    CopyTextField(m.text, sizeof(m.text), text);
    m.kind = kNoticeLobby;
    m.red = m.green = m.blue = 255;
    SendToPlayer(g_server.m_peer, &m, sizeof(m), g_server.m_playerIds[slot]);
    g_server.m_bytesOut += int32_t(sizeof(m));
}

// A negative gangColour selects white; otherwise the notice takes that gang's colour.
void Notify(const char* text, int gangColour) {
    float colour[4];
    if (gangColour < 0) {
        std::memcpy(colour, kWhite, sizeof(colour));
    } else {
        NetGangColour(gangColour, colour);
    }
    ServerNotify(text, colour, kNoticeLobby);
}

// The boss is the used slot with rank 0 in the gang. Returns -1 when there is none, for instance
// in a gang without players, so callers must test the result before using it as an index.
int BossOf(int gang) {
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        const GameStateRecord& r = g_server.m_record;
        if (r.slotUsed[slot] && r.gangColour[slot] == gang && r.gangRank[slot] == 0) return slot;
    }
    return -1;
}

// HandleLobby calls this before touching the record, because the requested colour later indexes
// gangLocked and kColourNames. Two values outside the normal ranges are accepted: 255 for no vote
// and GANG_COLOUR_NONE for no colour request.
bool LobbyValuesInRange(const ClientLobbyPacket& m) {
    return m.gangType <= kGangTypeLast && m.gangSymbol <= kSymbolLast &&
           (m.vote <= SERVER_VOTE_LAST || m.vote == 255) &&
           (m.requestedColour < SERVER_GANG_COLOURS || m.requestedColour == GANG_COLOUR_NONE) && m.lock <= 1 &&
           m.ready <= 1;
}

// Moves a player to another gang, or announces the refusal and changes nothing when that gang is
// locked. `wanted` must already be a valid colour index. Ranks within a gang run 0, 1, 2 without
// gaps, and both loops below keep them so.
void ChangeGang(int slot, int wanted) {
    GameStateRecord& r = g_server.m_record;
    const char* name = r.playerName[slot];
    char text[192];
    if (r.gangLocked[wanted]) {
        const int boss = BossOf(wanted);
        std::snprintf(text, sizeof(text), "Sorry %s, %s's gang is locked!.", name,
                      boss >= 0 ? r.playerName[boss] : "nobody");
        Notify(text, -1);
        return;
    }
    const int oldGang = r.gangColour[slot];
    const uint8_t oldRank = r.gangRank[slot];
    // The newcomer's rank is the number of members already there: an empty gang gives 0 (Boss),
    // one member gives 1 (Lieutenant), and two or more give a Soldier.
    uint8_t rank = 0;
    for (int other = 0; other < SERVER_PLAYER_SLOTS; ++other) {
        if (other != slot && r.slotUsed[other] && r.gangColour[other] == wanted) ++rank;
    }
    // Closes the gap left in the old gang by moving everyone below the leaver up one rank. With
    // ranks 0, 1 and 2, when the boss leaves, 1 becomes 0 and 2 becomes 1, so the lieutenant
    // inherits the gang. This must run before the player's own rank and colour are overwritten.
    for (int other = 0; other < SERVER_PLAYER_SLOTS; ++other) {
        if (other != slot && r.slotUsed[other] && r.gangColour[other] == oldGang && r.gangRank[other] > oldRank)
            --r.gangRank[other];
    }
    r.gangRank[slot] = rank;
    r.gangColour[slot] = int8_t(wanted);
    std::snprintf(text, sizeof(text), "%s has joined the %s gang as a %s.", name, kColourNames[wanted], RankName(rank));
    Notify(text, wanted);
}

// Applies one lobby message: ready state, ping, gang change, boss settings and vote, in that
// order. One value out of range refuses the whole message, so no part of it is applied.
void HandleLobby(int slot, const ClientLobbyPacket& m, netlib::PlayerId sender) {
    if (!LobbyValuesInRange(m)) {
        Refuse(m.id, REFUSED_VALUE, sender, "a gang type, symbol, vote, colour, lock or ready byte out of range");
        return;
    }
    GameStateRecord& r = g_server.m_record;
    // Gangs that no player holds any more are open again.
    for (int gang = 0; gang < SERVER_GANG_COLOURS; ++gang) {
        // Done before the gang change below, so a lock left behind by departed players cannot turn
        // this player away.
        bool held = false;
        for (int other = 0; other < SERVER_PLAYER_SLOTS; ++other)
            held |= r.slotUsed[other] && r.gangColour[other] == gang;
        if (!held) r.gangLocked[gang] = 0;
    }
    // Snapshot of the player's fields, compared again at the end. A client repeating the same
    // lobby values therefore does not mark the table as changed.
    const uint8_t before[4] = {r.ready[slot], uint8_t(r.gangColour[slot]), r.gangType[slot], r.gangSymbol[slot]};
    // Once the phase is no longer the lobby, the ready byte is ignored and the stored state stays.
    if (r.phase == PHASE_LOBBY) r.ready[slot] = m.ready;
    if (g_server.m_peer) {
        const int ping = g_server.m_peer->GetLastPing(sender);
        // A negative ping is no measurement, so the last known value is kept.
        if (ping >= 0) r.ping[slot] = ping;
    }
    // The stored colour is signed and the request is not; the cast lets them compare, with a
    // stored -1 becoming 255.
    if (m.requestedColour != GANG_COLOUR_NONE && m.requestedColour != uint8_t(r.gangColour[slot]))
        ChangeGang(slot, m.requestedColour);
    // Read after the possible change: a refused move leaves the old gang here, a successful one
    // the new gang. A player without a gang skips the whole block.
    const int gang = r.gangColour[slot];
    if (gang >= 0 && gang < SERVER_GANG_COLOURS) {
        const int boss = BossOf(gang);
        // Only the boss's lock, type and symbol count. A player who has just become boss by
        // joining an empty gang sets them with this same message.
        if (r.gangRank[slot] == 0) {
            if (m.lock != r.gangLocked[gang]) {
                r.gangLocked[gang] = m.lock;
                char text[192];
                std::snprintf(text, sizeof(text), m.lock ? "%s's gang is now LOCKED." : "%s's gang is now UNLOCKED.",
                              r.playerName[slot]);
                Notify(text, gang);
                g_server.m_tableChanged = 1;
            }
            r.gangType[slot] = m.gangType;
            r.gangSymbol[slot] = m.gangSymbol;
        } else if (boss >= 0) {
            // Other members take the boss's type and symbol and their own bytes are ignored. Their
            // copy follows a change by the boss when their own next lobby message arrives.
            r.gangType[slot] = r.gangType[boss];
            r.gangSymbol[slot] = r.gangSymbol[boss];
        }
    }
    // The wire value 255 becomes -1, which is stored like any vote but not announced. Only a vote
    // that differs from the stored one is acted on, so repeated messages do not repeat the notice.
    const int32_t vote = m.vote == 255 ? -1 : m.vote;
    if (vote != g_server.m_vote[slot]) {
        if (vote >= 0) {
            char text[192];
            std::snprintf(text, sizeof(text), "%s voted for map '%s'", r.playerName[slot],
                          vote < SERVER_MAP_COUNT ? ServerMapNames[vote] : "Unknown");
            Notify(text, -1);
        }
        g_server.m_vote[slot] = vote;
        g_server.m_tableChanged = 1;
    }
    const uint8_t after[4] = {r.ready[slot], uint8_t(r.gangColour[slot]), r.gangType[slot], r.gangSymbol[slot]};
    if (std::memcmp(before, after, sizeof(before)) != 0) g_server.m_tableChanged = 1;
    g_server.m_bytesIn += kEventBytes;
}

// Chat goes on to the other players as "<name> text" with the sender's real
// slot; the sender shows its own line when it sends it.
void HandleChat(int slot, ChatPacket m) {
    // Control characters become '?', so a line break in the text cannot start a false line in the
    // server's log or on other players' screens.
    for (char& c : m.text) {
        if (c == 0) break;
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127) c = '?';
    }
    if (m.text[0] == 0) return;
    // Room for both fields plus the brackets, the space and the terminator. The line can be longer
    // than the relay's text field, so the copy below is bounded by that field's size.
    char line[sizeof(m.text) + SLOT_NAME_LENGTH + 4];
    std::snprintf(line, sizeof(line), "<%s> %s", g_server.m_record.playerName[slot], m.text);
    ChatPacket relay{};
    relay.id = ID_CHAT;
    CopyTextField(relay.text, sizeof(relay.text), line);
    relay.senderSlot = uint8_t(slot);
    SendToOthers(g_server.m_peer, &relay, sizeof(relay), g_server.m_playerIds[slot]);
    g_server.m_bytesIn += kEventBytes;
    g_server.m_bytesOut += int32_t(sizeof(relay));
    ServerPrint("(CHAT) %s\n", relay.text);
}

// Compares the whole 16-byte fields, so the time taken says nothing of how
// much of the password was right.
bool PasswordMatches(const char given[SERVER_RCON_PASSWORD_LENGTH]) {
    uint8_t difference = 0;
    const char* expected = g_server.m_settings.rconPassword;
    // XOR gives 0 only for equal bytes, and OR keeps every bit once set: 'A' against 'C' gives
    // 0x41 ^ 0x43 = 2, and the result can no longer return to 0. Bytes after the terminator count
    // too, so both fields need the same padding.
    for (int i = 0; i < SERVER_RCON_PASSWORD_LENGTH; ++i)
        difference |= uint8_t(static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(expected[i]));
    return difference == 0;
}

// Checks that the remote console is enabled, then the password, and only then runs the command.
// Each outcome is both logged and told to the sender.
void HandleRemoteConsole(int slot, const RemoteConsolePacket& m) {
    const char* name = g_server.m_record.playerName[slot];
    g_server.m_bytesIn += kEventBytes;
    if (!ServerRconEnabled()) {
        ServerPrint("Remote console command from '%s' refused: no remote-console password is set\n", name);
        NotifyPlayer(slot, "Remote console is disabled on this server.");
        return;
    }
    if (!PasswordMatches(m.password)) {
        ServerPrint("Remote console command from '%s' refused: wrong password\n", name);
        NotifyPlayer(slot, "Remote console: wrong password.");
        return;
    }
    char masked[CONSOLE_LINE_LENGTH];
    // The log and the reply use this masked copy, while the command itself runs unmasked below.
    // Printing m.command instead would show secrets it contains.
    MaskConsoleSecret(m.command, masked, sizeof(masked));
    ServerPrint("Remote console command from '%s': '%s'\n", name, masked);
    char shown[192];
    const bool ran = ServerConsoleExecute(m.command, SERVER_CONSOLE_REMOTE);
    // The command is cut to 120 characters here, so the closing words still fit in the 192-byte
    // buffer.
    std::snprintf(shown, sizeof(shown), ran ? "Remote console ran '%.120s'." : "Remote console refused '%.120s'.",
                  masked);
    NotifyPlayer(slot, shown);
}

// All five values are tested before any is stored, so a refused message leaves the player's
// previous camera in place.
void HandleClientGame(int slot, const ClientGamePacket& m, netlib::PlayerId sender) {
    // The camera is the player's point of view for the state messages: a value
    // that is not a finite number is refused (the game clamps it into the city).
    if (!std::isfinite(m.camera[0]) || !std::isfinite(m.camera[1]) || !std::isfinite(m.camera[2]) ||
        !std::isfinite(m.viewA) || !std::isfinite(m.viewB)) {
        Refuse(m.id, REFUSED_VALUE, sender, "a camera or view value that is not a finite number");
        return;
    }
    for (int k = 0; k < 3; ++k) g_server.m_slotCamera[slot][k] = m.camera[k];
    g_server.m_slotViewB[slot] = m.viewB;
    g_server.m_slotControls[slot] = m.controls ? 1 : 0;
}

// Rows held by unused slots do not count, so an actor left by a departed player can be taken.
bool ActorControlledByOther(int32_t actor, int slot) {
    for (int other = 0; other < SERVER_PLAYER_SLOTS; ++other) {
        if (other != slot && g_server.m_record.slotUsed[other] && g_server.m_controlledActor[other] == actor)
            return true;
    }
    return false;
}

void HandleClientStatus(int slot, const ClientStatusPacket& m, netlib::PlayerId sender) {
    GameStateRecord& r = g_server.m_record;
    const int32_t actor = m.controlledActor;
    // Actors are laid out in blocks of 50 per gang: row 120 gives 120 / 50 = 2, so it belongs to
    // gang 2. The row check comes first, because -1 / 50 would also give 0, a real gang.
    const bool ownGang = IsActorRow(actor) && actor / kActorsPerGang == r.gangColour[slot];
    // -1 means no actor and is accepted from anyone. A refused actor leaves the earlier one in
    // place, and the frame rate and spectator state below are still applied.
    if (actor != -1 && (!ownGang || ActorControlledByOther(actor, slot))) {
        Refuse(m.id, REFUSED_VALUE, sender, "a controlled actor outside the sender's gang or held by another player");
    } else {
        g_server.m_controlledActor[slot] = actor;
    }
    g_server.m_frameRate[slot] = m.frameRate;
    const uint8_t spectator = m.spectator ? 1 : 0;
    if (spectator != r.spectator[slot]) {
        r.spectator[slot] = spectator;
        if (spectator) {
            char text[192];
            std::snprintf(text, sizeof(text), "%s is now a spectator", r.playerName[slot]);
            Notify(text, -1);
            // Turning spectator releases the actor and the vehicle, overriding an actor accepted
            // above from the same message.
            g_server.m_controlledActor[slot] = -1;
            g_server.m_slotVehicle[slot] = -1;
        }
        g_server.m_tableChanged = 1;
    }
}

}  // namespace

// Logs a refusal with the sender as "address:port". The longest form, 15 characters of address, a
// colon and 5 digits, fits in `who` with its terminator.
void ServerRefuse(int id, RefusalReason reason, netlib::PlayerId sender, const char* why) {
    char who[32];
    char dotted[16];
    netlib::AddressToDotted(sender.binaryAddress, dotted);
    std::snprintf(who, sizeof(who), "%s:%u", dotted, unsigned(sender.port));
    LogRefusal(&g_server.m_refusals, "CServer", id, reason, who, why);
}

// Entry point for client messages: identifies the message, finds the sender's slot, then reads the
// exact layout and passes it to its handler. Handlers can index by `slot` without checking it
// because a negative one stops here.
void ServerHandleMessage(const uint8_t* data, uint32_t length, netlib::PlayerId sender) {
    // Binds the sender, so the shared reading helpers can report a refusal without knowing about
    // players.
    auto refuse = [sender](int id, RefusalReason reason, const char* why) { Refuse(id, reason, sender, why); };
    const int id = IncomingMessageId(data, length, TO_SERVER, refuse);
    if (id < 0) return;
    const int slot = ServerSlotOf(sender);
    if (slot < 0) {
        Refuse(id, REFUSED_NO_SLOT, sender, "the sender holds no player slot");
        return;
    }
    switch (id) {
        case ID_CLIENT_LOBBY: {
            ClientLobbyPacket m;
            if (ReadExactMessage(data, length, &m, refuse)) HandleLobby(slot, m, sender);
            return;
        }
        case ID_CHAT: {
            ChatPacket m;
            if (ReadExactMessage(data, length, &m, refuse)) HandleChat(slot, m);
            return;
        }
        case ID_REMOTE_CONSOLE: {
            RemoteConsolePacket m;
            if (ReadExactMessage(data, length, &m, refuse)) HandleRemoteConsole(slot, m);
            return;
        }
        case ID_CLIENT_GAME: {
            ClientGamePacket m;
            if (ReadExactMessage(data, length, &m, refuse)) HandleClientGame(slot, m, sender);
            return;
        }
        case ID_CLIENT_STATUS: {
            ClientStatusPacket m;
            if (ReadExactMessage(data, length, &m, refuse)) HandleClientStatus(slot, m, sender);
            return;
        }
        case ID_VICTORY: {
            // Read only to check the size; the hook gets the raw bytes.
            VictoryPacket m;
            // The game it runs judges the claim; a server without one has no scores to reach.
            if (!ReadExactMessage(data, length, &m, refuse)) return;
            // A hook returning true has taken the message. A missing hook or a false result falls
            // through to the refusal.
            if (g_serverGameHooks.gameMessage && g_serverGameHooks.gameMessage(slot, id, data, length, sender)) return;
            Refuse(id, REFUSED_NOT_ALLOWED, sender, "the sender's gang has not reached the points target");
            return;
        }
        default:
            // The shared game's messages (orders, controls, territory claims) go to the game it runs.
            if (g_serverGameHooks.gameMessage && g_serverGameHooks.gameMessage(slot, id, data, length, sender)) return;
            Refuse(id, REFUSED_NOT_ALLOWED, sender, "a game message this server does not run");
            return;
    }
}
