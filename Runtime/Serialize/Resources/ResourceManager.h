#pragma once
// The resource manager (global manager, slot 12): the lower-case paths of the assets the build
// put in the resource folders, each with its reference, and for each such asset the other
// assets it needs. Lookups read it only; the assets themselves load and unload like any other
// stored object.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;

class ResourceManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    using Container = std::multimap<std::string, PPtr<Object>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    struct Dependency
    {
        PPtr<Object> object;
        std::vector<PPtr<Object>> dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    ResourceManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The container keeps no asset alive: the unused-asset pass does not follow it.
    bool ShouldIgnoreInGarbageDependencyTracking() const override { return true; }

    // The entries stored under the path converted to lower case (ASCII letters only).
    Range GetPathRange(const std::string& path) const;
    // Loads what the asset needs: its scripts first (in the whole graph), then everything.
    void PreloadDependencies(int32_t instanceID) const;

    // Building the manager in code (the build tool, tests): keys are stored as given.
    void AddResource(const std::string& path, PPtr<Object> object) { m_Container.emplace(path, object); }
    // Keeps the records sorted by the asset's identifier.
    void SetDependencies(PPtr<Object> object, std::vector<PPtr<Object>> dependencies);

    const Container& GetContainer() const { return m_Container; }
    const std::vector<Dependency>& GetDependentAssets() const { return m_DependentAssets; }

protected:
    ~ResourceManager() override = default;

private:
    void SortDependencies();
    const Dependency* FindDependency(int32_t instanceID) const;
    // Loads the scripts (or everything) the asset's graph reaches, each identifier walked once.
    void WalkDependencies(int32_t instanceID, bool scriptsOnly) const;

    Container m_Container;
    std::vector<Dependency> m_DependentAssets;
};

// The manager of slot 12, null when none is loaded.
ResourceManager* GetResourceManager();

// The object a script's load by path and type gives: the first entry under the path (written
// with "\\" or "/", any case) whose object, after its dependencies are loaded, is of the type or
// derives from it, or is a game object with a component of the type (then that component).
// Null when none; a negative type is refused as an argument error.
Object* ResourcesLoad(const std::string& path, int32_t classID);

void RegisterResourceClasses(ClassRegistry& registry);
