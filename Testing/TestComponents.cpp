/*
 * Turns engine callbacks into entries of one static log: wake-ups and deactivations come from
 * overrides, messages from handlers that InitializeClass registers under a class's ID. The
 * handlers share Record, and a one-shot action can run after the entry is written. Nothing here
 * empties the log, so entries pile up until its user clears it.
 */
#include "Testing/TestComponents.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"

namespace
{
std::string OwnerName(const Kolvi::Component& component)
{
    return component.GetGameObjectPtr() ? component.GetGameObjectPtr()->GetName() : "";
}

void Record(Object& receiver, int32_t messageID, MessageData& data)
{
    auto& component = static_cast<Kolvi::Component&>(receiver);
    // Data is read as an int only when it carries one; other messages log 0.
    const int32_t value = data.type == kMessageParameterInt ? data.GetInt() : 0;
    RecordingComponent::s_Events.push_back({GetMessageTable()->GetMessageName(messageID), OwnerName(component), value});
}

void RecordLayersChanged(Object& receiver, int32_t messageID, MessageData& data)
{
    // Logged first, so events the action causes come after the one that triggered it.
    Record(receiver, messageID, data);
    if (auto action = RecordingComponent::s_OnLayersChangedAction)
    {
        // Cleared before the call: an action that sets off the same message would otherwise
        // re-enter itself, and an action may install a successor without losing it.
        RecordingComponent::s_OnLayersChangedAction = nullptr;
        action(static_cast<RecordingComponent&>(receiver));
    }
}

bool AnswerCanHandle(Object&, const MessageIdentifier&, MessageData&)
{
    return GeneralHandlerComponent::s_Handles;
}
} // namespace

void RecordingComponent::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnLayersChanged, &RecordLayersChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnTransformChanged, &Record, kMessageParameterInt);
    for (const MessageIdentifier* message :
         {&kOnTransformParentChanged, &kOnBeforeTransformParentChanged, &kOnTransformChildrenChanged,
          &kOnDidAddComponent, &kOnDidRemoveComponent, &kOnRectTransformDimensionsChange, &kOnRectTransformRemoved})
        RegisterMessageHandler(kClassID, *message, &Record, kMessageParameterNone);
}

void RecordingComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    s_Events.push_back({"awake", OwnerName(*this), mode});
    if (auto action = s_OnAwakeAction)
    {
        s_OnAwakeAction = nullptr;
        action(*this);
    }
}

void RecordingComponent::Deactivate(DeactivateOperation operation)
{
    s_Events.push_back({"deactivate", OwnerName(*this), operation});
    if (auto action = s_OnDeactivateAction)
    {
        s_OnDeactivateAction = nullptr;
        action(*this);
    }
}

void MismatchedComponent::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnLayersChanged, &Record, kMessageParameterInt);
}

void GeneralHandlerComponent::InitializeClass()
{
    // One handler serves all messages, and the query reads s_Handles at each call, so a test can
    // switch the answer without registering again.
    RegisterAllMessagesHandler(kClassID, &Record, &AnswerCanHandle);
}

void RegisterTestComponents(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<RecordingComponent>(registry, &RecordingComponent::InitializeClass);
    RegisterClassCallbacksOf<InheritingComponent>(registry);
    RegisterClassCallbacksOf<MismatchedComponent>(registry, &MismatchedComponent::InitializeClass);
    RegisterClassCallbacksOf<GeneralHandlerComponent>(registry, &GeneralHandlerComponent::InitializeClass);
}
