// The third table's touch in the engine at 60 frames a second: held shots strictly more than the
// fire interval apart, the tip and no shot without fish, and F1 looked at only in frames where
// the touch went on to fire.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Games/FishingThird/FishFireInput.h"
#include "Game/Hall/Services/HallServices.h"
#include "ScriptAPI/Core/Services.h"

namespace FishingThird
{
namespace
{
// The fake input calls are lambdas without captures, turned into plain function pointers, so they
// can hold no test state and read these globals instead.
bool g_ThirdHeld = false;
bool g_ThirdF1Up = false;

class ThirdFishFireInputTest : public Testing::ThirdFishSceneTest
{
protected:
    ThirdFishFireInputTest()
    {
        // Globals outlive a test, so both ends of the fixture clear them.
        g_ThirdHeld = g_ThirdF1Up = false;
        sr::RegisterInternalCall("KolviEngine.Input::GetMouseButton", +[](int32_t button) { return button == 0 && g_ThirdHeld; });
        sr::RegisterInternalCall("KolviEngine.Input::GetKeyUpInt", +[](int32_t key) { return key == FishFireInput::kF1 && g_ThirdF1Up; });
        sr::RegisterInternalCall("KolviEngine.Time::get_timeSinceLevelLoad", +[] { return GameCore::g_EffectGameTime.load(); });
        input = FishFireInput::Instance();
        // Update fires through this static pointer; the destructor clears it so that it does not
        // outlast the view.
        FishTableView::Instance = view.Get();
    }
    ~ThirdFishFireInputTest() override
    {
        g_ThirdHeld = g_ThirdF1Up = false;
        FishTableView::Instance = nullptr;
    }
    sr::Ref<Fish> SwimmingFish()
    {
        AddFishPrefab(3);
        const sr::Ref<Fish> fish = Fish::Create(1, 3, 0, nullptr, {0, 0, 0});
        fish->SwimPath({-5, 0, 0}, {0, 3, 0}, {5, 0, 0});
        FishManager::Instance().AddFish(fish.Get());
        return fish;
    }
    sr::Ref<FishFireInput> input;
    const sr::Ref<FishTableView> view = AddIdle<FishTableView>("table view");
};

TEST_F(ThirdFishFireInputTest, AHeldTouchFiresStrictlyMoreThanTheIntervalApart)
{
    SwimmingFish();
    ASSERT_EQ(FishFireInput::Instance().Get(), input.Get()) << "one fire input";
    g_ThirdHeld = true;
    std::vector<float> shots;
    float last = input->lastFireTime;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        RunFrames(1);
        // Update stores the time of each shot in lastFireTime, so a change of that value marks a
        // shot.
        if (input->lastFireTime != last)
            shots.push_back(last = input->lastFireTime);
    }
    ASSERT_GE(shots.size(), 2u);
    EXPECT_GT(shots[0], 0.3f);
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_GT(shots[i] - shots[i - 1], 0.3f) << i;
    // 0.3 s is exactly 18 frames, and the comparison is strict, so a shot comes every 19th frame:
    // 19/60, 38/60 and 57/60 s. The fourth would need frame 76.
    EXPECT_EQ(shots.size(), 3u) << "a second of frames: after 0.317, 0.633 and 0.95 s";
}

TEST_F(ThirdFishFireInputTest, WithoutFishATouchTipsAndFiresNothingAndLooksAtNoF1)
{
    const int32_t before = GameHall::TipPanel::ShownCount();
    g_ThirdHeld = true;
    RunFrames(30);
    EXPECT_GE(GameHall::TipPanel::ShownCount() - before, 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, FishFireInput::kNoFishTip);
    // Update returns at the fish check, before the fire timer is read or written.
    EXPECT_EQ(input->lastFireTime, 0) << "no shot";
}

TEST_F(ThirdFishFireInputTest, UnderAutomaticFireAHeldFrameSkipsF1AndOtherwiseF1RushesEveryFish)
{
    const sr::Ref<Fish> fish = SwimmingFish();
    FishGameData::get_Instance().AutoFire = true;
    g_ThirdHeld = true;
    // Both inputs are on at once, so the unchanged time scale shows that the lock-on branch
    // returned before F1 was read.
    g_ThirdF1Up = true;
    RunFrames(1);
    EXPECT_EQ(fish->pathTween->TimeScale(), 1) << "held under automatic fire: F1 not looked at";
    g_ThirdHeld = false;
    // The fakes are checked first, so a failure after them lies in Update and not in the faked
    // input.
    ASSERT_TRUE(KolviEngine::Input::GetKeyUp(KolviEngine::KeyCode(FishFireInput::kF1)));
    ASSERT_FALSE(KolviEngine::Input::GetMouseButton(0));
    RunFrames(1);
    EXPECT_EQ(fish->pathTween->TimeScale(), 20) << "F1 released with no touch held";
}
} // namespace
} // namespace FishingThird
