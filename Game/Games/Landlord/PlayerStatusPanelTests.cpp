// The player status pop-up in the running engine with the table's players seated through the
// room's seat notices: who is listed for whom, the buttons' flag to the room connection and the
// room's status notices on the rows.
#include <gtest/gtest.h>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/Landlord/PlayerStatusPanel.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
constexpr int32_t kStatusTable = 2;
// Seat gives out ids as 100 + chair, so the local user is 101 throughout these tests.
constexpr int32_t kOwnChair = 1;

// Builds the pop-up's object tree by hand, using the panel's own name constants, and plays the
// room's part through the seat notices and the status event.
class PlayerStatusPanelTest : public Testing::LandlordSceneTest
{
protected:
    PlayerStatusPanelTest()
    {
        GameCore::RoomRecord record{};
        record.chairCount = 3;
        record.tableCount = 10;
        connection->Room = GameCore::RoomInfo::FromRecord(record);
        GameHall::GameSession::get_Instance()->set_Connection(connection);

        object = NewObject("PlayerStatus");
        NewGraphic<KolviEngine::UI::Text>(PlayerStatusPanel::kTitle, object);
        KolviEngine::GameObject* rows = Child(object, PlayerStatusPanel::kRows);
        // The rows carry only their texts and no PlayerStatusItem, so each test also goes through
        // the branch of BindChildren that adds the component.
        for (const char* name : {"Row0", "Row1", "Row2"})
        {
            KolviEngine::GameObject* row = Child(rows, name);
            NewGraphic<KolviEngine::UI::Text>(PlayerStatusItem::kNameText, row);
            NewGraphic<KolviEngine::UI::Text>(PlayerStatusItem::kStatusText, row);
        }
        KolviEngine::GameObject* buttons = Child(object, PlayerStatusPanel::kButtons);
        for (const char* name : {"Yes", "No"})
            Child(buttons, name)->AddComponent<KolviEngine::UI::Button>();
        Child(object, PlayerStatusPanel::kClose)->AddComponent<KolviEngine::UI::Button>();
        // Added after the children, so that the whole tree exists when Start looks them up.
        panel = Add<PlayerStatusPanel>(object);
    }
    ~PlayerStatusPanelTest() override
    {
        // The user list and the session are singletons that outlive the fixture; left filled, they
        // would leak users and the connection into the next test.
        GameCore::UserList::get_Instance()->Clear();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
    }
    // Users 100 + chair on the given chairs; the signed-in one on the own chair.
    void Seat(std::initializer_list<int32_t> chairs)
    {
        // The users must be in the list, and the signed-in one set, before the controller enters
        // and hears of the seats.
        for (const int32_t chair : chairs)
        {
            const sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
            user->set_UserId(100 + chair);
            user->set_TableId(uint8_t(kStatusTable));
            user->set_ChairId(uint8_t(chair));
            user->set_NickName(sr::String::FromUtf8("Player" + std::to_string(chair)));
            GameCore::UserList::get_Instance()->AddOrUpdate(user);
            if (chair == kOwnChair)
                GameCore::CurrentUser::get_Instance()->set_UserData(user);
        }
        GameController::Instance()->Enter();
        for (const int32_t chair : chairs)
            GameController::Instance()->OnUserSat(100 + chair, kStatusTable, chair, 0);
        // The seat notices' events go first: each test's own then come off the bus one by one.
        while (bus->QueuedCount() > 0)
            bus->DispatchOne();
        RunFrames(1); // the panel starts
    }
    // Gives a marker for a null text, so a child that was not found shows up as a failed
    // comparison instead of a crash.
    static std::string TextOf(KolviEngine::UI::Text* text) { return text ? GameCore::Utf8(text->get_text().Get()) : "(none)"; }
    // Reads all rows, including unused ones, so that leftover content is compared too.
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (const sr::Ref<PlayerStatusItem>& row : panel->Rows)
            names.push_back(TextOf(row->NameText.Get()));
        return names;
    }
    // Takes a 64-bit id so that a test can send one that does not fit the panel's 32-bit user ids.
    void Status(int64_t userId, bool flag)
    {
        const sr::Ref<GameHall::RoomNoticeStateEvent> event = sr::New<GameHall::RoomNoticeStateEvent>();
        event->Values = {userId};
        event->Flag = flag;
        Deliver(event);
    }

    // Records what the panel sends, so the tests can compare the flags in the order they were
    // pressed.
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    KolviEngine::GameObject* object = nullptr;
    sr::Ref<PlayerStatusPanel> panel;
};

// Opens the same pop-up for three users in turn without hiding it in between, which also checks
// that Show clears what the opening before it left.
TEST_F(PlayerStatusPanelTest, ShowListsTheOtherSeatedPlayersAndOffersTheButtonsOnlyForAnotherPlayer)
{
    Seat({0, 1, 2});
    ASSERT_EQ(panel->Rows.size(), 3u);
    struct Case
    {
        int32_t openedFor;
        std::string title;
        std::vector<std::string> rows;
        bool buttons;
    };
    // The own user 101 comes first, so the later cases also prove that the hidden buttons come
    // back. Two of three players are listed each time, and the third row stays empty because
    // nothing was ever bound to it.
    const std::vector<Case> cases = {
        {101, "Players of Player1", {"Player0", "Player2", ""}, false},
        {100, "Players of Player0", {"Player1", "Player2", ""}, true},
        {102, "Players of Player2", {"Player0", "Player1", ""}, true},
    };
    for (const Case& c : cases)
    {
        panel->Show(c.openedFor);
        EXPECT_EQ(TextOf(panel->Title.Get()), c.title);
        EXPECT_EQ(RowNames(), c.rows) << c.openedFor;
        EXPECT_EQ(panel->RowsByUser.size(), 2u);
        EXPECT_EQ(panel->ButtonGroup->get_activeSelf(), c.buttons) << c.openedFor;
        EXPECT_TRUE(object->get_activeSelf());
        GameCore::ExpectNearVector(panel->get_transform()->get_localScale(), {1, 1, 1});
        EXPECT_EQ(TextOf(panel->Rows[0]->StatusText.Get()), PlayerStatusItem::kWaiting);
    }
    panel->Hide();
    GameCore::ExpectNearVector(panel->get_transform()->get_localScale(), {0, 0, 0});
    EXPECT_TRUE(panel->RowsByUser.empty());
}

// Rows are filled from the front with no gaps, and Show does not blank the ones it leaves over.
TEST_F(PlayerStatusPanelTest, WithOneSeatEmptyOneRowIsBoundAndTheOthersKeepTheirContent)
{
    // Chair 0 stays empty. Opened for 101, only 102 on chair 2 is left to list, and it takes row 0
    // although its chair number is 2.
    Seat({1, 2});
    panel->Rows[1]->NameText->set_text(sr::String::FromUtf8("kept").Get());
    panel->Show(101);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Player2", "kept", ""}));
    EXPECT_EQ(panel->RowsByUser.size(), 1u);
    EXPECT_EQ(panel->Rows[0]->UserId, 102);
    // Opened for a user who is not seated: an empty name in the title.
    panel->Show(555);
    EXPECT_EQ(TextOf(panel->Title.Get()), "Players of ");
}

TEST_F(PlayerStatusPanelTest, TheButtonsPassTheirFlagToTheRoomConnectionAndCloseHidesThePopUp)
{
    Seat({0, 1, 2});
    // The handlers are bound in Start, so the clicks work before the pop-up has been shown for
    // anybody.
    panel->YesButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    panel->NoButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(connection->SeatFlags, (std::vector<bool>{true, false}));
    // The close button hides the pop-up and sends nothing.
    panel->Show(100);
    panel->CloseButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    GameCore::ExpectNearVector(panel->get_transform()->get_localScale(), {0, 0, 0});
    EXPECT_TRUE(panel->RowsByUser.empty());
    // Still the two flags from the yes and no clicks above.
    EXPECT_EQ(connection->SeatFlags.size(), 2u);
}

// Follows one opening through notices for a listed user, for users without a row and finally for
// the local user.
TEST_F(PlayerStatusPanelTest, TheRoomsStatusNoticeUpdatesThatUsersRowAndTheOwnOneHidesTheButtons)
{
    Seat({0, 1, 2});
    panel->Show(100);
    // Only the row of 102 may change, and the buttons stay because the local user 101 has not
    // answered.
    Status(102, true);
    EXPECT_EQ(TextOf(panel->RowsByUser.at(102)->StatusText.Get()), PlayerStatusItem::kAgreed);
    EXPECT_EQ(TextOf(panel->RowsByUser.at(101)->StatusText.Get()), PlayerStatusItem::kWaiting);
    EXPECT_TRUE(panel->ButtonGroup->get_activeSelf());
    // The user the pop-up is open for has no row; an id beyond 32 bits names nobody.
    Status(100, true);
    // Shift binds tighter than the bitwise or, so the low 32 bits are 101. A plain cast would hit
    // the own row and hide the buttons; the expectations below catch both.
    Status(int64_t(1) << 40 | 101, true);
    EXPECT_EQ(TextOf(panel->RowsByUser.at(101)->StatusText.Get()), PlayerStatusItem::kWaiting);
    EXPECT_TRUE(panel->ButtonGroup->get_activeSelf());
    // A declining answer is used here to show that the buttons go away on false as well as on
    // true.
    Status(101, false);
    EXPECT_EQ(TextOf(panel->RowsByUser.at(101)->StatusText.Get()), PlayerStatusItem::kDeclined);
    EXPECT_FALSE(panel->ButtonGroup->get_activeSelf());
}

TEST_F(PlayerStatusPanelTest, ADestroyedPopUpTakesItsListenerOffTheBus)
{
    Seat({0, 1, 2});
    panel->Show(100);
    // This reference keeps the script object reachable after its scene object is destroyed, so a
    // callback equal to the registered one can still be built from it.
    const sr::Ref<PlayerStatusPanel> gone = panel;
    const sr::Ref<sr::Object> key = GameCore::EventKey(GameCore::EventId::LandlordFlag);
    // Destroys at once instead of at the end of the frame, so OnDestroy has run before the bus is
    // asked.
    KolviEngine::Object::DestroyImmediate(object);
    // Its listener is off the bus: none is left to remove.
    EXPECT_FALSE(bus->RemoveListener(key.Get(), GameCore::EventCallback::Bind<&PlayerStatusPanel::OnUserStatus>(gone.Get()).Get()));
}
} // namespace
} // namespace Landlord
