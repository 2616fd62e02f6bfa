// Props: small loose objects of the street (bags, bins, boxes, bottles,
// newspapers, cartridge cases) held as a table of reference models, each baked
// into its own vertex buffer with the size of its geometry.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "render/texture_slot.h"

class CModel;

constexpr int PROP_ROW_COUNT = 64;
constexpr int REFERENCE_PROP_COUNT = 46;
constexpr int PROP_NAME_LENGTH = 64;
constexpr int PROP_PATH_LENGTH = 128;
constexpr uint8_t PROP_CLEARED = 255;
constexpr uint8_t PROP_CLASS_LITTER = 0;
constexpr float PROP_BAKE_SCALE = 1.4f;
constexpr int PROP_COUNTER_WRAP = 70;

struct PropRecord {
    char name[PROP_NAME_LENGTH];
    char modelPath[PROP_PATH_LENGTH];
    uint8_t propClass;  // 0 loose litter, 1 to 4 bigger items
    CModel* model;      // owned by the row
    gfx::VertexBuffer* vertexBuffer;
    int32_t bakedTriangles;  // triangles in the vertex buffer
    int8_t materialCount;
    // The prop's colour texture, made with the first bake. Kept behind a pointer so
    // the table has no destructor of its own: the engine's shutdown clears it,
    // whatever the order in which the program's static objects go.
    CTextureSlot* texture;
    uint8_t group;  // items that belong together share a number
    float value;
    float boxSize[3];  // width, height, depth of the baked geometry
};

struct PropTable {
    PropRecord rows[PROP_ROW_COUNT];
    int32_t count;
    int32_t counter;       // the wrapping counter the world's prop picks use
    int32_t counterStart;  // where it restarts after passing 70 (the city's value)
};
extern PropTable g_props;

// Sets the count to 0 and adds the 46 reference props in order.
void LoadReferenceProps();
// Fills the next row and loads its model; false (logged) when the table is full.
bool AddProp(const char* name, const char* modelPath, uint8_t propClass, uint8_t group, float value);
// Bakes every row in use into its vertex buffer and loads its texture.
void AllocPropsBuffers();
// Releases each row's vertex buffer and texture.
void ReleasePropBuffers();
// Clears all 64 rows: "NULL" names, class and group 255, buffers and models freed.
void DeleteReferenceProps();

// Adds 1; once past 70 the counter restarts from counterStart. Returns the new value.
int32_t AdvancePropCounter();
void ResetPropCounter();

// Puts the prop buffers' release into the device's reset and shutdown steps.
void InstallPropServices();
