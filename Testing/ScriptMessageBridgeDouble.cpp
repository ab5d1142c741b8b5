#include "Testing/ScriptMessageBridgeDouble.h"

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
    SetScriptMessageBridge(m_Previous);
}

ScriptMessageBridgeDouble::Class& ScriptMessageBridgeDouble::AddClass(const char* assemblyName, const char* namespaceName,
                                                                      const char* name, const Class* parent)
{
    Class& added = m_Classes.emplace_back();
    added.assemblyName = assemblyName;
    added.namespaceName = namespaceName;
    added.name = name;
    added.parent = parent;
    return added;
}

ScriptingObjectPtr ScriptMessageBridgeDouble::CreateScriptingObjectForClassID(int32_t classID)
{
    for (int32_t current = classID; current > 0; current = GetClassRegistry()->GetSuperClassID(current))
        if (m_ScriptedClasses.count(current))
        {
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

ScriptingClassPtr ScriptMessageBridgeDouble::FindClass(const char* assemblyName, const char* namespaceName,
                                                       const char* className)
{
    for (const Class& scriptClass : m_Classes)
        if (scriptClass.assemblyName == assemblyName && scriptClass.namespaceName == namespaceName &&
            scriptClass.name == className)
            return Handle(scriptClass);
    return nullptr;
}

ScriptingMethodPtr ScriptMessageBridgeDouble::FindMethodInClass(ScriptingClassPtr scriptClass, const char* methodName,
                                                                int32_t parameterCount, int32_t)
{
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
