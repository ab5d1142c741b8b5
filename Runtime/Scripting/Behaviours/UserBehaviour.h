#pragma once
// UserBehaviour (class 114): the component that carries one script object. It binds a script
// class, keeps that class's shared method cache, and calls the script's life-cycle methods, frame
// calls and engine messages through the cache's slots, never by name during the frame. Coroutines
// and delayed invokes of the behaviour run through the delayed-call queue. Main thread only.
//
// Every call into script code may destroy this behaviour: the caller holds the script object and
// asks it afterwards whether its engine object is still there before touching the behaviour.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Host/ScriptRuntime/Core/Object.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Scripting/Behaviours/Coroutine.h"
#include "Runtime/Scripting/UserScriptCache.h"

class AudioCustomFilter;
namespace soundkit {
class Unit;
}
class Camera;
class ClassRegistry;
struct ImageFilter;
class RenderTexture;
class StoredScriptFields;
class UserBehaviourGUIHook;
class UserScript;

class alignas(kFrameCallBehaviourBytes) UserBehaviour : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(UserBehaviour, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    UserBehaviour(MemoryLabel label, ObjectCreationMode mode);

    // Registers the class-wide message handler, the enabled flag's animation binding and the
    // animation module's access to script fields, which the class clean-up takes back.
    static void InitializeClass();
    static void CleanupClass();

    // Rebuilds the instance from the class (null: no script). A behaviour in the update lists
    // leaves them first (OnDisable for the old instance) and joins them again with the new one.
    // A given instance (a script object of the class whose constructor is running) is bound as it
    // is; otherwise a new one is made and constructed.
    void SetClass(const sr::ClassInfo* scriptClass, sr::Object* instance = nullptr);
    const sr::ClassInfo* GetScriptClass() const;
    // Binds the script asset's class (UserBehaviourTransfer.cpp); the same script again only
    // repeats the missing-script check. The reads bind the stored script before its fields; a
    // read from a file, or off the main thread, records the script and keeps the fields, which
    // the awake then binds and reads on the main thread.
    void SetScript(PPtr<UserScript> script);
    PPtr<UserScript> GetScript() const { return m_Script; }
    // The cache's script type; kScriptTypeNotInitialized without a cache.
    int32_t GetScriptType() const;
    sr::Object* GetInstance() const { return reinterpret_cast<sr::Object*>(GetScriptingObject()); }
    // The script object still has its engine object (a script may have destroyed it).
    static bool IsAlive(sr::Object* instance);
    // The method in a built-in or message slot; null when the class has none. Inline for the
    // frame calls.
    const sr::MethodInfo* GetSlotMethod(int32_t slot) const
    {
        if (!m_ScriptCache || uint32_t(slot) >= m_ScriptCache->methods.size())
            return nullptr;
        return m_ScriptCache->methods[size_t(slot)];
    }
    // The class cache the script was given; null before it has one. It answers for its own class
    // only (compare scriptClass with the instance's).
    UserScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // A template of the animator that takes no part in the life cycle.
    bool IsDormant() const
    {
        return m_ScriptCache && m_ScriptCache->isStateMachineBehaviour && !m_ScriptCache->isSharedBetweenAnimators &&
               IsPersistent();
    }

    // Calls the method without arguments, logging an exception; true when none was raised.
    bool CallMethod(const sr::MethodInfo* method);
    // The method of that name in the class or a base class; null without an instance.
    const sr::MethodInfo* FindMethod(const char* name) const;
    // The same for a call of at most one argument, kept in the class's script cache (main thread).
    ScriptOneArgumentMethod FindOneArgumentMethod(std::string_view name) const
    {
        const sr::Object* instance = GetInstance();
        if (!instance)
            return {};
        // The cache answers for its own class only; an instance of another class is searched as it is.
        if (m_ScriptCache && m_ScriptCache->scriptClass == instance->GetClass())
            return m_ScriptCache->FindNamedMethod(name);
        return ::FindOneArgumentMethod(instance->GetClass(), name);
    }
    // The same into found, read straight from the cache: an answer returned through a stack
    // temporary is copied with mixed-width stores and a wide load, which stalls on every call.
    void FindOneArgumentMethod(std::string_view name, ScriptOneArgumentMethod& found) const
    {
        const sr::Object* instance = GetInstance();
        if (instance && m_ScriptCache && m_ScriptCache->scriptClass == instance->GetClass())
        {
            const ScriptOneArgumentMethod& kept = m_ScriptCache->FindNamedMethod(name);
            found.method = kept.method;
            found.type = kept.type;
            found.parameterClass = kept.parameterClass;
            return;
        }
        found = FindOneArgumentMethod(name);
    }
    // Calls the named method without arguments; true when a method was found.
    bool CallMethodByName(const char* name);
    // Calls with zero or one argument (see the parameter rules in the .cpp); the exception is
    // handed back, not logged.
    sr::Object* InvokeMethodWithArgument(const sr::MethodInfo* method, sr::Object* argument, sr::Object** exception);
    // As above with the exception logged; a returned enumerator becomes a coroutine, returned
    // while it still waits.
    Coroutine* InvokeMethodOrCoroutineChecked(const sr::MethodInfo* method, sr::Object* argument);
    // The same for a method of one reference parameter, which receives null.
    Coroutine* InvokeMethodWithNullChecked(const sr::MethodInfo* method);
    // Calls a method FindOneArgumentMethod found as its kind asks: no parameter with no argument, a
    // float or an int parameter with that value unboxed (the kind is the class cache's answer,
    // not read from the method again). False, calling nothing, for any other kind.
    bool InvokeFoundMethodChecked(const ScriptOneArgumentMethod& found, float floatValue, int32_t intValue);

    // Sets "did awake", calls Awake; an exception disables the behaviour.
    void CallAwake();
    // Once: Main, then Start (either may be a coroutine).
    void CallStart();
    static void CallStartDelayed(Object* behaviour, void* userData);

    // The image filter of a behaviour whose script has OnRenderImage, on a camera's game object:
    // Start first when it has not run, then OnRenderImage with the two textures.
    static void RenderImageFilter(Kolvi::Component* component, RenderTexture* source, RenderTexture* destination);

    // The frame calls (see CallFrameMethod).
    void Update() final;
    void FixedUpdate() final;
    void LateUpdate() final;
    // Any twin change drops the update lists' shortcuts, which call through the twin.
    void SetScriptingObject(ScriptingObjectPtr object) override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A loaded behaviour's recorded script is bound before any object of its load wakes.
    void CompleteReadBeforeAwake() override;
    void WillDestroyComponent() override;
    void Deactivate(DeactivateOperation operation) override;
    void Cleanup() override;
    uint32_t GetSupportedMessages() override;

    const char* GetName() const override;
    void SetName(const char* name) override;

    // Coroutines (Coroutine.cpp).
    Coroutine* CreateCoroutine(sr::Object* enumerator, const sr::MethodInfo* method);
    sr::Object* StartCoroutineFromEnumerator(sr::Object* enumerator);
    Coroutine* StartCoroutineByName(const char* name, sr::Object* argument);
    sr::Object* StartCoroutineManaged(const char* name, sr::Object* argument);
    Coroutine* StartCoroutineIfEnumerator(const sr::MethodInfo* method, sr::Object* returned);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(sr::Object* enumerator);
    void StopCoroutineByHandle(Coroutine* coroutine);
    void StopAllCoroutines();
    CoroutineListNode& GetCoroutineList() { return m_Coroutines; }

    // Delayed invokes (DelayedInvokes.cpp): each one is an entry of the delayed-call queue.
    // A repeat rate neither 0 nor above 0.00001 raises a script exception.
    void InvokeDelayed(const std::string& methodName, float delay, float repeatRate);
    void CancelInvoke(const std::string& methodName);
    void CancelAllInvokes();
    bool IsInvoking(const std::string& methodName) const;
    bool IsInvokingAny() const;

    // The script class's namespace and name joined by "." ("" without a class).
    std::string GetFullClassName() const;

    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }

    // The kit unit of the script's audio filter: made through the audio module when the class has
    // OnAudioFilterRead and the game object is active (null otherwise, or without the module).
    soundkit::Unit* GetOrCreateCustomFilterDSP();
    // The unit when the filter exists, else null.
    soundkit::Unit* GetCustomFilterDSP() const;

protected:
    ~UserBehaviour() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // With that many null object arguments (the messages whose argument no module converts).
    bool CallMethodWithObjects(const sr::MethodInfo* method, int32_t nullObjectCount);
    // A checked call of a method of one parameter, whose argument addArgument adds.
    template <class AddArgument>
    Coroutine* InvokeOneArgumentChecked(const sr::MethodInfo* method, AddArgument addArgument);
    // A checked call's end: the exception logged, else a returned enumerator started.
    Coroutine* FinishCheckedCall(const sr::MethodInfo* method, sr::Object* returned, sr::Object* exception);
    void RebuildInstance(const sr::ClassInfo* scriptClass, sr::Object* instance);
    // Rebuilds the instance from m_Script's class (none: no instance).
    void BindScript();
    void BindScriptRecordedByRead();
    void ReleaseInstance();
    void LogMissingScript() const;
    bool IsGameObjectActive() const;
    // The camera of the game object when the script has OnRenderImage (else null), and this
    // behaviour's record among its image filters.
    Camera* GetImageFilterCamera() const;
    ImageFilter MakeImageFilter() const;
    // When not dormant and with an instance: Start first when it has not run; then, while the
    // instance is alive, the slot's method with no argument (an exception is logged with the
    // instance identifier). Only the update managers call it, whose lists hold the behaviour only
    // while its game object is active; while an activation walk runs, the game object is asked.
    void CallFrameMethod(int32_t slot);
    // What a frame call of the slot does once started and not dormant, given its instance and
    // method, which the node's shortcut in the update list keeps: a call that reads neither the
    // behaviour nor its game object. While an activation walk runs it takes the full call.
    template <int32_t Slot>
    static void SteadyFrameCall(Behaviour& behaviour, const void* instance, const void* method);
    void SetFrameCallShortcut(int32_t slot, const sr::MethodInfo* method);
    void ClearFrameCallShortcuts();
    // The frame call's first Start; false when it left the instance without its engine object.
    [[gnu::noinline]] bool StartBeforeFirstFrameCall(sr::Object* instance);
    void UnlinkListNodes();
    static void HandleNotifications(Object& receiver, int32_t messageID, MessageData& data);
    static bool CanHandleNotifications(Object& receiver, const MessageIdentifier& message, MessageData& data);

    // What a frame call reads comes first, next to the engine object's own fields (the flags in
    // the base's tail), so that with the class's alignment it lies in one line, which the update
    // managers fetch ahead (kFrameCallBehaviourBytes). The list nodes are not read by a call.
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_Destroying = false;
    // A read recorded m_Script without binding it; the fields it kept wait for the binding.
    bool m_ScriptRecordedByRead = false;
    UserScriptCache* m_ScriptCache = nullptr;
    UpdateListNode m_UpdateNode{this};
    UpdateListNode m_FixedUpdateNode{this};
    UpdateListNode m_LateUpdateNode{this};
    PPtr<UserScript> m_Script;
    std::string m_Name;
    std::unique_ptr<StoredScriptFields> m_StoredScriptFields;
    CoroutineListNode m_Coroutines;
    // Made when a class with OnGUI first joins the immediate-mode GUI; keeps its control ids.
    std::unique_ptr<UserBehaviourGUIHook> m_GUIHook;
    // The audio module's record of this script as an audio filter; destroyed with the clean-up.
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
    void DestroyCustomFilter();
    friend class UserBehaviourGUIHook;
};

// Registers class 114 with its message handler.
void RegisterUserBehaviourClass(ClassRegistry& registry);

// Builds the script Collision2D of a 2D contact message's record (message data type 100007) as its
// receiver sees it. The 2D physics module installs it at start-up and removes it (null) at
// clean-up; until then 2D collision handlers get null. Main thread.
struct ContactRecord2D;
using Collision2DConverter = sr::Object* (*)(const ContactRecord2D& record);
void SetCollision2DConverter(Collision2DConverter converter);
