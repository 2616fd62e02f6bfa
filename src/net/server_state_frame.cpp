// The server's state messages once per frame while a game runs: which are due,
// the player update (54), the gang table (56), the time sync (83) and the
// mirror hashes a test run asks for.
#include "net/server_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "net/protocol_messages.h"
#include "net/server_game.h"
#include "net/server_output.h"
#include "net/server_state_copies.h"
#include "net/server_state_gangs.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/net_time.h"

SentCopies g_sentCopies[SERVER_PLAYER_SLOTS];

namespace {

// The four double fields hold the nowMs value at which that message last went out. Frames counts
// the calls made during play, and the whole struct is replaced when a game starts.
struct StateTimes {
    int64_t frames;
    double gangTable;
    double gangStatus;
    double territory;
    double timeSync;
    int32_t hashEvery;  // BX_MIRROR_HASH_EVERY: log the mirror hash of every n-th actor message
    bool hashRead;
};
StateTimes g_times{};
bool g_wasPlaying = false;
// The player each slot's copies were made for: a new player starts from nothing.
netlib::PlayerId g_copiesFor[SERVER_PLAYER_SLOTS];

// Does no range check of its own, so the slot must already lie within the server's player slots.
bool Playing(int32_t slot) { return g_server.m_record.slotUsed[slot] != 0; }

// The environment is read on the first call and the answer kept in g_times. ServerClearSentCopies
// replaces g_times, so the variable is read again after that. An unset, non-numeric or negative
// value gives 0, which turns the logging off.
int32_t HashEvery() {
    if (!g_times.hashRead) {
        g_times.hashRead = true;
        const char* value = std::getenv("BX_MIRROR_HASH_EVERY");
        g_times.hashEvery = value ? std::atoi(value) : 0;
        if (g_times.hashEvery < 0) g_times.hashEvery = 0;
    }
    return g_times.hashEvery;
}

// Compares bit patterns instead of values: a NaN equals the same NaN and is not resent for ever,
// while 0.0 and -0.0 count as different.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// Builds one receiver's update by comparing the state of the playing slots with what that receiver
// was last sent. The message is static, so it must be cleared on entry or entries of the previous
// receiver would remain in it.
void SendPlayerUpdate(int32_t slot) {
    static PlayerUpdateMessage m;
    std::memset(&m, 0, sizeof(m));
    m.time = netlib::GetTime();
    SentSlotCopy* sent = g_sentCopies[slot].slots;
    bool any = false;
    for (int32_t other = 0; other < SERVER_PLAYER_SLOTS; ++other) {
        if (!Playing(other)) continue;
        PlayerUpdateSlot& s = m.slots[other];
        SentSlotCopy& copy = sent[other];
        std::memcpy(s.camera, g_server.m_slotCamera[other], sizeof(s.camera));
        s.viewA = 0;  // the first view value comes with control input, which the server does not keep
        s.viewB = g_server.m_slotViewB[other];
        s.controls = g_server.m_slotControls[other];
        uint8_t changed = 0;
        // Relies on the three camera flags being consecutive bits: a change in camera[1] alone
        // sets PU_CAMERA_X << 1. A slot not yet sent to this receiver gets its camera and view
        // bits set whatever the values are.
        for (int k = 0; k < 3; ++k)
            if (!copy.sent || !SameBits(copy.camera[k], s.camera[k])) changed |= uint8_t(PU_CAMERA_X << k);
        if (!copy.sent || copy.viewA != s.viewA) changed |= PU_VIEW_A;
        if (!copy.sent || !SameBits(copy.viewB, s.viewB)) changed |= PU_VIEW_B;
        // The slot's fields are already filled in here, but present stays 0, which marks it as
        // having no news.
        if (changed == 0) continue;
        s.present = 1;
        s.changed = changed;
        // The copy must take exactly the values placed in the message, since the next call
        // measures its changes from them.
        copy.sent = 1;
        std::memcpy(copy.camera, s.camera, sizeof(copy.camera));
        copy.viewA = s.viewA;
        copy.viewB = s.viewB;
        any = true;
    }
    if (!any) return;
    netlib::BitStream out;
    WritePlayerUpdate(m, &out);
    SendStateMessage(slot, out.GetData(), uint32_t(out.GetNumberOfBytesUsed()));
}

void SendGangTable() {
    GangTablePacket m{};
    m.id = ID_GANG_TABLE;
    const GameStateRecord& r = g_server.m_record;
    for (int32_t slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        m.ping[slot] = 9999;
        m.controlledActor[slot] = -1;
        m.vehicle[slot] = -1;
        m.seat[slot] = 255;
        // The values set above stay for a slot nobody uses and for protocol slots beyond the
        // server's own: ping 9999, no actor, no vehicle and seat 255.
        if (slot >= SERVER_PLAYER_SLOTS || !r.slotUsed[slot]) continue;
        if (const CGang* gang = GangAt(r.gangColour[slot])) {
            m.score[slot] = gang->score;
            m.respect[slot] = gang->respect;
        }
        // A negative average ping, or no peer at all, is reported as 9999, the same value an empty
        // slot carries.
        const int ping = g_server.m_peer ? g_server.m_peer->GetAveragePing(g_server.m_playerIds[slot]) : -1;
        m.ping[slot] = ping >= 0 ? ping : 9999;
        m.frameRate[slot] = g_server.m_frameRate[slot];
        m.controlledActor[slot] = g_server.m_controlledActor[slot];
        m.vehicle[slot] = g_server.m_slotVehicle[slot];
        if (const CActor* actor = ActorAt(g_server.m_controlledActor[slot])) m.seat[slot] = actor->m_iSeat;
    }
    m.hour = uint8_t(g_serverGame.hour);
    m.minute = uint8_t(g_serverGame.minute);
    // Clamped before the conversion because a float outside the byte's range has no defined result
    // as uint8_t. A factor of 0.5 gives 127.5 and is sent as 127.
    const float light = DayLightFactor < 0.0f ? 0.0f : DayLightFactor > 1.0f ? 1.0f : DayLightFactor;
    m.daylight = uint8_t(light * 255.0f);
    for (int32_t slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot)
        if (Playing(slot)) SendStateMessage(slot, &m, sizeof(m));
}

void SendTimeSync(int32_t slot) {
    TimeSyncPacket m{};
    StampMessage(&m);
    SendStateMessage(slot, &m, sizeof(m));
}

void LogMirrorHash(int32_t slot) {
    const int32_t every = HashEvery();
    const SentCopies& copies = g_sentCopies[slot];
    // The test for every <= 0 comes first, so the remainder is not taken by zero. With 50 set,
    // messages 50, 100 and 150 are logged; count 0 is excluded because 0 % 50 is also 0.
    if (every <= 0 || copies.actorMessages == 0 || copies.actorMessages % uint32_t(every) != 0) return;
    ServerPrint("Mirror hash [slot %d] [message %u] [stamp %u] all %08x near %08x\n", int(slot),
                unsigned(copies.actorMessages), unsigned(copies.lastStamp), unsigned(ServerMirrorHash(slot, false)),
                unsigned(ServerMirrorHash(slot, true)));
}

}  // namespace

// The range test must stand before Playing, which indexes by slot. Callers may therefore loop over
// the slots without checking them; an unused slot is skipped and adds nothing to the byte count.
void SendStateMessage(int32_t slot, const void* data, uint32_t length) {
    if (!g_server.m_peer || slot < 0 || slot >= SERVER_PLAYER_SLOTS || !Playing(slot)) return;
    SendToPlayer(g_server.m_peer, data, length, g_server.m_playerIds[slot]);
    g_server.m_bytesOut += int32_t(length);
}

// Zeroing makes every slot entry count as unsent. The distances need their own loop because 0
// would mean an actor right at the point of view, not one that is out of use.
void ServerClearSentCopiesOf(int32_t slot) {
    if (slot < 0 || slot >= SERVER_PLAYER_SLOTS) return;
    SentCopies& copies = g_sentCopies[slot];
    std::memset(&copies, 0, sizeof(copies));
    for (float& d : copies.actorDistance) d = SERVER_UNIT_NOT_IN_USE;
    // The first actor message after a clearing is a full one.
    copies.lastRefresh = -SERVER_ACTOR_REFRESH_MS;
}

// Records the current player ids along with the clearing, so the id comparison in
// ServerSendStateMessages does not clear the same slots again.
void ServerClearSentCopies() {
    for (int32_t slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        ServerClearSentCopiesOf(slot);
        g_copiesFor[slot] = g_server.m_playerIds[slot];
    }
    ClearSentGangCopies();
    g_times = StateTimes{};
    // A time this far in the past makes each timed message due on the first frame, whatever nowMs
    // starts at.
    g_times.gangTable = g_times.gangStatus = g_times.territory = g_times.timeSync = -1e18;
}

// Call once per frame. Copies are cleared on the first playing frame and for a slot whose player
// id changed, and this happens before any message is built, so no delta is measured against
// another player's copy.
void ServerSendStateMessages(double nowMs) {
    if (!g_server.m_peer || g_server.m_record.phase != PHASE_PLAYING) {
        g_wasPlaying = false;
        return;
    }
    if (!g_wasPlaying) {
        ServerClearSentCopies();
        g_wasPlaying = true;
    }
    for (int32_t slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (g_copiesFor[slot] == g_server.m_playerIds[slot]) continue;
        ServerClearSentCopiesOf(slot);
        g_copiesFor[slot] = g_server.m_playerIds[slot];
    }
    // The counter is tested before it is raised, so the first frame of a game is a state frame. A
    // stride of 3 would pick frames 0, 3, 6 and so on.
    const bool stateFrame = g_times.frames++ % SERVER_STATE_FRAME_STRIDE == 0;
    if (stateFrame) {
        for (int32_t slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
            if (!Playing(slot)) continue;
            SendPlayerUpdate(slot);
            SendActorInfo(slot, nowMs);
            // Comes after both sends, so the counter and stamp are read as this frame left them.
            LogMirrorHash(slot);
        }
    }
    if (nowMs - g_times.gangTable >= SERVER_GANG_TABLE_MS) {
        // The clock is set to now and not moved on by one interval, so a long stall is followed by
        // one table instead of a burst of overdue ones.
        g_times.gangTable = nowMs;
        SendGangTable();
    }
    if (nowMs - g_times.gangStatus >= SERVER_GANG_STATUS_MS) {
        g_times.gangStatus = nowMs;
        SendGangStatus();
    }
    if (nowMs - g_times.territory >= SERVER_TERRITORY_MS) {
        g_times.territory = nowMs;
        SendTerritoryChanges();
    }
    if (nowMs - g_times.timeSync >= SERVER_TIME_SYNC_MS) {
        g_times.timeSync = nowMs;
        for (int32_t slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot)
            if (Playing(slot)) SendTimeSync(slot);
    }
}
