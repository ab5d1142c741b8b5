#pragma once
// The base of every 3D collider (class 56, abstract, a component): it owns one kit shape at a time,
// on the actor of the nearest active Rigidbody of its game object or an ancestor, else on a static
// actor made for it alone, with the collider's physic material, trigger flag, layer and
// contact-report bits in the shape's filter words. The concrete colliders supply the geometry
// (Create, ScaleChanged) and their pose; the base keeps the shape in step with enabling,
// activation, layers and transform changes. Main thread; the kit's filter reads the filter words
// and the ignore list while it simulates.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Host/PhysicsKit/Geometry.h"
#include "Host/PhysicsKit/KitMath.h"
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;
class PhysicMaterial;
class Rigidbody;
class Transform;
namespace physicskit
{
class Material;
class RigidActor;
class Shape;
} // namespace physicskit

// Bits of a game object's supported-message mask that the contact reports follow (its script
// behaviours set them when they handle "OnCollisionStay", "OnCollisionEnter" or "OnCollisionExit").
constexpr uint32_t kMaskHandlesCollisionStay = 1u << 0;
constexpr uint32_t kMaskHandlesCollisionEnterExit = 1u << 1;
// A component handles "OnTriggerStay": its trigger pairs join the set sent the stay message.
constexpr uint32_t kMaskHandlesTriggerStay = 1u << 9;
// The layer's part of filter word 0.
constexpr uint32_t kFilterLayerMask = 0xFF;
// Contact-report bits of simulation word 0, from the supported-message masks.
constexpr uint32_t kReportContactsWithStay = 0x21C00;
constexpr uint32_t kReportContacts = 0x21400;
// Body bits of simulation word 2.
enum ShapeBodyBits : uint32_t
{
    kShapeOnStaticActor = 1,
    kShapeOnDynamicActor = 2,
    kShapeContinuous = 4,
    kShapeContinuousDynamic = 4 | 8,
    kShapeCollisionsDisabled = 0x10,
};
// The stored dimensions' meta flag, and the node flag that shows a vector as one field.
constexpr uint32_t kColliderDimensionMetaFlags = 0x800;
constexpr uint32_t kVectorFieldNodeFlag = 0x200000;
// The enabled flag's meta flags.
constexpr uint32_t kColliderEnabledMetaFlags = 0x101;
// The collider's own request in a TransformChanged mask (a centre or a dimension changed).
constexpr uint32_t kColliderChangedItself = 0x80000000u;

// A stored dimension that is not finite counts as 0, so the raises give the kit its least size.
inline float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Where a ray meets a collider: world point, the surface's world normal, the distance along the ray.
struct RayContact
{
    Vector3f point;
    Vector3f normal;
    float distance = 0.0f;
};

// A shape's world box: its actor's pose composed with its local pose, around its geometry.
AABB ShapeWorldBounds(const physicskit::Shape& shape);

class Collider : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Collider, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Collider(MemoryLabel label, ObjectCreationMode mode);

    // Enters Collider (and Component first, when missing) into the registry.
    static void RegisterClass(ClassRegistry& registry);
    // The handlers of "OnLayersChanged", "ForceRecreateCollider" and "OnTransformChanged".
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(DeactivateOperation operation) override;

    bool GetEnabled() const { return m_Enabled; }
    // Nothing when unchanged; otherwise the shape goes and, when enabling, comes back.
    void SetEnabled(bool enabled);
    // Enabled, on a game object that is active in the hierarchy.
    bool IsEnabledAndActive() const;

    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // A class that rejects materials logs an error and stores the material anyway.
    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    // The kit material of the physic material, or null.
    physicskit::Material* GetPhysicsMaterial() const;

    // Without a shape: the transform's position with no extent; else the shape's world box.
    virtual AABB GetWorldBounds() const;

    // The kit shape's first meet of a ray (unit direction) within the distance (infinity counts as
    // the largest float); none without a shape, and none at distance 0 (a ray from inside or from
    // the surface).
    bool Raycast(const Ray& ray, float maxDistance, RayContact& contact) const;

    // The shape goes (a mesh collider's private mesh with it).
    virtual void DestroyShape();
    // With a shape: destroyed and built again.
    void RecreateShape();
    // Enabled on an active game object: built on a body other than the one given, or static.
    void RecreateIgnoring(Rigidbody* ignore);
    // The body whose actor carries the shape; null without a shape or on a static actor.
    Rigidbody* GetRigidbody() const;
    // The body of the game object when it is active, else of the nearest ancestor with an active
    // one, skipping the one to ignore; null when there is none.
    Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignore) const;
    // The shape's pose relative to the body's transform; false, with an error naming the
    // hierarchy path, when it is not finite.
    bool CalculateLocalPose(const Transform& bodyTransform, Matrix4x4f& out) const;
    // The carrying body's mass and inertia again from its shapes.
    void UpdateRigidbodyMass();
    // Without a shape, enabled on an active game object: built.
    virtual void CreateShapeIfNeeded();

    // The live shape, or null.
    physicskit::Shape* GetShape() const { return m_Shape; }
    float GetContactOffset() const { return m_ContactOffset; }

    // Sets or clears the collisions-disabled bit of simulation word 2.
    void SetCollisionsDisabled(bool disabled);
    // Layer into word 0 of both filters, the address halves into words 1 and 3.
    virtual void OnLayersChanged();
    // Both colliders' lists gain (or lose) the other, so the lists stay symmetric.
    void IgnoreCollisionWith(Collider& other, bool ignore);
    bool IgnoresCollisionWith(const Collider& other) const;
    const std::vector<Collider*>& GetIgnoredColliders() const { return m_IgnoredColliders; }

    // With a shape: a parent change that changes the carrying body rebuilds the shape; a scale
    // change rewrites the geometry; a static actor takes the new pose, a body's shape its local
    // pose (and the body its mass when the collider changed itself or sits below the body).
    virtual void TransformChanged(uint32_t mask);

protected:
    ~Collider() override;

    // Builds the geometry for the current scale and hands it to FinalizeCreate.
    virtual void Create(Rigidbody* ignore) = 0;
    // Rewrites the shape's geometry for the current lossy scale.
    virtual void ScaleChanged() = 0;
    // The shape's world pose without scale; subclasses add their centre and axis.
    virtual Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const;
    // The static actor's pose from the shape's world matrix, waking it.
    virtual void UpdateStaticPose();

    // A shape another kit object made and owns (a character controller's), or null to forget it.
    void AdoptShape(physicskit::Shape* shape);
    // Puts a new shape of the geometry on the attached body's actor, or on a static actor of its
    // own in the main scene.
    void FinalizeCreate(const physicskit::Geometry& geometry, Rigidbody* ignore);
    // The world pose at a local point, the transform's rotation.
    Matrix4x4f GetShapeWorldMatrixAt(const Transform& transform, const Vector3f& localPoint) const;
    // The transform of the game object; null while detached.
    Transform* GetTransformPtr() const;
    // For a class that stores the enabled flag after its own fields.
    bool& EnabledField() { return m_Enabled; }

private:
    void SetupShape(const physicskit::Geometry& geometry, physicskit::RigidActor& actor, int32_t collisionMode,
                    bool collisionsDisabled);
    // The physic material's kit material, else the kit's default material.
    physicskit::Material* ChooseKitMaterial() const;
    // The shape's flags with the trigger flag applied.
    uint32_t FlagsForTrigger(uint32_t flags) const;
    void WriteFilterAddress(physicskit::Shape& shape) const;

    PPtr<PhysicMaterial> m_Material;
    physicskit::Shape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    // Sorted by address: the kit's filter looks pairs up while it simulates.
    std::vector<Collider*> m_IgnoredColliders;
    float m_ContactOffset = 0.0f;
};
