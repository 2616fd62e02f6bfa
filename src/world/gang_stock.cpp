/*
 * Keeps the gangs' purchases in two global tables: a stock for each gang, and one market that all
 * gangs draw from. Both purchase functions finish their checks before the first write, so a
 * refusal leaves money, stock and market as they were.
 */
#include "world/gang_stock.h"

#include <cstring>

#include "world/gang.h"

GangStock GangStocks[WORLD_GANG_STOCK_ROWS];
DrugMarketRow DrugMarket[DRUG_COUNT];

namespace {

constexpr DrugMarketRow kFreshMarket[DRUG_COUNT] = {
    {"Marijuana", 120, 1000}, {"Cocaine", 50, 18000}, {"Opium", 45, 16000},        {"Crack", 20, 3800},
    {"Ecstasy", 35, 8500},    {"Heroin", 20, 110000}, {"Crystal Meth", 25, 50000},
};

// The market starts filled, before any game resets it.
struct MarketStart {
    // The reset may run this early because kFreshMarket is constexpr and so already filled when
    // static constructors start.
    MarketStart() { ResetGangStocks(); }
} g_marketStart;

}  // namespace

GangStock* StockOfGang(int32_t gang) { return gang >= 0 && gang < WORLD_GANG_STOCK_ROWS ? &GangStocks[gang] : nullptr; }

void ResetGangStocks() {
    std::memset(GangStocks, 0, sizeof(GangStocks));
    for (int d = 0; d < DRUG_COUNT; ++d) DrugMarket[d] = kFreshMarket[d];
}

int32_t BuyWeapon(int32_t gang, int32_t row) {
    CGang* buyer = GangAt(gang);
    GangStock* stock = StockOfGang(gang);
    const int32_t price = WeaponPrice(row);
    if (!buyer || !stock || price <= 0) return PURCHASE_NO_SUCH_ROW;
    if (buyer->money < price) return PURCHASE_TOO_LITTLE_MONEY;
    buyer->money -= price;
    ++stock->weapons[row];
    return PURCHASE_DONE;
}

int32_t BuyDrug(int32_t gang, int32_t drug) {
    CGang* buyer = GangAt(gang);
    GangStock* stock = StockOfGang(gang);
    if (!buyer || !stock || drug < 0 || drug >= DRUG_COUNT) return PURCHASE_NO_SUCH_ROW;
    DrugMarketRow& offer = DrugMarket[drug];
    // Sold out is tested before money. The last gram still sells: an amount of 1 passes, drops to
    // 0, and stops the next buyer.
    if (offer.amount <= 0) return PURCHASE_SOLD_OUT;
    if (buyer->money < offer.price) return PURCHASE_TOO_LITTLE_MONEY;
    buyer->money -= offer.price;
    --offer.amount;
    ++stock->drugs[drug];
    return PURCHASE_DONE;
}

const char* PurchaseRefusal(int32_t result) {
    switch (result) {
        case PURCHASE_TOO_LITTLE_MONEY:
            return "too little money";
        case PURCHASE_SOLD_OUT:
            return "sold out";
        // PURCHASE_DONE lands here too, so ask only after a refusal.
        default:
            return "not for sale";
    }
}
