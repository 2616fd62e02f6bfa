// The hand-held weapons and carried objects of the gangsters: 60 rows, each with
// its display name, full and low-detail mesh files, three texture files, GUI icon
// and the three hand values the character code reads. The weapons market sells
// the first WEAPON_SHOP_COUNT rows at the prices of WeaponPrice.
#pragma once

#include <cstdint>

constexpr int WEAPON_ROW_COUNT = 60;
constexpr int WEAPON_TEXT_LENGTH = 64;
constexpr int WEAPON_VIEW_COUNT = 45;  // rows 0 .. 44 stand in the weapon view and the shop
constexpr int WEAPON_SHOP_COUNT = WEAPON_VIEW_COUNT;
constexpr uint8_t WEAPON_DETAIL_FULL = 5;

struct WeaponRecord {
    uint8_t used;
    char name[WEAPON_TEXT_LENGTH];
    char modelPath[WEAPON_TEXT_LENGTH];
    char lodModelPath[WEAPON_TEXT_LENGTH];
    char colourMap[WEAPON_TEXT_LENGTH];
    char normalMap[WEAPON_TEXT_LENGTH];
    char specularMap[WEAPON_TEXT_LENGTH];
    char iconFile[WEAPON_TEXT_LENGTH];
    uint8_t visible;
    float hand[3];  // (-1, -1, -1) for a row not carried in the hand
    uint8_t detailLevel;
};

extern WeaponRecord WeaponTable[WEAPON_ROW_COUNT];

// Fills one row; a row outside 0 .. 59 is refused with a log line. The loading
// screen shows "Weapon '<name>'".
void DefineWeapon(const char* name, int32_t index, const char* modelPath, const char* lodModelPath,
                  const char* colourMap, const char* normalMap, const char* specularMap, float handX, float handY,
                  float handZ, const char* iconFile);
// Empties every row, then defines the game's weapons.
void FillWeaponTable();
// The display name of a row, whether the table is filled or not; null for an empty row.
const char* WeaponName(int32_t row);
// A shop price in dollars; 0 for a row that is not for sale.
int32_t WeaponPrice(int32_t row);
