// The client's reading of the server's messages: every message is checked
// against its layout's size, and every slot, colour and map index it carries is
// checked before the client uses it.
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "net/chat_history.h"
#include "net/client.h"
#include "net/client_purchases.h"
#include "net/client_state_messages.h"
#include "net/client_vehicle_messages.h"
#include "net/gang_colours.h"
#include "net/message_read.h"
#include "net/protocol_messages.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_commands.h"
#include "world/gang.h"

namespace {

// Chat, player table, notification and start messages each add this fixed amount to m_bytesIn once
// accepted, not their real length, so the incoming rate is an estimate for them.
constexpr int kEventBytes = 24;
constexpr float kSpectatorAlpha = 0.643137f;
constexpr int kMapCount = 4;
constexpr int32_t kChatSenderPlayer = -1;
constexpr int32_t kChatSenderSystem = -99;

// Handed to IncomingMessageId and ReadExactMessage as their refusal callback and also called by
// the handlers here, so a bad length and a bad value reach the same log.
void Refuse(int id, RefusalReason reason, const char* why) { ClientRefuse(id, reason, why); }

void HandleChat(const ChatPacket& m) {
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const int slot = m.senderSlot;
    // A slot past the table is not refused: the record is not indexed for it and the line appears
    // in opaque white. A spectator stays white too, but at kSpectatorAlpha.
    if (slot < PLAYER_SLOT_COUNT) {
        if (g_client.m_record.spectator[slot]) {
            colour[3] = kSpectatorAlpha;
        } else {
            NetGangColour(g_client.m_record.gangColour[slot], colour);
        }
    }
    AddChatLine(m.text, kChatSenderPlayer, colour[0], colour[1], colour[2], colour[3]);
    GuiPlayCue("Chat_Receive");
    g_client.m_bytesIn += kEventBytes;
}

// Decides whether a received table may replace the client's record. Only used slots need a colour
// from 0 to NET_GANG_COLOUR_COUNT - 1; a free slot may carry any value.
bool RecordInRange(const GameStateRecord& r) {
    if (r.phase != PHASE_NONE && r.phase != PHASE_LOBBY && r.phase != PHASE_PLAYING) return false;
    for (int slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        const int colour = r.gangColour[slot];
        if (r.slotUsed[slot] && (colour < 0 || colour >= NET_GANG_COLOUR_COUNT)) return false;
    }
    return true;
}

void HandlePlayerTable(const PlayerGangPacket& m) {
    // The checks come before the first write, so a refused table leaves PLAYER_GANG, the lobby
    // choices and the record as they were.
    if (m.recipientSlot < 0 || m.recipientSlot >= PLAYER_SLOT_COUNT || !RecordInRange(m.record)) {
        Refuse(m.id, REFUSED_VALUE, "a recipient slot, phase or gang colour out of range");
        return;
    }
    // PLAYER_GANG holds the local slot here. A new slot also resets the requested colour to the
    // same number, so a move to slot 2 asks for colour 2; while the slot stays the same, repeated
    // tables leave the player's colour choice alone.
    if (m.recipientSlot != PLAYER_GANG) {
        ConsolePrint(&g_engineCore.m_console, "PLAYER_GANG = %d (old = %d)", int(m.recipientSlot), int(PLAYER_GANG));
        PLAYER_GANG = m.recipientSlot;
        g_client.m_lobby.requestedColour = uint8_t(PLAYER_GANG);
    }
    g_client.m_tableReceived = 1;
    int32_t frameRates[6];
    // The gang table (56) keeps the frame rates current, so they are saved around the copy of the
    // whole record, which would overwrite them.
    std::memcpy(frameRates, g_client.m_record.frameRate, sizeof(frameRates));
    g_client.m_record = m.record;
    std::memcpy(g_client.m_record.frameRate, frameRates, sizeof(frameRates));
    g_client.m_bytesIn += kEventBytes;
}

void HandleNotification(const NotificationPacket& m) {
    ConsolePrint(&g_engineCore.m_console, "(NOTIFICATION) %s", m.text);
    char line[200];
    std::snprintf(line, sizeof(line), "*%s*", m.text);
    AddChatLine(line, kChatSenderSystem, m.red / 255.0f, m.green / 255.0f, m.blue / 255.0f, 1.0f);
    GuiPlayCue("Server_Notification");
    g_client.m_bytesIn += kEventBytes;
}

void HandleStartGame(const StartGamePacket& m) {
    if (m.mapIndex < 0 || m.mapIndex >= kMapCount || m.startFlag > 1) {
        Refuse(m.id, REFUSED_VALUE, "a map index or start flag out of range");
        return;
    }
    // The phase changes even when the start ends below for want of a slot. The seed, map and
    // m_state are set only past that test, so PLAYER_GANG must be known before this message
    // arrives.
    g_client.m_record.phase = PHASE_PLAYING;
    g_client.m_bytesIn += kEventBytes;
    if (PLAYER_GANG < 0) {
        ConsolePrint(&g_engineCore.m_console, "WARNING: '%s' Not found in player list...", g_client.m_staticData + 1);
        return;
    }
    ConsolePrint(&g_engineCore.m_console, "(START_GAME [Slot = %d])", int(PLAYER_GANG));
    g_client.m_gameSeed = m.seed;
    g_client.m_gameMap = m.mapIndex;
    StartedGameMap = m.mapIndex;
    g_client.m_state = CLIENT_STATE_IN_GAME;
    g_client.m_startTime = GetEngineTime(&g_engineCore);
    g_client.m_firstGameFrame = 1;
    ConsolePrint(&g_engineCore.m_console, "Starting game...[MAP '%s'(%d) | SEED %i]", m.mapName, int(m.mapIndex),
                 int(m.seed));
    // Clears the last game's result before the menu command runs. Without a GUI object the client
    // state is still complete and only the command is left out.
    ClientStartGameState();
    if (g_guiObject) ExecuteMenuCommand(g_guiObject, 33, m.startFlag);
}

}  // namespace

void ClientRefuse(int id, RefusalReason reason, const char* why) {
    LogRefusal(&g_client.m_refusals, "CClient", id, reason, "the server", why);
}

void ClientHandleMessage(const uint8_t* data, uint32_t length, netlib::PlayerId) {
    const int id = IncomingMessageId(data, length, TO_CLIENT, Refuse);
    if (id < 0) return;
    switch (id) {
        case ID_CHAT: {
            ChatPacket m;
            if (ReadExactMessage(data, length, &m, Refuse)) HandleChat(m);
            return;
        }
        case ID_PLAYER_GANG: {
            PlayerGangPacket m;
            if (ReadExactMessage(data, length, &m, Refuse)) HandlePlayerTable(m);
            return;
        }
        case ID_NOTIFICATION: {
            NotificationPacket m;
            if (ReadExactMessage(data, length, &m, Refuse)) HandleNotification(m);
            return;
        }
        case ID_START_GAME: {
            StartGamePacket m;
            if (ReadExactMessage(data, length, &m, Refuse)) HandleStartGame(m);
            return;
        }
        case ID_VEHICLE_INFO:
            ProcessServerVehicleInfoPacket(data, length);
            return;
        case ID_PURCHASE_RESULT: {
            PurchaseResultPacket m;
            if (ReadExactMessage(data, length, &m, Refuse)) HandlePurchaseResult(m);
            return;
        }
        default:
            // The state messages get their turn before the refusal. They return false only for an
            // id they do not know, so a known message with bad content is not reported here a
            // second time.
            if (ClientHandleStateMessage(id, data, length)) return;
            Refuse(id, REFUSED_NOT_ALLOWED, "a game message this client does not run");
            return;
    }
}
