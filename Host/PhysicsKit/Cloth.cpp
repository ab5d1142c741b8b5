/*
 * Simulates cloth as particles joined by distance constraints, in the cloth's own frame.
 * ClothFabricCreate turns a triangle mesh into a reference-counted fabric of stretch edges,
 * bending pairs and tethers. A Cloth keeps current and previous particle positions, and their
 * difference is the velocity, so whatever moves one without the other changes the speed.
 * Cloth::step carries the frame to its target pose, then repeats one fixed order: integrate,
 * constrain, collide, separation spheres, motion spheres. Setters that report invalid input leave
 * the old state as it was.
 */
#include "Host/PhysicsKit/Cloth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
constexpr uint32_t kMaxClothCollisionSpheres = 32;
constexpr uint32_t kMaxClothCollisionCapsules = 32;
// A cloth whose particles stayed below the sleep velocity this long falls asleep.
constexpr float kClothSleepAfterSeconds = 0.5f;
// Edges within 60 degrees of gravity are vertical.
constexpr float kClothVerticalCosine = 0.5f;

btVector3 ParticlePosition(const ClothParticle& particle)
{
    return btVector3(particle.pos.x, particle.pos.y, particle.pos.z);
}
void PlaceParticle(ClothParticle& particle, const btVector3& position)
{
    particle.pos = {position.x(), position.y(), position.z()};
}
btQuaternion FrameRotation(const Quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
// A point of the pose's frame in world space.
btVector3 FrameToWorld(const Transform& pose, const btVector3& local)
{
    return quatRotate(FrameRotation(pose.q), local) + ToBullet(pose.p);
}
// Undoes FrameToWorld, so the steps run in reverse: the translation comes off first, then the
// inverse rotation is applied.
btVector3 WorldToFrame(const Transform& pose, const btVector3& world)
{
    return quatRotate(FrameRotation(pose.q).inverse(), world - ToBullet(pose.p));
}

// The same key for both directions of an edge, with the smaller index in the high half: (5, 2) and
// (2, 5) both give 2 << 32 | 5. Sorting by key therefore groups the sides that triangles share.
uint64_t ClothEdgeKey(uint32_t a, uint32_t b)
{
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// A particle pushed out of a sphere (centre c, radius r) when inside; the push, or zero.
btVector3 PushOutOfSphere(const btVector3& position, const btVector3& centre, float radius)
{
    const btVector3 offset = position - centre;
    const float distanceSquared = offset.length2();
    if (distanceSquared >= radius * radius)
        return btVector3(0, 0, 0);
    const float distance = std::sqrt(distanceSquared);
    // At the very centre there is no way out to prefer: leave it.
    if (distance < 1e-9f)
        return btVector3(0, 0, 0);
    // Scales the offset so that the particle lands on the surface: at distance 0.5 in a sphere of
    // radius 2 the factor is 3, the push is 1.5 long and the new distance is 2.
    return offset * ((radius - distance) / distance);
}
} // namespace

// Gives up one reference, and the last one destroys the fabric through the foundation. A Cloth
// holds its own reference from constructor to destructor, so a fabric outlives the cloths that use
// it.
void ClothFabric::release()
{
    if (--m_References == 0)
        GetFoundation()->destroy(this);
}

// Builds the fabric from the rest positions in the mesh; gravity serves only to sort edges into
// vertical and horizontal. Returns null after a report for invalid input, and also when the
// foundation creates no object.
ClothFabric* ClothFabricCreate(Physics& physics, const ClothMeshDesc& desc, const Vec3& gravity,
                               bool useGeodesicTether)
{
    const auto refuse = [](const char* message) -> ClothFabric* {
        KIT_REPORT(kErrorInvalidParameter, message);
        return nullptr;
    };
    if (!desc.points || desc.pointCount == 0 || desc.pointCount > kMaxClothParticles)
        return refuse("ClothFabricCreate: the mesh has no particles or too many.");
    if (desc.triangleCount > 0 && !desc.triangles)
        return refuse("ClothFabricCreate: the mesh has no triangle indices.");
    if (!gravity.isFinite())
        return refuse("ClothFabricCreate: the gravity is not valid.");
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        const ClothParticle& point = desc.points[i];
        if (!point.pos.isFinite() || !std::isfinite(point.invWeight) || point.invWeight < 0.0f)
            return refuse("ClothFabricCreate: a particle is not valid.");
    }
    for (uint32_t i = 0; i < desc.triangleCount * 3; ++i)
        if (desc.triangles[i] >= desc.pointCount)
            return refuse("ClothFabricCreate: a triangle index is out of range.");

    // Created only after the whole mesh has passed its checks, so that a refusal has nothing to
    // destroy.
    ClothFabric* fabric = physics.getFoundation().create<ClothFabric>("ClothFabric", desc.pointCount);
    if (!fabric)
        return nullptr;
    // Each triangle side with its opposite corner, sorted by edge: equal edges sit together.
    struct Side
    {
        uint64_t key;
        uint32_t opposite;
        bool operator<(const Side& other) const
        {
            return key != other.key ? key < other.key : opposite < other.opposite;
        }
    };
    KitVector<Side> sides;
    sides.reserve(size_t(desc.triangleCount) * 3);
    for (uint32_t t = 0; t < desc.triangleCount; ++t)
    {
        const uint16_t* corners = desc.triangles + t * 3;
        // A side whose two corners are the same particle has no length to hold and is dropped.
        for (uint32_t e = 0; e < 3; ++e)
            if (corners[e] != corners[(e + 1) % 3])
                sides.push_back({ClothEdgeKey(corners[e], corners[(e + 1) % 3]), corners[(e + 2) % 3]});
    }
    // Both the removal of duplicate edges and the pairing of triangles below rely on equal keys
    // being neighbours. It also leaves edgeKeys sorted, as the binary search in hasEdge requires.
    std::sort(sides.begin(), sides.end());
    KitVector<uint64_t> edgeKeys;
    for (size_t i = 0; i < sides.size(); ++i)
        if (i == 0 || sides[i].key != sides[i - 1].key)
            edgeKeys.push_back(sides[i].key);
    const auto hasEdge = [&](uint64_t key) { return std::binary_search(edgeKeys.begin(), edgeKeys.end(), key); };
    // With zero gravity this stays zero, the dot product below is zero for each edge, and all of
    // them go to the horizontal phase.
    const btVector3 down = ToBullet(gravity).length2() > 0.0f ? ToBullet(gravity).normalized() : btVector3(0, 0, 0);
    KitVector<uint64_t> bends;
    // Each turn takes one run of equal keys, that is one mesh edge with all its triangles, so an
    // edge is stored once however many triangles share it. Triangles (0, 1, 2) and (2, 1, 3) share
    // edge 1-2 and give the bending pair 0-3.
    for (size_t i = 0; i < sides.size();)
    {
        size_t next = i + 1;
        while (next < sides.size() && sides[next].key == sides[i].key)
            ++next;
        // Narrowing these to 16 bits when the edge is stored loses nothing, because the triangle
        // indices were read as 16-bit values.
        const uint32_t a = uint32_t(sides[i].key >> 32), b = uint32_t(sides[i].key);
        const btVector3 d = ParticlePosition(desc.points[b]) - ParticlePosition(desc.points[a]);
        const float length = d.length();
        const bool vertical = length > 0.0f && std::fabs(d.dot(down)) >= kClothVerticalCosine * length;
        fabric->m_Phases[(vertical ? kClothPhaseVertical : kClothPhaseHorizontal) - 1].push_back(
            {uint16_t(a), uint16_t(b), length});
        // Two triangles on the edge bend between their opposite corners (unless those are joined).
        if (next - i >= 2 && sides[i].opposite != sides[i + 1].opposite &&
            !hasEdge(ClothEdgeKey(sides[i].opposite, sides[i + 1].opposite)))
            bends.push_back(ClothEdgeKey(sides[i].opposite, sides[i + 1].opposite));
        i = next;
    }
    // Different edges can lead to the same opposite pair. A pair left in twice would be corrected
    // twice in each pass and act stiffer than its neighbours.
    std::sort(bends.begin(), bends.end());
    bends.erase(std::unique(bends.begin(), bends.end()), bends.end());
    for (const uint64_t bend : bends)
    {
        const uint32_t p = uint32_t(bend >> 32), q = uint32_t(bend);
        fabric->m_Phases[kClothPhaseBending - 1].push_back(
            {uint16_t(p), uint16_t(q), (ParticlePosition(desc.points[q]) - ParticlePosition(desc.points[p])).length()});
    }

    // Tethers: the shortest path along the edges from each particle to a fixed one.
    fabric->m_Tethers.resize(desc.pointCount);
    // A particle that is its own anchor has no tether, and constrain skips it. This remains the
    // state of fixed particles, of those no fixed one can reach, and of all of them when geodesic
    // tethers are off.
    for (uint32_t i = 0; i < desc.pointCount; ++i)
        fabric->m_Tethers[i] = {i, 0.0f};
    if (useGeodesicTether)
    {
        // Neighbour lists packed into one array: the counts go one place up, so that the running
        // sum turns them into start offsets. Edges 0-1 and 1-2 count as 0, 1, 2, 1 and sum to 0,
        // 1, 3, 4, so particle 1 owns places 1 and 2.
        KitVector<uint32_t> firstNeighbour(desc.pointCount + 1, 0);
        for (const uint64_t key : edgeKeys)
        {
            ++firstNeighbour[uint32_t(key >> 32) + 1];
            ++firstNeighbour[uint32_t(key) + 1];
        }
        for (uint32_t i = 0; i < desc.pointCount; ++i)
            firstNeighbour[i + 1] += firstNeighbour[i];
        KitVector<uint32_t> neighbours(firstNeighbour.back());
        KitVector<uint32_t> filled(firstNeighbour.begin(), firstNeighbour.end() - 1);
        for (const uint64_t key : edgeKeys)
        {
            const uint32_t a = uint32_t(key >> 32), b = uint32_t(key);
            neighbours[filled[a]++] = b;
            neighbours[filled[b]++] = a;
        }
        // Dijkstra's search started from all fixed particles at once, so each particle ends with
        // its nearest fixed one along the edges. Infinity marks those not reached yet.
        KitVector<float> distance(desc.pointCount, std::numeric_limits<float>::infinity());
        using Entry = std::pair<float, uint32_t>;
        std::priority_queue<Entry, KitVector<Entry>, std::greater<Entry>> open;
        for (uint32_t i = 0; i < desc.pointCount; ++i)
            if (desc.points[i].invWeight == 0.0f)
            {
                distance[i] = 0.0f;
                open.push({0.0f, i});
            }
        while (!open.empty())
        {
            const auto [reached, particle] = open.top();
            open.pop();
            // The queue cannot lower an entry in place, so a shorter path is pushed as a second
            // entry. The outdated longer one surfaces later and is skipped here.
            if (reached > distance[particle])
                continue;
            for (uint32_t n = firstNeighbour[particle]; n < firstNeighbour[particle + 1]; ++n)
            {
                const uint32_t next = neighbours[n];
                const float through = reached + (ParticlePosition(desc.points[next]) - ParticlePosition(desc.points[particle])).length();
                if (through < distance[next])
                {
                    distance[next] = through;
                    // The anchor is handed on from the particle the path came through, so the
                    // whole chain points at the fixed particle where it started.
                    fabric->m_Tethers[next] = {fabric->m_Tethers[particle].anchor, through};
                    open.push({through, next});
                }
            }
        }
    }
    return fabric;
}

// The particle array must hold as many entries as the fabric has particles, and it is copied.
// Previous positions start equal to the current ones, so the cloth starts at rest.
Cloth::Cloth(Physics& physics, const Transform& pose, ClothFabric& fabric, const ClothParticle* particles)
    : m_Physics(physics), m_Fabric(&fabric), m_Particles(particles, particles + fabric.getNbParticles()),
      m_Previous(m_Particles), m_Pose(pose), m_TargetPose(pose)
{
    fabric.addReference();
}

Cloth::~Cloth()
{
    m_Fabric->release();
}

// The scene and the physics object let go of the cloth before it is destroyed, so neither keeps a
// pointer to freed memory. The destructor then releases the fabric.
void Cloth::release()
{
    if (m_Scene)
        m_Scene->removeActor(*this);
    m_Physics.forgetCloth(*this);
    m_Physics.getFoundation().destroy(this);
}

bool Cloth::refuseWhileLocked(const char* what) const
{
    if (m_Locked)
        KIT_REPORT(kErrorInvalidOperation, what);
    return m_Locked;
}

// The stiffness is the share of an edge's error removed over a whole step, from 0 to 1; step
// spreads it over the iterations. Phases count from 1, hence the index type - 1.
void Cloth::setStretchConfig(ClothFabricPhaseType type, const ClothStretchConfig& config)
{
    if (type < kClothPhaseVertical || type > kClothPhaseBending || !std::isfinite(config.stiffness) ||
        config.stiffness < 0.0f || config.stiffness > 1.0f)
    {
        KIT_REPORT(kErrorInvalidParameter, "Cloth::setStretchConfig: the phase or stiffness is not valid.");
        return;
    }
    m_Stretch[type - 1] = config;
}

// Only the gravity flag has an effect on a cloth; other flags are ignored without a report.
void Cloth::setActorFlag(ActorFlag flag, bool value)
{
    if (flag == kActorDisableGravity)
        m_DisableGravity = value;
}

// The setters below keep the old value for anything not finite or out of its range.
#define KIT_CLOTH_CHECKED_SET(member, value, valid, name)                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(valid))                                                                                                  \
        {                                                                                                              \
            KIT_REPORT(kErrorInvalidParameter, "Cloth::" name ": the value is not valid.");                           \
            return;                                                                                                    \
        }                                                                                                              \
        member = value;                                                                                                \
    } while (false)

// Each axis takes a share from 0 to 1, measured along the cloth's own axes. With damping 0.19 and
// iterations of 1/120 s, step keeps 0.81 to the power 0.5, or 0.9, of the velocity in each
// iteration.
void Cloth::setDampingCoefficient(const Vec3& damping)
{
    const auto unit = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; };
    KIT_CLOTH_CHECKED_SET(m_Damping, damping, unit(damping.x) && unit(damping.y) && unit(damping.z),
                          "setDampingCoefficient");
}

// Zero lets the particles ride along with the frame, and 1 leaves them at their world places when
// it moves. Values outside that range are accepted as long as they are finite.
void Cloth::setInertiaScale(float scale)
{
    KIT_CLOTH_CHECKED_SET(m_InertiaScale, scale, std::isfinite(scale), "setInertiaScale");
}

void Cloth::setFrictionCoefficient(float friction)
{
    KIT_CLOTH_CHECKED_SET(m_Friction, friction, std::isfinite(friction) && friction >= 0.0f && friction <= 1.0f,
                          "setFrictionCoefficient");
}

void Cloth::setCollisionMassScale(float scale)
{
    KIT_CLOTH_CHECKED_SET(m_CollisionMassScale, scale, std::isfinite(scale) && scale >= 0.0f, "setCollisionMassScale");
}

void Cloth::setSolverFrequency(float frequency)
{
    KIT_CLOTH_CHECKED_SET(m_SolverFrequency, frequency, IsPositiveFinite(frequency), "setSolverFrequency");
}

void Cloth::setSleepLinearVelocity(float velocity)
{
    KIT_CLOTH_CHECKED_SET(m_SleepVelocity, velocity, std::isfinite(velocity) && velocity >= 0.0f,
                          "setSleepLinearVelocity");
}

void Cloth::setExternalAcceleration(const Vec3& acceleration)
{
    KIT_CLOTH_CHECKED_SET(m_ExternalAcceleration, acceleration, acceleration.isFinite(), "setExternalAcceleration");
}
#undef KIT_CLOTH_CHECKED_SET

void Cloth::setClothFlag(ClothFlag flag, bool value)
{
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag));
}

void Cloth::wakeUp()
{
    m_Sleeping = false;
    m_SleepTime = 0.0f;
}

void Cloth::putToSleep()
{
    m_Sleeping = true;
}

// Takes effect in the next step, which treats the change as motion of the frame and applies the
// inertia scale to it.
void Cloth::setTargetPose(const Transform& pose)
{
    if (!pose.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "Cloth::setTargetPose: the pose is not valid.");
        return;
    }
    m_TargetPose = pose;
}

// Sets both poses, so the next step sees no frame motion: the cloth is carried along rigidly, with
// its local positions and velocities unchanged.
void Cloth::setGlobalPose(const Transform& pose)
{
    if (!pose.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "Cloth::setGlobalPose: the pose is not valid.");
        return;
    }
    m_Pose = m_TargetPose = pose;
}

// Making the previous positions equal to the current ones removes the velocity of each particle.
void Cloth::clearInterpolation()
{
    m_Previous = m_Particles;
}

// Hands out the cloth's own array, not a copy. A second call returns null while the lock is held,
// and setParticles refuses to write during that time.
ClothParticle* Cloth::lockParticleData()
{
    if (m_Locked)
        return nullptr;
    m_Locked = true;
    return m_Particles.data();
}

// The gap between the two arrays becomes the velocity of the next iteration. Without previous
// particles the current ones are used for both, which puts the cloth at rest.
void Cloth::setParticles(const ClothParticle* current, const ClothParticle* previous)
{
    if (refuseWhileLocked("Cloth::setParticles: the particle data are locked."))
        return;
    if (!current)
    {
        KIT_REPORT(kErrorInvalidParameter, "Cloth::setParticles: no particles.");
        return;
    }
    // Both arrays are checked in full before either is copied, so a refused call never leaves half
    // of the new state behind.
    for (const ClothParticle* array : {current, previous})
        for (uint32_t i = 0; array && i < getNbParticles(); ++i)
            if (!array[i].pos.isFinite() || !std::isfinite(array[i].invWeight) || array[i].invWeight < 0.0f)
            {
                KIT_REPORT(kErrorInvalidParameter, "Cloth::setParticles: a particle is not valid.");
                return;
            }
    std::copy_n(current, getNbParticles(), m_Particles.begin());
    std::copy_n(previous ? previous : current, getNbParticles(), m_Previous.begin());
}

namespace
{
// One sphere a particle, all finite with a radius not negative; else refused and left as it was.
bool SetClothParticleSpheres(KitVector<ClothSphere>& target, const ClothSphere* spheres, uint32_t count, const char* what)
{
    // Null removes the constraints and counts as a change, even if there were none.
    if (!spheres)
    {
        target.clear();
        return true;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (!spheres[i].pos.isFinite() || !std::isfinite(spheres[i].radius) || spheres[i].radius < 0.0f)
        {
            KIT_REPORT(kErrorInvalidParameter, what);
            return false;
        }
    // Must be worked out before the assignment overwrites the old spheres. The size test comes
    // first, so the comparison never reads more than count spheres.
    const bool changed = target.size() != count || !std::equal(target.begin(), target.end(), spheres, [](auto& a, auto& b) {
                             return a.pos == b.pos && a.radius == b.radius;
                         });
    target.assign(spheres, spheres + count);
    return changed;
}
} // namespace

void Cloth::setMotionConstraints(const ClothSphere* constraints)
{
    // New constraints move the fixed particles: the cloth wakes unless it was put to sleep.
    if (SetClothParticleSpheres(m_Motion, constraints, getNbParticles(),
                           "Cloth::setMotionConstraints: a constraint is not valid.") &&
        m_SleepTime > 0.0f)
        m_SleepTime = 0.0f;
}

// Returns false and writes nothing when no constraints are set. Otherwise the caller's array must
// have room for one sphere per particle.
bool Cloth::getMotionConstraints(ClothSphere* constraints) const
{
    if (m_Motion.empty() || !constraints)
        return false;
    std::copy(m_Motion.begin(), m_Motion.end(), constraints);
    return true;
}

void Cloth::setSeparationConstraints(const ClothSphere* constraints)
{
    SetClothParticleSpheres(m_Separation, constraints, getNbParticles(),
                       "Cloth::setSeparationConstraints: a constraint is not valid.");
}

bool Cloth::getSeparationConstraints(ClothSphere* constraints) const
{
    if (m_Separation.empty() || !constraints)
        return false;
    std::copy(m_Separation.begin(), m_Separation.end(), constraints);
    return true;
}

void Cloth::setCollisionSpheres(const ClothSphere* spheres, uint32_t count)
{
    if (count > kMaxClothCollisionSpheres || (count > 0 && !spheres))
    {
        KIT_REPORT(kErrorInvalidParameter, "Cloth::setCollisionSpheres: more than 32 spheres.");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (!spheres[i].pos.isFinite() || !std::isfinite(spheres[i].radius) || spheres[i].radius < 0.0f)
        {
            KIT_REPORT(kErrorInvalidParameter, "Cloth::setCollisionSpheres: a sphere is not valid.");
            return;
        }
    m_Spheres.assign(spheres, spheres + count);
    // Capsules name their end spheres by index, so one that refers past the new count has to go.
    // When four spheres become two, capsule (0, 1) stays and takes the new spheres, while (1, 3)
    // is dropped.
    KitVector<uint32_t> kept;
    for (size_t i = 0; i + 1 < m_Capsules.size(); i += 2)
        if (m_Capsules[i] < count && m_Capsules[i + 1] < count)
            kept.insert(kept.end(), {m_Capsules[i], m_Capsules[i + 1]});
    m_Capsules.swap(kept);
}

// Both spheres must have been set already. A capsule is stored as two neighbouring entries of
// m_Capsules, which is why its readers advance by two.
void Cloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    if (first >= m_Spheres.size() || second >= m_Spheres.size() || getNbCollisionCapsules() >= kMaxClothCollisionCapsules)
    {
        KIT_REPORT(kErrorInvalidParameter, "Cloth::addCollisionCapsule: a sphere index is out of range.");
        return;
    }
    m_Capsules.insert(m_Capsules.end(), {first, second});
}

// Each virtual particle is four indices: three particles and one entry of the weight table, which
// several may share. The checks here are what let collide use the indices without testing them
// again. A count of zero removes all virtual particles.
void Cloth::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights)
{
    if ((count > 0 && (!indices || !weights)) || count > kMaxClothParticles * 2)
    {
        KIT_REPORT(kErrorInvalidParameter, "Cloth::setVirtualParticles: the arrays are not valid.");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t* entry = indices + i * 4;
        if (entry[0] >= getNbParticles() || entry[1] >= getNbParticles() || entry[2] >= getNbParticles() ||
            entry[3] >= weightCount)
        {
            KIT_REPORT(kErrorInvalidParameter, "Cloth::setVirtualParticles: an index is out of range.");
            return;
        }
    }
    for (uint32_t i = 0; count > 0 && i < weightCount; ++i)
        if (!weights[i].isFinite())
        {
            KIT_REPORT(kErrorInvalidParameter, "Cloth::setVirtualParticles: a weight is not valid.");
            return;
        }
    m_VirtualIndices.assign(indices, indices + count * 4);
    if (count > 0)
        m_VirtualWeights.assign(weights, weights + weightCount);
    else
        m_VirtualWeights.clear();
}

// The inflation scales the box about its centre, so 1 gives the tight box: from 0 to 4 with
// inflation 1.5, the half size 2 becomes 3 and the range is -1 to 5. A cloth without particles
// gives a point at its pose.
Bounds3 Cloth::getWorldBounds(float inflation) const
{
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
    for (const ClothParticle& particle : m_Particles)
    {
        const btVector3 world = FrameToWorld(m_Pose, ParticlePosition(particle));
        low.setMin(world);
        high.setMax(world);
    }
    if (m_Particles.empty())
        low = high = ToBullet(m_Pose.p);
    const btVector3 centre = (low + high) * 0.5f, extents = (high - low) * (0.5f * inflation);
    return {FromBullet(centre - extents), FromBullet(centre + extents)};
}

// Advances the cloth by one time step, split into equal iterations. A sleeping cloth, or a time
// that is not positive and finite, moves only the frame, and the particles go with it.
void Cloth::step(float elapsedTime, const Vec3& gravity)
{
    if (m_Sleeping || !IsPositiveFinite(elapsedTime) || m_Particles.empty())
    {
        m_Pose = m_TargetPose;
        return;
    }
    // The frame moves to its target; by the inertia scale the particles keep their world places.
    const Transform from = m_Pose;
    // Both arrays are shifted in the loop below, since moving only the current positions would add
    // the shift to the velocity. At inertia scale 0.5 a particle ends halfway between riding along
    // and staying in place.
    m_Pose = m_TargetPose;
    if (m_InertiaScale != 0.0f && !(from == m_Pose))
        for (KitVector<ClothParticle>* array : {&m_Particles, &m_Previous})
            for (ClothParticle& particle : *array)
            {
                const btVector3 local = ParticlePosition(particle);
                const btVector3 kept = WorldToFrame(m_Pose, FrameToWorld(from, local));
                PlaceParticle(particle, local + (kept - local) * m_InertiaScale);
            }

    btVector3 acceleration = ToBullet(m_ExternalAcceleration);
    if (!m_DisableGravity)
        acceleration += ToBullet(gravity);
    // The particles live in the cloth's frame, so the world acceleration is turned into it, using
    // the pose already moved to the target.
    const Vec3 localAcceleration = FromBullet(quatRotate(FrameRotation(m_Pose.q).inverse(), acceleration));
    // A frequency of 120 and a step of 1/60 s give 2 iterations. The lower clamp keeps h from
    // dividing by zero on very short steps, and the upper one bounds the work on long ones.
    const double wanted = std::round(double(m_SolverFrequency) * double(elapsedTime));
    const uint32_t iterations = uint32_t(std::clamp(wanted, 1.0, double(kMaxClothIterationsPerStep)));
    const float h = elapsedTime / float(iterations);
    // The velocity kept per iteration: damping is the share lost each 1/60 s.
    const Vec3 kept{std::pow(1.0f - m_Damping.x, h * 60.0f), std::pow(1.0f - m_Damping.y, h * 60.0f),
                    std::pow(1.0f - m_Damping.z, h * 60.0f)};

    // Spreads each stiffness so that the result hardly depends on the iteration count: 0.75 over 2
    // iterations gives 0.5 each, which leaves 0.5 * 0.5 = 0.25 of the error, as one pass at 0.75
    // would.
    float stiffness[3];
    for (int phase = 0; phase < 3; ++phase)
        stiffness[phase] = 1.0f - std::pow(1.0f - m_Stretch[phase].stiffness, 1.0f / float(iterations));
    float fastest = 0.0f;
    // Copied after the frame has moved, so the shift from inertia does not count as motion in the
    // sleep test. No copy is made when a sleep velocity of zero turns sleeping off.
    KitVector<ClothParticle> start;
    if (m_SleepVelocity > 0.0f)
        start = m_Particles;
    for (uint32_t i = 0; i < iterations; ++i)
    {
        const btVector3 a = ToBullet(localAcceleration) * (h * h);
        for (size_t p = 0; p < m_Particles.size(); ++p)
        {
            ClothParticle& particle = m_Particles[p];
            if (particle.invWeight == 0.0f)
                continue;
            // Verlet integration: the last displacement stands for the velocity, and the
            // acceleration adds a * h * h. The previous position may be overwritten only after v
            // has been taken from it.
            const btVector3 x = ParticlePosition(particle), v = x - ParticlePosition(m_Previous[p]);
            m_Previous[p].pos = particle.pos;
            PlaceParticle(particle, x + btVector3(v.x() * kept.x, v.y() * kept.y, v.z() * kept.z) + a);
        }
        // The order sets the priority: later stages can undo earlier ones, so collision wins over
        // edge lengths, and the spheres below win over collision.
        constrain(stiffness);
        collide();
        // The skinned limits come last: no particle leaves its motion sphere.
        for (size_t p = 0; p < m_Separation.size(); ++p)
        {
            const btVector3 push =
                PushOutOfSphere(ParticlePosition(m_Particles[p]), ToBullet(m_Separation[p].pos), m_Separation[p].radius);
            PlaceParticle(m_Particles[p], ParticlePosition(m_Particles[p]) + push);
        }
        // Unlike the integration, this does not skip fixed particles, so their motion spheres can
        // move them. A particle at distance 4 from a sphere of radius 2 is brought halfway back to
        // the centre; radius 0 pins it there.
        for (size_t p = 0; p < m_Motion.size(); ++p)
        {
            const btVector3 centre = ToBullet(m_Motion[p].pos), offset = ParticlePosition(m_Particles[p]) - centre;
            const float distance = offset.length(), radius = m_Motion[p].radius;
            if (distance > radius)
                PlaceParticle(m_Particles[p], distance > 0.0f ? centre + offset * (radius / distance) : centre);
        }
    }
    if (m_SleepVelocity > 0.0f)
    {
        // Compares squared lengths and takes a single root afterwards. The fastest particle
        // decides, by its net displacement over the whole step.
        for (size_t p = 0; p < m_Particles.size(); ++p)
            fastest = std::max(fastest, (ParticlePosition(m_Particles[p]) - ParticlePosition(start[p])).length2());
        // One step at or above the limit restarts the count. With steps of 0.25 s, two slow ones
        // in a row reach the half second and put the cloth to sleep.
        m_SleepTime = std::sqrt(fastest) / elapsedTime < m_SleepVelocity ? m_SleepTime + elapsedTime : 0.0f;
        if (m_SleepTime >= kClothSleepAfterSeconds)
            m_Sleeping = true;
    }
}

// Makes one pass over the edges, phase by phase, and then over the tethers. Positions are changed
// at once, so each edge works on what earlier ones left, and the order affects the result.
void Cloth::constrain(const float (&phaseStiffness)[3])
{
    for (uint32_t type = kClothPhaseVertical; type <= kClothPhaseBending; ++type)
    {
        const float stiffness = phaseStiffness[type - 1];
        if (stiffness <= 0.0f)
            continue;
        for (const ClothFabric::Edge& edge : m_Fabric->phase(ClothFabricPhaseType(type)))
        {
            ClothParticle& a = m_Particles[edge.a];
            ClothParticle& b = m_Particles[edge.b];
            // A zero sum means both ends are fixed; skipping that case and near-zero lengths
            // avoids a division by zero.
            const float weights = a.invWeight + b.invWeight;
            const btVector3 d = ParticlePosition(b) - ParticlePosition(a);
            const float length = d.length();
            if (weights == 0.0f || length < 1e-9f)
                continue;
            // Splits the error by inverse weight, so a fixed end stays put and the lighter end
            // moves more. With weights 1 and 1, rest length 1, length 2 and stiffness 1, each end
            // moves 0.5. On a compressed edge the sign turns and pushes the ends apart.
            const btVector3 correction = d * (stiffness * (length - edge.restLength) / (length * weights));
            PlaceParticle(a, ParticlePosition(a) + correction * a.invWeight);
            PlaceParticle(b, ParticlePosition(b) - correction * b.invWeight);
        }
    }
    if (m_Tether.stiffness <= 0.0f)
        return;
    const KitVector<ClothFabric::Tether>& tethers = m_Fabric->tethers();
    for (size_t p = 0; p < m_Particles.size(); ++p)
    {
        const ClothFabric::Tether& tether = tethers[p];
        if (tether.anchor == p || m_Particles[p].invWeight == 0.0f)
            continue;
        // A tether only pulls inwards and never moves its anchor. With tether length 2 and stretch
        // limit 1.5 the limit is 3; at distance 4 and stiffness 0.5 the particle comes in by 0.5.
        // This stiffness is applied in full in each iteration.
        const btVector3 d = ParticlePosition(m_Particles[p]) - ParticlePosition(m_Particles[tether.anchor]);
        const float length = d.length(), limit = tether.length * m_Tether.stretchLimit;
        if (length > limit)
            PlaceParticle(m_Particles[p], ParticlePosition(m_Particles[p]) - d * (m_Tether.stiffness * (length - limit) / length));
    }
}

// Pushes the particles out of the spheres and capsules, then the virtual particles, which
// therefore start from positions already corrected.
void Cloth::collide()
{
    if (m_Spheres.empty())
        return;
    const bool swept = getClothFlag(kClothSweptContact);
    // The push a point at x (moving from previous) gets out of every sphere and capsule.
    const auto pushOut = [&](const btVector3& x, const btVector3& previous) {
        // Builds up over the shapes: each one tests the point where the earlier ones left it, so
        // the last shape has the final say where they overlap.
        btVector3 total(0, 0, 0);
        const auto against = [&](const btVector3& centre, float radius) {
            btVector3 position = x + total;
            if (swept)
            {
                // A particle that crossed the sphere within the iteration stops where it entered.
                const btVector3 path = position - previous;
                const float length2 = path.length2();
                if (length2 > 0.0f && (previous - centre).length2() > radius * radius)
                {
                    // Finds the point of the path closest to the centre. A path from (-3, 0.5) to
                    // (3, 0.5) past a circle of radius 1 at the origin gives (0, 0.5), and the
                    // push then takes it to (0, 1). If the closest point is the path's end, the
                    // ordinary push suffices.
                    const float along = std::clamp((centre - previous).dot(path) / length2, 0.0f, 1.0f);
                    const btVector3 nearest = previous + path * along;
                    if (along < 1.0f && (nearest - centre).length2() < radius * radius)
                        position = nearest;
                }
            }
            // Subtracting x turns the corrected position back into a displacement from the
            // starting point, which is what pushOut returns.
            total = position + PushOutOfSphere(position, centre, radius) - x;
        };
        for (const ClothSphere& sphere : m_Spheres)
            against(ToBullet(sphere.pos), sphere.radius);
        for (size_t c = 0; c + 1 < m_Capsules.size(); c += 2)
        {
            const ClothSphere& s0 = m_Spheres[m_Capsules[c]];
            const ClothSphere& s1 = m_Spheres[m_Capsules[c + 1]];
            const btVector3 a = ToBullet(s0.pos), axis = ToBullet(s1.pos) - a;
            const float length2 = axis.length2();
            // A capsule acts as the sphere at the axis point nearest to the particle, with a
            // radius blended between its ends: radii 1 and 3 at a quarter of the way give 1.5.
            // When both ends coincide, the first sphere is used.
            const float along = length2 > 0.0f ? std::clamp((x + total - a).dot(axis) / length2, 0.0f, 1.0f) : 0.0f;
            against(a + axis * along, s0.radius + (s1.radius - s0.radius) * along);
        }
        return total;
    };
    const auto applyFriction = [&](ClothParticle& particle, ClothParticle& previous, const btVector3& push) {
        const float length = push.length();
        if (length <= 0.0f || m_Friction <= 0.0f)
            return;
        // Takes out the part of the motion along the push, so only sliding is braked. The previous
        // position then moves towards the current one, which lowers the next velocity without
        // moving the particle: friction 0.25 turns a slide of 4 into 3.
        const btVector3 normal = push / length, moved = ParticlePosition(particle) - ParticlePosition(previous);
        const btVector3 tangent = moved - normal * moved.dot(normal);
        PlaceParticle(previous, ParticlePosition(previous) + tangent * m_Friction);
    };
    for (size_t p = 0; p < m_Particles.size(); ++p)
    {
        ClothParticle& particle = m_Particles[p];
        if (particle.invWeight == 0.0f)
            continue;
        const btVector3 push = pushOut(ParticlePosition(particle), ParticlePosition(m_Previous[p]));
        if (push.isZero())
            continue;
        PlaceParticle(particle, ParticlePosition(particle) + push);
        applyFriction(particle, m_Previous[p], push);
    }
    // A virtual particle inside a shape moves its three particles by their weights.
    for (size_t v = 0; v + 3 < m_VirtualIndices.size(); v += 4)
    {
        const uint32_t* entry = &m_VirtualIndices[v];
        const Vec3& w = m_VirtualWeights[entry[3]];
        const float weights[3] = {w.x, w.y, w.z};
        btVector3 point(0, 0, 0), previous(0, 0, 0);
        float norm = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            point += ParticlePosition(m_Particles[entry[k]]) * weights[k];
            previous += ParticlePosition(m_Previous[entry[k]]) * weights[k];
            // Only particles that can move count. If none can, the norm is zero and the entry is
            // skipped before anything divides by it.
            norm += m_Particles[entry[k]].invWeight > 0.0f ? weights[k] * weights[k] : 0.0f;
        }
        if (norm <= 0.0f)
            continue;
        const btVector3 push = pushOut(point, previous);
        if (push.isZero())
            continue;
        // Dividing by the norm moves the virtual point by exactly the push. Weights 0.5, 0.5 and 0
        // with movable particles give norm 0.5, so the first two move by the full push; if one of
        // them is fixed, the norm is 0.25 and the other moves twice as far.
        for (int k = 0; k < 3; ++k)
            if (m_Particles[entry[k]].invWeight > 0.0f)
                PlaceParticle(m_Particles[entry[k]], ParticlePosition(m_Particles[entry[k]]) + push * (weights[k] / norm));
    }
}
} // namespace physicskit
