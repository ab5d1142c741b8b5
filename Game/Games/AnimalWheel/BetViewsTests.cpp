// The bet panel, the info panel and the area buttons in the engine at 60 frames a second, without
// a server (the bets' sends go nowhere): the chip selector, cancel outside betting, the countdown's
// tick, the optional button, chips cut to the limit, a balance too small, holding and letting go,
// and an area outside the table.
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Games/AnimalWheel/Testing/BetViewsSupport.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace AnimalWheel
{
namespace
{
using GameCore::PointerEventRelay;

// Adds to the shared fixture a shown gold of 100000 and open betting, so the tests can write
// expected gold as 100000 less the stakes. A test that needs a closed table or a small balance
// changes that itself.
class BetViewsTest : public Testing::BetViewsTest
{
protected:
    BetViewsTest()
    {
        BetBook::Instance().SetShownGold(100000);
        flow.bettingOpen = true;
    }
    // Gives the effects logged after the first `from` entries. The log is copied once so both
    // iterators belong to the same vector, and the clamp makes a start past the end give an empty
    // list.
    std::vector<std::string> SoundsSince(size_t from) const
    {
        const std::vector<std::string> all = Sounds();
        return {all.begin() + ptrdiff_t(std::min(from, all.size())), all.end()};
    }
};

// Whole log lines, compared as they stand, so a changed effect name or an extra effect both fail a
// test.
const std::string kBet = "WheelResources.PlayEffect bet";
const std::string kRefuse = "WheelResources.PlayEffect refuse";
const std::string kTick = "WheelResources.PlayEffect countdown";

TEST_F(BetViewsTest, TheButtonsRegisterWithThePanelAndShowTheirNumbers)
{
    EXPECT_EQ(WheelBetPanel::Instance(), panel.Get());
    ASSERT_EQ(panel->areaButtons->Count(), int32_t(kAreaCount));
    for (int32_t area = 0; area < int32_t(kAreaCount); ++area)
    {
        Scene::WheelBetButton& button = *buttons[size_t(area)];
        EXPECT_TRUE(button.IsBound()) << area;
        EXPECT_EQ(Shown(button.ownBetText.Get()), "0");
        EXPECT_FALSE(button.highlight->get_activeSelf());
    }
    // Writing the shared total changes no text by itself; the label shows 750 only after the
    // panel's refresh.
    WheelGameData::Instance().shownAreaTotals[4] = 750;
    panel->RefreshAreaTotals();
    EXPECT_EQ(Shown(buttons[4]->areaTotalText.Get()), "750");
}

TEST_F(BetViewsTest, FiveNextChipsComeBackToTheFirstChip)
{
    const auto& chips = WheelGameData::Instance().chipValues;
    std::vector<int32_t> selected;
    for (int i = 0; i < 5; ++i)
    {
        panel->NextChip();
        selected.push_back(panel->selectedChip);
    }
    // The panel starts on index 0, so five steps give indexes 1, 2, 3, 4 and then 0 again.
    EXPECT_EQ(selected, (std::vector<int32_t>{chips[1], chips[2], chips[3], chips[4], chips[0]}));
    EXPECT_EQ(panel->chipIndex, 0);
    EXPECT_EQ(Shown(panel->chipText.Get()), std::to_string(chips[0]));
    EXPECT_EQ(SoundsSince(0), std::vector<std::string>(5, kBet));
    // An index outside the five chips must lead back to the first chip and not read past the
    // values: -3 lies below the range, 5 just past its end, and 99 far beyond.
    for (const int32_t stored : {-3, 5, 99})
    {
        panel->chipIndex = stored;
        panel->NextChip();
        EXPECT_EQ(panel->chipIndex, 0) << stored;
        EXPECT_EQ(panel->selectedChip, chips[0]);
    }
}

TEST_F(BetViewsTest, TheChipButtonsClickTakesTheNextChipAlone)
{
    const auto& chips = WheelGameData::Instance().chipValues;
    chipButton->get_onClick()->Invoke();
    EXPECT_EQ(panel->chipIndex, 1);
    EXPECT_EQ(panel->selectedChip, chips[1]);
    EXPECT_EQ(Shown(panel->chipText.Get()), std::to_string(chips[1]));
    EXPECT_EQ(SoundsSince(0), std::vector<std::string>(1, kBet));
    EXPECT_EQ(BetBook::Instance().GetTotal(), 0) << "choosing a chip places none";
}

TEST_F(BetViewsTest, TheRepeatCancelAndAllButtonsClicksChangeTheBetsWhileBettingIsOpen)
{
    BetBook& book = BetBook::Instance();
    panel->selectedChip = 10;
    // Last round's bets, to repeat: 30 on area 2.
    book.AddBet(2, 30);
    // Ending the round empties the current bets but keeps them for the repeat button, which the
    // third row below relies on.
    book.EndRound();
    // The rows run in order on one book, so each starts from the bets the row before left. "all"
    // puts 10 on area 2, "cancel" takes it off, and "repeat" still finds the 30 of the ended
    // round, so neither of the first two may overwrite what is remembered. The two closed rows
    // must leave that 30 alone.
    const struct
    {
        const char* name;
        KolviEngine::UI::Button* button;
        bool open;
        int32_t betOnTwo, total;
        std::vector<std::string> sounds;
    } cases[] = {
        {"all", allButton.Get(), true, 10, 10 * int32_t(kAreaCount),
         std::vector<std::string>(kAreaCount + 1, kBet)},
        {"cancel", cancelButton.Get(), true, 0, 0, {kBet}},
        {"repeat", optionalButton.Get(), true, 30, 30, {kBet}},
        {"cancel when closed", cancelButton.Get(), false, 30, 30, {kRefuse}},
        // Betting on every area while closed places nothing and is silent.
        {"all when closed", allButton.Get(), false, 30, 30, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        flow.bettingOpen = c.open;
        // Taken before each click so that a row is compared with its own sounds only.
        const size_t sounds = Sounds().size();
        c.button->get_onClick()->Invoke();
        EXPECT_EQ(book.GetBet(2), c.betOnTwo);
        EXPECT_EQ(book.GetTotal(), c.total);
        EXPECT_EQ(Shown(buttons[2]->ownBetText.Get()), std::to_string(c.betOnTwo));
        // The shown gold must follow the total both ways: 99850 after "all" with 15 chips of 10,
        // back to 100000 after "cancel", and 99970 after "repeat".
        EXPECT_EQ(book.GetShownGold(), 100000 - c.total);
        EXPECT_EQ(SoundsSince(sounds), c.sounds);
        EXPECT_EQ(panel->selectedChip, 10) << "no button but the chip's changes the chip";
    }
}

TEST_F(BetViewsTest, AChipIsCutToWhatTheLimitLeavesAndTheNextPressIsRefusedWithTheWarning)
{
    BetBook& book = BetBook::Instance();
    WheelGameData::Instance().areaLimit = 1000;
    // Adding to the book directly takes nothing from the shown gold, so the 900 here is not part
    // of the gold expected below.
    book.AddBet(6, 900);
    panel->selectedChip = 500;
    const size_t sounds = Sounds().size();
    Raise(6, PointerEventRelay::Down);
    Raise(6, PointerEventRelay::Up);
    // The limit of 1000 leaves 100 beside the 900 already there, so the chip of 500 is cut to 100.
    // Only those 100 leave the shown gold, and the cut chip still sounds as a normal bet.
    EXPECT_EQ(book.GetBet(6), 1000);
    EXPECT_EQ(book.GetShownGold(), 100000 - 100);
    EXPECT_EQ(buttons[6]->chipValue, 100);
    EXPECT_EQ(Shown(buttons[6]->ownBetText.Get()), "1000");
    EXPECT_EQ(Shown(info->totalBetText.Get()), "1000");

    // Nothing is left under the limit now, so this press places no bet, takes no gold and plays
    // the refusal.
    Raise(6, PointerEventRelay::Down);
    Raise(6, PointerEventRelay::Up);
    EXPECT_EQ(book.GetBet(6), 1000);
    EXPECT_EQ(book.GetShownGold(), 100000 - 100);
    EXPECT_EQ(SoundsSince(sounds), (std::vector<std::string>{kBet, kRefuse}));
    // A full area shows no highlight under the finger.
    Raise(6, PointerEventRelay::Enter);
    EXPECT_FALSE(buttons[6]->highlight->get_activeSelf());
    // The empty area 7 is the counterpart: it does light up under the finger and goes dark when
    // the finger leaves.
    Raise(7, PointerEventRelay::Enter);
    EXPECT_TRUE(buttons[7]->highlight->get_activeSelf());
    Raise(7, PointerEventRelay::Exit);
    EXPECT_FALSE(buttons[7]->highlight->get_activeSelf());
}

// A chip of 100 against a shown gold of 50 is dropped whole and not cut to 50. Unlike a full area,
// it does not even play the refusal.
TEST_F(BetViewsTest, AChipTheShownGoldCannotCoverIsDroppedWithoutASound)
{
    BetBook::Instance().SetShownGold(50);
    panel->selectedChip = 100;
    const size_t sounds = Sounds().size();
    buttons[2]->PlaceBet();
    EXPECT_EQ(BetBook::Instance().GetBet(2), 0);
    EXPECT_EQ(BetBook::Instance().GetShownGold(), 50);
    EXPECT_EQ(Sounds().size(), sounds);
}

TEST_F(BetViewsTest, HoldingTwoSecondsBetsAtThePressAndEightTimesMoreAndLettingGoStopsAtOnce)
{
    panel->selectedChip = 10;
    const struct
    {
        PointerEventRelay::Slot release;
        const char* how;
    } cases[] = {{PointerEventRelay::Up, "release"}, {PointerEventRelay::Exit, "slide off"}};
    // Each way of letting go gets its own area, so the second row also starts from an empty bet.
    int32_t area = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        Raise(area, PointerEventRelay::Down);
        EXPECT_EQ(BetBook::Instance().GetBet(area), 10) << "one bet at the press";
        // 120 frames are two seconds. If the first repeat falls on frame 67, the eighth falls on
        // frame 116 and a ninth would need frame 123, so the bet is 10 + 8 * 10 = 90. A change to
        // the hold delay, the repeat step or the frame rate shifts this count.
        RunFrames(120);
        EXPECT_EQ(BetBook::Instance().GetBet(area), 90) << "eight repeats from just past 1.1 s, every seventh frame";
        Raise(area, c.release);
        EXPECT_FALSE(buttons[size_t(area)]->held);
        // Another second is far longer than the seven frames between repeats, so a hold that was
        // not really ended would show up as a larger bet.
        RunFrames(60);
        EXPECT_EQ(BetBook::Instance().GetBet(area), 90);
        ++area;
    }
}

TEST_F(BetViewsTest, CancellingOutsideBettingKeepsTheBetsAndOnlySoundsTheRefusal)
{
    panel->selectedChip = 100;
    buttons[3]->PlaceBet();
    flow.bettingOpen = false;
    const size_t sounds = Sounds().size();
    panel->CancelBets();
    EXPECT_EQ(BetBook::Instance().GetBet(3), 100);
    EXPECT_EQ(BetBook::Instance().GetShownGold(), 100000 - 100);
    EXPECT_EQ(SoundsSince(sounds), std::vector<std::string>{kRefuse});

    // The same cancel succeeds once betting is open. The sound mark is not taken again, so the
    // last check sees the refusal followed by the bet sound.
    flow.bettingOpen = true;
    panel->CancelBets();
    EXPECT_EQ(BetBook::Instance().GetBet(3), 0);
    EXPECT_EQ(Shown(buttons[3]->ownBetText.Get()), "0");
    EXPECT_EQ(SoundsSince(sounds), (std::vector<std::string>{kRefuse, kBet}));
}

TEST_F(BetViewsTest, TheCountdownTicksFromFiveWhileBettingIsOpen)
{
    // The rows stand on both sides of the tick's limits: 6 is silent, 5 and 0 tick, and 5 is
    // silent when betting is closed. The text must change in every row, with or without a tick.
    const struct
    {
        int32_t seconds;
        bool open;
        size_t ticks;
    } cases[] = {{6, true, 0}, {5, true, 1}, {0, true, 1}, {5, false, 0}, {20, true, 0}};
    for (const auto& c : cases)
    {
        flow.bettingOpen = c.open;
        const size_t sounds = Sounds().size();
        panel->SetCountdown(c.seconds);
        EXPECT_EQ(Shown(countdown.Get()), std::to_string(c.seconds));
        EXPECT_EQ(SoundsSince(sounds), std::vector<std::string>(c.ticks, kTick)) << c.seconds << " " << c.open;
    }
}

TEST_F(BetViewsTest, TheOptionalButtonFollowsOnlyWithTheFeatureAndHidingItHidesTheThirdNotice)
{
    KolviEngine::GameObject* optional = panel->optionalButton.Get();
    ASSERT_NE(optional, nullptr);
    // The third notice is shown first, since otherwise its hiding could not be told from never
    // having been shown.
    board->ShowThird();
    // The first half depends on the flag being off. Then the call must change nothing, neither the
    // button nor the notice, even though it asks for hiding.
    ASSERT_FALSE(WheelGameData::Instance().featureFlag);
    panel->SetOptionalButton(false);
    EXPECT_TRUE(optional->get_activeSelf());
    EXPECT_TRUE(board->thirdNotice->get_activeSelf());

    WheelGameData::Instance().featureFlag = true;
    panel->SetOptionalButton(false);
    EXPECT_FALSE(optional->get_activeSelf());
    EXPECT_FALSE(board->thirdNotice->get_activeSelf());
    panel->SetOptionalButton(true);
    EXPECT_TRUE(optional->get_activeSelf());
}

TEST_F(BetViewsTest, TheInfoPanelRefreshesTheGoldsOnceTheBookRaisedItsFlag)
{
    // Setting the golds only raises the flag. The labels get both numbers in the info panel's next
    // update, which also lowers the flag so that later frames do no work.
    BetBook::Instance().SetGold(777);
    BetBook::Instance().SetShownGold(555);
    EXPECT_TRUE(WheelRoundStatus::Instance().panelFlag);
    RunFrames(1);
    EXPECT_FALSE(WheelRoundStatus::Instance().panelFlag);
    EXPECT_EQ(Shown(info->goldText.Get()), "777");
    EXPECT_EQ(Shown(info->shownGoldText.Get()), "555");
    // The bet panel's reset reaches the info panel too, which is why name and value are checked
    // here along with the countdown.
    panel->ResetForRound();
    EXPECT_EQ(Shown(info->nameText.Get()), BetBook::Instance().playerName);
    EXPECT_EQ(Shown(info->valueText.Get()), "0");
    EXPECT_EQ(Shown(countdown.Get()), "0");
}

TEST_F(BetViewsTest, AButtonOfAnAreaOutsideTheTableOrWithoutItsChildrenStaysInertWithOneLine)
{
    // With 15 areas the valid indexes are 0 to 14, so 15 and -1 are the nearest ones outside. The
    // third row has a valid index but lacks the area total's label.
    const struct
    {
        int32_t area;
        const char* missing;
    } cases[] = {{15, nullptr}, {-1, nullptr}, {3, Scene::WheelBetButton::kAreaTotalName}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.area);
        KolviEngine::GameObject* object = NewRectObject("Odd");
        for (const char* name : {Scene::WheelBetButton::kOwnBetName, Scene::WheelBetButton::kAreaTotalName})
            if (!c.missing || std::string(name) != c.missing)
                NewGraphic<KolviEngine::UI::Text>(name, object);
        NewRectObject(Scene::WheelBetButton::kHighlightName, object);
        const sr::Ref<Scene::WheelBetButton> button = object->AddComponent<Scene::WheelBetButton>();
        button->areaIndex = c.area;
        // Counted after the component is added, so the one new line must come from the frame that
        // follows, when the area index is already set.
        const size_t lines = log.Lines().size();
        const int32_t buttons = panel->areaButtons->Count();
        RunFrames(1);
        EXPECT_EQ(log.Lines().size(), lines + 1);
        EXPECT_FALSE(button->IsBound());
        EXPECT_EQ(panel->areaButtons->Count(), buttons);
        const size_t sounds = Sounds().size();
        button->OnPress();
        // 90 frames are one and a half seconds, longer than the 1.1 seconds before a held button
        // repeats, so a hold wrongly started by the press would be noticed.
        RunFrames(90);
        EXPECT_EQ(BetBook::Instance().GetTotal(), 0);
        EXPECT_EQ(Sounds().size(), sounds);
    }
}
TEST_F(BetViewsTest, TheExitButtonsClickIsTheHallsPromptToGoBackToTheLobbyAlone)
{
    // The test puts its own dispatcher in the singleton's place, so the exit button's event lands
    // in a queue it can drain and count.
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
    int leaves = 0;
    const sr::Ref<GameCore::EventCallback> count =
        GameCore::EventCallback::FromLambda([&leaves](sr::Ref<GameCore::GameEvent>) { ++leaves; });
    bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::LeaveGame).Get(), count.Get());
    exitButton->get_onClick()->Invoke();
    // The event waits in the queue until an update delivers it, so the queue is emptied before
    // counting. Exactly one leave event is expected.
    while (bus->QueuedCount() > 0)
        bus->Update();
    EXPECT_EQ(leaves, 1);
    // Removes the dispatcher again so that the tests after this one do not find it installed.
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
}
TEST_F(BetViewsTest, AButtonDestroyedLeavesThePanelsListAndTheRefreshesGoOnForTheOthers)
{
    // The object is destroyed at once, with no frame in between, so the button must leave the list
    // during its destruction. The refresh after it would otherwise reach a destroyed button.
    KolviEngine::Object::DestroyImmediate(buttons[9]->get_gameObject().Get());
    EXPECT_EQ(panel->areaButtons->Count(), int32_t(kAreaCount) - 1);
    WheelGameData::Instance().shownAreaTotals[10] = 40;
    panel->RefreshAreas();
    EXPECT_EQ(Shown(buttons[10]->areaTotalText.Get()), "40");
}
TEST_F(BetViewsTest, BettingOnEveryAreaPlacesOneChipEachOnlyWhileBettingIsOpen)
{
    panel->selectedChip = 10;
    flow.bettingOpen = false;
    panel->BetAllAreas();
    EXPECT_EQ(BetBook::Instance().GetTotal(), 0);
    flow.bettingOpen = true;
    const size_t sounds = Sounds().size();
    panel->BetAllAreas();
    for (int32_t area = 0; area < int32_t(kAreaCount); ++area)
        EXPECT_EQ(BetBook::Instance().GetBet(area), 10) << area;
    // 15 areas with one chip of 10 each make 150, and the shown gold falls by the same amount.
    EXPECT_EQ(BetBook::Instance().GetTotal(), 150);
    EXPECT_EQ(BetBook::Instance().GetShownGold(), 100000 - 150);
    // One bet sound a button and one for the whole.
    EXPECT_EQ(SoundsSince(sounds), std::vector<std::string>(kAreaCount + 1, kBet));
}

TEST_F(BetViewsTest, RepeatingPutsTheLastRoundsBetsBackOnTheButtonsWhileBettingIsOpen)
{
    panel->selectedChip = 100;
    buttons[1]->PlaceBet();
    buttons[8]->PlaceBet();
    BetBook::Instance().EndRound();
    // Ending the round clears the book, and this call brings the labels in line with it.
    panel->RefreshAreaBets();
    EXPECT_EQ(Shown(buttons[8]->ownBetText.Get()), "0");
    flow.bettingOpen = false;
    panel->RepeatBets();
    EXPECT_EQ(BetBook::Instance().GetTotal(), 0) << "refused outside betting";
    flow.bettingOpen = true;
    // The refused attempt must not use up the remembered bets: 100 on area 1 and 100 on area 8
    // come back, 200 in all, and the labels follow without a separate refresh.
    panel->RepeatBets();
    EXPECT_EQ(BetBook::Instance().GetBet(8), 100);
    EXPECT_EQ(Shown(buttons[1]->ownBetText.Get()), "100");
    EXPECT_EQ(Shown(info->totalBetText.Get()), "200");
}
} // namespace
} // namespace AnimalWheel
