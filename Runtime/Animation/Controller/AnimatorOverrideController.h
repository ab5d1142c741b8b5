#pragma once
// AnimatorOverrideController (class 221): plays another controller's layers, state machines and
// parameters with some of its clips replaced. Names, the constant and the behaviours come from
// the referenced controller; the clip list and the merged bindings are its own, built on the
// heap and dropped whenever the referenced controller or one of its clips changes. A chain of
// overrides deeper than 8, or one that comes back to itself, counts as no controller. Main
// thread only.
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Evaluation/Allocator.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
    KV_DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // The longest chain of override controllers that still reaches a controller.
    static constexpr int32_t kMaxOverrideDepth = 8;

    AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode)
        : Super(label, mode), m_Allocator(label), m_ControllerUserNode(this)
    {
    }

    // The class's initialise callback: the controller's and the clips' messages.
    static void InitializeClass();

    // Links to the controller, tells the users and builds the bindings when there are none.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup() override;

    const pelvaro::animation::ControllerConstant* GetControllerConstant() const override;
    pelvaro::animation::AnimationSetBindings* GetAnimationSetBindings() override;
    // The controller's clips, each replaced by the first pair naming it whose override is a live
    // clip; the controller's length and order.
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const override;
    std::string StringFromID(uint32_t id) const override;
    const dynamic_array<BehaviourReference>* GetBehaviours() const override;
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override;
    const dynamic_array<AnimationClipOverride>* GetClipOverrides() const override { return &m_Clips; }
    // As GetAnimationClips, but a pair gives its override as stored, even one naming no clip.
    dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const override;

    // Drops the bindings, then builds them again when the controller has a constant; without
    // one the pairs are emptied.
    void RebuildAnimationSetBindings();
    void ClearAnimationSetBindings();

    // The referenced controller when the chain of overrides down from this one reaches a live
    // controller; else null.
    RuntimeAnimatorController* GetLiveController() const;

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips{kMemDynamicArray};

protected:
    ~AnimatorOverrideController() override;

private:
    static void OnControllerOrClipChanged(Object& receiver, int32_t messageID, MessageData& data);
    // The clips of the live controller with the pairs applied, each pair's override taken when
    // liveOverridesOnly is false or it names a live clip.
    void ApplyOverrides(dynamic_array<PPtr<AnimationClip>>& clips, bool liveOverridesOnly) const;

    pelvaro::animation::AnimationSetBindings* m_Bindings = nullptr;
    pelvaro::memory::PelvaroAllocator m_Allocator;
    DependentNode m_ControllerUserNode;
    mutable dynamic_array<PPtr<AnimationClip>> m_EffectiveClips{kMemDynamicArray};
};

// Registers the override controller (after the controller classes).
void RegisterAnimatorOverrideControllerClass(ClassRegistry& registry);
