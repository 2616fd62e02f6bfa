// The client's messages to the server: the lobby choices every frame in the
// lobby, the camera every 140 ms and the status every second in a game, the
// controls while the player steers a gangster, and
// chat and remote-console lines on request.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/console_commands.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "net/chat_history.h"
#include "net/client.h"
#include "net/gang_colours.h"
#include "net/protocol_messages.h"
#include "net/protocol_streams.h"
#include "platform/input/key_codes.h"
#include "platform/netlib/bit_stream.h"
#include "ui/chat_box.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_state.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/world_links.h"

namespace {

// The chat box's prompt; SendChatMessage drops a text equal to it, so an untouched box sends
// nothing.
constexpr const char* kChatPlaceholder = "Type chat here";
constexpr float kSpectatorAlpha = 0.643137f;

double Now() { return GetEngineTime(&g_engineCore); }

// The world host may have no spectator flag connected; the player then counts as playing.
uint8_t Spectating() { return g_worldHost.spectatorMode ? *g_worldHost.spectatorMode : 0; }

// Sends the object's bytes as they lie in memory, so T must be a fixed-layout packet without
// pointers. The outgoing count grows only when SendToServer reports success.
template <typename T>
void Send(const T& m) {
    if (SendToServer(g_client.m_peer, &m, sizeof(m))) g_client.m_bytesOut += int32_t(sizeof(m));
}

}  // namespace

// Has no time gate of its own, unlike the game and status senders: each call while connected sends
// the full set of choices.
void SendClientLobbyPacket() {
    if (!g_client.IsConnected()) return;
    ClientLobbyPacket m{};
    m.id = ID_CLIENT_LOBBY;
    m.gangType = g_client.m_lobby.gangType;
    m.gangSymbol = uint8_t(lobbySymbolChoice);
    // The lobby's vote is the map picked on the "Map Selection" window.
    m.vote = selectedMapTile < 0 ? 255 : uint8_t(selectedMapTile);
    m.requestedColour = g_client.m_lobby.requestedColour;
    m.lock = g_client.m_lobby.lock ? 1 : 0;
    m.ready = g_client.m_lobby.ready ? 1 : 0;
    Send(m);
}

void SendClientGamePacket() {
    // The gate is tested on each call and opens at the first one at least 140 ms after the last
    // send. With frames of 16.7 ms that is the ninth frame, at about 150 ms.
    if (!g_client.IsConnected() || Now() - g_client.m_lastGameSend < CLIENT_GAME_SEND_MS) return;
    g_client.m_lastGameSend = Now();
    ClientGamePacket m{};
    StampMessage(&m);
    for (int k = 0; k < 3; ++k) m.camera[k] = g_engineCore.m_camPos[k];
    // The two angles go out in swapped order: viewA takes index 1, the yaw that the control input
    // also sends, and viewB takes index 0.
    m.viewA = g_engineCore.m_camAngles[1];
    m.viewB = g_engineCore.m_camAngles[0];
    m.controls = ControlledActor ? 1 : 0;
    Send(m);
}

void SendClientStatusPacket() {
    if (!g_client.IsConnected() || Now() - g_client.m_lastStatusSend < CLIENT_STATUS_SEND_MS) return;
    g_client.m_lastStatusSend = Now();
    ClientStatusPacket m{};
    m.id = ID_CLIENT_STATUS;
    // While the local colour gives no gang, score and respect stay at the zeros the packet was
    // initialised with.
    if (const CGang* gang = GangAt(ClientLocalGangColour())) {
        m.score = gang->score;
        m.respect = gang->respect;
    }
    m.frameRate = g_engineCore.m_fps;
    m.controlledActor = ControlledActor ? ControlledActor->m_iIndex : -1;
    m.vehicle = -1;
    m.spectator = Spectating();
    Send(m);
}

static_assert(CONTROL_USE_KEY == input::KEY_E, "the server reads the use key by the client's key code");

// Sends differences only. The static copies hold the key, button and yaw state of the last
// message, so a key held for many frames yields one change when pressed and one when released.
void SendControlInputPacket() {
    static uint8_t keyCopy[CONTROL_KEY_CODES];
    static uint8_t buttonCopy[2];
    static float cameraCopy;
    const bool chatting = g_guiObject && g_guiObject->m_chatOpen;
    if (!g_client.IsConnected() || !ControlledActor || chatting) {
        // The next gangster steered starts from keys all up.
        std::memset(keyCopy, 0, sizeof(keyCopy));
        buttonCopy[0] = buttonCopy[1] = 0;
        return;
    }
    ControlInputMessage m{};
    m.time = netlib::GetTime();
    // Key code 0 is skipped. A single message can carry a change for each remaining code, so the
    // keys array needs room for CONTROL_KEY_CODES - 1 entries, and a code must fit in a byte.
    for (int key = 1; key < CONTROL_KEY_CODES; ++key) {
        const uint8_t state = GuiKeyHeld(key) ? CONTROL_KEY_DOWN : 0;
        if (state == keyCopy[key]) continue;
        keyCopy[key] = state;
        m.keys[m.keyCount++] = KeyChange{uint8_t(key), state};
    }
    m.leftButton = GuiButtonDown(0) ? CONTROL_KEY_DOWN : 0;
    m.rightButton = GuiButtonDown(1) ? CONTROL_KEY_DOWN : 0;
    m.camera = g_engineCore.m_camAngles[1];
    // The yaw is compared exactly and there is no time gate, so a turning camera sends a message
    // on each call even with no key touched.
    if (m.keyCount == 0 && m.leftButton == buttonCopy[0] && m.rightButton == buttonCopy[1] && m.camera == cameraCopy)
        return;
    buttonCopy[0] = m.leftButton;
    buttonCopy[1] = m.rightButton;
    cameraCopy = m.camera;
    netlib::BitStream out;
    WriteControlInput(m, &out);
    const uint32_t length = uint32_t(out.GetNumberOfBytesUsed());
    if (SendToServer(g_client.m_peer, out.GetData(), length)) g_client.m_bytesOut += int32_t(length);
    if (ConsoleVariables[GV_LOG_NET_TRAFFIC].value > 0.0f)
        ConsolePrint(&g_engineCore.m_console, "Sending control input packet to server %d key changes (%d Bytes)",
                     int(m.keyCount), int(length));
}

void SendChatMessage(const char* text) {
    // The chat view jumps back to its newest lines even when the text turns out to be empty and
    // nothing is sent.
    ChatScrollOffset = 0;
    if (!text || std::strcmp(text, kChatPlaceholder) == 0 || text[0] == '\0') return;
    if (!g_client.IsConnected()) {
        // In the global lobby the master relays the line back to everyone, this client too.
        if (inGlobalLobby && loginState == LOGIN_ACCEPTED) {
            char line[CHAT_LINE_LENGTH];
            std::snprintf(line, sizeof(line), "<%.*s> %s", MASTER_NAME_FIELD - 1, g_masterClient.userName, text);
            SendGlobalChat(&g_masterClient, line, 225.0f / 255.0f, 225.0f / 255.0f, 225.0f / 255.0f, 1.0f);
        }
        return;
    }
    ChatPacket m{};
    m.id = ID_CHAT;
    CopyTextField(m.text, sizeof(m.text), text);
    m.senderSlot = 0;
    Send(m);
    // The player name starts at byte 1 of the static data, because byte 0 is zero and would end
    // the string at once.
    const char* name = g_client.m_staticData + 1;
    char line[CHAT_LINE_LENGTH * 2];  // AddChatLine cuts it to one line
    // In a game the player's own line is shown here directly. It is built from m.text, the copy
    // already cut to the packet's field, so the player reads what was really sent.
    if (Spectating()) {
        std::snprintf(line, sizeof(line), "<(SPECTATING) %.*s> %.191s", SLOT_NAME_LENGTH - 1, name, m.text);
        AddChatLine(line, -1, 1.0f, 1.0f, 1.0f, kSpectatorAlpha);
        return;
    }
    float colour[4];
    NetGangColour(ClientLocalGangColour(), colour);
    std::snprintf(line, sizeof(line), "<%.*s> %.191s", SLOT_NAME_LENGTH - 1, name, m.text);
    AddChatLine(line, -1, colour[0], colour[1], colour[2], colour[3]);
}

void SendRemoteConsoleCommand(const char* command) {
    if (!command || !g_client.IsConnected()) return;
    RemoteConsolePacket m{};
    m.id = ID_REMOTE_CONSOLE;
    // The whole field is copied, so RconPassword must be at least as large as the packet's
    // password field. The last byte is then forced to zero, which ends the string even when the
    // password fills the field.
    std::memcpy(m.password, RconPassword, sizeof(m.password));
    m.password[sizeof(m.password) - 1] = '\0';
    CopyTextField(m.command, sizeof(m.command), command);
    Send(m);
    char shown[CONSOLE_LINE_LENGTH];
    // The console line is written from a masked copy, so a secret inside the command does not
    // appear on screen.
    MaskConsoleSecret(m.command, shown, sizeof(shown));
    ConsolePrint(&g_engineCore.m_console, "Sending remote console command packet to server '%s' (%d Bytes)", shown,
                 int(sizeof(m)));
}

void SendActorSpeakRequest(const char* text, int32_t actorIndex, uint8_t value) {
    if (!g_client.IsConnected() || !text) return;
    ActorSpeakRequestPacket m{};
    m.id = ID_ACTOR_SPEAK_REQUEST;
    m.actor = actorIndex;
    m.speech = value;
    CopyTextField(m.text, sizeof(m.text), text);
    Send(m);
}

void SendClientOrderPacket(int32_t kind, float x, float z, int32_t target, uint32_t selection, int32_t valueA,
                           int32_t valueB) {
    if (!g_client.IsConnected()) return;
    OrderMessage m{};
    m.time = netlib::GetTime();
    m.kind = kind;
    m.point[0] = x;
    m.point[1] = 0.0f;
    m.point[2] = z;
    m.valueA = valueA;
    m.valueB = valueB;
    m.target = target;
    // Keeps only the bits the message has room for. Bit i stands for member row i, so a selection
    // of 5 orders rows 0 and 2. The shift requires ORDER_SELECTION_BITS to be below 32.
    m.selection = selection & ((1u << ORDER_SELECTION_BITS) - 1u);
    netlib::BitStream out;
    WriteOrder(m, &out);
    const uint32_t length = uint32_t(out.GetNumberOfBytesUsed());
    if (SendToServer(g_client.m_peer, out.GetData(), length)) g_client.m_bytesOut += int32_t(length);
}

void RunGangOrderCommand(CConsole* console, const char* rest) {
    int kind = 0, target = -1, valueA = 0, valueB = 0;
    float x = 0.0f, z = 0.0f;
    unsigned selection = 0;
    // Values A and B: the give-item order's gangster and item.
    const int read =
        rest ? std::sscanf(rest, "%d %f %f %u %d %d %d", &kind, &x, &z, &selection, &target, &valueA, &valueB) : 0;
    // The first four values are required and the others keep their defaults, so "1 120 80 5" gives
    // a read of 4, target -1 and both values 0. The finite test is needed because sscanf accepts
    // "nan" and "inf" as floats.
    if (read < 4 || !std::isfinite(x) || !std::isfinite(z)) {
        ConsolePrint(console, "gang_order <kind> <x> <z> <selection> [target] [valueA valueB]");
        return;
    }
    // The sender would silently do nothing offline; testing here lets the console say so instead
    // of reporting an order as sent.
    if (!g_client.IsConnected()) {
        ConsolePrint(console, "gang_order: not connected to a server");
        return;
    }
    SendClientOrderPacket(kind, x, z, target, selection, valueA, valueB);
    ConsolePrint(console, "Order %d sent for gangsters %u", kind, selection);
}
