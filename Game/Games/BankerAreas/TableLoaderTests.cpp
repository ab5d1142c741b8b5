// The banker table's loader in the running engine: waking spawns the camera and views and sets the
// table's quality level; starting spawns the card table and enters the controller. A missing
// prefab is one error line.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/TableLoader.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
class TableLoaderTest : public Testing::BankerSceneTest
{
};

TEST_F(TableLoaderTest, WakingSetsTheTableUpAndStartingEntersTheController)
{
    static std::vector<int32_t> selected;
    selected.clear();
    sr::RegisterInternalCall("KolviEngine.QualitySettings::get_names", +[] {
        const sr::Ref<sr::Array<sr::Ref<sr::String>>> names = sr::Array<sr::Ref<sr::String>>::New(2);
        (*names)[0] = sr::String::FromUtf8(TableStart::kHallLevel);
        (*names)[1] = sr::String::FromUtf8(TableStart::kTableLevel);
        return sr::Autorelease(names);
    });
    sr::RegisterInternalCall("KolviEngine.QualitySettings::SetQualityLevel", +[](int32_t level, bool) { selected.push_back(level); });
    sr::RegisterInternalCall("KolviEngine.QualitySettings::set_antiAliasing", +[](int32_t) {});
    GameTables::Testing::SeatInRoomWithoutLink(kOwnUserId, uint8_t(kOwnChair));
    seated = true;
    KolviEngine::GameObject* object = NewObject("Loader");
    object->SetActive(false);
    const sr::Ref<TableLoader> loader = Add<TableLoader>(object);

    loader->LoadTable();
    EXPECT_EQ(ErrorCount((std::string(ClipLoader::kMissingPrefab) + "BankerTableCamera").c_str()), 1u);
    EXPECT_EQ(ErrorCount((std::string(ClipLoader::kMissingPrefab) + "BankerTableViews").c_str()), 1u);
    EXPECT_EQ(selected, std::vector<int32_t>{1}) << "the table's level";
    EXPECT_FALSE(GameController::get_Instance()->IsAttached());

    loader->LoadTableAndJoin();
    EXPECT_EQ(ErrorCount((std::string(ClipLoader::kMissingPrefab) + "BankerTableCards").c_str()), 1u);
    EXPECT_TRUE(GameController::get_Instance()->IsAttached());
}
} // namespace
} // namespace BankerAreas
