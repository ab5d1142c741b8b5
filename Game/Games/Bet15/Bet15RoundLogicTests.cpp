// The table's state, its round logic and its presenter on a private bus: the defaults, the
// queries, the buttons' requests, the banker and bet-list answers, the scene and result handlers
// and the views they ask to refresh.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

#include "Game/Core/Data/UserData.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15RoundLogic.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TablePresenter.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Bet15/Testing/Bet15RecordingViews.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Hall/Services/HallServices.h"

namespace Bet15
{
namespace
{
// The two chairs differ from each other, from 0 and from kNoChair, so a zeroed record or a free
// queue entry matches neither by accident.
constexpr uint8_t kOwnChair = 3;
constexpr uint8_t kOtherChair = 5;

// Does not use the fixture, so it releases the instance itself: first to shed whatever an earlier
// test left in the state, and at the end so the next user starts afresh.
TEST(Bet15StateTest, StartsWithTheTablesDefaults)
{
    Bet15State::ReleaseInstance();
    const Bet15State& state = Bet15State::get_Instance();
    EXPECT_EQ(state.chipValue, 1000);
    EXPECT_EQ(state.chipIndex, 0);
    EXPECT_EQ(state.betSeconds, 20);
    EXPECT_EQ(state.bankerChair, kNoChair);
    EXPECT_EQ(state.phase, 0);
    EXPECT_FALSE(state.isBanker || state.featureFlag);
    EXPECT_EQ(state.myBets, (std::array<int64_t, kAreaCount>{}));
    EXPECT_EQ(state.areaTotals, (std::array<int64_t, kAreaCount>{}));
    EXPECT_EQ(state.tableTotal + state.myScore + state.bankerScore, 0);
    EXPECT_EQ(state.areaNames[0], u"红色兔子");
    EXPECT_EQ(state.areaNames[14], u"闲");
    // The queue has 180 entries, and 0 is a chair number, not the free mark. Tests that need an
    // empty queue therefore fill it with kNoChair first.
    EXPECT_EQ(Bet15RoundLogic::CountBankerQueue(), 180) << "a queue of zeros is full";
    Bet15State::ReleaseInstance();
}

// Runs the logic and the presenter together on one bus, with recording views in place of the real
// ones. No scene drives the behaviours, so the constructor and destructor call Awake, OnEnable,
// OnDisable and OnDestroy by hand.
class Bet15RoundLogicTest : public GameTables::Testing::GameBusTest<Bet15EventId>
{
protected:
    Bet15RoundLogicTest() : GameBusTest(kBet15KeyLimit)
    {
        // The members below are already built when this body runs. The user is set before the
        // behaviours start, because the own chair is looked up from the current user.
        sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_ChairId(kOwnChair);
        me->set_Balance(900);
        me->set_NickName(sr::String::FromUtf8("player01"));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        logic->Awake();
        logic->OnEnable();
        presenter->OnEnable();
    }
    ~Bet15RoundLogicTest() override
    {
        // Undoes the constructor in reverse: the listeners go first, then the instance pointer,
        // then the user. The state is released last, so the next test begins with the defaults.
        presenter->OnDisable();
        logic->OnDisable();
        logic->OnDestroy();
        GameController::get_Instance()->Exit();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        Bet15State::ReleaseInstance();
    }

    // Posts the record wrapped in its event and then drains the bus, so the handlers have run by
    // the time this returns. The keys that DeliveredKeys gives back are not needed here.
    template<class Event, class Record>
    void Deliver(const Record& record)
    {
        bus->Post(sr::New<Event>(record));
        DeliveredKeys();
    }
    // No connection is attached to the controller, so a request that gets as far as sending leaves
    // one such line. Counting the lines counts the requests that passed the phase check.
    size_t NothingSentLines() const { return log.CountContaining("nothing sent"); }
    // Fills the areas from 0 upward and leaves the rest at 0; the list must not hold more than
    // kAreaCount values. The record serves the cleared event as well as the repeated one.
    static Bet15BetsRepeated Amounts(uint8_t chair, std::initializer_list<int64_t> values)
    {
        Bet15BetsRepeated record{};
        record.chair = chair;
        size_t area = 0;
        for (const int64_t value : values)
            record.amounts[area++] = value;
        return record;
    }

    // Bound to the live singleton, so tests set up and read the very object the handlers write. It
    // must not be used once the destructor has released the instance.
    Bet15State& state = Bet15State::get_Instance();
    Testing::RecordingViews views;
    sr::Ref<Bet15RoundLogic> logic = sr::New<Bet15RoundLogic>();
    sr::Ref<Bet15TablePresenter> presenter = sr::New<Bet15TablePresenter>();
};

TEST_F(Bet15RoundLogicTest, TheBankerQueueCountsItsChairsAndFindsTheOwn)
{
    state.bankerQueue.fill(kNoChair);
    EXPECT_EQ(Bet15RoundLogic::CountBankerQueue(), 0);
    EXPECT_FALSE(Bet15RoundLogic::IsInBankerQueue());
    // The last entry and one near the front, with gaps between them, show that the scan neither
    // stops at a free entry nor falls short of the end.
    state.bankerQueue[179] = kOwnChair;
    state.bankerQueue[4] = kOtherChair;
    EXPECT_EQ(Bet15RoundLogic::CountBankerQueue(), 2);
    EXPECT_TRUE(Bet15RoundLogic::IsInBankerQueue());
}

TEST_F(Bet15RoundLogicTest, APlayerWithoutAChairIsNeverTheEmptyEntryOrTheMissingBanker)
{
    // The own chair now equals the free mark, so a plain comparison would find the player in each
    // of the free entries, and as both the leaving and the new banker.
    GameCore::CurrentUser::get_Instance()->get_UserData()->set_ChairId(kNoChair);
    state.bankerQueue.fill(kNoChair);
    EXPECT_FALSE(Bet15RoundLogic::IsInBankerQueue());
    Bet15BankerChanged change{};
    change.bankerChair = kNoChair;
    change.leavingChair = kNoChair;
    Deliver<Bet15BankerChangedEvent>(change);
    EXPECT_FALSE(state.isBanker);
    // Taken as another chair's list: the first total becomes 20 instead of a refund being made.
    // The lack of ShowApplyButton below shows that the banker change did not match either.
    Deliver<Bet15BetsClearedEvent>(Amounts(kNoChair, {20}));
    EXPECT_EQ(state.areaTotals[0], 20) << "another chair's list";
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"RefreshInfo", "RefreshAreas", "RefreshTotals"}));
}

TEST_F(Bet15RoundLogicTest, AChipPickSetsTheValueAndHighlightsIt)
{
    EXPECT_EQ(state.chipIndex, 0) << "chip 0 before any pick";
    logic->SelectChip(3);
    EXPECT_EQ(state.chipIndex, 3);
    EXPECT_EQ(state.chipValue, Bet15State::kChipValues[3]);
    // One past the last of the five chips, the nearest index that must be refused. Neither the
    // state nor the highlight moves.
    logic->SelectChip(5);
    EXPECT_EQ(state.chipIndex, 3) << "no chip of the table: kept, with one line";
    EXPECT_EQ(views.Names(), std::vector<std::string>{"HighlightChip 3"});
    EXPECT_EQ(Errors(), 1u);
}

TEST_F(Bet15RoundLogicTest, ABetAndARepeatLeaveOnlyInTheBettingPhase)
{
    // The strings only label the failure messages; the calls themselves pick what is sent.
    const std::pair<const char*, std::function<void()>> requests[] = {{"61", [&] { logic->PlaceBet(14); }},
                                                                      {"84", [&] { logic->RepeatBets(); }}};
    // Runs on across both requests because the log is not cleared between them: the bet brings it
    // to 1, the repeat to 2. The phases 0, 2 and 3 must leave it where it was.
    size_t sent = 0;
    for (const auto& [subId, request] : requests)
    {
        for (const int32_t phase : {0, 2, 3})
        {
            state.phase = phase;
            request();
        }
        EXPECT_EQ(NothingSentLines(), sent) << "no " << subId << " outside the betting phase";
        state.phase = 1;
        request();
        EXPECT_EQ(NothingSentLines(), ++sent) << subId << " goes to the (unattached) controller";
    }
}

TEST_F(Bet15RoundLogicTest, ARefusedApplicationShowsTheTipAndKeepsTheState)
{
    // The count is static and may already have been raised, so the test compares against its value
    // before the delivery.
    const int32_t shown = GameHall::TipPanel::ShownCount();
    Bet15BankerApplyResult refused{};
    // The record also names the own chair as banker with a score of 99, so a handler that took the
    // banker fields before checking the refusal would be caught below.
    refused.refused = 1;
    refused.applicantChair = kOwnChair;
    refused.bankerChair = kOwnChair;
    refused.bankerScore = 99;
    Deliver<Bet15BankerApplyResultEvent>(refused);
    ASSERT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
    const GameHall::TipPanel::Tip& tip = GameHall::TipPanel::Current();
    EXPECT_FALSE(tip.flag1);
    EXPECT_TRUE(tip.flag2);
    EXPECT_FALSE(tip.flag3);
    EXPECT_EQ(tip.seconds, 3.0f);
    EXPECT_EQ(state.bankerChair, kNoChair);
    EXPECT_EQ(state.bankerScore, 0);
    EXPECT_FALSE(state.isBanker);
    EXPECT_TRUE(views.calls.empty());
}

TEST_F(Bet15RoundLogicTest, AnAcceptedOwnApplicationMakesTheBankerAndOffersTheCancel)
{
    // A zeroed record counts as accepted, since refused is 0.
    Bet15BankerApplyResult accepted{};
    accepted.applicantChair = kOwnChair;
    accepted.bankerChair = kOwnChair;
    accepted.bankerRounds = 4;
    accepted.bankerScore = 123;
    accepted.bankerQueue[0] = kOtherChair;
    Deliver<Bet15BankerApplyResultEvent>(accepted);
    EXPECT_TRUE(state.isBanker);
    EXPECT_EQ(state.bankerChair, kOwnChair);
    EXPECT_EQ(state.bankerRounds, 4);
    EXPECT_EQ(state.bankerScore, 123);
    EXPECT_EQ(state.bankerQueue[0], kOtherChair);
    // The order is fixed: the banker's views come first, then the applicant's button, and the
    // table info last, once the state is complete.
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"ShowBankerIcon", "DisableBetting", "ShowCancelButton", "RefreshInfo"}));
}

// One record names the own chair as both leaving and new banker. The apply button appears first
// and the banker views follow, so isBanker ends true; handled the other way round it would end
// false.
TEST_F(Bet15RoundLogicTest, TheOwnChairLeavingAndBecomingTheBankerEndsAsBanker)
{
    Bet15BankerChanged change{};
    change.bankerChair = kOwnChair;
    change.leavingChair = kOwnChair;
    change.bankerRounds = 2;
    change.bankerScore = 55;
    Deliver<Bet15BankerChangedEvent>(change);
    EXPECT_TRUE(state.isBanker);
    EXPECT_EQ(state.bankerScore, 55);
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"ShowApplyButton", "ShowBankerIcon", "DisableBetting", "RefreshInfo"}));

    views.calls.clear();
    // The leaving chair is still the own one, but another chair takes over, so the flag falls and
    // the banker views stay untouched.
    change.bankerChair = kOtherChair;
    Deliver<Bet15BankerChangedEvent>(change);
    EXPECT_FALSE(state.isBanker);
    EXPECT_EQ(state.bankerChair, kOtherChair);
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"ShowApplyButton", "RefreshInfo"}));
}

TEST_F(Bet15RoundLogicTest, RepeatedBetsAddOnlyPositiveEntriesAndChargeOnlyTheOwnChair)
{
    state.areaTotals[0] = 10;
    state.myScore = 1000;
    // Area 0 goes from 10 to 15 and area 3 from 0 to 7, while -3 and 0 are passed over. The chair
    // is not the own one, so neither the bets nor the score may move.
    Deliver<Bet15BetsRepeatedEvent>(Amounts(kOtherChair, {5, -3, 0, 7}));
    EXPECT_EQ(state.areaTotals[0], 15);
    EXPECT_EQ(state.areaTotals[1], 0) << "a negative entry is not added";
    EXPECT_EQ(state.areaTotals[3], 7);
    EXPECT_EQ(state.myBets, (std::array<int64_t, kAreaCount>{}));
    EXPECT_EQ(state.myScore, 1000);

    // The own list costs 100 + 200 = 300, taking the score from 1000 to 700, and area 0 rises from
    // 15 to 115.
    Deliver<Bet15BetsRepeatedEvent>(Amounts(kOwnChair, {100, 0, 0, 0, 200}));
    EXPECT_EQ(state.myBets[0], 100);
    EXPECT_EQ(state.myBets[4], 200);
    EXPECT_EQ(state.myScore, 700);
    EXPECT_EQ(state.areaTotals[0], 115) << "the own repeated bets are added too";
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"RefreshAreas", "RefreshTotals", "RefreshAreas", "RefreshTotals"}));
}

TEST_F(Bet15RoundLogicTest, RepeatedBetsAndTotalsBeyondTheRangeStopAtItsLimits)
{
    constexpr int64_t kHigh = std::numeric_limits<int64_t>::max(), kLow = std::numeric_limits<int64_t>::min();
    // Both values sit one step from a limit. The three maxima sum to the maximum; taking that from
    // the minimum plus 1 stops at the minimum, and adding the maximum to area 0 stops at the
    // maximum.
    state.areaTotals[0] = kHigh - 1;
    state.myScore = kLow + 1;
    Deliver<Bet15BetsRepeatedEvent>(Amounts(kOwnChair, {kHigh, kHigh, kHigh}));
    EXPECT_EQ(Bet15RoundLogic::SumMyBets(), kHigh);
    EXPECT_EQ(state.myScore, kLow);
    EXPECT_EQ(state.areaTotals[0], kHigh);
    EXPECT_EQ(Bet15RoundLogic::SumAreaTotals(), kHigh);
    // A lower bound, because a sum that is cut off logs anew on each call: the handler calls
    // SumMyBets and so does the test.
    EXPECT_GE(log.CountContaining("leaves the amounts' range"), 4u);

    // Already at the lowest value, so subtracting the huge own bets must leave it there and not
    // wrap to a positive total.
    state.tableTotal = kLow;
    Bet15RoundLogic::RefundMyBets();
    EXPECT_EQ(state.tableTotal, kLow);
}

TEST_F(Bet15RoundLogicTest, ClearedBetsReplaceTheTotalsOrRefundTheOwn)
{
    state.areaTotals[0] = 50;
    state.areaTotals[2] = 9;
    Deliver<Bet15BetsClearedEvent>(Amounts(kOtherChair, {20}));
    EXPECT_EQ(state.areaTotals[0], 20);
    EXPECT_EQ(state.areaTotals[2], 0) << "replaced wholesale";

    // The refund gives 20 - 15 = 5 for the area and the table, and 100 + 15 = 115 for the score.
    // The 999 in the record would show up in area 0 if the list were used for the own chair.
    state.myBets[0] = 15;
    state.tableTotal = 20;
    state.myScore = 100;
    Deliver<Bet15BetsClearedEvent>(Amounts(kOwnChair, {999}));
    EXPECT_EQ(state.areaTotals[0], 5);
    EXPECT_EQ(state.tableTotal, 5);
    EXPECT_EQ(state.myScore, 115);
    EXPECT_EQ(state.myBets[0], 0);

    Bet15RoundLogic::RefundMyBets();
    EXPECT_EQ(state.myScore, 115) << "no own bets: nothing changes";
    // Clears the 5 that the refund left in both totals.
    Bet15RoundLogic::ClearAllBets();
    EXPECT_EQ(Bet15RoundLogic::SumAreaTotals(), 0);
    EXPECT_EQ(state.tableTotal, 0);
}

TEST_F(Bet15RoundLogicTest, TheScenesSetTheirPhaseFirstAndLoadTheTable)
{
    // Nearly all the fields get a value of their own, so a field copied into the wrong place shows
    // up in the checks.
    Bet15SceneRecord scene{};
    scene.betSeconds = 17;
    scene.freeSeconds = 6;
    scene.countdown = 4;
    scene.resultSeconds = 9;
    scene.bankerChair = kOtherChair;
    scene.statusFlag = 2;
    scene.bankerRounds = 3;
    scene.statusCount = 8;
    scene.statusValue = 70;
    scene.bankerScore = 71;
    scene.bankerValue = 72;
    scene.historyKinds[9] = 12;
    scene.historyValues[9] = 13;
    scene.bankerQueue[0] = kOwnChair;
    // Differs from the default 0, so a handler that wrote a phase of its own for the idle scene
    // would be noticed.
    state.phase = 3;
    Deliver<Bet15SceneIdleEvent>(scene);
    EXPECT_EQ(state.phase, 3) << "the idle scene keeps the phase";
    EXPECT_EQ(state.betSeconds, 17);
    EXPECT_EQ(state.freeSeconds, 6);
    EXPECT_EQ(state.countdown, 4);
    EXPECT_EQ(state.resultSeconds, 9);
    EXPECT_EQ(state.bankerChair, kOtherChair);
    EXPECT_EQ(state.statusFlag, 2);
    EXPECT_EQ(state.bankerRounds, 3);
    EXPECT_EQ(state.statusCount, 8);
    EXPECT_EQ(state.statusValue + state.bankerScore + state.bankerValue, 70 + 71 + 72);
    EXPECT_EQ(state.historyKinds[9], 12);
    EXPECT_EQ(state.historyValues[9], 13);
    EXPECT_TRUE(Bet15RoundLogic::IsInBankerQueue());
    EXPECT_EQ(state.myName, u"player01");
    // The user's balance of 900 does not end up here, as the score is taken from the seat after
    // the scene is loaded.
    EXPECT_EQ(state.myScore, 0) << "then the coins of the own chair, on which nobody sits here";
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"HistoryRefresh", "RefreshPlayer", "RefreshInfo"}));

    // Pairs of status and expected phase. Each pass starts from phase 3, which none of them
    // expects, so the phase checked must come from the delivery.
    const std::pair<int32_t, int32_t> phases[] = {{22, 2}, {20, 0}, {21, 1}};
    for (const auto& [status, phase] : phases)
    {
        views.calls.clear();
        state.phase = 3;
        if (status == 22)
            Deliver<Bet15SceneResultEvent>(scene);
        else if (status == 20)
            Deliver<Bet15SceneFreeEvent>(scene);
        else
            Deliver<Bet15SceneBettingEvent>(scene);
        EXPECT_EQ(state.phase, phase) << status;
        ASSERT_FALSE(views.calls.empty());
        // The recording views note the phase at each call, so the first entry proves the order and
        // not just the final value.
        EXPECT_EQ(views.calls[0].phase, phase) << status << ": the phase is set before the figures are shown";
    }
}

TEST_F(Bet15RoundLogicTest, TheHistoryBarRedrawsAtTheRevealNotAtTheResult)
{
    Bet15RoundResult result{};
    result.historyKinds[0] = 4;
    // The numbers 1 to 6 trace the pairs to their fields: pairA to the banker's value and score,
    // pairB and pairC to the two fields of each result.
    result.pairA[0] = 1;
    result.pairA[1] = 2;
    result.pairB[0] = 3;
    result.pairB[1] = 4;
    result.pairC[0] = 5;
    result.pairC[1] = 6;
    Deliver<Bet15RoundResultEvent>(result);
    EXPECT_EQ(state.historyKinds[0], 4);
    EXPECT_EQ(std::vector<int64_t>({state.bankerValue, state.bankerScore, state.resultB1, state.resultB2, state.resultC1, state.resultC2}),
              std::vector<int64_t>({1, 2, 3, 4, 5, 6}));
    // The history data has changed, yet no HistoryRefresh is recorded; the redraw waits for the
    // reveal below, which also sets phase 3.
    EXPECT_EQ(views.Names(), std::vector<std::string>{"UpdateLastResultKind"});

    views.calls.clear();
    // This event is built without a record, so Deliver does not fit and its two steps are written
    // out.
    bus->Post(sr::New<Bet15ResultRevealEvent>());
    DeliveredKeys();
    EXPECT_EQ(state.phase, 3);
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"HistoryRefresh", "ShowFigures", "RefreshPlayer", "RefreshInfo"}));
}

// The logic does not listen for this event, so the effects checked here come from the presenter.
TEST_F(Bet15RoundLogicTest, TheBankerClearedLeavesNoBankerAndOffersTheApplication)
{
    state.bankerChair = kOtherChair;
    Deliver<Bet15BankerClearedEvent>(Bet15BankerCleared{0});
    EXPECT_EQ(state.bankerChair, kNoChair);
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"RefreshBanker", "ShowApplyButton"}));
}

TEST_F(Bet15RoundLogicTest, TheListenersHearTheirKeysOnlyWhileActive)
{
    // The keys the table view and the scene handle (7, 13, 10) reach neither behaviour.
    Deliver<Bet15AreaAmountsEvent>(Bet15AreaAmounts{});
    Deliver<Bet15BetResultEvent>(Bet15BetResult{});
    Deliver<Bet15ResultShowEvent>(Bet15ResultShow{});
    EXPECT_TRUE(views.calls.empty());

    presenter->OnDisable();
    logic->OnDisable();
    // Set so that a listener still attached would be seen: the cleared event would reset it to
    // kNoChair, and the bet list would put 20 in area 0.
    state.bankerChair = kOtherChair;
    Deliver<Bet15BankerClearedEvent>(Bet15BankerCleared{0});
    Deliver<Bet15BetsClearedEvent>(Amounts(kOtherChair, {20}));
    EXPECT_EQ(state.bankerChair, kOtherChair);
    EXPECT_EQ(state.areaTotals[0], 0);
    EXPECT_TRUE(views.calls.empty());
    // Enabled again so that the OnDisable calls in the destructor have listeners to remove.
    presenter->OnEnable();
    logic->OnEnable();
}

TEST_F(Bet15RoundLogicTest, TheSettingsToggleOpensThenCloses)
{
    // Called directly, with no event involved: the flag on the presenter decides whether a call
    // opens or closes.
    presenter->ToggleSettings();
    EXPECT_TRUE(presenter->settingsOpen);
    presenter->ToggleSettings();
    EXPECT_FALSE(presenter->settingsOpen);
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"SettingsOpen", "SettingsClose"}));
}

TEST_F(Bet15RoundLogicTest, AMissingViewIsOneLineAndTheStateStillFollows)
{
    // Takes away the table view alone. The state must still be updated, with one logged error in
    // place of the call that cannot be made.
    Bet15TableView::set_Instance(nullptr);
    Deliver<Bet15BankerClearedEvent>(Bet15BankerCleared{0});
    EXPECT_EQ(state.bankerChair, kNoChair);
    EXPECT_EQ(Errors(), 1u);
    EXPECT_EQ(log.CountContaining("no table view"), 1u);
    // Put back so that the fixture is taken down with the same view registered as at the start.
    Bet15TableView::set_Instance(&views);
}
} // namespace
} // namespace Bet15
