#pragma once
// NavMeshSettings (class 196, manager slot 26): a scene's navigation settings, naming the
// NavMeshData baked for the scene. Its class set-up makes the navigation manager and hooks the
// scene events: a loaded scene's data is loaded under the scene's handle and unloaded with it,
// and loaded data survives the unused-asset collection. Main thread.
#include <cstdint>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"

class AwakeFromLoadQueue;
class ClassRegistry;
class GenericSlowGarbageCollector;
class NavMeshData;

class NavMeshSettings : public LevelGameManager
{
    KV_DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    NavMeshSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The data is loaded by the scene's load callback, not here.
    void AwakeFromLoad(AwakeFromLoadMode) override {}
    void Reset() override {}

    // The manager, then the three scene callbacks; undone in the reverse order.
    static void InitializeClass();
    static void CleanupClass();

    static void OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue* objects, int32_t loadMode);
    static void OnSceneUnloaded(int32_t sceneHandle);
    static void MarkLoadedNavMeshData(GenericSlowGarbageCollector& collector);

    // The live object, else the one the persistent manager loads; null for none.
    NavMeshData* ResolveNavMeshData() const;
    bool HasNavMeshData() const { return ResolveNavMeshData() != nullptr; }
    void SetNavMeshData(NavMeshData* data) { m_NavMeshData = data; }
    int32_t GetNavMeshDataInstanceID() const { return m_NavMeshData.GetInstanceID(); }

protected:
    ~NavMeshSettings() override = default;

private:
    PPtr<NavMeshData> m_NavMeshData;
};
