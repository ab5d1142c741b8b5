/*
 * Owns the loaded GI objects in two maps keyed by hash and tracks the complete ones in hash sets.
 * A loader reads into a local pointer and stores it in the map entry on success; LoadSystemCore
 * and LoadProbeSet also append the hash to the new set once their files are all in. CommitNewData
 * moves those hashes to the loaded sets. Unloading against a list looks at the loaded sets alone,
 * so entries not yet committed are passed over.
 */
#include "Runtime/GI/Realtime/GIDataStore.h"

#include <vector>

namespace
{
void ReleaseProbeSet(ProbeSetData& data)
{
    ReleaseAndClear(data.probeSet);
    ReleaseAndClear(data.positions);
}

// The removed hashes of a set against the list, in key order.
std::vector<Hash128> MissingFrom(Hash128Set<>& loaded, Hash128Set<>& list)
{
    std::vector<Hash128Set<>::Entry> added, removed;
    Hash128Set<>::Diff(loaded, list, added, removed);
    // Copies, so that the callers can remove hashes from the loaded set while walking the result.
    std::vector<Hash128> hashes;
    hashes.reserve(removed.size());
    for (const auto& entry : removed)
        hashes.push_back(entry.key);
    return hashes;
}
} // namespace

GIDataStore::~GIDataStore()
{
    // The maps are walked, not the sets, so partial entries of systems that never completed are
    // freed too.
    for (auto& [hash, data] : systemData)
        data.Release();
    for (auto& [hash, data] : probeSetData)
        ReleaseProbeSet(data);
}

template <typename Object, typename Reader>
bool GIDataStore::LoadSystemFile(std::string_view folder, const Hash128& hash, Object* RadiosityData::*member,
                                 Reader reader)
{
    Object* object = nullptr;
    if (!reader(&object, folder, hash))
        return false;
    // A file read again replaces what the entry held.
    Object*& slot = systemData[hash].*member;
    ReleaseGIData(slot);
    slot = object;
    return true;
}

bool GIDataStore::LoadInputWorkspace(std::string_view folder, const Hash128& hash)
{
    return LoadSystemFile(folder, hash, &RadiosityData::inputWorkspace, ReadInputWorkspaceFile);
}

bool GIDataStore::LoadVisibilityData(std::string_view folder, const Hash128& hash)
{
    return LoadSystemFile(folder, hash, &RadiosityData::visibilityData, ReadVisibilityDataFile);
}

bool GIDataStore::LoadMaterialData(std::string_view folder, const Hash128& hash)
{
    return LoadSystemFile(folder, hash, &RadiosityData::materialData, ReadMaterialDataFile);
}

bool GIDataStore::LoadSystemCore(std::string_view folder, const Hash128& hash)
{
    if (!LoadSystemFile(folder, hash, &RadiosityData::system, ReadRadSystemCoreFile))
        return false;
    if (!LoadSystemFile(folder, hash, &RadiosityData::rgbTexture, ReadRGBXTextureFile) ||
        !LoadSystemFile(folder, hash, &RadiosityData::chartMap, ReadChartMapFile))
    {
        // Drops the whole entry, including a workspace or visibility data loaded before the core.
        UnloadSystem(hash);
        return false;
    }
    newSystems.Append({hash});
    return true;
}

bool GIDataStore::LoadProbeSet(std::string_view folder, const Hash128& hash)
{
    gikit::RadProbeSetCore* core = nullptr;
    if (!ReadProbeSetCoreFile(&core, folder, hash))
        return false;
    ProbeSetData& data = probeSetData[hash];
    ReleaseGIData(data.probeSet);
    data.probeSet = core;
    ProbeSetPositions* positions = nullptr;
    if (!ReadProbeSetPositionsFile(&positions, folder, hash))
    {
        // The core is already in the entry, so it has to be released again here, and the hash
        // leaves both sets.
        UnloadProbeSet(hash);
        return false;
    }
    ProbeSetData& completed = probeSetData[hash];
    ReleaseGIData(completed.positions);
    completed.positions = positions;
    newProbeSets.Append({hash});
    return true;
}

RadiosityData* GIDataStore::FindSystemData(const Hash128& hash)
{
    auto found = systemData.find(hash);
    return found == systemData.end() ? nullptr : &found->second;
}

ProbeSetData* GIDataStore::FindProbeSetData(const Hash128& hash)
{
    auto found = probeSetData.find(hash);
    return found == probeSetData.end() ? nullptr : &found->second;
}

void GIDataStore::CommitNewData()
{
    // Only the hashes move; the data already sits in the map.
    for (const auto& entry : newSystems.GetSortedEntries())
        loadedSystems.Append(entry);
    newSystems.Clear();
    for (const auto& entry : newProbeSets.GetSortedEntries())
        loadedProbeSets.Append(entry);
    newProbeSets.Clear();
}

// The hash is read again after the erase, so it must not refer to the key inside the map entry.
// Without an entry the sets are still updated.
void GIDataStore::UnloadSystem(const Hash128& hash)
{
    auto found = systemData.find(hash);
    if (found != systemData.end())
    {
        found->second.Release();
        systemData.erase(found);
    }
    loadedSystems.Remove(hash);
    newSystems.Remove(hash);
}

void GIDataStore::UnloadProbeSet(const Hash128& hash)
{
    auto found = probeSetData.find(hash);
    if (found != probeSetData.end())
    {
        ReleaseProbeSet(found->second);
        probeSetData.erase(found);
    }
    loadedProbeSets.Remove(hash);
    newProbeSets.Remove(hash);
}

void GIDataStore::UnloadSystemsNotIn(Hash128Set<>& systems)
{
    // With 1, 2 and 3 loaded and a list of 2 alone, systems 1 and 3 go; a listed hash that is not
    // loaded changes nothing.
    for (const Hash128& hash : MissingFrom(loadedSystems, systems))
        UnloadSystem(hash);
}

void GIDataStore::UnloadProbeSetsNotIn(Hash128Set<>& probeSets)
{
    for (const Hash128& hash : MissingFrom(loadedProbeSets, probeSets))
        UnloadProbeSet(hash);
}
