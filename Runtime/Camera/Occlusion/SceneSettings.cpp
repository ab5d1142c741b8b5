/*
 * Moves the scene's occlusion data and its two lookup tables between storage and memory, and keeps
 * the renderer scene in step with them. A read passes the stored bytes to LoadPVSData, which
 * replaces the loaded data, and AwakeFromLoad then makes the scene rebuild from the result.
 * Cleanup goes the other way: the scene lets go first, then the data is freed.
 */
#include "Runtime/Camera/Occlusion/SceneSettings.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"
#include "Runtime/Camera/Occlusion/OcclusionArea.h"
#include "Runtime/Camera/Occlusion/OcclusionPortal.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Transfer/AlignedByteArray.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
// The stored block, noting whether a read found it.
struct StoredPVSData
{
    AlignedByteArray<dynamic_array<uint8_t>> field;
    bool present = false;
    static const char* GetTypeString() { return CommonString::vector; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Reaching this function is the only sign that the field was found: a checked read that
        // lacks it never calls here, and the flag stays false.
        present = true;
        field.Transfer(transfer);
    }
};

// The tables hold instance identifiers; their stored form is that of renderer and portal references.
template <class T, class TransferFunction>
void TransferReferenceTable(TransferFunction& transfer, dynamic_array<int32_t>& table, const char* name)
{
    std::vector<PPtr<T>> references;
    if constexpr (!TransferFunction::kIsReading)
        for (const int32_t instanceID : table)
            references.push_back(PPtr<T>(instanceID));
    transfer.Transfer(references, name);
    // A remap needs both halves: the table fills the references, the transfer changes them, and
    // the new identifiers are copied back. If 12 is remapped to 40, a table {12} ends as {40}. A
    // plain write leaves the table alone.
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, RemapTransfer>)
    {
        table.clear();
        // Null references are kept as entries too, because the position in the table is the key;
        // skipping one would shift all that follow.
        for (const PPtr<T>& reference : references)
            table.push_back(reference.GetInstanceID());
    }
}
} // namespace

template <class TransferFunction>
void SceneSettings::TransferPVSData(TransferFunction& transfer)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if constexpr (!TransferFunction::kIsReading)
    {
        IOcclusionCulling* occlusionModule = GetIOcclusionCulling();
        // Without data or without the module the size is 0, and an empty block is written.
        const uint32_t size =
            m_OcclusionData != nullptr && occlusionModule != nullptr ? occlusionModule->GetOcclusionDataSize(m_OcclusionData) : 0;
        // The loaded data is written back byte for byte, so it has to be one contiguous run of
        // that size starting at the pointer.
        const uint8_t* start = reinterpret_cast<const uint8_t*>(m_OcclusionData);
        bytes.assign(start, start + size);
    }
    StoredPVSData stored{{bytes}};
    transfer.Transfer(stored, "m_PVSData");
    if constexpr (TransferFunction::kIsReading)
    {
        // A checked read of data without the block keeps the data already loaded.
        if (stored.present)
            LoadPVSData(bytes);
    }
}

template <class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reference remapping leaves the block alone.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
        TransferPVSData(transfer);
    TransferReferenceTable<Renderer>(transfer, m_PVSObjectsArray, "m_PVSObjectsArray");
    // Portal user IDs continue after the object table, so the two tables belong together: with 100
    // objects, user ID 103 means entry 3 here. Changing the object table's size alone would shift
    // every portal.
    TransferReferenceTable<OcclusionPortal>(transfer, m_PVSPortalsArray, "m_PVSPortalsArray");
}
KV_IMPLEMENT_OBJECT_TRANSFER(SceneSettings)

void SceneSettings::LoadPVSData(const dynamic_array<uint8_t>& bytes)
{
    // Unloading comes before the checks, so an empty block, an absent module or a refused block
    // leaves the pointer null rather than on the former data.
    UnloadOcclusionData();
    IOcclusionCulling* occlusionModule = GetIOcclusionCulling();
    if (!bytes.empty() && occlusionModule != nullptr)
        m_OcclusionData = occlusionModule->LoadOcclusionData(bytes.data(), uint32_t(bytes.size()));
}

void SceneSettings::UnloadOcclusionData()
{
    if (m_OcclusionData == nullptr)
        return;
    if (IOcclusionCulling* occlusionModule = GetIOcclusionCulling())
        occlusionModule->UnloadOcclusionData(m_OcclusionData);
    // Cleared so that a second call, such as the one in Cleanup after an earlier unload, returns
    // at once.
    m_OcclusionData = nullptr;
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->InvalidateOcclusion();
}

void SceneSettings::Cleanup()
{
    RendererScene* scene = GetRendererScenePtr();
    // Must come before the unload, which nulls the pointer compared here and frees what the scene
    // is still using. A scene set up from other data is left as it is.
    if (scene != nullptr && m_OcclusionData != nullptr && scene->GetOcclusionData() == m_OcclusionData)
        scene->InvalidateOcclusion();
    UnloadOcclusionData();
    Super::Cleanup();
}

SceneSettings* GetSceneSettings()
{
    // The cast also gives null when the slot holds a manager of another type.
    return dynamic_cast<SceneSettings*>(GetManagerAt(kSceneSettingsSlot));
}

void RegisterSceneSettingsClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<SceneSettings>(registry);
}

void RegisterOcclusionClasses(ClassRegistry& registry)
{
    RegisterSceneSettingsClass(registry);
    RegisterClassCallbacksOf<OcclusionArea>(registry);
    RegisterClassCallbacksOf<OcclusionPortal>(registry);
}
