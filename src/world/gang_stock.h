// What each gang has bought: weapons by weapon-table row and drugs by drug
// number, and the drug market the gangs buy from (seven drugs, each with its
// price a gram and the grams on offer).
#pragma once

#include <cstdint>

#include "world/weapon_table.h"

constexpr int DRUG_COUNT = 7;
constexpr int WORLD_GANG_STOCK_ROWS = 7;

struct DrugMarketRow {
    const char* name;
    int32_t price;   // dollars a gram
    int32_t amount;  // grams on offer
};

struct GangStock {
    int32_t weapons[WEAPON_ROW_COUNT];
    int32_t drugs[DRUG_COUNT];
};

extern GangStock GangStocks[WORLD_GANG_STOCK_ROWS];
extern DrugMarketRow DrugMarket[DRUG_COUNT];

// The stock of a gang, or null outside 0 .. 6.
GangStock* StockOfGang(int32_t gang);
// Empties every gang's stock and puts the seven drugs back on the market.
void ResetGangStocks();

// Results of a purchase.
enum PurchaseResult : int32_t {
    PURCHASE_DONE = 0,
    PURCHASE_NO_SUCH_ROW = -1,  // a row outside the list: nothing changes
    PURCHASE_TOO_LITTLE_MONEY = -2,
    PURCHASE_SOLD_OUT = -3,
};
// Why a purchase was refused, in a few words ("too little money" ...).
const char* PurchaseRefusal(int32_t result);
// Buys one of the weapon row for the gang: its price is paid only when the
// weapon is delivered into the stock.
int32_t BuyWeapon(int32_t gang, int32_t row);
// Buys one gram of the drug for the gang at the market's price, from the grams on offer.
int32_t BuyDrug(int32_t gang, int32_t drug);
