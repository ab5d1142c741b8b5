#pragma once
// Transform: places a game object in space and in the scene hierarchy. It stores only local
// values, its parent and its ordered children; world values are computed on demand, and only
// the local-to-world matrix is cached. Every change is announced through SendTransformChanged,
// which invalidates the caches of the subtree and tells components that listen.
#include <cstdint>
#include <string>
#include <string_view>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Transform/ScaleKind.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"

class SceneRootList;

// Transform and RectTransform, the two classes a game object's one transform may have.
constexpr bool IsTransformClassID(int32_t classID)
{
    return classID == kClassID_Transform || classID == kClassID_RectTransform;
}

enum SetParentOptions : uint32_t
{
    kSetParentNoOptions = 0,
    kWorldPositionStays = 1,
    kLocalPositionStays = 2,
    // Change the links without any notification.
    kDisableTransformMessage = 8,
};

class Transform : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Transform, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    using ChildList = dynamic_array<ResolvedPPtr<Transform>>;
    // The most uncached transforms one matrix request computes in a chain.
    static constexpr int32_t kMaxCachedChain = 31;

    Transform(MemoryLabel label, ObjectCreationMode mode);

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationUnnormalized(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // For bulk writers: changes within 1e-5 are dropped, the others only join the pending mask
    // until FlushPendingChanges announces them once.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    void FlushPendingChanges();
    // The part of that flush no component hears (no transform of an announced subtree listens),
    // which a job that owns the hierarchy may run; the rest stays pending for FlushPendingChanges
    // on the main thread. True when nothing stays pending.
    bool FlushUnheardPendingChanges();
    // After the local scale was written in place (the legacy animation's blend).
    void RecalculateScaleKind() { m_LocalScaleKind = ComputeLocalScaleKind(m_LocalScale); }
    // Rotation, position, scale and scale kind, without notification.
    void CopyLocalValues(const Transform& other);
    void Reset() override;

    // Hierarchy.
    Transform* GetParent() const { return m_Father.Get(); }
    int32_t GetChildCount() const { return int32_t(m_Children.size()); }
    Transform& GetChild(int32_t index) const { return *m_Children[size_t(index)]; }
    const ChildList& GetChildren() const { return m_Children; }
    // Options are SetParentOptions bits. False when refused (see the implementation).
    bool SetParent(Transform* newParent, uint32_t options = kWorldPositionStays);
    void SetSiblingIndex(int32_t index, bool notify = true);
    int32_t GetSiblingIndex() const;
    void DetachFromParentForDestroy(bool notify);
    void DetachChildren();
    bool IsChildOf(const Transform& ancestor) const;
    int32_t GetDepth() const;
    Transform* Find(std::string_view path, bool onlyActive = false);
    std::string GetRelativePath(const Transform* root) const;
    void BroadcastMessage(const MessageIdentifier& message, MessageData& data);
    void SendTransformChanged(uint32_t mask);

    // Change state. The changed flag is set by every change of the transform or of an ancestor and
    // cleared only by its reader. Clearing it makes the transform watched: from then on each time
    // its flag is set, and its destruction, raise the process-wide watched-change count, so a
    // cache of many transforms learns from one read that none of them changed.
    bool HasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool changed)
    {
        if (changed)
        {
            MarkChanged();
            return;
        }
        m_HasChanged = 0;
        m_ChangesWatched = 1;
    }
    bool AreChangesWatched() const { return m_ChangesWatched != 0; }
    // Any thread may raise it (the jobs that write transforms); it only grows.
    static uint64_t GetWatchedChangeCount();
    bool IsWorldCacheValid() const { return m_WorldCacheValid != 0; }
    uint32_t GetPendingChanges() const { return m_PendingChanges; }
    uint8_t GetLocalScaleKind() const { return m_LocalScaleKind; }
    bool HasChangedListener() const { return m_HasChangedListener != 0; }

    // World values (computed by walking the ancestors).
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // Also the world scale kind combined from the local kinds, without the matrix cache.
    uint8_t GetPositionRotationAndKind(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    // Moves the transform so that its local point lands on the world point.
    void PlaceLocalPointAt(const Vector3f& worldPoint, const Vector3f& localPoint);
    Vector3f CalculatePositionPlacingLocalPointAt(const Vector3f& worldPoint, const Vector3f& localPoint) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Vector3f GetLossyScale() const;
    // Local scale such that the world rotation-and-scale matrix comes as close to m as a
    // per-axis scale allows; no notification.
    void SetWorldRotationAndScale(const Matrix3x3f& m);
    // Cached; returns the world scale kind.
    uint8_t GetLocalToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    uint8_t GetWorldScaleMatrix4x4(Matrix4x4f& out);
    void SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order = kRotationOrderDefault);
    Vector3f GetLocalEulerAngles(RotationOrder order = kRotationOrderDefault) const;
    void RotateAroundInternal(const Vector3f& worldAxis, float radians);

    // Scene roots.
    SceneRootList* GetScene() const { return m_Scene; }
    void LinkIntoSceneRoots(SceneRootList& scene);
    void UnlinkFromSceneRoots();
    bool IsInSceneRoots() const { return m_SceneRootNode.IsLinked(); }

    // Moves from's children and parent link into into (both of one game object); with
    // copyLocal into also takes from's local values.
    static void MergeTransformInto(Transform& from, Transform& into, bool copyLocal);

    uint32_t GetSupportedMessages() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Cleanup() override;

protected:
    ~Transform() override = default;

    // The local position as the merge of transforms hands it over; RectTransform also takes
    // it as its anchored position.
    virtual void TakeMergedLocalPosition(const Vector3f& position);
    void SetLocalPositionNoNotify(const Vector3f& position) { m_LocalPosition = position; }
    void AddPendingChanges(uint32_t mask) { m_PendingChanges = uint8_t(m_PendingChanges | mask); }
    void SetChangedListener(bool listens) { m_HasChangedListener = listens ? 1 : 0; }

private:
    void MarkChanged()
    {
        m_HasChanged = 1;
        if (m_ChangesWatched)
            NoteWatchedChange();
    }
    static void NoteWatchedChange();
    void SetLocalScaleNoNotify(const Vector3f& scale);
    void InvalidateSubtreeCaches();
    bool IsAnnouncementUnheard() const;
    void RemoveFromParentChildList();
    bool IsInParentCycle() const;
    bool IsBeingDestroyed() const;
    bool IsActivating() const;
    uint8_t GetLocalMatrix(Matrix4x4f& out) const;
    void ComputeDeepChainMatrix();
    Quaternionf ToLocalRotation(const Quaternionf& worldRotation) const;
    Vector3f ToLocalPosition(const Vector3f& worldPosition) const;

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale = Vector3f::one;
    uint8_t m_HasChangedListener = 0;
    uint8_t m_ChangesWatched = 0;
    Matrix4x4f m_CachedLocalToWorld;
    uint8_t m_CachedWorldScaleKind = kNoScaleTransform;
    uint8_t m_WorldCacheValid = 0;
    uint8_t m_HasChanged = 1;
    uint8_t m_PendingChanges = kLocalValuesChanged;
    uint8_t m_LocalScaleKind = kNoScaleTransform;
    ChildList m_Children;
    ResolvedPPtr<Transform> m_Father;
    ListNode<Transform> m_SceneRootNode;
    SceneRootList* m_Scene = nullptr;
};

// The transform of a path of names from the active game objects; a leading "/" matches only
// root objects.
Transform* FindTransformByPath(std::string_view path);
