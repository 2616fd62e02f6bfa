/*
 * Asks the server for single purchases and applies its answers to the local copies of money, stock
 * and drug offer. A request changes nothing locally: the figures move only when
 * HandlePurchaseResult accepts the answer, and they are then set to the server's totals, not added
 * to. The player sees the outcome as a centre message, which is also logged.
 */
#include "net/client_purchases.h"

#include <cstdio>

#include "base/log.h"
#include "net/client.h"
#include "net/client_state_messages.h"
#include "net/protocol_messages.h"
#include "world/gang.h"
#include "world/gang_stock.h"
#include "world/weapon_table.h"
#include "world/world_links.h"

namespace {

constexpr float kBoughtColour[4] = {0.47f, 0.86f, 0.47f, 1.0f};
constexpr float kRefusedColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The kind is settled first because it selects the bound for the row; HandlePurchaseResult indexes
// the stock and the market by that row without another test.
bool Acceptable(const PurchaseResultPacket& m) {
    const bool drug = m.kind == PURCHASE_DRUG;
    if (!drug && m.kind != PURCHASE_WEAPON) return false;
    if (m.row < 0 || m.row >= (drug ? DRUG_COUNT : WEAPON_ROW_COUNT)) return false;
    return m.result >= PURCHASE_SOLD_OUT && m.result <= PURCHASE_DONE && m.price >= 0 && m.owned >= 0 && m.offer >= 0;
}

}  // namespace

void SendPurchaseRequest(uint8_t kind, int32_t row) {
    if (!g_client.IsConnected()) return;
    ClientPurchasePacket m{};
    m.id = ID_CLIENT_PURCHASE;
    m.kind = kind;
    m.row = row;
    if (SendToServer(g_client.m_peer, &m, sizeof(m))) g_client.m_bytesOut += int32_t(sizeof(m));
}

void HandlePurchaseResult(const PurchaseResultPacket& m) {
    if (!Acceptable(m)) {
        ClientRefuse(ID_PURCHASE_RESULT, REFUSED_VALUE, "a purchase answer for a row or value outside the shops");
        return;
    }
    g_client.m_bytesIn += int32_t(sizeof(m));
    const bool drug = m.kind == PURCHASE_DRUG;
    const int32_t local = LocalGangIndex();
    // A failed purchase also carries current totals, so money, stock and offer are updated
    // whatever the result.
    if (CGang* gang = GangAt(local)) gang->money = m.money;
    if (GangStock* stock = StockOfGang(local)) (drug ? stock->drugs : stock->weapons)[m.row] = m.owned;
    if (drug) DrugMarket[m.row].amount = m.offer;
    const char* name = drug ? DrugMarket[m.row].name : WeaponName(m.row);
    if (!name) name = "a weapon";
    char line[160];
    // A drug at price 40 with 3 owned and 960 left reads "for $40: 3 g owned, $960 left."
    if (m.result == PURCHASE_DONE)
        std::snprintf(line, sizeof(line), "Bought %s%s for $%d: %d%s owned, $%d left.", drug ? "a gram of " : "", name,
                      m.price, m.owned, drug ? " g" : "", m.money);
    else
        std::snprintf(line, sizeof(line), "Could not buy %s: %s.", name, PurchaseRefusal(m.result));
    PostCenterMessage(line, m.result == PURCHASE_DONE ? kBoughtColour : kRefusedColour);
    WriteLog("CClient::[%s]", line);
}
