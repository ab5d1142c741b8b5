#pragma once
// The precomputed GI data of every system and probe set the loaded scenes use, keyed by hash.
// A scene-data load reads what is new (a system's entry appears with its first loaded file),
// commits the completed entries, then drops what the new lists no longer name. A system whose
// core ("rsc") failed keeps its partial entry in neither set, so it is neither dropped nor read
// again; a failed "rgb" or "ecm" drops the system, a failed "pos" the probe set.
#include <map>
#include <string_view>

#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"
#include "Runtime/GI/Realtime/Hash128Set.h"
#include "Runtime/GI/Realtime/RadiosityData.h"

struct ProbeSetData
{
    gikit::RadProbeSetCore* probeSet = nullptr;
    ProbeSetPositions* positions = nullptr;
};

class GIDataStore
{
public:
    GIDataStore() = default;
    ~GIDataStore();
    GIDataStore(const GIDataStore&) = delete;
    GIDataStore& operator=(const GIDataStore&) = delete;

    // One file each; on failure the map is not touched.
    bool LoadInputWorkspace(std::string_view folder, const Hash128& hash);
    bool LoadVisibilityData(std::string_view folder, const Hash128& hash);
    bool LoadMaterialData(std::string_view folder, const Hash128& hash);
    // "rsc", then "rgb" and "ecm"; complete systems join newSystems.
    bool LoadSystemCore(std::string_view folder, const Hash128& hash);
    // "rpc", then "pos"; complete probe sets join newProbeSets.
    bool LoadProbeSet(std::string_view folder, const Hash128& hash);

    RadiosityData* FindSystemData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);

    void CommitNewData();
    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    void UnloadSystemsNotIn(Hash128Set<>& systems);
    void UnloadProbeSetsNotIn(Hash128Set<>& probeSets);

    Hash128Set<> loadedSystems;
    Hash128Set<> newSystems;
    std::map<Hash128, RadiosityData, Hash128KeyLess> systemData;
    Hash128Set<> loadedProbeSets;
    Hash128Set<> newProbeSets;
    std::map<Hash128, ProbeSetData, Hash128KeyLess> probeSetData;

private:
    template <typename Object, typename Reader>
    bool LoadSystemFile(std::string_view folder, const Hash128& hash, Object* RadiosityData::*member, Reader reader);
};
