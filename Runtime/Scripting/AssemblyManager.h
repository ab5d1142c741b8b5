#pragma once
// The engine's view of the script layer, a global manager (class 116, managers-table slot 5): the
// script assemblies to load and their images, the set of every script asset, the common script
// classes, the script class of each engine class, the engine class identifier (or message
// argument code) of each script class, and the shared method caches of script classes. Loaded
// from the global settings; its awake opens the assemblies and builds the tables. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

class ClassRegistry;
class UserScript;
struct UserScriptCache;

// The script assets the engine knows, by ascending instance identifier, without repeats. Stored
// as a "set" of "PPtr<UserScript>".
struct ScriptSet
{
    std::vector<PPtr<UserScript>> entries;

    // Sorts and drops repeats (after a read).
    void Normalize();
};

class AssemblyManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(AssemblyManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AssemblyManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Opens the assemblies of m_AssemblyNames, calls the script side's unhandled-exception
    // catcher, builds the common classes and the class tables and installs the log hook that adds
    // script stack traces to log entries.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Sets the assembly names and runs the awake's steps, for a manager made in code.
    void LoadAssemblies(std::vector<std::string> assemblyNames);
    void SetAssemblyNames(std::vector<std::string> assemblyNames) { m_AssemblyNames = std::move(assemblyNames); }
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }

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
    // A new object of the class; null for a null class.
    sr::Ref<sr::Object> NewObjectOfClass(const sr::ClassInfo* scriptClass) const;

    // Adds the script to the set (nothing when it is there).
    void RegisterScript(const UserScript& script);
    // The first script of the set, by identifier, whose class has that name / is that class
    // (null for a null class). Entries whose script is gone are dropped on the way.
    UserScript* FindScriptByClassName(std::string_view className);
    UserScript* FindScriptByClass(const sr::ClassInfo* scriptClass);
    // The same, by namespace and class name.
    UserScript* FindScriptByNamespaceAndName(std::string_view ns, std::string_view className);
    const ScriptSet& GetScripts() const { return m_Scripts; }

    UserScriptCache* FindCache(uint32_t classKeyHash) const;
    // Files the cache under its hash unless one is filed there; the entry owns the cache's first
    // reference.
    void RegisterCache(UserScriptCache& cache);
    // When the filed cache has one reference left (the entry's), removes it and releases it.
    void ReleaseCache(uint32_t classKeyHash);

protected:
    // Removes the log hook it installed.
    ~AssemblyManager() override;

private:
    const sr::ClassInfo* FindEngineScriptClass(const char* name) const;
    template <class Matches>
    UserScript* FindScript(const Matches& matches);

    ScriptSet m_Scripts;
    std::vector<std::string> m_AssemblyNames;
    std::vector<const sr::Image*> m_AssemblyImages;
    CommonScriptingClassTable m_CommonClasses;
    std::vector<const sr::ClassInfo*> m_ClassIDToScriptingClass;
    std::vector<std::pair<const sr::ClassInfo*, int32_t>> m_ClassCodes; // sorted by class address
    std::map<uint32_t, UserScriptCache*> m_Caches;
    bool m_InstalledLogHook = false;
};

// The manager of slot 5; null before it is loaded and after it is destroyed.
AssemblyManager* FindAssemblyManager();
// The same for callers that run only while it exists (building method caches, the tests).
AssemblyManager& GetAssemblyManager();

// Registers the bridge's engine classes: the script asset and the assembly manager.
void RegisterScriptingClasses(ClassRegistry& registry);
