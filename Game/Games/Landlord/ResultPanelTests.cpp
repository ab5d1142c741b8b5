// The result window in the running engine: rows by chair, an empty chair's row untouched, a
// score of 0 lost, the percent term, the countdown that closes it (none in a flagged room), the
// again and leave buttons, and the close's notifications after the hand's reset.
#include <gtest/gtest.h>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Games/Landlord/ResultPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"

namespace Landlord
{
namespace
{
using Testing::g_Heard;
// Seen from chair 1, chair 2 fills the row Seat0 and chair 0 the row Seat1.
constexpr int32_t kResultOwn = 1;

// Builds a scene with the child names BindChildren looks up, and a connection that keeps the
// requests so that tests can compare them.
class ResultPanelTest : public Testing::LandlordSceneTest
{
protected:
    ResultPanelTest()
    {
        SeatOwn(kResultOwn);
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Attach();
        KolviEngine::GameObject* object = NewObject("Result");
        for (const char* row : ResultPanel::kRows)
        {
            KolviEngine::GameObject* parent = Child(object, row);
            NewGraphic<KolviEngine::UI::Image>("Picture", parent);
            NewGraphic<KolviEngine::UI::Text>("Name", parent);
            NewGraphic<KolviEngine::UI::Text>("Score", parent);
            // Marks start hidden, so one that is on later was switched on by the panel, and an
            // untouched row can be recognised.
            for (const char* mark : {"Plain", "Shown", "Win", "Lose"})
                Child(parent, mark)->SetActive(false);
        }
        NewGraphic<KolviEngine::UI::Text>("Total", object);
        for (const char* image : {"CountdownFill", "CountdownTens", "CountdownUnits"})
            NewGraphic<KolviEngine::UI::Image>(image, object);
        for (int32_t i = 0; i < 7; ++i)
            NewGraphic<KolviEngine::UI::Text>(("Factor" + std::to_string(i)).c_str(), object);
        for (const char* icon : {"Extra0", "Extra1"})
            Child(object, icon);
        // The component is added while the object is off. Switching it on once runs Awake, which
        // binds the children; switching it off again gives every test a closed window with its
        // references ready.
        object->SetActive(false);
        panel = Add<ResultPanel>(object);
        object->SetActive(true);
        object->SetActive(false);
        NotifyCenter::RegisterPanel(panel.Get());
    }
    // The session is shared between tests, so this fixture's connection is taken out again.
    ~ResultPanelTest() override { GameHall::GameSession::get_Instance()->set_Connection(nullptr); }
    // "(none)" tells a text that was not bound from one that is bound but empty.
    static std::string TextOf(KolviEngine::UI::Text* text) { return text ? GameCore::Utf8(text->get_text().Get()) : "(none)"; }
    // Goes through the notice rather than calling ShowResult, so the reading of the record and the
    // storing of the multiplier are exercised too.
    void Post(const HandResultInfo& result) { NotifyCenter::Post(Notice::HandResultRelay, RecordNotice::Of(result).Get()); }
    // All per-chair flags are 0, so a filled row shows its plain mark. Percent 100 leaves the
    // total unchanged.
    static HandResultInfo Result(std::array<int64_t, 3> scores, int32_t percent = 100)
    {
        HandResultInfo result{};
        result.Multiplier = {1, 1, 0, 1, percent, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        std::copy(scores.begin(), scores.end(), result.ChairResults);
        return result;
    }

    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<ResultPanel> panel;
};

TEST_F(ResultPanelTest, EachNamedChairFillsItsRowAndAScoreOfZeroLoses)
{
    logic.PlayerNames[0] = "Ann";
    logic.PlayerNames[1] = "Bo";
    // The own chair 1 gets 0, the highest losing score, and chair 0 wins with 40. Chair 2 has
    // neither a name nor a player, so its -20 is not written anywhere.
    Post(Result({40, 0, -20}));
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(TextOf(panel->Own.Name.Get()), "Bo");
    EXPECT_EQ(TextOf(panel->Own.Score.Get()), "0");
    EXPECT_TRUE(panel->Own.LoseMark->get_activeSelf()) << "0 is a loss";
    EXPECT_FALSE(panel->Own.WinMark->get_activeSelf());
    EXPECT_EQ(panel->ResultClip, ResultPanel::kLoseClip);
    EXPECT_TRUE(panel->Own.PlainMark->get_activeSelf());
    EXPECT_EQ(TextOf(panel->Seat1.Name.Get()), "Ann") << "chair 0 is view seat 1 from chair 1";
    EXPECT_TRUE(panel->Seat1.WinMark->get_activeSelf());
    // Chair 2 has no name: its row stays as it was.
    EXPECT_EQ(TextOf(panel->Seat0.Name.Get()), "");
    EXPECT_FALSE(panel->Seat0.WinMark->get_activeSelf());
    EXPECT_FALSE(panel->Seat0.LoseMark->get_activeSelf());
    EXPECT_FALSE(panel->Seat0.PlainMark->get_activeSelf());
}

TEST_F(ResultPanelTest, ThePercentTermShowsAsADecimal)
{
    EXPECT_EQ(ResultPanel::PercentText(150), "1.5");
    EXPECT_EQ(ResultPanel::PercentText(100), "1");
    logic.PlayerNames[1] = "Bo";
    Post(Result({0, 10, 0}, 150));
    // Index 6 is the last term, the percent.
    EXPECT_EQ(TextOf((*panel->FactorTexts)[6].Get()), std::string(ResultPanel::kFactorPrefix) + "1.5");
    EXPECT_EQ(TextOf(panel->TotalText.Get()), "1") << "150 / 100 in whole numbers";
    EXPECT_EQ(panel->ResultClip, ResultPanel::kWinClip);
}

TEST_F(ResultPanelTest, TheCountdownClosesTheWindowButNotInAnAnonymousRoom)
{
    Post(Result({1, 1, 1}));
    RunFrames(95, 0.1); // 9.5 s
    EXPECT_TRUE(panel->IsShown());
    RunFrames(15, 0.1); // 11 s: ten steps of a second, each ending on a frame
    EXPECT_FALSE(panel->IsShown());

    // Set before the post because Show asks for the room flags at the moment the window opens.
    connection->RoomFlagA = true;
    Post(Result({1, 1, 1}));
    // 15 seconds, well past the ten after which a running countdown would have closed it.
    RunFrames(150, 0.1);
    EXPECT_TRUE(panel->IsShown()) << "it waits for a button";
}

// Countdown 10: the tens 1 and the units 0 with a full fill; from 9 on the tens are hidden, the
// fill one tenth less each second down to 0.1 at 1; closed a second after 1.
TEST_F(ResultPanelTest, TheCountdownShowsTwoDigitsAtTenThenTheUnitsAloneAsItsFillEmpties)
{
    Post(Result({1, 1, 1}));
    // The first pass checks before any frame has run: the countdown draws its first number as soon
    // as it is started, up to its first wait.
    for (int32_t left = 10; left >= 1; --left)
    {
        EXPECT_EQ(panel->ShownTens, left > 9 ? 1 : -1) << left;
        EXPECT_EQ(panel->CountdownTens->get_gameObject()->get_activeSelf(), left > 9) << left;
        EXPECT_EQ(panel->ShownUnits, left % 10) << left;
        EXPECT_TRUE(panel->CountdownUnits->get_gameObject()->get_activeSelf()) << left;
        EXPECT_NEAR(panel->CountdownFill->get_fillAmount(), float(left) / 10.0f, 1e-5f) << left;
        EXPECT_TRUE(panel->IsShown()) << left;
        // Ten frames of 0.1 s complete one wait, so the next pass finds the next number, and after
        // the last pass the window has closed.
        RunFrames(10, 0.1);
    }
    EXPECT_FALSE(panel->IsShown());
}

// Again closes and asks for the next hand with an empty 1; with either room flag set (which also
// keeps the countdown from running) it sends no ready and asks the room for a table instead.
TEST_F(ResultPanelTest, AgainClosesThenSendsThePlainReadyOutsideAFlaggedRoomAndAsksForATableInOne)
{
    struct Case
    {
        bool flagA, flagB;
        bool ready;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}})
    {
        connection->RoomFlagA = c.flagA;
        connection->RoomFlagB = c.flagB;
        // The cases share one connection, so what the previous case sent and counted is cleared
        // first.
        connection->Sent.clear();
        connection->TableRequests = 0;
        Post(Result({1, 1, 1}));
        // 12 seconds outlast the countdown, so only the case without flags finds the window
        // closed.
        RunFrames(120, 0.1);
        EXPECT_EQ(panel->IsShown(), c.flagA || c.flagB) << "flags " << c.flagA << c.flagB;
        // Opens the window again for the case in which the countdown has closed it, so that
        // Continue starts from a shown window in all three.
        panel->Show();
        panel->Continue();
        EXPECT_FALSE(panel->IsShown());
        // One request of kind 1 with an empty payload; a flagged room is compared with an empty
        // list instead.
        const std::vector<std::pair<int32_t, std::vector<uint8_t>>> ready = {{1, {}}};
        EXPECT_EQ(connection->Sent, c.ready ? ready : decltype(ready){}) << "flags " << c.flagA << c.flagB;
        EXPECT_EQ(connection->TableRequests, c.ready ? 0 : 1) << "flags " << c.flagA << c.flagB;
    }
}

// One of two marks by a flag, and the icon pair of which at most one shows.
TEST_F(ResultPanelTest, OneOfTwoFollowsTheFlagAndSelectingAnIconHidesTheOther)
{
    // Any two marks would do here; the own row's pair is borrowed because both start hidden.
    KolviEngine::GameObject* first = panel->Own.WinMark.Get();
    KolviEngine::GameObject* second = panel->Own.LoseMark.Get();
    // Three steps cover the change in both directions, from the first mark to the second and back.
    for (const bool flag : {true, false, true})
    {
        ResultPanel::ShowOneOfTwo(first, second, flag);
        EXPECT_EQ(first->get_activeSelf(), flag);
        EXPECT_EQ(second->get_activeSelf(), !flag);
    }
    ResultPanel::ShowOneOfTwo(nullptr, second, false);
    EXPECT_TRUE(second->get_activeSelf()) << "a missing mark is skipped";

    // Stops the test here if either icon was not bound, since the lines below dereference both.
    ASSERT_TRUE(panel->IconA && panel->IconB);
    // The fixture does not switch the icons off, so this first selection also has to hide the
    // other one.
    panel->SelectIcon(panel->IconA.Get());
    EXPECT_TRUE(panel->IconA->get_activeSelf());
    EXPECT_FALSE(panel->IconB->get_activeSelf());
    panel->SelectIcon(panel->IconB.Get());
    EXPECT_FALSE(panel->IconA->get_activeSelf());
    EXPECT_TRUE(panel->IconB->get_activeSelf());
    panel->SelectIcon(nullptr);
    EXPECT_FALSE(panel->IconA->get_activeSelf());
    EXPECT_FALSE(panel->IconB->get_activeSelf());
}

// Leave closes the window with its reset notifications first, then asks the hall to take the
// player back, once.
TEST_F(ResultPanelTest, LeaveClosesWithItsResetNotificationsBeforeTheHallIsAsked)
{
    NewProbe("Reset", "Reset", {std::string(Notice::ResetRelayE)});
    std::vector<std::string> order;
    const sr::Ref<GameCore::EventCallback> leave = GameCore::EventCallback::FromLambda([&order](sr::Ref<GameCore::GameEvent>) {
        // Notes how many notices the probe had heard when the leave event is delivered; 0 would
        // mean that no reset had come by then.
        order.push_back("leave after " + std::to_string(g_Heard.size()) + " reset");
    });
    bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::LeaveGame).Get(), leave.Get());
    Post(Result({1, 1, 1}));
    // Drops whatever opening the window caused, so that only the notices of Leave are counted.
    g_Heard.clear();
    panel->Leave();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(g_Heard, std::vector<std::string>{"Reset:" + std::string(Notice::ResetRelayE)});
    // The leave event waits in the bus queue until an update delivers it, so the queue is drained
    // before the order is checked.
    while (bus->QueuedCount() > 0)
        bus->Update();
    EXPECT_EQ(order, std::vector<std::string>{"leave after 1 reset"});
    // Leaving must not ask for another hand, so no ready request goes out.
    EXPECT_TRUE(connection->Sent.empty());
}

TEST_F(ResultPanelTest, ClosingResetsTheHandThenPostsItsEightNotificationsInOrder)
{
    const std::vector<std::string> order = {ResultPanel::kResultClosed,        std::string(Notice::ResetRelayA),
                                            std::string(Notice::ResetRelayB),  std::string(Notice::ResetRelayC),
                                            std::string(Notice::ClearCardArea), std::string(Notice::ClearShowHandMarks),
                                            std::string(Notice::ResetRelayD),  std::string(Notice::ResetRelayE)};
    // The probe subscribes in reverse, so the order heard can only come from the order of posting,
    // not from that of subscribing.
    std::vector<std::string> wanted(order.rbegin(), order.rend());
    // Not in Close's own list: it is posted while the hand is reset, and is therefore expected
    // ahead of the other eight.
    wanted.push_back(std::string(Notice::MultiplierReset));
    NewProbe("All", "All", wanted);
    // Any chair other than kNoChair will do; it makes the reset visible in the check at the end.
    logic.LandlordChair = 2;
    Post(Result({1, 1, 1}));
    g_Heard.clear();
    panel->Close();
    std::vector<std::string> expected = {"All:" + std::string(Notice::MultiplierReset)};
    for (const std::string& name : order)
        expected.push_back("All:" + name);
    // Compares the whole list, so a missing, repeated or misplaced notice fails the test.
    EXPECT_EQ(g_Heard, expected);
    EXPECT_EQ(logic.LandlordChair, CardLogic::kNoChair);
    EXPECT_FALSE(panel->IsShown());
}
} // namespace
} // namespace Landlord
