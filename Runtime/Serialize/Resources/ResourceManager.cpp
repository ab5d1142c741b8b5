/*
 * Finds assets by path in a multimap and loads what they need before handing them out.
 * ResourcesLoad normalizes the path, takes the matching entries from GetPathRange, and has
 * PreloadDependencies walk an entry's dependency graph before it judges the type. The dependency
 * records sit in a vector sorted by the asset's instance identifier, because FindDependency
 * searches it by halves; SetDependencies inserts in that order and a reading Transfer sorts again.
 * The multimap itself is stored as an array of pairs.
 */
#include "Runtime/Serialize/Resources/ResourceManager.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Files/PathNameRegistry.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// One stored container entry.
struct ContainerEntry
{
    std::string first;
    PPtr<Object> second;

    static const char* GetTypeString() { return CommonString::pair; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The container's stored form: a "map" over the array of its pairs in map order.
struct StoredContainer
{
    std::vector<ContainerEntry> entries;
};

// Learns the class without dereferencing, so the scripts-only walk can pass over a material or
// texture and leave its loading to the second walk. A live object answers for itself; otherwise
// the persistent manager is asked.
int32_t ClassIDOfDependency(int32_t instanceID)
{
    if (Object* object = InstanceIDToObject(instanceID, kInstanceIDLookupLocked))
        return object->GetClassID();
    PersistentManager* manager = GetPersistentManager();
    return manager ? manager->GetClassIDFromInstanceID(instanceID) : kNoClassID;
}
} // namespace

template <>
struct SerializeTraits<StoredContainer>
{
    static const char* GetTypeString() { return CommonString::map; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(StoredContainer& data, TransferFunction& transfer)
    {
        transfer.TransferArray(data.entries);
    }
};

template <class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(object, "m_Object");
    transfer.Transfer(dependencies, "m_Dependencies");
}

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Writing transfers work on a copy, since the keys of a multimap are const and cannot be
    // handed out for transfer in place.
    StoredContainer stored;
    if constexpr (!TransferFunction::kIsReading)
        for (const auto& [path, object] : m_Container)
            stored.entries.push_back({path, object});
    transfer.Transfer(stored, "m_Container");
    if constexpr (TransferFunction::kIsReading)
    {
        // A read replaces the old entries. Equal keys are emplaced in stored order, which the
        // multimap keeps, so the first entry under a path stays the first one tried.
        m_Container.clear();
        for (ContainerEntry& entry : stored.entries)
            m_Container.emplace(std::move(entry.first), entry.second);
    }
    else
    {
        // What a remap wrote back goes to the entries it came from.
        auto entry = stored.entries.begin();
        // Pairs are matched by position alone: this relies on the transfer leaving the number and
        // order of the stored entries as they were filled in above.
        for (auto& pair : m_Container)
            pair.second = (entry++)->second;
    }
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // The stored order need not follow the instance identifiers of this run, and the binary search
    // depends on them.
    if constexpr (TransferFunction::kIsReading)
        SortDependencies();
}
KV_IMPLEMENT_OBJECT_TRANSFER(ResourceManager)

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    // Only the query is lowered, so a key added with capitals is not matched by any path.
    return m_Container.equal_range(ToLowerASCII(path));
}

void ResourceManager::SetDependencies(PPtr<Object> object, std::vector<PPtr<Object>> dependencies)
{
    // After the records of the same asset, as a stable sort would put it; appending in
    // identifier order costs nothing.
    const auto place = std::upper_bound(
        m_DependentAssets.begin(), m_DependentAssets.end(), object.GetInstanceID(),
        [](int32_t id, const Dependency& dependency) { return id < dependency.object.GetInstanceID(); });
    m_DependentAssets.insert(place, {object, std::move(dependencies)});
}

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), [](const Dependency& a, const Dependency& b) {
        return a.object.GetInstanceID() < b.object.GetInstanceID();
    });
}

// With several records for one asset, lower_bound stops at the first of them, and that one
// answers. Null means the asset has no record.
const ResourceManager::Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    const auto found = std::lower_bound(
        m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
        [](const Dependency& dependency, int32_t id) { return dependency.object.GetInstanceID() < id; });
    return found != m_DependentAssets.end() && found->object.GetInstanceID() == instanceID ? &*found : nullptr;
}

void ResourceManager::WalkDependencies(int32_t instanceID, bool scriptsOnly) const
{
    // Depth first, each dependency loaded before its own are walked, on an explicit stack of
    // (record, next dependency): the chains come from data and may be as long as it likes.
    std::unordered_set<int32_t> visited;
    // The record pointers go into m_DependentAssets, so that vector must not change while a walk
    // runs.
    std::vector<std::pair<const Dependency*, size_t>> stack;
    // Only identifiers with a record are marked and pushed. One without a record has nothing below
    // it, and may be dereferenced again when another asset names it too.
    const auto enter = [&](int32_t id) {
        if (visited.count(id))
            return;
        if (const Dependency* record = FindDependency(id))
        {
            visited.insert(id);
            stack.emplace_back(record, 0);
        }
    };
    enter(instanceID);
    while (!stack.empty())
    {
        auto& [record, next] = stack.back();
        if (next == record->dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The identifier is copied and the position advanced before enter runs: its emplace_back
        // may reallocate the stack and leave record and next dangling.
        const int32_t id = record->dependencies[next++].GetInstanceID();
        if (!scriptsOnly || ClassIDOfDependency(id) == kClassID_UserScript)
            DereferenceInstanceID(id);
        // Entered even when the class was passed over, since a script may hang below a material.
        enter(id);
    }
}

void ResourceManager::PreloadDependencies(int32_t instanceID) const
{
    // The visited set belongs to one walk, so the second starts afresh and covers the whole graph
    // again.
    for (const bool scriptsOnly : {true, false})
        WalkDependencies(instanceID, scriptsOnly);
}

ResourceManager* GetResourceManager()
{
    return dynamic_cast<ResourceManager*>(GetManagerAt(kResourceManagerSlot));
}

Object* ResourcesLoad(const std::string& path, int32_t classID)
{
    if (classID < 0)
    {
        KV_LOG_ERROR("The type of the resource to load is null.");
        return nullptr;
    }
    const ResourceManager* manager = GetResourceManager();
    if (!manager)
        return nullptr;
    std::string slashed = path;
    // "Textures\\Logo" becomes "Textures/Logo" here and "textures/logo" in GetPathRange.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const ResourceManager::Range range = manager->GetPathRange(slashed);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->second.Dereference();
        if (!object)
            continue;
        // Comes before the type check, so an entry that turns out to be of the wrong type has its
        // dependencies loaded all the same.
        manager->PreloadDependencies(object->GetInstanceID());
        if (IsDerivedFrom(object->GetClassID(), classID))
            return object;
        if (const auto* gameObject = dynamic_cast<Kolvi::GameObject*>(object))
            if (Kolvi::Component* component = gameObject->QueryComponentDerivedFrom(classID))
                return component;
    }
    return nullptr;
}

void RegisterResourceClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ResourceManager>(registry);
}
