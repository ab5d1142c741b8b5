#include "Runtime/Animation/Events/FireAnimationEvent.h"

#include <cstring>

#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// 1 fired by a legacy state, 2 by an animator, else 0.
int32_t SourceOf(const AnimationEvent& event)
{
    if (event.stateSender)
        return 1;
    return event.animatorClipInfo ? 2 : 0;
}

ScriptAnimationEventRecord ScriptRecordOf(const AnimationEvent& event, Object* objectParameter)
{
    static_assert(sizeof(AnimatorStateInfo) == ScriptAnimationEventRecord::kAnimatorStateInfoSize);
    static_assert(sizeof(AnimatorClipInfo) == ScriptAnimationEventRecord::kAnimatorClipInfoSize);
    ScriptAnimationEventRecord record;
    record.time = event.time;
    record.functionName = event.functionName;
    record.stringParameter = event.data;
    record.objectParameter = objectParameter;
    record.floatParameter = event.floatParameter;
    record.intParameter = event.intParameter;
    record.messageOptions = event.messageOptions;
    record.source = SourceOf(event);
    record.state = event.stateSender;
    if (event.animatorStateInfo)
        std::memcpy(record.animatorStateInfo, event.animatorStateInfo, sizeof(AnimatorStateInfo));
    if (event.animatorClipInfo)
        std::memcpy(record.animatorClipInfo, event.animatorClipInfo, sizeof(AnimatorClipInfo));
    return record;
}

void LogUnsupportedParameters(ScriptMessageBridge& bridge, Kolvi::Component& behaviour, const AnimationEvent& event)
{
    LogMessage("Failed to call AnimationEvent " + event.functionName + " of class " +
                   bridge.GetBehaviourClassName(behaviour) +
                   ".\nThe function must have either 0 or 1 parameters and the parameter can only be: string, "
                   "float, int, enum, Object and AnimationEvent.",
               0, __FILE__, __LINE__, kLogModeError, behaviour.GetInstanceID());
}

// The script values an event hands its handlers (numbers go unboxed), each made once per firing
// on first need (script boxes and strings cannot be changed, so every handler may share them).
class EventArguments
{
public:
    EventArguments(ScriptMessageBridge& bridge, const AnimationEvent& event) : m_Bridge(bridge), m_Event(event) {}

    // What an enumeration parameter takes.
    ScriptingObjectPtr Int() { return Made(m_Int, [&] { return m_Bridge.BoxInt32(m_Event.intParameter); }); }
    ScriptingObjectPtr String()
    {
        return Made(m_String, [&] { return m_Bridge.NewString(m_Event.data.data(), int32_t(m_Event.data.size())); });
    }

private:
    template <class Make>
    static ScriptingObjectPtr Made(ScriptingObjectReference& value, Make make)
    {
        if (!value)
            value = ScriptingObjectReference(make());
        return value.Get();
    }

    ScriptMessageBridge& m_Bridge;
    const AnimationEvent& m_Event;
    ScriptingObjectReference m_Int;
    ScriptingObjectReference m_String;
};

// Calls the method with the argument its parameter asks for; false (nothing called) when the
// parameters cannot be filled. No parameter, a float and an int never come here: the bridge's
// one-argument call made those itself.
bool CallWithEventArgument(ScriptMessageBridge& bridge, Kolvi::Component& behaviour,
                           const ScriptOneArgumentMethod& found, const AnimationEvent& event, EventArguments& arguments)
{
    const ScriptingMethodPtr method = found.method;
    ScriptParameterType type = found.type;
    if (type == ScriptParameterType::kEngineObject)
    {
        Object* object = event.objectReferenceParameter.Dereference();
        if (!object)
        {
            bridge.InvokeBehaviourMethodWithNull(behaviour, method);
            return true;
        }
        if (bridge.IsObjectOfScriptClass(*object, found.parameterClass))
        {
            bridge.InvokeBehaviourMethod(behaviour, method, GetOrCreateScriptingObject(object));
            return true;
        }
        // An engine-object type of the wrong class is no argument; nor is it an enumeration.
        type = ScriptParameterType::kOther;
    }
    switch (type)
    {
    case ScriptParameterType::kEnumeration: bridge.InvokeBehaviourMethod(behaviour, method, arguments.Int()); return true;
    case ScriptParameterType::kString:
        bridge.InvokeBehaviourMethod(behaviour, method, arguments.String());
        return true;
    case ScriptParameterType::kAnimationEvent:
    {
        // Each handler gets a record of its own: it may change it.
        ScriptingObjectReference record(
            bridge.NewAnimationEvent(ScriptRecordOf(event, event.objectReferenceParameter.Dereference())));
        bridge.InvokeBehaviourMethod(behaviour, method, record.Get());
        return true;
    }
    default: LogUnsupportedParameters(bridge, behaviour, event); return false;
    }
}
} // namespace

bool FireAnimationEvent(AnimationEvent& event, Kolvi::Component& component, ScriptingObjectPtr stateSender,
                        const AnimatorStateInfo* animatorStateInfo, const AnimatorClipInfo* animatorClipInfo)
{
    Kolvi::GameObject* gameObject = component.GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActive())
        return false;
    ScriptMessageBridge* bridge = GetScriptMessageBridge();
    if (!bridge)
        return true;
    EventArguments arguments(*bridge, event);
    // Forbidden for the whole walk: between two handlers only the lookups run.
    const bool wasForbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    gameObject->ForEachScriptBehaviour([&](Kolvi::Component& behaviour) {
        if (!behaviour.GetScriptingObject())
            return true;
        // A number or no argument: found and called in one step, the context unread.
        const ScriptOneArgumentCall call = bridge->CallBehaviourOneArgumentMethod(
            behaviour, event.functionName, event.floatParameter, event.intParameter);
        if (call.called)
        {
            event.stateSender = nullptr;
            event.animatorStateInfo = nullptr;
            event.animatorClipInfo = nullptr;
            return true;
        }
        if (!call.found.method)
            return true;
        event.stateSender = stateSender;
        event.animatorStateInfo = animatorStateInfo;
        event.animatorClipInfo = animatorClipInfo;
        if (CallWithEventArgument(*bridge, behaviour, call.found, event, arguments))
        {
            event.stateSender = nullptr;
            event.animatorStateInfo = nullptr;
            event.animatorClipInfo = nullptr;
        }
        return true;
    });
    SetDestroyImmediateForbidden(wasForbidden);
    return true;
}
