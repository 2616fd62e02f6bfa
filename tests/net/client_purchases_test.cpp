// The client's reading of the server's purchase answers (75): a delivered
// purchase sets the local gang's money, its stock of the row and a drug's offer;
// a refusal changes only the money the server names; an answer for a row or value
// outside the shops is refused and changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/engine_core.h"
#include "net/client.h"
#include "net/protocol_messages.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/gang_stock.h"

namespace {

PurchaseResultPacket Answer(uint8_t kind, int32_t row, int32_t result, int32_t money, int32_t owned, int32_t offer) {
    PurchaseResultPacket m{};
    m.id = ID_PURCHASE_RESULT;
    m.kind = kind;
    m.row = row;
    m.result = result;
    m.price = result == PURCHASE_DONE ? 80 : 0;
    m.money = money;
    m.owned = owned;
    m.offer = offer;
    return m;
}

std::string Handle(const PurchaseResultPacket& m) {
    testing::internal::CaptureStdout();
    ClientHandleMessage(reinterpret_cast<const uint8_t*>(&m), sizeof(m), netlib::PlayerId{0x0100007fu, 40000});
    return testing::internal::GetCapturedStdout();
}

TEST(ClientPurchases, AnswersSetTheLocalGangsCopiesAndBadOnesAreRefused) {
    g_engineCore.m_logging = 1;
    ResetClientState();
    ResetGangStocks();
    PLAYER_GANG = 2;
    g_world.m_gangs[2].money = 1000;

    std::string log = Handle(Answer(PURCHASE_WEAPON, 3, PURCHASE_DONE, 920, 1, 0));
    EXPECT_NE(log.find("Bought Hunting Knife for $80: 1 owned, $920 left."), std::string::npos) << log;
    EXPECT_EQ(g_world.m_gangs[2].money, 920);
    EXPECT_EQ(GangStocks[2].weapons[3], 1);
    Handle(Answer(PURCHASE_DRUG, 4, PURCHASE_DONE, 835, 1, 8499));
    EXPECT_EQ(GangStocks[2].drugs[4], 1);
    EXPECT_EQ(DrugMarket[4].amount, 8499);
    log = Handle(Answer(PURCHASE_WEAPON, 0, PURCHASE_TOO_LITTLE_MONEY, 835, 0, 0));
    EXPECT_NE(log.find("Could not buy M4: too little money."), std::string::npos) << log;

    // Rows past the shops, an unknown shop, a result or a count out of range.
    const PurchaseResultPacket bad[] = {
        Answer(PURCHASE_WEAPON, WEAPON_ROW_COUNT, PURCHASE_DONE, 1, 9, 0),
        Answer(PURCHASE_WEAPON, -1, PURCHASE_DONE, 1, 9, 0),
        Answer(PURCHASE_DRUG, DRUG_COUNT, PURCHASE_DONE, 1, 9, 0),
        Answer(5, 0, PURCHASE_DONE, 1, 9, 0),
        Answer(PURCHASE_WEAPON, 3, 4, 1, 9, 0),
        Answer(PURCHASE_WEAPON, 3, PURCHASE_DONE, 1, -9, 0),
        Answer(PURCHASE_DRUG, 4, PURCHASE_DONE, 1, 9, -1),
    };
    for (const PurchaseResultPacket& m : bad) Handle(m);
    EXPECT_EQ(g_world.m_gangs[2].money, 835);
    EXPECT_EQ(GangStocks[2].weapons[3], 1);
    EXPECT_EQ(GangStocks[2].drugs[4], 1);
    EXPECT_EQ(DrugMarket[4].amount, 8499);
    g_engineCore.m_logging = 0;
}

}  // namespace
