#pragma once
// The script classes and methods the engine needs by name, looked up once: the common class
// table (core-library types and the enumerator protocol), built when the script assemblies are
// loaded, and the callback registry of the engine's script assembly, built on first use.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Metadata.h"

constexpr const char* kEngineScriptAssembly = "KolviEngine.dll";

// The class by namespace and name in whichever loaded assembly holds it first (the file name does
// not narrow the search); null when absent. The Get forms also log an error then.
const sr::ClassInfo* FindScriptingClass(const char* assemblyFile, const char* ns, const char* name);
const sr::ClassInfo* GetScriptingClass(const char* assemblyFile, const char* ns, const char* name);
// The class's method of that name with any parameter count, searching its bases too.
const sr::MethodInfo* FindScriptingMethod(const char* assemblyFile, const char* ns, const char* className,
                                          const char* methodName);
const sr::MethodInfo* GetScriptingMethod(const char* assemblyFile, const char* ns, const char* className,
                                         const char* methodName);

// Engine modules that keep script lookups of their own refresh them in the build callback, which
// runs each time the common classes are built. The clear callbacks are kept, not run.
using ScriptingCacheCallback = void (*)();
void RegisterScriptingCacheCallbacks(ScriptingCacheCallback build, ScriptingCacheCallback clear);

struct CommonScriptingClassTable
{
    const sr::Image* engineImage = nullptr;
    const sr::ClassInfo* enumClass = nullptr;
    const sr::ClassInfo* iEnumerator = nullptr;
    const sr::ClassInfo* systemObject = nullptr;
    const sr::ClassInfo* intPtr = nullptr;
    const sr::ClassInfo* uInt16 = nullptr;
    const sr::ClassInfo* uInt32 = nullptr;
    const sr::ClassInfo* int16 = nullptr;
    const sr::ClassInfo* int64 = nullptr;
    const sr::ClassInfo* boolean = nullptr;
    const sr::ClassInfo* multicastDelegate = nullptr;
    const sr::ClassInfo* hashtable = nullptr;
    const sr::ClassInfo* arrayList = nullptr;
    const sr::ClassInfo* dateTime = nullptr;
    const sr::ClassInfo* iDictionary = nullptr;
    const sr::ClassInfo* iList = nullptr;
    const sr::ClassInfo* byteClass = nullptr;
    const sr::ClassInfo* charClass = nullptr;
    const sr::ClassInfo* int32 = nullptr;
    const sr::ClassInfo* string = nullptr;
    const sr::ClassInfo* single = nullptr;
    const sr::ClassInfo* singleArray = nullptr;
    const sr::ClassInfo* doubleClass = nullptr;
    const sr::MethodInfo* iEnumeratorMoveNext = nullptr;
    const sr::MethodInfo* iEnumeratorCurrent = nullptr;
    const sr::MethodInfo* iDisposableDispose = nullptr;
};

// Runs the registered build callbacks, then fills the table; a missing entry is logged and
// stays null.
void BuildCommonScriptingClasses(CommonScriptingClassTable& table);

struct ManagedCallbackRegistry
{
#define KV_CALLBACK_CLASS(field, ns, name, logged) const sr::ClassInfo* field = nullptr;
#define KV_CALLBACK_METHOD(field, ns, className, method, logged) const sr::MethodInfo* field = nullptr;
#include "Runtime/Scripting/ManagedCallbackRegistry.def"
#undef KV_CALLBACK_CLASS
#undef KV_CALLBACK_METHOD
};

// Built on first use (main thread) and again each time the common classes are built.
const ManagedCallbackRegistry& GetManagedCallbackRegistry();
