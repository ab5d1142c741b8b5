/*
 * Connects the engine's class identifiers and script assets with the classes of the loaded script
 * images. Waking opens the images and rebuilds two tables from them, one indexed by class
 * identifier and one sorted by script class address, and the conversions in both directions only
 * read these. The script set stays sorted by instance identifier, through Normalize after a read
 * and through ordered insertion afterwards, and searches remove dead entries as they meet them.
 * Method caches are shared by hash, with the map itself holding one reference on each.
 */
#include "Runtime/Scripting/AssemblyManager.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Scripting/UserScriptCache.h"

namespace {

// Tried in this order, so a class in the first namespace hides one of the same name in the others.
constexpr const char* kEngineScriptNamespaces[] = {"KolviEngine", "KolviEngine.Audio",
                                                   "KolviEngine.Experimental.Director"};

} // namespace

// RegisterScript's binary search depends on this order. Identifiers 7, 3, 7 sort to 3, 7, 7 and
// end as 3, 7; the sort has to come first because std::unique drops only neighbouring repeats.
void ScriptSet::Normalize()
{
    const auto byID = [](const PPtr<UserScript>& a, const PPtr<UserScript>& b) {
        return a.GetInstanceID() < b.GetInstanceID();
    };
    std::sort(entries.begin(), entries.end(), byID);
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const PPtr<UserScript>& a, const PPtr<UserScript>& b) {
                                  return a.GetInstanceID() == b.GetInstanceID();
                              }),
                  entries.end());
}

// The cast is unchecked: slot 5 must hold nothing but an AssemblyManager.
AssemblyManager* FindAssemblyManager()
{
    return static_cast<AssemblyManager*>(GetManagerAt(kAssemblyManagerSlot));
}

AssemblyManager& GetAssemblyManager()
{
    return *FindAssemblyManager();
}

void RegisterScriptingClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<UserScript>(registry);
    RegisterClassCallbacksOf<AssemblyManager>(registry);
}

AssemblyManager::~AssemblyManager()
{
    // Only a manager that finished its awake clears the hook, so destroying one that never woke
    // leaves another manager's hook in place.
    if (m_InstalledLogHook)
        SetPreLogHook(nullptr);
    // The manager holds one reference on each cache it lists; scripts that outlive it keep theirs.
    std::map<uint32_t, UserScriptCache*> caches;
    // The map is emptied before the first release, so a release that reached back into this
    // manager would find no entries instead of a map in the middle of an iteration.
    caches.swap(m_Caches);
    for (const auto& [hash, cache] : caches)
        cache->Release();
}

// The steps build on each other: class lookups need the open images, and the class tables read the
// Boolean, Int32 and Single entries of the common classes.
void AssemblyManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The tables are built through the lookups of slot 5's manager, and a manager read from the
    // global settings wakes before the loader enters it there.
    if (!HasManagerAt(kAssemblyManagerSlot))
        SetManagerAt(kAssemblyManagerSlot, this);

    // Images keep the index of their name, so an empty name leaves a null entry instead of
    // shifting the rest: for names A, empty, B the image of B has index 2. FindClass skips the
    // null entries.
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (!m_AssemblyNames[i].empty())
            m_AssemblyImages[i] = sr::OpenImage(m_AssemblyNames[i]);

    // The script side's handler of unhandled exceptions; its own exception is only logged.
    if (const sr::ClassInfo* handler = FindClass("KolviEngine", "UnhandledExceptionHandler"))
        if (const sr::MethodInfo* registerCatcher = sr::FindMethod(handler, "RegisterUECatcher", 0, 0))
        {
            ScriptingInvocationNoArgs invocation(registerCatcher);
            invocation.contextInstanceID = GetInstanceID();
            invocation.InvokeIgnoreResult();
        }

    BuildCommonScriptingClasses(m_CommonClasses);
    RebuildClassIDToScriptingClass();
    SetPreLogHook(&ExtractLogStackTrace);
    m_InstalledLogHook = true;
}

// Replaces the names and rebuilds images and tables from scratch, so it may run again on a manager
// already awake. The script set and the method caches are left as they are.
void AssemblyManager::LoadAssemblies(std::vector<std::string> assemblyNames)
{
    SetAssemblyNames(std::move(assemblyNames));
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

const sr::ClassInfo* AssemblyManager::FindClass(std::string_view ns, std::string_view name) const
{
    if (const sr::ClassInfo* cls = sr::FindClass(sr::GetCoreImage(), ns, name))
        return cls;
    for (const sr::Image* image : m_AssemblyImages)
        if (image)
            if (const sr::ClassInfo* cls = sr::FindClass(*image, ns, name))
                return cls;
    return nullptr;
}

int32_t AssemblyManager::GetAssemblyIndex(const sr::Image* image) const
{
    const auto found = std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    return found == m_AssemblyImages.end() ? -1 : int32_t(found - m_AssemblyImages.begin());
}

const sr::ClassInfo* AssemblyManager::FindEngineScriptClass(const char* name) const
{
    for (const char* ns : kEngineScriptNamespaces)
        if (const sr::ClassInfo* cls = FindClass(ns, name))
            return cls;
    return nullptr;
}

void AssemblyManager::RebuildClassIDToScriptingClass()
{
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    const ClassRegistry* registry = GetClassRegistry();
    if (registry)
        registry->FindDerivedClasses(kClassID_Object, classIDs, false);
    int32_t highest = 0;
    for (int32_t classID : classIDs)
        highest = std::max(highest, classID);
    // The table is indexed directly by class identifier: identifiers 1, 4 and 114 give 115
    // entries, with null in the gaps. Without a registry or classes it has one null entry.
    m_ClassIDToScriptingClass.assign(size_t(classIDs.empty() ? 1 : highest + 1), nullptr);
    m_ClassCodes.clear();

    const sr::ClassInfo* scriptObject = FindClass("KolviEngine", "Object");
    // A matching name is not enough: the script class must also derive from the script side's
    // Object. Otherwise an unrelated script class sharing an engine class's name would be taken
    // for its counterpart.
    const auto ownScriptClass = [&](int32_t classID) -> const sr::ClassInfo* {
        const sr::ClassInfo* cls = FindEngineScriptClass(registry->ClassIDToName(classID));
        return cls && scriptObject && sr::ClassHasParent(cls, scriptObject) ? cls : nullptr;
    };
    for (int32_t classID : classIDs)
    {
        // Only a class's own counterpart enters the code list. A counterpart borrowed from a base
        // fills the table alone, so converting it back gives the base's identifier and not that of
        // the derived class.
        const sr::ClassInfo* cls = ownScriptClass(classID);
        if (cls)
            m_ClassCodes.emplace_back(cls, classID);
        // Climbs until a base has a counterpart. Object is still tried, but its own base is not
        // asked for; setting -1 there ends the walk.
        for (int32_t base = registry->GetSuperClassID(classID); !cls && base >= 0;
             base = base == kClassID_Object ? -1 : registry->GetSuperClassID(base))
            cls = ownScriptClass(base);
        m_ClassIDToScriptingClass[size_t(classID)] = cls;
    }

    const std::pair<const sr::ClassInfo*, int32_t> messageCodes[] = {
        {FindEngineScriptClass("Collision"), kMessageParameterCollision},
        {FindEngineScriptClass("Collision2D"), kMessageParameterCollision2D},
        {m_CommonClasses.boolean, kMessageParameterBool},
        {m_CommonClasses.int32, kMessageParameterInt},
        {m_CommonClasses.single, kMessageParameterFloat},
    };
    for (const auto& code : messageCodes)
        if (code.first)
            m_ClassCodes.push_back(code);

    // The stable sort keeps entries of one class in the order they were added, and std::unique
    // keeps the first, so an engine identifier wins over a message code for the same class.
    // std::less gives unrelated pointers a total order, which a plain comparison does not promise.
    std::stable_sort(m_ClassCodes.begin(), m_ClassCodes.end(),
                     [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    m_ClassCodes.erase(std::unique(m_ClassCodes.begin(), m_ClassCodes.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       m_ClassCodes.end());
}

const sr::ClassInfo* AssemblyManager::GetClassForClassID(int32_t classID) const
{
    // The unsigned conversion lets one comparison reject negative identifiers too: -1 becomes
    // 4294967295, past the end of the table.
    return uint32_t(classID) < m_ClassIDToScriptingClass.size() ? m_ClassIDToScriptingClass[size_t(classID)]
                                                                 : nullptr;
}

int32_t AssemblyManager::ClassToClassID(const sr::ClassInfo* scriptClass) const
{
    const auto found = std::lower_bound(m_ClassCodes.begin(), m_ClassCodes.end(), scriptClass,
                                        [](const auto& entry, const sr::ClassInfo* cls) {
                                            return std::less<>()(entry.first, cls);
                                        });
    // The search stops at the first entry not below the class, which may belong to another class,
    // hence the equality check. Null classes are never filed, so a null argument gives -1.
    return found != m_ClassCodes.end() && found->first == scriptClass ? found->second : -1;
}

sr::Ref<sr::Object> AssemblyManager::NewObjectOfClass(const sr::ClassInfo* scriptClass) const
{
    return scriptClass ? sr::NewObject(*scriptClass) : sr::Ref<sr::Object>();
}

// Inserts at the sorted position: with 3 and 7 present, 5 goes between them and a second 7 changes
// nothing.
void AssemblyManager::RegisterScript(const UserScript& script)
{
    const PPtr<UserScript> entry(&script);
    const auto at = std::lower_bound(
        m_Scripts.entries.begin(), m_Scripts.entries.end(), entry,
        [](const PPtr<UserScript>& a, const PPtr<UserScript>& b) { return a.GetInstanceID() < b.GetInstanceID(); });
    if (at == m_Scripts.entries.end() || at->GetInstanceID() != entry.GetInstanceID())
        m_Scripts.entries.insert(at, entry);
}

// Reading an entry gives null once its script is gone. Erasing already yields the next entry, so
// the loop advances only past live ones. The search stops at a match, so dead entries behind it
// stay for a later call. As it may erase, iterators into the set do not survive it.
template <class Matches>
UserScript* AssemblyManager::FindScript(const Matches& matches)
{
    for (auto entry = m_Scripts.entries.begin(); entry != m_Scripts.entries.end();)
    {
        UserScript* script = *entry;
        if (!script)
        {
            entry = m_Scripts.entries.erase(entry);
            continue;
        }
        if (matches(*script))
            return script;
        ++entry;
    }
    return nullptr;
}

UserScript* AssemblyManager::FindScriptByClassName(std::string_view className)
{
    return FindScript([className](const UserScript& script) { return script.GetScriptClassName() == className; });
}

UserScript* AssemblyManager::FindScriptByNamespaceAndName(std::string_view ns, std::string_view className)
{
    return FindScript([ns, className](const UserScript& script) {
        return script.GetNamespace() == ns && script.GetScriptClassName() == className;
    });
}

UserScript* AssemblyManager::FindScriptByClass(const sr::ClassInfo* scriptClass)
{
    // Without this check a null argument would match a script whose own class is null.
    if (!scriptClass)
        return nullptr;
    return FindScript([scriptClass](const UserScript& script) { return script.GetClass() == scriptClass; });
}

UserScriptCache* AssemblyManager::FindCache(uint32_t classKeyHash) const
{
    const auto found = m_Caches.find(classKeyHash);
    return found == m_Caches.end() ? nullptr : found->second;
}

void AssemblyManager::RegisterCache(UserScriptCache& cache)
{
    // The lookup creates a null entry for a new hash, which is filled at once. No reference is
    // added, so the caller hands over the one it has; when the hash is taken, the passed cache
    // stays the caller's.
    UserScriptCache*& entry = m_Caches[cache.classNameHash];
    if (!entry)
        entry = &cache;
}

// A user drops its own reference before calling this: with the entry and one user the count is 2
// and the cache stays, at 1 it goes. The entry is erased before the release, so the map never
// lists a freed cache.
void AssemblyManager::ReleaseCache(uint32_t classKeyHash)
{
    const auto found = m_Caches.find(classKeyHash);
    if (found == m_Caches.end() || found->second->refCount.load() > 1)
        return;
    UserScriptCache* cache = found->second;
    m_Caches.erase(found);
    cache->Release();
}
