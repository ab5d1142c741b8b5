#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "Content/PlayerDataDescriptionFile.h"
#include "Content/Tool/ContentTool.h"
#include "Content/Tool/PlayerFields.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Managers/GameManagerLoading.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
const std::string kDemoData = std::string(KOLVI_DEMO_BUNDLE_PATH) + "/Data/";

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void RegisterPlayerDataClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterSerializeManagerClasses(registry);
    RegisterLoadingClasses(registry);
}

// The engine's two loading steps over the demo bundle's data, with the player's real managers.
class DemoBundleTest : public ManagerFilesTest
{
protected:
    DemoBundleTest() : ManagerFilesTest(&RegisterPlayerDataClasses) {}

    // The quality level is read back through the preferences: the test's are empty.
    InstalledUserDefaults m_Preferences;
};
} // namespace

TEST(DemoBundleDescription, ParsesWithThePlayersFields)
{
    const std::string text = ReadText(KOLVI_DEMO_DESCRIPTION_PATH);
    ASSERT_FALSE(text.empty());
    PlayerDataDescription description;
    ASSERT_EQ(ParsePlayerDataDescription(text, description, GetPlayerDataFields()), "");
    std::vector<std::string> managers;
    for (const PlayerDataObject& manager : description.globalManagers)
        managers.push_back(manager.className);
    EXPECT_EQ(managers, (std::vector<std::string>{"PlayerSettings", "InputManager", "BuildSettings", "GraphicsSettings",
                                                  "QualitySettings", "RuntimeInitializeOnLoadManager", "TimeManager",
                                                  "DelayedCallManager", "AssemblyManager"}));
    ASSERT_EQ(description.levelGameObjects.size(), 1u);
    EXPECT_EQ(description.levelGameObjects[0].componentClassNames, std::vector<std::string>{"Transform"});
}

TEST_F(DemoBundleTest, StartupManagersLoadWithTheDescribedValues)
{
    ASSERT_EQ(LoadGlobalSettingsManagers(kDemoData + "globalgamemanagers"), "");

    const PlayerSettings* player = GetPlayerSettingsPtr();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->productName, "Kolvi Hall");
    EXPECT_EQ(player->defaultScreenOrientation, 4);
    EXPECT_FALSE(player->GetAutorotationAllowed(0));
    EXPECT_FALSE(player->GetAutorotationAllowed(1));
    EXPECT_TRUE(player->GetAutorotationAllowed(2));
    EXPECT_TRUE(player->GetAutorotationAllowed(3));
    EXPECT_NE(dynamic_cast<InputManager*>(GetManagerAt(kInputManagerSlot)), nullptr);
    EXPECT_NE(GetGraphicsSettingsPtr(), nullptr);
    EXPECT_NE(GetRuntimeInitializeOnLoadManager(), nullptr);

    const BuildSettings* build = GetBuildSettingsPtr();
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->scenes, std::vector<std::string>{"Assets/Scenes/Hall.kolvi"});
    EXPECT_EQ(build->GetLevelNames(), std::vector<std::string>{"level0"});
    EXPECT_EQ(build->GetShellRenderingAPIs(4),
              (std::vector<int32_t>{kShellRenderingAPIOpenGLES3, kShellRenderingAPIOpenGLES2}));

    const QualitySettings* quality = GetQualitySettingsPtr();
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(quality->GetCurrentIndex(), QualitySettings::kGoodLevel);
    EXPECT_EQ(quality->GetCurrent().vSyncCount, 1);
    // The other levels keep their built-in values.
    EXPECT_EQ(quality->GetLevels()[0].vSyncCount, 0);

    // The rest waits for the graphics start.
    EXPECT_EQ(GetManagerAt(kTimeManagerSlot), nullptr);
}

TEST_F(DemoBundleTest, GraphicsStartAddsTheTimeManagersAndThePreloadedAssets)
{
    ASSERT_EQ(LoadGlobalSettingsManagers(kDemoData + "globalgamemanagers"), "");
    ASSERT_EQ(LoadGameManagerAssets(kDemoData + "globalgamemanagers", kDemoData + "globalgamemanagers.assets", ~0u),
              "");
    EXPECT_NE(dynamic_cast<TimeManager*>(GetManagerAt(kTimeManagerSlot)), nullptr);
    EXPECT_NE(dynamic_cast<DelayedCallManager*>(GetManagerAt(kDelayedCallManagerSlot)), nullptr);
    PersistentManager& persistent = *GetPersistentManager();
    EXPECT_NE(dynamic_cast<PreloadData*>(PPtrToObject(
                  persistent.GetInstanceIDFromPathAndFileID(kDemoData + "globalgamemanagers.assets", 1))),
              nullptr);

    // The first scene's root, with its transform.
    auto* hall = dynamic_cast<Kolvi::GameObject*>(
        PPtrToObject(persistent.GetInstanceIDFromPathAndFileID(kDemoData + "level0", 1)));
    ASSERT_NE(hall, nullptr);
    EXPECT_STREQ(hall->GetName(), "Hall");
    ASSERT_NE(hall->QueryComponent<Transform>(), nullptr);
    EXPECT_EQ(&hall->QueryComponent<Transform>()->GetGameObject(), hall);
}

TEST(DemoBundleDescription, PlayerFieldValuesOutsideTheirRangeNameTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"startup-managers\nset PlayerSettings defaultScreenOrientation 5\n",
         "line 2: 'defaultScreenOrientation' takes whole numbers from 0 to 4"},
        {"set PlayerSettings allowedAutorotateToPortrait 1\n",
         "line 1: 'allowedAutorotateToPortrait' takes true or false"},
        {"set QualitySettings vSyncCount 3\n", "line 1: 'vSyncCount' takes whole numbers from 0 to 2"},
        {"set QualitySettings m_CurrentQuality 6\n", "line 1: 'm_CurrentQuality' takes whole numbers from 0 to 5"},
        {"set TimeManager m_TimeScale 2\n", "line 1: no field of 'TimeManager' can be set"},
    };
    for (const auto& testCase : cases)
    {
        PlayerDataDescription description;
        EXPECT_EQ(ParsePlayerDataDescription(testCase.text, description, GetPlayerDataFields()), testCase.error);
    }
}
