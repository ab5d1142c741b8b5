// The timed activator in the engine at 60 frames a second: targets shown at their times, then the
// behaviour off; `Begin` starts it again.
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"
#include "Game/Games/AnimalWheel/TimedActivator.h"

namespace AnimalWheel
{
namespace
{
// Calls Update by hand on a component of a real scene object, so activation and the enabled flag
// are the engine's own while the frame time is the fixed one.
class TimedActivatorTest : public GameCore::SceneTest
{
protected:
    TimedActivatorTest()
    {
        Testing::InstallFrameCalls(Testing::kFrameSeconds);
        const sr::Ref<KolviEngine::GameObject> object = NewObject("activator");
        activator = sr::Cast<TimedActivator>(object->AddComponent(sr::TypeOf<TimedActivator>()));
        // Time 0 is due on the first Update, and the two equal times must come due in the same
        // one.
        for (const float time : {0.0f, 1.0f, 1.0f})
        {
            const sr::Ref<KolviEngine::GameObject> target = NewChild(object.Get(), "target");
            target->SetActive(false);
            activator->targets->Add(target);
            activator->times->Add(time);
        }
    }
    std::vector<bool> Active() const
    {
        std::vector<bool> active;
        for (int32_t i = 0; i < activator->targets->Count(); ++i)
            active.push_back((*activator->targets)[i]->get_activeSelf());
        return active;
    }
    // Frames while the activator is enabled; the count run.
    int Frames(int count)
    {
        int ran = 0;
        // Stops early once the activator turns itself off, so the result tells how many frames it
        // needed: Frames(5) gives 1 if the next frame was the last.
        for (; ran < count && activator->get_enabled(); ++ran)
            activator->Update();
        return ran;
    }

    sr::Ref<TimedActivator> activator;
};

TEST_F(TimedActivatorTest, TheFirstShowsOnTheFirstFrameTheOtherTwoTogetherAfterASecondThenItTurnsOff)
{
    activator->Begin();
    EXPECT_FALSE(activator->AllShown());
    Frames(1);
    EXPECT_EQ(Active(), (std::vector<bool>{true, false, false}));
    Frames(58);
    EXPECT_EQ(Active(), (std::vector<bool>{true, false, false})) << "59 frames are short of a second";
    EXPECT_TRUE(activator->get_enabled());
    // A second of 1/60 s frames adds up to 1 within float error: frame 60 or 61.
    EXPECT_LE(Frames(5), 2);
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(activator->AllShown());
    EXPECT_FALSE(activator->get_enabled());
}

TEST_F(TimedActivatorTest, BeginStartsTheTimesAgainAndAnEmptyListIsAllShown)
{
    activator->Begin();
    Frames(100);
    // Begin resets only the clock and the flags, so the targets are hidden by hand to make the
    // second run visible.
    for (int32_t i = 0; i < activator->targets->Count(); ++i)
        (*activator->targets)[i]->SetActive(false);
    // The first run ended with the behaviour off and Begin does not turn it on; without this,
    // Frames would run nothing.
    activator->set_enabled(true);
    activator->Begin();
    EXPECT_EQ(activator->elapsed, 0.0f);
    Frames(1);
    EXPECT_EQ(Active(), (std::vector<bool>{true, false, false}));

    // Three targets remain, but the flags follow the times, so nothing is pending and the next
    // Update only turns the behaviour off.
    activator->times->Clear();
    activator->Begin();
    EXPECT_TRUE(activator->AllShown());
    Frames(1);
    EXPECT_FALSE(activator->get_enabled());
}
} // namespace
} // namespace AnimalWheel
