#pragma once
// RuntimeAnimatorController (class 93, abstract): the controller asset an animator plays, asked
// through the operations below whatever its kind. It keeps two two-way lists: its users (the
// animators and override controllers playing it, told "OnDidModifyAnimatorController") and its
// dependencies (the user lists of the clips it plays, whose changes reach it by message).
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Services/DependentList.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

class AnimationClip;

namespace pelvaro::animation
{
struct ControllerConstant;
struct AnimationSetBindings;
} // namespace pelvaro::animation

// A stored reference to a state machine behaviour asset (a script object).
struct BehaviourReference
{
    int32_t instanceID = 0;
    friend bool operator==(const BehaviourReference&, const BehaviourReference&) = default;
};

template <>
struct SerializeTraits<BehaviourReference>
{
    static const char* GetTypeString() { return "PPtr<UserBehaviour>"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    static void Transfer(BehaviourReference& reference, TransferFunction& transfer)
    {
        transfer.TransferPPtr(reference.instanceID);
    }
};

// Which behaviours belong to a state of a layer.
struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;

    // By state identifier as unsigned numbers, then by layer.
    friend auto operator<=>(const StateKey&, const StateKey&) = default;
    static const char* GetTypeString() { return "StateKey"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

// The state's behaviours: m_Count entries of the index list from m_StartIndex on.
struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

struct StateRangeEntry
{
    StateKey first;
    StateRange second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Sorted by key when written by the content tools and searched by halving; kept in the stored
// order whatever it is.
struct StateRangeMap
{
    std::vector<StateRangeEntry> entries;

    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferArray(entries);
    }
};

struct StateMachineBehaviourVectorDescription
{
    StateRangeMap m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices = dynamic_array<uint32_t>(kMemDynamicArray);

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }
};

// One clip of a controller replaced by another for one use.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class RuntimeAnimatorController : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
        : Super(label, mode), m_UserList(this, kMemDynamicArray), m_DependencyList(this, kMemDynamicArray)
    {
    }

    virtual const pelvaro::animation::ControllerConstant* GetControllerConstant() const = 0;
    virtual pelvaro::animation::AnimationSetBindings* GetAnimationSetBindings() = 0;
    // The list blend tree leaves index.
    virtual const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const = 0;
    // "" for an identifier without text.
    virtual std::string StringFromID(uint32_t id) const = 0;
    virtual const dynamic_array<BehaviourReference>* GetBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const = 0;
    virtual const dynamic_array<AnimationClipOverride>* GetClipOverrides() const { return nullptr; }
    // Links the dependency list with the user list of every live clip of CopyAnimationClips, a
    // clip listed twice twice, after removing the old links.
    virtual void UpdateClipDependencies();
    // The clips the controller depends on, in order; the caller owns the copy.
    virtual dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const = 0;

    // Links a user's list and this controller's both ways.
    void AddUser(DependentList& user) { DependentList::LinkMutual(m_UserList, user); }
    DependentList& GetUserList() { return m_UserList; }
    DependentList& GetDependencyList() { return m_DependencyList; }

    // Tells the users, then removes every link of both lists.
    void Cleanup() override;

protected:
    ~RuntimeAnimatorController() override = default;

    DependentList m_UserList;
    DependentList m_DependencyList;
};
