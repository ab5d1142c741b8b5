#pragma once
// PhysicMaterial (class 134): friction and bounciness of the colliders that reference it. Each one
// owns one kit material, made when it wakes up and released at clean-up; the physics manager's
// default material is a physic material too, whose values the kit's material 0 takes. Main thread.
#include <cstdint>

#include "Runtime/Core/Objects/NamedObject.h"

class ClassRegistry;
namespace physicskit
{
class Material;
}

class PhysicMaterial : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    PhysicMaterial(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Makes the kit material when there is none ("Could not create Material. ..." when the kit
    // refuses), gives it the values, and the kit's material 0 too when this is the default material.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Cleanup() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    // Stored as given; the kit gets it clamped to [0, 1].
    float GetBounciness() const { return m_Bounciness; }
    int32_t GetFrictionCombine() const { return m_FrictionCombine; }
    int32_t GetBounceCombine() const { return m_BounceCombine; }
    // Each stores the value, then gives the kit material (and material 0 when default) the values.
    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetBounciness(float value);
    void SetFrictionCombine(int32_t mode);
    void SetBounceCombine(int32_t mode);

    // The values onto the given kit material, else onto the own one; nothing without either.
    void ApplyToKitMaterial(physicskit::Material* target = nullptr) const;
    void ApplyToDefaultKitMaterial() const;
    void ReleaseKitMaterial();
    physicskit::Material* GetKitMaterial() const { return m_KitMaterial; }

protected:
    ~PhysicMaterial() override = default;

private:
    void ValuesChanged();

    int32_t m_FrictionCombine = 0;
    int32_t m_BounceCombine = 0;
    float m_DynamicFriction = 0.6f;
    float m_StaticFriction = 0.6f;
    float m_Bounciness = 0.0f;
    physicskit::Material* m_KitMaterial = nullptr;
};

// Registers the class and, when classes initialise, the field rename "bouncyness" -> "bounciness".
void RegisterPhysicMaterialClass(ClassRegistry& registry);
