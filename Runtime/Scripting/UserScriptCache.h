#pragma once
// The method cache of a script class: its kind and one method slot per built-in script method
// and per engine message, resolved once and shared through the assembly manager by every script
// whose class has the same key. Building it checks the signatures of the methods the engine will
// call and logs each violation as a script error.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"
#include "Runtime/Network/NetworkScriptCalls.h"

enum BuiltinScriptMethod : int32_t
{
    kScriptMethodUpdate,
    kScriptMethodLateUpdate,
    kScriptMethodFixedUpdate,
    kScriptMethodAwake,
    kScriptMethodStart,
    kScriptMethodMain,
    kScriptMethodOnRenderObject,
    kScriptMethodOnEnable,
    kScriptMethodOnDisable,
    kScriptMethodOnDisableInternal,
    kScriptMethodStartCoroutine,
    kScriptMethodMainCoroutine,
    kScriptMethodOnRenderImage,
    kScriptMethodOnDrawGizmos,
    kScriptMethodOnGUI,
    kScriptMethodOnValidate,
    kScriptMethodOnSerializeNetworkView,
    kScriptMethodOnNetworkInstantiate,
    kScriptMethodOnDestroy,
    kScriptMethodOnAudioFilterRead,
    kScriptMethodOnDidApplyAnimationProperties,
    kScriptMethodOnStateEnter, // through kScriptMethodOnStateEnter + 6: registered by the animator
    kBuiltinScriptMethodCount = 28,
};

enum ScriptType : int32_t
{
    kScriptTypeBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeAbstract = -4,
    kScriptTypeGeneric = -6,
    kScriptTypeClassNotFound = -7,
};

struct ScriptCommandLists;

// A script class's method for arriving calls of a name, resolved once and kept in the class's
// cache below: it goes with the cache when the assemblies reload.
struct ScriptRPCMethod
{
    std::string name;
    // kNotFound, kWithoutRPCAttribute or kFound.
    NetworkScriptCalls::LookupResult result = NetworkScriptCalls::kNotFound;
    const sr::MethodInfo* method = nullptr;
    RPCParameterList parameters;
};

// A method of the class that engine code calls by name, with at most one argument (a miss is
// kept too, method null).
struct NamedScriptMethod
{
    std::string name;
    ScriptOneArgumentMethod found;
};

namespace userscriptcache
{
inline uint64_t Word8(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}
inline uint32_t Word4(const char* bytes)
{
    uint32_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}
// Whether the two names hold the same bytes, compared inline: the names engine code calls by are
// short, and the library call cost more than the compare. Two overlapping words cover 4 to 16
// bytes; a longer name goes to memcmp.
inline bool SameName(std::string_view kept, std::string_view asked)
{
    const size_t size = kept.size();
    if (size != asked.size())
        return false;
    const char* a = kept.data();
    const char* b = asked.data();
    if (size >= 8 && size <= 16)
        return Word8(a) == Word8(b) && Word8(a + size - 8) == Word8(b + size - 8);
    if (size >= 4 && size < 8)
        return Word4(a) == Word4(b) && Word4(a + size - 4) == Word4(b + size - 4);
    if (size < 4)
    {
        for (size_t i = 0; i < size; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    return std::memcmp(a, b, size) == 0;
}
} // namespace userscriptcache

struct UserScriptCache
{
    UserScriptCache() = default;
    UserScriptCache(const UserScriptCache&) = delete;
    UserScriptCache& operator=(const UserScriptCache&) = delete;
    ~UserScriptCache();

    std::atomic<int32_t> refCount{1};
    const sr::ClassInfo* scriptClass = nullptr;
    // The built-in slots, then one per engine message (message identifier + 28); empty for a
    // class that is neither a behaviour nor a scriptable object.
    std::vector<const sr::MethodInfo*> methods;
    int32_t scriptType = kScriptTypeNotInitialized;
    uint32_t classNameHash = 0;
    bool isStateMachineBehaviour = false;
    bool isSharedBetweenAnimators = false;
    // The class's script field command lists, built by whichever thread transfers an object of
    // the class first (Serialize/ScriptFieldTransfer.h) and freed with the cache.
    std::atomic<ScriptCommandLists*> commandLists{nullptr};
    // The methods asked for by name (main thread), in the order first asked; a class's events
    // name few methods, so a scan beats hashing the name.
    std::vector<NamedScriptMethod> namedMethods;
    // The remote-call methods arriving calls named (main thread; Behaviours/ScriptNetworkCalls.cpp),
    // scanned like the named methods above.
    std::vector<ScriptRPCMethod> rpcMethods;

    // Inline: a call by name made every frame scans the few kept names in its caller.
    const ScriptOneArgumentMethod& FindNamedMethod(std::string_view name)
    {
        for (const NamedScriptMethod& named : namedMethods)
            if (userscriptcache::SameName(named.name, name))
                return named.found;
        return AddNamedMethod(name);
    }
    const ScriptOneArgumentMethod& AddNamedMethod(std::string_view name);

    void Retain();
    // The last reference frees the cache; when only the assembly manager's is left, the manager
    // drops it.
    void Release();
};

// (method found by name, script class, instance identifier of the script resolved or 0): the
// method for the slot, or null.
using ScriptMethodSignatureCheck = const sr::MethodInfo* (*)(const sr::MethodInfo*, const sr::ClassInfo*, int32_t);
// A slot outside 0-27 is ignored.
void RegisterBuiltinScriptMethod(int32_t slot, ScriptMethodSignatureCheck check, const char* name);

// The class's instance method of that name (its own or a base's) as a call of at most one
// argument sees it.
ScriptOneArgumentMethod FindOneArgumentMethod(const sr::ClassInfo* scriptClass, std::string_view name);

// "Assembly:Namespace:Outer+Inner".
std::string GetScriptClassKey(const sr::ClassInfo& scriptClass);
uint32_t HashScriptClassKey(const std::string& key);
// The shared cache of the class's key ("ClassNotFound" for null), built when the assembly
// manager has none; the caller retains it.
UserScriptCache* GetOrCreateUserScriptCache(const sr::ClassInfo* scriptClass, int32_t scriptInstanceID);
UserScriptCache* BuildUserScriptCache(const std::string& key, const sr::ClassInfo* scriptClass,
                                      int32_t scriptInstanceID);

// True when the method takes exactly the expected classes (a System.Object parameter takes any);
// otherwise logs why and gives false.
bool CheckMethodParameters(const sr::MethodInfo& method, const sr::ClassInfo& scriptClass,
                           const sr::ClassInfo* const* expected, int32_t expectedCount, int32_t scriptInstanceID);

std::string GetScriptTypeErrorMessage(int32_t scriptType, const std::string& fullClassName);
