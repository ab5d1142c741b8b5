/*
 * Keeps one process-wide table that gives each manager a fixed slot, and one cursor record made on
 * demand. Slot reads and writes share a single range check, so callers may pass an index they have
 * not tested. Class identifiers are looked up from the slot names, while the object pointers are
 * set from outside and cleared by each manager's Cleanup. The table holds plain pointers and
 * deletes no object.
 */
#include "Runtime/Core/GameManagers/GameManager.h"

#include <cstring>

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

// Indexed by ManagerSlot, so the order must match that enum: "TagManager" stands third because
// kTagManagerSlot is 2. Leaving a name out would shift those after it and leave a null last entry
// for strcmp to read.
const char* const kManagerClassNames[kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "AssemblyManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshAreas",
    "Physics2DSettings",
    "KolviAdsSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "KolviAnalyticsManager",
    "KolviConnectSettings",
    "SceneSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

namespace
{
// Constant-initialised: every slot is null before any code runs.
constinit ManagerTable g_ManagerTable;

bool IsSlot(int32_t slot)
{
    return slot >= 0 && slot < kManagerCount;
}

constinit RuntimeStatic<CursorRecord> g_CursorRecord(kMemManager);
// The comma expression yields true; the variable exists to run Initialize during static
// initialisation.
[[maybe_unused]] const bool g_CursorRecordListed =
    (g_CursorRecord.Initialize("GameManagers", "CursorRecord", kRuntimeStaticConstructOnFirstAccess, 0), true);
} // namespace

int32_t FindManagerSlotByName(const char* className)
{
    // The match is exact and case-sensitive, and className must not be null because strcmp reads
    // it.
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        if (std::strcmp(kManagerClassNames[slot], className) == 0)
            return slot;
    return -1;
}

ManagerTable& GetManagerTable()
{
    return g_ManagerTable;
}

Object* GetManagerAt(int32_t slot)
{
    return IsSlot(slot) ? g_ManagerTable.managers[slot] : nullptr;
}

bool HasManagerAt(int32_t slot)
{
    return GetManagerAt(slot) != nullptr;
}

void SetManagerAt(int32_t slot, Object* manager)
{
    if (IsSlot(slot))
        g_ManagerTable.managers[slot] = manager;
}

void InitializeManagerClassIDs()
{
    for (int32_t& classID : g_ManagerTable.classIDs)
        classID = kNoClassID;
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        g_ManagerTable.classIDs[slot] = NameToClassID(kManagerClassNames[slot]);
}

void GameManager::Cleanup()
{
    // The loop goes on after a match, since one object may sit in several slots.
    for (Object*& manager : g_ManagerTable.managers)
        if (manager == this)
            manager = nullptr;
}

CursorRecord* GetCursorRecord()
{
    return g_CursorRecord.GetIfExists();
}

void SetDefaultCursor(Object* texture, float hotspotX, float hotspotY)
{
    // Get makes the record on first access, so it comes before the texture check; GetIfExists
    // would only look.
    CursorRecord* record = g_CursorRecord.Get();
    if (!record || !texture)
        return;
    record->current = {0, texture->GetInstanceID(), hotspotX, hotspotY};
    record->applied = record->current;
    record->changed = true;
}

void DestroyCursorRecord()
{
    g_CursorRecord.Destroy();
}

void RegisterGameManagerClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<GameManager>(registry);
    RegisterClassCallbacksOf<GlobalGameManager>(registry);
    RegisterClassCallbacksOf<LevelGameManager>(registry);
    RegisterClassCallbacksOf<TagManager>(registry);
}
