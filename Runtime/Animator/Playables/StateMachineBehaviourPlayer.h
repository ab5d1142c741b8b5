#pragma once
// Turns one state event of a controller playable (enter, exit, update, move and IK of a state,
// enter and exit of a state machine) into calls of the matching script method on every behaviour
// the controller attaches to that state or state machine. Main thread only: script methods run.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/AnimatorInfo.h"
#include "Runtime/Animator/Evaluation/StateMachineRecords.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

// The built-in script method slot of each message bit; -1 for anything but one of the seven bits.
int32_t GetStateMachineMessageMethodSlot(uint32_t messageID);

// Whether the entries are in key order, so a lookup may halve them.
bool AreStateRangesSorted(const StateRangeMap& ranges);
// The key's range, or (0, 0) when it has no entry. Unsorted entries are searched in order.
StateRange FindStateRange(const StateRangeMap& ranges, const StateKey& key, bool sorted);

// What the controller playable tells the player about its controller.
class IStateMachineBehaviourSender
{
public:
    virtual ~IStateMachineBehaviourSender() = default;
    // False once the controller is gone (a behaviour may remove it).
    virtual bool HasController() const = 0;
    virtual bool HasStateMachineBehaviours() const = 0;
    // In the order of the controller's behaviour list; null without a controller.
    virtual const dynamic_array<BehaviourReference>* GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() const = 0;
};

// One message's arguments: the animator, then the state and the layer for a state message or
// the path hash for a state machine message; the controller playable goes last only to methods
// that take one parameter more.
struct StateMachineMessageArguments
{
    ScriptingObjectPtr animator = nullptr;
    AnimatorStateInfo stateInfo{};
    int32_t layerIndex = 0;
    int32_t pathHash = 0;
    bool isStateMessage = false;
    ScriptingObjectPtr controllerPlayable = nullptr;
    bool appendControllerPlayable = false;
};

// How the player reaches behaviour scripts.
class IStateMachineBehaviourCalls
{
public:
    virtual ~IStateMachineBehaviourCalls() = default;
    // The live, enabled behaviour of the reference that has a script object; null otherwise. The
    // player only hands it back to the two calls below.
    virtual Object* ResolveEnabledBehaviour(const BehaviourReference& reference) = 0;
    // The parameter count of the behaviour's method in the slot, -1 when its script lacks it.
    virtual int32_t GetMethodParameterCount(Object* behaviour, int32_t slot) = 0;
    // False when the method threw (logged with the behaviour's object).
    virtual bool InvokeMethod(Object* behaviour, int32_t slot, const StateMachineMessageArguments& arguments) = 0;
    // The behaviour one animator uses for a stored one: the stored one itself when it is missing,
    // has no script class or its class is shared between animators; otherwise a copy of it with
    // hide flags 61 (0 when the copy is no script behaviour).
    virtual int32_t AcquireAnimatorBehaviour(int32_t instanceID) = 0;
    // Destroys a copy AcquireAnimatorBehaviour made; a shared or missing behaviour is left alone.
    virtual void ReleaseAnimatorBehaviour(int32_t instanceID) = 0;
};

// What holds behaviour copies made through some calls: told before those calls are uninstalled,
// it releases its copies through them while they still can.
class IAnimatorBehaviourHolder
{
public:
    virtual ~IAnimatorBehaviourHolder() = default;
    virtual void ReleaseBehavioursOf(IStateMachineBehaviourCalls& calls) = 0;
};
// Main thread: a holder is listed from its construction to its destruction.
void AddAnimatorBehaviourHolder(IAnimatorBehaviourHolder& holder);
void RemoveAnimatorBehaviourHolder(IAnimatorBehaviourHolder& holder);

// The script side's calls, installed with its message bridge (null uninstalls; main thread).
// Replacing installed calls first has every holder release the copies made through them.
void SetStateMachineBehaviourCalls(IStateMachineBehaviourCalls* calls);
IStateMachineBehaviourCalls* GetStateMachineBehaviourCalls();

class StateMachineBehaviourPlayer
{
public:
    explicit StateMachineBehaviourPlayer(IStateMachineBehaviourSender& sender) : m_Sender(sender) {}

    // The owner animator (its script object and instance identifier) and the playable's script
    // object; both null until bound.
    void Bind(ScriptingObjectPtr animator, int32_t animatorInstanceID, ScriptingObjectPtr controllerPlayable);
    // Replaces the installed script calls for this player (tests); null goes back to them.
    void SetCalls(IStateMachineBehaviourCalls* calls) { m_Calls = calls; }
    // The calls in use: this player's, else the installed ones (null when none).
    IStateMachineBehaviourCalls* GetCalls() const;
    // The controller was replaced or reloaded: its ranges are checked for order again.
    void OnControllerChanged() { m_CheckedDescription = nullptr; }

    bool IsValid() const { return m_Sender.HasController(); }
    StateRange GetBehaviourRange(const StateKey& key);

    bool SendStateMessage(const AnimatorStateInfo& stateInfo, int32_t layerIndex, uint32_t messageID);
    bool SendStateMachineMessage(uint32_t pathHash, int32_t layerIndex, uint32_t messageID);
    // True when at least one behaviour method ran to its end without an exception.
    bool FireMessage(const StateKey& key, StateMachineMessageArguments arguments, uint32_t messageID);

private:
    IStateMachineBehaviourSender& m_Sender;
    IStateMachineBehaviourCalls* m_Calls = nullptr;
    ScriptingObjectPtr m_Animator = nullptr;
    int32_t m_AnimatorInstanceID = 0;
    ScriptingObjectPtr m_ControllerPlayable = nullptr;
    const StateMachineBehaviourVectorDescription* m_CheckedDescription = nullptr;
    bool m_RangesSorted = false;
};

// The state machine events one controller's evaluation reports on its job, kept until the main
// thread sends them after the step: evaluation calls no script.
class StateMachineMessageQueue final : public pelvaro::animation::IStateMachineMessageSink
{
public:
    explicit StateMachineMessageQueue(IStateMachineBehaviourSender& sender) : m_Sender(sender) {}

    bool IsValid() const override { return m_Sender.HasController(); }
    bool HasBehaviours() const override { return m_Sender.HasStateMachineBehaviours(); }
    void QueueStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message) override;

    size_t GetCount() const { return m_Entries.size(); }
    // Main thread: sends the queued messages in the order reported and removes them (the storage
    // stays for the next frame). Once a behaviour removes the controller the rest are dropped.
    // True when a behaviour handled any.
    bool Send(StateMachineBehaviourPlayer& player);

private:
    struct Entry
    {
        uint32_t fullPathID;
        int32_t layerIndex;
        uint32_t message;
    };
    IStateMachineBehaviourSender& m_Sender;
    std::vector<Entry> m_Entries;
};
