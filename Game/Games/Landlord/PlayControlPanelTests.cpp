// The play controls in the running engine over a connection that keeps the requests: the pass
// button on a free lead and after a play, the hint that passes, the hint that beats the
// selection, the timeouts with and without auto play, a manual action during auto play and the
// passed mark's two seconds.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/PlayControlPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"

namespace Landlord
{
namespace Testing
{
KV_REFLECT(SentRequests, "Kolvi.Game.Landlord.Tests", "SentRequests", GameCore::kGameAssembly)
{
    b.Trace(&SentRequests::Room);
}
} // namespace Testing

namespace
{
// From chair 0 the turn order wraps: chair 1 plays just before it and chair 2 just after.
constexpr int32_t kPlayControlOwnChair = 0;

// Builds by hand the tree of named children that `BindChildren` looks for, and collects what the
// panel sends and which cards it offers.
class PlayControlPanelTest : public Testing::LandlordSceneTest
{
protected:
    PlayControlPanelTest()
    {
        SeatOwn(kPlayControlOwnChair);
        // Requests sent through the session end up in `connection->Sent`, where the tests read
        // them.
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Attach();
        logic.CardTypeMask = CardLogic::kAllRules;
        logic.TurnSeconds = 15;
        // `CardLogic` is one shared instance, so a selection already in it would change what the
        // hints and the play button do.
        logic.ClearSelection();
        KolviEngine::GameObject* object = NewObject("Controls");
        for (const char* area : {PlayControlPanel::kOwnArea, PlayControlPanel::kNextArea, PlayControlPanel::kPreviousArea})
        {
            KolviEngine::GameObject* holder = Child(object, area);
            KolviEngine::GameObject* clock = Child(holder, PlayControlPanel::kClock);
            for (const char* part : {TurnClockPanel::kLabelChild, TurnClockPanel::kFillChild, TurnClockPanel::kTensChild,
                                     TurnClockPanel::kUnitsChild})
                Child(clock, part);
            clock->AddComponent<TurnClockPanel>();
            // The buttons and their disabled pictures belong to the own area alone; the other two
            // hold just a clock.
            if (std::string(area) == PlayControlPanel::kOwnArea)
            {
                for (const char* button : {PlayControlPanel::kHint, PlayControlPanel::kPass, PlayControlPanel::kPlay})
                    Child(holder, button)->AddComponent<KolviEngine::UI::Button>();
                Child(holder, PlayControlPanel::kPlayOff);
                Child(holder, PlayControlPanel::kPassOff);
            }
        }
        // The marks start hidden, so one found active later was shown by the panel.
        for (const char* label : PlayControlPanel::kPassLabels)
            Child(object, label)->SetActive(false);
        // Added only after the whole tree exists, because `Start` looks the children up; the frame
        // that follows lets it run before the panel is registered.
        panel = Add<PlayControlPanel>(object);
        RunFrames(1);
        NotifyCenter::RegisterPanel(panel.Get());
        // Hears the posted suggestions in place of a card area. It keeps their arguments and
        // leaves the selection alone, so the tests decide what is selected.
        selections = NewProbe("Cards", "Cards", {CardAreaPanel::kSelectCards});
    }
    // The session outlives the test, so the connection is taken out of it again.
    ~PlayControlPanelTest() override { GameHall::GameSession::get_Instance()->set_Connection(nullptr); }
    void Hand(std::vector<uint8_t> cards) { logic.FillHand(kPlayControlOwnChair, cards, int32_t(cards.size()), "test"); }
    // Writes the cards straight into the logic and posts no selection change, so the play button
    // is not updated by this call.
    void Select(std::vector<uint8_t> cards)
    {
        logic.ClearSelection();
        std::copy(cards.begin(), cards.end(), logic.SelectedCards.begin());
    }
    // Goes through the hub and not to the panel directly, so the name look-up and the reading of
    // the record are tested as well.
    void OwnTurn() { NotifyCenter::Post(Notice::Msg76Relay, RecordNotice::Of(LandlordMsg76{uint8_t(kPlayControlOwnChair)}).Get()); }
    // The requests sent since the last look.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> Requests() { return std::exchange(connection->Sent, {}); }
    static std::vector<uint8_t> Bytes(const PlayCardsRequest& request)
    {
        return GamePlatform::MessageSerializer::StructToBytes(request);
    }
    // The cards of the last `SelectCards` posted.
    std::vector<uint8_t> Offered()
    {
        // Needs at least one suggestion posted before, since it takes the last argument kept. The
        // empty slots of the array are zero and are left out below.
        const std::optional<CardArray> cards = RecordNotice::Read<CardArray>(selections->Arguments.back().Get());
        std::vector<uint8_t> offered;
        for (const uint8_t card : cards.value_or(CardArray{}))
            if (card != 0)
                offered.push_back(card);
        return offered;
    }
    bool Active(KolviEngine::GameObject* object) const { return object->get_activeSelf(); }

    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<PlayControlPanel> panel;
    sr::Ref<Testing::ProbePanel> selections;
};

TEST_F(PlayControlPanelTest, PassIsOffOnAFreeLeadAndOnAfterAnotherChairsPlay)
{
    // Nothing has been played yet, so the own chair leads and there is nothing to pass on.
    OwnTurn();
    EXPECT_TRUE(Active(panel->OwnArea->get_gameObject().Get()));
    EXPECT_FALSE(Active(panel->PassButton.Get()));
    EXPECT_TRUE(Active(panel->PassButtonOff.Get()));
    EXPECT_FALSE(Active(panel->PlayButton.Get())) << "nothing selected";

    PlayInfo play{};
    play.Chair = 1; // the chair before the own plays next to it
    play.Count = 1;
    play.Cards[0] = 0x05;
    NotifyCenter::Post(Notice::PlayRelayB, RecordNotice::Of(play).Get());
    // `AfterPlay` gives up control once before it stores the cards and sets the buttons, so the
    // result shows only after frames have run.
    RunFrames(2);
    EXPECT_EQ(logic.LastPlayCount, 1);
    // Chair 1 has played and 1 - 1 = 0 is the own chair, so passing is now allowed.
    EXPECT_TRUE(Active(panel->PassButton.Get()));
    EXPECT_FALSE(Active(panel->PassButtonOff.Get()));
}

TEST_F(PlayControlPanelTest, AHintWithNothingToBeatPassesAndAnotherBeatsTheSelection)
{
    Hand({0x03, 0x04});
    logic.LastPlayCount = 1;
    // Neither the 3 nor the 4 in hand beats it, so the hint finds nothing and passes.
    logic.LastPlayCards[0] = 0x4F; // the big joker
    OwnTurn();
    panel->OnHint(false);
    EXPECT_FALSE(Active(panel->OwnArea->get_gameObject().Get()));
    const auto sent = Requests();
    // Auto play is not flagged, so the manual hint adds no request to switch it off.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 77);
    EXPECT_EQ(sent[0].second.size(), 49u);
    // A pass has the same bytes as a play request made from no cards.
    EXPECT_EQ(sent[0].second, Bytes(MakePlayRequest({})));

    // Against a 4: with the 5 selected the hint beats the 5; with the king selected, nothing
    // beats it in the hand, so the first suggestion comes back.
    Hand({0x05, 0x07, 0x0D});
    logic.LastPlayCards[0] = 0x04;
    // Shows the own area again, which the pass above had hidden. The last play still counts one
    // card, now the 4.
    OwnTurn();
    Select({0x05});
    panel->OnHint(false);
    EXPECT_EQ(Offered(), (std::vector<uint8_t>{0x07}));
    Select({0x0D});
    panel->OnHint(false);
    EXPECT_EQ(Offered(), (std::vector<uint8_t>{0x05}));
    // Both hints found cards, and cards that are only offered are not sent.
    EXPECT_TRUE(Requests().empty());
}

// Timeouts 1 and 2 only play a card, and the third also sends request 91. With `MyAutoPlay` set,
// the very first one sends it.
TEST_F(PlayControlPanelTest, TheThirdTimeoutAlsoAsksForAutoPlayAndWithItOnEveryOneDoes)
{
    const std::vector<uint8_t> autoOn = {uint8_t(kPlayControlOwnChair), 1};
    for (int32_t timeout = 1; timeout <= 3; ++timeout)
    {
        // The hand is dealt again in each round and the last play emptied, so every timeout meets
        // the same free lead.
        Hand({0x03, 0x04});
        logic.LastPlayCount = 0;
        logic.TurnChair = uint8_t(kPlayControlOwnChair);
        // Brings up the own area; the panel ignores a timeout while it is hidden.
        OwnTurn();
        NotifyCenter::Post(TurnClockPanel::kTimeout, BoxArgument<int32_t>(kPlayControlOwnChair).Get());
        // The timeout coroutine waits at least once before it plays, so a few frames have to pass.
        RunFrames(3);
        const auto sent = Requests();
        ASSERT_FALSE(sent.empty()) << timeout;
        // Looks for the play anywhere in the list, because the third round holds the auto play
        // request as well.
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& request) { return request.first == 77; }))
            << "the client plays";
        const bool asked = std::find(sent.begin(), sent.end(), std::pair<int32_t, std::vector<uint8_t>>{91, autoOn}) != sent.end();
        EXPECT_EQ(asked, timeout == 3) << timeout;
    }
    logic.MyAutoPlay = true;
    // Back to 0, so the request seen below comes from `MyAutoPlay` and not from the count, which
    // reaches only 1.
    logic.TimeoutCount = 0;
    Hand({0x03, 0x04});
    logic.TurnChair = uint8_t(kPlayControlOwnChair);
    OwnTurn();
    NotifyCenter::Post(TurnClockPanel::kTimeout, BoxArgument<int32_t>(kPlayControlOwnChair).Get());
    RunFrames(3);
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    // With `MyAutoPlay` set the cards go out before the request is made, hence the play in front
    // of it.
    EXPECT_EQ(sent[0].first, 77);
    EXPECT_EQ(sent[1], (std::pair<int32_t, std::vector<uint8_t>>{91, autoOn}));
}

TEST_F(PlayControlPanelTest, AManualActionDuringAutoPlaySwitchesItOff)
{
    // Sets the flag directly; `OnPass` reads it to decide whether to send the switch-off.
    logic.AutoPlayFlags[kPlayControlOwnChair] = 1;
    Hand({0x03, 0x04});
    OwnTurn();
    panel->OnPass();
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].second, Bytes(MakePlayRequest({})));
    // The chair followed by 0 switches auto play off; a 1 in that place switches it on.
    EXPECT_EQ(sent[1], (std::pair<int32_t, std::vector<uint8_t>>{91, {uint8_t(kPlayControlOwnChair), 0}}));
    // The own mark appears as part of the click, before any notification about the pass comes
    // back.
    EXPECT_TRUE(Active(panel->PassedOwn.Get()));
}

TEST_F(PlayControlPanelTest, APlayThatDoesNotBeatIsNeverSent)
{
    Hand({0x03, 0x04});
    logic.LastPlayCount = 1;
    logic.LastPlayCards[0] = 0x05;
    OwnTurn();
    // A single 3 does not beat the single 5 on the table.
    Select({0x03});
    panel->OnPlay(false);
    EXPECT_TRUE(Requests().empty());
    // The refused play leaves the area open, so the player can still choose other cards or pass.
    EXPECT_TRUE(Active(panel->OwnArea->get_gameObject().Get()));
}

TEST_F(PlayControlPanelTest, ThePassedMarkGoesTwoSecondsAfterThePass)
{
    PlayInfo pass{};
    pass.Chair = 2; // view seat 1 from chair 0
    // The record is zeroed, so its count is 0 and the panel takes it as a pass.
    NotifyCenter::Post(Notice::PlayRelayB, RecordNotice::Of(pass).Get());
    // Lets `AfterPlay` get past its first wait and show the mark; the two seconds start from
    // there.
    RunFrames(2);
    EXPECT_TRUE(Active(panel->PassedPrevious.Get()));
    RunFrames(95, 0.02); // 1.9 s
    EXPECT_TRUE(Active(panel->PassedPrevious.Get()));
    // Another 0.2 s makes 2.1 s in these steps, beyond the 2 seconds the mark stays.
    RunFrames(10, 0.02);
    EXPECT_FALSE(Active(panel->PassedPrevious.Get()));
}
} // namespace
} // namespace Landlord
