/*
 * Ties an engine behaviour to its script object and turns engine events into script method calls.
 * A class is bound through a shared, reference-counted script cache whose slots give the method
 * for each event; the behaviour joins just those update lists, GUI passes and filters for which
 * its class has a method. Awake, OnEnable, Start and the frame calls follow in a fixed order kept
 * by m_DidAwake and m_DidStart. Script code may destroy or disable its own behaviour in almost any
 * call, so the code holds a reference to the script object and asks IsAlive after a call before it
 * touches the behaviour again.
 */
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"

#include <algorithm>
#include <cmath>

#include "Host/ScriptRuntime/ClassLib/NumericConversion.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourPropertyBinding.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourScriptFieldAccess.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/ScriptTypes.h"

namespace
{
// The queued start call may run in a fixed step or in a frame, whichever comes first. A behaviour
// whose update is reached earlier starts itself in CallFrameMethod, and the queued call then
// returns at once.
constexpr uint32_t kStartCallMode = kCallInFixedStep | kCallInFrame | kCallAtFrameStart;
constexpr float kStartCallDelay = -10.0f;
// A single bit that AwakeFromLoad tests with &, so it can arrive combined with other modes.
constexpr AwakeFromLoadMode kAwakeDidApplyAnimationProperties = AwakeFromLoadMode(16);
// Installed by the 2D physics module while it runs.
Collision2DConverter g_Collision2DConverter = nullptr;

// Bits of GetSupportedMessages.
constexpr uint32_t kSupportsCollisionStay = 1u << 0;
constexpr uint32_t kSupportsCollisionEnterExit = 1u << 1;
constexpr uint32_t kSupportsWillRenderObject = 1u << 4;
constexpr uint32_t kSupportsAnimatorMove = 1u << 6;
constexpr uint32_t kSupportsAnimatorIK = 1u << 7;
constexpr uint32_t kSupportsCollision2D = 1u << 8;
constexpr uint32_t kSupportsTriggerStay = 1u << 9;

// Calls the record's method on the instance, logging an exception; true when none was raised. What
// the call leaves in the pool goes when it returns. Always inline: a frame call pays for no call
// of its own between the behaviour and the runtime's entry point.
template <class Invocation>
[[gnu::always_inline]] inline bool InvokeOnInstanceLogged(Invocation& invocation, sr::Object* instance)
{
    sr::PoolScope pool;
    invocation.object = instance;
    invocation.contextInstanceID = scripting::ScriptingObjectToInstanceID(instance);
    sr::Object* exception = nullptr;
    invocation.Invoke(&exception);
    return !exception;
}

// The same for a call without arguments, through the entry point with no record to fill. The
// identifier is read before the call: the call's frame may take the object's last reference.
[[gnu::always_inline]] inline bool InvokeOnInstanceLogged(const sr::MethodInfo* method, sr::Object* instance)
{
    sr::PoolScope pool;
    return ScriptingInvocationNoArgs::InvokeOnObjectLogged(method, instance,
                                                           scripting::ScriptingObjectToInstanceID(instance));
}

bool IsPrimitiveKind(sr::TypeKind kind)
{
    // Relies on the order of the enumeration: the kinds from Boolean to R8 must stay together.
    return kind >= sr::TypeKind::Boolean && kind <= sr::TypeKind::R8;
}

// The argument's boxed number as the parameter's kind, among Int32, Single and Double; null when
// neither is one of those.
sr::Object* ConvertBoxedNumber(sr::Object* argument, const sr::ClassInfo& parameterClass)
{
    // Goes through double, which holds each Int32 and each Single exactly. A Single 2.75 for an
    // Int32 parameter is cut to 2, and an Int32 3 for a Single parameter becomes 3.0.
    const sr::TypeKind from = argument->GetClass()->kind;
    double value;
    switch (from)
    {
    case sr::TypeKind::I4: value = sr::Unbox<int32_t>(argument); break;
    case sr::TypeKind::R4: value = sr::Unbox<float>(argument); break;
    case sr::TypeKind::R8: value = sr::Unbox<double>(argument); break;
    default: return nullptr;
    }
    switch (parameterClass.kind)
    {
    // The new box belongs to the current pool, and the call is given an address inside it, so the
    // pool must stay open until the invocation is over.
    case sr::TypeKind::I4: return sr::Autorelease(sr::BoxValue(sr::TruncateToInt32(value)));
    case sr::TypeKind::R4: return sr::Autorelease(sr::BoxValue(float(value)));
    case sr::TypeKind::R8: return sr::Autorelease(sr::BoxValue(value));
    default: return nullptr;
    }
}

// The address the runtime's entry point takes for a parameter, or null when the argument does
// not fit it.
void* ArgumentFor(const sr::TypeRef& parameter, sr::Object* argument)
{
    // The argument must not be null. For a value the result is the address inside its box, for a
    // reference type it is the object itself, as the entry point expects them.
    const sr::ClassInfo* argumentClass = argument->GetClass();
    if (IsPrimitiveKind(parameter.kind))
    {
        if (argumentClass->kind == parameter.kind)
            return sr::UnboxValue(argument);
        sr::Object* converted = parameter.cls ? ConvertBoxedNumber(argument, *parameter.cls) : nullptr;
        return converted ? sr::UnboxValue(converted) : nullptr;
    }
    switch (parameter.kind)
    {
    case sr::TypeKind::String: return argumentClass->kind == sr::TypeKind::String ? argument : nullptr;
    case sr::TypeKind::ValueType:
        // An enumeration also takes a boxed number of its underlying type.
        return argumentClass == parameter.cls || (parameter.cls && parameter.cls->isEnum && parameter.cls->enumBase == argumentClass)
                   ? sr::UnboxValue(argument)
                   : nullptr;
    // A derived object fits a base class parameter, whereas a value type above has to match
    // exactly or be the underlying number of an enumeration.
    case sr::TypeKind::Class: return sr::IsSubclassOf(argumentClass, parameter.cls) ? argument : nullptr;
    case sr::TypeKind::Object: return argument;
    default: return nullptr;
    }
}
} // namespace

UserBehaviour::UserBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

namespace {

// Thrown to the GUI module when the script side accepted an OnGUI exception as a GUI exit.
struct GUIPassExited
{
};

} // namespace

// What the immediate-mode GUI sees of a behaviour whose class has OnGUI: its control ids, its
// layout flag and display mask, and the script side's frame around its OnGUI (the master event,
// then GUIUtility's begin and end of the pass by name).
class UserBehaviourGUIHook final : public IOnGUIBehaviour
{
public:
    explicit UserBehaviourGUIHook(UserBehaviour& owner) : m_Owner(owner) {}
    // The GUI module keeps a reference to the hook, which must be withdrawn before the memory
    // goes; the module may be absent.
    ~UserBehaviourGUIHook()
    {
        if (IIMGUI* gui = GetIIMGUI())
            gui->RemoveOnGUIBehaviour(*this);
    }

    // The script classes here declare no GUI target, so each targets display 0.
    uint32_t GetGUITargetDisplays() const override { return 1; }
    bool UsesGUILayout() const override { return m_Owner.GetUseGUILayout(); }
    ControlIDList& GetControlIDList() override { return m_IDs; }
    int32_t GetInstanceID() const override { return m_Owner.GetInstanceID(); }
    void BeginGUI(int32_t display, int32_t skinMode, int32_t layout) override
    {
        // The master event is made current for the display first, as the pass that begins next
        // works on the current event. A script library without one of the two methods just skips
        // that step.
        const ManagedCallbackRegistry& callbacks = GetManagedCallbackRegistry();
        if (const sr::MethodInfo* makeCurrent = callbacks.makeMasterEventCurrent)
        {
            ScriptingInvocation invocation(makeCurrent);
            invocation.arguments.AddInt(display);
            invocation.InvokeIgnoreResult();
        }
        if (const sr::MethodInfo* begin = callbacks.beginGUI)
        {
            ScriptingInvocation invocation(begin);
            invocation.contextInstanceID = GetInstanceID();
            invocation.arguments.AddInt(skinMode);
            invocation.arguments.AddInt(GetInstanceID());
            invocation.arguments.AddInt(layout);
            invocation.InvokeIgnoreResult();
        }
    }
    // An exception of the layout is logged with the behaviour; the engine side is closed anyway.
    void EndGUI(int32_t layout) override
    {
        const sr::MethodInfo* end = GetManagedCallbackRegistry().endGUI;
        if (!end)
            return;
        ScriptingInvocation invocation(end);
        invocation.contextInstanceID = GetInstanceID();
        invocation.arguments.AddInt(layout);
        invocation.InvokeIgnoreResult();
    }
    // An exception the script side accepts as a GUI exit ends the pass quietly; any other is
    // logged with the behaviour, and the pass then ends as usual.
    void InvokeOnGUI() override
    {
        // The method and the instance are read afresh for each pass, because the hook outlives a
        // change of script class.
        const sr::MethodInfo* onGUI = m_Owner.GetSlotMethod(kScriptMethodOnGUI);
        sr::Object* instance = m_Owner.GetInstance();
        if (!onGUI || !instance)
            return;
        sr::PoolScope pool;
        ScriptingInvocationNoArgs invocation(onGUI);
        invocation.object = instance;
        invocation.contextInstanceID = GetInstanceID();
        // Logging is turned off because the exception may be an ordinary GUI exit; it is logged by
        // hand further down, once the script side has declined it.
        invocation.logException = false;
        sr::Object* raised = nullptr;
        invocation.Invoke(&raised);
        if (!raised)
            return;
        // Leaves the pass by a C++ exception, which goes up through the GUI module and comes back
        // to EndGUIFromException; the private type tells it apart from a failure of any other
        // kind.
        if (AcceptedAsExit(raised))
            throw GUIPassExited{};
        LogScriptingException(raised, invocation.contextInstanceID, nullptr);
    }
    bool EndGUIFromException(const std::exception_ptr& exception) override
    {
        // An exception_ptr does not reveal its type, so it is thrown again here and sorted by the
        // handlers. True means that the pass ended by a GUI exit.
        try
        {
            std::rethrow_exception(exception);
        }
        catch (const GUIPassExited&)
        {
            return true;
        }
        catch (...)
        {
            return false;
        }
    }

private:
    bool AcceptedAsExit(sr::Object* raised) const
    {
        // Without this script method no exception counts as an exit, so each one is logged.
        const sr::MethodInfo* endFromException = GetManagedCallbackRegistry().endGUIFromException;
        if (!endFromException)
            return false;
        ScriptingInvocation invocation(endFromException);
        invocation.contextInstanceID = GetInstanceID();
        invocation.arguments.AddObject(raised);
        return invocation.InvokeBoolean();
    }

    // The behaviour owns the hook through m_GUIHook, so this reference holds for as long as the
    // hook exists.
    UserBehaviour& m_Owner;
    ControlIDList m_IDs;
};

UserBehaviour::~UserBehaviour()
{
    m_Coroutines.Unlink();
}

void UserBehaviour::InitializeClass()
{
    // One handler pair covers the whole message set; the script class's slots then decide which
    // messages a behaviour takes.
    RegisterAllMessagesHandler(kClassID, &HandleNotifications, &CanHandleNotifications);
    CreateUserBehaviourPropertyBinding();
    InstallUserBehaviourScriptFieldAccess();
}

void UserBehaviour::CleanupClass()
{
    // Undone in the reverse order of InitializeClass.
    UninstallUserBehaviourScriptFieldAccess();
    DestroyUserBehaviourPropertyBinding();
}

const sr::ClassInfo* UserBehaviour::GetScriptClass() const
{
    // Null until a class has been bound, and null again after ReleaseInstance or Cleanup.
    return m_ScriptCache ? m_ScriptCache->scriptClass : nullptr;
}

int32_t UserBehaviour::GetScriptType() const
{
    return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

bool UserBehaviour::IsAlive(sr::Object* instance)
{
    // A script object can outlast its engine object as long as something refers to it; the link
    // back is then null. That is why callers hold an sr::Ref across a script call and ask this
    // afterwards, without touching the behaviour itself.
    return scripting::ScriptingObjectToObject(instance) != nullptr;
}

bool UserBehaviour::IsGameObjectActive() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    // False for a behaviour without a game object, such as a scriptable object.
    return gameObject && gameObject->IsActive();
}

std::string UserBehaviour::GetFullClassName() const
{
    const sr::ClassInfo* scriptClass = GetScriptClass();
    if (!scriptClass)
        return {};
    // A class Shooter in the namespace Tests gives "Tests.Shooter"; with an empty namespace it is
    // just "Shooter".
    return *scriptClass->ns ? std::string(scriptClass->ns) + "." + scriptClass->name : scriptClass->name;
}

const char* UserBehaviour::GetName() const
{
    // A behaviour on a game object goes by that object's name; m_Name serves those that have no
    // game object. SetName makes the same choice.
    return GetGameObjectPtr() ? Super::GetName() : m_Name.c_str();
}

void UserBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr())
        Super::SetName(name);
    else
        m_Name = name ? name : "";
}

void UserBehaviour::SetClass(const sr::ClassInfo* scriptClass, sr::Object* instance)
{
    // A null class leaves the present binding as it is; the warning is written only if no class is
    // bound.
    if (!scriptClass)
    {
        LogMissingScript();
        return;
    }
    // The lists and their shortcuts hold the script object and its methods, so the behaviour
    // leaves them before the instance is replaced and joins again by the new class's methods. The
    // old script gets its OnDisable on the way out and the new one its OnEnable on the way in.
    const bool inLists = IsAddedToManager();
    if (inLists)
        RemoveFromManager();
    RebuildInstance(scriptClass, instance);
    if (inLists)
        AddToManager();
}

void UserBehaviour::ReleaseInstance()
{
    // The mixer thread reads the instance and the cache while the filter's unit runs.
    DestroyCustomFilter();
    if (GetScriptingObject())
        SetScriptingObject(nullptr);
    // The member is emptied before the release, so nothing that runs during it finds a cache that
    // is going away.
    if (m_ScriptCache)
    {
        std::exchange(m_ScriptCache, nullptr)->Release();
        Kolvi::HierarchyStateChanged();
    }
}

void UserBehaviour::RebuildInstance(const sr::ClassInfo* scriptClass, sr::Object* instance)
{
    // Binds the given script object, or creates one when it is null. The old binding goes first in
    // either case, so after a failure below the behaviour has no script object.
    ReleaseInstance();
    // Script caches are filed with the assembly manager: without one nothing can be bound.
    if (!FindAssemblyManager())
    {
        const std::string name =
            *scriptClass->ns ? std::string(scriptClass->ns) + "." + scriptClass->name : scriptClass->name;
        LogMessage("The script behaviour '" + name + "' cannot be bound: no assembly manager is loaded.", 0,
                   __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    // The reference taken here is given back in ReleaseInstance or in Cleanup, whichever comes
    // first.
    m_ScriptCache = GetOrCreateUserScriptCache(scriptClass, 0);
    m_ScriptCache->Retain();
    Kolvi::HierarchyStateChanged();
    const int32_t type = m_ScriptCache->scriptType;
    // For a class of an unsuitable type the cache is kept, so its name and type can still be asked
    // for, but no script object is made; the calls below then return early for want of an
    // instance.
    if (type != kScriptTypeBehaviour && type != kScriptTypeScriptableObject && type != 2)
    {
        LogMessage(GetScriptTypeErrorMessage(type, GetFullClassName()), 0, __FILE__, __LINE__, kLogModeWarning,
                   GetInstanceID());
        return;
    }
    if (instance)
        BindScriptingObject(reinterpret_cast<ScriptingObjectPtr>(instance), *this);
    else if (!CreateScriptingTwin(*scriptClass, *this))
        LogMessage("The script behaviour '" + GetFullClassName() + "' could not be instantiated!", 0, __FILE__,
                   __LINE__, kLogModeWarning, GetInstanceID());
}

void UserBehaviour::LogMissingScript() const
{
    if (GetScriptClass())
        return;
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    // A missing game object and one with an empty name are both reported as "<null>".
    const char* name = gameObject && *gameObject->GetName() ? gameObject->GetName() : "<null>";
    LogMessage(std::string("The referenced script on this Behaviour (Game Object '") + name + "') is missing!", 0,
               __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

bool UserBehaviour::CallMethod(const sr::MethodInfo* method)
{
    // False covers three cases: no method, no script object, and an exception that has been
    // logged. A caller to whom the difference matters, such as CallAwake, checks the method first.
    sr::Object* instance = GetInstance();
    if (!method || !instance)
        return false;
    return InvokeOnInstanceLogged(method, instance);
}

bool UserBehaviour::CallMethodWithObjects(const sr::MethodInfo* method, int32_t nullObjectCount)
{
    if (nullObjectCount == 0)
        return CallMethod(method);
    sr::Object* instance = GetInstance();
    if (!method || !instance)
        return false;
    ScriptingInvocation invocation(method);
    // Each parameter is given a null object, for a handler that must be called although its
    // argument could not be made.
    for (int32_t i = 0; i < nullObjectCount; ++i)
        invocation.arguments.AddObject(nullptr);
    return InvokeOnInstanceLogged(invocation, instance);
}

const sr::MethodInfo* UserBehaviour::FindMethod(const char* name) const
{
    sr::Object* instance = GetInstance();
    // Searches the class of the script object itself, so methods without a built-in slot are found
    // too.
    return instance ? sr::FindMethod(instance->GetClass(), name, -1, 0) : nullptr;
}

bool UserBehaviour::CallMethodByName(const char* name)
{
    const sr::MethodInfo* method = FindMethod(name);
    if (!method)
        return false;
    // The result says that the method exists; an exception is logged but does not turn it into
    // false.
    CallMethod(method);
    return true;
}

sr::Object* UserBehaviour::InvokeMethodWithArgument(const sr::MethodInfo* method, sr::Object* argument,
                                                    sr::Object** exception)
{
    *exception = nullptr;
    sr::Object* instance = GetInstance();
    // The method and the script object must not be null, and the caller must have a pool open,
    // since a converted argument and the returned object live in it. Nothing is logged for an
    // exception: it goes back through the parameter for the caller to handle.
    const int32_t parameterCount = method->ParameterCount();
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.contextInstanceID = scripting::ScriptingObjectToInstanceID(instance);
    invocation.logException = false;
    // A method without parameters accepts an argument and drops it. One parameter needs an
    // argument that is not null, and two or more are refused in any case. For example, a call
    // without an argument to a method with one parameter logs "with no parameters but the function
    // requires 1".
    if (parameterCount > 0 && (!argument || parameterCount > 1))
    {
        const char* className = GetScriptClass() ? GetScriptClass()->name : "";
        LogMessage(std::string("Failed to call function ") + method->name + " of class " + className + "\n" +
                       "Calling function " + method->name + (argument ? " with 1 parameter" : " with no parameters") +
                       " but the function requires " + std::to_string(parameterCount) + ".",
                   0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    if (parameterCount == 1)
    {
        void* passed = ArgumentFor(method->params[0], argument);
        if (!passed)
        {
            // The script side converts what the engine cannot.
            const sr::MethodInfo* invokeMember = GetManagedCallbackRegistry().invokeMember;
            // With no script-side converter an argument that does not fit ends the call quietly:
            // null is returned and no exception is set.
            if (!invokeMember)
                return nullptr;
            ScriptingInvocation member(invokeMember);
            member.contextInstanceID = invocation.contextInstanceID;
            member.logException = false;
            member.arguments.AddObject(instance);
            member.arguments.AddString(method->name);
            member.arguments.AddObject(argument);
            return member.Invoke(exception);
        }
        invocation.arguments.AddStruct(passed); // the address the entry point takes, of any kind
    }
    return invocation.Invoke(exception);
}

Coroutine* UserBehaviour::InvokeMethodOrCoroutineChecked(const sr::MethodInfo* method, sr::Object* argument)
{
    sr::Object* instance = GetInstance();
    if (!method || !instance)
        return nullptr;
    // Opened here and not in the callee, because the returned enumerator has to survive until
    // FinishCheckedCall has started its coroutine.
    sr::PoolScope pool;
    sr::Object* exception = nullptr;
    sr::Object* returned = InvokeMethodWithArgument(method, argument, &exception);
    return FinishCheckedCall(method, returned, exception);
}

// For arguments the engine already has in the right kind: the callback puts the value straight
// into the list, with no box and no conversion. In return the method must have exactly one
// parameter, otherwise nothing is called.
template <class AddArgument>
Coroutine* UserBehaviour::InvokeOneArgumentChecked(const sr::MethodInfo* method, AddArgument addArgument)
{
    sr::Object* instance = GetInstance();
    if (!method || !instance || method->ParameterCount() != 1)
        return nullptr;
    sr::PoolScope pool;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.contextInstanceID = scripting::ScriptingObjectToInstanceID(instance);
    invocation.logException = false;
    addArgument(invocation.arguments);
    sr::Object* exception = nullptr;
    sr::Object* returned = invocation.Invoke(&exception);
    return FinishCheckedCall(method, returned, exception);
}

Coroutine* UserBehaviour::InvokeMethodWithNullChecked(const sr::MethodInfo* method)
{
    // InvokeMethodWithArgument takes null to mean that no argument was given and refuses it, so a
    // real null has to go this way.
    return InvokeOneArgumentChecked(method, [](ScriptingArgumentList& arguments) { arguments.AddObject(nullptr); });
}

bool UserBehaviour::InvokeFoundMethodChecked(const ScriptOneArgumentMethod& found, float floatValue,
                                             int32_t intValue)
{
    // The parameter kind was settled when the method was looked up, so it only picks the value to
    // pass. True means that a call was attempted, even if it raised an exception; false means that
    // the kind is not one handled here.
    const auto* method = reinterpret_cast<const sr::MethodInfo*>(found.method);
    switch (found.type)
    {
    case ScriptParameterType::kNoParameter: InvokeMethodOrCoroutineChecked(method, nullptr); return true;
    case ScriptParameterType::kFloat:
        InvokeOneArgumentChecked(method,
                                 [floatValue](ScriptingArgumentList& arguments) { arguments.AddFloat(floatValue); });
        return true;
    case ScriptParameterType::kInt:
        InvokeOneArgumentChecked(method, [intValue](ScriptingArgumentList& arguments) { arguments.AddInt(intValue); });
        return true;
    default: return false;
    }
}

Coroutine* UserBehaviour::FinishCheckedCall(const sr::MethodInfo* method, sr::Object* returned, sr::Object* exception)
{
    // A logged exception or a behaviour destroyed by its own method gives no coroutine. The
    // caller's pool still holds the returned object at this point.
    sr::Object* instance = GetInstance();
    if (exception)
    {
        LogScriptingException(exception, scripting::ScriptingObjectToInstanceID(instance), nullptr);
        return nullptr;
    }
    return returned && IsAlive(instance) ? StartCoroutineIfEnumerator(method, returned) : nullptr;
}

void UserBehaviour::CallAwake()
{
    // Set before the call, so that anything Awake sets off, such as enabling the behaviour, does
    // not call Awake a second time.
    m_DidAwake = true;
    if (const sr::MethodInfo* awake = GetSlotMethod(kScriptMethodAwake); awake && !CallMethod(awake))
    {
        // Reached when Awake threw: the behaviour is disabled unless it was destroyed meanwhile,
        // and AddToManager then stops before OnEnable.
        sr::Ref<sr::Object> instance(GetInstance());
        if (IsAlive(instance.Get()))
            SetEnabled(false);
    }
}

void UserBehaviour::CallStart()
{
    if (m_DidStart)
        return;
    // Set before the scripts run, so a frame call or a queued start that arrives during Start does
    // nothing.
    m_DidStart = true;
    // The first method may destroy the behaviour. The reference keeps the script object valid for
    // the check that decides whether the second one runs.
    sr::Ref<sr::Object> instance(GetInstance());
    InvokeMethodOrCoroutineChecked(GetSlotMethod(kScriptMethodMainCoroutine), nullptr);
    if (IsAlive(instance.Get()))
        InvokeMethodOrCoroutineChecked(GetSlotMethod(kScriptMethodStartCoroutine), nullptr);
}

void UserBehaviour::CallStartDelayed(Object* behaviour, void*)
{
    // Adapts CallStart to the delayed call manager's function type. AddToManager and
    // RemoveFromManager pass this same function, so a cancel finds the call that was queued.
    static_cast<UserBehaviour*>(behaviour)->CallStart();
}

// Inline into the three frame calls: the walk over the update lists reaches the script through
// one call of its own, the behaviour's slot, and the runtime's entry point. Only the update
// managers make these calls, and their lists hold a behaviour only while its game object is
// active (it leaves them on deactivation), so the game object is read only while an activation
// walk runs, which changes the state before the behaviours leave: at 10^5 behaviours that read
// was a miss to memory each.
[[gnu::always_inline]] inline void UserBehaviour::CallFrameMethod(int32_t slot)
{
    // The walk fetches ahead only these bytes of the behaviour and of its script object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(UserBehaviour, m_DidStart) < kFrameCallBehaviourBytes);
    static_assert(offsetof(UserBehaviour, m_ScriptCache) + sizeof(m_ScriptCache) <= kFrameCallBehaviourBytes);
#pragma GCC diagnostic pop
    static_assert(sizeof(KolviEngine::Object) <= kFrameCallCompanionBytes);
    sr::Object* instance = GetInstance();
    // Checked before Start, so a behaviour that is dormant is neither started nor updated.
    if (!instance || IsDormant())
        return;
    // The first frame call makes up for a Start that has not run yet; later calls need only the
    // check that the object is alive.
    if (!m_DidStart) [[unlikely]]
    {
        if (!StartBeforeFirstFrameCall(instance))
            return;
    }
    else if (!IsAlive(instance))
        return;
    const sr::MethodInfo* method = GetSlotMethod(slot);
    if (!method)
        return;
    // While such a walk runs, an object may already be inactive and its behaviours still in the
    // lists, so the game object is asked. No shortcut is set on this path.
    if (Kolvi::GameObject::IsActivationWalkRunning())
    {
        if (IsGameObjectActive())
            InvokeOnInstanceLogged(method, instance);
        return;
    }
    // Started, alive and not dormant: until the twin changes (SetScriptingObject) the next calls
    // need only the instance and the method. A state machine behaviour keeps the full call, as
    // its dormancy follows its persistence. The cache never changes while the twin stays.
    if (m_DidStart && !m_ScriptCache->isStateMachineBehaviour)
        SetFrameCallShortcut(slot, method);
    InvokeOnInstanceLogged(method, instance);
}

void UserBehaviour::SetFrameCallShortcut(int32_t slot, const sr::MethodInfo* method)
{
    // Each list node holds its own shortcut, made of a function compiled for that slot and the
    // method to call. A slot that is not one of the three frame calls is ignored.
    switch (slot)
    {
    case kScriptMethodUpdate: m_UpdateNode.SetShortcut(&SteadyFrameCall<kScriptMethodUpdate>, method); break;
    case kScriptMethodFixedUpdate:
        m_FixedUpdateNode.SetShortcut(&SteadyFrameCall<kScriptMethodFixedUpdate>, method);
        break;
    case kScriptMethodLateUpdate:
        m_LateUpdateNode.SetShortcut(&SteadyFrameCall<kScriptMethodLateUpdate>, method);
        break;
    default: break;
    }
}

// What the update list calls in place of the virtual method once a shortcut is set. The checks for
// Start, dormancy and the method were made when the shortcut was set, which leaves two that can
// change from call to call: a running activation walk, which goes back to the full call, and
// whether the object is still alive.
template <int32_t Slot>
void UserBehaviour::SteadyFrameCall(Behaviour& behaviour, const void* instance, const void* method)
{
    sr::Object* object = static_cast<sr::Object*>(const_cast<void*>(instance));
    if (Kolvi::GameObject::IsActivationWalkRunning()) [[unlikely]]
    {
        static_cast<UserBehaviour&>(behaviour).CallFrameMethod(Slot);
        return;
    }
    if (IsAlive(object))
        InvokeOnInstanceLogged(static_cast<const sr::MethodInfo*>(method), object);
}

void UserBehaviour::ClearFrameCallShortcuts()
{
    // A node without a shortcut goes through the full frame call again, which sets a new one when
    // the conditions hold.
    m_UpdateNode.SetShortcut(nullptr);
    m_FixedUpdateNode.SetShortcut(nullptr);
    m_LateUpdateNode.SetShortcut(nullptr);
}

void UserBehaviour::SetScriptingObject(ScriptingObjectPtr object)
{
    // Cleared before the twin changes, so no shortcut is left that would call the old class's
    // method on the new script object.
    ClearFrameCallShortcuts();
    Super::SetScriptingObject(object);
}

bool UserBehaviour::StartBeforeFirstFrameCall(sr::Object* instance)
{
    // Start may destroy this behaviour; once started, the call's own frame keeps the script
    // object alive, so the frame path takes no reference of its own.
    sr::Ref<sr::Object> held(instance);
    CallStart();
    // False tells the frame call to stop, as Start destroyed the behaviour; none of its members
    // may be read then.
    return IsAlive(instance);
}

void UserBehaviour::Update()
{
    CallFrameMethod(kScriptMethodUpdate);
}

void UserBehaviour::FixedUpdate()
{
    CallFrameMethod(kScriptMethodFixedUpdate);
}

void UserBehaviour::LateUpdate()
{
    CallFrameMethod(kScriptMethodLateUpdate);
}

void UserBehaviour::CompleteReadBeforeAwake()
{
    if (m_ScriptRecordedByRead)
        BindScriptRecordedByRead();
}

void UserBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A read whose load has no pass before the wakes (an object read again alone) binds here.
    if (m_ScriptRecordedByRead)
        BindScriptRecordedByRead();
    // Held to the end, as each script call below may destroy the behaviour. Without a script
    // object just the base class's part is done.
    sr::Ref<sr::Object> instance(GetInstance());
    if (!instance)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    const bool dormant = IsDormant();
    const bool active = IsGameObjectActive();
    // The script hears of applied animation properties before any enabling, and only while it is
    // active and not dormant.
    if ((mode & kAwakeDidApplyAnimationProperties) && active && !dormant)
    {
        CallMethod(GetSlotMethod(kScriptMethodOnDidApplyAnimationProperties));
        if (!IsAlive(instance.Get()))
            return;
    }
    // The ordinary case: Awake and OnEnable are left to AddToManager, which also puts the
    // behaviour into its lists. What follows deals with behaviours that will not get there.
    if (!dormant && GetEnabled() && active)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    // A disabled behaviour on an active object still gets its Awake here, but no OnEnable unless
    // enableNow is set too.
    const bool awakeNow = !dormant && !m_DidAwake && active;
    // Set for behaviours that are woken without a game object. A scriptable object has active
    // false and so awakeNow false, but enableNow gives it Awake and then OnEnable. A state machine
    // behaviour gets the same if it is shared between animators or is not persistent; a persistent
    // one that is not shared is left asleep, as its copies are what runs.
    bool enableNow = false;
    if (!m_DidAwake && m_ScriptCache)
    {
        if (!m_ScriptCache->isStateMachineBehaviour)
            enableNow = m_ScriptCache->scriptType == kScriptTypeScriptableObject || m_ScriptCache->scriptType == 2;
        else
            enableNow = m_ScriptCache->isSharedBetweenAnimators || !IsPersistent();
    }
    if (awakeNow || enableNow)
    {
        CallAwake();
        if (!IsAlive(instance.Get()))
            return;
        if (enableNow && GetSlotMethod(kScriptMethodOnEnable))
        {
            CallMethod(GetSlotMethod(kScriptMethodOnEnable));
            if (!IsAlive(instance.Get()))
                return;
        }
    }
    Super::AwakeFromLoad(mode);
}

void UserBehaviour::AddToManager()
{
    // The order below matters: Start is queued, the lists are joined, then come Awake and
    // OnEnable, and the filters last. Scripts run only from Awake on, so a script that disables
    // itself there finds the behaviour already listed and able to leave again.
    sr::Ref<sr::Object> instance(GetInstance());
    if (!instance || IsDormant())
        return;
    // Once started there is nothing to queue: a pooled object enabled again would otherwise queue
    // a start call for each of its behaviours that only returns.
    if (!m_DidStart && (GetSlotMethod(kScriptMethodStartCoroutine) || GetSlotMethod(kScriptMethodMainCoroutine)) &&
        HasManagerAt(kDelayedCallManagerSlot))
        GetDelayedCallManager().CallDelayed(&CallStartDelayed, GetInstanceID(), nullptr, nullptr, kStartCallMode,
                                            kStartCallDelay, 0.0f);
    // A frame call reads the script object too; the instance changes only while out of the lists
    // (SetClass leaves them first).
    const int32_t order = GetScriptExecutionOrder();
    // A class without the method is never listed, so it costs nothing in each frame. The node
    // takes the script object along, which the shortcut later passes to SteadyFrameCall.
    if (GetSlotMethod(kScriptMethodUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order, instance.Get());
    if (GetSlotMethod(kScriptMethodFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order, instance.Get());
    if (GetSlotMethod(kScriptMethodLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order, instance.Get());
    if (GetSlotMethod(kScriptMethodOnGUI))
    {
        if (IIMGUI* gui = GetIIMGUI())
        {
            // Created at the first need and kept when the behaviour is disabled, so its control
            // ids are still there when it is enabled again.
            if (!m_GUIHook)
                m_GUIHook = std::make_unique<UserBehaviourGUIHook>(*this);
            gui->AddOnGUIBehaviour(*m_GUIHook);
        }
        else
            ConsolePrint("OnGUI function detected on UserBehaviour, but not called, because IMGUI module is stripped.\n");
    }
    // Awake runs once in the behaviour's life, OnEnable at each enabling. Awake may destroy or
    // disable the behaviour, and CallAwake disables it after an exception; OnEnable must not
    // follow in either case.
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsAlive(instance.Get()) || !GetEnabled())
            return;
    }
    if (const sr::MethodInfo* onEnable = GetSlotMethod(kScriptMethodOnEnable); onEnable && IsGameObjectActive())
    {
        CallMethod(onEnable);
        if (!IsAlive(instance.Get()) || !GetEnabled())
            return;
    }
    // Attached after the script calls, so a behaviour that did not survive them, or that turned
    // itself off, leaves no filter behind.
    if (Camera* camera = GetImageFilterCamera())
        camera->AddImageFilter(MakeImageFilter());
    if (soundkit::Unit* unit = GetOrCreateCustomFilterDSP())
        GetIAudio()->SetBypassOnDSP(unit, false);
}

soundkit::Unit* UserBehaviour::GetOrCreateCustomFilterDSP()
{
    // Null means that there is nothing to run: no audio module, no OnAudioFilterRead, or an
    // inactive game object. The last two count only for creating the filter; one that exists is
    // returned even while the object is inactive, which RemoveFromManager needs in order to bypass
    // it.
    IAudio* audio = GetIAudio();
    if (!audio)
        return nullptr;
    if (!m_AudioCustomFilter)
    {
        if (!GetSlotMethod(kScriptMethodOnAudioFilterRead) || !IsGameObjectActive())
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(this);
        if (!m_AudioCustomFilter)
            return nullptr;
    }
    return audio->GetOrCreateDSPFromCustomFilter(m_AudioCustomFilter);
}

soundkit::Unit* UserBehaviour::GetCustomFilterDSP() const
{
    // Never creates a filter, unlike the method above, so it suits a mere query.
    IAudio* audio = GetIAudio();
    return audio && m_AudioCustomFilter ? audio->GetDSPFromAudioCustomFilter(m_AudioCustomFilter) : nullptr;
}

void UserBehaviour::DestroyCustomFilter()
{
    if (!m_AudioCustomFilter)
        return;
    if (IAudio* audio = GetIAudio())
        audio->DestroyAudioCustomFilter(m_AudioCustomFilter);
    // Emptied even if the audio module is gone, so that a second call does nothing.
    m_AudioCustomFilter = nullptr;
}

Camera* UserBehaviour::GetImageFilterCamera() const
{
    const Kolvi::GameObject* owner = GetGameObjectPtr();
    // The filter applies to a camera on the same game object; without one, or without
    // OnRenderImage, there is nothing to attach.
    return owner && GetSlotMethod(kScriptMethodOnRenderImage) ? owner->QueryComponent<Camera>() : nullptr;
}

ImageFilter UserBehaviour::MakeImageFilter() const
{
    // Built anew both to add and to remove the filter. Component and callback come out the same
    // each time, so the camera can match the entry to be removed.
    ImageFilter filter;
    filter.component = const_cast<UserBehaviour*>(this);
    filter.callback = &UserBehaviour::RenderImageFilter;
    // Each flag is false when the script library has no such attribute class.
    if (const sr::MethodInfo* method = GetSlotMethod(kScriptMethodOnRenderImage))
    {
        const sr::ClassInfo* toLDR = sr::FindClassAnywhere("KolviEngine", "ImageEffectTransformsToLDR");
        const sr::ClassInfo* opaque = sr::FindClassAnywhere("KolviEngine", "ImageEffectOpaque");
        filter.transformsToLDR = toLDR && sr::HasAttribute(method->attrs, toLDR);
        filter.afterOpaque = opaque && sr::HasAttribute(method->attrs, opaque);
    }
    return filter;
}

void UserBehaviour::RenderImageFilter(Kolvi::Component* component, RenderTexture* source, RenderTexture* destination)
{
    UserBehaviour& behaviour = *static_cast<UserBehaviour*>(component);
    // Called by the camera while it renders, which can be before the first update; Start is
    // therefore made up for here, and the method is looked up afterwards, once the script is known
    // to be alive.
    sr::Ref<sr::Object> instance(behaviour.GetInstance());
    if (!instance || behaviour.IsDormant())
        return;
    behaviour.CallStart();
    const sr::MethodInfo* method = behaviour.GetSlotMethod(kScriptMethodOnRenderImage);
    if (!IsAlive(instance.Get()) || !method)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(source)));
    invocation.arguments.AddObject(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(destination)));
    InvokeOnInstanceLogged(invocation, instance.Get());
}

void UserBehaviour::UnlinkListNodes()
{
    // Used when the behaviour is disabled and again in Cleanup, so it has to be harmless for nodes
    // that are in no list. The GUI hook itself is kept.
    BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    if (m_GUIHook)
        if (IIMGUI* gui = GetIIMGUI())
            gui->RemoveOnGUIBehaviour(*m_GUIHook);
}

void UserBehaviour::RemoveFromManager()
{
    // The lists are left before OnDisable runs, so a frame or GUI pass set off by the script no
    // longer reaches this behaviour.
    UnlinkListNodes();
    // The audio unit is only bypassed, not destroyed, so enabling the behaviour again finds it
    // ready.
    if (soundkit::Unit* unit = GetOrCreateCustomFilterDSP())
        GetIAudio()->SetBypassOnDSP(unit, true);
    sr::Ref<sr::Object> instance(GetInstance());
    if (instance)
        if (Camera* camera = GetImageFilterCamera())
            camera->RemoveImageFilter(MakeImageFilter());
    if (IsDormant() || !instance)
        return;
    // OnDisable goes to scripts that had their Awake. It may destroy the behaviour, hence the
    // check between the two calls.
    if (m_DidAwake)
    {
        CallMethod(GetSlotMethod(kScriptMethodOnDisable));
        if (IsAlive(instance.Get()))
            CallMethod(GetSlotMethod(kScriptMethodOnDisableInternal));
    }
    // Takes back the start call that AddToManager queued, under the same conditions on the
    // methods; otherwise Start would run on a disabled behaviour. If it has not started, the next
    // AddToManager queues it again.
    if (IsAlive(instance.Get()) &&
        (GetSlotMethod(kScriptMethodStartCoroutine) || GetSlotMethod(kScriptMethodMainCoroutine)) &&
        HasManagerAt(kDelayedCallManagerSlot))
        GetDelayedCallManager().CancelCallDelayed(GetInstanceID(), &CallStartDelayed, nullptr, nullptr);
}

void UserBehaviour::WillDestroyComponent()
{
    // Guards against a script that destroys the object again from its own OnDisable or OnDestroy:
    // the inner call reports the error and returns, so neither method runs twice.
    if (m_Destroying)
    {
        LogMessage("DestroyImmediate should not be called on the same game object when destroying a UserBehaviour", 0,
                   __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Destroying = true;
    sr::Ref<sr::Object> instance(GetInstance());
    // A script that never had its Awake is not told of its end either.
    if (!instance || !m_DidAwake || IsDormant())
        return;
    // These types are in no update list and so never pass through RemoveFromManager; their
    // OnDisable is given here. Other behaviours have had theirs by then.
    if (GetScriptType() == kScriptTypeScriptableObject || GetScriptType() == 2)
    {
        CallMethod(GetSlotMethod(kScriptMethodOnDisable));
        if (IsAlive(instance.Get()))
            CallMethod(GetSlotMethod(kScriptMethodOnDisableInternal));
    }
    if (IsAlive(instance.Get()))
        CallMethod(GetSlotMethod(kScriptMethodOnDestroy));
}

void UserBehaviour::Deactivate(DeactivateOperation operation)
{
    // The coroutines stop first, so none of them resumes on an object that is being deactivated.
    StopAllCoroutines();
    Super::Deactivate(operation);
}

void UserBehaviour::Cleanup()
{
    StopAllCoroutines();
    Super::Cleanup();
    // The order counts: the lists and the audio filter use the script cache, so it is released
    // after both are gone.
    UnlinkListNodes();
    DestroyCustomFilter();
    if (m_ScriptCache)
        std::exchange(m_ScriptCache, nullptr)->Release();
}

uint32_t UserBehaviour::GetSupportedMessages()
{
    // The mask tells other modules which messages are worth preparing; without a script object it
    // is 0.
    if (!GetInstance())
        return 0;
    // The slot table holds the built-in methods first and the engine messages after them: message
    // 5 is found at kBuiltinScriptMethodCount + 5.
    auto handles = [this](const MessageIdentifier& message) {
        return GetSlotMethod(kBuiltinScriptMethodCount + message.messageID) != nullptr;
    };
    uint32_t mask = 0;
    if (handles(kOnCollisionStay))
        mask |= kSupportsCollisionStay;
    // Enter and exit share one bit, and so do the three 2D messages further down. A class with
    // OnCollisionExit and OnTriggerStay gives bits 1 and 9: 2 + 512 = 514.
    if (handles(kOnCollisionEnter) || handles(kOnCollisionExit))
        mask |= kSupportsCollisionEnterExit;
    if (handles(kOnWillRenderObject))
        mask |= kSupportsWillRenderObject;
    if (handles(kOnAnimatorMove))
        mask |= kSupportsAnimatorMove;
    if (handles(kOnAnimatorIK))
        mask |= kSupportsAnimatorIK;
    if (handles(kOnCollisionEnter2D) || handles(kOnCollisionExit2D) || handles(kOnCollisionStay2D))
        mask |= kSupportsCollision2D;
    if (handles(kOnTriggerStay))
        mask |= kSupportsTriggerStay;
    return mask;
}

bool UserBehaviour::CanHandleNotifications(Object& receiver, const MessageIdentifier& message, MessageData&)
{
    auto& behaviour = static_cast<UserBehaviour&>(receiver);
    // Answers for the class alone. Dormancy and the enabled state can change between the question
    // and the message, so HandleNotifications tests them itself.
    return behaviour.GetInstance() && behaviour.GetSlotMethod(kBuiltinScriptMethodCount + message.messageID);
}

void UserBehaviour::HandleNotifications(Object& receiver, int32_t messageID, MessageData& data)
{
    auto& behaviour = static_cast<UserBehaviour&>(receiver);
    const sr::MethodInfo* method = behaviour.GetSlotMethod(kBuiltinScriptMethodCount + messageID);
    if (behaviour.IsDormant() || !behaviour.GetInstance() || !method)
        return;
    // A disabled behaviour still receives messages, except for those whose options exclude it.
    if (!behaviour.GetEnabled() &&
        (GetMessageTable()->GetMessageIdentifier(messageID).options & kMessageOptionNotWhileDisabled))
        return;
    // Holds the boxes made below until the script call has returned.
    sr::PoolScope pool;
    sr::Object* argument = nullptr;
    switch (data.type)
    {
    case kMessageParameterNone: break;
    case kMessageParameterInt: argument = sr::Autorelease(sr::BoxValue(data.GetInt())); break;
    case kMessageParameterBool: argument = sr::Autorelease(sr::BoxValue(data.GetBool())); break;
    case kMessageParameterFloat: argument = sr::Autorelease(sr::BoxValue(data.GetFloat())); break;
    case kMessageParameterScriptObject:
        argument = reinterpret_cast<sr::Object*>(data.scriptObject);
        // A mismatch is refused here with both class names in the message; further on, the
        // argument would be handed to the script side for conversion. A null object passes this
        // test.
        if (argument && method->ParameterCount() == 1 && method->params[0].cls &&
            !sr::IsSubclassOf(argument->GetClass(), method->params[0].cls))
        {
            LogMessage(std::string(method->name) + " couldn't be called because the expected parameter " +
                           method->params[0].cls->name + " doesn't match " + argument->GetClass()->name + ".",
                       0, __FILE__, __LINE__, kLogModeError, behaviour.GetInstanceID());
            return;
        }
        break;
    // The report becomes the receiver's Collision (through the physics module) or Collision2D; a
    // message without a record, and one whose physics is not installed, hands the handler null.
    case kMessageParameterCollision:
    case kMessageParameterCollision2D:
        // The record is read according to its message type, as the same pointer leads to a
        // CollisionRecord or to a ContactRecord2D.
        if (data.value.pointer && data.type == kMessageParameterCollision)
        {
            if (IPhysics* physics = GetIPhysics())
                argument = reinterpret_cast<sr::Object*>(
                    physics->ConvertCollisionToScript(*static_cast<const CollisionRecord*>(data.value.pointer)));
        }
        else if (data.value.pointer && g_Collision2DConverter)
            argument = g_Collision2DConverter(*static_cast<const ContactRecord2D*>(data.value.pointer));
        // The checked path takes null to mean a missing argument and would refuse it. A handler
        // with one parameter is therefore called with a null object, and one without parameters is
        // called plainly, since the count is then 0.
        if (!argument)
        {
            behaviour.CallMethodWithObjects(method, std::min(method->ParameterCount(), 1));
            return;
        }
        break;
    default: argument = reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(data.GetObject())); break;
    }
    // From here a handler may also be a coroutine: an enumerator it returns is started.
    behaviour.InvokeMethodOrCoroutineChecked(method, argument);
}

void SetCollision2DConverter(Collision2DConverter converter)
{
    // One converter at a time: a new one replaces the last, and null means that 2D collision
    // handlers are handed null.
    g_Collision2DConverter = converter;
}

void RegisterUserBehaviourClass(ClassRegistry& registry)
{
    // The two class callbacks form a pair: what InitializeClass sets up for all behaviours,
    // CleanupClass takes down.
    RegisterClassCallbacksOf<UserBehaviour>(registry, &UserBehaviour::InitializeClass, nullptr,
                                            &UserBehaviour::CleanupClass);
}
