// The menu commands of the gang-economy windows: hiring, buying weapons and
// drugs, the help window's money, the gang manager's camera, the camera to a game
// message and the dealership's selection. In an online game the server keeps the
// gangs' money and stock, and it takes no purchase from the client yet: the
// commands that would change them are not offered online and say so.
#pragma once

#include <cstdint>

class CGUI;

constexpr int32_t GIVE_MONEY_AMOUNT = 50000;

// Command 25: the selected hireable gangster joins the local gang; the price is
// paid only when the gangster spawned.
void HireSelectedGangster(CGUI* gui);
// Command 27: the local gang's money + 50,000 (kept within the 32-bit range).
void GiveGangMoney(CGUI* gui);
// Command 28: one of the selected shop weapon, paid when it is delivered.
void BuySelectedWeapon(CGUI* gui);
// Command 39: one gram of the drug chosen in the "Drug Market" window at the
// market's price.
void PurchaseSelectedDrug(CGUI* gui);
// Command 35: the camera looks at the selected gang member.
void ViewSelectedGangster(CGUI* gui);
// Command 58: the camera looks at game message number `message`.
void CameraToGameMessage(CGUI* gui, int32_t message);
// Commands 48 and 49: the dealership's selection one step on (+1) or back (-1),
// kept within 0 .. 13; a change restarts the preview's glide.
void StepDealershipVehicle(int32_t step);
// The last pages of the weapons market and of the gang manager.
int32_t WeaponShopLastPage();
int32_t MembersLastPage();
