// The hall's road from a game icon to a seat and into the game, chained in the real player on the
// hall's own bundle against the demo's servers (test_peer.py's demo: entry, hall and room servers)
// and a content server offering the hall's content as the build wrote it. Every tap is a finger
// through the shell's window; the screens are read on this side, the wire on the servers' side.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/BaccaratTableTestSupport.h"
#include "Classes/DemoRunTestSupport.h"
#include "Classes/FingerRoadTestSupport.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Classes/KolviAppController.h"
#include "Content/Hall/DemoGames.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratRoadBoard.h"
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/GameStubScene.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/NoticeBoard.h"
#include "Game/Hall/UI/Lobby/BankPanelNames.h"
#include "Game/Hall/UI/Lobby/NoticeBoardNames.h"
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/PayPanel.h"
#include "Game/Hall/UI/Lobby/PersonalPanel.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"
#include "Game/Hall/UI/Lobby/RankPanel.h"
#include "Game/Hall/UI/Lobby/ShopPanel.h"
#include "Game/Hall/UI/Lobby/PrivateTablePanel.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "Game/Hall/UI/Login/LoginPanel.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/TipPanel.h"
#include "Game/Platform/Log/LogWriter.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/Tween/Tween.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/TextInput.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "ScriptAPI/Core/Services.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Image.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Graphics/Text.h"

namespace playerhallroadtest
{
using namespace fingerroad;
using namespace GameHall::UI;
using GameHall::RoomClient;
using KolviEngine::Transform;

// The demo hall's values the road meets (Game/Platform/TestSupport/test_peer.py's demo).
constexpr int32_t kGuestId = 10001;
constexpr int32_t kGuestTypeId = 1;
constexpr const char* kGuestDigest = "00000000000000000000000000000000";
constexpr int32_t kTakenChair = 1;
constexpr int32_t kFreeChair = 0;
const HallContent::DemoGame& RoadGame() { return HallContent::kDemoGames[0]; }
// The table's areas the guest bets on with the first chip, in the order tapped.
constexpr int32_t kRoadBetAreas[] = {2, 5};

// The engine's current quality level and its samples.
std::string QualityText()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality ? quality->GetCurrent().name + ", " + std::to_string(quality->GetCurrent().antiAliasing) + " samples" : "none";
}

// The road from a ready icon through the rooms and a table into the game and back.
class Road final : public FingerRoad
{
private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const std::vector<std::function<bool()>> m_Stages = {
        [this] { return TapGuest(); },        [this] { return TapReadyIcon(); },
        [this] { return ShowRoomMode(); },
        // The second room is full; the first asks exactly the guest's gold.
        [this] { return StepAndTapRoom(Names::kRoomNextArrow); },
        [this] { return ReportFullRoom(); },
        [this] { return StepAndTapRoom(Names::kRoomPreviousArrow); },
        [this] { return ShowTableMode(); },
        [this] { return TapTakenSeat(SeatOfFirstTable(kTakenChair)); },
        [this] { return TapFreeSeat(SeatOfFirstTable(kFreeChair)); },
        [this] { return EnterTheGame(); },    [this] { return BetOnTwoAreas(); },
        [this] { return PageTheRoadAndJoinTheBank(); },
        [this] { return BackToTheLobby(); },
    };

    sr::Ref<RoomView> Rooms() const
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        return view && view->roomView ? view->roomView->GetComponent<RoomView>() : nullptr;
    }
    static bool RoomLinked()
    {
        const sr::Ref<RoomClient> room = RoomClient::PeekInstance();
        return room && room->IsConnected();
    }

    // The lobby's centre icon once the background prefetch has the game's bundles (not greyed)
    // and the icons stand still.
    bool TapReadyIcon()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        const sr::Ref<GameCarousel> carousel = view ? view->carousel : nullptr;
        const sr::Ref<GameIcon> icon = carousel ? carousel->CentreIcon() : nullptr;
        if (!icon || icon->IsGreyed() || carousel->IsAnyIconMoving() || Now() < m_StageStartTime + 0.5f)
            return false;
        std::fprintf(stderr, "lobby: state %d, ready centre icon of game %d\n", int(AppRoot::GetState()), icon->GameId);
        return Tap(icon->get_transform().Get(), "centre icon");
    }

    // The icon's popup (slot 21) passed the tap on to the game's rooms: the room mode on the
    // game's first room, its intro given time to end.
    bool ShowRoomMode()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        const sr::Ref<RoomView> rooms = Rooms();
        if (AppRoot::GetState() != AppState::LobbyRoom || !rooms || !rooms->entryView || !rooms->currentRoom)
            return m_Frame > m_StageStart + 600 ? (Fail("no room mode after the icon's tap"), false) : false;
        const sr::Ref<HallPopupHost> host = view->get_PopupHost();
        const sr::Ref<KolviEngine::GameObject> popup = host ? host->PopupObject(21) : nullptr;
        const sr::Ref<PrivateTablePanel> panel = popup ? popup->GetComponent<PrivateTablePanel>() : nullptr;
        const KolviEngine::Vector2 returnAt =
            sr::As<KolviEngine::RectTransform>(view->returnButton->get_transform().Get())->get_anchoredPosition();
        std::fprintf(stderr, "room mode: state %d, popup 21 %s, room \"%s\" of game %d, entry %s, return button at y %.0f\n",
                     int(AppRoot::GetState()),
                     !panel ? "MISSING" : popup->get_activeSelf() ? "still open" : "opened and closed",
                     rooms->currentRoom->get_Text2()->ToUtf8().c_str(), rooms->currentRoom->get_GameId(),
                     rooms->entryView->get_gameObject()->get_name()->ToUtf8().c_str(), returnAt.y);
        Pause(2);
        return true;
    }

    // An arrow steps to the next or previous room; once the new entry's intro has ended, a finger
    // taps the entry.
    bool StepAndTapRoom(const char* arrow)
    {
        const sr::Ref<RoomView> rooms = Rooms();
        if (!m_Stepped)
        {
            if (TipShown())
                return NotYet(600, "a tip stayed over the rooms");
            m_Stepped = true;
            Pause(2);
            return !Tap(rooms->get_transform()->Find(sr::String::FromUtf8(arrow).Get()).Get(), arrow);
        }
        m_Stepped = false;
        std::fprintf(stderr, "room \"%s\" tapped\n", rooms->currentRoom->get_Text2()->ToUtf8().c_str());
        Pause(0.2f);
        return Tap(rooms->entryView->hitArea->get_transform().Get(), "room's entry");
    }

    // The full room's tap shows the room-full tip and connects nowhere.
    bool ReportFullRoom()
    {
        std::fprintf(stderr, "full room: tip %s, room link %s\n", TipText().c_str(), RoomLinked() ? "UP" : "none");
        return true;
    }

    // The room login, its users and tables, then the tables' bundle: the table mode.
    bool ShowTableMode()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        const sr::Ref<TableListView> tables =
            view && view->tableView ? view->tableView->GetComponent<TableListView>() : nullptr;
        if (AppRoot::GetState() != AppState::LobbyTable || !tables || !tables->FindItem(0))
            return m_Frame > m_StageStart + 600 ? (Fail("no table mode after the room's tap"), false) : false;
        // The page's items given time to settle.
        if (Now() < m_StageStartTime + 1)
            return false;
        const sr::Ref<RoomClient> room = RoomClient::PeekInstance();
        std::fprintf(stderr, "table mode: state %d, room %s, %d players, %d tables, %d a page, first item %s\n",
                     int(AppRoot::GetState()), room && room->get_IsLoggedIn() ? "logged in" : "NOT LOGGED IN",
                     GameCore::UserList::get_Instance()->get_Count(), tables->itemCount, tables->perPage,
                     tables->FindItem(0)->get_gameObject()->get_name()->ToUtf8().c_str());
        return true;
    }

    sr::Ref<TableSeat> SeatOfFirstTable(int32_t chair) const
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        const sr::Ref<TableListView> tables = view->tableView->GetComponent<TableListView>();
        const sr::Ref<TableItem> item = tables ? tables->FindItem(0) : nullptr;
        return item ? item->SeatAt(chair) : nullptr;
    }

    // The seat event: the entering tip, 2 s, then the game's scene through the loader.
    bool EnterTheGame()
    {
        if (!m_EnteringSeen && TipText() == Names::kTableEnteringTip)
        {
            m_EnteringSeen = true;
            // Before the table's first scene fills the own player's panel.
            NameTheGuest();
            std::fprintf(stderr, "seated: tip %s, guest at table %d chair %d\n", TipText().c_str(),
                         GameCore::CurrentUser::get_Instance()->get_UserData()->get_TableId(),
                         GameCore::CurrentUser::get_Instance()->get_UserData()->get_ChairId());
            m_EnteringAt = KolviEngine::Time::get_time();
        }
        if (const sr::Ref<SceneLoader> loader = SceneLoader::get_Instance(); loader && !m_LoaderSteps)
            m_LoaderSteps = loader->stepCount;
        // The game's stand-in scene, or the table itself where the game's table is written.
        const sr::Ref<GameStubScene> scene = KolviEngine::Object::FindObjectOfType<GameStubScene>();
        const bool table = Baccarat::BaccaratHud::Current() && Baccarat::BaccaratTableView::Current();
        if (!scene && !table)
            return m_Frame > m_StageStart + 900 ? (Fail("no game scene after the seat"), false) : false;
        const sr::Ref<Transform> title =
            scene ? scene->get_transform()->Find(sr::String::FromUtf8(Names::kGameStubTitle).Get()) : nullptr;
        const sr::Ref<GameHall::IGameConnection> connection = GameHall::GameSession::get_Instance()->get_Connection();
        std::fprintf(stderr, "game scene: %s, state %d, after %s, loader steps %d, connection %s\n",
                     table   ? RoadGame().name
                     : title ? TextOf(title->GetComponent<KolviEngine::UI::Text>()).c_str()
                             : "no title",
                     int(AppRoot::GetState()),
                     !m_EnteringSeen                           ? "NO ENTERING TIP"
                     : KolviEngine::Time::get_time() - m_EnteringAt >= TableListView::kEnterDelaySeconds ? "2 s"
                                                               : "LESS THAN 2 s",
                     m_LoaderSteps,
                     connection && connection.Get() == RoomClient::PeekInstance().Get() ? "the room client" : "ANOTHER");
        m_Scene = scene;
        m_AtTable = table;
        Pause(0.5f);
        return true;
    }

    // Once the table's betting opens, the selected chip on two areas half a second apart (the
    // table passes over held touches at most every 0.2 s); done when the demo's answers have
    // taken both chips off the own gold.
    bool BetOnTwoAreas()
    {
        if (!m_AtTable)
            return true;
        const Baccarat::BaccaratTableState& state = Baccarat::BaccaratTableState::get_Instance();
        Baccarat::BaccaratSelfInfoPanel* self = Baccarat::BaccaratSelfInfoPanel::Current();
        if (m_BetTaps == 0)
        {
            if (!self || !state.BettingOpen)
                return NotYet(60 * 40, "no betting at the table");
            m_GoldBeforeBets = self->get_Gold();
        }
        if (m_BetTaps < std::size(kRoadBetAreas))
        {
            const std::optional<uikit::Point> point = BaccaratAreaPoint(kRoadBetAreas[m_BetTaps]);
            if (!point)
                return Fail("no bet area " + std::to_string(kRoadBetAreas[m_BetTaps]) + " on the screen"), false;
            m_Fingers->Tap(*point);
            ++m_BetTaps;
            m_LastBetFrame = m_Frame;
            Pause(0.5f);
            return false;
        }
        const int64_t spent = m_GoldBeforeBets - (self ? self->get_Gold() : m_GoldBeforeBets);
        if (spent < int64_t(std::size(kRoadBetAreas)) * Baccarat::BaccaratTableView::kChipValues[0])
        {
            if (m_Frame > m_LastBetFrame + 600)
                Fail("the demo did not answer both bets");
            return false;
        }
        std::fprintf(stderr, "bets: areas %d and %d tapped, own gold %lld lower, quality %s\n", kRoadBetAreas[0], kRoadBetAreas[1],
                     static_cast<long long>(spent), QualityText().c_str());
        return true;
    }

    // A count of the button's clicks, beside the table's own listener.
    static bool CountClicks(Transform* button, int32_t& clicks)
    {
        const sr::Ref<KolviEngine::UI::Button> control = button ? button->GetComponent<KolviEngine::UI::Button>() : nullptr;
        if (!control)
            return false;
        control->get_onClick()->AddListener(KolviEngine::EngineAction<>::FromLambda([&clicks] { ++clicks; }));
        return true;
    }

    // The road board's back and forward buttons, then the countdown's button that joins the
    // banker queue (the own chair is not queued, so it may queue), each by a finger half a second
    // apart; done when every tap reached its button.
    bool PageTheRoadAndJoinTheBank()
    {
        if (!m_AtTable)
            return true;
        Baccarat::BaccaratHud* hud = Baccarat::BaccaratHud::Current();
        Baccarat::BaccaratCountdownPanel* countdown = Baccarat::BaccaratCountdownPanel::Current();
        const sr::Ref<Baccarat::BaccaratRoadBoard> road = KolviEngine::Object::FindObjectOfType<Baccarat::BaccaratRoadBoard>();
        if (!hud || !countdown || !road)
            return Fail("no road board or countdown at the table"), false;
        const auto child = [](KolviEngine::Component* parent, const char* name) {
            return parent->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(name)));
        };
        const sr::Ref<Transform> taps[] = {child(road.Get(), Baccarat::BaccaratRoadBoard::kBackButtonName),
                                           child(road.Get(), Baccarat::BaccaratRoadBoard::kForwardButtonName),
                                           child(countdown, "JoinButton")};
        if (m_BoardTaps == 0)
        {
            for (size_t i = 0; i < std::size(taps); ++i)
                if (!CountClicks(taps[i].Get(), m_BoardClicks[i]))
                    return Fail("a road page button or the join button has no button"), false;
            m_NewestRound = road->Newest;
            m_MayQueue = countdown->MayQueue;
        }
        if (m_BoardTaps < std::size(taps))
        {
            if (!Tap(taps[m_BoardTaps].Get(), m_BoardTaps < 2 ? "road page button" : "join button"))
                return false;
            ++m_BoardTaps;
            Pause(0.5f);
            return false;
        }
        std::fprintf(stderr, "road board: back %d and forward %d clicked, entry %d shown of newest %d; bank: join %d clicked, "
                             "may queue %s\n",
                     m_BoardClicks[0], m_BoardClicks[1], road->ShownIndex, m_NewestRound, m_BoardClicks[2],
                     m_MayQueue ? "yes" : "no");
        return true;
    }

    // The game's back button restarts the hall, whose lobby comes back.
    bool BackToTheLobby()
    {
        if (m_Scene)
        {
            const sr::Ref<GameStubScene> scene = m_Scene;
            m_Scene = nullptr;
            return !Tap(scene->backButton ? scene->backButton->get_transform().Get() : nullptr, "game's back button");
        }
        // The table's own way out: its HUD's leave button, then the hall's question, answered yes.
        if (m_AtTable)
        {
            m_AtTable = false;
            m_LeaveTapped = true;
            Baccarat::BaccaratHud* hud = Baccarat::BaccaratHud::Current();
            const sr::Ref<Transform> leave =
                hud ? hud->get_transform()->Find(sr::String::FromUtf8(Baccarat::BaccaratHud::kLeaveButtonName).Get()) : nullptr;
            return !Tap(leave.Get(), "table's leave button");
        }
        if (m_LeaveTapped)
        {
            const sr::Ref<MessageBox> box = MessageBox::get_instance();
            if (!box || !box->IsShown() || !box->okButton)
                return NotYet(600, "no question after the table's leave button");
            // The box takes taps once it has scaled in.
            if (!m_QuestionSeen)
            {
                m_QuestionSeen = true;
                std::fprintf(stderr, "leave: the hall's question shown, quality %s\n", QualityText().c_str());
                Pause(1);
                return false;
            }
            m_LeaveTapped = false;
            return !Tap(box->okButton->get_transform().Get(), "box's ok button");
        }
        if (!HallView::get_Instance() || AppRoot::GetState() != AppState::LobbyHome)
            return m_Frame > m_StageStart + 900 ? (Fail("no lobby after the game"), false) : false;
        std::fprintf(stderr, "back in the lobby: state %d\n", int(AppRoot::GetState()));
        std::fprintf(stderr, "hall quality: %s\n", QualityText().c_str());
        return true;
    }

    float m_EnteringAt = 0;
    bool m_Stepped = false, m_EnteringSeen = false;
    int32_t m_LoaderSteps = 0;
    sr::Ref<GameStubScene> m_Scene;
    bool m_AtTable = false, m_LeaveTapped = false, m_QuestionSeen = false;
    size_t m_BetTaps = 0, m_BoardTaps = 0;
    int32_t m_BoardClicks[3] = {};
    int32_t m_NewestRound = -1;
    bool m_MayQueue = false;
    int64_t m_GoldBeforeBets = 0;
    uint64_t m_LastBetFrame = 0;
};

TEST(KolviPlayerHallRoadDeathTest, AReadyIconsTapLeadsThroughTheRoomsAndATableToASeatAndIntoTheGame)
{
    GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0}})");
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-hall-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string game = std::to_string(RoadGame().id);
    EXPECT_EXIT(
        {
            Road road;
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
                "lobby: state 2, ready centre icon of game " + game +
                    "\n(.|\n)*"
                    "room mode: state 3, popup 21 opened and closed, room \"Baccarat Hall\" of game " + game +
                    ", entry RoomEntryA\\(Clone\\), return button at y -55\n(.|\n)*"
                    "room \"Baccarat VIP\" tapped\n(.|\n)*full room: tip " + RoomView::kRoomFullTip + ", room link none\n(.|\n)*"
                    "room \"Baccarat Hall\" tapped\n(.|\n)*"
                    "table mode: state 4, room logged in, 2 players, 10 tables, 1 a page, first item prefix00\n(.|\n)*"
                    "taken chair: tip " + Names::kTableSeatTakenTip + "\n(.|\n)*"
                    "seated: tip " + Names::kTableEnteringTip + ", guest at table 0 chair 0\n(.|\n)*"
                    "game scene: Baccarat, state 6, after 2 s, loader steps 2, connection the room client\n(.|\n)*"
                    "bets: areas 2 and 5 tapped, own gold 2000 lower, quality Table, 8 samples\n(.|\n)*"
                    "road board: back 1 and forward 1 clicked, entry 0 shown of newest 0; bank: join 1 clicked, may queue yes\n(.|\n)*"
                    "leave: the hall's question shown, quality Hall, 2 samples\n(.|\n)*"
                    "back in the lobby: state 2\nhall quality: Hall, 2 samples\n(.|\n)*shut down: the player quit\n(.|\n)*road: done");
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    // The popup and the icon each ask the hall for the game's rooms by its type and id.
    const auto lists = Received(headers, "hall", 101, 3);
    ASSERT_FALSE(lists.empty());
    for (const auto& list : lists)
        EXPECT_EQ(list.payloadHex, HexI32(kGuestTypeId) + HexI32(RoadGame().id));
    // The full room's tap sent nothing: the room server's first message is the open room's login,
    // with the game's id, the guest and its digest; the one sit-down asks for the free chair.
    std::vector<GamePlatform::PeerProcess::Header> room;
    std::ranges::copy_if(headers, std::back_inserter(room), [](const auto& header) { return header.listener == "room"; });
    ASSERT_FALSE(room.empty());
    EXPECT_EQ(room.front().fields[1], 100);
    EXPECT_EQ(room.front().fields[2], 5);
    EXPECT_EQ(room.front().payloadHex,
              HexI32(RoadGame().id) + HexI32(kGuestId) + HexI32(0) + HexI32(0) + HexText(kGuestDigest, 50));
    EXPECT_EQ(Received(headers, "room", 100, 5).size(), 1u);
    const auto sits = Received(headers, "room", 102, 2);
    ASSERT_EQ(sits.size(), 1u);
    EXPECT_EQ(sits.front().payloadHex, "0000" + HexText("", 61));
    // The table's two taps went out as two bets of the free chair with the first chip.
    const auto bets = Received(headers, "room", GameHall::IGameConnection::kGameMainId, Baccarat::GameController::kBetSubId);
    ASSERT_EQ(bets.size(), std::size(kRoadBetAreas));
    for (size_t bet = 0; bet < bets.size(); ++bet)
        EXPECT_EQ(bets[bet].payloadHex, Hex(std::string(1, char(kFreeChair))) + HexI32(0) + HexI32(uint32_t(kRoadBetAreas[bet]))) << bet;
    // The join button asked once to join the banker queue.
    const auto banker = Received(headers, "room", GameHall::IGameConnection::kGameMainId, Baccarat::GameController::kBankerSubId);
    ASSERT_EQ(banker.size(), 1u);
    EXPECT_EQ(banker.front().payloadHex, "01");
}
// The account and the password a user types on the login screen, and the gold it deposits.
constexpr const char* kTypedAccount = "player7";
constexpr const char* kTypedPassword = "secret7";
constexpr const char* kTypedDeposit = "1000";
// The six steps of the lobby road whose frames are compared with their goldens.
constexpr const char* kRoadGoldens[] = {"PlayerHallRoadLogin",   "PlayerHallRoadLobby",    "PlayerHallRoadNoticeBoard",
                                        "PlayerHallRoadProducts", "PlayerHallRoadDeposit", "PlayerHallRoadSettings"};

// A button of the popup that takes the user back, the nearest to its root: a closer ("Close",
// "Return", "Cancel" or "Back" in its name) that is on the screen now.
sr::Ref<Transform> CloserOf(KolviEngine::GameObject& popup)
{
    sr::Ref<Transform> best;
    size_t bestDepth = SIZE_MAX;
    const auto buttons = popup.GetComponentsInChildren<KolviEngine::UI::Button>(false);
    for (size_t i = 0; buttons && i < buttons->Length(); ++i)
    {
        const sr::Ref<Transform> at = (*buttons)[i]->get_transform();
        const std::string name = at->get_name()->ToUtf8();
        bool closes = false;
        for (const char* closer : {"Close", "Return", "Cancel", "Back"})
            closes = closes || name.find(closer) != std::string::npos;
        const std::string path = PathOf(at.Get());
        const size_t depth = std::count(path.begin(), path.end(), '/');
        // A closer on a page that is scaling away is no longer where a finger would find it.
        if (closes && depth < bestDepth && at->get_lossyScale().x > 0.99f)
        {
            best = at;
            bestDepth = depth;
        }
    }
    return best;
}

// The login by an account typed into the login screen's fields (a tap on each, the keys through
// the shell's keyboard as the desktop window sends them), after a box dismissed; then every popup
// of the lobby's bars opened by a tap and closed by its own button: the notice board (its rows
// from the demo's web service), the shop with a product page, the bank with a deposit the demo
// answers, the prize shop, the rank list, the sound settings with both mutes, the personal panel
// from the user badge with its avatar; then the logout back to the login screen. Six frames go
// out as PNGs for their goldens.
class FormRoad final : public FingerRoad
{
public:
    explicit FormRoad(std::string folder) : m_Folder(std::move(folder)) {}

private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const std::vector<std::function<bool()>> m_Stages = {
        [this] { return ShowLogin(); },
        [this] { return Tap(Login()->loginButton->get_transform().Get(), "login button"); },
        [this] { return DismissTheBox(); },
        [this] { return TapField(Login()->accountInput, "account field"); },
        [this] { return TypeInto(Login()->accountInput, kTypedAccount); },
        [this] { return TapField(Login()->passwordInput, "password field"); },
        [this] { return TypeInto(Login()->passwordInput, kTypedPassword); },
        [this] { return Capture(kRoadGoldens[0]); },
        [this] { return Tap(Login()->loginButton->get_transform().Get(), "login button"); },
        [this] { return ReachTheLobby(); },
        [this] { return Capture(kRoadGoldens[1]); },
        [this] { return OpenTheNoticeBoard(); },
        [this] { return Capture(kRoadGoldens[2]); },
        [this] { return CloseTheNoticeBoard(); },
        // The shop: its channel page, a channel's products from the web service, back twice.
        [this] { return TapUntil([] { return BarButton(FirstBar(), 1); }, [] { return Shown(kShopSlot); }, "shop open"); },
        [this] { return TapUntil([] { return In(kShopSlot, Names::kPayChannelButtons[0]); },
                                 [] { return ActiveIn(kShopSlot, Names::kPayShop); }, "product page"); },
        [this] { return ShowProducts(); },
        [this] { return Capture(kRoadGoldens[3]); },
        [this] { return CloseByItsButtons(kShopSlot, "shop", 2); },
        // The bank: its deposit box, an amount typed, the demo's answer.
        [this] { return TapUntil([] { return BarButton(FirstBar(), 3); }, [] { return Shown(kBankSlot); }, "bank open"); },
        [this] { return TapUntil([] { return In(kBankSlot, Names::kBankTabs[2]); },
                                 [] { return ActiveIn(kBankSlot, Names::kBankPages[2]); }, "bank's access page"); },
        [this] { return TapUntil([] { return In(kBankSlot, Names::kAccessToggles[0]); },
                                 [] { return ActiveIn(kBankSlot, Names::kDepositBox); }, "bank's deposit box"); },
        [this] { return TapUntil([] { return In(kBankSlot, Names::kDepositAmountInput); },
                                 [] { return uikit::TextInputView::FirstResponder() != nullptr; }, "deposit keyboard"); },
        [this] { return TypeInto(Field(kBankSlot, Names::kDepositAmountInput), kTypedDeposit); },
        [this] { return TapUntil([] { return In(kBankSlot, Names::kDepositButton); }, [] { return BoxUp(); }, "deposit answered"); },
        [this] { return ShowTheDeposit(); },
        [this] { return Capture(kRoadGoldens[4]); },
        [this] { return DismissTheBox(); },
        [this] { return CloseByItsButtons(kBankSlot, "bank"); },
        [this] { return TapUntil([] { return BarButton(FirstBar(), 2); }, [] { return Shown(kPrizeShopSlot); }, "prize shop open"); },
        [this] { return ShowPrizes(); },
        [this] { return CloseByItsButtons(kPrizeShopSlot, "prize shop"); },
        [this] { return TapUntil([] { return BarButton(FirstBar(), 4); }, [] { return Shown(kRankSlot); }, "rank list open"); },
        [this] { return ShowRanks(); },
        [this] { return CloseByItsButtons(kRankSlot, "rank list"); },
        // The sound settings: both silence switches tapped on.
        [this] { return TapUntil([] { return BarButton(SecondBar(), 5); }, [] { return Shown(kSoundSlot); }, "sound settings open"); },
        [this] { return TapUntil([] { return In(kSoundSlot, Names::kSoundMusicOff); },
                                 [] { return SwitchOn(Names::kSoundMusicOff); }, "music silenced"); },
        [this] { return TapUntil([] { return In(kSoundSlot, Names::kSoundEffectOff); },
                                 [] { return SwitchOn(Names::kSoundEffectOff); }, "effects silenced"); },
        [this] { return Capture(kRoadGoldens[5]); },
        [this] { return CloseByItsButtons(kSoundSlot, "sound settings"); },
        [this] { return TapUntil([] { return Badge(); }, [] { return Shown(kPersonalSlot); }, "personal panel open"); },
        [this] { return ShowAvatar(); },
        [this] { return CloseByItsButtons(kPersonalSlot, "personal panel"); },
        // The logout: the home's return button asks, its confirmation signs out.
        [this] { return TapUntil([] { return ReturnButton(); }, [] { return Shown(kLogoutSlot); }, "logout open"); },
        [this] { return TapUntil([] { return In(kLogoutSlot, Names::kLogoutConfirmButton); },
                                 [] { return !Shown(kLogoutSlot); }, "logout confirmed"); },
        [this] { return BackAtTheLogin(); },
    };

    static constexpr int32_t kShopSlot = 3, kPrizeShopSlot = 4, kBankSlot = 5, kLogoutSlot = 6, kNoticeSlot = 7,
                             kSoundSlot = 9, kRankSlot = 12, kPersonalSlot = 14;
    // How long a popup's scale-in is given before it is read or tapped.
    static constexpr float kSettleSeconds = 0.6f;

    static sr::Ref<LoginPanel> Login() { return KolviEngine::Object::FindObjectOfType<LoginPanel>(); }
    static sr::Ref<KolviEngine::GameObject> Popup(int32_t slot)
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        const sr::Ref<HallPopupHost> host = view ? view->get_PopupHost() : nullptr;
        return host ? host->PopupObject(slot) : nullptr;
    }
    template<class T>
    static sr::Ref<T> PopupPanel(int32_t slot)
    {
        const sr::Ref<KolviEngine::GameObject> popup = Popup(slot);
        return popup ? popup->GetComponent<T>() : nullptr;
    }
    static bool Shown(int32_t slot)
    {
        const sr::Ref<KolviEngine::GameObject> popup = Popup(slot);
        return popup && popup->get_activeInHierarchy();
    }
    static sr::Ref<Transform> In(int32_t slot, const char* path)
    {
        const sr::Ref<KolviEngine::GameObject> popup = Popup(slot);
        return popup ? popup->get_transform()->Find(sr::String::FromUtf8(path).Get()) : nullptr;
    }
    static sr::Ref<KolviEngine::UI::InputField> Field(int32_t slot, const char* path)
    {
        const sr::Ref<Transform> at = In(slot, path);
        return at ? at->GetComponent<KolviEngine::UI::InputField>() : nullptr;
    }
    static sr::Ref<Transform> FirstBar()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        return view && view->firstBar ? view->firstBar->get_transform() : nullptr;
    }
    static sr::Ref<Transform> SecondBar()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        return view && view->secondBar ? view->secondBar->get_transform() : nullptr;
    }

    static bool BoxUp()
    {
        const sr::Ref<MessageBox> box = MessageBox::get_instance();
        return box && box->IsShown();
    }
    static bool ActiveIn(int32_t slot, const char* path)
    {
        const sr::Ref<Transform> at = In(slot, path);
        return at && at->get_gameObject()->get_activeInHierarchy();
    }
    static bool SwitchOn(const char* path)
    {
        const sr::Ref<Transform> at = In(kSoundSlot, path);
        const sr::Ref<KolviEngine::UI::Toggle> toggle = at ? at->GetComponent<KolviEngine::UI::Toggle>() : nullptr;
        return toggle && toggle->get_isOn();
    }
    static sr::Ref<Transform> BarButton(const sr::Ref<Transform>& bar, int button)
    {
        return bar ? bar->Find(sr::String::FromUtf8(Names::kLobbyBarButtons[button]).Get()) : nullptr;
    }
    static sr::Ref<Transform> Badge()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        return view ? view->get_transform()->Find(sr::String::FromUtf8(Names::kLobbyBadge).Get()) : nullptr;
    }
    static sr::Ref<Transform> ReturnButton()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        return view && view->returnButton ? view->returnButton->get_transform() : nullptr;
    }
    // One finger on the widget once it stands still (a popup scaling in carries its widgets along,
    // and a finger lifted over another widget taps nothing), then what it leads to; the line says
    // it came. Then a pause for what opened to scale in.
    bool TapUntil(const std::function<sr::Ref<Transform>()>& target, const std::function<bool()>& done, const char* what)
    {
        if (m_TargetTapped)
        {
            if (!done())
                return NotYet(600, (std::string("no ") + what + " after its tap").c_str());
            m_TargetTapped = false;
            std::fprintf(stderr, "%s after one tap, popup flag %s\n", what, GameHall::HallView::PopupOpen ? "set" : "clear");
            Pause(kSettleSeconds);
            return true;
        }
        const sr::Ref<Transform> widget = target();
        if (TipShown() || !StandsStill(widget.Get()))
            return NotYet(900, (std::string("no still widget for ") + what + " free of tips").c_str());
        m_TargetTapped = Tap(widget.Get(), what);
        return false;
    }
    // The widget is on the screen as it was at the frame before, in place and in size.
    bool StandsStill(Transform* widget)
    {
        const std::optional<uikit::Point> centre = widget ? m_Fingers->WidgetCentre(PathOf(widget)) : std::nullopt;
        const float scale = widget ? widget->get_lossyScale().x : 0;
        const bool still = centre && m_Frame == m_LastSeenFrame + 1 && centre == m_LastCentre && scale == m_LastScale;
        m_LastCentre = centre;
        m_LastScale = scale;
        m_LastSeenFrame = m_Frame;
        return still;
    }

    // The frame of the next draw, written for its golden. The lobby's marquee is stopped at its
    // strip's centre first (it stays there), so its scrolling text does not vary the frames.
    bool Capture(const char* golden)
    {
        if (!m_Steadied)
        {
            if (const sr::Ref<HallView> view = HallView::get_Instance(); view && view->marquee && view->marquee->marqueeText)
            {
                Transform* text = view->marquee->marqueeText->get_transform().Get();
                Tweening::DOKill(text);
                text->set_localPosition(KolviEngine::Vector3::get_zero());
            }
            m_Steadied = true;
            return false;
        }
        m_Steadied = false;
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        if (!main || !main->surfaceGLES())
            return Fail("no main display"), false;
        const EAGLPresentedImage taken = main->surfaceGLES()->layer->GetPresentedImage();
        if (!WritePNG(m_Folder + "/" + golden + ".png", GoldenImage{taken.width, taken.height, taken.rgba}).empty())
            return Fail(std::string("the frame of ") + golden + " was not written"), false;
        std::fprintf(stderr, "frame %s: %dx%d\n", golden, taken.width, taken.height);
        return true;
    }

    // The login screen, past both 0.5 s moves of the panel and the pause between them since it
    // was first seen, with no tip over it.
    bool ShowLogin()
    {
        if (!Login())
            return NotYet(900, "no login screen");
        if (!m_LoginSeenAt)
            m_LoginSeenAt = Now();
        if (Now() < *m_LoginSeenAt + 2 || TipShown())
            return NotYet(900, "a tip stayed over the login screen");
        std::fprintf(stderr, "login screen: account field %s\n",
                     KolviEngine::Object::IsTruthy(Login()->accountInput->get_textComponent().Get()) ? "with its text"
                                                                                                    : "WITHOUT TEXT");
        return true;
    }
    // The login tapped with empty fields asks for both in the shared box, whose OK a finger taps.
    bool DismissTheBox()
    {
        const sr::Ref<MessageBox> box = MessageBox::get_instance();
        if (!m_Dismissing)
        {
            if (!box || !box->IsShown() || Now() < m_StageStartTime + kSettleSeconds)
                return NotYet(300, "no box after the empty login");
            m_Dismissing = true;
            std::fprintf(stderr, "box: %s\n", TextOf(box->message).c_str());
            return !Tap(box->okButton ? box->okButton->get_transform().Get() : nullptr, "box's OK button");
        }
        if (box->IsShown())
            return NotYet(300, "the box stayed up after its OK");
        m_Dismissing = false;
        std::fprintf(stderr, "box dismissed\n");
        Pause(0.3f);
        return true;
    }
    bool TapField(const sr::Ref<KolviEngine::UI::InputField>& field, const char* what)
    {
        return field && Tap(field->get_transform().Get(), what);
    }
    // Once the field brought the keyboard up, the keys go to it; done when the field shows what
    // was typed and the keyboard is down again.
    bool TypeInto(const sr::Ref<KolviEngine::UI::InputField>& field, const char* text)
    {
        if (!field)
            return Fail("no field to type into"), false;
        if (!m_Typed)
        {
            if (!uikit::TextInputView::FirstResponder())
                return NotYet(300, "the tapped field brought no keyboard up");
            m_Typed = true;
            const std::string typed = text;
            uikit::RunLoop::Main().PostInputEvent([typed] {
                if (uikit::TextInputView* input = uikit::TextInputView::FirstResponder())
                {
                    input->Type(*uikit::String::FromUTF8(typed));
                    input->PressReturn();
                }
            });
            return false;
        }
        if (uikit::TextInputView::FirstResponder() || !field->get_text() || field->get_text()->ToUtf8() != text)
            return NotYet(300, "the typed text did not reach the field");
        m_Typed = false;
        std::fprintf(stderr, "typed \"%s\", the field shows \"%s\"\n", text,
                     TextOf(field->get_textComponent()).c_str());
        Pause(0.3f);
        return true;
    }
    bool ReachTheLobby()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        if (!view || AppRoot::GetState() != AppState::LobbyHome || !view->firstBar || TipShown() || !IconsReady())
            return NotYet(1800, "no lobby free of tips with its games' icons ready after the login");
        if (Now() < m_StageStartTime + 2)
            return false;
        std::fprintf(stderr, "lobby: state %d\n", int(AppRoot::GetState()));
        return true;
    }
    // The popup's nearest closer tapped, once it stands still, as often as the popup has pages to
    // go back through before it closes (the shop's product page goes back to its channels first).
    bool CloseByItsButtons(int32_t slot, const char* what, int taps = 1)
    {
        if (!Shown(slot))
        {
            std::fprintf(stderr, "%s closed after %d taps, popup flag %s\n", what, m_CloseTaps,
                         GameHall::HallView::PopupOpen ? "SET" : "clear");
            m_CloseTaps = 0;
            Pause(0.3f);
            return true;
        }
        if (m_CloseTaps == taps)
            return NotYet(600, (std::string("the ") + what + " stayed open after its closers' taps").c_str());
        // A page that went back is given its time before the next closer is looked for.
        const sr::Ref<Transform> closer = CloserOf(*Popup(slot));
        if (TipShown() || Now() < m_LastCloseTap + kSettleSeconds || !StandsStill(closer.Get()))
            return NotYet(600, (std::string("no still closer on the ") + what).c_str());
        ++m_CloseTaps;
        m_LastCloseTap = Now();
        Tap(closer.Get(), "popup's closer");
        return false;
    }

    // The bar's first button opens the board, whose rows come from the demo's web service.
    bool OpenTheNoticeBoard()
    {
        if (!m_Opened)
        {
            m_Opened = true;
            return !Tap(FirstBar()->Find(sr::String::FromUtf8(Names::kLobbyBarButtons[0]).Get()).Get(),
                        "notice board's bar button");
        }
        const sr::Ref<NoticePanel> board = PopupPanel<NoticePanel>(kNoticeSlot);
        if (!board || !board->get_gameObject()->get_activeSelf() || board->Rows().empty())
            return NotYet(600, "no notice board with its rows");
        m_Opened = false;
        std::fprintf(stderr, "notice board: %zu rows, popup flag %s\n", board->Rows().size(),
                     GameHall::HallView::PopupOpen ? "set" : "CLEAR");
        Pause(0.5f);
        return true;
    }
    bool CloseTheNoticeBoard()
    {
        const sr::Ref<NoticePanel> board = PopupPanel<NoticePanel>(kNoticeSlot);
        if (!m_Closing)
        {
            m_Closing = true;
            return !Tap(board->closeButton ? board->closeButton->get_transform().Get() : nullptr, "notice board's close button");
        }
        if (board->get_gameObject()->get_activeSelf())
            return NotYet(300, "the notice board stayed open");
        m_Closing = false;
        std::fprintf(stderr, "notice board closed, popup flag %s\n", GameHall::HallView::PopupOpen ? "SET" : "clear");
        Pause(0.3f);
        return true;
    }
    // The product page lists what the demo's web service sells.
    bool ShowProducts()
    {
        const sr::Ref<Transform> page = In(kShopSlot, Names::kPayShop);
        const sr::Ref<ShopPanel> shop = page ? page->GetComponent<ShopPanel>() : nullptr;
        if (!shop || !page->get_gameObject()->get_activeInHierarchy() || shop->Items().empty() || TipShown())
            return NotYet(600, ("no product page with its products (page " +
                                std::string(!page ? "missing" : page->get_gameObject()->get_activeInHierarchy() ? "shown" : "hidden") +
                                ", " + std::to_string(shop ? shop->Items().size() : 0) + " rows, tip " + TipText() + ")")
                                   .c_str());
        if (Now() < m_StageStartTime + kSettleSeconds)
            return false;
        std::fprintf(stderr, "product page: %zu products, %s\n", shop->Items().size(),
                     RowsApartInsideThePage(*shop, *page) ? "each row apart inside the page" : "ROWS OVERLAP OR LEAVE THE PAGE");
        return true;
    }
    // Every product row shows whole: the rows' rectangles on the screen lie inside the page's and
    // no two share a point.
    static bool RowsApartInsideThePage(ShopPanel& shop, Transform& page)
    {
        const auto screenRect = [](Transform& at) {
            const sr::Ref<sr::Array<KolviEngine::Vector3>> corners = sr::Array<KolviEngine::Vector3>::New(4);
            sr::As<KolviEngine::RectTransform>(&at)->GetWorldCorners(corners.Get());
            const KolviEngine::Vector3 low = (*corners)[0], high = (*corners)[2];
            return KolviEngine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
        };
        const KolviEngine::Rect inside = screenRect(page);
        std::vector<KolviEngine::Rect> rows;
        for (const sr::Ref<ShopItem>& item : shop.Items())
            rows.push_back(screenRect(*item->get_transform()));
        for (size_t i = 0; i < rows.size(); ++i)
        {
            if (rows[i].get_xMin() < inside.get_xMin() || rows[i].get_xMax() > inside.get_xMax() ||
                rows[i].get_yMin() < inside.get_yMin() || rows[i].get_yMax() > inside.get_yMax())
                return false;
            for (size_t j = 0; j < i; ++j)
                if (rows[i].Overlaps(rows[j]))
                    return false;
        }
        return true;
    }
    // The deposit's answer in the shared box, over the bank's access page, once the box's pop has
    // ended: taken mid-spring the frame would depend on when the answer came.
    bool ShowTheDeposit()
    {
        if (Now() < m_StageStartTime + MessageBox::kPopSeconds + kSettleSeconds)
            return NotYet(300, "the deposit's box did not settle");
        const sr::Ref<Transform> bank = In(kBankSlot, Names::kAccessBankText);
        std::fprintf(stderr, "deposit: box %s, bank shows %s\n", TextOf(MessageBox::get_instance()->message).c_str(),
                     bank ? TextOf(bank->GetComponent<KolviEngine::UI::Text>()).c_str() : "NOTHING");
        return true;
    }
    bool ShowPrizes()
    {
        const sr::Ref<PrizeShopPanel> shop = PopupPanel<PrizeShopPanel>(kPrizeShopSlot);
        if (!shop || shop->Tiles().empty() || TipShown())
            return NotYet(600, "no prize shop with its prizes");
        std::fprintf(stderr, "prize shop: %zu prizes\n", shop->Tiles().size());
        return true;
    }
    bool ShowRanks()
    {
        const sr::Ref<RankPanel> rank = PopupPanel<RankPanel>(kRankSlot);
        if (!rank || rank->Rows().empty() || TipShown())
            return NotYet(600, "no rank list with its rows");
        const sr::Ref<Transform> name =
            rank->myRow ? rank->myRow->Find(sr::String::FromUtf8(Names::kRankRowName).Get()) : nullptr;
        std::fprintf(stderr, "rank list: %zu rows, own row \"%s\"\n", rank->Rows().size(),
                     name ? TextOf(name->GetComponent<KolviEngine::UI::Text>()).c_str() : "MISSING");
        return true;
    }
    bool ShowAvatar()
    {
        const sr::Ref<PersonalPanel> personal = PopupPanel<PersonalPanel>(kPersonalSlot);
        const sr::Ref<KolviEngine::Sprite> avatar =
            personal && personal->avatarImage ? personal->avatarImage->get_sprite() : nullptr;
        if (!KolviEngine::Object::IsTruthy(avatar.Get()))
            return NotYet(300, "no avatar on the personal panel");
        std::fprintf(stderr, "personal panel: avatar %s\n", avatar->get_name()->ToUtf8().c_str());
        return true;
    }
    bool BackAtTheLogin()
    {
        if (!Login() || AppRoot::GetState() != AppState::Login)
            return NotYet(900, "no login screen after the logout");
        std::fprintf(stderr, "logged out: state %d\n", int(AppRoot::GetState()));
        return true;
    }

    std::string m_Folder;
    std::optional<float> m_LoginSeenAt;
    bool m_Typed = false, m_Opened = false, m_Closing = false, m_Dismissing = false, m_Steadied = false;
    bool m_TargetTapped = false;
    int m_CloseTaps = 0;
    float m_LastCloseTap = -100;
    std::optional<uikit::Point> m_LastCentre;
    float m_LastScale = 0;
    uint64_t m_LastSeenFrame = 0;
};

TEST(KolviPlayerHallRoadDeathTest, AnAccountTypedIntoTheLoginFieldsSignsInAndEveryLobbyPopupOpensAndClosesByTapsAsTheGoldensShow)
{
    HttpTestPeer web(KOLVI_PYTHON, KOLVI_WEB_PEER, {"--demo"});
    ASSERT_NE(web.Port(), 0);
    GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0, "web_base": ")" + web.Url("/") + R"("}})");
    ASSERT_NE(hall.Port("entry"), 0);
    TemporaryFolder folder("player-hall-form-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    EXPECT_EXIT(
        {
            FormRoad road(folder.Path());
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "login screen: account field with its text\n(.|\n)*"
        "box: 请输入帐号和密码\n(.|\n)*box dismissed\n(.|\n)*"
        "typed \"player7\", the field shows \"player7\"\n(.|\n)*"
        "typed \"secret7\", the field shows \"\\*{7}\"\n(.|\n)*"
        "lobby: state 2\n(.|\n)*"
        "notice board: 3 rows, popup flag set\n(.|\n)*"
        "notice board closed, popup flag clear\n(.|\n)*"
        "shop open after one tap, popup flag set\n(.|\n)*product page after one tap(.|\n)*"
        "product page: [1-9][0-9]* products, each row apart inside the page\n(.|\n)*shop closed after 2 taps, popup flag clear\n(.|\n)*"
        "bank open after one tap, popup flag set\n(.|\n)*bank's access page after one tap(.|\n)*bank's deposit box after one tap(.|\n)*deposit keyboard after one tap(.|\n)*typed \"1000\", the field shows \"1000\"\n(.|\n)*"
        "deposit answered after one tap(.|\n)*deposit: box .+, bank shows .+\n(.|\n)*box dismissed\n(.|\n)*bank closed after 1 taps, popup flag clear\n(.|\n)*"
        "prize shop open after one tap(.|\n)*prize shop: [1-9][0-9]* prizes\n(.|\n)*prize shop closed after 1 taps, popup flag clear\n(.|\n)*"
        "rank list open after one tap(.|\n)*rank list: 20 rows, own row \"Guest\"\n(.|\n)*rank list closed after 1 taps, popup flag clear\n(.|\n)*"
        "sound settings open after one tap(.|\n)*music silenced after one tap(.|\n)*effects silenced after one tap(.|\n)*"
        "sound settings closed after 1 taps, popup flag clear\n(.|\n)*"
        "personal panel open after one tap(.|\n)*personal panel: avatar portrait_default_[01]\n(.|\n)*"
        "personal panel closed after 1 taps, popup flag clear\n(.|\n)*"
        "logout open after one tap(.|\n)*logout confirmed after one tap(.|\n)*logged out: state 1\n(.|\n)*shut down: the player quit\n(.|\n)*road: done");
    for (const char* golden : kRoadGoldens)
    {
        ExpectPNGMatchesGolden(golden, folder.Path() + "/" + golden + ".png");
    }
    // The account signed in as typed: the hall's login (100/1) carries it; the deposit (121/23)
    // carries the typed amount.
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    const auto logins = Received(headers, "hall", 100, 1);
    ASSERT_FALSE(logins.empty());
    EXPECT_NE(logins.front().payloadHex.find(Hex(kTypedAccount)), std::string::npos) << logins.front().payloadHex;
    EXPECT_EQ(Received(headers, "hall", 121, 23).size(), 1u);
}
} // namespace playerhallroadtest
