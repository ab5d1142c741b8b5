// The betting panels' toggles in the engine at 60 frames a second over the hall's axis-move tween:
// open and close through the group, nothing while a play runs or when already there, the group
// losing a destroyed item, and an item without a tween component.
#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Games/AnimalWheel/ToggleTweens.h"

namespace AnimalWheel::Scene
{
namespace
{
using KolviEngine::Vector3;

class ToggleTweensTest : public GameCore::EffectTest
{
protected:
    // The group is made before any panel, because a panel looks for it just once, in its `Start`.
    ToggleTweensTest() { group = Add<ToggleTweenGroup>(NewObject("Toggles")); }
    // A panel that slides up by 200 over a second to open.
    sr::Ref<ToggleTweenItem> NewPanel(const char* name)
    {
        KolviEngine::GameObject* object = NewObject(name);
        const sr::Ref<GameHall::Tweens::TweenAxisMove> move = Add<GameHall::Tweens::TweenAxisMove>(object);
        // Axis 1 is the y axis, the one `Y` reads back.
        move->axis = 1;
        move->distance = 200;
        const sr::Ref<ToggleTweenItem> item = Add<ToggleTweenItem>(object);
        // Without this frame the group's list would still lack the panel, and `OpenAll` would pass
        // it by.
        RunFrames(1); // its start joins the group
        return item;
    }
    static float Y(ToggleTweenItem& item) { return item.get_transform()->get_localPosition().y; }

    GamePlatform::LogRecorder log;
    sr::Ref<ToggleTweenGroup> group;
};

TEST_F(ToggleTweensTest, TheGroupOpensAndClosesEveryItemEachAfterItsWholePlay)
{
    const sr::Ref<ToggleTweenItem> first = NewPanel("First");
    const sr::Ref<ToggleTweenItem> second = NewPanel("Second");
    ASSERT_EQ(group->items->Count(), 2);
    EXPECT_EQ(AnimalWheel::ToggleTweenGroup::Instance(), group.Get());

    // Goes through the interface, as code that doesn't know the scene's class would.
    ToggleTweenGroup::With([](AnimalWheel::ToggleTweenGroup& toggles) { toggles.OpenAll(); });
    EXPECT_TRUE(first->busy);
    // The state changes at the end of the play, not at its start.
    EXPECT_FALSE(first->isOpen);
    // The one-second play takes 60 frames; one more lets its completion arrive.
    RunFrames(61);
    for (const sr::Ref<ToggleTweenItem>& item : {first, second})
    {
        EXPECT_TRUE(item->isOpen);
        EXPECT_FALSE(item->busy);
        EXPECT_NEAR(Y(*item), 200, 1e-3f);
    }
    EXPECT_EQ(log.CountContaining("First open"), 1u);

    group->CloseAll();
    RunFrames(30);
    // 30 of the 60 frames bring the panel halfway from 200 back to 0; the 31 that follow make up
    // 61 again.
    EXPECT_NEAR(Y(*first), 100, 1.0f);
    RunFrames(31);
    for (const sr::Ref<ToggleTweenItem>& item : {first, second})
    {
        EXPECT_FALSE(item->isOpen);
        EXPECT_FALSE(item->busy);
        EXPECT_NEAR(Y(*item), 0, 1e-3f) << "back where it started";
    }
}

TEST_F(ToggleTweensTest, OpeningWhilePlayingAndOpeningAnOpenItemDoNothing)
{
    const sr::Ref<ToggleTweenItem> panel = NewPanel("Panel");
    panel->Open();
    RunFrames(30);
    // These three calls meet `busy` and return, so the first play goes on undisturbed and still
    // ends 61 frames after it began (30 + 31).
    panel->Open();
    panel->Close();
    panel->Toggle();
    RunFrames(31);
    EXPECT_TRUE(panel->isOpen) << "one open, not undone by the calls during it";
    EXPECT_NEAR(Y(*panel), 200, 1e-3f) << "a second open would have moved it on";

    // The panel is open, so `Open` returns before it touches the tween: `busy` stays false at
    // once, and the 61 frames show that nothing moves later either.
    group->OpenAll();
    EXPECT_FALSE(panel->busy);
    RunFrames(61);
    EXPECT_NEAR(Y(*panel), 200, 1e-3f);
    EXPECT_TRUE(panel->isOpen);

    // On an open panel `Toggle` takes the `Close` branch, so the play runs from 200 back to 0.
    panel->Toggle();
    EXPECT_TRUE(panel->busy);
    RunFrames(61);
    EXPECT_FALSE(panel->isOpen);
    EXPECT_NEAR(Y(*panel), 0, 1e-3f);
    panel->Close();
    EXPECT_FALSE(panel->busy) << "a closed item does not close again";
}

TEST_F(ToggleTweensTest, ADestroyedItemLeavesTheGroupAndAnItemWithoutATweenIsOneLine)
{
    const sr::Ref<ToggleTweenItem> kept = NewPanel("Kept");
    const sr::Ref<ToggleTweenItem> gone = NewPanel("Gone");
    // Destroying at once runs the item's `OnDestroy` inside this call, so the list can be checked
    // without running a frame.
    KolviEngine::Object::DestroyImmediate(gone->get_gameObject().Get());
    ASSERT_EQ(group->items->Count(), 1);
    EXPECT_EQ(group->items->operator[](0).Get(), kept.Get());

    // An item joins the group even without a tween, so `OpenAll` does reach this one; its own test
    // for the tween is what keeps `busy` false.
    const sr::Ref<ToggleTweenItem> bare = Add<ToggleTweenItem>(NewObject("Bare"));
    RunFrames(1);
    EXPECT_EQ(log.CountContaining("Bare has no tween component"), 1u);
    group->OpenAll();
    EXPECT_FALSE(bare->busy);
    RunFrames(61);
    EXPECT_FALSE(bare->isOpen);
    EXPECT_TRUE(kept->isOpen);
}
} // namespace
} // namespace AnimalWheel::Scene
