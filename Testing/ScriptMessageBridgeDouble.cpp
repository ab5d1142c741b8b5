#include "Testing/ScriptMessageBridgeDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Testing/ScriptBehaviourStandIn.h"
#include "Testing/ScriptingTwinDouble.h"

ScriptMessageBridgeDouble::ScriptMessageBridgeDouble(ScriptingTwinDouble& twins)
    : m_Twins(twins), m_Previous(GetScriptMessageBridge())
{
    SetScriptMessageBridge(this);
}

ScriptMessageBridgeDouble::~ScriptMessageBridgeDouble()
{
    // Doubles must be destroyed in reverse order of creation: if the older of two died first, the
    // newer would then reinstall it as a dangling pointer.
    SetScriptMessageBridge(m_Previous);
}

ScriptMessageBridgeDouble::Class& ScriptMessageBridgeDouble::AddClass(const char* assemblyName, const char* namespaceName,
                                                                      const char* name, const Class* parent)
{
    // Growing a deque at the back leaves earlier elements in place, so the returned reference,
    // parent pointers and handles survive later AddClass calls.
    Class& added = m_Classes.emplace_back();
    added.assemblyName = assemblyName;
    added.namespaceName = namespaceName;
    added.name = name;
    added.parent = parent;
    return added;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::CreateScriptingObjectForClassID(int32_t classID)
{
    // Walks from the class towards its root, ending at an ID of 0 or below. With 24 marked as
    // scripted, a request for 31 whose superclass is 24 misses once, then matches and gets a twin.
    for (int32_t current = classID; current > 0; current = GetClassRegistry()->GetSuperClassID(current))
        if (m_ScriptedClasses.count(current))
        {
            // The lock guards the twin double's list, which CreateTwin appends to.
            // m_ScriptedClasses is read outside it, so classes must be marked before other threads
            // ask.
            std::lock_guard<std::mutex> lock(m_TwinLock);
            ++m_CreatedTwins;
            return m_Twins.CreateTwin(nullptr, 0);
        }
    return nullptr;
}

ScriptingMethodPtr ScriptMessageBridgeDouble::FindBehaviourMethod(Kolvi::Component& behaviour, const char* methodName)
{
    const auto* standIn = dynamic_cast<StandIn::UserBehaviour*>(&behaviour);
    const StandIn::ScriptClass* script = standIn ? standIn->GetScript() : nullptr;
    const StandIn::ScriptClass::Method* method = script ? script->FindMethod(methodName) : nullptr;
    return reinterpret_cast<ScriptingMethodPtr>(method);
}

void ScriptMessageBridgeDouble::InvokeBehaviourMethod(Kolvi::Component& behaviour, ScriptingMethodPtr method,
                                                      ScriptingObjectPtr argument)
{
    (*reinterpret_cast<const StandIn::ScriptClass::Method*>(method))(static_cast<StandIn::UserBehaviour&>(behaviour),
                                                                     argument);
}

ScriptOneArgumentMethod ScriptMessageBridgeDouble::FindBehaviourOneArgumentMethod(Kolvi::Component& behaviour,
                                                                                   std::string_view methodName)
{
    return {FindBehaviourMethod(behaviour, std::string(methodName).c_str()), ScriptParameterType::kNoParameter, nullptr};
}

ScriptOneArgumentCall ScriptMessageBridgeDouble::CallBehaviourOneArgumentMethod(Kolvi::Component& behaviour,
                                                                                std::string_view methodName, float,
                                                                                int32_t)
{
    ScriptOneArgumentCall call{FindBehaviourOneArgumentMethod(behaviour, methodName)};
    if (call.found.method)
    {
        InvokeBehaviourMethod(behaviour, call.found.method, nullptr);
        call.called = true;
    }
    return call;
}

bool ScriptMessageBridgeDouble::IsObjectOfScriptClass(Object&, ScriptingClassPtr)
{
    return false;
}

std::string ScriptMessageBridgeDouble::GetBehaviourClassName(Kolvi::Component& behaviour)
{
    const auto* standIn = dynamic_cast<StandIn::UserBehaviour*>(&behaviour);
    const StandIn::ScriptClass* script = standIn ? standIn->GetScript() : nullptr;
    return script ? script->name : "";
}

void ScriptMessageBridgeDouble::InvokeBehaviourMethodWithNull(Kolvi::Component& behaviour, ScriptingMethodPtr method)
{
    InvokeBehaviourMethod(behaviour, method, nullptr);
}

ScriptingObjectPtr ScriptMessageBridgeDouble::NewAnimationEvent(const ScriptAnimationEventRecord&)
{
    return nullptr;
}

ScriptingClassPtr ScriptMessageBridgeDouble::GetObjectClass(ScriptingObjectPtr)
{
    return nullptr;
}

bool ScriptMessageBridgeDouble::IsPlayableCallback(ScriptingMethodPtr, PlayableCallback)
{
    return false;
}

// Unreachable: without an object class no playable has a callback to call.
void ScriptMessageBridgeDouble::InvokePlayableFrameCallback(ScriptingMethodPtr, ScriptingObjectPtr,
                                                            const ScriptPlayableFrame&, PlayableCallback,
                                                            ScriptingObjectPtr)
{
    ADD_FAILURE() << "a playable callback reached the bridge double";
}

void ScriptMessageBridgeDouble::InvokePlayableTimeCallback(ScriptingMethodPtr, ScriptingObjectPtr, float)
{
    ADD_FAILURE() << "a playable callback reached the bridge double";
}

void ScriptMessageBridgeDouble::InvokePlayableStateCallback(ScriptingMethodPtr, ScriptingObjectPtr, int32_t)
{
    ADD_FAILURE() << "a playable callback reached the bridge double";
}

// The double's twins hold no engine node.
void ScriptMessageBridgeDouble::ClearPlayableEngineReference(ScriptingObjectPtr) {}

// The assembly name is ignored, so of two classes with equal namespace and name in different
// assemblies the first added wins. The other two names must be non-null, because they are compared
// with std::string.
ScriptingClassPtr ScriptMessageBridgeDouble::FindClass(const char*, const char* namespaceName, const char* className)
{
    // Classes in the order they were added, as the runtime searches its assemblies.
    for (const Class& scriptClass : m_Classes)
        if (scriptClass.namespaceName == namespaceName && scriptClass.name == className)
            return Handle(scriptClass);
    return nullptr;
}

ScriptingMethodPtr ScriptMessageBridgeDouble::FindMethodInClass(ScriptingClassPtr scriptClass, const char* methodName,
                                                                int32_t parameterCount, int32_t)
{
    // A negative count accepts any overload: with Run of 0 and then 2 parameters, -1 finds the
    // first and 2 the second. Parents are not searched; a caller that wants inherited methods
    // climbs with GetParentClass.
    for (const Method& method : Get(scriptClass).methods)
        if (method.name == methodName && (parameterCount < 0 || method.parameterCount == parameterCount))
            return Handle(method);
    return nullptr;
}

ScriptingClassPtr ScriptMessageBridgeDouble::GetParentClass(ScriptingClassPtr scriptClass)
{
    const Class* parent = Get(scriptClass).parent;
    return parent ? Handle(*parent) : nullptr;
}

bool ScriptMessageBridgeDouble::ClassPassesSkipTest(ScriptingClassPtr scriptClass)
{
    return Get(scriptClass).passesSkipTest;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::AddValue(Value::Kind kind)
{
    // The new record starts with one reference, which belongs to the caller. The makers below fill
    // it through m_Values.back(), so no other value may be added in between.
    Value& added = m_Values.emplace_back();
    added.kind = kind;
    return reinterpret_cast<ScriptingObjectPtr>(&added);
}

ScriptMessageBridgeDouble::Value* ScriptMessageBridgeDouble::FindMutableValue(ScriptingObjectPtr object)
{
    // Compares addresses without dereferencing the handle, so null, a twin or a foreign pointer
    // gives null.
    for (Value& value : m_Values)
        if (reinterpret_cast<ScriptingObjectPtr>(&value) == object)
            return &value;
    return nullptr;
}

const ScriptMessageBridgeDouble::Value* ScriptMessageBridgeDouble::FindValue(ScriptingObjectPtr object) const
{
    return const_cast<ScriptMessageBridgeDouble*>(this)->FindMutableValue(object);
}

int32_t ScriptMessageBridgeDouble::GetLiveValueCount() const
{
    int32_t live = 0;
    for (const Value& value : m_Values)
        live += value.references > 0 ? 1 : 0;
    return live;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::NewString(const char* utf8, int32_t length)
{
    ScriptingObjectPtr made = AddValue(Value::kString);
    m_Values.back().text.assign(utf8, size_t(length));
    return made;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::BoxInt32(int32_t value)
{
    ScriptingObjectPtr made = AddValue(Value::kInt32);
    m_Values.back().integer = value;
    return made;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::BoxFloat(float value)
{
    ScriptingObjectPtr made = AddValue(Value::kFloat);
    m_Values.back().real = value;
    return made;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::NewObjectArray(int32_t length)
{
    ScriptingObjectPtr made = AddValue(Value::kObjectArray);
    m_Values.back().elements.resize(size_t(length));
    return made;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::NewStringArray(int32_t length)
{
    ScriptingObjectPtr made = AddValue(Value::kStringArray);
    m_Values.back().elements.resize(size_t(length));
    return made;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::NewPointerArray(void* const* pointers, int32_t count)
{
    ScriptingObjectPtr made = AddValue(Value::kPointerArray);
    if (count > 0)
        m_Values.back().pointers.assign(pointers, pointers + count);
    return made;
}

void ScriptMessageBridgeDouble::SetArrayElement(ScriptingObjectPtr array, int32_t index, ScriptingObjectPtr value)
{
    Value* target = FindMutableValue(array);
    if (!target || index < 0 || size_t(index) >= target->elements.size())
        return;
    Value* stored = FindMutableValue(value);
    // A string array takes strings or null; a boxed integer is dropped here and the old element
    // stays.
    if (target->kind == Value::kStringArray && value && (!stored || stored->kind != Value::kString))
        return;
    // Count the new reference before releasing the old one. Storing an element over itself goes 1,
    // 2, 1; the other order would reach 0 and free a value still in the array.
    if (stored)
        ++stored->references;
    ReleaseObject(std::exchange(target->elements[size_t(index)], value));
}

void ScriptMessageBridgeDouble::ReleaseObject(ScriptingObjectPtr object)
{
    Value* value = FindMutableValue(object);
    // Passes only on the step from 1 to 0. A string with the maker's reference and an array's has
    // 2, so the maker's release leaves 1 and returns; a further release at 0 cannot go negative.
    if (!value || value->references == 0 || --value->references > 0)
        return;
    for (ScriptingObjectPtr element : value->elements)
        ReleaseObject(element);
}

bool ScriptMessageBridgeDouble::InvokeStaticMethod(ScriptingMethodPtr method)
{
    const Method& called = *reinterpret_cast<const Method*>(method);
    // Recorded before the body runs, so static calls made inside it are listed after their caller,
    // and a raising method is listed too.
    m_StaticCalls.push_back(called.name);
    if (called.body)
        called.body();
    return !called.raises;
}

bool ScriptMessageBridgeDouble::InvokeStaticMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr)
{
    return InvokeStaticMethod(method);
}
