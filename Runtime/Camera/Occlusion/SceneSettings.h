#pragma once
// The scene's occlusion manager (class 29, level-manager slot 23): the occlusion data loaded from
// its stored visibility block ("m_PVSData"), the table tying the data's static objects to
// renderers and the one tying its portals to portal components. The block goes through the
// occlusion module, which keeps its own copy; a block the module refuses leaves the scene culling
// by frustum alone.
//
// The stored "m_PVSData" (aligned; a checked read without it
// keeps the loaded data, an empty one unloads) and the object and portal tables (renderer and
// portal references); its load marks the renderer scene for a new set-up and its clean-up makes the
// scene drop data it uses first. CreatePortalStates maps each portal of the data whose user ID less
// the object table's size names a live OcclusionPortal in the portal table (others stay open). A
// camera's cull hands the scene's data and portal states to its parameters.
#include <cstdint>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class ClassRegistry;
struct OcclusionData;

class SceneSettings : public LevelGameManager
{
    KV_DECLARE_OBJECT_CLASS(SceneSettings, LevelGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    SceneSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Owned by the manager and freed through the occlusion module; null when none is loaded.
    OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    void SetOcclusionData(OcclusionData* data) { m_OcclusionData = data; }
    bool HasOcclusionData() const { return m_OcclusionData != nullptr; }
    // Frees the loaded data through the module and forgets it.
    void UnloadOcclusionData();

    // Entry k: the instance identifier of the renderer of the static object whose user ID is k.
    dynamic_array<int32_t>& GetPVSObjects() { return m_PVSObjectsArray; }
    const dynamic_array<int32_t>& GetPVSObjects() const { return m_PVSObjectsArray; }
    // Entry k: the portal whose user ID is k + the size of the object table.
    dynamic_array<int32_t>& GetPVSPortals() { return m_PVSPortalsArray; }
    const dynamic_array<int32_t>& GetPVSPortals() const { return m_PVSPortalsArray; }

    // The renderer scene rebuilds its occlusion set-up from what the manager then holds.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Before destruction: the scene drops a set-up that uses this data, then the data is freed.
    void Cleanup() override;

protected:
    ~SceneSettings() override = default;

private:
    template <class TransferFunction>
    void TransferPVSData(TransferFunction& transfer);
    void LoadPVSData(const dynamic_array<uint8_t>& bytes);

    OcclusionData* m_OcclusionData = nullptr;
    dynamic_array<int32_t> m_PVSObjectsArray = dynamic_array<int32_t>(kMemPVS);
    dynamic_array<int32_t> m_PVSPortalsArray = dynamic_array<int32_t>(kMemPVS);
};

// The scene settings in the managers table; null when the slot holds none.
SceneSettings* GetSceneSettings();
void RegisterSceneSettingsClass(ClassRegistry& registry);
// The scene settings, occlusion areas and occlusion portals.
void RegisterOcclusionClasses(ClassRegistry& registry);
