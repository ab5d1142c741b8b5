#pragma once
// The global manager of 3D physics (class 55, manager slot 9, loaded from "globalgamemanagers"):
// the project's physics settings, the scene's gravity and bounce threshold, the default physic
// material, the layer collision matrix and the recreation of the main scene after a scene unload
// leaves it empty. Its class initialise and clean-up start and stop the kit (PhysicsStartup.h).
// Main thread.
#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsReports.h"

class ClassRegistry;
class Collider;
class PhysicMaterial;
class Rigidbody;
class SkinnedMeshRenderer;
struct InterpolationNode;
namespace physicskit
{
class Scene;
}

constexpr int32_t kLayerCollisionMatrixRows = 32;
// The bodies in the scene by the depth of their transforms; deeper ones share the last list.
constexpr int32_t kRigidbodyDepthListCount = 64;

// A collider's error for the next fixed step to log (a shape it could not make while loading); it
// lives inside its owner, which links it in and whose going unlinks it.
struct DeferredColliderMessage
{
    explicit DeferredColliderMessage(Collider* owner) : collider(owner) {}
    ListNode<DeferredColliderMessage> link{this};
    const char* text = "";
    Collider* collider;
};

class PhysicsManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);

    // With the kit: the scene takes "m_Gravity" and "m_BounceThreshold"; then, with a manager in
    // slot 9, the default material its values.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // With the kit: gravity, bounce threshold, matrix and solver count back to their defaults.
    void Reset() override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    // Stored, then given to the main scene.
    void SetGravity(const Vector3f& gravity);
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // With the kit: zero or less logs "The default contact offset must be greater than zero" and
    // keeps the old value; without the kit nothing changes.
    void SetDefaultContactOffset(float offset);
    int32_t GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    // Off while the step writes simulated poses back: the colliders ignore "OnTransformChanged"
    // and an awake moving body keeps its simulated pose.
    void SetTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }
    // Set while the interpolation writes blended poses: the bodies ignore "OnTransformChanged" too.
    bool IsInterpolatingTransforms() const { return m_InterpolatingTransforms; }
    const std::array<uint32_t, kLayerCollisionMatrixRows>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // True when bit b of row a is clear; a layer outside 0..31 logs an error and collides.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;

    void SetDefaultMaterial(PhysicMaterial* material);
    // The physic material last found behind "m_DefaultMaterial", or null.
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }
    // Gives the kit's material 0 the default physic material's values, or 0.6, 0.6 and 0 without one.
    void UpdateDefaultMaterial();
    // After a scene unload: when the main scene holds no actor, a fresh one with the adaptive-force
    // setting, every physic material with its kit material again, and this manager awake again.
    void RecreateSceneIfEmpty();
    // Made on first use with "m_Gravity", which it keeps; null without the kit.
    physicskit::Scene* GetClothScene();

    // Links a body into the list of its depth; a depth of 63 or more joins the last list and logs
    // "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange".
    void SetRigidbodyDepth(ListNode<Rigidbody>& link, int32_t depth);
    ListNode<Rigidbody>& GetRigidbodyDepthList(int32_t depth) { return m_DepthLists[size_t(depth)]; }
    // The interpolating bodies' nodes, the newest first.
    ListNode<InterpolationNode>& GetInterpolatedBodies() { return m_InterpolatedBodies; }

    // The fixed step (PhysicsStep.cpp): the deferred collider messages logged (also without the
    // kit), the interpolating bodies' poses before it, the main scene
    // stepped by the time manager's fixed step, then every awake body's pose written to its
    // transform, parent before child (a body with constraints applies them first; one its
    // transform drives is left alone), with "OnDidVelocityChange" to the objects that handle it.
    void FixedUpdate();
    // The interpolating awake bodies' transforms back to their real poses, without notification.
    void ResetInterpolatedTransforms();
    // Between fixed steps: an interpolating body blends from the pose before the last step to its
    // pose by the share of a fixed step since it (at most all); an extrapolating one moves on by
    // its velocities. A body teleported since the step, or asleep, is left alone.
    void Interpolate();
    // Logged as an error by the next fixed step, with the collider's hierarchy path and instance id.
    void AddDeferredColliderMessage(DeferredColliderMessage& message) { message.link.InsertBefore(m_DeferredMessages); }
    bool HasDeferredColliderMessages() const { return m_DeferredMessages.IsLinked(); }
    // The first half of the cloth hook, with a cloth scene only: the skinned meshes carrying cloth
    // are skinned for it; the scene steps by the frame's delta and every cloth reads its particles
    // back; a cloth scene without cloth actors is released.
    void UpdateCloth();
    // The second half, always: the skinned meshes skinned for the cloth are finished, the list freed.
    void FinishClothSkinning();
    // The main scene's contact and trigger reports, sent after each step's write-back.
    PhysicsReports& GetReports() { return m_Reports; }
    // The main scene's queries (PhysicsQueries.cpp). A ray's direction is of unit length; an
    // infinite distance is the largest float; a ray or distance that is not finite meets nothing.
    // The closest hit into hit (left as it was without one).
    bool Raycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, int32_t triggerInteraction, float maxDistance);
    // Every hit, in the order the scene found them; the list is refilled by the next call.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction,
                                              float maxDistance);
    // The colliders a sphere touches or holds; the list is refilled by the next call.
    const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask,
                                                int32_t triggerInteraction);
    // The seconds the main scene has been stepped.
    double GetSimulatedTime() const { return m_SimulatedTime; }

protected:
    // The bodies still linked leave the lists, which go with the manager.
    ~PhysicsManager() override;

private:
    void FlushDeferredColliderMessages();

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    float m_BounceThreshold;
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    int32_t m_SolverIterationCount;
    bool m_QueriesHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    bool m_TransformMessagesEnabled = true;
    bool m_InterpolatingTransforms = false;
    double m_SimulatedTime = 0.0;
    PhysicMaterial* m_CachedDefaultMaterial = nullptr;
    std::array<uint32_t, kLayerCollisionMatrixRows> m_LayerCollisionMatrix;
    std::array<ListNode<Rigidbody>, kRigidbodyDepthListCount> m_DepthLists;
    ListNode<InterpolationNode> m_InterpolatedBodies;
    ListNode<DeferredColliderMessage> m_DeferredMessages;
    std::vector<SkinnedMeshRenderer*> m_ClothSkinning;
    PhysicsReports m_Reports;
    PhysicsQueryBuffers m_QueryBuffers;
};

// The manager in slot 9, or null.
PhysicsManager* GetPhysicsManager();

// The physics manager (with the kit's start and stop as its class callbacks) and the physic
// material, for the engine's class list.
void RegisterPhysicsManagerClasses(ClassRegistry& registry);
