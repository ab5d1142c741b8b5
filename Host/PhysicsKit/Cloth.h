#pragma once
// Cloth: a fabric cooked from a welded triangle mesh (vertical, horizontal and bending distance
// phases, geodesic tethers to the fixed particles) and a cloth actor that simulates its particles
// in its own pose's frame with a position-based solver. A cloth lives in a scene, which steps it on
// the thread that calls Scene::simulate (the engine's main thread).
#include <cstdint>

#include "Host/PhysicsKit/Geometry.h"
#include "Host/PhysicsKit/KitContainers.h"
#include "Host/PhysicsKit/KitMath.h"
#include "Host/PhysicsKit/RigidActor.h"

namespace physicskit
{
class Physics;
class Scene;

// A particle: its position and inverse weight (0 = fixed). 16 bytes, as the mesh description's stride.
struct ClothParticle
{
    Vec3 pos;
    float invWeight = 0.0f;
};

// A sphere in the cloth's frame: a collision sphere, or a particle's motion or separation constraint.
struct ClothSphere
{
    Vec3 pos;
    float radius = 0.0f;
};

enum ClothFabricPhaseType : uint32_t
{
    kClothPhaseVertical = 1,
    kClothPhaseHorizontal = 2,
    kClothPhaseBending = 3,
};

enum ClothFlag : uint32_t
{
    // Particles are swept against the collision shapes between two iterations.
    kClothSweptContact = 2,
};

// A phase's stiffness in [0, 1]: the share of its stretch a step takes out, however many
// iterations it runs.
struct ClothStretchConfig
{
    float stiffness = 1.0f;
};

struct ClothTetherConfig
{
    float stiffness = 1.0f;
    // A tether pulls once the particle is farther than this share of its rest length.
    float stretchLimit = 1.0f;
};

struct ClothMeshDesc
{
    const ClothParticle* points = nullptr;
    uint32_t pointCount = 0;
    // Three 16-bit particle indices a triangle.
    const uint16_t* triangles = nullptr;
    uint32_t triangleCount = 0;
};

constexpr uint32_t kMaxClothParticles = 65536;
// One step never runs more iterations than this, whatever its solver frequency and length.
constexpr uint32_t kMaxClothIterationsPerStep = 64;

class ClothFabric
{
public:
    struct Edge
    {
        uint16_t a, b;
        float restLength;
    };
    // A free particle's nearest fixed particle along the mesh and the path's length; a particle
    // without one (fixed, or not joined to a fixed one) anchors to itself.
    struct Tether
    {
        uint32_t anchor;
        float length;
    };

    uint32_t getNbParticles() const { return m_ParticleCount; }
    const KitVector<Edge>& phase(ClothFabricPhaseType type) const { return m_Phases[type - 1]; }
    const KitVector<Tether>& tethers() const { return m_Tethers; }
    // Released once the last cloth made from it and its maker have let it go.
    void release();
    void addReference() { ++m_References; }

    ClothFabric(uint32_t particleCount) : m_ParticleCount(particleCount) {}

private:
    friend ClothFabric* ClothFabricCreate(Physics&, const ClothMeshDesc&, const Vec3&, bool);
    uint32_t m_ParticleCount;
    uint32_t m_References = 1;
    KitVector<Edge> m_Phases[3];
    KitVector<Tether> m_Tethers;
};

// Null and one invalid-parameter report for no particles, more than kMaxClothParticles, a point
// that is not finite, an inverse weight that is negative or not finite, or a triangle index out of
// range. Edges closer to the gravity's direction than 60 degrees are vertical, the others
// horizontal (all horizontal without gravity); two triangles sharing an edge bend between their
// opposite corners.
ClothFabric* ClothFabricCreate(Physics& physics, const ClothMeshDesc& desc, const Vec3& gravity,
                               bool useGeodesicTether);

class Cloth
{
public:
    // Takes itself out of its scene and lets its fabric go.
    void release();
    ClothFabric* getFabric() const { return m_Fabric; }
    Scene* getScene() const { return m_Scene; }
    uint32_t getNbParticles() const { return uint32_t(m_Particles.size()); }
    void* userData = nullptr;

    void setStretchConfig(ClothFabricPhaseType type, const ClothStretchConfig& config);
    ClothStretchConfig getStretchConfig(ClothFabricPhaseType type) const { return m_Stretch[type - 1]; }
    void setTetherConfig(const ClothTetherConfig& config) { m_Tether = config; }
    ClothTetherConfig getTetherConfig() const { return m_Tether; }
    void setActorFlag(ActorFlag flag, bool value);
    bool disablesGravity() const { return m_DisableGravity; }
    // Per axis, the share of the velocity lost each 1/60 s.
    void setDampingCoefficient(const Vec3& damping);
    Vec3 getDampingCoefficient() const { return m_Damping; }
    // How much of the frame's own movement the particles feel (0: they move with it).
    void setInertiaScale(float scale);
    float getInertiaScale() const { return m_InertiaScale; }
    void setFrictionCoefficient(float friction);
    float getFrictionCoefficient() const { return m_Friction; }
    void setCollisionMassScale(float scale);
    float getCollisionMassScale() const { return m_CollisionMassScale; }
    void setClothFlag(ClothFlag flag, bool value);
    bool getClothFlag(ClothFlag flag) const { return (m_Flags & flag) != 0; }
    // Iterations a second: a step of length dt runs round(frequency x dt) of them, at least one.
    void setSolverFrequency(float frequency);
    float getSolverFrequency() const { return m_SolverFrequency; }
    void setSleepLinearVelocity(float velocity);
    float getSleepLinearVelocity() const { return m_SleepVelocity; }
    bool isSleeping() const { return m_Sleeping; }
    void wakeUp();
    void putToSleep();
    // World acceleration added to every free particle.
    void setExternalAcceleration(const Vec3& acceleration);
    Vec3 getExternalAcceleration() const { return m_ExternalAcceleration; }

    // The pose the next step moves the frame to (the particles feel it by the inertia scale).
    void setTargetPose(const Transform& pose);
    // Moves the frame at once; the particles move with it.
    void setGlobalPose(const Transform& pose);
    Transform getGlobalPose() const { return m_Pose; }
    // The previous positions become the current ones: no velocity.
    void clearInterpolation();

    // The particles while locked (null when already locked); unlock before the next step.
    ClothParticle* lockParticleData();
    const ClothParticle* getPreviousParticles() const { return m_Previous.data(); }
    void unlockParticleData() { m_Locked = false; }
    // Both arrays hold one particle each (previous may be null: the same as current).
    void setParticles(const ClothParticle* current, const ClothParticle* previous);

    // One sphere a particle, or null for none.
    void setMotionConstraints(const ClothSphere* constraints);
    uint32_t getNbMotionConstraints() const { return uint32_t(m_Motion.size()); }
    bool getMotionConstraints(ClothSphere* constraints) const;
    void setSeparationConstraints(const ClothSphere* constraints);
    uint32_t getNbSeparationConstraints() const { return uint32_t(m_Separation.size()); }
    bool getSeparationConstraints(ClothSphere* constraints) const;

    // Replaces the spheres; capsules between spheres that go are dropped. Refused above 32.
    void setCollisionSpheres(const ClothSphere* spheres, uint32_t count);
    uint32_t getNbCollisionSpheres() const { return uint32_t(m_Spheres.size()); }
    const ClothSphere* getCollisionSpheres() const { return m_Spheres.data(); }
    // A tapered capsule between two spheres; refused for an index out of range or past 32 capsules.
    void addCollisionCapsule(uint32_t first, uint32_t second);
    uint32_t getNbCollisionCapsules() const { return uint32_t(m_Capsules.size() / 2); }
    const uint32_t* getCollisionCapsules() const { return m_Capsules.data(); }

    // Four indices a virtual particle (three particles and a weight set), each weight set three
    // weights; refused (left as it was) for an index or weight set out of range.
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights);
    uint32_t getNbVirtualParticles() const { return uint32_t(m_VirtualIndices.size() / 4); }

    // The particles' world box, its extents grown by the inflation.
    Bounds3 getWorldBounds(float inflation = 1.01f) const;

    // One step of the scene: gravity is the scene's, in world axes.
    void step(float elapsedTime, const Vec3& gravity);

    Cloth(Physics& physics, const Transform& pose, ClothFabric& fabric, const ClothParticle* particles);
    ~Cloth();

    uint32_t m_SceneSlot = 0;
    uint32_t m_PhysicsSlot = 0;
    Scene* m_Scene = nullptr;

private:
    void collide();
    // Each phase at its stiffness for one of the step's iterations.
    void constrain(const float (&stiffness)[3]);
    bool refuseWhileLocked(const char* what) const;

    Physics& m_Physics;
    ClothFabric* m_Fabric;
    KitVector<ClothParticle> m_Particles;
    KitVector<ClothParticle> m_Previous;
    KitVector<ClothSphere> m_Motion;
    KitVector<ClothSphere> m_Separation;
    KitVector<ClothSphere> m_Spheres;
    KitVector<uint32_t> m_Capsules;
    KitVector<uint32_t> m_VirtualIndices;
    KitVector<Vec3> m_VirtualWeights;
    Transform m_Pose;
    Transform m_TargetPose;
    // Bending is off until asked for.
    ClothStretchConfig m_Stretch[3] = {{1.0f}, {1.0f}, {0.0f}};
    ClothTetherConfig m_Tether;
    Vec3 m_Damping;
    Vec3 m_ExternalAcceleration;
    float m_InertiaScale = 1.0f;
    float m_Friction = 0.0f;
    float m_CollisionMassScale = 0.0f;
    float m_SolverFrequency = 60.0f;
    float m_SleepVelocity = 0.0f;
    float m_SleepTime = 0.0f;
    uint32_t m_Flags = 0;
    bool m_DisableGravity = false;
    bool m_Sleeping = false;
    bool m_Locked = false;
};
} // namespace physicskit
