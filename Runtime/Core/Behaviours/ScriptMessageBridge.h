#pragma once
// What the script twins and script messages need of the scripting bridge: new twins by engine
// class, a script behaviour's methods by name and their invocation, the script classes'
// method search, new script strings, boxes and arrays, and calls of static methods. The bridge installs its implementation at start-up; until then there is no
// script class, method or twin, so every lookup answers null.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "Runtime/Core/Objects/ScriptingTwin.h"

namespace Kolvi
{
class Component;
}
struct ScriptingClass;  // the script runtime's class, opaque to the engine
struct ScriptingMethod; // the script runtime's method, opaque to the engine
using ScriptingClassPtr = const ScriptingClass*;
using ScriptingMethodPtr = const ScriptingMethod*;

// What a script method takes, as an engine call that fills at most one parameter sees it: no
// parameter, more than one, or the kind of its only one (an engine object is any class deriving
// from the script side's engine object; an enumeration is any enumeration type).
enum class ScriptParameterType : int32_t
{
    kNoParameter,
    kSeveralParameters,
    kFloat,
    kInt,
    kString,
    kAnimationEvent,
    kEngineObject,
    kEnumeration,
    kOther,
};

// A script method found for a call of at most one argument: the kind of its parameters and an
// engine object parameter's class (null otherwise).
struct ScriptOneArgumentMethod
{
    ScriptingMethodPtr method = nullptr;
    ScriptParameterType type = ScriptParameterType::kNoParameter;
    ScriptingClassPtr parameterClass = nullptr;
};

// The answer of a call by name of at most one argument: the method found and whether it was
// called already.
struct ScriptOneArgumentCall
{
    ScriptOneArgumentMethod found;
    bool called = false;
};

// The script-visible record of a fired animation event, in the script class's field order; the
// two animator records are copied byte for byte as the animator lays them out.
struct ScriptAnimationEventRecord
{
    static constexpr size_t kAnimatorStateInfoSize = 36;
    static constexpr size_t kAnimatorClipInfoSize = 8;

    float time = 0;
    std::string_view functionName;
    std::string_view stringParameter;
    // The object parameter's engine object, null when the reference resolves to none.
    Object* objectParameter = nullptr;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // 1 fired by a legacy state, 2 by an animator, else 0.
    int32_t source = 0;
    // The firing state's script wrapper, or null.
    ScriptingObjectPtr state = nullptr;
    uint8_t animatorStateInfo[kAnimatorStateInfoSize] = {};
    uint8_t animatorClipInfo[kAnimatorClipInfoSize] = {};
};

// The script view of a playable graph's frame, as the playables' frame callbacks take it.
struct ScriptPlayableFrame
{
    int32_t frameID = 0;
    double time = 0;
    double previousTime = 0;
    float timeScale = 0;
};

// The callbacks a script playable's class may define, each with the one parameter list the
// director passes: (frame), (frame, player data object), (time as a float), (play state).
enum class PlayableCallback : int32_t
{
    kPrepareFrame,
    kProcessFrame,
    kOnSetTime,
    kOnSetPlayState,
    kCount,
};

// Bits of the method search: 8 keeps the search in the class itself.
enum ScriptingMethodSearchFlags : int32_t
{
    kSearchAnyMethod = 0,
    kSearchOnlyThisClass = 8,
};

class ScriptMessageBridge
{
public:
    virtual ~ScriptMessageBridge() = default;
    // A new script object of the scripting class registered for the engine class or its nearest
    // registered base, not yet bound to an engine object; null when none has one. The runtime
    // frees it when nothing keeps it.
    virtual ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID) = 0;
    // The method of the behaviour's script with that name, or null.
    virtual ScriptingMethodPtr FindBehaviourMethod(Kolvi::Component& behaviour, const char* methodName) = 0;
    // Calls the method on the behaviour's script object; script exceptions stay in the bridge,
    // which logs them with the script's instance identifier, and an enumerator the method
    // returns runs as a coroutine of the script.
    virtual void InvokeBehaviourMethod(Kolvi::Component& behaviour, ScriptingMethodPtr method,
                                       ScriptingObjectPtr argument) = 0;
    // The first class of that namespace and name, searching the core library and then every loaded
    // script assembly in order; the assembly name does not narrow the search (a class moved to
    // another assembly is still found).
    virtual ScriptingClassPtr FindClass(const char* assemblyName, const char* namespaceName, const char* className) = 0;
    // The class's own method of that name with that parameter count (-1 any) matching the flags.
    virtual ScriptingMethodPtr FindMethodInClass(ScriptingClassPtr scriptClass, const char* methodName,
                                                 int32_t parameterCount, int32_t flags) = 0;
    // Null at the root.
    virtual ScriptingClassPtr GetParentClass(ScriptingClassPtr scriptClass) = 0;

    // The behaviour's method of that name (null when none) and its parameters as a one-argument
    // call sees them, kept per script class and name until the class's scripts are rebuilt, so a
    // call made every frame finds it without a search.
    virtual ScriptOneArgumentMethod FindBehaviourOneArgumentMethod(Kolvi::Component& behaviour,
                                                                   std::string_view methodName) = 0;
    // The method FindBehaviourOneArgumentMethod finds, called at once when it takes no parameter
    // (as InvokeBehaviourMethod with null), a float or a 32-bit int (the value given for its
    // kind, unboxed); one of any other kind is handed back uncalled, for the
    // caller to make its argument. One call where a lookup and an invocation were two.
    virtual ScriptOneArgumentCall CallBehaviourOneArgumentMethod(Kolvi::Component& behaviour,
                                                                 std::string_view methodName, float floatValue,
                                                                 int32_t intValue) = 0;
    // Whether the object's script class (its script's for a script behaviour, else the one
    // registered for its engine class) is scriptClass or derives from it.
    virtual bool IsObjectOfScriptClass(Object& object, ScriptingClassPtr scriptClass) = 0;
    // The class name of the behaviour's script asset, else of its script class ("" for none).
    virtual std::string GetBehaviourClassName(Kolvi::Component& behaviour) = 0;
    // Calls a method whose one parameter is a reference with null, as InvokeBehaviourMethod
    // calls it with a value.
    virtual void InvokeBehaviourMethodWithNull(Kolvi::Component& behaviour, ScriptingMethodPtr method) = 0;
    // A new script animation event holding the record, with one reference the caller owns;
    // null when the script side has no such class.
    virtual ScriptingObjectPtr NewAnimationEvent(const ScriptAnimationEventRecord& record) = 0;
    // The runtime's per-class test that SkipClassesWhile walks up on.
    virtual bool ClassPassesSkipTest(ScriptingClassPtr scriptClass) = 0;

    // Script playables. The object's class (null for null).
    virtual ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object) = 0;
    // Whether the instance method takes the parameter list the director passes to that callback;
    // a method of the name with another list is never called with it.
    virtual bool IsPlayableCallback(ScriptingMethodPtr method, PlayableCallback callback) = 0;
    // Calls a callback on the playable's script object; a script exception stays in the bridge,
    // which logs it. playerData goes only to kProcessFrame.
    virtual void InvokePlayableFrameCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable,
                                             const ScriptPlayableFrame& frame, PlayableCallback callback,
                                             ScriptingObjectPtr playerData) = 0;
    virtual void InvokePlayableTimeCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable, float time) = 0;
    virtual void InvokePlayableStateCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable,
                                             int32_t state) = 0;
    // Clears the engine node the playable's script object holds, so it reads as released.
    virtual void ClearPlayableEngineReference(ScriptingObjectPtr playable) = 0;

    // New script values. Each comes with one reference that the caller owns and gives back with
    // ReleaseObject (ScriptingObjectReference below does it); null when the runtime cannot make
    // one.
    // A script string of the UTF-8 bytes (length in bytes, not counting any terminator).
    virtual ScriptingObjectPtr NewString(const char* utf8, int32_t length) = 0;
    virtual ScriptingObjectPtr BoxInt32(int32_t value) = 0;
    virtual ScriptingObjectPtr BoxFloat(float value) = 0;
    // Arrays of that many null elements, of element class object or string.
    virtual ScriptingObjectPtr NewObjectArray(int32_t length) = 0;
    virtual ScriptingObjectPtr NewStringArray(int32_t length) = 0;
    // An array of pointer-sized integers holding the addresses, in order.
    virtual ScriptingObjectPtr NewPointerArray(void* const* pointers, int32_t count) = 0;
    // A counted store into the element (the caller keeps its own reference); an index outside
    // the array or a value the element class does not take stores nothing.
    virtual void SetArrayElement(ScriptingObjectPtr array, int32_t index, ScriptingObjectPtr value) = 0;
    virtual void ReleaseObject(ScriptingObjectPtr object) = 0;
    // Calls a static method that takes no arguments; a script exception stays in the bridge,
    // which logs it, and the answer is false.
    virtual bool InvokeStaticMethod(ScriptingMethodPtr method) = 0;
    // The same for a static method of one argument, a script value made through the bridge.
    virtual bool InvokeStaticMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument) = 0;
};

// Null uninstalls. Installed on the main thread before any script runs.
void SetScriptMessageBridge(ScriptMessageBridge* bridge);
ScriptMessageBridge* GetScriptMessageBridge();
// Counts the installs: what was resolved through one bridge is stale once this changed.
uint32_t GetScriptMessageBridgeGeneration();

// One owned reference to a script value made through the bridge, given back when it goes.
// Release the references before the bridge that made them is uninstalled.
class ScriptingObjectReference
{
public:
    ScriptingObjectReference() = default;
    explicit ScriptingObjectReference(ScriptingObjectPtr owned) : m_Object(owned) {}
    ~ScriptingObjectReference() { Reset(); }
    ScriptingObjectReference(ScriptingObjectReference&& other) noexcept : m_Object(other.Detach()) {}
    ScriptingObjectReference& operator=(ScriptingObjectReference&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_Object = other.Detach();
        }
        return *this;
    }
    ScriptingObjectReference(const ScriptingObjectReference&) = delete;
    ScriptingObjectReference& operator=(const ScriptingObjectReference&) = delete;

    ScriptingObjectPtr Get() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    // Hands the reference on to the caller.
    ScriptingObjectPtr Detach() { return std::exchange(m_Object, nullptr); }
    void Reset()
    {
        if (ScriptingObjectPtr object = Detach())
            if (ScriptMessageBridge* bridge = GetScriptMessageBridge())
                bridge->ReleaseObject(object);
    }

private:
    ScriptingObjectPtr m_Object = nullptr;
};
