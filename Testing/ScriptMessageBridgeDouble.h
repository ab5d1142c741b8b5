#pragma once
// A stand-in for the scripting bridge's side of script twins and script messages. While it
// lives it is the installed bridge: engine classes marked as scripted get blank twins from the
// twin double, the script-behaviour stand-in's methods are found and called through its method
// table, and a small table of script classes answers the method searches. New strings, boxes
// and arrays become value records that tests read back (with their reference counts), and
// static method calls are recorded by method name. Twin creation takes a lock, so several
// threads may ask at once; the rest is for the main thread.
#include <atomic>
#include <deque>
#include <functional>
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
        // What a static call of the method does; raises: the call ends in a script exception.
        std::function<void()> body = {};
        bool raises = false;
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

    // A script value made through the bridge. A value whose references reach 0 is freed: its
    // record stays for reading, and it gives back the references its array elements held.
    struct Value
    {
        enum Kind
        {
            kString,
            kInt32,
            kFloat,
            kObjectArray,
            kStringArray,
            kPointerArray,
        };
        Kind kind = kString;
        std::string text;
        int32_t integer = 0;
        float real = 0;
        std::vector<ScriptingObjectPtr> elements;
        // A pointer array's addresses (they hold no references).
        std::vector<void*> pointers;
        int32_t references = 1;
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
    // Null when the object is not a value this double made.
    const Value* FindValue(ScriptingObjectPtr object) const;
    // Values made and not yet freed.
    int32_t GetLiveValueCount() const;
    // Names of the static methods called, in call order.
    const std::vector<std::string>& GetStaticCalls() const { return m_StaticCalls; }

    ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID) override;
    ScriptingMethodPtr FindBehaviourMethod(Kolvi::Component& behaviour, const char* methodName) override;
    void InvokeBehaviourMethod(Kolvi::Component& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr argument) override;
    ScriptingClassPtr FindClass(const char* assemblyName, const char* namespaceName, const char* className) override;
    ScriptingMethodPtr FindMethodInClass(ScriptingClassPtr scriptClass, const char* methodName, int32_t parameterCount,
                                         int32_t flags) override;
    ScriptingClassPtr GetParentClass(ScriptingClassPtr scriptClass) override;
    bool ClassPassesSkipTest(ScriptingClassPtr scriptClass) override;
    // Stand-in methods take whatever argument they are given, so they declare no parameter; no
    // object has a script class here, and there is no script animation event class.
    ScriptOneArgumentMethod FindBehaviourOneArgumentMethod(Kolvi::Component& behaviour,
                                                           std::string_view methodName) override;
    // Every stand-in method is found without parameters, so each is called at once with null.
    ScriptOneArgumentCall CallBehaviourOneArgumentMethod(Kolvi::Component& behaviour, std::string_view methodName,
                                                         float floatValue, int32_t intValue) override;
    bool IsObjectOfScriptClass(Object& object, ScriptingClassPtr scriptClass) override;
    std::string GetBehaviourClassName(Kolvi::Component& behaviour) override;
    void InvokeBehaviourMethodWithNull(Kolvi::Component& behaviour, ScriptingMethodPtr method) override;
    ScriptingObjectPtr NewAnimationEvent(const ScriptAnimationEventRecord& record) override;
    // No object has a script class here, so no playable resolves a callback and none is called.
    ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object) override;
    bool IsPlayableCallback(ScriptingMethodPtr method, PlayableCallback callback) override;
    void InvokePlayableFrameCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable,
                                     const ScriptPlayableFrame& frame, PlayableCallback callback,
                                     ScriptingObjectPtr playerData) override;
    void InvokePlayableTimeCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable, float time) override;
    void InvokePlayableStateCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable, int32_t state) override;
    void ClearPlayableEngineReference(ScriptingObjectPtr playable) override;
    ScriptingObjectPtr NewString(const char* utf8, int32_t length) override;
    ScriptingObjectPtr BoxInt32(int32_t value) override;
    ScriptingObjectPtr BoxFloat(float value) override;
    ScriptingObjectPtr NewObjectArray(int32_t length) override;
    ScriptingObjectPtr NewStringArray(int32_t length) override;
    ScriptingObjectPtr NewPointerArray(void* const* pointers, int32_t count) override;
    void SetArrayElement(ScriptingObjectPtr array, int32_t index, ScriptingObjectPtr value) override;
    void ReleaseObject(ScriptingObjectPtr object) override;
    bool InvokeStaticMethod(ScriptingMethodPtr method) override;
    // Calls as InvokeStaticMethod does; the argument is the caller's and is not kept.
    bool InvokeStaticMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument) override;

private:
    ScriptingObjectPtr AddValue(Value::Kind kind);
    Value* FindMutableValue(ScriptingObjectPtr object);
    static const Class& Get(ScriptingClassPtr scriptClass) { return *reinterpret_cast<const Class*>(scriptClass); }

    ScriptingTwinDouble& m_Twins;
    ScriptMessageBridge* m_Previous;
    std::set<int32_t> m_ScriptedClasses;
    std::deque<Class> m_Classes;
    std::deque<Value> m_Values;
    std::vector<std::string> m_StaticCalls;
    std::mutex m_TwinLock;
    std::atomic<int32_t> m_CreatedTwins{0};
};
