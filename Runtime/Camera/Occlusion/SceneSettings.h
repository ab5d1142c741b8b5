#pragma once
// The scene's occlusion manager (class 29, level-manager slot 23) in its least form: the
// occlusion data loaded for the scene and the table tying the data's static objects to
// renderers. Reading the stored visibility block comes with the occlusion module.
#include <cstdint>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class ClassRegistry;
struct OcclusionData;

class SceneSettings : public LevelGameManager
{
    KV_DECLARE_OBJECT_CLASS(SceneSettings, LevelGameManager)
public:
    SceneSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Owned by the manager and freed through the occlusion module; null when none is loaded.
    OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    void SetOcclusionData(OcclusionData* data) { m_OcclusionData = data; }
    bool HasOcclusionData() const { return m_OcclusionData != nullptr; }

    // Entry k: the instance identifier of the renderer of the static object whose user ID is k.
    dynamic_array<int32_t>& GetPVSObjects() { return m_PVSObjectsArray; }
    const dynamic_array<int32_t>& GetPVSObjects() const { return m_PVSObjectsArray; }

protected:
    ~SceneSettings() override = default;

private:
    OcclusionData* m_OcclusionData = nullptr;
    dynamic_array<int32_t> m_PVSObjectsArray = dynamic_array<int32_t>(kMemPVS);
};

// The scene settings in the managers table; null when the slot holds none.
SceneSettings* GetSceneSettings();
void RegisterSceneSettingsClass(ClassRegistry& registry);
