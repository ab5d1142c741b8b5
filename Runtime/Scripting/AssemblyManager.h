#pragma once
// The engine's view of the script layer: the loaded script assemblies, the common script classes,
// the script class of each engine class, the engine class identifier (or message argument code) of
// each script class, and the shared method caches of script classes. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Runtime/Scripting/CommonScriptingClasses.h"

struct UserScriptCache;

class AssemblyManager
{
public:
    // Opens each named assembly (an empty or unknown name keeps its index with a null image), then
    // builds the common classes and the class tables.
    void LoadAssemblies(std::vector<std::string> assemblyNames);

    // The core library first, then each loaded assembly in load order; the first match wins.
    const sr::ClassInfo* FindClass(std::string_view ns, std::string_view name) const;
    // -1 when the image is not loaded (a null image gives the first entry without one).
    int32_t GetAssemblyIndex(const sr::Image* image) const;
    const sr::Image* GetAssemblyImage(int32_t index) const { return m_AssemblyImages[size_t(index)]; }
    const CommonScriptingClassTable& GetCommonClasses() const { return m_CommonClasses; }

    // The script class of each registered engine class (its own, else its nearest base's), and the
    // class code list: the identifier of each script class that has one of its own, plus the
    // message argument codes of Collision, Collision2D, Boolean, Int32 and Single.
    void RebuildClassIDToScriptingClass();
    // Null for an identifier without a script class in its hierarchy.
    const sr::ClassInfo* GetClassForClassID(int32_t classID) const;
    // -1 for a class without an engine identifier or code.
    int32_t ClassToClassID(const sr::ClassInfo* scriptClass) const;

    UserScriptCache* FindCache(uint32_t classKeyHash) const;
    // Files the cache under its hash unless one is filed there; the entry owns the cache's first
    // reference.
    void RegisterCache(UserScriptCache& cache);
    // When the filed cache has one reference left (the entry's), removes it and releases it.
    void ReleaseCache(uint32_t classKeyHash);

    // The identifier the manager's own log entries carry.
    int32_t GetInstanceID() const { return 0; }

private:
    const sr::ClassInfo* FindEngineScriptClass(const char* name) const;

    std::vector<std::string> m_AssemblyNames;
    std::vector<const sr::Image*> m_AssemblyImages;
    CommonScriptingClassTable m_CommonClasses;
    std::vector<const sr::ClassInfo*> m_ClassIDToScriptingClass;
    std::vector<std::pair<const sr::ClassInfo*, int32_t>> m_ClassCodes; // sorted by class address
    std::map<uint32_t, UserScriptCache*> m_Caches;
};

AssemblyManager& GetAssemblyManager();
