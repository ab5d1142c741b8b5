// A scene's navigation settings: data loaded with the scene that names it (single loads through
// manager slot 26, additive ones from the loaded objects), shared between scenes, unloaded with
// the last of them, and nothing for settings without data or settings of an earlier scene.
#include <gtest/gtest.h>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Navigation/Carving/CarvingTestObjects.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace navmesh_settings_tests
{
namespace
{
constexpr int32_t kSingleLoad = 0;
constexpr int32_t kAdditiveLoad = 1;
constexpr NavMeshParams kParams = {10.0f, 2.0f, 0.5f, 0.4f, 1.0f};
} // namespace

class NavMeshSettingsTest : public ::testing::Test
{
protected:
    ~NavMeshSettingsTest() override
    {
        SetManagerAt(kNavMeshSettingsSlot, nullptr);
        DestroyAllLiveObjects();
    }

    NavMeshData* Data() { return CreateNavMeshDataOf(WriteTiledGrid(1, 10, [](int, int) { return false; }), kParams); }

    NavMeshSettings* Settings(NavMeshData* data)
    {
        NavMeshSettings* settings = CreateObject<NavMeshSettings>(kMemBaseObject);
        settings->SetNavMeshData(data);
        return settings;
    }

    // A single load installs the scene's settings in slot 26 before the callbacks run.
    void LoadSingle(int32_t scene, NavMeshSettings* settings)
    {
        AwakeFromLoadQueue objects;
        objects.Add(*settings);
        SetManagerAt(kNavMeshSettingsSlot, settings);
        NavMeshSettings::OnSceneLoaded(scene, &objects, kSingleLoad);
    }
    void LoadAdditive(int32_t scene, NavMeshSettings* settings)
    {
        AwakeFromLoadQueue objects;
        objects.Add(*settings);
        NavMeshSettings::OnSceneLoaded(scene, &objects, kAdditiveLoad);
    }

    NavigationManager& Manager() { return *GetNavigationManager(); }

    ObjectModelEnvironment m_Environment{&RegisterNavigationClasses};
};

TEST_F(NavMeshSettingsTest, TheClassSetUpMakesTheManagerAndItsHooksAndTheCleanUpUndoesIt)
{
    ASSERT_NE(GetNavigationManager(), nullptr);
    EXPECT_NE(GetPlayerLoopHooks().NavigationPreUpdate, nullptr);
    EXPECT_NE(GetPlayerLoopHooks().NavigationPostUpdate, nullptr);
    NavMeshSettings::CleanupClass();
    EXPECT_EQ(GetNavigationManager(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().NavigationPreUpdate, nullptr);
    // Without a manager the scene callbacks do nothing.
    NavMeshSettings* settings = Settings(Data());
    LoadSingle(1, settings);
    NavMeshSettings::OnSceneUnloaded(1);
    NavMeshSettings::InitializeClass();
    ASSERT_NE(GetNavigationManager(), nullptr);
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);
}

TEST_F(NavMeshSettingsTest, ASingleLoadLoadsTheScenesDataAndItsUnloadUnloadsIt)
{
    NavMeshData* data = Data();
    LoadSingle(7, Settings(data));
    ASSERT_EQ(Manager().GetSurfaceCount(), 1);
    EXPECT_EQ(Manager().GetLoadedDataInstanceID(0), data->GetInstanceID());
    NavMeshSettings::OnSceneUnloaded(7);
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
}

TEST_F(NavMeshSettingsTest, ScenesNamingTheSameDataShareItAndOtherDataAddsASurface)
{
    NavMeshData* shared = Data();
    LoadSingle(1, Settings(shared));
    LoadAdditive(2, Settings(shared));
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    NavMeshSettings::OnSceneUnloaded(1);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);

    NavMeshData* other = Data();
    LoadAdditive(3, Settings(other));
    EXPECT_EQ(Manager().GetSurfaceCount(), 2);
    NavMeshSettings::OnSceneUnloaded(2);
    ASSERT_EQ(Manager().GetSurfaceCount(), 1);
    EXPECT_EQ(Manager().GetLoadedDataInstanceID(0), other->GetInstanceID());
}

TEST_F(NavMeshSettingsTest, SettingsWithoutDataOrOfAnEarlierSceneLoadNothingQuietly)
{
    LogCapture log;
    LoadSingle(1, Settings(nullptr));
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);

    // A single load that brought no settings: slot 26 still holds the earlier scene's, whose
    // data must not be owned by the new scene.
    NavMeshSettings* earlier = Settings(Data());
    SetManagerAt(kNavMeshSettingsSlot, earlier);
    AwakeFromLoadQueue nothing;
    NavMeshSettings::OnSceneLoaded(2, &nothing, kSingleLoad);
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);
    // An additive load without settings among its objects.
    NavMeshSettings::OnSceneLoaded(3, &nothing, kAdditiveLoad);
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);
    EXPECT_TRUE(log.GetMessages().empty());
}

TEST_F(NavMeshSettingsTest, TheDataReferenceRoundTripsAndResolves)
{
    NavMeshData* data = Data();
    NavMeshSettings* source = Settings(data);
    EXPECT_TRUE(source->HasNavMeshData());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*source, bytes, 0);
    NavMeshSettings* copy = Settings(nullptr);
    EXPECT_FALSE(copy->HasNavMeshData());
    ReadObjectFromMemory(*copy, bytes, 0);
    EXPECT_EQ(copy->ResolveNavMeshData(), data);
    Object::DestroySingle(data);
    EXPECT_FALSE(copy->HasNavMeshData());
}
} // namespace navmesh_settings_tests
