/*
 * Calls script methods around a scene's wake-up from index lists and transfers those lists to and
 * from stored data. The class's initialise callback hooks two listeners to the process-wide scene
 * events. On an event, the listener fetches the manager from its slot, and the manager resolves
 * each index to names for the installed invoker. Without a manager or an invoker the event passes
 * with no effect.
 */
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

namespace
{
constexpr int32_t kVersion = 1;
ScriptStaticMethodInvoker g_Invoker = nullptr;

// The listed methods run around the wake-up of the first scene (load mode 2) and of mode 4 loads.
bool CallsMethodsForLoadMode(int32_t loadMode)
{
    return loadMode == 2 || loadMode == 4;
}

// Indices come from a file: one out of range names no method.
template <class T>
const T* ElementAt(const std::vector<T>& list, int32_t index)
{
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

// Looks the manager up on each event, because the listeners are added when the class is
// initialised, before any settings file has filled the slot.
void BeforeSceneAwakeListener(int32_t, AwakeFromLoadQueue*, int32_t loadMode)
{
    if (const RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->CallBeforeSceneAwakeMethods(loadMode);
}

void AfterSceneAwakeListener(int32_t, AwakeFromLoadQueue*, int32_t loadMode)
{
    if (const RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->CallAfterSceneAwakeMethods(loadMode);
}

void InitializeRuntimeInitializeOnLoadManagerClass()
{
    GlobalCallbacks::Get().beforeSceneAwake.Register(&BeforeSceneAwakeListener);
    GlobalCallbacks::Get().afterSceneAwake.Register(&AfterSceneAwakeListener);
}

// Removes the same two function pointers that the initialise callback added. If they stayed,
// initialising the class again would leave two listeners and every method would be called twice.
void CleanupRuntimeInitializeOnLoadManagerClass()
{
    GlobalCallbacks::Get().beforeSceneAwake.Unregister(&BeforeSceneAwakeListener);
    GlobalCallbacks::Get().afterSceneAwake.Unregister(&AfterSceneAwakeListener);
}
} // namespace

void SetScriptStaticMethodInvoker(ScriptStaticMethodInvoker invoker)
{
    g_Invoker = invoker;
}

// Gives null for an empty slot and also when the slot holds an object of another class.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return dynamic_cast<RuntimeInitializeOnLoadManager*>(GetManagerAt(kRuntimeInitializeOnLoadManagerSlot));
}

// Follows each index from method to class to assembly and namespace names, where a miss at any
// step makes the later ones null. With order {1}, method 1 {class 1, "Prepare"} leads to class 1,
// whose own indices pick the two names. An entry that fails is skipped and the rest still run. The
// sequence comes from the list alone; m_OrderNumber is not consulted.
void RuntimeInitializeOnLoadManager::CallMethods(const std::vector<int32_t>& order) const
{
    if (!g_Invoker)
        return;
    for (const int32_t index : order)
    {
        const ClassMethodInfo* method = ElementAt(m_ClassMethodInfos, index);
        const ClassInfo* owner = method ? ElementAt(m_ClassInfos, method->m_ClassIndex) : nullptr;
        const std::string* assembly = owner ? ElementAt(m_AssemblyNames, owner->m_AssemblyNameIndex) : nullptr;
        const std::string* nameSpace = owner ? ElementAt(m_NamespaceNames, owner->m_NamespaceIndex) : nullptr;
        // A non-null assembly implies a non-null owner and method, so both can be dereferenced
        // here.
        if (assembly && nameSpace)
            g_Invoker(*assembly, *nameSpace, owner->m_ClassName, method->m_MethodName);
    }
}

void RuntimeInitializeOnLoadManager::CallBeforeSceneAwakeMethods(int32_t loadMode) const
{
    if (!CallsMethodsForLoadMode(loadMode))
        return;
    CallMethods(m_BeforeKolviMethodExecutionOrders);
    CallMethods(m_BeforeMethodExecutionOrders);
}

void RuntimeInitializeOnLoadManager::CallAfterSceneAwakeMethods(int32_t loadMode) const
{
    if (!CallsMethodsForLoadMode(loadMode))
        return;
    CallMethods(m_AfterKolviMethodExecutionOrders);
    CallMethods(m_AfterMethodExecutionOrders);
}

// The same body serves every kind of transfer, so the order of the fields and the Align calls are
// the stored layout itself. Moving or dropping one changes where the plain binary read expects all
// later fields.
template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    // The lists hold no object references.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeKolviMethodExecutionOrders, "m_BeforeKolviMethodExecutionOrders");
    transfer.Transfer(m_AfterKolviMethodExecutionOrders, "m_AfterKolviMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(RuntimeInitializeOnLoadManager)

void RegisterSerializeManagerClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<RuntimeInitializeOnLoadManager>(registry, &InitializeRuntimeInitializeOnLoadManagerClass,
                                                             nullptr, &CleanupRuntimeInitializeOnLoadManagerClass);
}
