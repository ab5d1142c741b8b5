// The third table's stage in the engine: the wait for the table scene's background, its prefab
// and music by the scene index, the first background when none comes or the index has none, the
// backdrop scaled to the screen, and the tide's scene change.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Games/FishingThird/TideDirector.h"

namespace FishingThird
{
namespace
{
// 2048 by 1536 is a 4:3 screen, so the expected x scale in the backdrop test is 1.03 * 2048 / 1536
// = 1.3733.
int32_t WideWidth() { return 2048; }
int32_t WideHeight() { return 1536; }

class ThirdFishStageTest : public Testing::ThirdFishSceneTest
{
protected:
    ThirdFishStageTest()
    {
        // Prefab numbers run one ahead of scene indexes: prefabs 1 to 3 serve indexes 0 to 2, and
        // an index of 3 or more finds none.
        for (int32_t number = 1; number <= 3; ++number)
        {
            KolviEngine::GameObject* prefab = NewObject((FishStage::kBackgroundPrefix + std::to_string(number)).c_str());
            prefab->SetActive(false);
            bundle.AddPrefab(prefab);
        }
    }
    // A stage of its own with the backdrop child and the background parent; it starts polling.
    sr::Ref<FishStage> NewStage()
    {
        // The object stays inactive until its children and backgroundParent are in place, so the
        // stage doesn't start on a half-built hierarchy. The backdrop child bears the bare prefix,
        // without a number.
        KolviEngine::GameObject* object = NewObject("own stage");
        object->SetActive(false);
        backdrop = NewObject(FishStage::kBackgroundPrefix, object)->get_transform();
        parent = NewObject("backgrounds", object)->get_transform();
        const sr::Ref<FishStage> made = object->AddComponent<FishStage>();
        made->backgroundParent = parent;
        object->SetActive(true);
        return made;
    }
    // Gives an empty string unless exactly one background hangs under the parent, so a name check
    // also fails when an old background is left beside the new one.
    std::string BackgroundName() const
    {
        return parent->get_childCount() == 1 ? GameCore::Utf8(parent->GetChild(0)->get_name().Get()) : std::string();
    }
    sr::Ref<KolviEngine::Transform> backdrop;
    sr::Ref<KolviEngine::Transform> parent;
};

TEST_F(ThirdFishStageTest, AnIndexArrivingAfterThirtyPollsStartsItsBackgroundOnTheNextPoll)
{
    const sr::Ref<FishStage> own = NewStage();
    // A poll takes six frames; 181 frames complete 30 polls, and the next six bring the 31st.
    RunFrames(6 * 30 + 1);
    EXPECT_EQ(own->tickCount, 30);
    EXPECT_EQ(parent->get_childCount(), 0);
    // The index is static, so setting it here reaches the stage that is already waiting.
    FishStage::CurrentScene = 2;
    RunFrames(6);
    EXPECT_EQ(own->tickCount, 31);
    EXPECT_EQ(BackgroundName(), "2") << "named after its index";
    EXPECT_EQ(GameCore::Utf8(own->currentBackground->get_name().Get()), "2");
    EXPECT_EQ(own->musicScene, 2);
    // Sixty frames would hold ten more polls, so an unchanged count shows that polling has
    // stopped.
    RunFrames(60);
    EXPECT_EQ(own->tickCount, 31) << "the poll ended";
    EXPECT_EQ(parent->get_childCount(), 1);
}

TEST_F(ThirdFishStageTest, NoIndexGivesTheFirstBackgroundAfterFiftyOnePolls)
{
    const sr::Ref<FishStage> own = NewStage();
    RunFrames(6 * 50 + 1);
    EXPECT_EQ(parent->get_childCount(), 0) << "50 polls wait";
    // Recording starts after the 50 quiet polls, so the error counted below comes from the 51st.
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    RunFrames(6);
    EXPECT_EQ(FishStage::CurrentScene, 0);
    EXPECT_EQ(BackgroundName(), "0");
    EXPECT_EQ(own->musicScene, 0);
    EXPECT_GE(errors.Lines().size(), 1u);
}

TEST_F(ThirdFishStageTest, IndexNLoadsPrefabNPlusOneAndAnIndexWithoutOneShowsTheFirstWithOneLine)
{
    const sr::Ref<FishStage> own = NewStage();
    // Called directly, with no frames run, so the poll plays no part: index 1 takes prefab 2.
    const sr::Ref<KolviEngine::Transform> second = own->LoadBackground(1);
    ASSERT_TRUE(second.Get());
    EXPECT_EQ(parent->GetChild(0).Get(), second.Get());
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    // Set to the missing index first, so the later 0 proves that the fallback rewrote the shared
    // index.
    FishStage::CurrentScene = 9;
    const sr::Ref<KolviEngine::Transform> fallback = own->LoadBackground(9);
    ASSERT_TRUE(fallback.Get());
    EXPECT_EQ(GameCore::Utf8(fallback->get_name().Get()), "0");
    EXPECT_EQ(FishStage::CurrentScene, 0);
    size_t lines = 0;
    for (const auto& line : errors.Lines())
        lines += line.text.find("No background for scene 9") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(ThirdFishStageTest, TheBackdropIsScaledToTheScreensAspect)
{
    // These registrations replace the fixture's screen size and must be in place before the stage
    // runs its first poll.
    sr::RegisterInternalCall("KolviEngine.Screen::get_width", &WideWidth);
    sr::RegisterInternalCall("KolviEngine.Screen::get_height", &WideHeight);
    const sr::Ref<FishStage> own = NewStage();
    FishStage::CurrentScene = 1;
    RunFrames(7);
    const KolviEngine::Vector3 scale = backdrop->get_localScale();
    EXPECT_NEAR(scale.x, 1.3733f, 1e-4f);
    EXPECT_FLOAT_EQ(scale.y, 1.03f);
    EXPECT_FLOAT_EQ(scale.z, 1.1f);
    // Puts the fixture's screen size back for later tests. The checks above are EXPECTs, which
    // carry on after a failure, so this is still reached.
    sr::RegisterInternalCall("KolviEngine.Screen::get_width", &Testing::ThirdTableScreenWidth);
    sr::RegisterInternalCall("KolviEngine.Screen::get_height", &Testing::ThirdTableScreenHeight);
}
} // namespace
} // namespace FishingThird

namespace FishingThird
{
namespace
{
TEST_F(ThirdFishStageTest, ATideRushesTheFishBringsItsBackgroundInClearsTheFishAndAFormationWithoutItsPrefabIsNotBuilt)
{
    const sr::Ref<FishStage> own = NewStage();
    FishStage::CurrentScene = 0;
    RunFrames(7);
    ASSERT_EQ(BackgroundName(), "0");
    // Keeps a reference to the old background so that its destruction can be checked after the
    // change.
    const sr::Ref<KolviEngine::Transform> first = own->currentBackground;
    AddFishPrefab(3);
    const sr::Ref<Fish> fish = Fish::Create(1, 3, 0, nullptr, {0, 0, 0});
    fish->SwimPath({-5, 0, 0}, {0, 3, 0}, {5, 0, 0});
    FishManager::Instance().AddFish(fish.Get());

    const std::unique_ptr<FishGroup245> tide = std::make_unique<FishGroup245>();
    *tide = {};
    // The two values are independent: scene index 2 has its prefab, number 3, while formation 2
    // looks for tide2, which was not added.
    tide->Formation = 2;
    tide->SceneIndex = 2;
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    TideDirector::Instance().OnTide(*tide);
    EXPECT_EQ(TideDirector::Instance().Record().Formation, 2);
    // The index changes within OnTide itself, before another frame runs; the fish and background
    // are checked after two frames.
    EXPECT_EQ(FishStage::CurrentScene, 2);
    // Without a blink on the test's background the change finishes at once.
    RunFrames(2);
    EXPECT_FALSE(FishManager::Instance().HasFish()) << "the old fish are cleared";
    EXPECT_EQ(own->musicScene, 2);
    EXPECT_EQ(GameCore::Utf8(own->currentBackground->get_name().Get()), "2");
    // The reference itself is still held, so the test asks the engine whether the object behind it
    // is alive.
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(first.Get())) << "the old background is gone";
    EXPECT_FALSE(TideDirector::Instance().Formation()) << "the table has no tide2";
    EXPECT_EQ(errors.CountContaining("tide2"), 1u);
    // A tide can end without a formation having been built; there is still none afterwards.
    TideDirector::Instance().OnTideEnd();
    EXPECT_FALSE(TideDirector::Instance().Formation());
}
} // namespace
} // namespace FishingThird
