/*
 * Answers geometric queries about the kit's shapes (validity, volume, centroid, world bounds, ray
 * casts, capsule sweeps and overlaps) and builds the Bullet shapes that stand for them. Functions
 * branch on the geometry's variant alternative, with the capsule as the last case, so an unhandled
 * alternative would make std::get throw. Rays against boxes, spheres, capsules and hulls are
 * solved here in local space, while meshes and height fields are handed to Bullet's triangle
 * walks. Sweeps and most overlaps use short-lived Bullet shapes on the stack. Calls share no
 * state. Only raycast and sweepCapsule check their input; elsewhere the geometry must already be
 * valid.
 */
#include "Host/PhysicsKit/Geometry.h"

#include <algorithm>
#include <new>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/KitReport.h"

namespace physicskit
{
namespace
{
// Bullet rounds a hull outwards by its margin; a thin one keeps resting hulls near their faces.
constexpr float kConvexMeshMargin = 0.005f;

// Negative factors pass, since they only mirror the mesh. Zero must not, because the queries below
// divide by the scale to reach the mesh's unscaled space.
bool IsUsableScale(const Vec3& scale)
{
    return scale.isFinite() && scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f;
}

// Bullet's height field under the geometry's scales, from the foundation's allocator or in place.
// Bullet centres it on its box: the kit's sample (0, 0) at height 0, the local origin, lies at
// -HeightFieldOffset in Bullet's shape.
btHeightfieldTerrainShape* MakeBulletHeightField(const HeightFieldGeometry& geometry, void* place = nullptr)
{
    const HeightField& field = *geometry.heightField;
    // A negative heightScale turns the range over, and Bullet needs its minimum first. Heights -10
    // to 30 at scale -0.5 give low 5 and high -15, which are swapped to -15 and 5.
    btScalar low = btScalar(field.getMinHeight()) * geometry.heightScale;
    btScalar high = btScalar(field.getMaxHeight()) * geometry.heightScale;
    if (low > high)
        std::swap(low, high);
    const int rows = int(field.getNbRows()), columns = int(field.getNbColumns());
    // Bullet reads sample (x, z) at index z * rows + x, so the heights must lie column after
    // column: with 3 rows, row 1 of column 2 is at index 7. Bullet keeps this pointer instead of
    // copying the samples, so the field must outlive the shape.
    const short* heights = reinterpret_cast<const short*>(field.heightsByColumn());
    const bool flip = field.isTessellatedFromFirstCorner();
    btHeightfieldTerrainShape* shape =
        place ? new (place) btHeightfieldTerrainShape(rows, columns, heights, geometry.heightScale, low, high, 1, flip)
              : new btHeightfieldTerrainShape(rows, columns, heights, geometry.heightScale, low, high, 1, flip);
    // The Y factor stays 1 because the constructor already took heightScale; setting it here too
    // would scale the heights twice.
    shape->setLocalScaling(btVector3(geometry.rowScale, 1, geometry.columnScale));
    return shape;
}

// The centre of the field's box in the kit's local space, which is where Bullet puts its own
// origin. Five rows at rowScale 2 span 0 to 8, so x is 4. A negative heightScale needs no swap
// here, as the middle is the same whichever end comes first.
btVector3 HeightFieldOffset(const HeightFieldGeometry& geometry)
{
    const HeightField& field = *geometry.heightField;
    const btScalar middle = btScalar(int(field.getMinHeight()) + int(field.getMaxHeight())) * 0.5f * geometry.heightScale;
    return btVector3(btScalar(field.getNbRows() - 1) * 0.5f * geometry.rowScale, middle,
                     btScalar(field.getNbColumns() - 1) * 0.5f * geometry.columnScale);
}

// A stack copy of Bullet's height field for one query.
class ScaledHeightField
{
public:
    // The shape is built inside storage, which works because storage is declared before shape and
    // members are initialised in declaration order. The geometry's height field must outlive this
    // object.
    explicit ScaledHeightField(const HeightFieldGeometry& geometry)
        : shape(MakeBulletHeightField(geometry, &storage)), offset(HeightFieldOffset(geometry))
    {
    }
    // The shape was made by placement new, so its destructor is called by hand and no memory is
    // freed.
    ~ScaledHeightField() { shape->~btHeightfieldTerrainShape(); }
    // A copy's shape pointer would still point into the source's storage, and the shape would be
    // destroyed twice.
    ScaledHeightField(const ScaledHeightField&) = delete;
    ScaledHeightField& operator=(const ScaledHeightField&) = delete;
    // Bullet's shape's pose for the kit's pose of the height field.
    btTransform bulletPose(const Transform& pose) const
    {
        // The offset applies first, in the field's local space, and then the pose, so a rotated
        // field turns about its sample (0, 0) and not about its box's centre.
        return ToBullet(pose) * btTransform(btMatrix3x3::getIdentity(), offset);
    }

    // Aligned to 16 bytes because Bullet's vector types may use SIMD, which needs that alignment.
    alignas(16) unsigned char storage[sizeof(btHeightfieldTerrainShape)];
    btHeightfieldTerrainShape* shape;
    btVector3 offset;
};

// The simulated height field: Bullet's centred shape moved back by its offset, owned.
class OffsetHeightField final : public btCompoundShape
{
public:
    // The compound gets no dynamic AABB tree (false) and room for one child, since a tree over a
    // single child would save nothing.
    explicit OffsetHeightField(const HeightFieldGeometry& geometry)
        : btCompoundShape(false, 1), m_Field(MakeBulletHeightField(geometry))
    {
        addChildShape(btTransform(btMatrix3x3::getIdentity(), HeightFieldOffset(geometry)), m_Field);
    }
    // A compound shape does not own its children, so the field is deleted here. Bullet's collision
    // shapes have virtual destructors, so deleting this object through btCollisionShape gets here
    // too.
    ~OffsetHeightField() override { delete m_Field; }
    OffsetHeightField(const OffsetHeightField&) = delete;
    OffsetHeightField& operator=(const OffsetHeightField&) = delete;

private:
    btHeightfieldTerrainShape* m_Field;
};
} // namespace

// Tells whether the other functions may use the geometry: the mesh pointer is set and the
// dimensions are finite and usable. The pointer is tested before the scale, and the mesh's own
// contents are not looked at.
bool isValid(const Geometry& geometry)
{
    if (const TriangleMeshGeometry* mesh = std::get_if<TriangleMeshGeometry>(&geometry))
        return mesh->mesh && IsUsableScale(mesh->scale);
    if (const ConvexMeshGeometry* convex = std::get_if<ConvexMeshGeometry>(&geometry))
        return convex->mesh && IsUsableScale(convex->scale);
    // Only the height may be mirrored. The row and column scales must be positive, while
    // heightScale merely has to be finite and not zero.
    if (const HeightFieldGeometry* field = std::get_if<HeightFieldGeometry>(&geometry))
        return field->heightField && std::isfinite(field->heightScale) && field->heightScale != 0.0f &&
               IsPositiveFinite(field->rowScale) && IsPositiveFinite(field->columnScale);
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
        return IsPositiveFinite(box->halfExtents.x) && IsPositiveFinite(box->halfExtents.y) &&
               IsPositiveFinite(box->halfExtents.z);
    if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
        return IsPositiveFinite(sphere->radius);
    const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
    // A halfHeight of 0 is allowed and makes the capsule a sphere; the radius must still be
    // positive.
    return IsPositiveFinite(capsule.radius) && std::isfinite(capsule.halfHeight) && capsule.halfHeight >= 0.0f;
}

// Triangle meshes and height fields count as surfaces without an inside, so their volume is 0. A
// caller that derives mass from volume has to handle that case itself.
float computeVolume(const Geometry& geometry)
{
    constexpr float kBallVolume = 4.0f / 3.0f * SIMD_PI;
    if (std::holds_alternative<TriangleMeshGeometry>(geometry) || std::holds_alternative<HeightFieldGeometry>(geometry))
        return 0.0f;
    // Scaling multiplies volume by the product of the three factors. The absolute value keeps a
    // mirrored hull positive: scale (-2, 1, 1) doubles the volume instead of making it negative.
    if (const ConvexMeshGeometry* convex = std::get_if<ConvexMeshGeometry>(&geometry))
        return convex->mesh->getVolume() * std::fabs(convex->scale.x * convex->scale.y * convex->scale.z);
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
        return 8.0f * box->halfExtents.x * box->halfExtents.y * box->halfExtents.z;
    if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
        return kBallVolume * sphere->radius * sphere->radius * sphere->radius;
    const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
    const float r = capsule.radius;
    // A cylinder of length 2 * halfHeight plus the two half balls at its ends. Radius 1 and
    // halfHeight 1 give 2 pi + 4/3 pi, about 10.47.
    return SIMD_PI * r * r * 2.0f * capsule.halfHeight + kBallVolume * r * r * r;
}

// Only a hull can have its centroid away from the local origin; the other geometries get a default
// Vec3. The product is taken per component, so a mirrored axis moves the centroid to the other
// side.
Vec3 computeCentroid(const Geometry& geometry)
{
    const ConvexMeshGeometry* convex = std::get_if<ConvexMeshGeometry>(&geometry);
    if (!convex)
        return {};
    return FromBullet(ToBullet(convex->mesh->getCentroid()) * ToBullet(convex->scale));
}

// The result is an axis-aligned world box. Hulls are measured vertex by vertex, which is tight but
// costs time in proportion to the vertex count. Boxes, spheres and capsules are symmetric about
// their position, so one half extent describes them.
Bounds3 computeWorldBounds(const Geometry& geometry, const Transform& pose)
{
    if (const HeightFieldGeometry* field = std::get_if<HeightFieldGeometry>(&geometry))
    {
        const ScaledHeightField scaled(*field);
        btVector3 low, high;
        scaled.shape->getAabb(scaled.bulletPose(pose), low, high);
        return {FromBullet(low), FromBullet(high)};
    }
    if (const ConvexMeshGeometry* convex = std::get_if<ConvexMeshGeometry>(&geometry))
    {
        const btTransform world = ToBullet(pose);
        const btVector3 scale = ToBullet(convex->scale);
        // Starts inside out, so the first vertex sets both ends. A hull without vertices would
        // leave the box inverted.
        btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
        const Vec3* points = convex->mesh->getVertices();
        for (uint32_t index = 0; index < convex->mesh->getNbVertices(); ++index)
        {
            const btVector3 point = world * (ToBullet(points[index]) * scale);
            low.setMin(point);
            high.setMax(point);
        }
        return {FromBullet(low), FromBullet(high)};
    }
    if (const TriangleMeshGeometry* mesh = std::get_if<TriangleMeshGeometry>(&geometry))
    {
        // A light wrapper that refers to the mesh's shared Bullet shape and adds the scale, so
        // making one for each call copies no triangles.
        btScaledBvhTriangleMeshShape scaled(&mesh->mesh->bulletShape(), ToBullet(mesh->scale));
        btVector3 low, high;
        scaled.getAabb(ToBullet(pose), low, high);
        return {FromBullet(low), FromBullet(high)};
    }
    const btMatrix3x3 basis(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w));
    btVector3 half(0, 0, 0);
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
    {
        // A rotated box spans the absolute rotation applied to its half extents.
        half = basis.absolute() * btVector3(box->halfExtents.x, box->halfExtents.y, box->halfExtents.z);
    }
    else if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
    {
        half = btVector3(sphere->radius, sphere->radius, sphere->radius);
    }
    else
    {
        const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
        // The capsule's core lies along local X, which is the rotation's first column in world
        // space. Turned 45 degrees about Z with halfHeight 2 and radius 0.5, it reaches 1.414 +
        // 0.5 = 1.914 along both X and Y.
        const btVector3 axis = basis.getColumn(0).absolute() * capsule.halfHeight;
        half = axis + btVector3(capsule.radius, capsule.radius, capsule.radius);
    }
    const btVector3 centre(pose.p.x, pose.p.y, pose.p.z);
    return {FromBullet(centre - half), FromBullet(centre + half)};
}

namespace
{
// A local ray's first meet: the distance and the local normal; an origin inside meets at 0.
struct LocalMeet
{
    // Starts at infinity so that the first real meet is nearer, which MeetCapsule relies on when
    // it compares the caps with the cylinder. The normal stays zero for an origin inside, and
    // raycast then supplies one.
    btScalar distance = BT_INFINITY;
    btVector3 normal{0, 0, 0};
};

// Slabs: the last of the three entries, before the first exit.
bool MeetBox(const btVector3& origin, const btVector3& direction, const btVector3& half, LocalMeet& meet)
{
    // Entry starts at 0, not minus infinity, so that slabs entered behind the origin are ignored.
    // An origin inside the box therefore ends with distance 0 and no entry axis, and a box behind
    // the ray fails because its exit is negative.
    btScalar enter = 0, exit = BT_INFINITY;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        const btScalar o = origin[axis], d = direction[axis];
        // A ray parallel to a slab never crosses its planes, so it either lies between them or
        // misses. Dividing would give 0 / 0 for an origin exactly on a face.
        if (d == 0)
        {
            if (o < -half[axis] || o > half[axis])
                return false;
            continue;
        }
        // With the origin at x = -3, direction +X and half extent 1, t0 is 2 and t1 is 4. The ray
        // enters at distance 2 with normal -X.
        btScalar t0 = (-half[axis] - o) / d, t1 = (half[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = axis;
        }
        exit = std::min(exit, t1);
        if (enter > exit)
            return false;
    }
    meet.distance = enter;
    // The normal points against the ray along the axis entered last. That component of the
    // direction cannot be zero, as parallel axes were skipped above.
    if (enterAxis >= 0)
        meet.normal[enterAxis] = direction[enterAxis] > 0 ? -1 : 1;
    return true;
}

// The nearer root of |origin + t direction - centre| = radius at t >= 0.
bool MeetSphere(const btVector3& origin, const btVector3& direction, const btVector3& centre, btScalar radius,
                LocalMeet& meet)
{
    const btVector3 offset = origin - centre;
    // Zero or less means the origin is on or inside the sphere, which counts as a meet at distance
    // 0.
    const btScalar c = offset.length2() - radius * radius;
    if (c <= 0)
    {
        meet.distance = 0;
        return true;
    }
    const btScalar b = offset.dot(direction);
    const btScalar discriminant = b * b - c;
    // The origin is outside by now, so b > 0 means the ray leads away from the sphere, and a
    // negative discriminant means its line passes beside it.
    if (b > 0 || discriminant < 0)
        return false;
    // The quadratic's leading factor is left out because the direction has unit length. From (-5,
    // 0, 0) along +X against radius 2 at the origin, c is 21, b is -5 and the discriminant 4, so
    // the distance is 5 - 2 = 3.
    meet.distance = -b - btSqrt(discriminant);
    meet.normal = (offset + direction * meet.distance) / radius;
    return true;
}

// The core's cylinder about local X between the caps, then the two cap spheres: the nearest wins.
bool MeetCapsule(const btVector3& origin, const btVector3& direction, const CapsuleGeometry& capsule,
                 LocalMeet& meet)
{
    const btScalar radius = capsule.radius, halfHeight = capsule.halfHeight;
    // The point of the core segment nearest the origin settles the inside case first. The later
    // steps can then take the nearer root as the true entry.
    const btVector3 nearestOnCore(btClamped(origin.x(), -halfHeight, halfHeight), 0, 0);
    if ((origin - nearestOnCore).length2() <= radius * radius)
    {
        meet.distance = 0;
        return true;
    }
    bool met = false;
    // Only the part of the direction across the axis counts, so a is usually below 1 and must stay
    // in the formula. It is 0 for a ray along X, which can only meet the caps.
    const btScalar a = direction.y() * direction.y() + direction.z() * direction.z();
    if (a > 0)
    {
        const btScalar b = origin.y() * direction.y() + origin.z() * direction.z();
        const btScalar c = origin.y() * origin.y() + origin.z() * origin.z() - radius * radius;
        const btScalar discriminant = b * b - a * c;
        if (discriminant >= 0)
        {
            const btScalar t = (-b - btSqrt(discriminant)) / a;
            const btScalar x = origin.x() + direction.x() * t;
            // A hit beyond the core's ends lies on the endless cylinder but not on the capsule, so
            // the caps decide there. From (0, 5, 0) along -Y with radius 1 and halfHeight 2, t is
            // 4 and x is 0, so the side is hit.
            if (t >= 0 && x >= -halfHeight && x <= halfHeight)
            {
                meet.distance = t;
                meet.normal = btVector3(0, origin.y() + direction.y() * t, origin.z() + direction.z() * t) / radius;
                met = true;
            }
        }
    }
    // Whole spheres are tested although only their outer halves show. The inner halves lie within
    // the cylinder, so a ray from outside never reaches them first.
    for (const btScalar end : {-halfHeight, halfHeight})
    {
        LocalMeet cap;
        if (MeetSphere(origin, direction, btVector3(end, 0, 0), radius, cap) && cap.distance < meet.distance)
        {
            meet = cap;
            met = true;
        }
    }
    return met;
}
// A hull's faces clip the ray in the hull's unscaled space, where the ray's parameter is still the
// world distance (the map is affine); normals go back through the inverse of the scale.
bool MeetConvexMesh(const btVector3& origin, const btVector3& direction, const ConvexMeshGeometry& convex,
                    LocalMeet& meet)
{
    const btVector3 scale = ToBullet(convex.scale);
    // The direction is scaled but not normalised again, which is what keeps t a world distance.
    // For a hull face at x = -1 with scale 2 and a ray from x = -6 along +X, from is -3 and along
    // 0.5, so t is 4, and the scaled face is indeed at -2.
    const btVector3 from = origin / scale, along = direction / scale;
    btScalar enter = 0, exit = BT_INFINITY;
    const HullPlane* entered = nullptr;
    for (const HullPlane& plane : convex.mesh->getPlanes())
    {
        const btVector3 normal = ToBullet(plane.normal);
        // height is how far the origin lies outside the plane, positive when outside, and rate is
        // how fast that changes along the ray.
        const btScalar height = normal.dot(from) - plane.distance, rate = normal.dot(along);
        if (rate == 0)
        {
            if (height > 0)
                return false;
            continue;
        }
        const btScalar t = -height / rate;
        // A falling height means the ray goes in through this face, so the latest such t is the
        // entry. Rising heights are ways out, of which the earliest counts.
        if (rate < 0)
        {
            if (t > enter)
            {
                enter = t;
                entered = &plane;
            }
        }
        else
        {
            exit = std::min(exit, t);
        }
        if (enter > exit)
            return false;
    }
    // With no planes nothing would clip the ray, and the loop would leave a meet at distance 0.
    if (convex.mesh->getPlanes().empty())
        return false;
    meet.distance = enter;
    if (entered)
        meet.normal = (ToBullet(entered->normal) / scale).normalized();
    return true;
}

// The nearest triangle a segment crosses, from either side.
class NearestTriangle final : public btTriangleRaycastCallback
{
public:
    NearestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int triangleIndex) override
    {
        // m_hitFraction begins at 1 in Bullet's base class, the far end of the segment. Returning
        // the smallest fraction so far lets the base skip triangles that lie farther away.
        if (fraction < m_hitFraction)
        {
            m_hitFraction = fraction;
            m_normal = normal;
            m_triangle = triangleIndex;
        }
        return m_hitFraction;
    }
    btVector3 m_normal{0, 0, 0};
    // Stays -1 until a triangle is hit, which is how callers recognise a miss.
    int m_triangle = -1;
};

// A mesh is met in its own unscaled space: the map there is affine, so the share of the segment
// travelled is the same in both spaces. The segment ends past the mesh's box, not at an endless
// distance, to keep its arithmetic exact.
bool MeetMesh(const btTransform& world, const btVector3& origin, const btVector3& direction,
              const TriangleMeshGeometry& mesh, float maxDistance, RaycastHit& hit)
{
    btScaledBvhTriangleMeshShape scaled(&mesh.mesh->bulletShape(), ToBullet(mesh.scale));
    btVector3 low, high;
    scaled.getAabb(world, low, high);
    // The distance to the box's centre plus half its diagonal, plus 1 to end clearly past it. With
    // the centre 10 away and a half diagonal of 3 the segment is 14 long, even when maxDistance is
    // infinite.
    const btScalar reach = (origin - (low + high) * 0.5f).length() + ((high - low) * 0.5f).length() + 1;
    const btScalar length = std::min<btScalar>(maxDistance, reach);
    const btVector3 scale = ToBullet(mesh.scale);
    const btVector3 from = world.invXform(origin) / scale;
    const btVector3 to = world.invXform(origin + direction * length) / scale;
    NearestTriangle nearest(from, to);
    mesh.mesh->bulletShape().performRaycast(&nearest, from, to);
    if (nearest.m_triangle < 0)
        return false;
    // The fraction is a share of the shortened segment, so it is multiplied by length and not by
    // maxDistance.
    hit.distance = nearest.m_hitFraction * length;
    hit.position = FromBullet(origin + direction * hit.distance);
    // Normals take the inverse of the scale.
    btVector3 normal = world.getBasis() * (nearest.m_normal / scale);
    normal.normalize();
    // Makes the normal face the ray's origin, so the result depends neither on the triangle's
    // winding nor on a mirroring scale.
    if (normal.dot(direction) > 0)
        normal = -normal;
    hit.normal = FromBullet(normal);
    hit.faceIndex = uint32_t(nearest.m_triangle);
    return true;
}

// A height field is met in Bullet's centred, scaled space, where the distance is the world one.
bool MeetHeightField(const Transform& pose, const btVector3& origin, const btVector3& direction,
                     const HeightFieldGeometry& field, float maxDistance, RaycastHit& hit)
{
    const ScaledHeightField scaled(field);
    // bulletPose, not the plain pose, because Bullet's shape is centred on its box. The scales
    // already sit in the shape, so the ray needs only the rigid transform and no division.
    const btTransform world = scaled.bulletPose(pose);
    btVector3 low, high;
    scaled.shape->getAabb(world, low, high);
    const btScalar reach = (origin - (low + high) * 0.5f).length() + ((high - low) * 0.5f).length() + 1;
    const btScalar length = std::min<btScalar>(maxDistance, reach);
    const btVector3 from = world.invXform(origin), to = world.invXform(origin + direction * length);
    NearestTriangle nearest(from, to);
    scaled.shape->performRaycast(&nearest, from, to);
    if (nearest.m_triangle < 0)
        return false;
    hit.distance = nearest.m_hitFraction * length;
    hit.position = FromBullet(origin + direction * hit.distance);
    btVector3 normal = world.getBasis() * nearest.m_normal.normalized();
    if (normal.dot(direction) > 0)
        normal = -normal;
    hit.normal = FromBullet(normal);
    hit.faceIndex = uint32_t(nearest.m_triangle);
    return true;
}
} // namespace

// Returns the first meet within maxDistance and writes hit only when there is one. faceIndex is
// filled only for triangle meshes and height fields, so for the other geometries it keeps the
// caller's value.
bool raycast(const Vec3& origin, const Vec3& unitDirection, const Geometry& geometry, const Transform& pose,
             float maxDistance, RaycastHit& hit)
{
    const float length2 = unitDirection.x * unitDirection.x + unitDirection.y * unitDirection.y +
                          unitDirection.z * unitDirection.z;
    // The squared length may differ from 1 by 1e-3. The quadratics and the distances below rely on
    // a unit direction. maxDistance may be infinite, but NaN is refused because its comparisons
    // would always be false.
    if (!origin.isFinite() || !unitDirection.isFinite() || std::fabs(length2 - 1.0f) > 1e-3f || !pose.isValid() ||
        !isValid(geometry) || std::isnan(maxDistance))
    {
        KIT_REPORT(kErrorInvalidParameter, "raycast: the ray, the geometry or the pose is not valid.");
        return false;
    }
    const btTransform world = ToBullet(pose);
    const btMatrix3x3& basis = world.getBasis();
    const btVector3 worldOrigin = ToBullet(origin), worldDirection = ToBullet(unitDirection);
    // The rotation keeps lengths, so the local ray's parameter is the world distance.
    const btVector3 localOrigin = world.invXform(worldOrigin);
    const btVector3 localDirection = basis.transpose() * worldDirection;
    // The triangle surfaces take the world ray and fill hit themselves, applying maxDistance
    // through the segment's length. The remaining shapes use the local ray and share the ending
    // below.
    if (const TriangleMeshGeometry* mesh = std::get_if<TriangleMeshGeometry>(&geometry))
        return MeetMesh(world, worldOrigin, worldDirection, *mesh, maxDistance, hit);
    if (const HeightFieldGeometry* field = std::get_if<HeightFieldGeometry>(&geometry))
        return MeetHeightField(pose, worldOrigin, worldDirection, *field, maxDistance, hit);
    LocalMeet meet;
    bool met = false;
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
        met = MeetBox(localOrigin, localDirection, ToBullet(box->halfExtents), meet);
    else if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
        met = MeetSphere(localOrigin, localDirection, btVector3(0, 0, 0), sphere->radius, meet);
    else if (const ConvexMeshGeometry* convex = std::get_if<ConvexMeshGeometry>(&geometry))
        met = MeetConvexMesh(localOrigin, localDirection, *convex, meet);
    else
        met = MeetCapsule(localOrigin, localDirection, std::get<CapsuleGeometry>(geometry), meet);
    if (!met || meet.distance > maxDistance)
        return false;
    hit.distance = meet.distance;
    hit.position = FromBullet(worldOrigin + worldDirection * meet.distance);
    // A meet at distance 0 began on or inside the geometry, where no single face was entered, so
    // the normal is set straight back along the ray.
    hit.normal = meet.distance == 0 ? FromBullet(-worldDirection) : FromBullet(basis * meet.normal);
    return true;
}

// The caller owns the returned shape and deletes it. For meshes and height fields the shape refers
// to the geometry's data, so that data must live at least as long.
btCollisionShape* CreateBulletShape(const Geometry& geometry)
{
    if (const HeightFieldGeometry* field = std::get_if<HeightFieldGeometry>(&geometry))
        return new OffsetHeightField(*field);
    if (const TriangleMeshGeometry* mesh = std::get_if<TriangleMeshGeometry>(&geometry))
        return new btScaledBvhTriangleMeshShape(&mesh->mesh->bulletShape(), ToBullet(mesh->scale));
    if (const ConvexMeshGeometry* convex = std::get_if<ConvexMeshGeometry>(&geometry))
    {
        // Each shape its own hull: Bullet keeps the scale inside the shape.
        btConvexHullShape* hull = new btConvexHullShape(&convex->mesh->getVertices()[0].x,
                                                        int(convex->mesh->getNbVertices()), sizeof(Vec3));
        // The scale is set on the shape and the points are passed unscaled, so one convex mesh can
        // serve geometries of different scales.
        hull->setLocalScaling(ToBullet(convex->scale));
        hull->setMargin(kConvexMeshMargin);
        return hull;
    }
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
        return new btBoxShape(btVector3(box->halfExtents.x, box->halfExtents.y, box->halfExtents.z));
    if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
        return new btSphereShape(sphere->radius);
    const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
    // Bullet takes the full length of the cylinder between the caps. A halfHeight of 1.5 with
    // radius 0.5 passes 3, and the whole capsule is 4 long. The X variant matches the kit's core
    // along local X.
    return new btCapsuleShapeX(capsule.radius, 2.0f * capsule.halfHeight);
}
} // namespace physicskit

namespace physicskit
{
namespace
{
// The squared distance from a point to a valid geometry's surface or inside (0 within it).
btScalar DistanceSquared(const btVector3& point, const Geometry& geometry, const Transform& pose)
{
    // Working in the geometry's local space turns each shape into a clamp against its own axes. A
    // hull or a surface must not be passed in, as it would fall through to the capsule and throw.
    const btVector3 local = ToBullet(pose).invXform(point);
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
    {
        const btVector3 half = ToBullet(box->halfExtents);
        const btVector3 nearest(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
                                btClamped(local.z(), -half.z(), half.z()));
        return (local - nearest).length2();
    }
    if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
    {
        const btScalar outside = std::max(btScalar(0), local.length() - sphere->radius);
        return outside * outside;
    }
    const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
    const btVector3 nearestOnCore(btClamped(local.x(), -capsule.halfHeight, capsule.halfHeight), 0, 0);
    // For halfHeight 2, radius 0.5 and a local point (4, 0, 0), the nearest core point is (2, 0,
    // 0), so the point is 2 - 0.5 = 1.5 outside and the result is 2.25.
    const btScalar outside = std::max(btScalar(0), (local - nearestOnCore).length() - capsule.radius);
    return outside * outside;
}

// A stack copy of Bullet's shape for a geometry, for one test.
struct LocalConvex
{
    // Handles the four convex geometries. Triangle meshes and height fields must be filtered out
    // first, because the last branch takes whatever is left for a capsule.
    explicit LocalConvex(const Geometry& geometry)
    {
        if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
            shape = new (&storage) btBoxShape(ToBullet(box->halfExtents));
        else if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
            shape = new (&storage) btSphereShape(sphere->radius);
        else if (const ConvexMeshGeometry* convex = std::get_if<ConvexMeshGeometry>(&geometry))
        {
            // The exact hull: GJK adds the margins it reports back.
            btConvexHullShape* hull = new (&storage) btConvexHullShape(
                &convex->mesh->getVertices()[0].x, int(convex->mesh->getNbVertices()), sizeof(Vec3));
            hull->setLocalScaling(ToBullet(convex->scale));
            hull->setMargin(0);
            shape = hull;
        }
        else
        {
            const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
            shape = new (&storage) btCapsuleShapeX(capsule.radius, 2.0f * capsule.halfHeight);
        }
    }
    // The destructor is virtual, so the call through the base pointer runs the right one, and a
    // hull releases its copied points there.
    ~LocalConvex() { shape->~btConvexShape(); }
    LocalConvex(const LocalConvex&) = delete;
    LocalConvex& operator=(const LocalConvex&) = delete;

    // Room for the largest of the four shapes, so no query allocates memory for the shape object
    // itself.
    alignas(16) unsigned char storage[std::max(
        {sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShapeX), sizeof(btConvexHullShape)})];
    btConvexShape* shape = nullptr;
};

bool ConvexesTouch(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB)
{
    // A false result, as Bullet gives when the cores themselves overlap, means there is no
    // positive distance to measure and counts as touching.
    btGjkEpaSolver2::sResults results;
    // GJK measures the cores; the shapes reach out by their margins.
    if (!btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, btVector3(1, 0, 0), results))
        return true;
    // A capsule's margin in Bullet is its radius, so two capsules of radius 0.5 whose cores are
    // 0.8 apart touch, as 0.8 is at most 1. Exact contact counts too.
    return results.distance <= a.getMargin() + b.getMargin();
}

// Each of the mesh's triangles near the convex geometry, in world space, against it.
class TouchedTriangle final : public btTriangleCallback
{
public:
    TouchedTriangle(const btConvexShape& convex, const btTransform& convexPose, const btTransform& meshPose,
                    const btVector3& scale)
        : m_Convex(convex), m_ConvexPose(convexPose), m_MeshPose(meshPose), m_Scale(scale)
    {
    }
    void processTriangle(btVector3* corners, int, int) override
    {
        // Bullet's triangle walk offers no way to stop early, so after the first touch the
        // remaining triangles are passed over cheaply.
        if (m_Touched)
            return;
        // Corners arrive in the surface's own space, so the scale goes on before the pose. The
        // triangle is then in world space and is tested with the identity transform.
        btTriangleShape triangle(m_MeshPose * (corners[0] * m_Scale), m_MeshPose * (corners[1] * m_Scale),
                                 m_MeshPose * (corners[2] * m_Scale));
        // Removes Bullet's default margin, which would otherwise let a triangle be touched from a
        // small distance away.
        triangle.setMargin(0);
        m_Touched = ConvexesTouch(m_Convex, m_ConvexPose, triangle, btTransform::getIdentity());
    }
    bool m_Touched = false;

private:
    const btConvexShape& m_Convex;
    // Copies: the callers hand over temporaries.
    btTransform m_ConvexPose;
    btTransform m_MeshPose;
    btVector3 m_Scale;
};

// A world box in the surface's unscaled space (a negative scale swaps the ends).
void BoxInSurface(const btVector3& worldLow, const btVector3& worldHigh, const btTransform& surfaceWorld,
                  const btVector3& scale, btVector3& low, btVector3& high)
{
    low = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    high = -low;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The bits of corner pick an end for each axis: 5 is binary 101, so high x, low y and high
        // z. The box around all eight mapped corners holds the whole rotated box. It may bring in
        // extra triangles, but it drops none that matter.
        const btVector3 world((corner & 1) ? worldHigh.x() : worldLow.x(), (corner & 2) ? worldHigh.y() : worldLow.y(),
                              (corner & 4) ? worldHigh.z() : worldLow.z());
        const btVector3 inSurface = surfaceWorld.invXform(world) / scale;
        low.setMin(inSurface);
        high.setMax(inSurface);
    }
}

// The convex geometry against the surface's triangles near it; the surface's points are scaled by
// scale and then placed by surfaceWorld.
bool OverlapsSurface(const Geometry& convex, const Transform& convexPose, const btConcaveShape& surface,
                     const btTransform& surfaceWorld, const btVector3& scale)
{
    const LocalConvex local(convex);
    // The bounds only choose which triangles to test; the exact test follows for each. A convex
    // geometry wholly inside a closed mesh and clear of its triangles is not reported, as only the
    // surface is examined.
    const Bounds3 bounds = computeWorldBounds(convex, convexPose);
    btVector3 low, high;
    BoxInSurface(ToBullet(bounds.minimum), ToBullet(bounds.maximum), surfaceWorld, scale, low, high);
    TouchedTriangle touched(*local.shape, ToBullet(convexPose), surfaceWorld, scale);
    surface.processAllTriangles(&touched, low, high);
    return touched.m_Touched;
}

bool IsSurface(const Geometry& geometry)
{
    return std::holds_alternative<TriangleMeshGeometry>(geometry) || std::holds_alternative<HeightFieldGeometry>(geometry);
}

// A convex geometry against a triangle mesh or a height field; two surfaces never overlap.
bool OverlapsAnySurface(const Geometry& convex, const Transform& convexPose, const Geometry& surface,
                        const Transform& surfacePose)
{
    // The first geometry can still be a surface here, because overlap checks only its second one
    // before calling. Without this return, LocalConvex would throw.
    if (IsSurface(convex))
        return false;
    if (const TriangleMeshGeometry* mesh = std::get_if<TriangleMeshGeometry>(&surface))
        return OverlapsSurface(convex, convexPose, mesh->mesh->bulletShape(), ToBullet(surfacePose),
                               ToBullet(mesh->scale));
    const ScaledHeightField scaled(std::get<HeightFieldGeometry>(surface));
    // The scale is 1 because Bullet's shape already hands out scaled triangles. The offset comes
    // in through bulletPose.
    return OverlapsSurface(convex, convexPose, *scaled.shape, scaled.bulletPose(surfacePose), btVector3(1, 1, 1));
}
} // namespace

namespace
{
// The capsule moved from one pose to another against a still convex shape: the share of the move
// before they meet, and where.
bool CastAgainst(const btConvexShape& capsule, const btTransform& from, const btTransform& to,
                 const btConvexShape& obstacle, const btTransform& obstaclePose, btScalar& fraction,
                 btVector3& normal, btVector3& point)
{
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    // The obstacle is given the same pose for start and end, so all of the motion belongs to the
    // capsule.
    btContinuousConvexCollision cast(&capsule, &obstacle, &simplex, &penetration);
    btConvexCast::CastResult result;
    // A normal close to zero gives no direction to report and could not be normalised, so it
    // counts as no meet. The outputs are written only on success.
    if (!cast.calcTimeOfImpact(from, to, obstaclePose, obstaclePose, result) || result.m_normal.length2() < 1e-8f)
        return false;
    fraction = result.m_fraction;
    normal = result.m_normal.normalized();
    point = result.m_hitPoint;
    return true;
}

// The nearest of a surface's triangles near the capsule's path.
class SweptTriangle final : public btTriangleCallback
{
public:
    SweptTriangle(const btConvexShape& capsule, const btTransform& from, const btTransform& to,
                  const btTransform& surfaceWorld, const btVector3& scale)
        : m_Capsule(capsule), m_From(from), m_To(to), m_SurfaceWorld(surfaceWorld), m_Scale(scale)
    {
    }
    void processTriangle(btVector3* corners, int, int) override
    {
        btTriangleShape triangle(m_SurfaceWorld * (corners[0] * m_Scale), m_SurfaceWorld * (corners[1] * m_Scale),
                                 m_SurfaceWorld * (corners[2] * m_Scale));
        triangle.setMargin(0);
        btScalar fraction;
        btVector3 normal, point;
        // Each triangle is cast over the whole path, so the order in which Bullet delivers them
        // does not matter. Of equal fractions the first stays.
        if (CastAgainst(m_Capsule, m_From, m_To, triangle, btTransform::getIdentity(), fraction, normal, point) &&
            fraction < m_Fraction)
        {
            m_Fraction = fraction;
            m_Normal = normal;
            m_Point = point;
        }
    }
    // A real share lies between 0 and 1, so 2 loses to the first hit and still means none at the
    // end.
    btScalar m_Fraction = 2;
    btVector3 m_Normal{0, 0, 0}, m_Point{0, 0, 0};

private:
    const btConvexShape& m_Capsule;
    btTransform m_From, m_To, m_SurfaceWorld;
    btVector3 m_Scale;
};

bool CastAgainstSurface(const btConvexShape& capsule, const btTransform& from, const btTransform& to,
                        const btConcaveShape& surface, const btTransform& surfaceWorld, const btVector3& scale,
                        btScalar& fraction, btVector3& normal, btVector3& point)
{
    btVector3 lowFrom, highFrom, lowTo, highTo;
    capsule.getAabb(from, lowFrom, highFrom);
    capsule.getAabb(to, lowTo, highTo);
    // The capsule moves without turning, so the box around its start and end boxes covers every
    // position between them. From x = 0 to 10 with an X half extent of 0.5, it spans -0.5 to 10.5.
    lowFrom.setMin(lowTo);
    highFrom.setMax(highTo);
    btVector3 low, high;
    BoxInSurface(lowFrom, highFrom, surfaceWorld, scale, low, high);
    SweptTriangle nearest(capsule, from, to, surfaceWorld, scale);
    surface.processAllTriangles(&nearest, low, high);
    if (nearest.m_Fraction > 1)
        return false;
    fraction = nearest.m_Fraction;
    normal = nearest.m_Normal;
    point = nearest.m_Point;
    return true;
}
} // namespace

// Moves a capsule along a straight line and reports the first contact. hit.position is the point
// of contact, not the capsule's centre, and hit is written only when true is returned.
bool sweepCapsule(float radius, float halfHeight, const Transform& pose, const Vec3& unitDirection, float distance,
                  const Geometry& geometry, const Transform& geometryPose, SweepHit& hit)
{
    // The direction is checked only for being finite, so unit length is up to the caller. The
    // distance must be finite, unlike in raycast, because the end pose is computed from it.
    if (!IsPositiveFinite(radius) || !std::isfinite(halfHeight) || halfHeight < 0 || !pose.isValid() ||
        !unitDirection.isFinite() || !std::isfinite(distance) || distance < 0 || !geometryPose.isValid() ||
        !isValid(geometry))
    {
        KIT_REPORT(kErrorInvalidParameter, "sweepCapsule: the capsule, the motion or the geometry is not valid.");
        return false;
    }
    // This capsule stands along its pose's local Y, while a CapsuleGeometry lies along local X.
    // The two need different rotations to describe the same body.
    const btCapsuleShape capsule(radius, 2.0f * halfHeight);
    const btTransform from = ToBullet(pose);
    const btVector3 direction = ToBullet(unitDirection);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + direction * distance);
    btScalar fraction = 0;
    btVector3 normal, point;
    bool met = false;
    if (const TriangleMeshGeometry* mesh = std::get_if<TriangleMeshGeometry>(&geometry))
        met = CastAgainstSurface(capsule, from, to, mesh->mesh->bulletShape(), ToBullet(geometryPose),
                                 ToBullet(mesh->scale), fraction, normal, point);
    else if (const HeightFieldGeometry* field = std::get_if<HeightFieldGeometry>(&geometry))
    {
        // Kept as a named local so that the stack shape lives until the cast has finished.
        const ScaledHeightField scaled(*field);
        met = CastAgainstSurface(capsule, from, to, *scaled.shape, scaled.bulletPose(geometryPose), btVector3(1, 1, 1),
                                 fraction, normal, point);
    }
    else
    {
        const LocalConvex obstacle(geometry);
        met = CastAgainst(capsule, from, to, *obstacle.shape, ToBullet(geometryPose), fraction, normal, point);
    }
    if (!met)
        return false;
    // The normal is turned to oppose the motion, whichever way the cast or the triangle's winding
    // left it.
    if (normal.dot(direction) > 0)
        normal = -normal;
    // The share of the path becomes a length: a fraction of 0.25 over a distance of 8 gives 2.
    hit.distance = float(fraction) * distance;
    hit.position = FromBullet(point);
    hit.normal = FromBullet(normal);
    return true;
}

// Tests for a surface come first, since the convex tests below cannot take one. The arguments are
// swapped when only the first is a surface, so the order of a and b does not change which path is
// used.
bool overlap(const Geometry& a, const Transform& poseA, const Geometry& b, const Transform& poseB)
{
    if (IsSurface(b))
        return OverlapsAnySurface(a, poseA, b, poseB);
    if (IsSurface(a))
        return OverlapsAnySurface(b, poseB, a, poseA);
    // A sphere against a primitive exactly; against a hull by GJK below.
    const bool hull = std::holds_alternative<ConvexMeshGeometry>(a) || std::holds_alternative<ConvexMeshGeometry>(b);
    // Compares squares, which avoids a root, and counts exact contact as overlap. Hulls are kept
    // out because DistanceSquared does not handle them.
    if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&a); sphere && !hull)
        return DistanceSquared(ToBullet(poseA.p), b, poseB) <= sphere->radius * sphere->radius;
    if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&b); sphere && !hull)
        return DistanceSquared(ToBullet(poseB.p), a, poseA) <= sphere->radius * sphere->radius;
    // What remains is a pair of boxes or capsules, or any pair that includes a hull. Both shapes
    // live on the stack until the test returns.
    const LocalConvex first(a), second(b);
    return ConvexesTouch(*first.shape, ToBullet(poseA), *second.shape, ToBullet(poseB));
}
} // namespace physicskit
