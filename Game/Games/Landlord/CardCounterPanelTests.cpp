// The card counters in the running engine: the digits, the deal and the landlord's twenty, a
// play and a pass, the play-phase restore by view seat, and the short timed hider.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/CardCounterPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"

namespace Landlord
{
namespace
{
constexpr int32_t kCounterOwnChair = 0;

// Seats the local player at chair 0 and builds a panel with four digit images under the names
// BindChildren looks for. The images must exist before the panel is added, and the object is
// active at that point and hidden afterwards, so a later Shown() can only come from a notice.
class CardCounterPanelTest : public Testing::LandlordSceneTest
{
protected:
    CardCounterPanelTest()
    {
        SeatOwn(kCounterOwnChair);
        KolviEngine::GameObject* object = NewObject("Counters");
        for (const char* digit : {CardCounterPanel::kPreviousTens, CardCounterPanel::kPreviousUnits, CardCounterPanel::kNextTens,
                                  CardCounterPanel::kNextUnits})
            NewGraphic<KolviEngine::UI::Image>(digit, object);
        panel = Add<CardCounterPanel>(object);
        // The posts in the tests reach OnNotification through this registration.
        NotifyCenter::RegisterPanel(panel.Get());
        object->SetActive(false);
    }
    // Reads the image's own flag, not its parent's: the digit test expects the units to be active
    // while the panel itself is still hidden.
    static bool Active(KolviEngine::UI::Image* image) { return image->get_gameObject()->get_activeSelf(); }
    bool Shown() const { return panel->get_gameObject()->get_activeSelf(); }
    static PlayInfo Play(uint8_t chair, uint8_t count)
    {
        PlayInfo play{};
        play.Chair = chair;
        play.Count = count;
        return play;
    }

    // The same shared instance the panel reads, so counts written here are what ShowChairCount
    // puts on the counters.
    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<CardCounterPanel> panel;
};

// Covers both sides of the switch to two digits, 7 and 10, and the lowest value 0, which still
// shows its units digit. Running 20 before 10 and 0 last also checks that a tens image shown
// earlier is hidden again.
TEST_F(CardCounterPanelTest, TheTensShowFromTenAndTheUnitsAlways)
{
    struct Case
    {
        int32_t value;
        bool tens;
    };
    for (const bool next : {true, false})
        for (const Case c : {Case{7, false}, Case{20, true}, Case{10, true}, Case{0, false}})
        {
            panel->SetCount(c.value, next);
            KolviEngine::UI::Image* tens = (next ? panel->NextTensImage : panel->PreviousTensImage).Get();
            KolviEngine::UI::Image* units = (next ? panel->NextUnitsImage : panel->PreviousUnitsImage).Get();
            EXPECT_EQ(Active(tens), c.tens) << c.value;
            EXPECT_TRUE(Active(units)) << c.value;
            EXPECT_EQ(panel->Shown[next ? 0 : 1], c.value);
        }
}

TEST_F(CardCounterPanelTest, TheDealShowsSeventeenAndTheLandlordsCounterTwenty)
{
    NotifyCenter::Post(Notice::AllHandsClear);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(panel->Shown[0], 17);
    EXPECT_EQ(panel->Shown[1], 17);
    // The own chair 0: chair 1 is view seat 0, chair 2 view seat 1.
    NotifyCenter::Post(Notice::LandlordChosen, BoxArgument<uint8_t>(uint8_t(kCounterOwnChair)).Get());
    EXPECT_EQ(panel->Shown[0], 17);
    EXPECT_EQ(panel->Shown[1], 17) << "the local landlord has no counter";
    // Chair 2 is view seat 1, so index 1 goes to 20 and index 0 stays at 17.
    NotifyCenter::Post(Notice::LandlordChosen, BoxArgument<uint8_t>(2).Get());
    EXPECT_EQ(panel->Shown[0], 17);
    EXPECT_EQ(panel->Shown[1], 20);
    NotifyCenter::Post(Notice::LandlordChosen, BoxArgument<uint8_t>(1).Get());
    EXPECT_EQ(panel->Shown[0], 20);
    // The reset hides the panel and also brings both counters back from 20 to 17.
    NotifyCenter::Post(Notice::ResetRelayC);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(panel->Shown[0], 17);
    EXPECT_EQ(panel->Shown[1], 17);
}

TEST_F(CardCounterPanelTest, APlayCountsTheNextFrameAndAPassOnlyShowsThePanel)
{
    // Indexed by chair. They differ from one another, so a counter fed from the wrong chair would
    // show.
    logic.CardCounts = {17, 12, 15};
    // A play of no cards is a pass. Chair 2 holds 15, so an unchanged -1 below proves that nothing
    // was copied.
    NotifyCenter::Post(Notice::PlayRelayF, RecordNotice::Of(Play(2, 0)).Get());
    EXPECT_FALSE(Shown()) << "the counter waits a frame";
    RunFrames(2);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(panel->Shown[0], -1);
    EXPECT_EQ(panel->Shown[1], -1) << "a pass changes no counter";
    NotifyCenter::Post(Notice::PlayRelayF, RecordNotice::Of(Play(1, 5)).Get());
    // Lowered from 12 after the post and before the next frame. Seeing 7 rather than 12 proves the
    // count is read after the wait.
    logic.CardCounts[1] = 7; // the play leaves the hand within the frame
    RunFrames(2);
    EXPECT_EQ(panel->Shown[0], 7);
    EXPECT_FALSE(Active(panel->NextTensImage.Get()));
    // The own chair maps to view seat 2, so the 17 it holds must reach neither counter.
    NotifyCenter::Post(Notice::PlayRelayF, RecordNotice::Of(Play(kCounterOwnChair, 3)).Get());
    RunFrames(2);
    EXPECT_EQ(panel->Shown[0], 7);
    EXPECT_EQ(panel->Shown[1], -1) << "the own play has no counter";
}

TEST_F(CardCounterPanelTest, APlayPhaseRestoreShowsEachOtherChairsOwnCount)
{
    LandlordScene22 scene{};
    // Row 5 is the one the panel tests for nonzero. The displayed numbers come from CardCounts,
    // which is why both are filled.
    scene.ChairBytes[5][0] = 11;
    scene.ChairBytes[5][1] = 9;
    scene.ChairBytes[5][2] = 14;
    logic.CardCounts = {11, 9, 14};
    NotifyCenter::Post(Notice::PlaySceneSeats, RecordNotice::Of(scene).Get());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(panel->Shown[0], 9) << "chair 1 at view seat 0";
    EXPECT_EQ(panel->Shown[1], 14) << "chair 2 at view seat 1";
    NotifyCenter::Post(Notice::HideCardCounters);
    EXPECT_FALSE(Shown());
    NotifyCenter::Post(Notice::CallSceneSeats);
    EXPECT_TRUE(Shown());
    // A chair outside the table changes nothing.
    NotifyCenter::Post(Notice::LandlordChosen, BoxArgument<uint8_t>(3).Get());
    // Chair 3 is the first one past the table, so both restored numbers stay.
    EXPECT_EQ(panel->Shown[0], 9);
    EXPECT_EQ(panel->Shown[1], 14);
}

// Runs two showings, because a hider that started its wait only once would pass the first and fail
// the second.
TEST_F(CardCounterPanelTest, TheShortHiderHidesItsObjectAfterItsDelayEachTimeItIsShown)
{
    KolviEngine::GameObject* object = NewObject("Hidden");
    // Inactive before the component is added, so the first showing in the loop is also its first
    // enabling.
    object->SetActive(false);
    Add<HideAfterShortDelay>(object);
    // A delay of 0.65 gives about 60 frames of 0.01, or 0.60 seconds, when the object must still
    // be there. Ten more frames reach about 0.70, past the delay.
    const int32_t before = int32_t(HideAfterShortDelay::kDelay * 100.0f) - 5;
    for (int32_t showing = 0; showing < 2; ++showing)
    {
        object->SetActive(true);
        RunFrames(before, 0.01);
        EXPECT_TRUE(object->get_activeSelf()) << "showing " << showing;
        RunFrames(10, 0.01);
        EXPECT_FALSE(object->get_activeSelf()) << "showing " << showing;
    }
}
} // namespace
} // namespace Landlord
