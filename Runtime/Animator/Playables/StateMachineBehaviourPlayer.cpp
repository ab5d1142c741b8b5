/*
 * Delivers state and state machine messages to the script behaviours attached to a controller's
 * states. A message is looked up by path hash and layer, which gives a range in an index list;
 * each index names a behaviour, and the installed calls resolve and invoke it. State machine
 * messages can also be queued during a step and sent afterwards. Callbacks may replace the
 * controller, so both the firing loop and the queue compare the behaviour description after each
 * call and stop when it changes. Bind has to run before sending for the arguments to carry the
 * animator and playable.
 */
#include "Runtime/Animator/Playables/StateMachineBehaviourPlayer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// The scripting side's slot of OnStateEnter; the other six follow it.
constexpr int32_t kOnStateEnterSlot = 21;
// Not owned here. It serves every player that has no calls of its own.
IStateMachineBehaviourCalls* g_StateMachineBehaviourCalls = nullptr;
} // namespace

namespace
{
std::vector<IAnimatorBehaviourHolder*>& BehaviourHolders()
{
    // Built on first use, so a holder registering during static initialisation finds a live list.
    static std::vector<IAnimatorBehaviourHolder*> holders;
    return holders;
}
} // namespace

void AddAnimatorBehaviourHolder(IAnimatorBehaviourHolder& holder) { BehaviourHolders().push_back(&holder); }

// Drops every entry for the holder, even if it was added twice, and does nothing if it isn't
// listed.
void RemoveAnimatorBehaviourHolder(IAnimatorBehaviourHolder& holder)
{
    std::vector<IAnimatorBehaviourHolder*>& holders = BehaviourHolders();
    holders.erase(std::remove(holders.begin(), holders.end(), &holder), holders.end());
}

void SetStateMachineBehaviourCalls(IStateMachineBehaviourCalls* calls)
{
    // The old calls must still be alive here, because the holders release through them before the
    // new ones take over.
    IStateMachineBehaviourCalls* old = g_StateMachineBehaviourCalls;
    if (old && old != calls)
    {
        // Copies outliving the calls that made them could never be destroyed. A release may
        // destroy a holder's objects but not holders, so a copy of the list serves.
        const std::vector<IAnimatorBehaviourHolder*> holders = BehaviourHolders();
        for (IAnimatorBehaviourHolder* holder : holders)
            holder->ReleaseBehavioursOf(*old);
    }
    g_StateMachineBehaviourCalls = calls;
}

IStateMachineBehaviourCalls* GetStateMachineBehaviourCalls()
{
    return g_StateMachineBehaviourCalls;
}

// ID 1 gives slot 21, 4 gives 23 and 64 gives 27. Zero, combined bits such as 3, and anything
// above 64 give -1.
int32_t GetStateMachineMessageMethodSlot(uint32_t messageID)
{
    // One bit each, in slot order from OnStateEnter.
    if (messageID == 0 || messageID > 64 || (messageID & (messageID - 1)) != 0)
        return -1;
    int32_t bit = 0;
    while ((messageID >> bit) != 1)
        ++bit;
    return kOnStateEnterSlot + bit;
}

bool AreStateRangesSorted(const StateRangeMap& ranges)
{
    return std::is_sorted(ranges.entries.begin(), ranges.entries.end(),
                          [](const StateRangeEntry& a, const StateRangeEntry& b) { return a.first < b.first; });
}

// Pass sorted only when AreStateRangesSorted holds, or the binary search can miss a key that is
// there. With duplicate keys both searches return the first entry.
StateRange FindStateRange(const StateRangeMap& ranges, const StateKey& key, bool sorted)
{
    const auto& entries = ranges.entries;
    if (sorted)
    {
        auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                      [](const StateRangeEntry& entry, const StateKey& k) { return entry.first < k; });
        // lower_bound may stop at a larger key, so equality still has to be checked.
        if (found != entries.end() && found->first == key)
            return found->second;
        return {};
    }
    for (const StateRangeEntry& entry : entries)
        if (entry.first == key)
            return entry.second;
    return {};
}

IStateMachineBehaviourCalls* StateMachineBehaviourPlayer::GetCalls() const
{
    return m_Calls ? m_Calls : g_StateMachineBehaviourCalls;
}

void StateMachineBehaviourPlayer::Bind(ScriptingObjectPtr animator, int32_t animatorInstanceID,
                                       ScriptingObjectPtr controllerPlayable)
{
    m_Animator = animator;
    m_AnimatorInstanceID = animatorInstanceID;
    m_ControllerPlayable = controllerPlayable;
}

// Remembers the sort check for the last description seen, so a new controller costs one pass over
// its ranges.
StateRange StateMachineBehaviourPlayer::GetBehaviourRange(const StateKey& key)
{
    const StateMachineBehaviourVectorDescription* description = m_Sender.GetStateMachineBehaviourDescription();
    if (description == nullptr)
        return {};
    // Stored order is kept as loaded: check it once per controller, not per message.
    if (description != m_CheckedDescription)
    {
        m_CheckedDescription = description;
        m_RangesSorted = AreStateRangesSorted(description->m_StateMachineBehaviourRanges);
    }
    return FindStateRange(description->m_StateMachineBehaviourRanges, key, m_RangesSorted);
}

bool StateMachineBehaviourPlayer::SendStateMessage(const AnimatorStateInfo& stateInfo, int32_t layerIndex,
                                                   uint32_t messageID)
{
    StateMachineMessageArguments arguments;
    arguments.animator = m_Animator;
    arguments.stateInfo = stateInfo;
    arguments.layerIndex = layerIndex;
    arguments.isStateMessage = true;
    return FireMessage({static_cast<uint32_t>(stateInfo.m_FullPath), layerIndex}, arguments, messageID);
}

// The layer only helps to find the range; unlike a state message, it isn't passed on in the
// arguments.
bool StateMachineBehaviourPlayer::SendStateMachineMessage(uint32_t pathHash, int32_t layerIndex, uint32_t messageID)
{
    StateMachineMessageArguments arguments;
    arguments.animator = m_Animator;
    arguments.pathHash = static_cast<int32_t>(pathHash);
    arguments.isStateMessage = false;
    return FireMessage({pathHash, layerIndex}, arguments, messageID);
}

// Returns true if at least one behaviour's method was invoked successfully. Later failures don't
// undo that.
bool StateMachineBehaviourPlayer::FireMessage(const StateKey& key, StateMachineMessageArguments arguments,
                                              uint32_t messageID)
{
    const dynamic_array<BehaviourReference>* behaviours = m_Sender.GetStateMachineBehaviours();
    const StateMachineBehaviourVectorDescription* description = m_Sender.GetStateMachineBehaviourDescription();
    IStateMachineBehaviourCalls* calls = GetCalls();
    // No script side installed: no behaviour can hear it.
    if (behaviours == nullptr || description == nullptr || calls == nullptr)
        return false;
    const StateRange range = GetBehaviourRange(key);
    const auto& indices = description->m_StateMachineBehaviourIndices;
    // A stored range may reach past the index list: clamp it rather than read beyond.
    const uint64_t end = std::min<uint64_t>(uint64_t(range.m_StartIndex) + range.m_Count, indices.size());
    const int32_t slot = GetStateMachineMessageMethodSlot(messageID);
    const int32_t argumentCount = arguments.isStateMessage ? 3 : 2;
    bool handled = false;
    // Start 6 and count 5 on a list of 8 visits 6 and 7. A start past the end visits nothing, and
    // the 64-bit sum can't wrap.
    for (uint64_t i = range.m_StartIndex; i < end; ++i)
    {
        // An earlier callback may have taken the controller away, so this is asked before each
        // behaviour.
        if (!m_Sender.HasController())
            break;
        const uint32_t behaviourIndex = indices[size_t(i)];
        if (behaviourIndex >= behaviours->size())
            continue;
        Object* behaviour = calls->ResolveEnabledBehaviour((*behaviours)[behaviourIndex]);
        if (behaviour == nullptr)
            continue;
        // Checked only after a behaviour resolves, so an unknown ID warns once per enabled
        // behaviour and stays silent when there is none.
        if (slot < 0)
        {
            char text[48];
            std::snprintf(text, sizeof(text), "Unknow Message ID: %x", messageID);
            LogMessage(text, 0, "", 63, kLogModeWarning, m_AnimatorInstanceID, 0, 0);
            continue;
        }
        const int32_t parameterCount = calls->GetMethodParameterCount(behaviour, slot);
        if (parameterCount < 0)
            continue;
        StateMachineMessageArguments call = arguments;
        // The playable is an optional last parameter: a state message passes it to methods with 4
        // parameters, a state machine message to those with 3.
        call.appendControllerPlayable = parameterCount == argumentCount + 1;
        call.controllerPlayable = call.appendControllerPlayable ? m_ControllerPlayable : nullptr;
        if (calls->InvokeMethod(behaviour, slot, call))
            handled = true;
        // A method that set another controller ends this controller's message.
        if (m_Sender.GetStateMachineBehaviourDescription() != description)
            break;
    }
    return handled;
}

void StateMachineMessageQueue::QueueStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message)
{
    m_Entries.push_back({fullPathID, layerIndex, message});
}

bool StateMachineMessageQueue::Send(StateMachineBehaviourPlayer& player)
{
    bool handled = false;
    // Only what the step queued: a callback that evaluates again queues for the next send.
    const size_t count = m_Entries.size();
    // The entries name the states of the controller that queued them.
    const StateMachineBehaviourVectorDescription* description = m_Sender.GetStateMachineBehaviourDescription();
    size_t sent = 0;
    bool replaced = false;
    for (; sent < count && player.IsValid() && !replaced; ++sent)
    {
        // A copy, because the callback may queue more messages and make the vector reallocate.
        const Entry entry = m_Entries[sent];
        if (player.SendStateMachineMessage(entry.fullPathID, entry.layerIndex, entry.message))
            handled = true;
        replaced = m_Sender.GetStateMachineBehaviourDescription() != description;
    }
    // An invalid player drops everything, including what callbacks queued. Otherwise, if the
    // second of 5 messages replaces the controller and 2 new ones arrive, the first 5 go unsent or
    // not and the 2 stay.
    if (!player.IsValid())
        m_Entries.clear();
    else
        // The old controller's entries go; what the new one queued meanwhile stays.
        m_Entries.erase(m_Entries.begin(), m_Entries.begin() + std::ptrdiff_t(replaced ? count : sent));
    return handled;
}
