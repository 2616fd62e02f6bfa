// A master server's message as the master client receives it: the first six
// bytes are the sender's address and port, the rest the message, handled by the
// client's own handler on a record with no connection.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "net/master_client.h"

namespace {

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    if (size < 6) return 0;
    static MasterClient* m = new MasterClient();
    netlib::Peer* peer = m->peer;
    std::memset(static_cast<void*>(m), 0, sizeof(MasterClient));
    m->peer = peer;
    m->databaseId = -1;
    m->print = Quiet;
    netlib::PlayerId sender{};
    std::memcpy(&sender.binaryAddress, data, 4);
    std::memcpy(&sender.port, data + 4, 2);
    std::vector<uint8_t> bytes(data + 6, data + size);  // exactly the received length
    MasterEvent event{};
    MasterHandleMessage(m, bytes.data(), uint32_t(bytes.size()), sender, 1.0, &event);
    if (std::memchr(event.text, 0, sizeof(event.text)) == nullptr || std::strlen(event.text) > 191) __builtin_trap();
    if (m->onlineCount < 0 || m->onlineCount > MASTER_ONLINE_ROWS) __builtin_trap();
    if (m->serverList.count < 0 || m->serverList.count > SERVER_LIST_MAX) __builtin_trap();
    for (const RankingRow& row : m->rankings)
        if (std::memchr(row.name, 0, sizeof(row.name)) == nullptr) __builtin_trap();
    if (std::memchr(m->userName, 0, sizeof(m->userName)) == nullptr) __builtin_trap();
    return 0;
}
