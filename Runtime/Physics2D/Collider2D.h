#pragma once
// Collider2D (class 53, abstract, a behaviour): the base of the 2D shape components. It owns the
// fixtures its shape class builds on the body of the nearest active Rigidbody2D (its own game
// object's or an ancestor's) or on the ground body, with the shapes already in that body's space;
// any change of the geometry or of the carrying body destroys the fixtures and builds them again.
// Main thread.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"

class b2Body;
class b2Fixture;
class ClassRegistry;
class Effector2D;
class PhysicsMaterial2D;
class Rigidbody2D;
namespace Box2DLayer
{
struct FixtureDefinition;
}

// Where a collider's fixtures go: the body and the map from the collider's local space into the
// body's space.
struct ColliderBody2D
{
    b2Body* body = nullptr;
    Matrix4x4f matrix;
};

class Collider2D : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Collider2D, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Collider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The handlers of "OnTransformChanged", "OnLayersChanged", and of "OnDidAddComponent" and
    // "OnDidRemoveComponent", which keep the cached effector.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Density within 0..1000000 (a NaN 1); an offset with a non-finite component becomes (0, 0).
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    // Both bodies of every contact of the current body wake; the fixtures go and, when enabled
    // and active, are built again (on the nearest rigidbody other than the one ignored).
    void Recreate(bool recreating, const Rigidbody2D* ignore);
    // Both bodies of every contact of the current body wake, except contacts an effector marked
    // disabled.
    void WakeContactingBodies();
    void DestroyFixtures(bool recreating);
    void Refilter();
    // The Rigidbody2D of the body carrying the fixtures unless it is static; else, with search,
    // the one of the game object or the nearest ancestor; else null.
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    // The body of the first fixture; null without fixtures.
    b2Body* GetAttachedBody() const;
    // Any fixture contains the world point; false without fixtures or on an inactive game object.
    bool OverlapPoint(const Vector2f& point) const;
    // The material's values, else the settings' default material's, else 0.4 and 0.
    void GetFrictionAndBounciness(float& friction, float& bounciness) const;
    // The density the fixtures carry for the mass rule: m_Density under the body's auto-mass, else 1.
    float GetFixtureDensity() const { return m_FixtureDensity; }
    void TransformChanged(uint32_t mask);

    float GetDensity() const { return m_Density; }
    void SetDensity(float density) { m_Density = density; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    void SetMaterial(PhysicsMaterial2D* material);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used) { m_UsedByEffector = used; }
    // The first effector of the game object, cached at awake and as effectors come and go.
    Effector2D* GetEffector() const { return m_Effector; }
    void SetEffector(Effector2D* effector) { m_Effector = effector; }
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetBuildMatrix() const { return m_BuildMatrix; }

protected:
    ~Collider2D() override = default;

    // Builds the shapes in the body's space and hands them to CreateFixtures; nothing when no
    // valid shape results.
    virtual void Create(const Rigidbody2D* ignore) = 0;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Null body: the game object is missing or inactive.
    ColliderBody2D FindBodyAndMatrix(const Rigidbody2D* ignore) const;
    bool IsActiveOnGameObject() const;
    // The material, density, sensor flag and owner of the fixtures to build on the body.
    Box2DLayer::FixtureDefinition MakeFixtureDefinition(const b2Body& body);
    // Takes the built fixtures, recomputes the body's mass and stores the matrix and the scale.
    void AdoptFixtures(const ColliderBody2D& target, b2Fixture* const* fixtures, int32_t count);

private:
    // The local scale of the transform of the body's rigidbody; (1, 1, 1) for the ground body.
    Vector3f GetBodyOwnerScale(const b2Body& body) const;

    dynamic_array<b2Fixture*> m_Fixtures{kMemPhysics2D};
    Matrix4x4f m_BuildMatrix;
    Vector3f m_BuildScale = Vector3f::one;
    Effector2D* m_Effector = nullptr;
    PPtr<PhysicsMaterial2D> m_Material;
    Vector2f m_Offset;
    float m_Density = 1.0f;
    float m_FixtureDensity = 1.0f;
    bool m_IsTrigger = false;
    bool m_UsedByEffector = false;
};
