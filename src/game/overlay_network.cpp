// The figures of the network status overlay, read from the game client's peer.
#include "game/overlay.h"
#include "net/client.h"

namespace {

// Byte counts at the start of the current second and the rates of the last whole one.
struct ByteRates {
    uint32_t since;
    uint64_t received, sent;
    double receivedPerSecond, sentPerSecond;
    bool started;
};
ByteRates Rates{};

void UpdateRates(uint32_t now, uint64_t received, uint64_t sent) {
    if (!Rates.started || received < Rates.received || sent < Rates.sent) {
        // First reading, or a new connection whose counters began again.
        Rates = ByteRates{now, received, sent, 0.0, 0.0, true};
        return;
    }
    uint32_t elapsed = now - Rates.since;
    if (elapsed < 1000) return;
    double seconds = elapsed / 1000.0;
    Rates.receivedPerSecond = static_cast<double>(received - Rates.received) / seconds;
    Rates.sentPerSecond = static_cast<double>(sent - Rates.sent) / seconds;
    Rates.since = now;
    Rates.received = received;
    Rates.sent = sent;
}

}  // namespace

NetworkStatus ReadNetworkStatus(uint32_t networkNow) {
    NetworkStatus status{};
    if (!g_client.IsConnected()) {
        Rates.started = false;
        return status;
    }
    status.connected = true;
    netlib::Statistics stats{};
    netlib::PlayerId server = g_client.m_peer->GetPlayerIdFromIndex(0);
    if (server != netlib::UNASSIGNED_PLAYER_ID && g_client.m_peer->GetStatistics(server, &stats)) {
        status.hasServerRecord = true;
        status.connectedSeconds = (networkNow - stats.connectionStartTime) / 1000;
        status.ackPending = static_cast<int32_t>(stats.messagesWaitingForAck);
        status.waitingForResend = static_cast<int32_t>(stats.messagesInResend);
        UpdateRates(networkNow, stats.userBytesReceived, stats.userBytesSent);
        status.receivedKBPerSecond = Rates.receivedPerSecond / 1000.0;
        status.sentKBPerSecond = Rates.sentPerSecond / 1000.0;
    }
    // The server's own frame rate is not among the messages the client reads yet.
    status.serverFps = 0;
    return status;
}
