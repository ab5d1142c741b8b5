// The countdown panel in the running engine over recording audio calls: the phases' durations and
// betting from the scenes and round events, the digits one a second with the tick in the last
// seconds of betting, the winning areas' markers, the chips' clear after the cards, the banker
// button's gold check and a phase too long for two digits.
#include <gtest/gtest.h>

#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"

namespace Baccarat
{
namespace
{
// Builds a small table around one countdown panel, with a HUD for the notice and a self panel for
// the gold. The tests feed it events and read back its digits, the shared state and the count of
// sounds.
class BaccaratCountdownPanelTest : public Testing::BaccaratSceneTest
{
protected:
    BaccaratCountdownPanelTest()
    {
        notice = NewHud();
        self = NewSelfPanel();

        table = Add<BaccaratTableView>(NewObject("Table"));
        for (size_t area = 0; area < kAreaCount; ++area)
        {
            KolviEngine::GameObject* marker = NewObject(("Win" + std::to_string(area)).c_str());
            // Even markers start on and odd ones off, so a test can see a marker change in either
            // direction.
            marker->SetActive(area % 2 == 0);
            table->WinMarkers->Add(sr::Ref<KolviEngine::GameObject>(marker));
        }

        KolviEngine::GameObject* panelObject = NewObject("Countdown");
        // The children are made before the component is added, because Awake looks them up by
        // name.
        for (const char* name : {"JoinNotice", "LeaveNotice", "JoinButton", "LeaveButton"})
            Child(panelObject, name);
        tens = NewGraphic<KolviEngine::UI::Image>("Tens", panelObject).Get();
        ones = NewGraphic<KolviEngine::UI::Image>("Ones", panelObject).Get();
        panel = Add<BaccaratCountdownPanel>(panelObject);
        for (int32_t digit = 0; digit < 10; ++digit)
        {
            // Each digit gets its own sprite object, which lets Shown tell the digits apart by
            // pointer.
            digits.push_back(KolviEngine::UI::Testing::NewSprite(4, 4, 100));
            panel->DigitSprites->Add(digits.back());
        }
        // Only the tick gets a clip here; winClip and buttonClip stay empty unless a test sets
        // them.
        panel->tickClip = clip;
        // Called for its side effect: it drops the sounds counted during setup, so a test starts
        // from zero.
        Plays();
    }
    // Delivers the scene before the bet start, the order the panel needs: the scene stores the
    // durations, the bet start loads the count from them.
    void EnterBetting(int32_t betSeconds)
    {
        BaccaratScene20 scene{};
        scene.Header.BetSeconds = betSeconds;
        scene.Header.ResultSeconds = 10;
        scene.Header.WinSeconds = 5;
        // A mark that the bet start's zeroed limits must overwrite.
        scene.Bets.AreaLimits[1] = 77;
        Deliver(sr::New<BaccaratScene20Event>(scene));
        Deliver(sr::New<BaccaratBetStartEvent>(BaccaratBetStart{}));
    }
    // The number the two digits show.
    int32_t Shown() const
    {
        const auto digitOf = [this](KolviEngine::UI::Image* image) {
            for (size_t digit = 0; digit < digits.size(); ++digit)
                if (image->get_sprite().Get() == digits[digit].Get())
                    return int32_t(digit);
            // With neither digit matched the result is -11, which no expected value equals.
            return -1;
        };
        return digitOf(tens) * 10 + digitOf(ones);
    }

    KolviEngine::UI::Text* notice = nullptr;
    sr::Ref<BaccaratSelfInfoPanel> self;
    sr::Ref<BaccaratTableView> table;
    KolviEngine::UI::Image* tens = nullptr;
    KolviEngine::UI::Image* ones = nullptr;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> digits;
    sr::Ref<BaccaratCountdownPanel> panel;
};

TEST_F(BaccaratCountdownPanelTest, BettingCountsDownOneASecondAndTicksFromThreeAndEverySecondAtZero)
{
    EnterBetting(15);
    const BaccaratTableState& state = BaccaratTableState::get_Instance();
    EXPECT_TRUE(state.BettingOpen);
    EXPECT_EQ(state.AreaLimits[1], 0) << "the betting start's limits replace the scene's";
    std::vector<int32_t> shown;
    std::vector<int32_t> ticked;
    for (int second = 0; second < 18; ++second)
    {
        RunFrames(60, 1.0 / 60.0);
        // Sixty steps of 1/60 can add up to slightly less than one second in floating point; this
        // extra millisecond carries the sum over it.
        RunFrames(1, 0.001);
        shown.push_back(Shown());
        if (Plays() > 0)
            ticked.push_back(Shown());
    }
    EXPECT_EQ(std::vector<int32_t>(shown.begin(), shown.begin() + 4), (std::vector<int32_t>{14, 13, 12, 11}));
    // Index 14 is the fifteenth second, and 15 - 15 is 0.
    EXPECT_EQ(shown[14], 0);
    // The digits reach 3 at index 11, so the eighteen seconds leave seven ticks, four of them at
    // zero.
    EXPECT_EQ(ticked, (std::vector<int32_t>{3, 2, 1, 0, 0, 0, 0}));
}

TEST_F(BaccaratCountdownPanelTest, NoTickAfterTheCardsTheWinnersOrTheRoundEnd)
{
    // Two seconds is already inside the tick range, so after the round end only the closed betting
    // keeps the panel silent.
    EnterBetting(2);
    Deliver(sr::New<BaccaratRoundResultEvent>(BaccaratRoundResult{}));
    EXPECT_EQ(panel->SecondsLeft, 10);
    BaccaratWinAreas won{};
    won.Won[1] = 1;
    // A count above one has to light the marker just as 1 does.
    won.Won[2] = 5;
    Deliver(sr::New<BaccaratWinAreasEvent>(won));
    // Empties the sound count so that the check below covers only the countdown.
    Plays();
    EXPECT_EQ(panel->SecondsLeft, 5);
    for (size_t area = 0; area < kAreaCount; ++area)
        EXPECT_EQ((*table->WinMarkers)[int32_t(area)]->get_activeSelf(), area == 1 || area == 2) << area;
    // Runs well past the five seconds of the winning phase, so the silence is also checked at
    // zero.
    RunFrames(8 * 60);
    EXPECT_EQ(Plays(), 0u);
    BaccaratTableState::get_Instance().CardsDealt = 3;
    Deliver(sr::New<BaccaratRoundEndEvent>(BaccaratRoundEnd{}));
    EXPECT_EQ(BaccaratTableState::get_Instance().CardsDealt, 0);
    RunFrames(4 * 60);
    EXPECT_EQ(Plays(), 0u);
}

TEST_F(BaccaratCountdownPanelTest, ALongFrameAdvancesOneSecondOnly)
{
    EnterBetting(15);
    // A single frame of 2.5 seconds takes 15 to 14, not to 13, and the remaining 1.5 seconds are
    // not carried over.
    RunFrames(1, 2.5);
    EXPECT_EQ(panel->SecondsLeft, 14);
    EXPECT_EQ(Shown(), 14);
}

TEST_F(BaccaratCountdownPanelTest, APhaseTooLongForTwoDigitsIsOneLineAndShowsNinetyNine)
{
    EnterBetting(250);
    EXPECT_EQ(ErrorCount("Baccarat bet seconds 250 outside 0-99"), 0u) << "a plain line, not an error";
    EXPECT_EQ(BaccaratTableState::get_Instance().BetSeconds, 99);
    // Just over a second of frames, enough for one step from 99 to 98.
    RunFrames(61);
    EXPECT_EQ(Shown(), 98);
    // Calls the drawing directly, since a count from the state cannot be negative.
    panel->ShowDigits(-4);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(BaccaratCountdownPanelTest, TheBankerButtonWithTooLittleGoldShowsTheNoticeAndPlaysNothing)
{
    BaccaratScene23 scene{};
    // One more than the gold filled in below, which tests the edge of the comparison.
    scene.Header.BankerMinimum = 1000000;
    Deliver(sr::New<BaccaratScene23Event>(scene));
    EXPECT_FALSE(BaccaratTableState::get_Instance().BettingOpen);
    self->Fill("Guest", "999999", "0", "");
    // Given a clip so that a click sound played before the gold check would be counted.
    panel->buttonClip = clip;
    panel->OnBankerButton();
    EXPECT_EQ(notice->get_text()->ToUtf8(), BaccaratCountdownPanel::kNoGoldNotice);
    EXPECT_EQ(Plays(), 0u);

    panel->SetBankerButtons(true);
    KolviEngine::Transform* panelTransform = panel->get_transform().Get();
    EXPECT_TRUE(panelTransform->Find(Text("JoinButton"))->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panelTransform->Find(Text("LeaveButton"))->get_gameObject()->get_activeSelf());
    // Switches back to show that each call both hides one button and shows the other.
    panel->SetBankerButtons(false);
    EXPECT_FALSE(panelTransform->Find(Text("JoinButton"))->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(panelTransform->Find(Text("LeaveButton"))->get_gameObject()->get_activeSelf());
}
} // namespace
} // namespace Baccarat
