// The server list's wire format: a list message's body (count and records)
// merged twice into one list, as an update and as a full response, then
// sorted; every entry read back must write and read again to the same rules.
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "net/server_list.h"
#include "platform/netlib/bit_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    static ServerList* list = new ServerList();
    static ServerListEntry* again = new ServerListEntry();
    static int32_t added[SERVER_LIST_MAX];
    ClearServerList(list);
    for (bool full : {false, true}) {
        netlib::BitStream in(data, size, false);
        const ServerListMergeResult r = MergeServerList(list, &in, full, full ? 2 : 1, added);
        if (list->count > SERVER_LIST_MAX || r.added > SERVER_LIST_MAX) __builtin_trap();
        for (int32_t i = 0; i < r.added; ++i)
            if (added[i] < 0 || added[i] >= list->count) __builtin_trap();
    }
    SortServerList(list, "Players", true);
    for (int32_t i = 0; i < list->count; ++i) {
        const ServerListEntry& entry = list->entries[i];
        if (entry.ruleCount < 0 || entry.ruleCount > SERVER_RULES_MAX) __builtin_trap();
        netlib::BitStream out;
        WriteServerListEntry(&out, entry);
        netlib::BitStream back(out.GetData(), out.GetNumberOfBytesUsed(), false);
        ClearServerEntry(again);
        if (!ReadServerListEntry(&back, again)) __builtin_trap();
        if (again->address != entry.address || again->port != entry.port) __builtin_trap();
    }
    return 0;
}
