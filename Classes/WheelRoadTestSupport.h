#pragma once
// Tests and benchmarks only: the road a user takes to the animal wheel in the real player on the
// hall's bundle against the demo's servers, every step a tap on the drawn widget: the guest's
// login, the carousel turned by taps on its icons until the wheel stands at the centre, the
// wheel's icon, its room, the taken chair (a tip), the free chair, the wheel's scene, and a chip
// on an area in the first betting that the demo's room server echoes as the area's total. The
// demo's rounds are paced (test_peer.py's "pace"): once the wheel's game has attached to the room
// client every frame sends the peer a 1/60 s step of the clock, so the table's first status and
// scene come after the game is there and its round runs on the frames. The road may hold a number
// of frames in the lobby and at the table, so a benchmark can time the frames drawn there in one
// process. Main thread.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/FingerRoadTestSupport.h"
#include "Content/Games/WheelTableContent.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "ScriptAPI/Application.h"

namespace fingerroad
{
class WheelRoad final : public FingerRoad
{
public:
    // Where the road holds its frames.
    enum class Hold
    {
        None,
        Lobby,
        Table,
    };
    static constexpr int32_t kGameId = GamesContent::kWheelGameId;
    // In the wheel's one-table room every list item is a chair; the demo seats another player on
    // chair 1.
    static constexpr int32_t kTakenChair = 1;
    static constexpr int32_t kFreeChair = 0;
    // The area the finger bets on with the first chip.
    static constexpr int32_t kBetArea = 3;

    explicit WheelRoad(uint64_t holdFrames = 0) : m_HoldFrames(holdFrames) {}

    // Where the frame being drawn now is held, if anywhere.
    Hold Holding() const { return m_Holding; }

    void Frame(uint64_t frame) override
    {
        const sr::Ref<RoomClient> room = RoomClient::PeekInstance();
        if (room && room->get_IsLoggedIn() && room->GetGame())
        {
            if (!m_PacedSince)
                m_PacedSince = frame;
            GamePlatform::SendDemoPace(*room, int64_t(frame - *m_PacedSince + 1));
        }
        FingerRoad::Frame(frame);
    }

private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const std::vector<std::function<bool()>> m_Stages = {
        [this] { return TapGuest(); },          [this] { return ReachTheLobby(); },
        [this] { return HoldIn(Hold::Lobby); }, [this] { return TurnTheWheelToTheCentre(); },
        [this] { return TapTheWheel(); },       [this] { return ShowTheRoom(); },
        [this] { return TapTheRoom(); },        [this] { return ShowTheChairs(); },
        [this] { return TapTakenSeat(SeatOfChair(kTakenChair)); },
        [this] { return TapFreeSeat(SeatOfChair(kFreeChair)); },
        [this] { return EnterTheWheel(); },     [this] { return BetOnAnArea(); },
        [this] { return HoldIn(Hold::Table); },
    };

    static sr::Ref<HallView> View() { return HallView::get_Instance(); }
    static sr::Ref<GameCarousel> Carousel()
    {
        const sr::Ref<HallView> view = View();
        return view ? view->carousel : nullptr;
    }
    static sr::Ref<RoomView> Rooms()
    {
        const sr::Ref<HallView> view = View();
        return view && view->roomView ? view->roomView->GetComponent<RoomView>() : nullptr;
    }
    static sr::Ref<TableListView> Chairs()
    {
        const sr::Ref<HallView> view = View();
        return view && view->tableView ? view->tableView->GetComponent<TableListView>() : nullptr;
    }
    static bool Betting()
    {
        AnimalWheel::RoundFlow* flow = AnimalWheel::RoundFlow::Instance();
        return flow && flow->GetMachine() && flow->GetMachine()->GetCurrentState() == &AnimalWheel::BetState::Instance();
    }

    bool ReachTheLobby()
    {
        const sr::Ref<HallView> view = View();
        if (!view || AppState::LobbyHome != AppRoot::GetState() || TipShown() || !IconsReady())
            return NotYet(1800, "no lobby free of tips with its games' icons ready after the login");
        if (Now() < m_StageStartTime + 1)
            return false;
        std::fprintf(stderr, "lobby: state %d, game %d at the centre\n", int(AppRoot::GetState()),
                     Carousel()->CentreIcon()->GameId);
        return true;
    }

    bool HoldIn(Hold where)
    {
        m_Holding = m_Frame < m_StageStart + m_HoldFrames ? where : Hold::None;
        return m_Holding == Hold::None;
    }

    // A finger on the wheel's icon where it shows, else on the icon at the carousel's right end,
    // which turns to the centre and brings the next games in, until the wheel stands there.
    bool TurnTheWheelToTheCentre()
    {
        const sr::Ref<GameCarousel> carousel = Carousel();
        if (!carousel || carousel->IsAnyIconMoving() || TipShown() || Now() < m_LastIconTap + 0.5f)
            return NotYet(900, "the carousel did not stand still");
        const sr::Ref<GameIcon> centre = carousel->CentreIcon();
        if (centre && centre->GameId == kGameId)
        {
            std::fprintf(stderr, "carousel: game %d at the centre after %d taps\n", kGameId, m_IconTaps);
            return true;
        }
        if (m_IconTaps == 2 * GameCarousel::kSlotCount)
            return NotYet(0, "the wheel's icon did not reach the carousel's centre");
        sr::Ref<GameIcon> target = carousel->Icons().empty() ? nullptr : carousel->Icons().back();
        for (const sr::Ref<GameIcon>& icon : carousel->Icons())
            if (icon && icon->GameId == kGameId)
                target = icon;
        ++m_IconTaps;
        m_LastIconTap = Now();
        Tap(target ? target->get_transform().Get() : nullptr, "icon to turn the carousel by");
        return false;
    }

    bool TapTheWheel()
    {
        const sr::Ref<GameIcon> icon = Carousel()->CentreIcon();
        if (icon->IsGreyed())
            return NotYet(600, "the wheel's icon stayed greyed");
        return Tap(icon->get_transform().Get(), "wheel's icon");
    }

    // The wheel's rooms, its one room shown; its intro given time to end.
    bool ShowTheRoom()
    {
        const sr::Ref<RoomView> rooms = Rooms();
        if (AppRoot::GetState() != AppState::LobbyRoom || !rooms || !rooms->entryView || !rooms->currentRoom)
            return NotYet(600, "no room mode after the wheel's tap");
        std::fprintf(stderr, "room mode: state %d, room \"%s\" of game %d\n", int(AppRoot::GetState()),
                     rooms->currentRoom->get_Text2()->ToUtf8().c_str(), rooms->currentRoom->get_GameId());
        Pause(2);
        return true;
    }

    bool TapTheRoom()
    {
        if (TipShown())
            return NotYet(600, "a tip stayed over the rooms");
        const sr::Ref<RoomView> rooms = Rooms();
        return Tap(rooms->entryView->hitArea->get_transform().Get(), "room's entry");
    }

    // The room login, its users and its chairs, a page of them past its intro and standing still
    // (the taken chair's seat where it was a frame before).
    bool ShowTheChairs()
    {
        const sr::Ref<TableListView> chairs = Chairs();
        const sr::Ref<TableSeat> taken = SeatOfChair(kTakenChair);
        if (AppRoot::GetState() != AppState::LobbyTable || !chairs || !taken || !taken->hitArea)
            return NotYet(600, "no chairs after the room's tap");
        const std::optional<uikit::Point> centre = m_Fingers->WidgetCentre(PathOf(taken->hitArea->get_transform().Get()));
        const bool still = centre && m_TakenSeatAt && centre->x == m_TakenSeatAt->x && centre->y == m_TakenSeatAt->y;
        m_TakenSeatAt = centre;
        if (Now() < m_StageStartTime + TableListView::kIntroSeconds || !still)
            return NotYet(600, "the chairs did not stand still");
        const sr::Ref<RoomClient> room = RoomClient::PeekInstance();
        std::fprintf(stderr, "chairs: state %d, room %s, %d players, %d chairs, %d a page\n", int(AppRoot::GetState()),
                     room && room->get_IsLoggedIn() ? "logged in" : "NOT LOGGED IN",
                     GameCore::UserList::get_Instance()->get_Count(), chairs->itemCount, chairs->perPage);
        return true;
    }

    // The chair's seat: in a one-table room the list's item of that chair has one.
    static sr::Ref<TableSeat> SeatOfChair(int32_t chair)
    {
        const sr::Ref<TableListView> chairs = Chairs();
        const sr::Ref<TableItem> item = chairs ? chairs->FindItem(chair) : nullptr;
        return item ? item->SeatAt(0) : nullptr;
    }

    // The seat event: the entering tip, then the wheel's own scene through the hall's loader.
    bool EnterTheWheel()
    {
        if (!m_EnteringAt && TipText() == Names::kTableEnteringTip)
        {
            m_EnteringAt = Now();
            const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
            std::fprintf(stderr, "seated: tip %s, guest at table %d chair %d\n", TipText().c_str(), me->get_TableId(),
                         me->get_ChairId());
        }
        if (!AnimalWheel::RoundFlow::Instance() || AppRoot::GetState() != AppState::InGame)
            return NotYet(1800, "no wheel scene after the seat");
        const sr::Ref<GameHall::IGameConnection> connection = GameHall::GameSession::get_Instance()->get_Connection();
        std::fprintf(stderr, "wheel scene: \"%s\", state %d, after %s, connection %s\n",
                     KolviEngine::Application::get_loadedLevelName()->ToUtf8().c_str(), int(AppRoot::GetState()),
                     !m_EnteringAt                                               ? "NO ENTERING TIP"
                     : Now() - *m_EnteringAt >= TableListView::kEnterDelaySeconds ? "2 s"
                                                                                 : "LESS THAN 2 s",
                     connection && connection.Get() == RoomClient::PeekInstance().Get() ? "the room client" : "ANOTHER");
        return true;
    }

    // Once betting runs, the first chip on the area; done when the book holds the stake and the
    // room server's totals echo it.
    bool BetOnAnArea()
    {
        AnimalWheel::Scene::WheelBetPanel* panel = AnimalWheel::Scene::WheelBetPanel::Current();
        if (!Betting() || !panel)
            return NotYet(3600, "no betting at the wheel");
        AnimalWheel::BetBook& book = AnimalWheel::BetBook::Instance();
        const int32_t total = AnimalWheel::WheelGameData::Instance().areaTotals[size_t(kBetArea)];
        if (!m_BetTapped)
        {
            m_BetTapped = true;
            const sr::Ref<Transform> areas =
                panel->get_transform()->Find(sr::String::FromUtf8(AnimalWheel::Scene::WheelBetPanel::kAreasName).Get());
            const std::string area = "Area" + std::to_string(kBetArea);
            const sr::Ref<Transform> button = areas ? areas->Find(sr::String::FromUtf8(area).Get()) : nullptr;
            return !Tap(button.Get(), area.c_str());
        }
        if (book.GetBet(kBetArea) == 0 || total != book.GetBet(kBetArea))
            return NotYet(600, "no bet on the area echoed by the room server");
        std::fprintf(stderr, "bet accepted: area %d stake %d, the server's total %d\n", kBetArea, book.GetBet(kBetArea),
                     total);
        return true;
    }

    const uint64_t m_HoldFrames;
    Hold m_Holding = Hold::None;
    int m_IconTaps = 0;
    float m_LastIconTap = -100;
    bool m_BetTapped = false;
    std::optional<float> m_EnteringAt;
    std::optional<uint64_t> m_PacedSince;
    std::optional<uikit::Point> m_TakenSeatAt;
};
} // namespace fingerroad
