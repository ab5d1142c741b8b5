/*
 * Keeps the wind state of terrain tree instances and hands out the property sheets that carry it
 * to their renderers. Append adds records and PrepareSets lays out their new sheets. Each culling
 * then starts with ClearFlags, and the first GetWindSet on a record runs the simulation and writes
 * both sheets, while later calls return that same result. Release gives back the local winds and
 * the sheet references.
 */
#include "Runtime/Terrain/TreeWindRecords.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Wind/TreeWindAsset.h"

namespace
{
// Under the renderers' label: an instance renderer may give the last reference back.
ShaderPropertySheet* NewSheet()
{
    return KV_NEW(ShaderPropertySheet, kMemRenderer, kMemRenderer);
}

// Takes the pointer by reference and clears it, so a second call on the same field does nothing.
void ReleaseSheet(ShaderPropertySheet*& sheet)
{
    if (sheet)
        sheet->Release(kMemRenderer);
    sheet = nullptr;
}

void WriteWind(ShaderPropertySheet* sheet, bool billboard, const TreeWind* wind, const TreeWindAccumulator& state)
{
    if (!sheet)
        return;
    FillTreeWindProperties(*sheet, billboard, wind, state);
    // The hash is computed from the contents, so it has to follow the fill.
    sheet->ComputeHash();
}
} // namespace

int32_t TreeWindRecords::Append(int32_t prototypeIndex, const AABB& bounds, TreeWindAsset* asset, bool hasMesh,
                                bool hasBillboard)
{
    TreeWindRecord* added = m_Records.emplace_back();
    if (!added)
        return -1;
    TreeWindRecord& record = *added;
    record.prototypeIndex = prototypeIndex;
    record.bounds = bounds;
    record.windAsset = PPtr<TreeWindAsset>(asset);
    record.meshSet = hasMesh ? NewSheet() : nullptr;
    record.billboardSet = hasBillboard ? NewSheet() : nullptr;
    // Records are only added at the end and removed all together, so the index holds until
    // Release.
    return int32_t(m_Records.size() - 1);
}

void TreeWindRecords::PrepareSets()
{
    for (TreeWindRecord& record : m_Records)
    {
        // No properties marks a new sheet. Calling this again after more records were added leaves
        // filled sheets alone.
        if (record.meshSet && record.meshSet->GetPropertyCount() == 0)
        {
            SetupTreeWindProperties(*record.meshSet, false);
            record.meshSet->ComputeHash();
        }
        if (record.billboardSet && record.billboardSet->GetPropertyCount() == 0)
        {
            SetupTreeWindProperties(*record.billboardSet, true);
            record.billboardSet->ComputeHash();
        }
    }
}

void TreeWindRecords::ClearFlags()
{
    for (TreeWindRecord& record : m_Records)
        record.flags = 0;
}

void TreeWindRecords::SetWindAsset(int32_t prototypeIndex, TreeWindAsset* asset)
{
    for (TreeWindRecord& record : m_Records)
        if (record.prototypeIndex == prototypeIndex)
            record.windAsset = PPtr<TreeWindAsset>(asset);
}

TreeWindSet TreeWindRecords::GetWindSet(int32_t index, TreeWindForm form)
{
    if (index < 0 || size_t(index) >= m_Records.size())
        return {};
    TreeWindRecord& record = m_Records[size_t(index)];
    TreeWindAsset* asset = record.windAsset.Dereference();
    if (!asset)
        return {};
    if (!(record.flags & kTreeWindAdvanced))
    {
        const TreeWind* wind = GetTreeWindManager().UpdateTreeWind(record.state, record.localWind, record.bounds, *asset);
        if (wind)
            record.flags |= kTreeWindHadWind;
        // Set even when no wind came back, so a calm instance isn't simulated again for each level
        // that asks.
        record.flags |= kTreeWindAdvanced;
        WriteWind(record.meshSet, false, wind, record.state);
        // Both forms are written in the one advance, since the flag keeps a later request for the
        // other form from writing it.
        WriteWind(record.billboardSet, true, wind, record.state);
    }
    TreeWindSet result;
    result.properties = form == TreeWindForm::kMesh ? record.meshSet : record.billboardSet;
    result.hasWind = (record.flags & kTreeWindHadWind) != 0;
    result.billboardWind = record.state.times[0];
    return result;
}

void TreeWindRecords::Release()
{
    // The manager may be gone by now; the sheets are released all the same.
    TreeWindManager* manager = GetTreeWindManagerPtr();
    for (TreeWindRecord& record : m_Records)
    {
        if (manager)
            manager->ReleaseLocalWind(record.localWind);
        record.localWind = nullptr;
        ReleaseSheet(record.meshSet);
        ReleaseSheet(record.billboardSet);
    }
    m_Records.clear();
}
