#pragma once
// The wind of a terrain's level-of-detail trees: one record per instance whose prototype has a
// wind asset, advanced at most once per culling and only when a visible instance renderer asks.
// The instance's mesh levels share one sheet, its billboard has its own. Owned by the tree
// renderer; main thread only. The sheets are reference counted because the device and the
// render nodes hold them past the culling.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Wind/TreeWindManager.h"

class ShaderPropertySheet;
class TreeWindAsset;

enum class TreeWindForm
{
    kMesh,
    kBillboard,
};

enum TreeWindRecordFlags : uint16_t
{
    kTreeWindAdvanced = 1 << 0,
    kTreeWindHadWind = 1 << 1,
};

struct TreeWindRecord
{
    uint16_t flags = 0;
    int32_t prototypeIndex = -1;
    // The instance's world bounds.
    AABB bounds{};
    // By reference: an asset destroyed before the next refresh leaves the record without wind.
    PPtr<TreeWindAsset> windAsset;
    LocalTreeWind* localWind = nullptr;
    TreeWindAccumulator state;
    ShaderPropertySheet* meshSet = nullptr;
    ShaderPropertySheet* billboardSet = nullptr;
};

struct TreeWindSet
{
    ShaderPropertySheet* properties = nullptr;
    bool hasWind = false;
    // What a billboard passes to its vertices: the first oscillator time of the instance.
    float billboardWind = 0.0f;
};

class TreeWindRecords
{
public:
    TreeWindRecords() = default;
    ~TreeWindRecords() { Release(); }
    TreeWindRecords(const TreeWindRecords&) = delete;
    TreeWindRecords& operator=(const TreeWindRecords&) = delete;

    // A fresh record with a sheet for each form the instance draws; returns its index (-1
    // when no memory could be had: the instance then draws without wind).
    int32_t Append(int32_t prototypeIndex, const AABB& bounds, TreeWindAsset* asset, bool hasMesh,
                   bool hasBillboard);
    // Once every record exists: each sheet still without properties gets its form's layout.
    void PrepareSets();
    // At the start of a culling: every record may advance again.
    void ClearFlags();
    // The records of the prototype take its (refreshed) wind asset.
    void SetWindAsset(int32_t prototypeIndex, TreeWindAsset* asset);
    // The sheet of the form, whether the record's last advance gave wind, and the billboard
    // value. Advances the record first when it has not been this culling. An index outside the
    // records or a record without an asset gives nothing.
    TreeWindSet GetWindSet(int32_t index, TreeWindForm form);
    // Gives every local wind back and releases the sheets.
    void Release();

    size_t GetCount() const { return m_Records.size(); }
    const TreeWindRecord& GetRecord(size_t index) const { return m_Records[index]; }

private:
    dynamic_array<TreeWindRecord> m_Records{kMemTerrain};
};
