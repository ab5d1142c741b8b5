#pragma once
// The physics object: the factory of scenes, actors and materials, made once on the foundation.
// It keeps what it made and releases what is left when it is released itself.
#include <cstdint>

#include "Host/PhysicsKit/KitContainers.h"
#include "Host/PhysicsKit/KitMath.h"

namespace physicskit
{
class Cloth;
class ClothFabric;
struct ClothParticle;
class CookedMesh;
class ConvexMesh;
class HeightField;
struct HeightFieldDesc;
class InputStream;
class Joint;
class Material;
class RigidActor;
class TriangleMesh;
class RigidDynamic;
class RigidStatic;
class Scene;
struct SceneDesc;

// The units the kit's own tolerances are scaled by.
struct TolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

constexpr uint32_t kMaxMaterialCount = 65535;

class Physics
{
public:
    Foundation& getFoundation() { return m_Foundation; }
    const TolerancesScale& getTolerancesScale() const { return m_Scale; }

    // Null and a report for an invalid description (no dispatcher, non-finite values) or without memory.
    Scene* createScene(const SceneDesc& desc);
    // Null and an invalid-parameter report for a pose that is not valid.
    RigidStatic* createRigidStatic(const Transform& pose);
    RigidDynamic* createRigidDynamic(const Transform& pose);
    // Null and an invalid-parameter report when the values are refused or 65535 materials exist.
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const { return m_MaterialCount; }
    // Up to size materials in index order from the start-th on; how many were written.
    uint32_t getMaterials(Material** buffer, uint32_t size, uint32_t start = 0) const;
    uint32_t getNbScenes() const { return uint32_t(m_Scenes.size()); }
    // From cooked bytes; null and one report when they are not the kit's, are cut short or hold a
    // count or index out of range.
    TriangleMesh* createTriangleMesh(InputStream& stream);
    ConvexMesh* createConvexMesh(InputStream& stream);
    // Null and one report for fewer than 2 rows or columns, more than kMaxHeightFieldSamples
    // samples, another format, no samples or a stride shorter than a sample.
    HeightField* createHeightField(const HeightFieldDesc& desc);
    // A cloth of the fabric's particles (one each) at the pose; null and a report for a pose that
    // is not valid or a particle that is not finite.
    Cloth* createCloth(const Transform& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags = 0);
    uint32_t getNbCloths() const { return uint32_t(m_Cloths.size()); }
    uint32_t getNbCookedMeshes() const { return uint32_t(m_Meshes.size()); }
    uint32_t getNbJoints() const { return uint32_t(m_Joints.size()); }
    // Releases what is left of its scenes, actors and materials, then itself; refused while a scene
    // simulates.
    void release();

    Physics(Foundation& foundation, const TolerancesScale& scale);
    ~Physics();

    // Bookkeeping of the objects themselves.
    void forgetScene(Scene& scene);
    void forgetActor(RigidActor& actor);
    void destroyMaterial(Material& material);
    void forgetMesh(CookedMesh& mesh);
    void forgetCloth(Cloth& cloth);
    void keepJoint(Joint& joint);
    void forgetJoint(Joint& joint);
    const KitVector<Joint*>& joints() const { return m_Joints; }
    // Joins a made mesh to the kept ones; null stays null.
    template <class Mesh>
    Mesh* keepMesh(Mesh* mesh)
    {
        if (mesh)
            m_Meshes.push_back(mesh);
        return mesh;
    }
    uint64_t nextShapeSerial() { return m_NextShapeSerial++; }
    // Counts the changes of every material's values: scenes refresh their actors' copies on it.
    void materialChanged() { ++m_MaterialRevision; }
    uint64_t getMaterialRevision() const { return m_MaterialRevision; }

private:
    bool acceptsPose(const Transform& pose);

    Foundation& m_Foundation;
    TolerancesScale m_Scale;
    KitVector<Scene*> m_Scenes;
    KitVector<RigidActor*> m_Actors;
    KitVector<CookedMesh*> m_Meshes;
    KitVector<Joint*> m_Joints;
    KitVector<Cloth*> m_Cloths;
    // Indexed by material index; null where free.
    KitVector<Material*> m_Materials;
    uint32_t m_MaterialCount = 0;
    uint64_t m_NextShapeSerial = 0;
    uint64_t m_MaterialRevision = 0;
};

// Null and a report for another version, a scale that is not positive and finite, or a physics
// object that exists already on the foundation.
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale,
                       bool trackOutstandingAllocations = false);
} // namespace physicskit
