// The vehicle types: 64 rows filled by "define_vehicle" console lines. A defined
// row loads its models ("data\models\<name>.ms3d" and its level-of-detail and
// damaged variants) and takes its seat, wheel, light, rear-light and siren points
// from the main model's joints.
#pragma once

#include <cstdint>

class CConsole;
class CModel;

// The game's "define_vehicle" lines; Config.cfg runs them, and so does the dedicated server.
#define VEHICLE_DEFINITIONS_FILE "data/scripts/vehicles.cfg"

constexpr int VEHICLE_TYPE_COUNT = 64;
constexpr int VEHICLE_TYPE_TEXT_LENGTH = 128;
constexpr int VEHICLE_SEAT_COUNT = 4;
constexpr int VEHICLE_MODEL_COUNT = 4;        // main, LOD1, LOD2, damaged
constexpr float VEHICLE_JOINT_SCALE = 0.18f;  // model units to world units

struct VehicleType {
    uint8_t m_bDefined;
    char m_szName[VEHICLE_TYPE_TEXT_LENGTH];
    char m_szLineText1[VEHICLE_TYPE_TEXT_LENGTH];
    char m_szLineText2[VEHICLE_TYPE_TEXT_LENGTH];
    char m_szLineText3[VEHICLE_TYPE_TEXT_LENGTH];
    char m_szDiffuseTexture[VEHICLE_TYPE_TEXT_LENGTH];
    char m_szInfoTexture[VEHICLE_TYPE_TEXT_LENGTH];
    int32_t m_iLineValue0, m_iLineValue1;
    float m_fHandling[4];
    CModel* m_pModels[VEHICLE_MODEL_COUNT];  // main, LOD1, LOD2, damaged
    uint8_t m_bLoaded;
    uint8_t m_iSpawnValue;
    int32_t m_iLineValue2;
    int32_t m_iSeatCount;
    float m_vSeats[VEHICLE_SEAT_COUNT][3];
    float m_vRearLights[2][3];
    float m_vLights[2][3];
    float m_vSirens[2][3];
    int32_t m_iSirenCount;
    float m_vSize[3];  // length, height, width
    float m_fParams[10];
    float m_vWheels[4][3];
    float m_fRideValue, m_fTopValue;
    float m_fRideHeight;
    float m_fParamsB[2];
    float m_fEngineValue;
    float m_fSpawnValue;
    uint8_t m_iLodBias;
    uint8_t m_iLod;
};

extern VehicleType g_vehicleTypes[VEHICLE_TYPE_COUNT];

// The row of a type number, or null for a number outside 0 .. 63 or a row not defined.
const VehicleType* VehicleTypeAt(int32_t type);

// The console's "define_vehicle" line:
//   define_vehicle ROW NAME (LENGTH HEIGHT WIDTH) TEXT1 TEXT2 TEXT3 INT INT
//       F F F F ENGINE P1 P2 P3 P4 P5 P6 INT
// Items missing at the end leave their fields as they were. Refused, with a
// console line and nothing changed: a row outside 0 .. 63, a missing name, a
// word of 128 characters or more, a name that is not a plain file name (letters,
// digits, '_' and '-'), a number that is not finite. A defined row with a new
// name loads that name's models (LoadVehicleType, with TEXT1 and TEXT2 as its
// colour and info textures). Returns 1 when the row was defined.
int DefineVehicle(CConsole* console, const char* line);

// Names the row, marks it defined and loaded and reads its four models, then
// takes the attachment points from the main model.
void LoadVehicleType(int32_t index, const char* name, const char* diffuse, const char* info);
// The seat, wheel, light, rear-light and siren points of the row's main model:
// joints "w1".."w4", "l1" "l2", "rl1" "rl2", "x1" "x2", and every joint whose
// name begins with "s" adds a seat (at most four). Each point is the joint's
// model position x 0.18.
void ScanVehicleAttachments(int32_t index);
// Frees every row's models and empties the table.
void ReleaseVehicleTypes();
