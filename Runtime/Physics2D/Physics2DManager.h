#pragma once
// The 2D physics manager: the rigidbodies by the depth of their transforms, the fixed step that
// advances the world and writes the bodies' poses back into their transforms (parents first),
// and the per-frame interpolation or extrapolation of the bodies that ask for it. Made by the
// module at engine start, ended at its shutdown. Main thread.
#include <array>
#include <cstdint>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class Collider2D;
class Effector2D;
class Joint2D;
class Rigidbody2D;
struct Rigidbody2DMotion;

// Depths of 63 and more share the last list.
constexpr int32_t kRigidbody2DDepthListCount = 64;

class Physics2DManager final : public IPhysics2D
{
public:
    Physics2DManager() = default;
    Physics2DManager(const Physics2DManager&) = delete;
    Physics2DManager& operator=(const Physics2DManager&) = delete;
    // The rigidbodies still linked leave the lists.
    ~Physics2DManager() override;

    // One fixed step of the time manager's fixed time step.
    void FixedUpdate();
    // The step of the given length with the settings' iteration counts, the poses written back,
    // the effectors' work done, the joints past their thresholds broken, then the contacts reported with immediate
    // destruction forbidden.
    void Step(float timeStep);
    // The per-frame pose of the interpolating rigidbodies, from the time manager's clocks.
    void InterpolateRigidbodies();
    // The same for elapsed seconds since the last fixed step of the given length.
    void InterpolateRigidbodies(float elapsed, float timeStep);

    // Into the depth list of its transform's depth (moved when already in one).
    void AddRigidbody(Rigidbody2D& rigidbody);
    // Out of the depth and interpolation lists.
    void RemoveRigidbody(Rigidbody2D& rigidbody);
    // At the end of the effectors that act after each step (moved there when already in).
    void AddEffector(Effector2D& effector);
    void RemoveEffector(Effector2D& effector);
    // At the end of the joints checked for breaking (moved there when already in).
    void AddJoint(Joint2D& joint);
    void RemoveJoint(Joint2D& joint);

    // Queries (Physics2DQueries.cpp). Each passes colliders whose game object's layer is in the
    // mask and whose world z lies in the depth range (either bound may be infinite, the two in
    // either order), trigger colliders only when the settings let queries hit them, and keeps one
    // hit per collider.
    //
    // The hits along a ray, nearest first, at most capacity of them; with forceStartInside or the
    // settings' start-in-colliders flag the colliders holding the origin come first (fraction 0,
    // the normal back along the ray). An infinite distance casts 100000 and gives fractions as
    // distances.
    int32_t Raycast(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask, bool forceStartInside,
                    RaycastHit2D* results, int32_t capacity, float distance, float minDepth, float maxDepth);
    // The colliders a circle of the radius meets on its way, by the distance it travelled to each,
    // at most capacity of them; none for a radius of at most 0.0001. The settings' start-in-colliders
    // flag decides whether colliders it starts touching count at fraction 0.
    int32_t CircleCast(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask, RaycastHit2D* results,
                       int32_t capacity, float radius, float distance, float minDepth, float maxDepth);
    // The colliders a 3D ray meets, each where the ray crosses its depth and its shape holds the
    // crossing, in the order the ray meets the depths; none for a ray parallel to their plane.
    int32_t GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                                  dynamic_array<RaycastHit2D>& results, float distance);
    // The colliders holding the point, by world z ascending.
    int32_t OverlapPoint(const Vector2f& point, uint32_t layerMask, dynamic_array<Collider2D*>& results, float minDepth,
                         float maxDepth);
    bool GetRayIntersection(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) override;
    // The hit collider's attached rigidbody's game object, else the collider's.
    Kolvi::GameObject* GetHitGameObject(const RaycastHit2D& hit) override;
    // Each particle segment's closest solid collider (triggers let particles through), met by a
    // circle of the segment's radius (a ray when the radius is at most 0.0001); a segment that is
    // not finite casts nothing.
    size_t CastParticleRays(const ParticleRay* rays, size_t count, ParticleRayHit* hits, uint32_t layerMask,
                            size_t maxHits) override;

    // False while the manager writes simulated poses into transforms.
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    // "OnTransformChanged" switched for every collider class (the classes found on first use), so
    // that the poses written do not reach colliders whose bodies already made those moves.
    void SetColliderTransformMessagesEnabled(bool enabled);
    ListNode<Rigidbody2D>& GetDepthList(int32_t depth) { return m_DepthLists[size_t(depth)]; }
    ListNode<Rigidbody2DMotion>& GetInterpolationList() { return m_InterpolationList; }
    ListNode<Joint2D>& GetJointList() { return m_JointList; }
    ListNode<Effector2D>& GetEffectorList() { return m_EffectorList; }

private:
    void WriteBackPoses();
    // Each effector of the list, in the order they were added, that holds contacts.
    void ApplyEffectors(float timeStep);
    // Each joint of the list, front first, whose reaction over the step exceeds a threshold:
    // "OnJointBreak2D" to its game object with immediate destruction forbidden, then the
    // component destroyed.
    void BreakJoints(float timeStep);

    std::array<ListNode<Rigidbody2D>, kRigidbody2DDepthListCount> m_DepthLists;
    ListNode<Rigidbody2DMotion> m_InterpolationList;
    ListNode<Joint2D> m_JointList;
    ListNode<Effector2D> m_EffectorList;
    dynamic_array<int32_t> m_ColliderClasses = dynamic_array<int32_t>(kMemPhysics2D);
    bool m_TransformMessagesEnabled = true;
    bool m_InterpolationListDirty = true;
};

// Null before the module's start and after its shutdown (Physics2DModule.h).
Physics2DManager* GetPhysics2DManager();
