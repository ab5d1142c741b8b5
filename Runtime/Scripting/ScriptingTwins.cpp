/*
 * Connects engine objects to their script-side twins by implementing the engine's twin interface
 * on top of the script runtime. The engine calls one global, stateless bridge object, which casts
 * the opaque pointers and handles and forwards to the runtime's handle, reference count and
 * field-writing functions. Installation has to come before a twin is created, since binding and
 * later identifier writes go through whichever bridge is installed.
 */
#include "Runtime/Scripting/ScriptingTwins.h"

#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "ScriptAPI/ScriptTypes.h"

namespace {

class ScriptRuntimeTwinBridge final : public ScriptingTwinBridge
{
public:
    ScriptingGCHandle NewGCHandle(ScriptingObjectPtr object) override
    {
        return sr::NewGCHandle(reinterpret_cast<sr::Object*>(object));
    }
    void FreeGCHandle(ScriptingGCHandle handle) override { sr::FreeGCHandle(sr::GCHandle(handle)); }
    // Handles above 32 bits were never made here, so they name nothing. The handle keeps its
    // target alive, so the pointer outlives the temporary reference.
    ScriptingObjectPtr GetGCHandleTarget(ScriptingGCHandle handle) override
    {
        if (handle > UINT32_MAX)
            return nullptr;
        return reinterpret_cast<ScriptingObjectPtr>(sr::GetGCHandleTarget(sr::GCHandle(handle)).Get());
    }
    void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID) override
    {
        scripting::SetScriptingObjectInstanceID(reinterpret_cast<sr::Object*>(object), instanceID);
    }
    void SetScriptingObjectNativePointer(ScriptingObjectPtr object, Object* pointer) override
    {
        scripting::SetScriptingObjectNativePointer(reinterpret_cast<sr::Object*>(object), pointer);
    }
    // The engine object's strong handle is one reference; any other is a script's.
    bool IsHeldByScripts(ScriptingObjectPtr object) const override
    {
        // With only the engine's strong handle the count is 1 and the answer is false; one script
        // field that also refers to the twin makes it 2 and the answer true.
        return sr::GetReferenceCount(reinterpret_cast<const sr::Object*>(object)) > 1;
    }
};

ScriptRuntimeTwinBridge g_ScriptRuntimeTwinBridge;

} // namespace

void InstallScriptingTwinBridge()
{
    SetScriptingTwinBridge(&g_ScriptRuntimeTwinBridge);
}

void UninstallScriptingTwinBridge()
{
    // The comparison leaves a different bridge in place if one was installed after this one.
    if (GetScriptingTwinBridge() == &g_ScriptRuntimeTwinBridge)
        SetScriptingTwinBridge(nullptr);
}

sr::Ref<sr::Object> CreateScriptingTwin(const sr::ClassInfo& scriptClass, Object& engineObject)
{
    if (!sr::IsSubclassOf(&scriptClass, &KolviEngine::Object::Class()))
        return nullptr;
    sr::Ref<sr::Object> twin = sr::NewObject(scriptClass);
    // Binding comes before the script constructor so that the constructor already runs on an
    // object tied to its engine object. If the engine object had a twin, that one comes back and
    // the new object is dropped without its constructor ever running.
    ScriptingObjectPtr bound = BindScriptingObject(reinterpret_cast<ScriptingObjectPtr>(twin.Get()), engineObject);
    if (bound != reinterpret_cast<ScriptingObjectPtr>(twin.Get()))
        return sr::Ref<sr::Object>(reinterpret_cast<sr::Object*>(bound));
    sr::Object* exception = nullptr;
    sr::RunObjectConstructorChecked(twin.Get(), &exception);
    // A constructor that throws does not undo the binding: the exception is logged and the twin is
    // still returned.
    if (exception)
        LogScriptingException(exception, engineObject.GetInstanceID(), "");
    return twin;
}
