// The players' purchases (74): one weapon of the weapons market or one gram of
// the drug market for the sender's own gang, paid from the gang's money on the
// server and only when delivered. The answer (75) tells the buyer what it paid,
// what the gang holds and, for a drug, what the market has left; the gang's
// money reaches every later message 87 too.
#include "net/protocol_messages.h"
#include "net/server.h"
#include "net/server_game.h"
#include "net/server_output.h"
#include "world/gang.h"
#include "world/gang_stock.h"
#include "world/weapon_table.h"

namespace {

const char* RowName(uint8_t kind, int32_t row) {
    if (kind == PURCHASE_DRUG) return DrugMarket[row].name;
    const char* name = WeaponName(row);
    return name ? name : "a weapon";
}

void Answer(const ClientPurchasePacket& m, int32_t result, int32_t price, int32_t gangIndex, netlib::PlayerId sender) {
    PurchaseResultPacket a{};
    a.id = ID_PURCHASE_RESULT;
    a.kind = m.kind;
    a.row = m.row;
    a.result = result;
    a.price = result == PURCHASE_DONE ? price : 0;
    const CGang* gang = GangAt(gangIndex);
    a.money = gang ? gang->money : 0;
    const GangStock* stock = StockOfGang(gangIndex);
    const bool drug = m.kind == PURCHASE_DRUG && m.row >= 0 && m.row < DRUG_COUNT;
    const bool weapon = m.kind == PURCHASE_WEAPON && m.row >= 0 && m.row < WEAPON_ROW_COUNT;
    if (stock && drug) a.owned = stock->drugs[m.row];
    if (stock && weapon) a.owned = stock->weapons[m.row];
    if (drug) a.offer = DrugMarket[m.row].amount;
    SendToPlayer(g_server.m_peer, &a, sizeof(a), sender);
}

}  // namespace

void ServerHandlePurchase(int slot, const uint8_t* data, uint32_t length, netlib::PlayerId sender) {
    ClientPurchasePacket m;
    if (!ReadFixedMessage(data, length, &m)) return;
    const int32_t gang = ServerActingGang(slot, ID_CLIENT_PURCHASE, sender);
    if (gang < 0) return;
    g_server.m_bytesIn += int32_t(length);
    int32_t result = PURCHASE_NO_SUCH_ROW;
    int32_t price = 0;
    if (m.kind == PURCHASE_WEAPON) {
        price = WeaponPrice(m.row);
        result = BuyWeapon(gang, m.row);
    } else if (m.kind == PURCHASE_DRUG && m.row >= 0 && m.row < DRUG_COUNT) {
        price = DrugMarket[m.row].price;
        result = BuyDrug(gang, m.row);
    }
    if (result == PURCHASE_NO_SUCH_ROW) {
        ServerRefuse(ID_CLIENT_PURCHASE, REFUSED_VALUE, sender, "a purchase of a row no shop sells");
    } else if (result == PURCHASE_DONE) {
        ServerPrint("Gang %d bought %s for $%d ($%d left)\n", gang, RowName(m.kind, m.row), price, GangAt(gang)->money);
    } else {
        ServerPrint("Gang %d cannot buy %s: %s\n", gang, RowName(m.kind, m.row), PurchaseRefusal(result));
    }
    Answer(m, result, price, gang, sender);
}
