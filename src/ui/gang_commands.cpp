#include "ui/gang_commands.h"

#include <cstdio>

#include "base/log.h"
#include "net/client.h"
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

constexpr float kRefusalColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Online the server's gang record overwrites the client's: a change made here
// would be lost, so the command is not run.
bool NotOfferedOnline(CGUI* gui, const char* what) {
    if (!g_client.IsConnected()) return false;
    char line[128];
    std::snprintf(line, sizeof(line), "%s is not offered in an online game.", what);
    SetCenterMessage(&gui->m_notifications, line, kRefusalColour);
    WriteLog("CGUI::[%s]", line);
    return true;
}

CGang* LocalGang() { return GangAt(LocalGangIndex()); }

}  // namespace

void HireSelectedGangster(CGUI* gui) {
    if (NotOfferedOnline(gui, "Hiring")) return;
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

void BuySelectedWeapon(CGUI* gui) {
    if (NotOfferedOnline(gui, "Buying weapons")) return;
    if (!WeaponTable[0].used) FillWeaponTable();
    const int32_t row = SelectedShopWeapon();
    if (row < 0) {
        WriteLog("CGUI::[Buy Weapon: no weapon in shop row %d]", weaponsPage * WEAPONS_PAGE_ROWS + weaponsRow);
        return;
    }
    BuyWeapon(LocalGangIndex(), row);
}

void PurchaseSelectedDrug(CGUI* gui) {
    if (NotOfferedOnline(gui, "Buying drugs")) return;
    if (drugChoice < 0 || drugChoice >= DRUG_COUNT) {
        WriteLog("CGUI::[Purchase: no drug in row %d]", drugChoice);
        return;
    }
    BuyDrug(LocalGangIndex(), drugChoice);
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
