// Every game-protocol reader: the bytes as one received message, checked
// against its layout and handed to the reader of its id (fixed layouts and
// bit-stream messages alike). A stream message that was read is written again
// and must be read back.
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "net/protocol_messages.h"
#include "net/protocol_streams.h"
#include "platform/netlib/bit_stream.h"

namespace {

// Reads one fixed-layout message into a zeroed T. The reader's verdict is dropped: a refusal is a
// normal outcome for arbitrary bytes, and the run is about what the reader touches on the way.
template <typename T>
void Fixed(const uint8_t* data, uint32_t length) {
    T message{};
    ReadFixedMessage(data, length, &message);
}

// Writes a message that was just read and demands that the reader accepts the result. Fields are
// not compared, so a value changed by the round trip goes unnoticed as long as the second read
// succeeds.
template <typename T>
void Again(const T& message, void (*write)(const T&, netlib::BitStream*), bool (*read)(const uint8_t*, uint32_t, T*)) {
    netlib::BitStream out;
    write(message, &out);
    auto back = std::make_unique<T>();
    if (!read(out.GetData(), uint32_t(out.GetNumberOfBytesUsed()), back.get())) __builtin_trap();
}

// Reads a bit-stream message and, if it is accepted, passes it to Again. The message lives on the
// heap and make_unique zeroes it, so fields the reader skips hold zero and not leftovers when they
// are written again. The write and read functions must belong to the same message type.
template <typename T>
void Stream(const uint8_t* data, uint32_t length, void (*write)(const T&, netlib::BitStream*),
            bool (*read)(const uint8_t*, uint32_t, T*)) {
    auto message = std::make_unique<T>();
    if (read(data, length, message.get())) Again(*message, write, read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    const uint32_t length = uint32_t(size);
    // The result is not used to stop the input: a message that fails the layout check still goes
    // to its reader below, so each reader has to cope with a wrong length by itself.
    CheckGameMessage(data, length);
    switch (GetMessageId(data, length)) {
        case ID_CHAT:
            Fixed<ChatPacket>(data, length);
            break;
        case ID_PLAYER_GANG:
            Fixed<PlayerGangPacket>(data, length);
            break;
        case ID_CLIENT_LOBBY:
            Fixed<ClientLobbyPacket>(data, length);
            break;
        case ID_NOTIFICATION:
            Fixed<NotificationPacket>(data, length);
            break;
        case ID_START_GAME:
            Fixed<StartGamePacket>(data, length);
            break;
        case ID_CLIENT_GAME:
            Fixed<ClientGamePacket>(data, length);
            break;
        case ID_CLIENT_STATUS:
            Fixed<ClientStatusPacket>(data, length);
            break;
        case ID_GANG_TABLE:
            Fixed<GangTablePacket>(data, length);
            break;
        case ID_VICTORY:
            Fixed<VictoryPacket>(data, length);
            break;
        case ID_GAME_OVER:
            Fixed<GameOverPacket>(data, length);
            break;
        case ID_CLIENT_VALUES:
            Fixed<ClientValuesPacket>(data, length);
            break;
        case ID_ACTOR_KILLED:
            Fixed<ActorKilledPacket>(data, length);
            break;
        case ID_RELAY_STATE:
            Fixed<RelayStatePacket>(data, length);
            break;
        case ID_RELAY_STATE_FORWARDED:
            Fixed<RelayStateForwardedPacket>(data, length);
            break;
        case ID_CLIENT_NINE_VALUES:
            Fixed<ClientNineValuesPacket>(data, length);
            break;
        case ID_FORWARDED_VALUES:
            Fixed<ForwardedValuesPacket>(data, length);
            break;
        case ID_ACTOR_SPEAK:
            Fixed<ActorSpeakPacket>(data, length);
            break;
        case ID_ACTOR_SPEAK_REQUEST:
            Fixed<ActorSpeakRequestPacket>(data, length);
            break;
        case ID_TIME_SYNC:
            Fixed<TimeSyncPacket>(data, length);
            break;
        case ID_HIT:
            Fixed<HitPacket>(data, length);
            break;
        case ID_REMOTE_CONSOLE:
            Fixed<RemoteConsolePacket>(data, length);
            break;
        case ID_EFFECT:
            Fixed<EffectPacket>(data, length);
            break;
        case ID_PLAYER_UPDATE:
            Stream<PlayerUpdateMessage>(data, length, WritePlayerUpdate, ReadPlayerUpdate);
            break;
        case ID_ACTOR_INFO:
            Stream<ActorInfoMessage>(data, length, WriteActorInfo, ReadActorInfo);
            break;
        case ID_VEHICLE_INFO:
            Stream<VehicleInfoMessage>(data, length, WriteVehicleInfo, ReadVehicleInfo);
            break;
        case ID_START_DATA:
            Stream<StartDataMessage>(data, length, WriteStartData, ReadStartData);
            break;
        case ID_CLIENT_CONTROL_INPUT:
            Stream<ControlInputMessage>(data, length, WriteControlInput, ReadControlInput);
            break;
        case ID_CLIENT_ORDER:
            Stream<OrderMessage>(data, length, WriteOrder, ReadOrder);
            break;
        case ID_GANG_STATUS:
            Stream<GangStatusMessage>(data, length, WriteGangStatus, ReadGangStatus);
            break;
        case ID_CLIENT_TERRITORY_DATA: {
            // The city's size is the receiver's own; a few sizes up to the largest.
            for (int citySize : {1, 7, 64, MAX_PROTOCOL_CITY_SIZE}) {
                // The buffer holds exactly one byte per tile, 49 for size 7, so a write beyond the
                // city leaves the allocation. It starts filled with 2, a value no accepted read
                // may leave: the loop below traps on a tile above 1, which catches both a bad
                // value and a tile the reader never set.
                std::vector<uint8_t> owned(size_t(citySize) * size_t(citySize), 2);
                uint32_t time = 0;
                // A refusal only ends this size; the same bytes are still tried at the remaining
                // ones.
                if (!ReadClientTerritoryData(data, length, citySize, &time, owned.data())) continue;
                for (uint8_t tile : owned) {
                    if (tile > 1) __builtin_trap();
                }
                netlib::BitStream out;
                WriteClientTerritoryData(time, citySize, owned.data(), &out);
                // The rewritten message is read at the same city size it was written for, into the
                // same buffer, so an accepted message must survive its own writer.
                if (!ReadClientTerritoryData(out.GetData(), uint32_t(out.GetNumberOfBytesUsed()), citySize, &time,
                                             owned.data()))
                    __builtin_trap();
            }
            break;
        }
        case ID_TERRITORY: {
            TerritoryEntry entries[256];
            uint32_t time = 0;
            int32_t count = 0;
            // The capacity is what the reader is told, while the array has room for 256. With
            // capacity 3, a message listing five entries must be refused or give a count of at
            // most 3; capacity 0 permits only an empty result.
            for (int32_t capacity : {0, 3, 256}) {
                if (!ReadTerritory(data, length, &time, entries, capacity, &count)) continue;
                if (count < 0 || count > capacity) __builtin_trap();
                netlib::BitStream out;
                WriteTerritory(time, entries, count, &out);
                // The count was checked against this capacity above, so the rewritten message fits
                // and a refusal here is a mismatch between writer and reader.
                if (!ReadTerritory(out.GetData(), uint32_t(out.GetNumberOfBytesUsed()), &time, entries, capacity,
                                   &count))
                    __builtin_trap();
            }
            break;
        }
        default:
            break;
    }
    return 0;
}
