#include "ui/gang_commands.h"

#include <cstdio>

#include "base/log.h"
#include "net/client.h"
#include "net/client_purchases.h"
#include "net/protocol_messages.h"
#include "net/protocol_streams.h"
#include "render/preview_model.h"
#include "ui/gang_panels.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/actor.h"
#include "world/gang.h"
#include "world/gang_stock.h"
#include "world/weapon_table.h"

namespace {

constexpr float kNoticeColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The line as the centre message and in the log.
void Tell(CGUI* gui, const char* line) {
    SetCenterMessage(&gui->m_notifications, line, kNoticeColour);
    WriteLog("CGUI::[%s]", line);
}

// Online the server keeps the gangs' money: money given here would be lost with
// the server's next gang status, and a server taking it would let any player
// print money, so the command is not run.
bool NotOfferedOnline(CGUI* gui, const char* what) {
    if (!g_client.IsConnected()) return false;
    char line[128];
    std::snprintf(line, sizeof(line), "%s is not offered in an online game.", what);
    Tell(gui, line);
    return true;
}

CGang* LocalGang() { return GangAt(LocalGangIndex()); }

}  // namespace

void HireSelectedGangster(CGUI* gui) {
    if (g_client.IsConnected()) {
        // The server hires from its own gangsters at its own price; the new
        // gangster and the money come back with the state messages.
        SendClientOrderPacket(ORDER_KIND_HIRE, 0.0f, 0.0f, -1, 0, 0, 0);
        char line[96];
        std::snprintf(line, sizeof(line), "Hire order sent: the server hires a gangster for $%d.", ORDER_HIRE_PRICE);
        Tell(gui, line);
        return;
    }
    const int32_t row = recruitPage * RECRUIT_PAGE_ROWS + recruitRow;
    CGang* gang = LocalGang();
    if (row < 0 || row >= HIREABLE_GANGSTER_COUNT || !gang) {
        WriteLog("CGUI::[Hire Gangster: no hireable gangster in row %d]", row);
        return;
    }
    GangMember& hire = HireableGangsters.rows[row];
    if (!hire.used || gang->money < hire.price) return;
    // A failed spawn (no headquarters, no free node) costs nothing.
    if (AddGangMember(gang, &hire, 0) != 0) return;
    gang->money -= hire.price;
    hire.used = 0;
    GenerateHireableGangsters(0);
}

void GiveGangMoney(CGUI* gui) {
    if (NotOfferedOnline(gui, "Give $50,000")) return;
    CGang* gang = LocalGang();
    if (!gang) return;
    constexpr int32_t kMost = 2147483647;
    gang->money = gang->money > kMost - GIVE_MONEY_AMOUNT ? kMost : gang->money + GIVE_MONEY_AMOUNT;
}

void BuySelectedWeapon(CGUI*) {
    if (!WeaponTable[0].used) FillWeaponTable();
    const int32_t row = SelectedShopWeapon();
    if (row < 0) {
        WriteLog("CGUI::[Buy Weapon: no weapon in shop row %d]", weaponsPage * WEAPONS_PAGE_ROWS + weaponsRow);
        return;
    }
    if (!g_client.IsConnected()) {
        BuyWeapon(LocalGangIndex(), row);
        return;
    }
    // Online the server sells it; its answer sets the money and the stock.
    SendPurchaseRequest(PURCHASE_WEAPON, row);
    WriteLog("CGUI::[Buy Weapon: %s asked of the server]", WeaponTable[row].name);
}

void PurchaseSelectedDrug(CGUI*) {
    if (drugChoice < 0 || drugChoice >= DRUG_COUNT) {
        WriteLog("CGUI::[Purchase: no drug in row %d]", drugChoice);
        return;
    }
    if (!g_client.IsConnected()) {
        BuyDrug(LocalGangIndex(), drugChoice);
        return;
    }
    SendPurchaseRequest(PURCHASE_DRUG, drugChoice);
    WriteLog("CGUI::[Purchase: a gram of %s asked of the server]", DrugMarket[drugChoice].name);
}

void ViewSelectedGangster(CGUI*) {
    const int32_t i = membersPage * MEMBERS_PAGE_ROWS + membersRow;
    const CGang* gang = LocalGang();
    if (!gang || i < 0 || i >= GANG_MEMBER_COUNT || !gang->members[i].used || !gang->members[i].actor) {
        WriteLog("CGUI::[View Gangster: no gangster in row %d]", i);
        return;
    }
    const CActor* actor = gang->members[i].actor;
    GuiSetMenuCameraPosition(actor->m_vPosition[0], 0.0f, actor->m_vPosition[2]);
}

void CameraToGameMessage(CGUI* gui, int32_t message) {
    if (message < 0 || message >= GAME_MESSAGE_COUNT || !gui->m_notifications.gameMessages[message].used) {
        WriteLog("CGUI::[No game message in row %d]", message);
        return;
    }
    const float* p = gui->m_notifications.gameMessages[message].position;
    GuiSetMenuCameraPosition(p[0], p[1], p[2]);
}

void StepDealershipVehicle(int32_t step) {
    int32_t next = dealershipVehicle + step;
    if (next < 0) next = 0;
    if (next > DEALERSHIP_LAST_VEHICLE) next = DEALERSHIP_LAST_VEHICLE;
    dealershipVehicle = next;
    RestartPreviewGlide();
}

int32_t WeaponShopLastPage() { return LastPage(WEAPON_SHOP_COUNT, WEAPONS_PAGE_ROWS); }

int32_t MembersLastPage() {
    const CGang* gang = LocalGang();
    return LastPage(gang ? gang->memberCount : 0, MEMBERS_PAGE_ROWS);
}
