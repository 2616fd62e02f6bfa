// Shapes on Bullet's collision shapes.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

#include "platform/physkit/bullet_objects.h"
#include "platform/physkit/messages.h"

namespace phys {

// Builds the collision shapes of the kit, each as a Bullet shape held by a BulletShape together
// with the data that Bullet reads in place. Every Create function checks its input first, reports
// and returns null on a refusal, and keeps in the BulletShape what a snapshot needs to make the
// shape again. Capsules and height fields sit inside a one-child compound that moves them to where
// the caller's coordinates put them. Destruction runs from the outer shape inward, and a scaled
// mesh lets go of its base mesh last.
BulletShape::~BulletShape() {
    // Left to themselves the members would go in reverse order, mesh data and child first, while
    // the outer shape still points at them. Hence the outer shape goes first.
    m_shape.reset();
    m_child.reset();
    if (m_base) {
        // Pairs with the AddReference in CreateScaledMeshShape. The scaled shape points into the
        // base's Bullet shape, so it must be gone before this call.
        m_base->RemoveReference();
    }
}

static BulletShape* NewShape(ShapeKind kind) {
    BulletShape* shape = new BulletShape();
    shape->m_kind = kind;
    return shape;
}

Shape* CreateBoxShape(const Vec3& halfExtents, float convexRadius) {
    // The radius test is negated so that a NaN, which fails every comparison, is refused as well.
    if (!IsFinite(halfExtents) || halfExtents.x <= 0.0f || halfExtents.y <= 0.0f || halfExtents.z <= 0.0f ||
        !(convexRadius >= 0.0f)) {
        Report("box shape refused: half extents (%g, %g, %g), radius %g", halfExtents.x, halfExtents.y, halfExtents.z,
               convexRadius);
        return nullptr;
    }
    BulletShape* shape = NewShape(ShapeKind::Box);
    // Bullet keeps its margin inside the box, so the radius is added to the extents.
    const btVector3 extents = ToBullet(halfExtents) + btVector3(convexRadius, convexRadius, convexRadius);
    auto box = std::make_unique<btBoxShape>(extents);
    // Half extent 1 with radius 0.05 makes a box of 1.05 whose inner core is 1. With radius 0
    // Bullet's default margin stays, and the outer size is still the one asked for.
    if (convexRadius > 0.0f) {
        box->setMargin(convexRadius);
    }
    shape->m_shape = std::move(box);
    // The extents are kept without the radius, because a reload passes both through this function
    // and the radius is added again there.
    shape->m_madeA = halfExtents;
    shape->m_madeRadius = convexRadius;
    return shape;
}

Shape* CreateSphereShape(float radius) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        Report("sphere shape refused: radius %g", radius);
        return nullptr;
    }
    BulletShape* shape = NewShape(ShapeKind::Sphere);
    shape->m_shape = std::make_unique<btSphereShape>(radius);
    return shape;
}

Shape* CreateCapsuleShape(const Vec3& a, const Vec3& b, float radius) {
    const btVector3 pa = ToBullet(a), pb = ToBullet(b);
    const btScalar length = (pb - pa).length();
    // Equal end points give length 0 and are refused here, before the axis is divided by the
    // length. A NaN in either point also makes the length fail its test.
    if (!IsFinite(a) || !IsFinite(b) || !(radius > 0.0f) || !std::isfinite(radius) || !(length > 0.0f)) {
        Report("capsule shape refused: radius %g, length %g", radius, length);
        return nullptr;
    }
    BulletShape* shape = NewShape(ShapeKind::Capsule);
    // Bullet's capsule lies along y around its centre; a compound places it.
    shape->m_child = std::make_unique<btCapsuleShape>(radius, length);
    const btVector3 axis = (pb - pa) / length;
    btQuaternion turn = shortestArcQuat(btVector3(0, 1, 0), axis);
    // For an axis that points almost straight down, the turn from +y has no well-defined shortest
    // arc. A half turn about x takes +y to -y, as for a = (0, 2, 0), b = (0, 0, 0).
    if (axis.y() < -0.9999f) {
        turn = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
    auto compound = std::make_unique<btCompoundShape>(false, 1);
    // The compound stores a bare pointer to the child and does not own it, so m_child must outlive
    // m_shape.
    compound->addChildShape(btTransform(turn, (pa + pb) * 0.5f), shape->m_child.get());
    shape->m_shape = std::move(compound);
    shape->m_madeA = a;
    shape->m_madeB = b;
    shape->m_madeRadius = radius;
    return shape;
}

Shape* CreateConvexHullShape(const Vec3* points, int count, float convexRadius) {
    if (!points || count < 4 || !(convexRadius >= 0.0f)) {
        Report("convex hull refused: %d points, radius %g", points ? count : 0, convexRadius);
        return nullptr;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // The bounds start inside out, so the first point sets both of them.
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
    for (int i = 0; i < count; ++i) {
        if (!IsFinite(points[i])) {
            Report("convex hull refused: point %d is not a number", i);
            return nullptr;
        }
        const btVector3 p = ToBullet(points[i]);
        low.setMin(p);
        high.setMax(p);
        // Passing false puts off the bounds update that Bullet would otherwise do at each point;
        // recalcLocalAabb below does it once.
        hull->addPoint(p, false);
    }
    const btVector3 size = high - low;
    // The points must spread along all three axes. Four points that all have y = 0 give size.y = 0
    // and are refused.
    if (size.x() <= 1e-6f || size.y() <= 1e-6f || size.z() <= 1e-6f) {
        Report("convex hull refused: the %d points are flat (%g x %g x %g)", count, size.x(), size.y(), size.z());
        return nullptr;
    }
    hull->optimizeConvexHull();
    hull->recalcLocalAabb();
    hull->setMargin(convexRadius);
    BulletShape* shape = NewShape(ShapeKind::ConvexHull);
    // Optimising can drop points that are not hull corners, so the count is taken afterwards and
    // may be smaller than the caller's.
    shape->m_vertexCount = hull->getNumPoints();
    shape->m_shape = std::move(hull);
    return shape;
}

Shape* CreateTriangleMeshShape(const Vec3* vertices, int vertexCount, const int32_t* indices, int triangleCount,
                               float radius) {
    if (!vertices || !indices || vertexCount < 3 || triangleCount < 1 || !(radius >= 0.0f)) {
        Report("triangle mesh refused: %d vertices, %d triangles", vertexCount, triangleCount);
        return nullptr;
    }
    for (int i = 0; i < vertexCount; ++i) {
        if (!IsFinite(vertices[i])) {
            Report("triangle mesh refused: vertex %d is not a number", i);
            return nullptr;
        }
    }
    // Bullet follows the indices without checking them, so each one must be proved in range first.
    // In the message, i = 7 is index 1 of triangle 2.
    for (int i = 0; i < triangleCount * 3; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) {
            Report("triangle mesh refused: index %d of triangle %d is %d, outside 0..%d", i % 3, i / 3, indices[i],
                   vertexCount - 1);
            return nullptr;
        }
    }
    BulletShape* shape = NewShape(ShapeKind::TriangleMesh);
    // These copies are what Bullet reads from now on. Neither vector may be resized once its data
    // pointer has gone into the mesh description below.
    shape->m_vertices.reserve(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        shape->m_vertices.push_back(ToBullet(vertices[i]));
    }
    shape->m_indices.assign(indices, indices + triangleCount * 3);
    btIndexedMesh mesh;
    mesh.m_numTriangles = triangleCount;
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(shape->m_indices.data());
    mesh.m_triangleIndexStride = 3 * sizeof(int32_t);
    mesh.m_numVertices = vertexCount;
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(shape->m_vertices.data());
    // A btVector3 holds four scalars, so the stride steps over the padding after x, y and z.
    mesh.m_vertexStride = sizeof(btVector3);
    mesh.m_indexType = PHY_INTEGER;
    mesh.m_vertexType = PHY_FLOAT;
    shape->m_meshData = std::make_unique<btTriangleIndexVertexArray>();
    shape->m_meshData->addIndexedMesh(mesh, PHY_INTEGER);
    // The tree is built here from the vertices and indices, so later changes to either would leave
    // it out of date.
    auto bvh = std::make_unique<btBvhTriangleMeshShape>(shape->m_meshData.get(), true);
    bvh->setMargin(radius);
    shape->m_shape = std::move(bvh);
    return shape;
}

Shape* CreateScaledMeshShape(Shape* mesh, const Vec3& scale) {
    BulletShape* base = static_cast<BulletShape*>(mesh);
    if (!base || base->Kind() != ShapeKind::TriangleMesh || !IsFinite(scale) || scale.x == 0.0f || scale.y == 0.0f ||
        scale.z == 0.0f) {
        Report("scaled mesh refused: %s, scale (%g, %g, %g)", base ? "shape is not a triangle mesh" : "no mesh",
               scale.x, scale.y, scale.z);
        return nullptr;
    }
    BulletShape* shape = NewShape(ShapeKind::ScaledMesh);
    // The scaled shape uses the base's Bullet mesh and tree instead of a copy, so it holds a
    // reference for as long as it lives.
    base->AddReference();
    shape->m_base = base;
    // The downcast rests on the kind test above: only TriangleMesh shapes have a
    // btBvhTriangleMeshShape as their collision shape.
    shape->m_shape = std::make_unique<btScaledBvhTriangleMeshShape>(
        static_cast<btBvhTriangleMeshShape*>(base->Collision()), ToBullet(scale));
    return shape;
}

Shape* CreateHeightFieldShape(const HeightFieldDesc& desc) {
    const int nx = desc.xResolution, nz = desc.zResolution;
    if (!desc.samples || nx < 2 || nz < 2 || nx > 65536 || nz > 65536 || !IsFinite(desc.scale) ||
        desc.scale.x <= 0.0f || desc.scale.z <= 0.0f) {
        Report("height field refused: %d x %d samples, scale (%g, %g, %g)", nx, nz, desc.scale.x, desc.scale.y,
               desc.scale.z);
        return nullptr;
    }
    BulletShape* shape = NewShape(ShapeKind::HeightField);
    // Bullet runs its first index along x fastest; our samples run z fastest.
    // Bullet's cells leave out their far edges, so a vertical ray exactly on the
    // last sample row or column would miss: one more row and column repeat the
    // edge heights and close the field there.
    const int bx = nx + 1, bz = nz + 1;
    // The cast comes before the product, because 65537 x 65537 does not fit in an int.
    shape->m_heights.resize(static_cast<size_t>(bx) * bz);
    float low = 0.0f, high = 0.0f;
    for (int x = 0; x < bx; ++x) {
        for (int z = 0; z < bz; ++z) {
            const int sx = x < nx ? x : nx - 1, sz = z < nz ? z : nz - 1;
            float h = desc.samples[static_cast<size_t>(sx) * nz + sz] * desc.scale.y;
            if (!std::isfinite(h)) {
                // An edge sample is visited again for the closing row and column, and this test
                // keeps it from being reported more than once.
                if (sx == x && sz == z) {
                    Report("height field: sample (%d, %d) is not a number, taken as 0", x, z);
                }
                h = 0.0f;
            }
            // The range starts from the first height and not from 0, so a field between 5 and 9
            // gets exactly those bounds.
            if (x == 0 && z == 0) {
                low = high = h;
            }
            low = std::min(low, h);
            high = std::max(high, h);
            // With nx = 3 and nz = 2 the stored field is 4 x 3. Sample (2, 1) comes from index 2 *
            // 2 + 1 = 5 and goes to index 1 * 4 + 2 = 6.
            shape->m_heights[static_cast<size_t>(z) * bx + x] = h;
        }
    }
    auto field = std::make_unique<btHeightfieldTerrainShape>(bx, bz, shape->m_heights.data(), low, high, 1, false);
    // The heights were already multiplied by scale.y above, so scaling y here would apply it
    // twice.
    field->setLocalScaling(btVector3(desc.scale.x, 1.0f, desc.scale.z));
    field->buildAccelerator();
    // Bullet centres the field on its bounding box; the compound puts sample (0, 0)
    // at height 0 on the shape's origin.
    const btVector3 centre(0.5f * nx * desc.scale.x, 0.5f * (low + high), 0.5f * nz * desc.scale.z);
    // With nx = 3 and scale.x = 2 the closed field is 6 wide and its centre lies at x = 3, which
    // puts sample 0 at x = 0. Heights from 1 to 5 are centred at 3, which the same offset undoes.
    shape->m_child = std::move(field);
    shape->m_madeA = desc.scale;
    shape->m_madeColumns = nx;
    shape->m_madeRows = nz;
    auto compound = std::make_unique<btCompoundShape>(false, 1);
    btTransform place;
    place.setIdentity();
    place.setOrigin(centre);
    compound->addChildShape(place, shape->m_child.get());
    shape->m_shape = std::move(compound);
    return shape;
}

}  // namespace phys
