#pragma once
// Engine-wide settings and services are objects of classes derived from GameManager, so they
// are created, serialized and loaded like any other object. At most one object of each manager
// class sits in the process-wide managers table: 23 global managers that live for the whole run
// (GlobalGameManager, loaded from "globalgamemanagers") and 4 managers of the active scene
// (LevelGameManager). Each manager class reaches its instance through its fixed slot.
#include <cstdint>

#include "Runtime/Core/Objects/BaseObject.h"

class GameManager : public Object
{
    KV_DECLARE_OBJECT_CLASS(GameManager, Object)
public:
    GameManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Clears every table slot that holds this manager, so a destroyed manager never stays there.
    // A manager class with its own clean-up calls this one too.
    void Cleanup() override;
    // Every manager answers yes.
    virtual bool IsGameManager() const { return true; }
    // Called when the application quits, on the managers of the network slots.
    virtual void WillQuit() {}
    // Called once a frame by the player loop, on the managers of the network slots.
    virtual void NetworkFrameUpdate() {}

protected:
    ~GameManager() override = default;
};

class GlobalGameManager : public GameManager
{
    KV_DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const char* GetName() const override { return GetClassName(); }

protected:
    ~GlobalGameManager() override = default;
};

class LevelGameManager : public GameManager
{
    KV_DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const char* GetName() const override { return GetClassName(); }

protected:
    ~LevelGameManager() override = default;
};

// The slots of the managers table. In "globalgamemanagers" the global manager of slot i is the
// object with local identifier i + 1.
enum ManagerSlot : int32_t
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kAssemblyManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshAreasSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kKolviAdsSettingsSlot = 17,
    kClusterInputManagerSlot = 18,
    kRuntimeInitializeOnLoadManagerSlot = 19,
    kCloudWebServicesManagerSlot = 20,
    kKolviAnalyticsManagerSlot = 21,
    kKolviConnectSettingsSlot = 22,
    kGlobalManagerCount = 23,
    kSceneSettingsSlot = 23,
    kRenderSettingsSlot = 24,
    kLightmapSettingsSlot = 25,
    kNavMeshSettingsSlot = 26,
    kManagerCount = 27,
};

// The global managers the engine start loads from "globalgamemanagers" before anything else, in
// loading order: player settings, input, build settings, graphics, quality, initialise-on-load.
inline constexpr int32_t kStartupManagerSlots[] = {kPlayerSettingsSlot,   kInputManagerSlot,
                                                  kBuildSettingsSlot,    kGraphicsSettingsSlot,
                                                  kQualitySettingsSlot,  kRuntimeInitializeOnLoadManagerSlot};

// The class name each slot is filled by; its identifier is looked up by this name at engine start.
extern const char* const kManagerClassNames[kManagerCount];

// The slot whose class has this name; -1 when no slot has it.
int32_t FindManagerSlotByName(const char* className);

struct ManagerTable
{
    Object* managers[kManagerCount] = {};
    int32_t classIDs[kManagerCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The process-wide table; read and written on the main thread only, without a lock. Slots
// outside 0-26 read as null and are never written.
ManagerTable& GetManagerTable();
Object* GetManagerAt(int32_t slot);
bool HasManagerAt(int32_t slot);
void SetManagerAt(int32_t slot, Object* manager);
// Every class identifier -1, then each slot's from its class name (-1 when not registered).
// Runs after the class registry is complete.
void InitializeManagerClassIDs();

// The process-wide cursor record the player-settings manager fills; created on first use and
// freed by the engine's clean-up list.
struct CursorRecord
{
    struct Cursor
    {
        int32_t value = 0;
        int32_t textureInstanceID = 0;
        float hotspotX = 0;
        float hotspotY = 0;
    };
    Cursor current;
    Cursor applied;
    bool changed = false;
};

// Null until SetDefaultCursor made it.
CursorRecord* GetCursorRecord();
// Makes the record when missing; with a texture stores it and the hotspot in both copies and
// sets the changed flag.
void SetDefaultCursor(Object* texture, float hotspotX, float hotspotY);
void DestroyCursorRecord();

class ClassRegistry;
// The manager base classes and the core managers, for the core registration list.
void RegisterGameManagerClasses(ClassRegistry& registry);
