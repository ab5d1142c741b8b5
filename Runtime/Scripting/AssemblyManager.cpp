#include "Runtime/Scripting/AssemblyManager.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Scripting/UserScriptCache.h"

namespace {

constexpr const char* kEngineScriptNamespaces[] = {"KolviEngine", "KolviEngine.Audio",
                                                   "KolviEngine.Experimental.Director"};

} // namespace

AssemblyManager& GetAssemblyManager()
{
    static AssemblyManager manager;
    return manager;
}

void AssemblyManager::LoadAssemblies(std::vector<std::string> assemblyNames)
{
    m_AssemblyNames = std::move(assemblyNames);
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (!m_AssemblyNames[i].empty())
            m_AssemblyImages[i] = sr::OpenImage(m_AssemblyNames[i]);
    BuildCommonScriptingClasses(m_CommonClasses);
    RebuildClassIDToScriptingClass();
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
    m_ClassIDToScriptingClass.assign(size_t(classIDs.empty() ? 1 : highest + 1), nullptr);
    m_ClassCodes.clear();

    const sr::ClassInfo* scriptObject = FindClass("KolviEngine", "Object");
    const auto ownScriptClass = [&](int32_t classID) -> const sr::ClassInfo* {
        const sr::ClassInfo* cls = FindEngineScriptClass(registry->ClassIDToName(classID));
        return cls && scriptObject && sr::ClassHasParent(cls, scriptObject) ? cls : nullptr;
    };
    for (int32_t classID : classIDs)
    {
        const sr::ClassInfo* cls = ownScriptClass(classID);
        if (cls)
            m_ClassCodes.emplace_back(cls, classID);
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

    std::stable_sort(m_ClassCodes.begin(), m_ClassCodes.end(),
                     [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    m_ClassCodes.erase(std::unique(m_ClassCodes.begin(), m_ClassCodes.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       m_ClassCodes.end());
}

const sr::ClassInfo* AssemblyManager::GetClassForClassID(int32_t classID) const
{
    return uint32_t(classID) < m_ClassIDToScriptingClass.size() ? m_ClassIDToScriptingClass[size_t(classID)]
                                                                 : nullptr;
}

int32_t AssemblyManager::ClassToClassID(const sr::ClassInfo* scriptClass) const
{
    const auto found = std::lower_bound(m_ClassCodes.begin(), m_ClassCodes.end(), scriptClass,
                                        [](const auto& entry, const sr::ClassInfo* cls) {
                                            return std::less<>()(entry.first, cls);
                                        });
    return found != m_ClassCodes.end() && found->first == scriptClass ? found->second : -1;
}

UserScriptCache* AssemblyManager::FindCache(uint32_t classKeyHash) const
{
    const auto found = m_Caches.find(classKeyHash);
    return found == m_Caches.end() ? nullptr : found->second;
}

void AssemblyManager::RegisterCache(UserScriptCache& cache)
{
    UserScriptCache*& entry = m_Caches[cache.classNameHash];
    if (!entry)
        entry = &cache;
}

void AssemblyManager::ReleaseCache(uint32_t classKeyHash)
{
    const auto found = m_Caches.find(classKeyHash);
    if (found == m_Caches.end() || found->second->refCount.load() > 1)
        return;
    UserScriptCache* cache = found->second;
    m_Caches.erase(found);
    cache->Release();
}
