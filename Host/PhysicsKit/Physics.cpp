/*
 * Makes the kit's objects on the foundation, keeps them in lists by kind and takes them down in
 * dependency order. A create method checks its input, asks the foundation for the object and lists
 * it only if that worked, so a failure returns null and leaves the lists alone. An object released
 * on its own calls back into a forget method or destroyMaterial, and Physics::release relies on
 * such calls to empty its lists. Materials sit in a table by index, with null marking a free
 * place.
 */
#include "Host/PhysicsKit/Physics.h"

#include <algorithm>
#include <cmath>

#include "Host/PhysicsKit/Cloth.h"
#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/Material.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
template <class T>
void Forget(KitVector<T*>& list, T& item)
{
    list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}
} // namespace

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale, bool)
{
    if (version != kKitVersion)
    {
        foundation.error(kErrorInvalidParameter, __FILE__, __LINE__, "CreatePhysics: wrong version.");
        return nullptr;
    }
    if (!IsPositiveFinite(scale.length) || !IsPositiveFinite(scale.mass) || !IsPositiveFinite(scale.speed))
    {
        foundation.error(kErrorInvalidParameter, __FILE__, __LINE__, "CreatePhysics: invalid tolerances scale.");
        return nullptr;
    }
    return foundation.create<Physics>("Physics", foundation, scale);
}

Physics::Physics(Foundation& foundation, const TolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale)
{
    m_Foundation.addPhysicsReference(1);
}

Physics::~Physics()
{
    m_Foundation.addPhysicsReference(-1);
}

void Physics::release()
{
    // Checked before anything is released, so a refusal leaves the physics object whole.
    if (std::any_of(m_Scenes.begin(), m_Scenes.end(), [](const Scene* scene) { return scene->isSimulating(); }))
    {
        KIT_REPORT(kErrorInvalidOperation, "Physics::release: a scene is simulating; fetch its results first.");
        return;
    }
    // Each of these loops ends because release takes the item out of its list. Joints go first, so
    // that none is left to refer to an actor when the actors go.
    while (!m_Joints.empty())
        m_Joints.back()->release();
    while (!m_Scenes.empty())
        m_Scenes.back()->release();
    while (!m_Actors.empty())
        m_Actors.back()->release();
    while (!m_Cloths.empty())
        m_Cloths.back()->release();
    while (!m_Meshes.empty())
        m_Meshes.back()->release();
    // The actors have taken their shapes with them, so these materials have no users left and are
    // destroyed whatever their state.
    for (Material* material : m_Materials)
        if (material)
            m_Foundation.destroy(material);
    m_Materials.clear();
    m_MaterialCount = 0;
    m_Foundation.destroy(this);
}

Scene* Physics::createScene(const SceneDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createScene: the scene description is not valid.");
        return nullptr;
    }
    Scene* scene = m_Foundation.create<Scene>("Scene", *this, desc);
    if (scene)
        m_Scenes.push_back(scene);
    return scene;
}

bool Physics::acceptsPose(const Transform& pose)
{
    // A rotation passes when its squared length is within 0.001 of 1: a lone w of 1.0004 passes,
    // while 1.001 gives about 1.002 and is refused.
    if (!pose.isValid())
        KIT_REPORT(kErrorInvalidParameter, "Physics::createRigidActor: the pose is not valid.");
    return pose.isValid();
}

RigidStatic* Physics::createRigidStatic(const Transform& pose)
{
    if (!acceptsPose(pose))
        return nullptr;
    RigidStatic* actor = m_Foundation.create<RigidStatic>("RigidStatic", *this, pose);
    if (actor)
        AddToSlotList<RigidActor, &RigidActor::m_PhysicsSlot>(m_Actors, *actor);
    return actor;
}

RigidDynamic* Physics::createRigidDynamic(const Transform& pose)
{
    if (!acceptsPose(pose))
        return nullptr;
    RigidDynamic* actor = m_Foundation.create<RigidDynamic>("RigidDynamic", *this, pose);
    if (actor)
        AddToSlotList<RigidActor, &RigidActor::m_PhysicsSlot>(m_Actors, *actor);
    return actor;
}

Cloth* Physics::createCloth(const Transform& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags)
{
    if (!acceptsPose(pose))
        return nullptr;
    // A null array stops the loop before its first read, and the first bad particle ends it. The
    // array must hold as many particles as the fabric; an inverse weight of 0 is accepted.
    bool valid = particles != nullptr;
    for (uint32_t i = 0; valid && i < fabric.getNbParticles(); ++i)
        valid = particles[i].pos.isFinite() && std::isfinite(particles[i].invWeight) && particles[i].invWeight >= 0.0f;
    if (!valid)
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createCloth: a particle is not valid.");
        return nullptr;
    }
    Cloth* cloth = m_Foundation.create<Cloth>("Cloth", *this, pose, fabric, particles);
    if (!cloth)
        return nullptr;
    AddToSlotList<Cloth, &Cloth::m_PhysicsSlot>(m_Cloths, *cloth);
    cloth->setClothFlag(kClothSweptContact, (flags & kClothSweptContact) != 0);
    return cloth;
}

void Physics::forgetCloth(Cloth& cloth)
{
    RemoveFromSlotList<Cloth, &Cloth::m_PhysicsSlot>(m_Cloths, cloth);
}

Material* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    const bool valid = std::isfinite(staticFriction) && staticFriction >= 0.0f && std::isfinite(dynamicFriction) &&
                       dynamicFriction >= 0.0f && std::isfinite(restitution) && restitution >= 0.0f &&
                       restitution <= 1.0f;
    if (!valid)
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createMaterial: invalid friction or restitution.");
        return nullptr;
    }
    if (m_MaterialCount >= kMaxMaterialCount)
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createMaterial: 65535 materials exist already.");
        return nullptr;
    }
    // The lowest free index is used again: after 0, 1 and 2 were made and 1 destroyed, the next
    // material gets 1; with no gap it gets 3, at the end. The limit above keeps the index within
    // 16 bits.
    const auto freeSlot = std::find(m_Materials.begin(), m_Materials.end(), nullptr);
    const uint32_t index = uint32_t(freeSlot - m_Materials.begin());
    Material* material =
        m_Foundation.create<Material>("Material", *this, uint16_t(index), staticFriction, dynamicFriction, restitution);
    if (!material)
        return nullptr;
    if (freeSlot == m_Materials.end())
        m_Materials.push_back(material);
    else
        *freeSlot = material;
    ++m_MaterialCount;
    return material;
}

// Both start and size count materials that are not released, not places in the table. With the
// places A, null, B, C released and D, start 1 and size 2 write B and D. getNbMaterials still
// counts C, which lives on for its shapes.
uint32_t Physics::getMaterials(Material** buffer, uint32_t size, uint32_t start) const
{
    uint32_t written = 0, seen = 0;
    for (Material* material : m_Materials)
    {
        if (!material || material->isReleased())
            continue;
        if (seen++ < start)
            continue;
        if (written == size)
            break;
        buffer[written++] = material;
    }
    return written;
}

void Physics::destroyMaterial(Material& material)
{
    // The place is emptied, not erased, so the other materials keep their indices.
    m_Materials[material.getIndex()] = nullptr;
    --m_MaterialCount;
    m_Foundation.destroy(&material);
}

void Physics::forgetScene(Scene& scene)
{
    Forget(m_Scenes, scene);
}

void Physics::keepJoint(Joint& joint)
{
    AddToSlotList<Joint, &Joint::m_PhysicsSlot>(m_Joints, joint);
}

void Physics::forgetJoint(Joint& joint)
{
    RemoveFromSlotList<Joint, &Joint::m_PhysicsSlot>(m_Joints, joint);
}

void Physics::forgetActor(RigidActor& actor)
{
    // Joints are told while the actor still exists. Joint::forgetActor must not add or remove
    // joints, as this loop walks their list.
    for (Joint* joint : m_Joints)
        joint->forgetActor(actor);
    RemoveFromSlotList<RigidActor, &RigidActor::m_PhysicsSlot>(m_Actors, actor);
}
} // namespace physicskit
