/*
 * Keeps a material's friction, bounciness and combine modes as plain fields and copies them to a
 * physics kit material. Waking up creates the kit material if needed, and both waking and the
 * setters end in ValuesChanged, which pushes all values at once. The fields keep what was stored
 * or set; limits are applied only on the way to the kit. Clean-up releases the kit material.
 */
#include "Runtime/Physics/PhysicMaterial.h"

#include <algorithm>
#include <type_traits>

#include "Host/PhysicsKit/Material.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
constexpr uint32_t kValueMetaFlags = 2048;

float KitRestitution(float bounciness)
{
    return std::clamp(bounciness, 0.0f, 1.0f);
}

// The kit refuses negative friction, which a stored file may hold: it gets none instead.
float KitFriction(float friction)
{
    return std::max(friction, 0.0f);
}

void InitializePhysicMaterialClass()
{
    GetRenameRegistry().RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness");
}
} // namespace

// Waking again after a reload keeps the existing kit material and only refreshes its values, so
// pointers to it stay good. Without a physics kit, or when creation fails, the object still holds
// its values and the push below skips its own kit material.
void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    physicskit::Physics* physics = GetKitPhysics();
    if (!m_KitMaterial && physics)
    {
        m_KitMaterial = physics->createMaterial(KitFriction(m_StaticFriction), KitFriction(m_DynamicFriction),
                                                KitRestitution(m_Bounciness));
        if (!m_KitMaterial)
            LogMessage("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are "
                       "allowed.",
                       0, __FILE__, __LINE__, kLogModeError, GetInstanceID(), 0, 0);
    }
    ValuesChanged();
}

// The default material has two targets: its own kit material and the kit's default one. For others
// the second push is skipped, or they would overwrite the default values.
void PhysicMaterial::ValuesChanged()
{
    ApplyToKitMaterial(nullptr);
    const PhysicsManager* manager = GetPhysicsManager();
    if (manager && manager->GetCachedDefaultMaterial() == this)
        ApplyToDefaultKitMaterial();
}

// Changes only the fields; the kit material keeps its old values until the next ValuesChanged.
void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
}

void PhysicMaterial::Cleanup()
{
    ReleaseKitMaterial();
    Super::Cleanup();
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    m_DynamicFriction = value;
    ValuesChanged();
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = value;
    ValuesChanged();
}

void PhysicMaterial::SetBounciness(float value)
{
    m_Bounciness = value;
    ValuesChanged();
}

void PhysicMaterial::SetFrictionCombine(int32_t mode)
{
    m_FrictionCombine = mode;
    ValuesChanged();
}

void PhysicMaterial::SetBounceCombine(int32_t mode)
{
    m_BounceCombine = mode;
    ValuesChanged();
}

void PhysicMaterial::ApplyToKitMaterial(physicskit::Material* target) const
{
    physicskit::Material* material = target ? target : m_KitMaterial;
    if (!material)
        return;
    material->setDynamicFriction(KitFriction(m_DynamicFriction));
    material->setStaticFriction(KitFriction(m_StaticFriction));
    material->setRestitution(KitRestitution(m_Bounciness));
    material->setFrictionCombineMode(physicskit::CombineMode(m_FrictionCombine));
    material->setRestitutionCombineMode(physicskit::CombineMode(m_BounceCombine));
}

void PhysicMaterial::ApplyToDefaultKitMaterial() const
{
    if (physicskit::Material* material = GetDefaultKitMaterial())
        ApplyToKitMaterial(material);
}

// Clearing the pointer makes a second call do nothing and lets a later AwakeFromLoad create a new
// kit material.
void PhysicMaterial::ReleaseKitMaterial()
{
    if (!m_KitMaterial)
        return;
    m_KitMaterial->release();
    m_KitMaterial = nullptr;
}

template <class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The five fields are plain numbers without object references, so a remap pass has nothing to
    // visit here.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_DynamicFriction, "dynamicFriction", kValueMetaFlags);
        transfer.Transfer(m_StaticFriction, "staticFriction", kValueMetaFlags);
        transfer.Transfer(m_Bounciness, "bounciness", kValueMetaFlags);
        transfer.Transfer(m_FrictionCombine, "frictionCombine");
        transfer.Transfer(m_BounceCombine, "bounceCombine");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(PhysicMaterial)

void RegisterPhysicMaterialClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<PhysicMaterial>(registry, &InitializePhysicMaterialClass);
}
