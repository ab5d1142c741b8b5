/*
 * Connects the engine's script hooks to the script runtime. InstallScriptMessageBridge publishes
 * one bridge object and the related call tables; engine code then reaches scripts through virtual
 * calls that carry opaque handles, which are cast back to runtime types where they are used. Calls
 * on a component pass through AsBehaviour to UserBehaviour, while playable callbacks, static
 * methods and the scene-unloaded notice are invoked here, inside a pool scope. Objects from the
 * New and Box calls arrive with a reference that the receiver gives back through ReleaseObject.
 * UninstallScriptMessageBridge takes the hooks away again, provided this bridge is still the
 * installed one.
 */
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"

#include <cstring>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Network/CloudWebServices.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Scripting/Behaviours/ScriptNetworkCalls.h"
#include "Runtime/Animator/Playables/StateMachineBehaviourPlayer.h"
#include "Runtime/Scripting/Behaviours/StateMachineBehaviourMethods.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/UserScript.h"
#include "ScriptAPI/Animation.h"
#include "ScriptAPI/ScriptTypes.h"

namespace {

// This cast and the ones below change the pointer's type alone: no reference is taken or dropped,
// and null stays null. Ownership has to be settled by the caller.
sr::Object* ScriptObjectOf(ScriptingObjectPtr object)
{
    return reinterpret_cast<sr::Object*>(object);
}
ScriptingObjectPtr HandleOf(sr::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
const sr::ClassInfo* ClassOf(ScriptingClassPtr scriptClass)
{
    return reinterpret_cast<const sr::ClassInfo*>(scriptClass);
}
ScriptingClassPtr HandleOf(const sr::ClassInfo* scriptClass)
{
    return reinterpret_cast<ScriptingClassPtr>(scriptClass);
}
const sr::MethodInfo* MethodOf(ScriptingMethodPtr method)
{
    return reinterpret_cast<const sr::MethodInfo*>(method);
}
ScriptingMethodPtr HandleOf(const sr::MethodInfo* method)
{
    return reinterpret_cast<ScriptingMethodPtr>(method);
}
// The caller owns the reference the new value comes with.
template <class T>
ScriptingObjectPtr Owned(sr::Ref<T> value)
{
    // Detach gives up the pointer without releasing it, so the count survives the end of value.
    // ReleaseObject is the matching release.
    return HandleOf(static_cast<sr::Object*>(value.Detach()));
}

// Null for a component that is not a script behaviour, which the bridge methods turn into an empty
// result or no call. The class ID is tested first because the static_cast checks nothing itself.
UserBehaviour* AsBehaviour(Kolvi::Component& component)
{
    const int32_t classID = component.GetClassID();
    return classID == kClassID_UserBehaviour || IsDerivedFrom(classID, kClassID_UserBehaviour)
               ? static_cast<UserBehaviour*>(&component)
               : nullptr;
}

// Installed as the full-name hook. The cast is unchecked, so the hook's caller must pass a script
// behaviour.
std::string ScriptFullNameOf(Object& behaviour)
{
    return static_cast<UserBehaviour&>(behaviour).GetFullClassName();
}

// Methods with a scripting handle as argument or result convert it at the boundary, so engine code
// needs no script runtime types. The object has no fields of its own; what it needs is looked up
// on each call.
class RuntimeScriptMessageBridge final : public ScriptMessageBridge
{
public:
    ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID) override
    {
        const AssemblyManager* manager = FindAssemblyManager();
        const sr::ClassInfo* scriptClass = manager ? manager->GetClassForClassID(classID) : nullptr;
        // The class must derive from the script-side engine Object. With no assembly manager or no
        // class for the ID, scriptClass is null and the same test answers null.
        if (!scriptClass || !sr::IsSubclassOf(scriptClass, &KolviEngine::Object::Class()))
            return nullptr;
        sr::Ref<sr::Object> twin = sr::NewObject(*scriptClass);
        if (!twin)
            return nullptr;
        sr::Object* exception = nullptr;
        // An exception from the constructor is logged and goes no further: the object is still
        // returned, with whatever the constructor had set by then.
        sr::RunObjectConstructorChecked(twin.Get(), &exception);
        if (exception)
            LogScriptingException(exception, 0, "");
        // The engine object's handle keeps the twin once it is bound; the pool holds it until then.
        return HandleOf(sr::Autorelease(std::move(twin)));
    }

    ScriptingMethodPtr FindBehaviourMethod(Kolvi::Component& behaviour, const char* methodName) override
    {
        const UserBehaviour* script = AsBehaviour(behaviour);
        return script ? HandleOf(script->FindMethod(methodName)) : nullptr;
    }

    void InvokeBehaviourMethod(Kolvi::Component& behaviour, ScriptingMethodPtr method,
                               ScriptingObjectPtr argument) override
    {
        if (UserBehaviour* script = AsBehaviour(behaviour))
            script->InvokeMethodOrCoroutineChecked(MethodOf(method), ScriptObjectOf(argument));
    }

    ScriptOneArgumentMethod FindBehaviourOneArgumentMethod(Kolvi::Component& behaviour,
                                                           std::string_view methodName) override
    {
        const UserBehaviour* script = AsBehaviour(behaviour);
        return script ? script->FindOneArgumentMethod(methodName) : ScriptOneArgumentMethod{};
    }

    // The result keeps two outcomes apart: found.method tells whether a method of that name
    // exists, and called tells how the invocation went. When the component is no script behaviour
    // or has no such method, called keeps its initial value.
    ScriptOneArgumentCall CallBehaviourOneArgumentMethod(Kolvi::Component& behaviour, std::string_view methodName,
                                                         float floatValue, int32_t intValue) override
    {
        // One object returned on every path: it is built in the caller's slot, not copied there.
        ScriptOneArgumentCall call;
        UserBehaviour* script = AsBehaviour(behaviour);
        if (!script)
            return call;
        // The lookup writes straight into call.found, and the same record is then handed to the
        // invocation, so the method is looked up once.
        script->FindOneArgumentMethod(methodName, call.found);
        if (call.found.method)
            call.called = script->InvokeFoundMethodChecked(call.found, floatValue, intValue);
        return call;
    }

    // Script behaviours share an engine class ID, so the ID cannot tell two scripts apart and the
    // behaviour's own script class is used. Other objects are mapped from their class ID. An
    // unknown class on either side gives false.
    bool IsObjectOfScriptClass(Object& object, ScriptingClassPtr scriptClass) override
    {
        const sr::ClassInfo* objectClass = nullptr;
        if (IsDerivedFrom(object.GetClassID(), kClassID_UserBehaviour))
            objectClass = static_cast<UserBehaviour&>(object).GetScriptClass();
        else if (const AssemblyManager* manager = FindAssemblyManager())
            objectClass = manager->GetClassForClassID(object.GetClassID());
        return objectClass && scriptClass && sr::IsSubclassOf(objectClass, ClassOf(scriptClass));
    }

    std::string GetBehaviourClassName(Kolvi::Component& behaviour) override
    {
        const UserBehaviour* script = AsBehaviour(behaviour);
        if (!script)
            return {};
        // The name stored in the script asset wins over the runtime class, so a behaviour whose
        // class did not load can still be named. With neither, the result is an empty string.
        if (const UserScript* asset = script->GetScript(); asset && !asset->GetScriptClassName().empty())
            return asset->GetScriptClassName();
        return script->GetScriptClass() ? script->GetScriptClass()->name : "";
    }

    void InvokeBehaviourMethodWithNull(Kolvi::Component& behaviour, ScriptingMethodPtr method) override
    {
        if (UserBehaviour* script = AsBehaviour(behaviour))
            script->InvokeMethodWithNullChecked(MethodOf(method));
    }

    ScriptingObjectPtr NewAnimationEvent(const ScriptAnimationEventRecord& record) override
    {
        // The two memcpy calls below fill script structs from raw byte buffers. These checks stop
        // the build if a struct's size drifts from its buffer's.
        static_assert(sizeof(KolviEngine::AnimatorStateInfo) == ScriptAnimationEventRecord::kAnimatorStateInfoSize);
        static_assert(sizeof(KolviEngine::AnimatorClipInfo) == ScriptAnimationEventRecord::kAnimatorClipInfoSize);
        sr::Ref<KolviEngine::AnimationEvent> event = sr::New<KolviEngine::AnimationEvent>();
        if (!event)
            return nullptr;
        event->m_Time = record.time;
        event->m_FunctionName = sr::String::FromUtf8(record.functionName);
        event->m_StringParameter = sr::String::FromUtf8(record.stringParameter);
        // The event refers to the parameter's script object, which is created here if the engine
        // object has none yet.
        event->m_ObjectReferenceParameter =
            static_cast<KolviEngine::Object*>(ScriptObjectOf(GetOrCreateScriptingObject(record.objectParameter)));
        event->m_FloatParameter = record.floatParameter;
        event->m_IntParameter = record.intParameter;
        event->m_MessageOptions = record.messageOptions;
        event->m_Source = record.source;
        event->m_StateSender = static_cast<KolviEngine::AnimationState*>(ScriptObjectOf(record.state));
        std::memcpy(&event->m_AnimatorStateInfo, record.animatorStateInfo, sizeof(record.animatorStateInfo));
        std::memcpy(&event->m_AnimatorClipInfo, record.animatorClipInfo, sizeof(record.animatorClipInfo));
        // The new event leaves with its reference, so the receiver must pass it to ReleaseObject
        // after use.
        return Owned(std::move(event));
    }

    ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object) override
    {
        return object ? HandleOf(ScriptObjectOf(object)->GetClass()) : nullptr;
    }

    // Decides whether a script method has the exact parameter list a playable callback is invoked
    // with. The invoke methods below add arguments without checking them, so a method should pass
    // this test before it is handed to them. The return type is not looked at.
    bool IsPlayableCallback(ScriptingMethodPtr method, PlayableCallback callback) override
    {
        using namespace KolviEngine::Experimental::Director;
        const sr::MethodInfo* info = MethodOf(method);
        if (!info || info->IsStatic())
            return false;
        // Parameters must match in number, order and type, with no conversion. For kOnSetTime a
        // method taking one float passes, while one taking a float by reference or two floats
        // fails.
        auto takes = [info](std::initializer_list<sr::TypeRef> parameters) {
            if (info->params.size() != parameters.size())
                return false;
            size_t i = 0;
            for (const sr::TypeRef& expected : parameters)
            {
                // The sizes were found equal above, so i stays within info->params.
                const sr::TypeRef& actual = info->params[i++];
                if (actual.cls != expected.cls || actual.kind != expected.kind || actual.byRef)
                    return false;
            }
            return true;
        };
        switch (callback)
        {
        case PlayableCallback::kPrepareFrame:
            return takes({sr::TypeRefOf<FrameData>()});
        case PlayableCallback::kProcessFrame:
            return takes({sr::TypeRefOf<FrameData>(), sr::TypeRefOf<sr::Object*>()});
        case PlayableCallback::kOnSetTime:
            return takes({sr::TypeRefOf<float>()});
        case PlayableCallback::kOnSetPlayState:
            return takes({sr::TypeRefOf<PlayState>()});
        case PlayableCallback::kCount:
            break;
        }
        return false;
    }

    // Serves both frame callbacks. The arguments follow the order that IsPlayableCallback demands:
    // FrameData first, then the player data for kProcessFrame alone.
    void InvokePlayableFrameCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable,
                                     const ScriptPlayableFrame& frame, PlayableCallback callback,
                                     ScriptingObjectPtr playerData) override
    {
        KolviEngine::Experimental::Director::FrameData value;
        value.m_FrameID = frame.frameID;
        value.m_Time = frame.time;
        value.m_PreviousTime = frame.previousTime;
        value.m_TimeScale = frame.timeScale;
        InvokePlayableCallback(method, playable, [&](ScriptingArgumentList& arguments) {
            // The argument is added by address. value is a local of the enclosing method, and
            // InvokePlayableCallback makes the call before it returns, so the address stays valid
            // throughout.
            arguments.AddStruct(&value);
            if (callback == PlayableCallback::kProcessFrame)
                arguments.AddObject(ScriptObjectOf(playerData));
        });
    }

    void InvokePlayableTimeCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable, float time) override
    {
        InvokePlayableCallback(method, playable, [time](ScriptingArgumentList& arguments) { arguments.AddFloat(time); });
    }

    void InvokePlayableStateCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable, int32_t state) override
    {
        // Added as an enum because the accepted signature takes a PlayState, not a plain integer.
        InvokePlayableCallback(method, playable, [state](ScriptingArgumentList& arguments) { arguments.AddEnum(state); });
    }

    // Resets the engine pointer in the script object, which may outlive the engine's playable. The
    // class test comes before the downcast, so null and objects of other classes are left alone.
    void ClearPlayableEngineReference(ScriptingObjectPtr playable) override
    {
        using KolviEngine::Experimental::Director::Playable;
        sr::Object* object = ScriptObjectOf(playable);
        if (object && sr::IsSubclassOf(object->GetClass(), &Playable::Class()))
            static_cast<Playable*>(object)->m_Ptr = sr::IntPtr{};
    }

    // The first argument is ignored: the search goes by namespace and class name. Without an
    // assembly manager, the core image is the one place searched.
    ScriptingClassPtr FindClass(const char*, const char* namespaceName, const char* className) override
    {
        if (const AssemblyManager* manager = FindAssemblyManager())
            return HandleOf(manager->FindClass(namespaceName, className));
        return HandleOf(sr::FindClass(sr::GetCoreImage(), namespaceName, className));
    }

    // kFindDeclaredOnly is added to the caller's flags, so inherited methods are not reported. To
    // cover base classes, a caller climbs with GetParentClass and asks again.
    ScriptingMethodPtr FindMethodInClass(ScriptingClassPtr scriptClass, const char* methodName, int32_t parameterCount,
                                         int32_t flags) override
    {
        return scriptClass ? HandleOf(sr::FindMethod(ClassOf(scriptClass), methodName, parameterCount,
                                                     flags | sr::kFindDeclaredOnly))
                           : nullptr;
    }

    ScriptingClassPtr GetParentClass(ScriptingClassPtr scriptClass) override
    {
        return scriptClass ? HandleOf(ClassOf(scriptClass)->parent) : nullptr;
    }

    // Generic instances are made by the runtime, not written by a script author.
    bool ClassPassesSkipTest(ScriptingClassPtr scriptClass) override
    {
        return scriptClass && ClassOf(scriptClass)->isInflated;
    }

    // The text is taken by its length in bytes, so it needs no terminating zero.
    ScriptingObjectPtr NewString(const char* utf8, int32_t length) override
    {
        return Owned(sr::String::FromUtf8(std::string_view(utf8, size_t(length))));
    }
    ScriptingObjectPtr BoxInt32(int32_t value) override { return Owned(sr::BoxValue(value)); }
    ScriptingObjectPtr BoxFloat(float value) override { return Owned(sr::BoxValue(value)); }
    // A negative length gives null before the cast to an unsigned type could turn it into a huge
    // one; a length of 0 passes.
    ScriptingObjectPtr NewObjectArray(int32_t length) override
    {
        return length < 0 ? nullptr : Owned(sr::Array<sr::Ref<sr::Object>>::New(uintptr_t(length)));
    }
    ScriptingObjectPtr NewStringArray(int32_t length) override
    {
        return length < 0 ? nullptr : Owned(sr::Array<sr::Ref<sr::String>>::New(uintptr_t(length)));
    }
    // Copies the pointer values, not what they point to, so the input array may go once this
    // returns.
    ScriptingObjectPtr NewPointerArray(void* const* pointers, int32_t count) override
    {
        if (count < 0)
            return nullptr;
        sr::Ref<sr::Array<sr::IntPtr>> array = sr::Array<sr::IntPtr>::New(uintptr_t(count));
        for (int32_t i = 0; i < count; ++i)
            (*array)[uintptr_t(i)] = sr::IntPtr(reinterpret_cast<intptr_t>(pointers[i]));
        return Owned(std::move(array));
    }

    // Stores a reference, or null to clear the slot. A request that does not fit is dropped
    // without a message: an index of 3 in an array of 3, or a boxed integer offered to a string
    // array. The same box is accepted by an object array.
    void SetArrayElement(ScriptingObjectPtr array, int32_t index, ScriptingObjectPtr value) override
    {
        auto* target = static_cast<sr::ArrayBase*>(ScriptObjectOf(array));
        // Arrays of value types, such as those from NewPointerArray, hold the values themselves
        // and not object references, so a reference must not be written into them.
        if (!target || index < 0 || uintptr_t(index) >= target->Length() || target->ElementClass().isValueType)
            return;
        // Every value, boxes included, goes into an object array.
        sr::Object* element = ScriptObjectOf(value);
        const sr::ClassInfo* elementClass = &target->ElementClass();
        if (element && elementClass != &sr::Object::Class() && !sr::IsSubclassOf(element->GetClass(), elementClass))
            return;
        // Slots in a reference array are one pointer wide, which gives the stride for the
        // element's address.
        sr::StoreRef(target->ElementAddress(uintptr_t(index), sizeof(sr::Object*)), element);
    }

    void ReleaseObject(ScriptingObjectPtr object) override
    {
        if (object)
            sr::Release(ScriptObjectOf(object));
    }

    // False covers both a null method and a raised exception. No target object is set on the
    // invocation, so the method has to be static.
    bool InvokeStaticMethod(ScriptingMethodPtr method) override
    {
        if (!method)
            return false;
        // Declared before the invocation, so the pool is closed after the invocation has been
        // destroyed.
        sr::PoolScope pool;
        ScriptingInvocationNoArgs invocation(MethodOf(method));
        return InvokeChecked(invocation);
    }

    bool InvokeStaticMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument) override
    {
        if (!method)
            return false;
        sr::PoolScope pool;
        ScriptingInvocation invocation(MethodOf(method));
        invocation.arguments.AddObject(ScriptObjectOf(argument));
        return InvokeChecked(invocation);
    }

private:
    // The playable's object is held for the call, so a callback that lets go of its own playable
    // still runs to its end; an exception is logged by the invocation.
    template <class AddArguments>
    static void InvokePlayableCallback(ScriptingMethodPtr method, ScriptingObjectPtr playable,
                                       AddArguments addArguments)
    {
        // A missing method or playable means there is nothing to call, and the argument builder is
        // not run.
        if (!method || !playable)
            return;
        // Declared before the pool, so this reference is the last of the three locals to go.
        const sr::Ref<sr::Object> held(ScriptObjectOf(playable));
        sr::PoolScope pool;
        ScriptingInvocation invocation(MethodOf(method));
        invocation.object = held.Get();
        // The caller's lambda appends the arguments in the order of the script method's
        // parameters, so it must run before the invocation does.
        addArguments(invocation.arguments);
        invocation.InvokeIgnoreResult();
    }

    // The invocation logs a script exception itself; true when it raised none.
    static bool InvokeChecked(ScriptingInvocationNoArgs& invocation)
    {
        sr::Object* exception = nullptr;
        invocation.Invoke(&exception);
        return exception == nullptr;
    }
};

// Its address also serves as identity: UninstallScriptMessageBridge compares against it to see
// whether this bridge is the one in place.
RuntimeScriptMessageBridge g_RuntimeScriptMessageBridge;

// Tells the scripts that the scene manager unloaded a scene; the script side's scene record is
// its 32-bit handle. Before the script assemblies are loaded no script can listen.
void ForwardSceneUnloadedToScripts(int32_t sceneHandle)
{
    if (!FindAssemblyManager())
        return;
    // Null when no script method is registered for the event; the unload then passes without a
    // script call.
    const sr::MethodInfo* sceneUnloaded = GetManagedCallbackRegistry().sceneUnloaded;
    if (!sceneUnloaded)
        return;
    sr::PoolScope pool;
    ScriptingInvocation invocation(sceneUnloaded);
    invocation.arguments.AddInt(sceneHandle);
    invocation.InvokeIgnoreResult();
}

} // namespace

// Can be called again: the setters store the same pointers once more, and the scene callback is
// added after a check that it is not registered yet. Without that check, scripts would hear of one
// unloaded scene twice.
void InstallScriptMessageBridge()
{
    SetScriptMessageBridge(&g_RuntimeScriptMessageBridge);
    RegisterStateMachineBehaviourMethods();
    SetStateMachineBehaviourCalls(&GetScriptStateMachineBehaviourCalls());
    SetNetworkScriptCalls(&GetRuntimeNetworkScriptCalls());
    CloudService::SetCloudScriptCalls(&GetRuntimeCloudScriptCalls());
    SetScriptFullNameHook(&ScriptFullNameOf);
    CallbackArray<void(int32_t)>& sceneUnloaded = GlobalCallbacks::Get().sceneUnloaded;
    if (!sceneUnloaded.IsRegistered(&ForwardSceneUnloadedToScripts))
        sceneUnloaded.Register(&ForwardSceneUnloadedToScripts);
}

void UninstallScriptMessageBridge()
{
    // If another bridge has been installed since, or none is, the hooks are left as they are. A
    // second call therefore does nothing, because the first one set the bridge to null.
    if (GetScriptMessageBridge() != &g_RuntimeScriptMessageBridge)
        return;
    SetScriptMessageBridge(nullptr);
    SetStateMachineBehaviourCalls(nullptr);
    SetNetworkScriptCalls(nullptr);
    CloudService::SetCloudScriptCalls(nullptr);
    SetScriptFullNameHook(nullptr);
    // Must name the same function that was registered, since the callback is found by its address.
    GlobalCallbacks::Get().sceneUnloaded.Unregister(&ForwardSceneUnloadedToScripts);
}
