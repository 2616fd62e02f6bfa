/*
 * Builds small textured models in code from boxes, quads, domes, rings and a sphere. Each builder
 * fills an empty Ms3dModel, passes the index it gets for a material on to the shape calls, and
 * returns the model by value. The two animated models also add joints, and their boxes name a
 * joint by its position in that list. Groups are numbered in the order of the shape calls, so
 * reordering those calls changes what an index refers to.
 */
#include "contentgen/basic_models.h"

#include <cmath>

#include "contentgen/shapes.h"

namespace content {

namespace {

// Packs the two corners into the arrays AddBox takes; callers give the smaller corner first. The
// default bone of -1 is for models without joints, otherwise it is an index into m.joints.
void Box(Ms3dModel& m, const char* group, int material, float x0, float y0, float z0, float x1, float y1, float z1,
         int bone = -1) {
    const float mn[3] = {x0, y0, z0}, mx[3] = {x1, y1, z1};
    AddBox(m, group, material, mn, mx, bone);
}

}  // namespace

Ms3dModel BuildReferenceBox() {
    Ms3dModel m;
    m.version = 3;
    int mat = AddMaterial(m, "reference", "reference.bmp");
    Box(m, "box", mat, -1, -1, -1, 1, 1, 1);
    return m;
}

Ms3dModel BuildReferenceSphere() {
    Ms3dModel m;
    int mat = AddMaterial(m, "reference", "reference.bmp");
    const float centre[3] = {0, 0, 0};
    AddSphere(m, "sphere", mat, centre, 1.0f, 32, 24);
    return m;
}

Ms3dModel BuildShellCasings() {
    Ms3dModel m;
    int brass = AddMaterial(m, "brass", "burnedmetal.tga", 0.8f, 0.6f, 0.2f);
    Box(m, "casing_small", brass, -0.02f, 0, -0.02f, 0.02f, 0.12f, 0.02f);
    Box(m, "casing_medium", brass, -0.03f, 0, -0.03f, 0.03f, 0.2f, 0.03f);
    Box(m, "casing_large", brass, -0.05f, 0, -0.05f, 0.05f, 0.35f, 0.05f);
    return m;
}

Ms3dModel BuildBird() {
    Ms3dModel m;
    m.framesPerSecond = 24;
    m.totalFrames = 12;  // half a second per flap
    int mat = AddMaterial(m, "bird", "reference.bmp", 0.2f, 0.2f, 0.2f);
    // The push order fixes the bone numbers the boxes below use: 0 body, 1 left wing, 2 right
    // wing. Each wing joint sits at x 0.15 or -0.15, the inner edge of its box, so the wing turns
    // about its root.
    m.joints.push_back(MakeJoint("Body", "", 0, 0, 0));
    m.joints.push_back(MakeJoint("Wing_L", "Body", 0.15f, 0.05f, 0));
    m.joints.push_back(MakeJoint("Wing_R", "body", -0.15f, 0.05f, 0));
    Box(m, "body", mat, -0.15f, -0.08f, -0.3f, 0.15f, 0.1f, 0.3f, 0);
    Box(m, "wing_left", mat, 0.15f, 0.03f, -0.15f, 0.9f, 0.07f, 0.15f, 1);
    Box(m, "wing_right", mat, -0.9f, 0.03f, -0.15f, -0.15f, 0.07f, 0.15f, 2);
    // Key times are in seconds: 0.5 is 12 frames at 24 per second. The first and last keys of each
    // track are equal, so the loop closes without a jump.
    m.joints[0].positionKeys = {MakeKeyframe(0, 0, 0, 0), MakeKeyframe(0.25f, 0, 0.1f, 0), MakeKeyframe(0.5f, 0, 0, 0)};
    m.joints[1].rotationKeys = {MakeKeyframe(0, 0, 0, 0.6f), MakeKeyframe(0.25f, 0, 0, -0.6f),
                                MakeKeyframe(0.5f, 0, 0, 0.6f)};
    m.joints[2].rotationKeys = {MakeKeyframe(0, 0, 0, -0.6f), MakeKeyframe(0.25f, 0, 0, 0.6f),
                                MakeKeyframe(0.5f, 0, 0, -0.6f)};
    m.comment = "generated bird";
    return m;
}

Ms3dModel BuildCamera() {
    Ms3dModel m;
    int body = AddMaterial(m, "camera_body", "reference.bmp", 0.3f, 0.3f, 0.3f);
    int lens = AddMaterial(m, "camera_lens", "reference.bmp", 0.05f, 0.05f, 0.1f);
    Box(m, "body", body, -0.3f, -0.2f, -0.4f, 0.3f, 0.2f, 0.4f);
    Box(m, "lens", lens, -0.12f, -0.12f, 0.4f, 0.12f, 0.12f, 0.6f);
    return m;
}

Ms3dModel BuildEnvironmentGrass() {
    Ms3dModel m;
    int mat = AddMaterial(m, "grass", "Env_grass.tga", 0.4f, 0.7f, 0.3f);
    // The two quads cross at right angles on the y axis, so the tuft still shows when one of them
    // is seen edge-on.
    const float a[4][3] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.6f, 0}, {-0.5f, 0.6f, 0}};
    const float b[4][3] = {{0, 0, -0.5f}, {0, 0, 0.5f}, {0, 0.6f, 0.5f}, {0, 0.6f, -0.5f}};
    AddQuad(m, "grass_a", mat, a);
    AddQuad(m, "grass_b", mat, b);
    return m;
}

Ms3dModel BuildSkydome() {
    Ms3dModel m;
    int sky = AddMaterial(m, "sky", "sky.tga");
    int clouds = AddMaterial(m, "clouds", "clouds.tga");
    int lightning = AddMaterial(m, "lightning", "lightning.tga");
    int rain = AddMaterial(m, "rainsheet", "rainsheet.tga");
    int night = AddMaterial(m, "nightsky", "nightsky.tga");
    int backdrop = AddMaterial(m, "backdrop", "reference.bmp");
    int rotating = AddMaterial(m, "clouds_scrolling", "clouds_scrolling.tga");
    int scrolling = AddMaterial(m, "clouds_scrolling_sky", "clouds_scrolling_sky.tga");
    // Triangle counts stay within what the sky render groups hold per frame.
    AddDome(m, "sky", sky, 10.0f, 16, 6, true);
    const float sun[4][3] = {{-0.3f, 9.5f, -0.3f}, {0.3f, 9.5f, -0.3f}, {0.3f, 9.5f, 0.3f}, {-0.3f, 9.5f, 0.3f}};
    // This quad has to stay second: it fills group 1, and without it each later group would shift
    // down by one number.
    AddQuad(m, "_sun", sky, sun);
    AddDome(m, "storm_clouds", clouds, 8.0f, 8, 2, true);
    AddDome(m, "lit_clouds", clouds, 7.5f, 8, 2, true);
    const float bolt[4][3] = {{-0.4f, 0, 6}, {0.4f, 0, 6}, {0.4f, 7, 6}, {-0.4f, 7, 6}};
    AddQuad(m, "lightning", lightning, bolt);
    AddRing(m, "rainsheet", rain, 3.0f, -1.0f, 4.0f, 8, true);
    AddDome(m, "nightsky", night, 10.2f, 16, 4, true);
    AddRing(m, "backdrop", backdrop, 9.0f, -0.5f, 1.5f, 16, true);
    AddDome(m, "clouds_rotating", rotating, 6.0f, 6, 2, true);
    AddDome(m, "clouds_scrolling_sky", scrolling, 9.0f, 6, 2, true);
    return m;
}

Ms3dModel BuildBackgroundMesh() {
    Ms3dModel m;
    int mat = AddMaterial(m, "background", "reference.bmp", 0.4f, 0.45f, 0.4f);
    int g = AddRing(m, "background", mat, 10.0f, 0.0f, 1.0f, 24, true);
    // Raise the top edge into hills.
    for (uint16_t t : m.groups[g].triangleIndices)
        for (uint16_t v : m.triangles[t].vertexIndices) {
            Ms3dVertex& vertex = m.vertices[v];
            // The ring runs from y 0 to 1, so 0.5 picks out the top vertices. The new height lies
            // between 0.8 and 1.3 and depends on x and z alone, so a vertex shared by several
            // triangles gets the same value at each visit. At x 10, z 0 the sine of 7 is about
            // 0.657, giving about 1.13.
            if (vertex.position[1] > 0.5f)
                vertex.position[1] =
                    0.8f + 0.5f * std::fabs(std::sin(vertex.position[0] * 0.7f + vertex.position[2] * 0.3f));
        }
    return m;
}

Ms3dModel BuildSprite() {
    Ms3dModel m;
    int mat = AddMaterial(m, "sprite", "sprites.tga");
    const float quad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    AddQuad(m, "sprite", mat, quad);
    return m;
}

Ms3dModel BuildParticle() {
    Ms3dModel m;
    int mat = AddMaterial(m, "particle", "particletexture.tga");
    const float quad[4][3] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0}};
    AddQuad(m, "billboard", mat, quad);
    return m;
}

Ms3dModel BuildMarineAnimated() {
    Ms3dModel m;
    m.framesPerSecond = 24;
    m.totalFrames = 100;
    const float fps = m.framesPerSecond;
    // The soldier stands at (9.75, -44, 26.3) in model units, about 4.8 tall.
    const float cx = 9.75f, foot = -44.0f, cz = 26.3f;
    // The hips are placed in model units, the other joints relative to their parent: the head
    // joint is 2.4 + 0.2 + 1.9 = 4.5 above the feet. The numbers on the right are the indices that
    // the boxes and key tracks use.
    m.joints.push_back(MakeJoint("hips", "", cx, foot + 2.4f, cz));    // 0
    m.joints.push_back(MakeJoint("spine", "hips", 0, 0.2f, 0));        // 1
    m.joints.push_back(MakeJoint("head", "spine", 0, 1.9f, 0));        // 2
    m.joints.push_back(MakeJoint("arm_l", "spine", 0.55f, 1.8f, 0));   // 3
    m.joints.push_back(MakeJoint("arm_r", "spine", -0.55f, 1.8f, 0));  // 4
    m.joints.push_back(MakeJoint("leg_l", "hips", 0.25f, 0, 0));       // 5
    m.joints.push_back(MakeJoint("leg_r", "hips", -0.25f, 0, 0));      // 6
    int mat = AddMaterial(m, "marine", "marine.tga", 0.5f, 0.55f, 0.5f);
    Box(m, "leg_left", mat, cx + 0.08f, foot, cz - 0.15f, cx + 0.42f, foot + 2.4f, cz + 0.15f, 5);
    Box(m, "leg_right", mat, cx - 0.42f, foot, cz - 0.15f, cx - 0.08f, foot + 2.4f, cz + 0.15f, 6);
    Box(m, "torso", mat, cx - 0.45f, foot + 2.3f, cz - 0.2f, cx + 0.45f, foot + 4.3f, cz + 0.2f, 1);  // group 2
    Box(m, "head", mat, cx - 0.2f, foot + 4.3f, cz - 0.2f, cx + 0.2f, foot + 4.8f, cz + 0.2f, 2);
    Box(m, "arm_left", mat, cx + 0.45f, foot + 2.5f, cz - 0.1f, cx + 0.7f, foot + 4.2f, cz + 0.1f, 3);
    Box(m, "arm_right", mat, cx - 0.7f, foot + 2.5f, cz - 0.1f, cx - 0.45f, foot + 4.2f, cz + 0.1f, 4);
    // The bottom of the torso bends half with the hips.
    for (uint16_t t : m.groups[2].triangleIndices)
        for (uint16_t v : m.triangles[t].vertexIndices) {
            Ms3dVertex& vertex = m.vertices[v];
            // The torso box begins at foot + 2.3, so this limit catches its lower corners and not
            // the upper ones at 4.3. They already belong to the spine, bone 1; the hips become the
            // second bone, and the weights are percentages.
            if (vertex.position[1] < foot + 2.5f) {
                vertex.extraBones[0] = 0;
                vertex.weights[0] = 50;
                vertex.weights[1] = 50;
            }
        }
    // Turns a frame number into the seconds the keys are stored in: frame 36 at 24 per second is
    // 1.5.
    auto frame = [&](float f) { return f / fps; };
    const float swing = 0.5f;
    // Frames 16 and 36 hold the same pose, so the stride between them can repeat. The other leg
    // has the opposite sign, and each arm swings against the leg on its own side.
    m.joints[5].rotationKeys = {MakeKeyframe(frame(1), 0, 0, 0), MakeKeyframe(frame(16), swing, 0, 0),
                                MakeKeyframe(frame(26), -swing, 0, 0), MakeKeyframe(frame(36), swing, 0, 0),
                                MakeKeyframe(frame(40), 0, 0, 0)};
    m.joints[6].rotationKeys = {MakeKeyframe(frame(1), 0, 0, 0), MakeKeyframe(frame(16), -swing, 0, 0),
                                MakeKeyframe(frame(26), swing, 0, 0), MakeKeyframe(frame(36), -swing, 0, 0),
                                MakeKeyframe(frame(40), 0, 0, 0)};
    m.joints[3].rotationKeys = {MakeKeyframe(frame(16), -swing, 0, 0), MakeKeyframe(frame(26), swing, 0, 0),
                                MakeKeyframe(frame(36), -swing, 0, 0)};
    m.joints[4].rotationKeys = {MakeKeyframe(frame(16), swing, 0, 0), MakeKeyframe(frame(26), -swing, 0, 0),
                                MakeKeyframe(frame(36), swing, 0, 0)};
    // The fall is a quarter turn about x between frames 80 and 90. Over the same frames the
    // position keys lower the hips by 2.1, from 2.4 to 0.3 above the feet.
    m.joints[0].rotationKeys = {MakeKeyframe(frame(1), 0, 0, 0), MakeKeyframe(frame(80), 0, 0, 0),
                                MakeKeyframe(frame(90), -1.5707963f, 0, 0)};
    // Position keys are Hermite-interpolated with tangents that wrap from the last
    // key to the first: the keys around the standing and walking frames are equal,
    // so those frames stay exactly in place.
    m.joints[0].positionKeys = {MakeKeyframe(frame(1), 0, 0, 0), MakeKeyframe(frame(40), 0, 0, 0),
                                MakeKeyframe(frame(80), 0, 0, 0), MakeKeyframe(frame(90), 0, -2.1f, 0),
                                MakeKeyframe(frame(100), 0, 0, 0)};
    m.joints[0].comment = "root of the skeleton";
    m.groups[2].comment = "torso blends with the hips";
    m.comment = "generated soldier";
    return m;
}

}  // namespace content
