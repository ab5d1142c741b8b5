// The winner's labels at 60 frames a second: the reveal shows all three within 0.02 s and a frame,
// the first at once; hiding deactivates them; a missing child is one line and is left out.
#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/AnimalWheel/StaggeredRevealView.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace AnimalWheel
{
namespace
{
class StaggeredRevealViewTest : public GameCore::EffectTest
{
protected:
    sr::Ref<Scene::StaggeredReveal> MakeReveal(std::vector<const char*> children)
    {
        KolviEngine::GameObject* object = NewObject("reveal");
        for (const char* name : children)
            NewObject(name, object)->SetActive(false);
        return Add<Scene::StaggeredReveal>(object);
    }
    static int32_t ActiveCount(const Scene::StaggeredReveal& reveal)
    {
        int32_t active = 0;
        for (int32_t i = 0; i < reveal.Items()->Count(); ++i)
            active += (*reveal.Items())[i]->get_activeSelf() ? 1 : 0;
        return active;
    }

    GamePlatform::LogRecorder log;
};

TEST_F(StaggeredRevealViewTest, TheRevealShowsTheThreeItemsWithinTwoHundredthsAndAFrame)
{
    const sr::Ref<Scene::StaggeredReveal> reveal = MakeReveal({"Item0", "Item1", "Item2"});
    ASSERT_EQ(reveal->Items()->Count(), 3);
    EXPECT_EQ(Scene::StaggeredReveal::Instance(), reveal.Get());
    reveal->Reveal();
    EXPECT_EQ(ActiveCount(*reveal), 1) << "the first at once";
    EXPECT_TRUE((*reveal->Items())[0]->get_activeSelf());
    // 0.02 s is two steps; one more frame for the step that lands on a frame's end.
    RunFrames(int(0.02 * 60) + 2);
    EXPECT_EQ(ActiveCount(*reveal), 3);

    reveal->HideChildren();
    EXPECT_EQ(ActiveCount(*reveal), 0);
}

TEST_F(StaggeredRevealViewTest, AMissingChildIsOneLineAndTheOthersStillShow)
{
    const sr::Ref<Scene::StaggeredReveal> reveal = MakeReveal({"Item0", "Item2"});
    EXPECT_EQ(log.CountContaining("The reveal has no child Item1"), 1u);
    ASSERT_EQ(reveal->Items()->Count(), 2);
    reveal->Play();
    RunFrames(3);
    EXPECT_EQ(ActiveCount(*reveal), 2);
}
} // namespace
} // namespace AnimalWheel
