/*
 * Turns a table of vehicle sizes and colours into box models with named joints, and appends four
 * files for each name. VehicleModel converts world units to model units once at its top, and
 * places nearly all parts as fractions of the results. The main model and both LOD files hold the
 * same geometry; the damage variant is built again with darker paint.
 */
#include "contentgen/vehicle_models.h"

#include <string>

#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"

namespace content {

// Each index pairs with the same index in kShapes, so both lists must change together. Too few
// entries would still compile and leave null names or zero sizes at the end.
const char* const kVehicleModelNameList[kVehicleModelNames] = {
    "Roadster",    "PoliceCar",    "Sedan",     "Taxi",      "BoxVan", "Compact",   "ArmoredBank",
    "ArmoredSWAT", "Luxury_Sedan", "Ambulance", "Speedster", "Pickup", "MuscleCar", "Lead_Sled",
};

namespace {

// Sizes are in world units, and the colour parts run from 0 to 1.
struct VehicleShape {
    float length, height, width;
    float r, g, b;
    bool sirens;
};

// In the order of kVehicleModelNameList.
const VehicleShape kShapes[kVehicleModelNames] = {
    {6.8f, 1.16f, 2.6f, 0.8f, 0.1f, 0.1f, false}, {5.2f, 1.5f, 2.2f, 0.1f, 0.1f, 0.5f, true},
    {4.8f, 1.4f, 2.0f, 0.5f, 0.5f, 0.55f, false}, {5.0f, 1.5f, 2.1f, 0.9f, 0.8f, 0.1f, false},
    {6.0f, 2.4f, 2.4f, 0.9f, 0.9f, 0.9f, false},  {3.8f, 1.4f, 1.8f, 0.2f, 0.6f, 0.2f, false},
    {6.4f, 2.6f, 2.6f, 0.4f, 0.4f, 0.4f, false},  {6.6f, 2.7f, 2.6f, 0.1f, 0.1f, 0.1f, true},
    {5.6f, 1.45f, 2.2f, 0.1f, 0.1f, 0.1f, false}, {6.2f, 2.6f, 2.5f, 0.95f, 0.95f, 0.95f, true},
    {4.6f, 1.2f, 2.0f, 0.9f, 0.4f, 0.0f, false},  {5.4f, 1.8f, 2.2f, 0.3f, 0.2f, 0.1f, false},
    {5.0f, 1.3f, 2.1f, 0.6f, 0.0f, 0.3f, false},  {5.8f, 1.5f, 2.3f, 0.2f, 0.3f, 0.2f, false},
};

void AddJoint(Ms3dModel& model, const char* name, float x, float y, float z) {
    Ms3dJoint joint;
    joint.name = name;
    joint.position[0] = x;
    joint.position[1] = y;
    joint.position[2] = z;
    model.joints.push_back(joint);
}

void Add(std::vector<GeneratedFile>& files, const std::string& path, const Ms3dModel& model) {
    GeneratedFile file{path, {}};
    BuildMs3d(model, file.bytes);
    files.push_back(std::move(file));
}

}  // namespace

Ms3dModel VehicleModel(float length, float height, float width, const float paintColour[3], bool sirens, bool damaged) {
    const float s = 1.0f / kVehicleModelScale;
    // l and w are half extents around the origin, while h is the full height up from y 0. A Sedan
    // 4.8 long gives l = 2.4 / 0.18, about 13.3 model units.
    const float l = length * 0.5f * s, w = width * 0.5f * s, h = height * s;
    const float wheel = 0.35f * s;
    Ms3dModel model;
    // Damage alters only the paint: a red of 0.8 drops to 0.24, while glass, tyres and shape stay
    // as they are.
    const float shade = damaged ? 0.3f : 1.0f;
    const int paint =
        AddMaterial(model, "paint", "", paintColour[0] * shade, paintColour[1] * shade, paintColour[2] * shade);
    const int glass = AddMaterial(model, "glass", "", 0.2f, 0.25f, 0.3f);
    const int tyre = AddMaterial(model, "tyre", "", 0.05f, 0.05f, 0.05f);
    const float bodyMin[3] = {-w, wheel * 0.6f, -l}, bodyMax[3] = {w, h * 0.6f, l};
    AddBox(model, "body1", paint, bodyMin, bodyMax);
    // The cabin begins at the body's top, h * 0.6, and reaches further back than forward, as the
    // front is at -l.
    const float cabinMin[3] = {-w * 0.85f, h * 0.6f, -l * 0.35f}, cabinMax[3] = {w * 0.85f, h, l * 0.45f};
    AddBox(model, "bdy1_cabin", paint, cabinMin, cabinMax);
    // The pane straddles the cabin's front face at -l * 0.35, so part of it stands outside and
    // stays visible.
    const float glassMin[3] = {-w * 0.8f, h * 0.62f, -l * 0.37f}, glassMax[3] = {w * 0.8f, h * 0.95f, -l * 0.33f};
    AddBox(model, "glass_front", glass, glassMin, glassMax);
    // Front pair first, then rear, with -x before +x in each; the group and joint names below
    // follow this order.
    const float hubs[4][2] = {{-w, -l * 0.65f}, {w, -l * 0.65f}, {-w, l * 0.65f}, {w, l * 0.65f}};
    for (int i = 0; i < 4; ++i) {
        const float x = hubs[i][0], z = hubs[i][1];
        // Each wheel box stands on y 0 and is centred on the body's side, so half its thickness
        // sticks out. Its joint sits at the box's centre, one wheel radius up.
        const float mn[3] = {x - 0.15f * s, 0.0f, z - wheel}, mx[3] = {x + 0.15f * s, 2.0f * wheel, z + wheel};
        const char* const wheelGroups[4] = {"wheel1", "wheel2", "wheel3", "wheel4"};
        const char* const wheelJoints[4] = {"w1", "w2", "w3", "w4"};
        AddBox(model, wheelGroups[i], tyre, mn, mx);
        AddJoint(model, wheelJoints[i], x, wheel, z);
    }
    AddJoint(model, "l1", -w * 0.7f, h * 0.45f, -l);
    AddJoint(model, "l2", w * 0.7f, h * 0.45f, -l);
    AddJoint(model, "rl1", -w * 0.7f, h * 0.45f, l);
    AddJoint(model, "rl2", w * 0.7f, h * 0.45f, l);
    AddJoint(model, "s1", -w * 0.45f, 0.0f, -l * 0.1f);
    AddJoint(model, "s2", w * 0.45f, 0.0f, -l * 0.1f);
    AddJoint(model, "s3", -w * 0.45f, 0.0f, l * 0.3f);
    AddJoint(model, "s4", w * 0.45f, 0.0f, l * 0.3f);
    // Only siren vehicles get these two joints, giving 17 instead of 15. The door and trunk joints
    // that follow shift by two, so find them by name, not by index.
    if (sirens) {
        AddJoint(model, "x1", -w * 0.4f, h + 0.1f * s, 0.0f);
        AddJoint(model, "x2", w * 0.4f, h + 0.1f * s, 0.0f);
    }
    AddJoint(model, "dl1", -w, h * 0.4f, -l * 0.1f);
    AddJoint(model, "dr1", w, h * 0.4f, -l * 0.1f);
    AddJoint(model, "t", 0.0f, h * 0.5f, l);
    return model;
}

void AddVehicleContent(std::vector<GeneratedFile>& files) {
    for (int i = 0; i < kVehicleModelNames; ++i) {
        const VehicleShape& shape = kShapes[i];
        std::string base = "models/";
        base += kVehicleModelNameList[i];
        const float paint[3] = {shape.r, shape.g, shape.b};
        // One build serves three files; a change to the shape of a LOD needs a model of its own.
        const Ms3dModel model = VehicleModel(shape.length, shape.height, shape.width, paint, shape.sirens, false);
        Add(files, base + ".ms3d", model);
        Add(files, base + "_LOD1.ms3d", model);
        Add(files, base + "_LOD2.ms3d", model);
        Add(files, base + "_Damage.ms3d",
            VehicleModel(shape.length, shape.height, shape.width, paint, shape.sirens, true));
    }
}

}  // namespace content
