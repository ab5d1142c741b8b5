// The table's timeline of timed actions, the chip group's landing and the popup's fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Games/Roulette/TableTimeline.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"
#include "UI/Graphics/Image.h"

namespace Roulette
{
namespace
{
// An action that writes down what it was asked, with the time.
class NotedAction final : public TimedAction
{
    KV_CLASS(NotedAction, TimedAction)
public:
    bool HasBegun() const override { return begun; }
    void Begin() override
    {
        begun = true;
        notes->push_back(name + " begin");
    }
    float StartTime() const override { return start; }
    float EndTime() const override { return end; }
    void Finish() override { notes->push_back(name + " finish"); }
    // The time is noted in whole tenths, so 1.5 becomes "update 15" and the notes can be compared
    // as exact text.
    void UpdateAt(float time) override { notes->push_back(name + " update " + std::to_string(int(time * 10))); }

    std::string name;
    float start = 0;
    float end = 0;
    bool begun = false;
    std::vector<std::string>* notes = nullptr;
};
KV_REFLECT(NotedAction, "Kolvi.Game.Roulette.Tests", "NotedAction", GameCore::kGameAssembly) {}

class ActionQueueTest : public GameCore::EffectTest
{
protected:
    sr::Ref<NotedAction> Action(const char* name, float start, float end)
    {
        const sr::Ref<NotedAction> action = sr::New<NotedAction>();
        action->name = name;
        action->start = start;
        action->end = end;
        // The action only borrows the fixture's list, so it must not be run once the fixture is
        // gone.
        action->notes = &notes;
        queue->Add(action.Get());
        return action;
    }
    sr::Ref<ActionQueue> queue = sr::New<ActionQueue>();
    std::vector<std::string> notes;
};

TEST_F(ActionQueueTest, AnActionRunsFromItsStartToItsEndAndTheNextIsTakenInTheSameCall)
{
    Action("a", 0, 2);
    Action("b", 2, 3);
    queue->Advance(1.5f);
    EXPECT_EQ(notes, (std::vector<std::string>{"a begin"}));
    ASSERT_EQ(queue->Count(), 2);
    // The copy is a separate list but refers to the same action objects, so comparing pointers
    // works.
    EXPECT_EQ(queue->Current(), queue->Copy()[0].Get());
    // Time 2 is both the end of a and the start of b. Both bounds are inclusive, so one call
    // finishes the first and begins the second.
    queue->Advance(2);
    EXPECT_EQ(notes, (std::vector<std::string>{"a begin", "a finish", "b begin"}));
    ASSERT_EQ(queue->Count(), 1);
    EXPECT_EQ(queue->now, 2.0f);
}

TEST_F(ActionQueueTest, AnActionNotYetDueIsNotCurrentAndUpdateReachesOnlyTheRunningOne)
{
    Action("a", 1, 2);
    Action("b", 1, 4);
    // Before the start of a nothing begins, and Current stays null although two actions are
    // queued.
    queue->Update(0.5f);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(queue->Current(), nullptr);
    queue->Update(1.5f);
    EXPECT_EQ(notes, (std::vector<std::string>{"a begin", "a update 15"}));
    // Both end within one step: each finishes in order, the last keeps running.
    notes.clear();
    // a ended at 2 and leaves without a last update. b was due since 1 but had to wait its turn;
    // it begins now and, being the front after Advance, gets the update.
    queue->Update(3);
    EXPECT_EQ(notes, (std::vector<std::string>{"a finish", "b begin", "b update 30"}));
}

TEST_F(ActionQueueTest, FinishingAllBeginsWhatHadNotBegunAndEmptiesTheQueue)
{
    Action("a", 0, 5);
    Action("b", 6, 7);
    // Leaves a begun and b untouched, so FinishAll has one action of each sort: a must not begin
    // twice, and b must begin before it finishes.
    queue->Advance(1);
    const sr::Vector<sr::Ref<TimedAction>> copy = queue->Copy();
    queue->FinishAll();
    EXPECT_EQ(notes, (std::vector<std::string>{"a begin", "a finish", "b begin", "b finish"}));
    EXPECT_EQ(queue->Count(), 0);
    EXPECT_EQ(copy.size(), 2u) << "a copy is its own list";
    // Updating an empty queue, even past both end times, must simply do nothing.
    queue->Update(10);
    EXPECT_EQ(queue->Current(), nullptr);
}

TEST_F(ActionQueueTest, ALongQueueKeepsItsOrderAsItsFrontIsGivenBack)
{
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("a" + std::to_string(i));
    // Action i runs from i to i + 1, so each whole second finishes one action and begins the next.
    for (int i = 0; i < 100; ++i)
        Action(names[size_t(i)].c_str(), float(i), float(i + 1));
    // After 70 steps 70 actions are gone. The front was erased once, at head 50, which left 50
    // slots with head back at 0; 20 more pops give the count of 30 checked below.
    for (int i = 1; i <= 70; ++i)
        queue->Advance(float(i));
    ASSERT_EQ(queue->Count(), 30);
    EXPECT_EQ(static_cast<NotedAction*>(queue->Copy().front().Get())->name, "a70");
    EXPECT_EQ(static_cast<NotedAction*>(queue->Current())->name, "a70");
    // One jump finishes the last 30 in a single call. On the way head reaches 32 of 50 slots,
    // which erases again, and the final pop clears the list, so both ways of giving back the front
    // are passed.
    queue->Advance(100);
    EXPECT_EQ(queue->Count(), 0);
    std::vector<std::string> expected;
    for (const std::string& name : names)
    {
        expected.push_back(name + " begin");
        expected.push_back(name + " finish");
    }
    EXPECT_EQ(notes, expected);
}

class ChipGroupTest : public Testing::ChipPoolTest
{
protected:
    sr::Ref<Chip> Flying(KolviEngine::Vector3 start, KolviEngine::Vector3 target)
    {
        const sr::Ref<Chip> chip = chipPool->Spawn(1, false);
        chip->start = start;
        chip->target = target;
        group->Add(chip.Get());
        return chip;
    }
    sr::Ref<ChipGroup> group = sr::New<ChipGroup>();
};

TEST_F(ChipGroupTest, TheChipsMoveBetweenTheirEndsAndLandWithOneSound)
{
    // The recorder has to exist before the chips land, because the sound is counted by its log
    // line.
    GamePlatform::LogRecorder log;
    const sr::Ref<Chip> a = Flying({0, 0, 0}, {2, 0, 0});
    const sr::Ref<Chip> b = Flying({0, 1, 0}, {0, 1, 4});
    // A quarter of the way: a goes 2 * 0.25 = 0.5 along x, and b goes 4 * 0.25 = 1 along z.
    group->LerpAll(0.25f);
    EXPECT_NEAR(a->get_transform()->get_position().x, 0.5f, 1e-5);
    EXPECT_NEAR(b->get_transform()->get_position().z, 1.0f, 1e-5);
    group->LerpAll(3);
    EXPECT_NEAR(a->get_transform()->get_position().x, 2.0f, 1e-5) << "clamped to the target";
    // Back to the start, so that the target position checked below can only come from the snap.
    group->LerpAll(0);
    group->SnapToTargets();
    group->SnapToTargets();
    EXPECT_NEAR(b->get_transform()->get_position().z, 4.0f, 1e-5);
    EXPECT_TRUE(group->landed);
    // The bundle here has no clips: each landing sound asked for is one missing clip.
    EXPECT_EQ(log.CountContaining("no clip rl_"), 1u);
    EXPECT_TRUE(group->Remove(a.Get()));
    EXPECT_FALSE(group->Remove(a.Get()));
    EXPECT_EQ(group->Count(), 1);
    // Counted after a has left the group: Remove does not despawn it, so DespawnAll may lower the
    // number by b alone.
    const size_t spawned = SpawnedChips();
    group->DespawnAll();
    EXPECT_EQ(SpawnedChips(), spawned - 1) << "only the chip still in the group goes back";
}

class PopupFaderTest : public GameCore::EffectTest
{
protected:
    PopupFaderTest()
    {
        KolviEngine::GameObject* canvas = NewRectObject("Canvas");
        image = NewGraphic<KolviEngine::UI::Image>("Popup", canvas);
        // Added to the image's own object, because the fader looks for its graphic among the
        // components beside it.
        fader = image->get_gameObject()->AddComponent<PopupFader>();
    }
    float Alpha() { return image->get_color().a; }
    sr::Ref<KolviEngine::UI::Image> image;
    sr::Ref<PopupFader> fader;
};

TEST_F(PopupFaderTest, APopupIsOpaqueAQuarterSecondInAndGoneAfterHalfASecond)
{
    // A start time other than 0 shows that the fade is measured from Show and not from the clock's
    // zero.
    GameCore::g_EffectGameTime = 1;
    fader->Show(0);
    EXPECT_NEAR(Alpha(), 0, 1e-5);
    EXPECT_NEAR(fader->get_transform()->get_localScale().x, 0.4f, 1e-5);
    // Halfway to the peak at 1.25: the distance is 0.125 and alpha 1 - 4 * 0.125 = 0.5.
    GameCore::g_EffectGameTime = 1.125f;
    fader->Update();
    EXPECT_NEAR(Alpha(), 0.5f, 1e-5);
    GameCore::g_EffectGameTime = 1.25f;
    fader->Update();
    EXPECT_NEAR(Alpha(), 1, 1e-5);
    // Growth is drawn at random, so the expected scale is built from the field: 0.25 s elapsed,
    // times 2, is half of it.
    EXPECT_NEAR(fader->get_transform()->get_localScale().x, 0.4f + fader->growth * 0.5f, 1e-5);
    GameCore::g_EffectGameTime = 1.5f;
    fader->Update();
    EXPECT_TRUE(fader->get_gameObject()->get_activeSelf()) << "half a second is not past it";
    GameCore::g_EffectGameTime = 1.51f;
    fader->Update();
    EXPECT_NEAR(Alpha(), 0, 1e-5);
    EXPECT_FALSE(fader->get_gameObject()->get_activeSelf());
}

TEST_F(PopupFaderTest, ADelayedPopupWaitsInvisible)
{
    GameCore::g_EffectGameTime = 0;
    // Starts at 1 and so peaks at 1.25.
    fader->Show(1);
    EXPECT_GE(fader->growth, 0.0f);
    EXPECT_LT(fader->growth, 0.6f);
    GameCore::g_EffectGameTime = 0.5f;
    // Half a second before the start, the unclamped alpha would be 1 - 4 * 0.75 = -2. The elapsed
    // time is negative, so the popup is not taken for expired and stays active.
    fader->Update();
    EXPECT_NEAR(Alpha(), 0, 1e-5);
    EXPECT_TRUE(fader->get_gameObject()->get_activeSelf());
    GameCore::g_EffectGameTime = 1.25f;
    fader->Update();
    EXPECT_NEAR(Alpha(), 1, 1e-5);
}
} // namespace
} // namespace Roulette
