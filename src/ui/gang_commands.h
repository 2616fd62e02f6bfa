// The menu commands of the gang-economy windows: hiring, buying weapons and
// drugs, the help window's money, the gang manager's camera, the camera to a game
// message and the dealership's selection. In an online game the server keeps the
// gangs' money and stock: hiring goes to it as the hire order, weapons and drugs
// as purchase requests, and "Give $50,000" is not offered.
#pragma once

#include <cstdint>

class CGUI;

constexpr int32_t GIVE_MONEY_AMOUNT = 50000;

// Command 25: the selected hireable gangster joins the local gang; the price is
// paid only when the gangster spawned. Online the server hires one of its own.
void HireSelectedGangster(CGUI* gui);
// Command 27: the local gang's money + 50,000 (kept within the 32-bit range);
// not offered online.
void GiveGangMoney(CGUI* gui);
// Command 28: one of the selected shop weapon, paid when it is delivered; online
// asked of the server.
void BuySelectedWeapon(CGUI* gui);
// Command 39: one gram of the drug chosen in the "Drug Market" window at the
// market's price; online asked of the server.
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
