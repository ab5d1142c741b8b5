// The table background in the engine at 60 frames a second: the scene it builds from the scene
// index (scene 0 after 50 waits without one, or for an index without a background), the frame's
// scale by the screen, and a tide's switch through the new scene's wipe.
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"

#include "Game/Core/Common/BlinkEffect.h"

namespace Fishing
{
namespace
{
int32_t WideScreenWidth() { return 2048; }
int32_t WideScreenHeight() { return 1536; }

class FishBackgroundTest : public Testing::FishSceneTest<FirstVariant>
{
protected:
    using Background = FishBackgroundOf<FirstVariant>;

    // The names of the background's scene instances.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        const sr::Ref<KolviEngine::Transform> parent = background->backgroundParent;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
        {
            const std::string name = GameCore::Utf8(parent->GetChild(i)->get_name().Get());
            if (name != Background::kScenePrefix)
                names.push_back(name);
        }
        return names;
    }
};

TEST_F(FishBackgroundTest, WithoutASceneTheFiftyFirstWaitShowsSceneZero)
{
    AddScenes(3);
    RunFrames(296);
    EXPECT_TRUE(Shown().empty()) << "fifty waits, 5 s";
    RunFrames(12);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0"});
    EXPECT_EQ(Background::SceneIndex, 0);
    EXPECT_EQ(log.CountContaining("No table scene came"), 1u);
    EXPECT_EQ(background->currentBackground->get_parent().Get(), background->backgroundParent.Get());
}

TEST_F(FishBackgroundTest, TheFirstWaitAfterTheSceneShowsItsBackgroundAndAnUnknownOneShowsSceneZero)
{
    sr::RegisterInternalCall("KolviEngine.Screen::get_width", &WideScreenWidth);
    sr::RegisterInternalCall("KolviEngine.Screen::get_height", &WideScreenHeight);
    AddScenes(3);
    KolviEngine::GameObject* frame = NewObject(Background::kScenePrefix, background->get_gameObject().Get());
    RunFrames(3);
    Background::SceneIndex = 2;
    RunFrames(7);
    EXPECT_EQ(Shown(), std::vector<std::string>{"2"});
    GameCore::ExpectNearVector(frame->get_transform()->get_localScale(), {1.3733f, 1.03f, 1.1f});

    KolviEngine::Object::DestroyImmediate(background->currentBackground->get_gameObject().Get());
    background->waitTries = 0;
    Background::SceneIndex = 9;
    background->WaitForScene();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0"}) << "scene 9 of three";
    EXPECT_EQ(Background::SceneIndex, 0);
    EXPECT_EQ(log.CountContaining("Table scene 9 has no background"), 1u);
}

// The waits run from the background's start, which the table's loading sets: a scene that comes
// between two of them shows on the next frame, not on the next wait.
TEST_F(FishBackgroundTest, ASceneThatComesBetweenTwoWaitsShowsOnTheNextFrame)
{
    AddScenes(3);
    RunFrames(2);
    Background::SceneIndex = 1;
    EXPECT_TRUE(Shown().empty());
    RunFrames(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"1"});
    RunFrames(12);
    EXPECT_EQ(Shown(), std::vector<std::string>{"1"}) << "built once";
}

TEST_F(FishBackgroundTest, ASwitchWipesInTheNewSceneThenClearsTheFishAndCallsBackOnce)
{
    AddScenes(3);
    AddFishPrefab(4);
    Background::SceneIndex = 0;
    RunFrames(8);
    ASSERT_EQ(Shown(), std::vector<std::string>{"0"});
    const sr::Ref<KolviEngine::Transform> old = background->currentBackground;
    const sr::Ref<Fish> fish = Fish::SpawnAt(1, 4, 0, nullptr, {0, 0, 0});
    Manager::Instance().Add(fish.Get());

    int32_t done = 0;
    background->ChangeScene(2, GameCore::SimpleCallback::FromLambda([&] { ++done; }));
    EXPECT_EQ(Background::SceneIndex, 2);
    ASSERT_TRUE(background->nextBackground);
    EXPECT_EQ(GameCore::Utf8(background->nextBackground->get_name().Get()), "scene3");
    EXPECT_EQ(old->get_localPosition(), KolviEngine::Vector3(0, -0.1f, 0));
    const sr::Ref<KolviEngine::Transform> wipe = background->nextBackground->Find(NameText(Background::kWipeChild));
    EXPECT_TRUE(wipe->get_gameObject()->get_activeSelf());
    RunFrames(60);
    EXPECT_EQ(done, 0) << "the wipe runs";
    EXPECT_EQ(Manager::Instance().Fishes().size(), 1u);

    RunFrames(4 * 60);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Manager::Instance().Fishes().empty()) << "the old scene's fish";
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(old.Get()));
    EXPECT_EQ(GameCore::Utf8(background->currentBackground->get_name().Get()), "scene3");
    EXPECT_EQ(background->currentBackground->get_localPosition(), KolviEngine::Vector3(0, -0.1f, 0));
    EXPECT_FALSE(wipe->get_gameObject()->get_activeSelf());
}
} // namespace
} // namespace Fishing
