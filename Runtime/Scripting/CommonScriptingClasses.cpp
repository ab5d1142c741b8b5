/*
 * Finds script classes and methods by name and keeps the results in two places, the caller's
 * common class table and the callback registry held here. Lookups go through the assembly manager
 * once there is one; the Get forms wrap the silent Find forms and add the error. A build first
 * runs the registered callbacks, which replace a registry already in use, and then fills the
 * table. The shared state has no lock, so first use, registration and builds must not overlap on
 * different threads.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <memory>

#include "Runtime/Core/Utilities/CallbackArray.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Scripting/AssemblyManager.h"

namespace {

// Appears in error messages alone, since the lookup ignores the file name it is given.
constexpr const char* kCoreLibraryFile = "corelib.dll";

CallbackArray<void()> g_ScriptingCacheBuildCallbacks;
CallbackArray<void()> g_ScriptingCacheClearCallbacks;
// Null until first asked for. A rebuild frees the old record, so callers must fetch the registry
// again after a build instead of keeping a reference.
std::unique_ptr<ManagedCallbackRegistry> g_ManagedCallbackRegistry;

std::unique_ptr<ManagedCallbackRegistry> BuildManagedCallbackRegistry()
{
    // The header expands the same list into the fields, so one new entry there gives both the
    // field and its lookup. An entry with logged false that is not found stays null without a
    // message.
    auto registry = std::make_unique<ManagedCallbackRegistry>();
#define KV_CALLBACK_CLASS(field, ns, name, logged)                                                               \
    registry->field = (logged ? GetScriptingClass : FindScriptingClass)(kEngineScriptAssembly, ns, name);
#define KV_CALLBACK_METHOD(field, ns, className, method, logged)                                                 \
    registry->field = (logged ? GetScriptingMethod : FindScriptingMethod)(kEngineScriptAssembly, ns, className, method);
#include "Runtime/Scripting/ManagedCallbackRegistry.def"
#undef KV_CALLBACK_CLASS
#undef KV_CALLBACK_METHOD
    return registry;
}

void RebuildManagedCallbackRegistry()
{
    // The new record is complete before it takes the old one's place, so the lookups never work on
    // a half-filled registry.
    g_ManagedCallbackRegistry = BuildManagedCallbackRegistry();
}

// Registration takes a build and a clear callback together; this one fills the second place.
void KeepManagedCallbackRegistry()
{
    // The registry lives until the process ends.
}

} // namespace

const sr::ClassInfo* FindScriptingClass(const char* /*assemblyFile*/, const char* ns, const char* name)
{
    // Before the script assemblies are loaded only the core library is searched.
    if (const AssemblyManager* manager = FindAssemblyManager())
        return manager->FindClass(ns, name);
    return sr::FindClass(sr::GetCoreImage(), ns, name);
}

const sr::ClassInfo* GetScriptingClass(const char* assemblyFile, const char* ns, const char* name)
{
    const sr::ClassInfo* cls = FindScriptingClass(assemblyFile, ns, name);
    if (!cls)
        LogMessage(FormatString("Unable to find type [%s]%s.%s", assemblyFile, ns, name), 0, __FILE__, __LINE__,
                   kLogModeError);
    return cls;
}

const sr::MethodInfo* FindScriptingMethod(const char* assemblyFile, const char* ns, const char* className,
                                          const char* methodName)
{
    const sr::ClassInfo* cls = FindScriptingClass(assemblyFile, ns, className);
    // With -1 for the parameter count, the name alone cannot choose between overloads.
    return cls ? sr::FindMethod(cls, methodName, -1, 0) : nullptr;
}

const sr::MethodInfo* GetScriptingMethod(const char* assemblyFile, const char* ns, const char* className,
                                         const char* methodName)
{
    // The class is looked up silently here, so a missing class gives one message, about the
    // method.
    const sr::MethodInfo* method = FindScriptingMethod(assemblyFile, ns, className, methodName);
    if (!method)
        LogMessage(FormatString("Unable to find method %s in [%s]%s.%s", methodName, assemblyFile, ns, className), 0,
                   __FILE__, __LINE__, kLogModeError);
    return method;
}

void RegisterScriptingCacheCallbacks(ScriptingCacheCallback build, ScriptingCacheCallback clear)
{
    // Registering does not run the callback: a module that registers after a build must fill its
    // own cache first, as GetManagedCallbackRegistry does.
    g_ScriptingCacheBuildCallbacks.Register(build);
    g_ScriptingCacheClearCallbacks.Register(clear);
}

const ManagedCallbackRegistry& GetManagedCallbackRegistry()
{
    // The pointer never returns to null after this, so the rebuild callback is registered once.
    if (!g_ManagedCallbackRegistry)
    {
        RebuildManagedCallbackRegistry();
        RegisterScriptingCacheCallbacks(&RebuildManagedCallbackRegistry, &KeepManagedCallbackRegistry);
    }
    return *g_ManagedCallbackRegistry;
}

void BuildCommonScriptingClasses(CommonScriptingClassTable& table)
{
    // Must come before the registry is read: after a reload, the image below would otherwise come
    // from the previous set of assemblies.
    g_ScriptingCacheBuildCallbacks.Invoke();
    const sr::ClassInfo* engineObject = GetManagedCallbackRegistry().object;
    table.engineImage = engineObject ? engineObject->image : nullptr;

    const auto coreClass = [](const char* ns, const char* name) {
        return GetScriptingClass(kCoreLibraryFile, ns, name);
    };
    table.iEnumerator = coreClass("System.Collections", "IEnumerator");
    table.systemObject = coreClass("System", "Object");
    table.string = coreClass("System", "String");
    table.int32 = coreClass("System", "Int32");
    table.single = coreClass("System", "Single");
    table.doubleClass = coreClass("System", "Double");
    table.byteClass = coreClass("System", "Byte");
    table.charClass = coreClass("System", "Char");
    table.intPtr = coreClass("System", "IntPtr");
    table.uInt16 = coreClass("System", "UInt16");
    table.uInt32 = coreClass("System", "UInt32");
    table.int16 = coreClass("System", "Int16");
    table.int64 = coreClass("System", "Int64");
    table.boolean = coreClass("System", "Boolean");
    table.multicastDelegate = coreClass("System", "MulticastDelegate");
    table.hashtable = coreClass("System.Collections", "Hashtable");
    table.arrayList = coreClass("System.Collections", "ArrayList");
    table.iList = coreClass("System.Collections", "IList");
    table.iDictionary = coreClass("System.Collections", "IDictionary");
    table.dateTime = coreClass("System", "DateTime");

    table.iEnumeratorMoveNext = GetScriptingMethod(kCoreLibraryFile, "System.Collections", "IEnumerator", "MoveNext");
    table.iEnumeratorCurrent = GetScriptingMethod(kCoreLibraryFile, "System.Collections", "IEnumerator", "get_Current");
    table.iDisposableDispose = GetScriptingMethod(kCoreLibraryFile, "System", "IDisposable", "Dispose");
    table.enumClass = coreClass("System", "Enum");

    // Derived from the element class, not looked up by name, so a missing Single has to be caught
    // before it is dereferenced.
    table.singleArray = table.single ? &sr::GetArrayClass(*table.single) : nullptr;
}
