/*
 * Fills the weapon table from a fixed list and answers price and name queries. FillWeaponTable
 * clears the table, builds the mesh and texture file names of a listed row from its short names
 * and passes them to DefineWeapon, which copies them into the record. Prices stay in the list
 * alone. Both lookups read that list rather than the table, so they do not see what other callers
 * pass to DefineWeapon.
 */
#include "world/weapon_table.h"

#include <cstdio>
#include <cstring>

#include "base/loading_progress.h"
#include "base/log.h"

WeaponRecord WeaponTable[WEAPON_ROW_COUNT];

namespace {

// model: the mesh name ("data\models\<model>.x", the low-detail one with "_LOD");
// prefix: the texture names' start; a specular map of its own where one is given.
struct WeaponRow {
    // The row in WeaponTable, not the position in the list: the list jumps from 44 to 50, so row
    // 50 sits at position 45. Rows 45 to 49, 58 and 59 have no entry.
    int32_t index;
    const char* name;
    const char* model;
    const char* lodModel;  // null: the model's name with "_LOD"
    const char* prefix;
    const char* specular;  // null: the prefix's
    float hand[3];
    const char* icon;
    // Not copied into WeaponRecord; WeaponPrice is its one reader.
    int32_t price;
};

// Prices are the shop's; rows from 45 on are not sold.
const WeaponRow kWeapons[] = {
    {0, "M4", "M4", nullptr, "M4", nullptr, {0, 6.5f, -63}, "M16.tga", 3200},
    {1, "AK-47", "AK47", nullptr, "AK47s", nullptr, {0, 4.5f, -61}, "AK.tga", 2500},
    {2, "Walter P22", "P22", nullptr, "waltherP22", nullptr, {0, 3.6f, -15}, "WalterP22.tga", 400},
    {3, "Hunting Knife", "HuntingKnife", nullptr, "hunting_knife", nullptr, {0, 0, 10}, "HuntingKnife.tga", 80},
    {4, "Spazz12", "Spas12", nullptr, "spas12", nullptr, {0, 5.3f, -72}, "Spazz.tga", 1800},
    {5, "Oozei", "Uzi", nullptr, "uzi", nullptr, {0, 4.5f, -33}, "UZI.tga", 1200},
    {6, ".38 Special", "38Special", nullptr, "38Special", nullptr, {0, 5, -19}, "38Special.tga", 450},
    {7, "Grock 17", "Glock", nullptr, "glock17", nullptr, {0, 3.6f, -18}, "Grock.tga", 500},
    {8, "92F", "Beretta92f", nullptr, "beretta92f", nullptr, {0, 3.6f, -19}, "92F.tga", 550},
    {9, "Baseball Bat", "Bat", nullptr, "bat", nullptr, {0, 0, 10}, "BaseballBat.tga", 40},
    {10,
     "Sawed-off Shotgun",
     "SawedOffShotgun",
     nullptr,
     "sawed_off_shotgun",
     nullptr,
     {0, 4, -43},
     "SawedOffShotty.tga",
     900},
    {11, "P226", "P226", nullptr, "sig_sauer_P226", nullptr, {0, 4, -19}, "P226.tga", 600},
    {12, "Eagle", "DesertEagle", nullptr, "desert_eagle", nullptr, {0, 4.2f, -20}, "Eagle.tga", 1100},
    {13, "P5k", "MP5k", nullptr, "mp5k", nullptr, {0, 7.8f, -28}, "Mp5k.tga", 1600},
    {14, "C4 Explosives", "C4", nullptr, "c4", nullptr, {-1, -1, -1}, "C4.tga", 5000},
    {15,
     "PK Silenced",
     "WaltherPPK_Silenced",
     nullptr,
     "WaltherPPK_Silenced",
     "waltherPPK",
     {-1, -1, -1},
     "WalterPK.tga",
     700},
    {16, "MACK-10", "MAC10", nullptr, "Mac10", nullptr, {0, 6.8f, -25}, "Mack.tga", 1300},
    {17, "Hand Grenade", "Grenade", nullptr, "grenade", nullptr, {-1, -1, -1}, "Grenade.tga", 300},
    {18, "K36 Commando", "G36c", nullptr, "g36commando", nullptr, {0, 7.8f, -28}, "K36.tga", 3000},
    {19, ".357 Magnum", "357Magnum", nullptr, "357Magnum", nullptr, {0, 4, -10}, "Magnum.tga", 800},
    {20, "Kolt 45", "Colt45", nullptr, "colt45", nullptr, {0, 6.5f, -63}, "45.tga", 600},
    {21, "MiniGun", "Minigun", nullptr, "Minigun", nullptr, {0, 4.5f, -61}, "Minigun.tga", 12000},
    {22, "G3", "G3", nullptr, "hkg3", nullptr, {0, 3.6f, -15}, "G3.tga", 2900},
    {23, "M14", "M21", nullptr, "M21", nullptr, {0, 0, 10}, "M14.tga", 3100},
    {24, "M107", "M107", nullptr, "M107", nullptr, {0, 5.3f, -72}, "M107.tga", 8000},
    {25, "Tommygun", "Tommygun", nullptr, "Tommygun", nullptr, {0, 4.5f, -33}, "Tommy.tga", 2200},
    {26, "Cruiser 500", "Mossberg500", nullptr, "Mossberg500", nullptr, {0, 5, -19}, "Cruiser500.tga", 1500},
    {27, "Meat Cleaver", "MeatCleaver", nullptr, "Meat_Cleaver", nullptr, {0, 3.6f, -18}, "MeatCleaver.tga", 60},
    {28, "P90", "P90", nullptr, "P90", nullptr, {0, 3.6f, -19}, "P90.tga", 2700},
    {29, "PT940", "Taurus", nullptr, "Taurus", nullptr, {0, 0, 10}, "PT940.tga", 500},
    {30, "Striker", "Striker", nullptr, "Striker", nullptr, {0, 4, -43}, "Striker.tga", 2000},
    {31, "Nail Gun", "Nailgun", nullptr, "nailgun", nullptr, {0, 4, -10}, "Nailgun.tga", 250},
    {32, "Crowbar", "Crowbar", nullptr, "crowbar", nullptr, {0, 4.2f, -20}, "Crowbar.tga", 50},
    {33, "Katana", "katana", nullptr, "katana", nullptr, {0, 7.8f, -28}, "Katana.tga", 700},
    {34, "Tec-9", "Tec9", nullptr, "tec9", nullptr, {-1, -1, -1}, "Teck9.tga", 900},
    {35, "Taser", "Taser", nullptr, "Taser", nullptr, {-1, -1, -1}, "Taser.tga", 350},
    {36, "Suitcase", "Suitcase_Closed", nullptr, "suitcase", nullptr, {0, 6.8f, -25}, "Suitcase.tga", 100},
    {37, "MP7", "MP7", nullptr, "hkmp7", nullptr, {-1, -1, -1}, "Mp7.tga", 2400},
    {38,
     "Grenade Launcher",
     "GrenadeLauncher",
     nullptr,
     "GrenadeLauncher",
     nullptr,
     {0, 7.8f, -28},
     "GrenadeLauncher.tga",
     9000},
    {39, "AUG", "SteyrAUG", nullptr, "SteyrAUG", nullptr, {0, 4, -19}, "AUG.tga", 3300},
    {40, "USP Compact", "USP", nullptr, "USPcompact", nullptr, {-1, -1, -1}, "USP.tga", 650},
    {41, "L85", "L85", nullptr, "L85", nullptr, {0, 6.8f, -25}, "L85.tga", 3000},
    {42, "Dragunov", "Dragunov", nullptr, "Dragunov", nullptr, {-1, -1, -1}, "Dragunov.tga", 6000},
    {43, "Cell Phone", "Cellphone_Open", "Cellphone_Open", "cellphone", nullptr, {-1, -1, -1}, "Cellphone.tga", 150},
    {44, "FAMAS", "FAMAS", nullptr, "famas", nullptr, {0, 4, -19}, "Famas.tga", 3100},
    {50, "Cell Phone", "Cellphone_Open", "Cellphone_Open", "cellphone", nullptr, {-1, -1, -1}, "Cellphone.tga", 0},
    {51, "Cell Phone", "Cellphone_Closed", "Cellphone_Closed", "cellphone", nullptr, {-1, -1, -1}, "Cellphone.tga", 0},
    {52, "Suitcase (Empty)", "Suitcase_Open", nullptr, "suitcase", nullptr, {0, 6.8f, -25}, "Suitcase.tga", 0},
    {53, "Suitcase of Cocaine", "Suitcase_Open", nullptr, "suitcase", nullptr, {0, 6.8f, -25}, "Suitcase.tga", 0},
    {54, "Suitcase of Money", "Suitcase_Open", nullptr, "suitcase", nullptr, {0, 6.8f, -25}, "Suitcase.tga", 0},
    {55, "Suitcase of Esctasy", "Suitcase_Open", nullptr, "suitcase", nullptr, {0, 6.8f, -25}, "Suitcase.tga", 0},
    {56, "Suitcase of Marijuana", "Suitcase_Open", nullptr, "suitcase", nullptr, {0, 6.8f, -25}, "Suitcase.tga", 0},
    {57, "Suitcase of Heroin", "Suitcase_Open", nullptr, "suitcase", nullptr, {0, 6.8f, -25}, "Suitcase.tga", 0},
};

// A null text gives an empty field, and a text over 63 characters is cut with its terminator kept.
// The target must have WEAPON_TEXT_LENGTH bytes.
void Copy(char* out, const char* text) { std::snprintf(out, WEAPON_TEXT_LENGTH, "%s", text ? text : ""); }

// Searches by index because the list has gaps: used as a subscript, 57 would lie past the end of
// the 53 entries. If two entries shared an index, the first would answer here while the table kept
// the last.
const WeaponRow* RowOf(int32_t index) {
    for (const WeaponRow& row : kWeapons)
        if (row.index == index) return &row;
    return nullptr;
}

}  // namespace

// The texts are copied, so the caller may reuse its buffers, as FillWeaponTable does from row to
// row. A second call for the same row replaces all its fields.
void DefineWeapon(const char* name, int32_t index, const char* modelPath, const char* lodModelPath,
                  const char* colourMap, const char* normalMap, const char* specularMap, float handX, float handY,
                  float handZ, const char* iconFile) {
    if (index < 0 || index >= WEAPON_ROW_COUNT) {
        WriteLog("CWeapons::[Weapon row %d refused: rows run from 0 to %d]", index, WEAPON_ROW_COUNT - 1);
        return;
    }
    // A name of 63 characters, the most the record keeps, needs 73 bytes here with the prefix,
    // quotes and terminator, so 80 are enough.
    char line[WEAPON_TEXT_LENGTH + 16];
    std::snprintf(line, sizeof(line), "Weapon '%s'", name);
    ShowLoadingProgress(line);
    WeaponRecord& w = WeaponTable[index];
    w.used = 1;
    Copy(w.name, name);
    Copy(w.modelPath, modelPath);
    Copy(w.lodModelPath, lodModelPath);
    Copy(w.colourMap, colourMap);
    Copy(w.normalMap, normalMap);
    Copy(w.specularMap, specularMap);
    Copy(w.iconFile, iconFile);
    w.visible = 1;
    w.hand[0] = handX;
    w.hand[1] = handY;
    w.hand[2] = handZ;
    w.detailLevel = WEAPON_DETAIL_FULL;
}

void FillWeaponTable() {
    // Rows the list does not name must read as unused after a refill, so old contents are wiped
    // first. WeaponRecord holds plain numbers and arrays, which makes memset valid; a member such
    // as std::string would break it.
    std::memset(WeaponTable, 0, sizeof(WeaponTable));
    char model[WEAPON_TEXT_LENGTH], lod[WEAPON_TEXT_LENGTH];
    char colour[WEAPON_TEXT_LENGTH], normal[WEAPON_TEXT_LENGTH], specular[WEAPON_TEXT_LENGTH];
    for (const WeaponRow& row : kWeapons) {
        std::snprintf(model, sizeof(model), "data\\models\\%s.x", row.model);
        // Row 0 names no low-detail mesh and gets data\models\M4_LOD.x. Row 43 names one, the same
        // as its full mesh, so both its paths are data\models\Cellphone_Open.x.
        std::snprintf(lod, sizeof(lod), "data\\models\\%s%s.x", row.lodModel ? row.lodModel : row.model,
                      row.lodModel ? "" : "_LOD");
        // Texture names carry no folder, and the prefix may differ from the mesh name: row 1 pairs
        // AK47.x with AK47s_colormap.tga.
        std::snprintf(colour, sizeof(colour), "%s_colormap.tga", row.prefix);
        std::snprintf(normal, sizeof(normal), "%s_normalmap.tga", row.prefix);
        // Row 15 is the one with its own specular name: its colour map is
        // WaltherPPK_Silenced_colormap.tga, its specular map waltherPPK_specularmap.tga.
        std::snprintf(specular, sizeof(specular), "%s_specularmap.tga", row.specular ? row.specular : row.prefix);
        DefineWeapon(row.name, row.index, model, lod, colour, normal, specular, row.hand[0], row.hand[1], row.hand[2],
                     row.icon);
    }
}

int32_t WeaponPrice(int32_t row) {
    // Stops at row 44 whatever the list holds, so a price given to a later row would still read as
    // 0.
    if (row < 0 || row >= WEAPON_SHOP_COUNT) return 0;
    const WeaponRow* found = RowOf(row);
    return found ? found->price : 0;
}

// The result is a string literal from the list: it stays valid while the program runs and must not
// be freed. Rows past the shop answer too, such as 52; a number not in the list, negative ones
// included, gives null.
const char* WeaponName(int32_t row) {
    const WeaponRow* found = RowOf(row);
    return found ? found->name : nullptr;
}
