// The banker table's listeners in the running engine: the deal start's hand for any sign, the free
// phase's status by the banker's rounds, the settlement 3 s after the end and closed 8 s after the
// next free phase, a bank answer for another user, a table joined while dealing, the amount
// notice for a chair beyond the table, and the listeners gone with their object.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/TablePhase.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
// Every view and the handlers sit on real scene objects and share the bus and the model
// singletons, so a test posts a record and then reads texts and models instead of calling a
// listener.
class TableEventHandlersTest : public Testing::BankerSceneTest
{
protected:
    // New models are stored before a view or the handlers start, so figures from an earlier test
    // cannot leak in and whatever looks up a model finds the new one. The handlers start last,
    // when the views they feed are in place.
    TableEventHandlersTest()
    {
        TablePhase::StoreInstance(std::make_unique<TablePhase>());
        OwnInfoData::StoreInstance(std::make_unique<OwnInfoData>());
        SettlementData::StoreInstance(std::make_unique<SettlementData>());
        BankerQueueModel::StoreInstance(std::make_unique<BankerQueueModel>());
        BankerInfoModel::StoreInstance(std::make_unique<BankerInfoModel>());
        KolviEngine::GameObject* phases = NewObject("Phases");
        for (int32_t label = 0; label < TablePhase::kLabelCount; ++label)
            Child(phases, ("Phase" + std::to_string(label)).c_str());
        Add<PhaseView>(phases)->Start();
        own = NewTextView<OwnInfoPanel>("OwnInfo", {"Name", "Score", "Gold"});
        messages = NewTextView<MessageView>("Messages", {MessageView::kTextChild});
        KolviEngine::GameObject* settlementObject = NewObject("Settlement");
        KolviEngine::GameObject* root = Child(settlementObject, "Root");
        for (const char* name : {"Win", "Stake", "Third"})
            NewGraphic<KolviEngine::UI::Text>(name, root);
        // The root starts hidden, so the settlement test can take an active root as proof that the
        // delayed settlement ran.
        root->SetActive(false);
        settlement = Add<SettlementPanel>(settlementObject);
        settlement->Start();
        KolviEngine::GameObject* bankObject = NewObject("Bank");
        KolviEngine::GameObject* bankRoot = Child(bankObject, "Root");
        NewGraphic<KolviEngine::UI::Text>("InHand", bankRoot);
        NewGraphic<KolviEngine::UI::Text>("InBank", bankRoot);
        bank = Add<BankPanel>(bankObject);
        bank->Start();
        KolviEngine::GameObject* arrowObject = NewObject("Arrow");
        Child(arrowObject, "Arrow");
        arrow = Add<DealStartArrow>(arrowObject);
        arrow->Start();
        handlers = Add<TableEventHandlers>(NewObject("Handlers"));
        handlers->Start();
    }
    // Posts the record as an event of type E and dispatches until the queue is empty, so events
    // that a listener posts in turn are handled before the checks. Delayed work does not run here;
    // it needs RunFrames.
    template<class E, class R>
    void Deliver(const R& record)
    {
        bus->Post(sr::New<E>(record));
        while (bus->QueuedCount() > 0)
            bus->DispatchOne();
    }
    // Builds a free phase with no banker and an empty queue. Both hold chair numbers, so they are
    // set to -1; left at zero they would name chair 0.
    static GameFreeRecord Free(int32_t rounds)
    {
        GameFreeRecord record{};
        std::fill(std::begin(record.bankerQueue), std::end(record.bankerQueue), int16_t(-1));
        record.bankerRounds = rounds;
        record.bankerChair = -1;
        return record;
    }

    sr::Ref<OwnInfoPanel> own;
    sr::Ref<MessageView> messages;
    sr::Ref<SettlementPanel> settlement;
    sr::Ref<BankPanel> bank;
    sr::Ref<DealStartArrow> arrow;
    sr::Ref<TableEventHandlers> handlers;
};

TEST_F(TableEventHandlersTest, ADealStartOfAnySignGivesAHandFromZeroToFour)
{
    // The hand is the value modulo 5, wrapped to stay non-negative: -3 % 5 is -3 in C++, and
    // adding 5 gives 2. INT32_MIN also leaves -3 and gives 2. Taking the absolute value would give
    // 3 for -3 and would overflow for INT32_MIN.
    const std::pair<int32_t, int32_t> cases[] = {{7, 2}, {5, 0}, {-3, 2}, {9, 4}, {-10, 0}, {INT32_MIN, 2}};
    for (const auto& [value, hand] : cases)
    {
        Deliver<DealStartEvent>(DealStartRecord{value});
        EXPECT_EQ(TableData::get_Instance().dealStartHand, hand) << value;
        // The arrow counts hands from one while the table data counts from zero: value 9 gives
        // hand 4 and arrow 5.
        EXPECT_EQ(arrow->hand, hand + 1) << value;
    }
}

TEST_F(TableEventHandlersTest, TheFreePhaseIsTwentyWhileABankerHasRounds)
{
    // The free record carries no time here, so the 12 seen in the countdown must come from the
    // table data.
    TableData::get_Instance().freeSeconds = 12;
    Deliver<GameFreeEvent>(Free(0));
    EXPECT_EQ(TableData::get_Instance().phase, 0);
    EXPECT_EQ(TablePhase::get_Instance().get_LabelIndex(), 0);
    EXPECT_EQ(CountdownModel::get_Instance().seconds, 12);
    Deliver<GameFreeEvent>(Free(3));
    EXPECT_EQ(TableData::get_Instance().phase, 20);
    EXPECT_EQ(TablePhase::get_Instance().get_LabelIndex(), 1);
}

TEST_F(TableEventHandlersTest, TheSettlementShowsThreeSecondsAfterTheEndAndClosesEightAfterTheNextFreePhase)
{
    // The stake comes back together with the win: 4000 + 1000 + 900 gives the 5900 expected below.
    own->SetGold(4000);
    TableData::get_Instance().ownBetSum = 1000;
    GameEndRecord end{};
    end.ownWin = 900;
    end.settleFigure = 77;
    Deliver<GameEndEvent>(end);
    EXPECT_EQ(TableData::get_Instance().phase, 23);
    EXPECT_EQ(CountdownModel::get_Instance().seconds, 5);
    // At 60 frames a second the 3 s delay ends near frame 180. The checks at 170 and 190 leave ten
    // frames of slack on either side.
    RunFrames(170);
    EXPECT_FALSE(settlement->root->get_activeSelf());
    RunFrames(20);
    EXPECT_TRUE(settlement->root->get_activeSelf());
    EXPECT_EQ(TextOf(settlement->stakeText.Get()), "1000");
    EXPECT_EQ(TextOf(own->goldText.Get()), "5900");
    // The stake is cleared once settled, so it cannot be added to the gold a second time.
    EXPECT_EQ(TableData::get_Instance().ownBetSum, 0);

    // These two seconds separate the two possible starting points of the 8 s. Counted from the
    // moment the panel appeared, it would already be closed at the next check; it is still open
    // because the count begins at the free phase.
    RunFrames(120);
    Deliver<GameFreeEvent>(Free(0));
    // This is 470 frames, just short of the 480 that make 8 s; the 20 that follow pass the limit.
    RunFrames(7 * 60 + 50);
    EXPECT_TRUE(settlement->root->get_activeSelf());
    RunFrames(20);
    EXPECT_FALSE(settlement->root->get_activeSelf());
}

TEST_F(TableEventHandlersTest, ABankAnswerForAnotherUserStoresTheFiguresOnly)
{
    SeatPlayers(5000);
    own->SetGold(5000);
    // The third figure is the gold in the bank and the fourth the gold in hand. Both reach the
    // table data whoever the answer is for, but the gold text, the bank panel and the message
    // depend on the user id.
    Deliver<BankResultEvent>(BankResultRecord{kOwnUserId + 1, 0, 700, 300, 0});
    EXPECT_EQ(TableData::get_Instance().goldInBank, 700);
    EXPECT_EQ(TableData::get_Instance().goldInHand, 300);
    EXPECT_EQ(TextOf(own->goldText.Get()), "5000");
    EXPECT_EQ(TextOf(bank->inHandText.Get()), "");
    EXPECT_EQ(TextOf(messages->messageText.Get()), "");

    Deliver<BankResultEvent>(BankResultRecord{kOwnUserId, 0, 800, 200, 0});
    EXPECT_EQ(TextOf(own->goldText.Get()), "200");
    // One joined string checks both texts, in hand first, so swapped figures would show as
    // 800/200.
    EXPECT_EQ(TextOf(bank->inHandText.Get()) + "/" + TextOf(bank->inBankText.Get()), "200/800");
    EXPECT_EQ(TextOf(messages->messageText.Get()), sr::Utf16ToUtf8(TableEventHandlers::kBankDone));
}

TEST_F(TableEventHandlersTest, JoiningWhileDealingRestoresTheFiguresAndTheQueue)
{
    SeatPlayers(6400, {{2, "waiting"}});
    // A score other than zero is needed here, or the reset on joining could not be seen.
    own->SetScore(55);
    SceneDealRecord scene{};
    // The scene records nest: dealing holds betting, which holds the free scene. The prefix is
    // thus filled in place, inside the record that is delivered.
    SceneFreeRecord& prefix = scene.bet.free;
    prefix.status = 22;
    prefix.betSeconds = 15;
    prefix.dealSeconds = 20;
    prefix.freeSeconds = 5;
    // The time left differs from the three phase lengths, so a countdown of 8 can only have come
    // from this field.
    prefix.secondsLeft = 8;
    prefix.bankerChair = -1;
    prefix.bankerMinGold = 10000;
    prefix.myGold = 6400;
    const int64_t chips[kChipCount] = {100, 1000, 10000, 100000, 1000000, 10000000};
    std::memcpy(prefix.chipValues, chips, sizeof(chips));
    // The record is packed: the queue is filled through its bytes, not a reference to the array.
    int16_t queue[sizeof(prefix.bankerQueue) / sizeof(int16_t)];
    std::fill(std::begin(queue), std::end(queue), int16_t(-1));
    queue[0] = 2;
    std::memcpy(prefix.bankerQueue, queue, sizeof(queue));
    scene.bet.roundValue = 33;
    // A card is set so that the empty card list checked at the end means that drawing was skipped,
    // not that nothing was dealt.
    scene.cards[0] = 13;
    Deliver<SceneDealEvent>(scene);
    const TableData& data = TableData::get_Instance();
    EXPECT_EQ(data.phase, 22);
    EXPECT_EQ(data.dealSeconds, 20);
    EXPECT_EQ(data.bankerMinGold, 10000);
    EXPECT_EQ(data.roundValue, 33);
    // This must be an ASSERT, because the next line dereferences the array and would crash if it
    // were null.
    ASSERT_TRUE(data.chipValues);
    EXPECT_EQ((*data.chipValues)[5], 10000000);
    EXPECT_EQ(data.bankerQueue[0], 2);
    // The queue is kept twice, in the table data and in the queue model, and joining has to fill
    // both.
    EXPECT_EQ(BankerQueueModel::get_Instance().queue[0], 2);
    EXPECT_EQ(CountdownModel::get_Instance().seconds, 8);
    EXPECT_EQ(TextOf(own->scoreText.Get()), "0") << "joining resets the score";
    EXPECT_EQ(TextOf(own->goldText.Get()), "6400");
    EXPECT_TRUE(data.fifthCards.empty()) << "no cards drawn on joining";
}

TEST_F(TableEventHandlersTest, AnAmountNoticeNamesThePlayerAndAChairBeyondTheTableIsALine)
{
    SeatPlayers(5000, {{3, "lucky"}});
    Deliver<PlayerAmountNoticeEvent>(PlayerAmountRecord{3, 880});
    EXPECT_EQ(TextOf(messages->messageText.Get()), "lucky 880");
    // The text is emptied so that the last check can tell a new message from the one left by chair
    // 3.
    messages->messageText->set_text(Text(""));
    // One chair lies above the range and one below it; each must leave one log line and not be
    // used as an index.
    Deliver<PlayerAmountNoticeEvent>(PlayerAmountRecord{40, 1});
    Deliver<PlayerAmountNoticeEvent>(PlayerAmountRecord{-2, 1});
    EXPECT_EQ(lines.CountContaining("beyond the table"), 2u);
    // Chair 6 is within the table but empty, so the notice passes the range check and still shows
    // nothing.
    Deliver<PlayerAmountNoticeEvent>(PlayerAmountRecord{6, 1});
    EXPECT_EQ(TextOf(messages->messageText.Get()), "") << "nobody sits there";
}

TEST_F(TableEventHandlersTest, TheListenersGoWithTheirObject)
{
    // The immediate form runs OnDestroy before it returns, so the listeners are already removed
    // when the next event is posted.
    KolviEngine::Object::DestroyImmediate(handlers->get_gameObject().Get());
    // Value 3 would store hand 3, so a hand still at 0 proves that no listener ran. A multiple of
    // 5 would prove nothing.
    Deliver<DealStartEvent>(DealStartRecord{3});
    EXPECT_EQ(TableData::get_Instance().dealStartHand, 0);
}
} // namespace
} // namespace BankerAreas
