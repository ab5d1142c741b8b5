#pragma once
// Animator (class 95): the component that animates a game object's hierarchy from a controller
// asset and, optionally, an avatar. So far: its stored form, its culling and update modes, the
// renderers of its hierarchy it watches for visibility, the root playable it plays and the
// parameter calls on the controller playables found below that root. Its evaluation data and
// per-frame update come with the animator runtime. Main thread.
#include <vector>

#include "Runtime/Animator/AvatarPlayback.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Animator/Playables/AnimationPlayable.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Services/DependentList.h"

class Avatar;
class RuntimeAnimatorController;
class AnimatorControllerPlayable;
class Transform;
namespace pelvaro::skeleton
{
struct SkeletonAffinePose;
} // namespace pelvaro::skeleton
namespace pelvaro::animation
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarWorkspace;
struct AvatarOutput;
struct AvatarTransformBindings;
struct AnimatorBindingTargets;
struct AnimationSetClipMemories;
struct AnimationSetBindings;
} // namespace pelvaro::animation
class AnimationClip;

class Animator : public DirectorPlayer
{
    KV_DECLARE_OBJECT_CLASS(Animator, DirectorPlayer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 3;
    // Sent on the animator's object events when it tears down its bindings (clean-up, rebinding).
    static constexpr int32_t kEventBindingsTornDown = 3;

    enum CullingMode : int32_t
    {
        kCullAlwaysAnimate = 0,
        kCullUpdateTransforms = 1,
        kCullCompletely = 2,
    };
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };
    // Parameter call results; the first five are the controller playable's.
    static constexpr int32_t kParameterNoController = 64;

    Animator(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // A parameter's or state's identifier: the CRC-32 of its name's bytes; 0 for none or empty.
    static int32_t StringToHash(const char* name, size_t length);

    // The class's initialise callback: the humanoid curve table, the avatar constant's old field
    // names and the messages the animator handles.
    static void InitializeClass();
    // Whether a renderer (class 25 or derived) is in the renderer scene and visible; installed by
    // the renderers' class start-up, which this library sits below.
    using RendererVisibleQuery = bool (*)(const Object& renderer);
    static void SetRendererVisibleQuery(RendererVisibleQuery query);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int32_t GetCullingMode() const { return m_CullingMode; }
    // Outside 0 to 2 is refused (nothing changes). A new mode recomputes the visibility.
    void SetCullingMode(int32_t mode);
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    // Outside 0 to 2 is refused; the next play takes the new mode's clock and phases.
    void SetUpdateMode(int32_t mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    // The avatar data bind the hierarchy's transforms (true) or the exposed ones only; a change
    // releases the evaluation data, rebuilt at the next use.
    void SetHasTransformHierarchy(bool has);
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSampling; }
    PPtr<Avatar> GetAvatarReference() const { return m_Avatar; }
    // Another avatar releases the evaluation data, rebuilt at the next use.
    void SetAvatarReference(PPtr<Avatar> avatar);
    PPtr<RuntimeAnimatorController> GetControllerReference() const { return m_Controller; }
    // Another controller rebuilds the evaluation data (active game object) and plays it.
    void SetControllerReference(PPtr<RuntimeAnimatorController> controller);
    // "m_Avatar" and "m_Controller" resolved, or null.
    Avatar* GetAvatar() const;
    RuntimeAnimatorController* GetRuntimeController() const;

    // The state-machine pass and the write pass: phases 0 and 1 for animate physics, else 3 and 4.
    void GetPhaseCallbacks(dynamic_array<DirectorPhaseCallback>& callbacks) override;
    // 2 for unscaled time, else 1.
    int32_t GetTimeUpdateMode() const override;
    // The graph's phase while it is not started: 0 for animate physics, else 3.
    void ApplyUpdatePhase() override;
    // The base's, then the root becomes the bound playable.
    void Play(Playable* root, ScriptingObjectPtr playerData = nullptr) override;
    void OnDirectorShutdown() override;
    // The played graph changed shape: when its nodes ask for it (and the owned controller
    // playable, if any, has a controller), the defaults go back to the scene and the controller
    // data are bound again over the graph as it is now (a graph without a controller gathers its
    // clips again); data missing are built. The graph is bound either way.
    void OnGraphTopologyChanged(FrameData& frameData, Playable* root, int32_t outputIndex) override;

    // The root the player plays (a controller playable or a given graph); null when none.
    AnimationPlayable* GetBoundPlayable() const { return m_BoundPlayable; }
    // Another root releases the evaluation data; the owned controller playable, when it was the
    // old root, is destroyed and the controller reference cleared.
    void SetPlayable(AnimationPlayable* playable);
    // The controller playable the animator made for "m_Controller"; null without one.
    AnimatorControllerPlayable* GetOwnedControllerPlayable() const { return m_OwnedController; }

    // Every animator of the bindings in one batch: the state machines evaluated (one job each),
    // events, behaviour messages and root motion on the main thread; the write pass puts the pose
    // into the scene. force also takes disabled animators and steps the controllers directly.
    static void UpdateBatch(dynamic_array<DirectorBinding>& bindings, bool stateMachines, bool write, bool force);
    // Whether a batch of that many animators needs its job list from the heap.
    static bool JobListNeedsHeap(size_t count);

    // Active game object only: releases, then builds the avatar data, the controller data and the
    // controller playable.
    void BuildEvaluationData();
    // Builds the evaluation data when the avatar data or the controller bindings are missing;
    // whether both exist now.
    bool EnsureReady();
    // The avatar data and the controller bindings exist.
    bool HasCompleteEvaluationData() const;
    // The controller bindings' defaults written to the scene.
    void WriteDefaultValues();
    const pelvaro::animation::AnimationEvaluationContext& GetEvaluationContext() const { return m_Context; }
    // The fence of the animator's last job; work chained on it runs after that job, and work
    // stored in it is waited for before the animator touches its data again.
    JobFence& GetJobFence() { return m_JobFence; }

    // The last evaluation's root motion in world space.
    const pelvaro::math::float4& GetDeltaPosition() const { return m_DeltaPosition; }
    const pelvaro::math::float4& GetDeltaRotation() const { return m_DeltaRotation; }
    const pelvaro::math::float4& GetVelocity() const { return m_Velocity; }
    const pelvaro::math::float4& GetAngularVelocity() const { return m_AngularVelocity; }
    // The recorder: mode 0 off, 1 playback, 2 recording.
    enum RecorderMode : int32_t
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecording = 2,
    };
    AvatarPlayback& GetPlayback() { return m_Playback; }
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    // Every write pass from now on records a frame: frameCount 0 keeps them all, a positive count
    // the last that many; a negative one refuses each frame with a warning. Earlier frames go.
    void BeginRecording(int32_t frameCount);
    // Recording ends; its frames stay for playback.
    void EndRecording();
    // The recorded frames play instead of the state machines, from the first; nothing without
    // frames.
    void BeginPlayback();
    // The state machines run again from the frame playback showed.
    void EndPlayback();
    // The recording's time shown (while recording, its newest frame's): while playing back, the
    // next update shows the frame at that time (a time outside the recording shows its first or
    // last frame). Recording with a negative speed walks it back by speed x delta a frame.
    float GetPlaybackTime() const { return m_PlaybackTime; }
    void SetPlaybackTime(float time);
    // The first and last recorded frame's times; -1 without frames.
    float GetRecordingFirstTime() const;
    float GetRecordingLastTime() const { return m_Playback.LastTime(); }
    // Recording with a speed of 0 or more: a frame of the avatar and controller memory at
    // speed x delta.
    void AdvancePlayback(float delta);
    float GetSpeed() const { return m_Speed; }
    // Below 0 while recording walks back through the frames; 0 or more again records on from the
    // frame shown.
    void SetSpeed(float speed);
    // Whether the state-machine pass fires the animation events its evaluation collected.
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }
    // The events the last evaluation collected and no firing has taken yet.
    const std::vector<pelvaro::animation::AnimationEventRecord>& GetPendingEvents() const { return m_PendingEvents; }

    // Parameters by name hash: 64 without a bound playable; the controller playables found below
    // the root (refound when the list is empty; none gives 0 for SetFloat and SetInteger, 64
    // for the triggers). SetFloat and SetInteger or every controller's result; the triggers ask
    // the first.
    int32_t SetFloat(uint32_t id, float value);
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t SetTrigger(uint32_t id);
    int32_t ResetTrigger(uint32_t id);
    // Every controller playable goes to the state (nothing without one).
    void Play(uint32_t stateHash, int32_t layer, float normalizedTime);
    // The current state of the layer in the first controller playable; false (and zeros) without
    // one, and with a warning for a layer it lacks.
    bool GetCurrentAnimatorStateInfo(int32_t layer, AnimatorStateInfo& info);

    // Visibility: culling mode 0 counts as visible whatever the renderers do.
    bool IsRenderVisible() const { return m_RenderVisible; }
    // Culling mode 2 while invisible, once a write pass with time has run: neither pass runs and
    // the director leaves the graph unprepared (its state machines and clips stand still).
    bool IsCulledCompletely() const;
    bool SkipsFramePreparation() const override { return IsCulledCompletely(); }
    // The watched renderers' instance identifiers, depth first from the animator's transform.
    const std::vector<int32_t>& GetRenderers() const { return m_Renderers; }
    // Drops the renderer listeners and collects the hierarchy's renderers again (active game
    // object only).
    void RebuildRenderers();
    // Stores the flag; becoming visible with a frame delta updates the animator at once.
    void SetVisible(bool visible);

    // The avatar records of the evaluation: the avatar's constant (a default one without an
    // avatar, or when the avatar has none), input, memory, workspace and output, and the
    // skeleton's bindings to the hierarchy; the avatar's place copied from the root transform.
    // Needs the game object's transform; the old records are released first.
    void BuildAvatarData();
    void ReleaseAvatarData();
    // Tells the listeners the bindings go (event 3), frees the avatar records and lets the bound
    // playable go of the animator's evaluation memory; the next use rebuilds. The controller's,
    // a clip's and the avatar's change messages run it.
    void ReleaseEvaluationData();
    bool IsAvatarDataInitialized() const { return m_AvatarInitialized; }
    // Builds the avatar data when missing; the constant in use (null without a transform).
    const pelvaro::animation::AvatarConstant* GetAvatarConstant();
    const pelvaro::animation::AvatarMemory* GetAvatarMemory() const { return m_AvatarMemory; }
    const pelvaro::animation::AvatarInput* GetAvatarInput() const { return m_AvatarInput; }
    const pelvaro::animation::AvatarOutput* GetAvatarOutput() const { return m_AvatarOutput; }
    // The avatar skeleton's global affine pose: the output's when it has none to give or this
    // frame's is written (temporary false), else one made from the avatar's default pose at the
    // avatar's place, which the caller frees with FreeSkeletonAffinePose (temporary true). Null
    // without a skeleton.
    const pelvaro::skeleton::SkeletonAffinePose* GetSkeletonAffinePose(bool& temporary);
    void FreeSkeletonAffinePose(const pelvaro::skeleton::SkeletonAffinePose* pose);
    // A transform change (mask bits 0 position, 1 rotation, 3 scale) copied into the avatar's
    // place; nothing before the avatar data exist.
    void OnTransformChanged(int32_t mask);

protected:
    ~Animator() override;
    void Cleanup() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend struct AnimatorBatch;
    void BuildControllerData();
    void ReleaseControllerData();
    // A graph played without a controller animates what its clips bind: their set, built once,
    // with the animator listed as a user of each clip and of the graph's other dependencies.
    pelvaro::animation::AnimationSetBindings* BuildGraphClipSet();
    // The links to the controller and the graph's clips, and that set.
    void ReleaseDependencies();
    void BindControllerPlayable();
    void FillEvaluationContext();
    void DestroyOwnedController();
    float FrameDelta(const DirectorGraph* graph) const;
    void SetDeltaTime(float delta);
    // Recording with a negative speed moves back through the frames; playback shows them.
    bool IsPlayingBack() const;
    // The frame at t restored into the avatar memory and the owned controller playable.
    void SeekPlayback(float t);
    void UpdateControllerDirect(float delta);
    static void EvaluateJob(void* animator);
    static void RetargetJob(void* animator);
    static void IKJob(void* animator);
    static void WriteJob(void* animator);
    // Without a transform hierarchy (write job): the skeleton's global affine pose from this
    // frame's values, then the exposed transforms from it.
    void PoseFlattenedSkeleton();
    void WriteExposedTransforms();
    bool DeliversHierarchyChanges() const;
    static void MarkNestedHierarchies(const dynamic_array<Animator*>& candidates);
    bool SendStateMachineMessages(uint32_t mask);
    void FireAnimationEvents();
    void ApplyRootMotion();
    void ApplyBuiltinRootMotion();
    // m_AvatarX's position and normalized rotation; zero and identity without avatar data.
    void GetAvatarPlace(Vector3f& position, Quaternionf& rotation) const;
    void WriteRootValues();
    void SendAnimatorIK(int32_t layer);
    bool IsHumanoid() const;
    bool HasRootMotionCurves() const;
    static void OnRendererEvent(void* userData, Object* sender, int32_t kind);
    void CollectRenderers(Transform& transform);
    void RemoveRendererListeners();
    void RecomputeVisibility();
    bool RefreshControllerPlayables();
    // One parameter write on every controller playable, their results or-ed (see SetInteger).
    template <class Value>
    int32_t SetOnEveryController(uint32_t id, Value value, int32_t (AnimatorControllerPlayable::*set)(uint32_t, Value));

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kCullAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSampling = true;

    bool m_RenderVisible = false;
    std::vector<int32_t> m_Renderers;
    std::vector<AnimationPlayable*> m_ControllerPlayables;
    AnimationPlayable* m_BoundPlayable = nullptr;

    pelvaro::memory::PelvaroAllocator m_AvatarAllocator{kMemAnimation};
    pelvaro::memory::PelvaroAllocator m_TemporaryAllocator{kMemTempAlloc};
    const pelvaro::animation::AvatarConstant* m_AvatarConstant = nullptr;
    pelvaro::animation::AvatarConstant* m_DefaultConstant = nullptr;
    pelvaro::animation::AvatarInput* m_AvatarInput = nullptr;
    pelvaro::animation::AvatarMemory* m_AvatarMemory = nullptr;
    pelvaro::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    pelvaro::animation::AvatarOutput* m_AvatarOutput = nullptr;
    pelvaro::animation::AvatarTransformBindings* m_AvatarBindings = nullptr;
    bool m_AvatarInitialized = false;

    // Status bits: root motion being applied, an IK pass running, events being fired.
    static constexpr uint32_t kStatusRootMotion = 1u << 1;
    static constexpr uint32_t kStatusIK = 1u << 2;
    static constexpr uint32_t kStatusEvents = 1u << 3;
    uint32_t m_Status = 0;
    pelvaro::memory::PelvaroAllocator m_ControllerAllocator{kMemAnimation};
    pelvaro::animation::AnimatorBindingTargets* m_ControllerBindings = nullptr;
    pelvaro::animation::AnimationSetClipMemories* m_ClipMemories = nullptr;
    pelvaro::animation::AnimationEvaluationContext m_Context;
    AnimatorControllerPlayable* m_OwnedController = nullptr;
    std::vector<AnimationClip*> m_GraphClips;
    pelvaro::animation::AnimationSetBindings* m_GraphClipSet = nullptr;
    // Links to what the animator must hear of (the controller, a controller-less graph's clips,
    // the avatar): a change or the end of one releases its data.
    DependentList m_Dependencies{this, kMemAnimation};
    DependentNode m_AvatarUser{this};
    JobFence m_JobFence;
    // The write pass's: whether the write job may announce the hierarchy's changes itself (no
    // other animator of the batch lies above or below it), and whether the last write left none
    // for the main thread.
    bool m_FlushesInWriteJob = false;
    bool m_HierarchyFlushed = false;
    pelvaro::math::float4 m_DeltaPosition{0, 0, 0, 0};
    pelvaro::math::float4 m_DeltaRotation{0, 0, 0, 1};
    pelvaro::math::float4 m_Velocity{0, 0, 0, 0};
    pelvaro::math::float4 m_AngularVelocity{0, 0, 0, 0};
    float m_Speed = 1.0f;
    bool m_FireEvents = true;
    std::vector<pelvaro::animation::AnimationEventRecord> m_PendingEvents;
    AvatarPlayback m_Playback{kMemAnimation};
    int32_t m_RecorderMode = kRecorderOff;
    float m_RecorderTimeOffset = 0;
    float m_PlaybackTime = 0;
};
