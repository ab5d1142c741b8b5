/*
 * Writes player data folders from small descriptions, runs the settings start, the graphics start
 * or both on them, and checks what lands in the managers table. The settings start must stop at
 * its first bad slot and name it, while the graphics start tolerates empty or mismatched slots but
 * insists on the preload list of the asset file. The table and the persistent manager are
 * process-wide state. The base fixture builds them up and empties them around each test, so no
 * test relies on another's managers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/Managers/GameManagerLoading.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Testing/LogCapture.h"
#include "Testing/ManagerStandIns.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace StandIn;

// Decides which slots the graphics start can fill, because a slot whose class is not registered is
// passed over. SetUp hands this function to the object model environment before the managers'
// class identifiers are looked up.
void RegisterStartupClasses(ClassRegistry& registry)
{
    RegisterManagerStandIns(registry);
    RegisterSerializeManagerClasses(registry);
    RegisterLoadingClasses(registry);
}

// Spells out the whole expected text, carriage returns included, so the tests compare the exact
// message. For ("BuildSettings", 10) it begins "Failed to load BuildSettings (internal index
// #10)".
std::string FailedLoadMessage(const char* className, int slot)
{
    return std::string("Failed to load ") + className + " (internal index #" + std::to_string(slot) +
           ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.";
}

class GameManagerLoadingTest : public ManagerFilesTest
{
protected:
    GameManagerLoadingTest() : ManagerFilesTest(&RegisterStartupClasses) {}

    // Returns the folder with a trailing slash, so callers append a bare file name. A failed write
    // is recorded but does not end the test, since ASSERT macros cannot be used in a function that
    // returns a value.
    std::string Write(const PlayerDataDescription& description)
    {
        EXPECT_EQ(WritePlayerDataFolder(description, m_Root + "/Data"), "");
        return m_Root + "/Data/";
    }
};
} // namespace

TEST_F(GameManagerLoadingTest, GeneratedSettingsFillTheSixStartupSlots)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    description.GlobalManager("TagManager");
    const std::string data = Write(description);

    ASSERT_EQ(LoadGlobalSettingsManagers(data + kGlobalGameManagersFileName), "");
    // The casts turn an empty slot and an object of the wrong class into the same null, so each
    // line checks both at once.
    EXPECT_NE(dynamic_cast<PlayerSettings*>(GetManagerAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<InputManager*>(GetManagerAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<BuildSettings*>(GetManagerAt(10)), nullptr);
    EXPECT_NE(dynamic_cast<GraphicsSettings*>(GetManagerAt(6)), nullptr);
    EXPECT_NE(dynamic_cast<QualitySettings*>(GetManagerAt(11)), nullptr);
    EXPECT_NE(GetRuntimeInitializeOnLoadManager(), nullptr);
    EXPECT_TRUE(GetManagerAt(0)->IsPersistent());
    // The rest waits for the graphics start.
    EXPECT_EQ(GetTagManager(), nullptr);
}

TEST_F(GameManagerLoadingTest, WrongClassAtTheBuildSettingsIdentifierStopsTheStart)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    description.globalManagers.erase(description.globalManagers.begin() + 2);
    // Guards the erase above, which relies on BuildSettings being the third entry that
    // AddStartupManagers makes.
    ASSERT_EQ(description.globalManagers[1].className, "InputManager");
    // Slot 10 is read from local identifier 10 + 1 = 11, so an object is found there but has the
    // wrong class.
    description.globalManagers.push_back({"InputManager", 11, nullptr});
    const std::string data = Write(description);

    EXPECT_EQ(LoadGlobalSettingsManagers(data + kGlobalGameManagersFileName), FailedLoadMessage("BuildSettings", 10));
    EXPECT_EQ(GetManagerAt(kBuildSettingsSlot), nullptr);
    // InputManager precedes BuildSettings in the loading order, and a later failure does not take
    // it out of the table again.
    EXPECT_NE(GetManagerAt(kInputManagerSlot), nullptr);
    // Loading stopped at the failing slot.
    EXPECT_EQ(GetManagerAt(kGraphicsSettingsSlot), nullptr);
}

TEST_F(GameManagerLoadingTest, MissingSettingsFileNamesTheFirstSlot)
{
    // An absent file gives the same message as a damaged one, for the first slot in the loading
    // order.
    EXPECT_EQ(LoadGlobalSettingsManagers(m_Root + "/none/globalgamemanagers"), FailedLoadMessage("PlayerSettings", 0));
    EXPECT_EQ(GetManagerAt(kPlayerSettingsSlot), nullptr);
}

TEST_F(GameManagerLoadingTest, GraphicsStartLoadsTheRegisteredGlobalManagersAndTheAssetFile)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    description.GlobalManager("TagManager").configure = [](Object& object) {
        // The empty name in the middle is deliberate: "B" is third in the list but is expected at
        // 20001 below, so the gap must not use up a tag number.
        static_cast<TagManager&>(object).RegisterUserTags({"A", "", "B"});
    };
    const std::string data = Write(description);
    const std::string settings = data + kGlobalGameManagersFileName;
    ASSERT_EQ(LoadGlobalSettingsManagers(settings), "");
    Object* playerSettings = GetManagerAt(kPlayerSettingsSlot);

    ASSERT_EQ(LoadGameManagerAssets(settings, data + kGlobalGameManagerAssetsFileName, ~0u), "");
    ASSERT_NE(GetTagManager(), nullptr);
    EXPECT_EQ(GetTagManager()->StringToTag("B"), 20001);
    // Comparing pointers shows that a full mask keeps a manager that the settings start already
    // loaded instead of replacing it with a second copy.
    EXPECT_EQ(GetManagerAt(kPlayerSettingsSlot), playerSettings);
    // Slots left without a manager do not make the start fail, as the empty result above shows.
    EXPECT_EQ(GetManagerAt(kClusterInputManagerSlot), nullptr);
    EXPECT_EQ(GetManagerAt(kTimeManagerSlot), nullptr);
    // The preload list was read, and identifiers continue past the start-up range.
    const int32_t preloadID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(
        data + kGlobalGameManagerAssetsFileName, 1);
    EXPECT_NE(dynamic_cast<PreloadData*>(InstanceIDToObject(preloadID, kInstanceIDLookupLocked)), nullptr);
    EXPECT_GT(GetPersistentManager()->GetInstanceIDFromPathAndFileID(data + "level0", 1), 10000);
}

TEST_F(GameManagerLoadingTest, ThePreloadListOfTheAssetFileNamesItsOtherObjects)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    // Identifier 1 is left for the preload list. The other two are given out of numeric order, so
    // the comparison below shows that the list keeps the order of the description, 5 before 2.
    description.globalAssets = {{"EditorExtension", 5, nullptr}, {"EditorExtension", 2, nullptr}};
    const std::string data = Write(description);
    const std::string assets = data + kGlobalGameManagerAssetsFileName;
    ASSERT_EQ(LoadGameManagerAssets(data + kGlobalGameManagersFileName, assets, ~0u), "");

    PersistentManager& manager = *GetPersistentManager();
    auto* preload = dynamic_cast<PreloadData*>(PPtrToObject(manager.GetInstanceIDFromPathAndFileID(assets, 1)));
    ASSERT_NE(preload, nullptr);
    const int32_t second = manager.GetInstanceIDFromPathAndFileID(assets, 2);
    const int32_t fifth = manager.GetInstanceIDFromPathAndFileID(assets, 5);
    EXPECT_EQ(preload->GetAssetInstanceIDs(), (std::vector<int32_t>{fifth, second}));
    // The load has to bring in the listed objects themselves, not only the list that names them.
    EXPECT_NE(InstanceIDToObject(second, kInstanceIDLookupLocked), nullptr);
    EXPECT_NE(InstanceIDToObject(fifth, kInstanceIDLookupLocked), nullptr);
}

TEST_F(GameManagerLoadingTest, GraphicsStartLoadsOnlyTheSlotsOfTheMask)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    description.GlobalManager("TagManager");
    const std::string data = Write(description);
    // Bit n of the mask selects slot n. PlayerSettings is in the same file and its class is
    // registered, so only the missing bit explains its empty slot.
    ASSERT_EQ(LoadGameManagerAssets(data + kGlobalGameManagersFileName, data + kGlobalGameManagerAssetsFileName,
                                    1u << kTagManagerSlot),
              "");
    EXPECT_NE(GetTagManager(), nullptr);
    EXPECT_EQ(GetManagerAt(kPlayerSettingsSlot), nullptr);
}

// Unlike at the settings start, a wrong class here is no failure: the result is empty, the slot
// stays null and one message is logged.
TEST_F(GameManagerLoadingTest, AManagerOfAnotherClassIsNotEnteredAtGraphicsStart)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    description.globalManagers.push_back({"InputManager", kTagManagerSlot + 1, nullptr});
    const std::string data = Write(description);
    LogCapture capture;
    ASSERT_EQ(LoadGameManagerAssets(data + kGlobalGameManagersFileName, data + kGlobalGameManagerAssetsFileName, ~0u),
              "");
    EXPECT_EQ(GetTagManager(), nullptr);
    EXPECT_EQ(capture.CountMessage("The object at internal index #2 is not a TagManager; the slot stays empty."), 1u);
}

TEST_F(GameManagerLoadingTest, AssetFileWithoutPreloadDataFails)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    const std::string data = Write(description);
    // The first call names an existing file whose object 1 is no preload list, the second a file
    // that does not exist. Both must end in the same message.
    EXPECT_EQ(LoadGameManagerAssets(data + kGlobalGameManagersFileName, data + kFirstLevelFileName, ~0u),
              "PreloadData is missing. It should always be there.");
    EXPECT_EQ(LoadGameManagerAssets(data + kGlobalGameManagersFileName, m_Root + "/none.assets", ~0u),
              "PreloadData is missing. It should always be there.");
}
