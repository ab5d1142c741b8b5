#pragma once
// Animation (class 111): the legacy animation component. One AnimationState a clip of its list
// (and queued clones); plays states by name with cross-fades, layers, additive blending and
// queueing, and once an update blends the sampled curves of its playing states into the bound
// properties of its hierarchy. It may skip updating while none of its renderers is visible.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyCurveBinding.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Objects/PPtr.h"

class AnimationClip;
class ClassRegistry;
class Renderer;

class Animation : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Animation, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 3;
    // The blend's cache of playing states; more go through the uncached blend.
    static constexpr int32_t kMaxActiveStates = 32;

    enum PlayMode : int32_t
    {
        kStopSameLayer = 0,
        kPlayQueued = 1,
        kStopAll = 4,
    };
    enum CullingType : int32_t
    {
        kCullAlwaysAnimate = 0,
        kCullBasedOnRenderers = 1,
    };

    Animation(MemoryLabel label, ObjectCreationMode mode);

    // Class start: the clip callback, the manager and its player-loop hooks, the network provider,
    // the type-tree cache and the old field names; the end undoes them.
    static void InitializeClass();
    static void CleanupClass();

    // Always true; an unknown name logs.
    bool Play(const std::string& name, int32_t mode);
    bool PlayDefaultAnimation(int32_t mode);
    void PlayState(AnimationState& state, int32_t mode);
    void CrossFade(const std::string& name, float fadeLength, int32_t mode);
    void QueueCrossFade(const std::string& name, bool playNow, int32_t mode, float fadeLength);
    void CrossFadeState(AnimationState& state, int32_t mode, bool clearQueued, float fadeLength);
    // The clone, or null when the state is not this component's.
    AnimationState* QueueCrossFadeState(AnimationState& state, bool playNow, int32_t mode, float fadeLength);
    void Stop();
    // Applies the states at their current times; no time passes and no event fires.
    void Sample();
    bool IsPlaying() const;

    AnimationState* GetState(const std::string& name);
    AnimationState* GetStateByClip(const AnimationClip* clip);
    int32_t GetStateCount();
    // The caller checks the index.
    AnimationState& GetStateAtIndex(int32_t index);

    void UpdateAnimation(double globalTime);
    void SyncLayerTime(int32_t layer);
    void AddSyncedLayer(int32_t layer) { m_SyncedLayers.push_back(layer); }
    void BuildAnimationStates();

    PPtr<AnimationClip> GetClip() const { return m_Animation; }
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    // Before the states are built.
    void SetClips(std::vector<PPtr<AnimationClip>> clips) { m_Animations = std::move(clips); }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type);
    bool IsVisible() const { return m_Visible; }
    bool IsInUpdateList() const { return m_ManagerNode.IsLinked(); }

    const dynamic_array<LegacyCurveTarget>& GetBoundTargets() const { return m_BoundTargets; }
    const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    uint32_t GetTransformChangeMask() const { return m_TransformChangeMask; }
    int32_t GetQueueLength() const { return int32_t(m_Queue.size()); }
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void Cleanup() override;

    void RecomputeCulling();
    void SetVisible(bool visible);

protected:
    ~Animation() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct QueuedPlay
    {
        int32_t mode;
        float fadeLength;
        AnimationState* state;
    };

    bool IsAffected(const AnimationState& state, const AnimationState& played, int32_t mode) const;
    AnimationState* CreateQueuedClone(AnimationState& state);
    bool ProcessQueue();
    void SampleInternal();
    bool BoundTargetsAreLive() const;
    void RebuildBindings();
    void SortStates();
    void ClearBoundTargets();
    void BlendCached();
    void BlendUncached();
    void BlendAdditive();
    void RemoveRendererListeners();
    void CheckRendererVisibility();
    static void OnRendererEvent(void* userData, Object* sender, int32_t kind);
    void DestroyState(size_t index);

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = kCullAlwaysAnimate;

    bool m_Visible = false;
    std::vector<Transform*> m_AffectedTransforms;
    uint32_t m_TransformChangeMask = 0;
    std::vector<Renderer*> m_CullingRenderers;
    dynamic_array<LegacyCurveTarget> m_BoundTargets{kMemAnimation};
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int32_t m_ActiveCount = 0;
    // Bit 0 rebind, bit 1 sort.
    uint32_t m_DirtyFlags = 0;
    ListNode<Animation> m_ManagerNode{this};
    std::vector<int32_t> m_SyncedLayers;
    std::vector<QueuedPlay> m_Queue;
};

// The legacy animation module's classes: Animation, whose class start also creates the manager.
void RegisterLegacyAnimationClasses(ClassRegistry& registry);
