#pragma once
// AnimatorController (class 91): the controller read from data. It owns the compiled constant
// and the merged bindings of its clips in one block chain, the identifiers' text, the clip list
// its blend trees index, the state machine behaviours and which states they belong to. A clip's
// change or deletion drops the bindings (they hold the clip's constant) and is passed on to
// the users; the bindings are rebuilt on the next request, on the heap. A stored constant is
// outside input: it is offered for playing only after it passes its check, and a damaged one is
// logged once and never played. Main thread only.
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Constant/NameTable.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"

class AnimatorController : public RuntimeAnimatorController
{
    KV_DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kVersion = 5;

    AnimatorController(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The class's initialise callback: the clip messages and the constant's old field names.
    static void InitializeClass();

    // Links the clips and builds the bindings, once; nothing without a sound constant.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup() override;

    // The constant once it passed its check for this clip list; null without one or when refused.
    const pelvaro::animation::ControllerConstant* GetControllerConstant() const override;
    pelvaro::animation::AnimationSetBindings* GetAnimationSetBindings() override;
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const override { return m_AnimationClips; }
    std::string StringFromID(uint32_t id) const override { return m_TOS.Find(id); }
    const dynamic_array<BehaviourReference>* GetBehaviours() const override { return &m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override
    {
        return &m_StateMachineBehaviourVectorDescription;
    }
    dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const override;

    dynamic_array<PPtr<AnimationClip>> m_AnimationClips{kMemDynamicArray};
    pelvaro::memory::ChainedAllocator m_Allocator;
    pelvaro::animation::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    pelvaro::animation::NameTable m_TOS;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<BehaviourReference> m_StateMachineBehaviours{kMemDynamicArray};

protected:
    ~AnimatorController() override;

private:
    static void OnClipChanged(Object& receiver, int32_t messageID, MessageData& data);
    void DestroyBindings();
    void CheckController() const;

    // The check's answer, kept until the constant, its clip count or the stored data change.
    mutable bool m_ControllerChecked = false;
    mutable bool m_ControllerRefused = false;
    mutable const pelvaro::animation::ControllerConstant* m_CheckedController = nullptr;
    mutable size_t m_CheckedClipCount = 0;

    pelvaro::animation::AnimationSetBindings* m_Bindings = nullptr;
    // Where the bindings came from: the chain after a load, the heap after a clip change.
    pelvaro::memory::Allocator* m_BindingsAllocator = nullptr;
    pelvaro::memory::PelvaroAllocator m_HeapAllocator{kMemAnimation};
    bool m_RebuildBindings = false;
};

// Registers RuntimeAnimatorController, AnimatorController and AnimatorOverrideController.
void RegisterAnimatorControllerClasses(ClassRegistry& registry);
