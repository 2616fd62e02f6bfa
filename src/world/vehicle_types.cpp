/*
 * Turns console definition lines into rows of a fixed table of vehicle types and takes the seat,
 * wheel and lamp points from the main model. A line is parsed into locals, checked, and only then
 * written to its row; a new name goes on to load the four models, the first of which is scanned
 * for named joints. The rows own their models until the table is released.
 */
#include "world/vehicle_types.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/loading_progress.h"
#include "base/log.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "world/definition_lines.h"

VehicleType g_vehicleTypes[VEHICLE_TYPE_COUNT] = {};

namespace {

constexpr const char* MODEL_SUFFIXES[VEHICLE_MODEL_COUNT] = {"", "_LOD1", "_LOD2", "_Damage"};
constexpr uint8_t LOD_FROM_LOADER = 5;

void CopyName(char* field, const char* text) { std::snprintf(field, VEHICLE_TYPE_TEXT_LENGTH, "%s", text); }

// Row 3 of the joint's absolute matrix holds its position; 10 model units become 1.8 world units.
void StorePoint(float out[3], const ModelJoint& joint) {
    out[0] = joint.m_Absolute.m[3][0] * VEHICLE_JOINT_SCALE;
    out[1] = joint.m_Absolute.m[3][1] * VEHICLE_JOINT_SCALE;
    out[2] = joint.m_Absolute.m[3][2] * VEHICLE_JOINT_SCALE;
}

// The name becomes part of a file path, so dots, slashes and spaces are refused, as are null and
// empty names.
bool IsPlainFileName(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

}  // namespace

const VehicleType* VehicleTypeAt(int32_t type) {
    if (type < 0 || type >= VEHICLE_TYPE_COUNT || !g_vehicleTypes[type].m_bDefined) return nullptr;
    return &g_vehicleTypes[type];
}

int DefineVehicle(CConsole* console, const char* line) {
    if (!line) return RefuseDefinition(console, "define_vehicle", "an empty line");
    // The scan below takes at most 127 characters per word; a longer word would be split and its
    // rest read as the next item, shifting those after it.
    if (!DefinitionWordsShorterThan(line, VEHICLE_TYPE_TEXT_LENGTH))
        return RefuseDefinition(console, "define_vehicle", "a word of 128 characters or more");
    int row = -1;
    if (std::sscanf(line, "%*s %d", &row) != 1 || row < 0 || row >= VEHICLE_TYPE_COUNT) {
        return RefuseDefinition(console, "define_vehicle", "the row must be 0 to 63");
    }
    char name[VEHICLE_TYPE_TEXT_LENGTH] = {}, text[3][VEHICLE_TYPE_TEXT_LENGTH] = {};
    float size[3] = {}, handling[4] = {}, engine = 0.0f, params[6] = {};
    int values[3] = {};
    // Skipped items (%*s, %*d) are not counted, so read is 1 after the name, 4 after the size, 7
    // after the texts and 21 for a full line. Scanning stops at the first mismatch, such as a
    // missing bracket.
    const int read = std::sscanf(
        line, "%*s %*d %127s (%f %f %f) %127s %127s %127s %d %d %f %f %f %f %f %f %f %f %f %f %f %d", name, &size[0],
        &size[1], &size[2], text[0], text[1], text[2], &values[0], &values[1], &handling[1], &handling[2], &handling[3],
        &handling[0], &engine, &params[0], &params[1], &params[2], &params[3], &params[4], &params[5], &values[2]);
    if (read < 1) return RefuseDefinition(console, "define_vehicle", "give a name after the row");
    if (!IsPlainFileName(name))
        return RefuseDefinition(console, "define_vehicle", "the name must be letters, digits, '_' or '-'");
    const float* floats[] = {&size[0], &size[1],   &size[2],   &handling[1], &handling[2], &handling[3], &handling[0],
                             &engine,  &params[0], &params[1], &params[2],   &params[3],   &params[4],   &params[5]};
    // %f also accepts nan and inf. Items not read are still 0 and pass. The check stands before
    // the first write to the row, so a refused line changes nothing.
    for (const float* f : floats) {
        if (!std::isfinite(*f)) return RefuseDefinition(console, "define_vehicle", "every number must be finite");
    }
    VehicleType& type = g_vehicleTypes[row];
    // Must be worked out before the copy below overwrites the old name. Repeating the name of a
    // loaded row changes its values without reading the models again.
    const bool newName = std::strcmp(type.m_szName, name) != 0 || !type.m_bLoaded;
    CopyName(type.m_szName, name);
    // Each item read fills its field; the items after the last one read stay.
    for (int i = 0; i < 3 && read >= 2 + i; ++i) type.m_vSize[i] = size[i];
    // The three texts are items 5 to 7: a line that ends after the second gives read = 6 and
    // leaves m_szLineText3 alone.
    for (int i = 0; i < 3 && read >= 5 + i; ++i)
        CopyName(i == 0 ? type.m_szLineText1 : i == 1 ? type.m_szLineText2 : type.m_szLineText3, text[i]);
    if (read >= 8) type.m_iLineValue0 = values[0];
    if (read >= 9) type.m_iLineValue1 = values[1];
    // The line gives handling values 1, 2, 3 and then 0, so its first handling number lands in
    // m_fHandling[1].
    const int handlingOrder[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4 && read >= 10 + i; ++i) type.m_fHandling[handlingOrder[i]] = handling[handlingOrder[i]];
    if (read >= 14) type.m_fEngineValue = engine;
    for (int i = 0; i < 6 && read >= 15 + i; ++i) type.m_fParams[i] = params[i];
    if (read >= 21) type.m_iLineValue2 = values[2];
    type.m_bDefined = 1;
    WriteLog("CVehicle::[Defined vehicle type %d '%s']", row, type.m_szName);
    if (newName) LoadVehicleType(row, type.m_szName, type.m_szLineText1, type.m_szLineText2);
    return 1;
}

void LoadVehicleType(int32_t index, const char* name, const char* diffuse, const char* info) {
    if (index < 0 || index >= VEHICLE_TYPE_COUNT || !IsPlainFileName(name)) return;
    VehicleType& type = g_vehicleTypes[index];
    // The names may be the row's own fields: copy them before writing any.
    char names[3][VEHICLE_TYPE_TEXT_LENGTH];
    CopyName(names[0], name);
    CopyName(names[1], diffuse ? diffuse : "");
    CopyName(names[2], info ? info : "");
    std::memcpy(type.m_szName, names[0], sizeof(names[0]));
    std::memcpy(type.m_szDiffuseTexture, names[1], sizeof(names[1]));
    std::memcpy(type.m_szInfoTexture, names[2], sizeof(names[2]));
    name = type.m_szName;
    type.m_bDefined = 1;
    type.m_bLoaded = 1;
    type.m_iLodBias = 0;
    type.m_iLod = LOD_FROM_LOADER;
    ShowLoadingProgress("[25%] Loading vehicles...");
    WriteLog("Vehicle '%s'", name);
    for (int m = 0; m < VEHICLE_MODEL_COUNT; ++m) {
        if (!type.m_pModels[m]) type.m_pModels[m] = new CModel();
        type.m_pModels[m]->Free();
        // Longest case: 12 characters of folder, 127 of name, 7 of suffix, 5 of extension and the
        // terminator make 152 of 160 bytes.
        char path[VEHICLE_TYPE_TEXT_LENGTH + 32];
        std::snprintf(path, sizeof(path), "data\\models\\%s%s.ms3d", name, MODEL_SUFFIXES[m]);
        LoadPackageModel(path, type.m_pModels[m]);
    }
    ScanVehicleAttachments(index);
}

void ScanVehicleAttachments(int32_t index) {
    if (index < 0 || index >= VEHICLE_TYPE_COUNT) return;
    VehicleType& type = g_vehicleTypes[index];
    // Both counts restart because the loop adds to them; a rescan would otherwise append seats
    // after the old ones.
    type.m_iSeatCount = 0;
    type.m_iSirenCount = 0;
    const CModel* model = type.m_pModels[0];
    if (!model) return;
    for (int j = 0; j < model->m_NumJoints; ++j) {
        const ModelJoint& joint = model->m_pJoints[j];
        const char* n = joint.m_Name;
        // The digit picks the slot: "w3" goes to m_vWheels[2]. Testing for the terminator keeps
        // "w10" out.
        if (n[0] == 'w' && n[1] >= '1' && n[1] <= '4' && !n[2]) {
            StorePoint(type.m_vWheels[n[1] - '1'], joint);
        } else if (n[0] == 'l' && (n[1] == '1' || n[1] == '2') && !n[2]) {
            StorePoint(type.m_vLights[n[1] - '1'], joint);
        } else if (n[0] == 'r' && n[1] == 'l' && (n[2] == '1' || n[2] == '2') && !n[3]) {
            StorePoint(type.m_vRearLights[n[2] - '1'], joint);
        } else if (n[0] == 'x' && (n[1] == '1' || n[1] == '2') && !n[2]) {
            StorePoint(type.m_vSirens[n[1] - '1'], joint);
            ++type.m_iSirenCount;
        } else if (n[0] == 's' && type.m_iSeatCount < VEHICLE_SEAT_COUNT) {
            // Seats are numbered by joint order, not by name; once four are stored, further "s"
            // joints are passed over.
            StorePoint(type.m_vSeats[type.m_iSeatCount++], joint);
        }
    }
    WriteLog("CVehicle::[(%d) - '%s' - %d seats - %d sirens]", index, type.m_szName, type.m_iSeatCount,
             type.m_iSirenCount);
}

void ReleaseVehicleTypes() {
    for (VehicleType& type : g_vehicleTypes) {
        for (CModel*& model : type.m_pModels) {
            // The models go before the row is reset, which would drop the table's pointers to
            // them.
            delete model;
            model = nullptr;
        }
        type = VehicleType{};
    }
}
