// The ready and choice panel in the running engine over a connection that keeps the requests: the
// rules' marks and the ready clock (none in a private room), its end at once for 0 and the table
// left when it runs out, both ready requests, the deal hiding the marks and offering the choice,
// the derived choice kinds in record 72, a choice broadcast stored and spoken, late ready records.
#include <gtest/gtest.h>

#include "Game/Core/Data/HallRecords.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Games/Landlord/ReadyChoicePanel.h"
#include "Game/Games/Landlord/ShowHandPanel.h"
#include "Game/Games/Landlord/TableCommands.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
constexpr int32_t kReadyOwnChair = 1;
using Requests = std::vector<std::pair<int32_t, std::vector<uint8_t>>>;

class ReadyChoicePanelTest : public Testing::LandlordSceneTest
{
protected:
    ReadyChoicePanelTest()
    {
        SeatOwn(kReadyOwnChair);
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Attach();
        KolviEngine::GameObject* object = NewObject("Ready");
        for (const char* name : ReadyChoicePanel::kMarks)
            Child(object, name)->SetActive(false);
        for (const char* name : {ReadyChoicePanel::kReadyWithOption, ReadyChoicePanel::kReady, ReadyChoicePanel::kChoice})
        {
            KolviEngine::GameObject* button = Child(object, name);
            button->AddComponent<KolviEngine::UI::Button>();
            button->SetActive(false);
        }
        KolviEngine::GameObject* clock = Child(object, ReadyChoicePanel::kClock);
        NewGraphic<KolviEngine::UI::Image>(ReadyChoicePanel::kTens, clock);
        NewGraphic<KolviEngine::UI::Image>(ReadyChoicePanel::kUnits, clock);
        panel = Add<ReadyChoicePanel>(object);
        RunFrames(1);
        NotifyCenter::RegisterPanel(panel.Get());
        leave = GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent>) { ++leaves; });
        bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::LeaveGame).Get(), leave.Get());
    }
    ~ReadyChoicePanelTest() override { GameHall::GameSession::get_Instance()->set_Connection(nullptr); }
    static bool Active(KolviEngine::GameObject* object) { return object && object->get_activeSelf(); }
    // Own, seat 0 and seat 1 marks; both ready buttons; the clock; the choice button.
    std::vector<bool> Shown() const
    {
        return {Active(panel->OwnMark.Get()),     Active(panel->Seat0Mark.Get()),   Active(panel->Seat1Mark.Get()),
                Active(panel->ReadyWithOptionButton.Get()), Active(panel->ReadyButton.Get()),
                Active(panel->ClockObject.Get()), Active(panel->ChoiceButton.Get())};
    }
    static void PostRules(std::array<uint8_t, 3> ready)
    {
        const sr::Ref<ChairFlagsHolder> flags = sr::New<ChairFlagsHolder>();
        flags->Flags = ready;
        NotifyCenter::Post(Notice::IdleSceneRelay, flags.Get());
    }
    static void PostDeal(std::array<uint8_t, 3> choices)
    {
        HandStartInfo start{};
        std::copy(choices.begin(), choices.end(), start.ChairChoices);
        CardLogic::get_Instance().Multiplier.ShowOnPlayFlags[0] = choices[0];
        CardLogic::get_Instance().Multiplier.ShowOnPlayFlags[1] = choices[1];
        CardLogic::get_Instance().Multiplier.ShowOnPlayFlags[2] = choices[2];
        NotifyCenter::Post(Notice::HandStartRelay, RecordNotice::Of(start).Get());
    }
    static void PostSeatReady(int32_t table, int32_t chair, bool flag)
    {
        const sr::Ref<GameCore::TableNoticeEvent> seat = sr::New<GameCore::TableNoticeEvent>();
        seat->First = table;
        seat->Second = chair;
        seat->Flag = flag;
        NotifyCenter::Post(Notice::CoreRelay32, seat.Get());
    }
    void Leaves()
    {
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    void Click(KolviEngine::GameObject* button) { button->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke(); }

    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<ReadyChoicePanel> panel;
    sr::Ref<GameCore::EventCallback> leave;
    int32_t leaves = 0;
};

// The rules mark the ready seats (chair 2 is view seat 0 for own chair 1) and start the clock:
// 3 shows 3, 2, 1, 0 a second apart and leaves the table at 0.
TEST_F(ReadyChoicePanelTest, TheRulesMarkTheReadySeatsAndTheClockLeavesTheTableWhenItRunsOut)
{
    logic.RuleByte1 = 3;
    PostRules({0, 0, 1});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, true, true, true, false}));
    EXPECT_EQ(panel->ClockShown, 3);
    RunFrames(15, 0.1);
    EXPECT_EQ(panel->ClockShown, 2);
    RunFrames(10, 0.1);
    EXPECT_EQ(panel->ClockShown, 1);
    Leaves();
    EXPECT_EQ(leaves, 0);
    RunFrames(10, 0.1);
    EXPECT_EQ(panel->ClockShown, 0);
    EXPECT_FALSE(Active(panel->ClockObject.Get()));
    Leaves();
    EXPECT_EQ(leaves, 1);
}

TEST_F(ReadyChoicePanelTest, AClockOfZeroLeavesAtOnceAndAPrivateRoomRunsNoClock)
{
    logic.RuleByte1 = 0;
    NotifyCenter::Post(Notice::ResetRelayE);
    RunFrames(1);
    Leaves();
    EXPECT_EQ(leaves, 1) << "no second passes";

    GameCore::RoomRecord record{};
    record.chairCount = 3;
    record.tableCount = 1;
    record.privateFlag = 1;
    connection->Room = GameCore::RoomInfo::FromRecord(record);
    logic.RuleByte1 = 5;
    NotifyCenter::Post(Notice::ResetRelayE);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, true, true, false, false}));
    RunFrames(100, 0.1);
    Leaves();
    EXPECT_EQ(leaves, 1);
}

TEST_F(ReadyChoicePanelTest, ReadyWithTheOptionSendsItsFourBytesAndThePlainReadyAnEmptyOne)
{
    logic.RuleByte1 = 15;
    PostRules({0, 0, 0});
    Click(panel->ReadyWithOptionButton.Get());
    Click(panel->ReadyButton.Get());
    EXPECT_EQ(connection->Sent, (Requests{{1, {1, 1, uint8_t(kReadyOwnChair), 0}}, {1, {}}}));
}

// The deal hides the marks, the buttons and the clock, and offers the choice to a chair that has
// none; the button's choice is 72 with the kind the own level picks in the value at byte 56.
TEST_F(ReadyChoicePanelTest, TheDealOffersTheChoiceWhoseKindTheOwnLevelPicks)
{
    logic.RuleByte1 = 15;
    PostRules({1, 1, 1});
    PostDeal({0, 0, 0});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false, false, false, true}));
    PostDeal({0, 2, 0});
    EXPECT_FALSE(Active(panel->ChoiceButton.Get())) << "the own chair has chosen";

    for (const auto& [level, kind] : {std::pair{9, 4}, {10, 3}, {16, 3}, {17, 2}})
    {
        connection->Sent.clear();
        logic.ChairLevels[kReadyOwnChair] = uint8_t(level);
        Click(panel->ChoiceButton.Get());
        ASSERT_EQ(connection->Sent.size(), 1u);
        EXPECT_EQ(connection->Sent[0].first, 72);
        const std::vector<uint8_t>& bytes = connection->Sent[0].second;
        ASSERT_EQ(bytes.size(), 64u);
        std::vector<uint8_t> expected(64, 0);
        expected[0] = uint8_t(kReadyOwnChair);
        expected[56] = uint8_t(kind);
        EXPECT_EQ(bytes, expected) << "level " << level;
    }
    connection->Sent.clear();
    panel->SendChoice(7);
    ASSERT_EQ(connection->Sent.size(), 1u);
    EXPECT_EQ(connection->Sent[0].second[56], 7) << "a given kind goes unchanged";
}

TEST_F(ReadyChoicePanelTest, AChoiceBroadcastIsStoredAndSpokenUnlessItIsZero)
{
    PostDeal({0, 0, 0});
    ASSERT_TRUE(Active(panel->ChoiceButton.Get()));
    LandlordRecord72 record{};
    record.Chair = 2;
    record.Shown = 0;
    NotifyCenter::Post(Notice::HandShownRelay12, RecordNotice::Of(record).Get());
    EXPECT_EQ(logic.Multiplier.ShowOnPlayFlags[2], 0);
    EXPECT_EQ(panel->LastVoice, "") << "0 speaks nothing";
    EXPECT_TRUE(Active(panel->ChoiceButton.Get())) << "another chair's choice";

    record.Chair = uint8_t(kReadyOwnChair);
    record.Shown = 3;
    NotifyCenter::Post(Notice::HandShownRelay13, RecordNotice::Of(record).Get());
    EXPECT_EQ(logic.Multiplier.ShowOnPlayFlags[kReadyOwnChair], 3);
    EXPECT_FALSE(Active(panel->ChoiceButton.Get()));
    EXPECT_EQ(panel->LastVoice, ShowHandPanel::VoiceClip(logic.VoicePrefix(kReadyOwnChair), 3));
}

// A seat's ready state marks its seat on the own table; the own ready hides the buttons and stops
// the clock; once dealt, late ready records mark nothing until a stand-up or a ready phase.
TEST_F(ReadyChoicePanelTest, ReadyRecordsMarkTheOwnTablesSeatsUntilTheDeal)
{
    logic.RuleByte1 = 15;
    PostRules({0, 0, 0});
    const int32_t table = GameController::Instance()->GetMyPlayer()->get_TableId();
    PostSeatReady(table + 1, 0, true);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, true, true, true, false})) << "another table";
    PostSeatReady(table, 0, true);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, true, true, true, false}));
    PostSeatReady(table, kReadyOwnChair, true);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, true, false, false, false, false}));
    PostDeal({1, 1, 1});
    PostSeatReady(table, 2, true);
    EXPECT_FALSE(Active(panel->Seat0Mark.Get())) << "dealt";
    NotifyCenter::Post(Notice::ResetRelayE);
    PostSeatReady(table, 2, true);
    EXPECT_TRUE(Active(panel->Seat0Mark.Get()));
}
// The room's ready notice reaches the seat marks through the controller and the relay: a chair of
// the own table marks its seat, another table's marks nothing.
TEST_F(ReadyChoicePanelTest, TheRoomsReadyNoticeMarksTheSeatThroughTheRelay)
{
    GameCore::RoomRecord record{};
    record.chairCount = 3;
    record.tableCount = 10;
    connection->Room = GameCore::RoomInfo::FromRecord(record);
    GameController::Instance()->Enter();
    logic.AddListeners();
    logic.RuleByte1 = 15;
    PostRules({0, 0, 0});
    const int32_t table = GameController::Instance()->GetMyPlayer()->get_TableId();

    GameController::Instance()->OnReadyChanged(table + 1, 2, true);
    Leaves();
    EXPECT_FALSE(Active(panel->Seat0Mark.Get())) << "another table";
    GameController::Instance()->OnReadyChanged(table, 2, true);
    Leaves();
    EXPECT_TRUE(Active(panel->Seat0Mark.Get())) << "chair 2 is view seat 0 for own chair 1";
    GameController::Instance()->OnReadyChanged(table, 2, false);
    Leaves();
    EXPECT_FALSE(Active(panel->Seat0Mark.Get()));
    GameController::Instance()->OnReadyChanged(table, kReadyOwnChair, true);
    Leaves();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false, false, false, false})) << "the own ready";
    logic.RemoveListeners();
}

// The argument-less notices through the relay: the hands (56) end a ready phase, the choice
// broadcast 73 refreshes the choice button, a game end (84 or 85) resets the ready phase so that
// a ready record marks its seat again while the result shows.
TEST_F(ReadyChoicePanelTest, TheHandsEndTheReadyPhaseAChoiceRefreshesTheButtonAndAGameEndResetsIt)
{
    logic.AddListeners();
    logic.RuleByte1 = 15;
    PostRules({0, 0, 0});
    ASSERT_TRUE(Active(panel->ClockObject.Get()));
    Deliver(sr::New<AllHandsEvent>(LandlordRecord56{}));
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false, false, false, false}));
    EXPECT_FALSE(panel->ClockRoutine) << "the clock stopped";

    PostDeal({0, 0, 0});
    LandlordRecord72 choice{};
    choice.Chair = uint8_t(kReadyOwnChair);
    choice.Shown = 0;
    Deliver(sr::New<SecondHandShownEvent>(choice));
    EXPECT_TRUE(Active(panel->ChoiceButton.Get())) << "the own chair's choice is still 0";
    choice.Shown = 2;
    Deliver(sr::New<SecondHandShownEvent>(choice));
    EXPECT_FALSE(Active(panel->ChoiceButton.Get()));

    const int32_t table = GameController::Instance()->GetMyPlayer()->get_TableId();
    for (const bool second : {false, true})
    {
        SCOPED_TRACE(second ? "85" : "84");
        PostDeal({1, 1, 1});
        PostSeatReady(table, 2, true);
        ASSERT_FALSE(Active(panel->Seat0Mark.Get())) << "dealt";
        if (second)
            Deliver(sr::New<SecondHandResultEvent>(LandlordRecord84{}));
        else
            Deliver(sr::New<HandResultEvent>(LandlordRecord84{}));
        EXPECT_FALSE(Active(panel->ReadyButton.Get()));
        EXPECT_FALSE(Active(panel->ClockObject.Get()));
        PostSeatReady(table, 2, true);
        EXPECT_TRUE(Active(panel->Seat0Mark.Get())) << "no longer dealt";
        panel->SetSeatMark(-1, false);
    }
    logic.RemoveListeners();
}
} // namespace
} // namespace Landlord
