#pragma once
// A stand-in for the scripting bridge's side of script twins and script messages. While it
// lives it is the installed bridge: engine classes marked as scripted get blank twins from the
// twin double, the script-behaviour stand-in's methods are found and called through its method
// table, and a small table of script classes answers the method searches. Twin creation takes
// a lock, so several threads may ask at once.
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"

class ScriptingTwinDouble;

class ScriptMessageBridgeDouble : public ScriptMessageBridge
{
public:
    struct Method
    {
        std::string name;
        int32_t parameterCount;
    };
    struct Class
    {
        std::string assemblyName;
        std::string namespaceName;
        std::string name;
        const Class* parent = nullptr;
        bool passesSkipTest = false;
        std::deque<Method> methods;
    };

    explicit ScriptMessageBridgeDouble(ScriptingTwinDouble& twins);
    ~ScriptMessageBridgeDouble() override;
    ScriptMessageBridgeDouble(const ScriptMessageBridgeDouble&) = delete;
    ScriptMessageBridgeDouble& operator=(const ScriptMessageBridgeDouble&) = delete;

    // Objects of the class and of its subclasses get twins.
    void AddScriptedClass(int32_t classID) { m_ScriptedClasses.insert(classID); }
    Class& AddClass(const char* assemblyName, const char* namespaceName, const char* name, const Class* parent);
    static ScriptingClassPtr Handle(const Class& scriptClass) { return reinterpret_cast<ScriptingClassPtr>(&scriptClass); }
    static ScriptingMethodPtr Handle(const Method& method) { return reinterpret_cast<ScriptingMethodPtr>(&method); }
    int32_t GetCreatedTwinCount() const { return m_CreatedTwins.load(); }

    ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID) override;
    ScriptingMethodPtr FindBehaviourMethod(Kolvi::Component& behaviour, const char* methodName) override;
    void InvokeBehaviourMethod(Kolvi::Component& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr argument) override;
    ScriptingClassPtr FindClass(const char* assemblyName, const char* namespaceName, const char* className) override;
    ScriptingMethodPtr FindMethodInClass(ScriptingClassPtr scriptClass, const char* methodName, int32_t parameterCount,
                                         int32_t flags) override;
    ScriptingClassPtr GetParentClass(ScriptingClassPtr scriptClass) override;
    bool ClassPassesSkipTest(ScriptingClassPtr scriptClass) override;

private:
    static const Class& Get(ScriptingClassPtr scriptClass) { return *reinterpret_cast<const Class*>(scriptClass); }

    ScriptingTwinDouble& m_Twins;
    ScriptMessageBridge* m_Previous;
    std::set<int32_t> m_ScriptedClasses;
    std::deque<Class> m_Classes;
    std::mutex m_TwinLock;
    std::atomic<int32_t> m_CreatedTwins{0};
};
