// The seat panel in the running engine with three players seated through the room's user list:
// an empty side seat, the anonymous room's placeholder names, the chat bubbles of text and
// emoticon, the own message without a bubble and the turn markers hidden by the result.
#include <gtest/gtest.h>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/Landlord/PlayerStatusPanel.h"
#include "Game/Games/Landlord/ResultPanel.h"
#include "Game/Games/Landlord/SeatInfoPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SeatedRoom.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
// A chair number, not a view seat: the player on chair 1 is the local one and is drawn at view
// seat 2.
constexpr int32_t kSeatOwn = 1;
constexpr int32_t kTable = 2;

// Builds the children the panel looks up by name and seats users 100, 101 and 102 on chairs 0, 1
// and 2 of the table. The room's user list and connection are aliased, so a test can change the
// room through them.
class SeatInfoPanelTest : public Testing::LandlordSceneTest
{
protected:
    SeatInfoPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Seats");
        for (const char* text : {"OwnName", "OwnGold", "Seat0Name", "Seat0Gold", "Seat1Name", "Seat1Gold"})
            NewGraphic<KolviEngine::UI::Text>(text, object);
        for (const char* image : {"Seat0Portrait", "Seat1Portrait", "OwnPortrait"})
            NewGraphic<KolviEngine::UI::Image>(image, object);
        for (const char* mark : {"OwnMarker", "Seat0Frame", "Seat0Marker", "Seat0Hidden", "Seat1Frame", "Seat1Marker", "Seat1Hidden"})
            Child(object, mark);
        for (const char* bubble : {"Seat0Bubble", "Seat1Bubble"})
        {
            KolviEngine::GameObject* holder = Child(object, bubble);
            NewGraphic<KolviEngine::UI::Text>("Text", holder);
            NewGraphic<KolviEngine::UI::Image>("Icon", holder);
            // The bubbles start hidden, so a visible one later must come from a chat message. The
            // panel has to find their Text and Icon although the holder is inactive.
            holder->SetActive(false);
        }
        // Added after the children, since Awake searches for them, and registered afterwards so
        // that posted notices reach it.
        panel = Add<SeatInfoPanel>(object);
        NotifyCenter::RegisterPanel(panel.Get());
    }
    static std::string TextOf(KolviEngine::UI::Text* text) { return text ? GameCore::Utf8(text->get_text().Get()) : "(none)"; }
    // Sends a chat line the way the table receives it, through the notice center. The panel reads
    // the first value, the sender's id; the two zeros fill the rest.
    void Chat(int32_t sender, const std::string& text)
    {
        const sr::Ref<GameHall::RoomChatEvent> chat = sr::New<GameHall::RoomChatEvent>();
        chat->Values = {sender, 0, 0};
        chat->Text = sr::String::FromUtf8(text);
        NotifyCenter::Post(Notice::CoreRelay66, chat.Get());
    }

    Testing::SeatedRoom room{100, kTable, kSeatOwn};
    sr::Vector<sr::Ref<GameCore::UserData>>& users = room.users;
    sr::Ref<Testing::SentRequests>& connection = room.connection;
    sr::Ref<SeatInfoPanel> panel;
};

TEST_F(SeatInfoPanelTest, SeatedPlayersShowAndAnEmptySideSeatShowsItsHiddenMark)
{
    // From chair 1: chair 2 is view seat 0, chair 0 view seat 1.
    for (int32_t chair = 0; chair < 3; ++chair)
        panel->RefreshSeat(chair);
    EXPECT_EQ(TextOf(panel->OwnName.Get()), "Player1");
    EXPECT_EQ(TextOf(panel->OwnGold.Get()), "2000");
    EXPECT_EQ(TextOf(panel->Seat0Name.Get()), "Player2");
    EXPECT_EQ(TextOf(panel->Seat1Gold.Get()), "1000");
    EXPECT_TRUE(panel->Seat0Frame->get_activeSelf());
    EXPECT_FALSE(panel->Seat0Hidden->get_activeSelf());

    // Clearing takes a chair, so chair 2 empties view seat 0. Name and gold must become empty, the
    // hidden mark must appear and the frame must go.
    panel->ClearSeat(2);
    EXPECT_EQ(TextOf(panel->Seat0Name.Get()), "");
    EXPECT_EQ(TextOf(panel->Seat0Gold.Get()), "");
    EXPECT_TRUE(panel->Seat0Hidden->get_activeSelf());
    EXPECT_FALSE(panel->Seat0Frame->get_activeSelf());
}

TEST_F(SeatInfoPanelTest, AnAnonymousRoomShowsAPlaceholderOfThePlayersSexAndNoGold)
{
    // Set before the refresh, because SetSeat asks whether the room is anonymous at the time it
    // draws the seat.
    connection->RoomFlagA = true;
    panel->RefreshSeat(0); // portrait flag set: the second list
    const std::array<std::string, 4>& names = PlaceholderNames::For(1);
    // The placeholder is drawn at random, so the test checks that it belongs to the right list and
    // not which name it is.
    EXPECT_NE(std::find(names.begin(), names.end(), TextOf(panel->Seat1Name.Get())), names.end()) << TextOf(panel->Seat1Name.Get());
    EXPECT_EQ(TextOf(panel->Seat1Gold.Get()), "");
    EXPECT_TRUE(panel->Seat1Hidden->get_activeSelf());
    EXPECT_TRUE(panel->Seat1Frame->get_activeSelf()) << "a player sits there";
    // Chair 2 is view seat 0, and its player's name must come from the other list, the one for sex
    // 0.
    panel->RefreshSeat(2);
    const std::array<std::string, 4>& other = PlaceholderNames::For(0);
    EXPECT_NE(std::find(other.begin(), other.end(), TextOf(panel->Seat0Name.Get())), other.end());
}

TEST_F(SeatInfoPanelTest, ChatShowsTextOrEmoticonAndTheOwnMessageNoBubble)
{
    // User 102 sits on chair 2, so the line appears at view seat 0. The bubble must be open right
    // after the post, without a frame run in between.
    Chat(102, "hello");
    EXPECT_TRUE(panel->Seat0Bubble->get_activeSelf());
    EXPECT_TRUE(panel->Seat0BubbleText->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->Seat0BubbleIcon->get_gameObject()->get_activeSelf());
    EXPECT_EQ(TextOf(panel->Seat0BubbleText.Get()), "hello");

    // User 100 sits on chair 0, which is view seat 1; the icon replaces the text line there.
    Chat(100, std::string(SeatInfoPanel::kEmoticonMarker) + "3" + SeatInfoPanel::kEmoticonEnd);
    EXPECT_TRUE(panel->Seat1Bubble->get_activeSelf());
    EXPECT_TRUE(panel->Seat1BubbleIcon->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->Seat1BubbleText->get_gameObject()->get_activeSelf());

    // 110 frames of 0.02 s pass the bubble time of 2 s. Both bubbles must be closed before the
    // next messages, or the checks below would see the old ones.
    RunFrames(110, 0.02); // 2.2 s
    EXPECT_FALSE(panel->Seat0Bubble->get_activeSelf());
    Chat(101, "mine");
    EXPECT_FALSE(panel->Seat0Bubble->get_activeSelf());
    EXPECT_FALSE(panel->Seat1Bubble->get_activeSelf());
    // An id that belongs to no seated player must open neither bubble.
    Chat(555, "nobody here");
    EXPECT_FALSE(panel->Seat0Bubble->get_activeSelf() || panel->Seat1Bubble->get_activeSelf());
}

TEST_F(SeatInfoPanelTest, TheTurnMarkerFollowsTheTurnAndTheResultHidesThemAll)
{
    // The record names chair 1, the own chair, so the own marker lights.
    NotifyCenter::Post(Notice::Msg76Relay2, RecordNotice::Of(LandlordMsg76{uint8_t(kSeatOwn)}).Get());
    EXPECT_TRUE(panel->OwnMarker->get_activeSelf());
    EXPECT_FALSE(panel->Seat0Marker->get_activeSelf());
    PlayInfo play{};
    // Chair 2 is view seat 0. The own marker must go out by itself, which shows that the old
    // marker is cleared before the new one is set.
    play.NextChair = 2;
    NotifyCenter::Post(Notice::TurnRelayC, RecordNotice::Of(play).Get());
    EXPECT_TRUE(panel->Seat0Marker->get_activeSelf());
    EXPECT_FALSE(panel->OwnMarker->get_activeSelf());
    // Posted without a payload: hiding the markers needs none.
    NotifyCenter::Post(ResultPanel::kResultShown);
    EXPECT_FALSE(panel->OwnMarker->get_activeSelf() || panel->Seat0Marker->get_activeSelf() || panel->Seat1Marker->get_activeSelf());
}
// The table's seats beside the status pop-up, as the table prefab holds them: a tap on a seat's
// portrait opens the pop-up for the player of that seat, none for an empty one.
TEST_F(SeatInfoPanelTest, APortraitTapOpensTheStatusPopUpForThatSeatsPlayer)
{
    // Seats and pop-up share one parent, because the panel searches its parent for the pop-up.
    KolviEngine::GameObject* table = NewObject("Table");
    KolviEngine::GameObject* seats = NewObject("TableSeats", table);
    // The portraits get their buttons before the panel is added, so that Awake finds something to
    // bind the clicks to. The panel's other children are left out, as a tap does not need them.
    for (const char* image : {"Seat0Portrait", "Seat1Portrait", "OwnPortrait"})
        NewGraphic<KolviEngine::UI::Image>(image, seats)->get_gameObject()->AddComponent<KolviEngine::UI::Button>();
    KolviEngine::GameObject* popUpObject = NewObject(SeatInfoPanel::kStatusPopUp, table);
    NewGraphic<KolviEngine::UI::Text>(PlayerStatusPanel::kTitle, popUpObject);
    KolviEngine::GameObject* rows = NewObject(PlayerStatusPanel::kRows, popUpObject);
    for (const char* name : {"Row0", "Row1"})
    {
        KolviEngine::GameObject* row = NewObject(name, rows);
        NewGraphic<KolviEngine::UI::Text>(PlayerStatusItem::kNameText, row);
        NewGraphic<KolviEngine::UI::Text>(PlayerStatusItem::kStatusText, row);
    }
    KolviEngine::GameObject* buttons = NewObject(PlayerStatusPanel::kButtons, popUpObject);
    for (const char* name : {"Yes", "No"})
        NewObject(name, buttons)->AddComponent<KolviEngine::UI::Button>();
    NewObject(PlayerStatusPanel::kClose, popUpObject)->AddComponent<KolviEngine::UI::Button>();
    const sr::Ref<SeatInfoPanel> seated = Add<SeatInfoPanel>(seats);
    const sr::Ref<PlayerStatusPanel> popUp = Add<PlayerStatusPanel>(popUpObject);
    for (int32_t chair : {0, 1, 2})
        GameController::Instance()->OnUserSat(100 + chair, kTable, chair, 0);
    // Empties the event queue, so that the three arrivals are fully handled before the first tap.
    while (bus->QueuedCount() > 0)
        bus->DispatchOne();
    RunFrames(1); // the pop-up starts
    // Hidden first, so that the full scale checked after the tap proves that the tap opened it.
    popUp->Hide();
    const auto tap = [](KolviEngine::UI::Image* portrait) {
        portrait->get_gameObject()->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    };
    // The names in row order; the pop-up lists the players other than the one it was opened for.
    const auto listed = [&popUp] {
        std::vector<std::string> names;
        for (const sr::Ref<PlayerStatusItem>& row : popUp->Rows)
            names.push_back(TextOf(row->NameText.Get()));
        return names;
    };

    // From chair 1: view seat 0 is chair 2.
    tap(seated->Seat0Portrait.Get());
    // The pop-up's scale tells its state: 1 when open, 0 when hidden.
    GameCore::ExpectNearVector(popUp->get_transform()->get_localScale(), {1, 1, 1});
    EXPECT_EQ(TextOf(popUp->Title.Get()), std::string(PlayerStatusPanel::kTitlePrefix) + "Player2");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Player0", "Player1"}));
    EXPECT_TRUE(popUp->ButtonGroup->get_activeSelf());

    popUp->Hide();
    tap(seated->OwnPortrait.Get());
    GameCore::ExpectNearVector(popUp->get_transform()->get_localScale(), {1, 1, 1});
    EXPECT_EQ(listed(), (std::vector<std::string>{"Player0", "Player2"}));
    // Opened for the own player, the pop-up hides its button group, unlike for another player
    // above.
    EXPECT_FALSE(popUp->ButtonGroup->get_activeSelf());

    // Chair 0 (view seat 1) stands: its portrait opens nothing.
    GameController::Instance()->OnUserStood(100, kTable, 0, 0);
    while (bus->QueuedCount() > 0)
        bus->DispatchOne();
    popUp->Hide();
    // The tap still reaches the panel, but the chair is no longer occupied, so the scale must stay
    // at 0.
    tap(seated->Seat1Portrait.Get());
    GameCore::ExpectNearVector(popUp->get_transform()->get_localScale(), {0, 0, 0});
}
} // namespace
} // namespace Landlord
