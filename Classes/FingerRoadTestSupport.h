#pragma once
// Tests and benchmarks only: a road walked in the real player on the hall's bundle by a finger
// through the shell's window, one stage at a time, and what its checks read: the screens' texts
// and paths, the payloads as the scripted servers print them, the hall's own game log. Main thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/KolviAppController.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "Game/Hall/UI/Login/LoginPanel.h"
#include "Game/Hall/UI/TipPanel.h"
#include "Game/Platform/Log/LogWriter.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "UI/Graphics/Text.h"

namespace fingerroad
{
using namespace GameHall::UI;
using GameHall::RoomClient;
using KolviEngine::Transform;

// Little-endian hex of a 32-bit value and of a zero-filled text field, as the servers print payloads.
inline std::string Hex(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : bytes)
        out += {kDigits[byte >> 4], kDigits[byte & 15]};
    return out;
}
inline std::string HexI32(uint32_t value)
{
    return Hex({char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF), char(value >> 24)});
}
inline std::string HexText(const std::string& text, size_t length)
{
    return Hex(text + std::string(length - text.size(), '\0'));
}

inline uikit::Window& ShellWindow()
{
    return *static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window();
}

inline std::string TextOf(const sr::Ref<KolviEngine::UI::Text>& text)
{
    return text && text->get_text() ? text->get_text()->ToUtf8() : std::string();
}

inline std::string TipText()
{
    const sr::Ref<TipPanel> tip = TipPanel::get_instance();
    return tip && tip->IsShown() ? TextOf(tip->message) : std::string("hidden");
}

// The path `GameObject.Find` takes to the object, from its root down.
inline std::string PathOf(Transform* transform)
{
    std::string path;
    for (sr::Ref<Transform> at(transform); at; at = at->get_parent())
        path = at->get_name()->ToUtf8() + (path.empty() ? "" : "/" + path);
    return path;
}

// A road, one stage at a time, walked by a finger through the shell's window: each frame runs the
// current stage until it says it is done.
class FingerRoad
{
public:
    std::string failure;
    virtual ~FingerRoad() = default;

    // Where the road stands, readable from another thread: the stage, the frame, and the wall
    // seconds since the road's start at that frame and at the stage's start.
    struct Progress
    {
        std::atomic<size_t> stage = 0;
        std::atomic<uint64_t> frame = 0;
        std::atomic<double> frameWall = 0, stageWall = 0;
    };
    const Progress& Where() const { return m_Progress; }
    // Each stage's first frame and wall second, for a failure's account of where the time went.
    const std::vector<std::pair<uint64_t, double>>& StageStarts() const { return m_StageStarts; }

    virtual void Frame(uint64_t frame)
    {
        m_Frame = frame;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_WallStart).count();
        m_Progress.frame = frame;
        m_Progress.frameWall = wall;
        if (!m_Fingers)
            m_Fingers.emplace(ShellWindow());
        if (frame == kFrameLimit)
            return Fail("the road did not end by frame " + std::to_string(kFrameLimit) + " (at stage " +
                        std::to_string(m_Stage) + ")");
        const std::vector<std::function<bool()>>& stages = Stages();
        if (m_Fingers->Idle() && m_Stage < stages.size() && Now() >= m_WaitUntil && stages[m_Stage]())
        {
            ++m_Stage;
            m_StageStart = frame;
            m_StageStartTime = Now();
            m_StageStarts.emplace_back(frame, wall);
            m_Progress.stageWall = wall;
            m_Progress.stage = m_Stage;
        }
        m_Fingers->Step(double(frame) / 60.0);
        if (m_Stage == stages.size())
            uikit::RunLoop::Main().Stop();
    }

protected:
    static constexpr uint64_t kFrameLimit = 6000;

    virtual const std::vector<std::function<bool()>>& Stages() = 0;
    void Fail(const std::string& what)
    {
        if (failure.empty())
            failure = what;
        uikit::RunLoop::Main().Stop();
    }
    // Waits for the hall's moves are in its own time, so a slow frame rate does not stretch them;
    // the limits on how long a stage may take are in frames.
    static float Now() { return KolviEngine::Time::get_time(); }
    void Pause(float seconds) { m_WaitUntil = Now() + seconds; }
    // A finger on the widget's centre; false (with the failure said) when it is not on the screen.
    bool Tap(Transform* widget, const char* what)
    {
        const std::optional<uikit::Point> centre = widget ? m_Fingers->WidgetCentre(PathOf(widget)) : std::nullopt;
        if (!centre)
        {
            Fail(std::string("no ") + what + " on the screen");
            return false;
        }
        m_Fingers->Tap(*centre);
        return true;
    }
    // A tip lies over every screen and, unless it lets touches through, takes them: a finger
    // waits for it to go, as a user does.
    static bool TipShown()
    {
        const sr::Ref<TipPanel> tip = TipPanel::get_instance();
        return tip && tip->IsShown();
    }
    // Not yet done within that many frames of the stage's start: the road fails with the text.
    bool NotYet(uint64_t frames, const char* what)
    {
        if (m_Frame > m_StageStart + frames)
            Fail(what);
        return false;
    }

    // The login screen's guest button, once the panel stands still.
    bool TapGuest()
    {
        const sr::Ref<LoginPanel> login = KolviEngine::Object::FindObjectOfType<LoginPanel>();
        if (!login)
            return false;
        if (!m_GuestLoginSeenAt)
            m_GuestLoginSeenAt = Now();
        // Past both 0.5 s moves of the panel and the pause between them.
        if (Now() < *m_GuestLoginSeenAt + 2)
            return false;
        return login->guestButton && Tap(login->guestButton->get_transform().Get(), "guest button");
    }
    // The other player's chair: a tip, nothing asked for.
    bool TapTakenSeat(const sr::Ref<TableSeat>& seat)
    {
        if (!m_TakenSeatTapped)
        {
            m_TakenSeatTapped = true;
            Pause(0.2f);
            return !Tap(seat && seat->hitArea ? seat->hitArea->get_transform().Get() : nullptr, "taken chair");
        }
        m_TakenSeatTapped = false;
        std::fprintf(stderr, "taken chair: tip %s\n", TipText().c_str());
        return true;
    }
    // A free chair, once no tip lies over the chairs.
    bool TapFreeSeat(const sr::Ref<TableSeat>& seat)
    {
        if (TipShown())
            return NotYet(600, "a tip stayed over the tables");
        return Tap(seat && seat->hitArea ? seat->hitArea->get_transform().Get() : nullptr, "free chair");
    }
    // The lobby, its icons standing still and none greyed: the background prefetch has every
    // game's bundles (the frame of the lobby does not depend on how far it got).
    static bool IconsReady()
    {
        const sr::Ref<HallView> view = HallView::get_Instance();
        const sr::Ref<GameCarousel> carousel = view ? view->carousel : nullptr;
        if (!carousel || carousel->Icons().empty() || carousel->IsAnyIconMoving())
            return false;
        return std::ranges::none_of(carousel->Icons(), [](const sr::Ref<GameIcon>& icon) { return !icon || icon->IsGreyed(); });
    }

    std::optional<TouchDriver> m_Fingers;
    const std::chrono::steady_clock::time_point m_WallStart = std::chrono::steady_clock::now();
    Progress m_Progress;
    std::vector<std::pair<uint64_t, double>> m_StageStarts;
    size_t m_Stage = 0;
    uint64_t m_Frame = 0, m_StageStart = 0;
    float m_StageStartTime = 0, m_WaitUntil = 0;
    std::optional<float> m_GuestLoginSeenAt;
    bool m_TakenSeatTapped = false;
};

// A road from the guest's login to a chair of a game's room, the way a user goes: the lobby with
// its icons ready, the game's icon turned to the carousel's centre and tapped, the room's entry,
// the room's tables standing still. A game's road puts these stages before its own.
class LobbyToTableRoad : public FingerRoad
{
public:
    // The table's round runs on the engine's clock once the game is there, the clock the table's
    // waits go by: a slow frame rate stretches neither.
    void Frame(uint64_t frame) override
    {
        const sr::Ref<RoomClient> room = RoomClient::PeekInstance();
        if (room && room->get_IsLoggedIn() && room->GetGame())
        {
            if (!m_PacedSince)
                m_PacedSince = Now();
            GamePlatform::SendDemoPace(*room, int64_t((Now() - *m_PacedSince) * 1000) + 1, 1000);
        }
        FingerRoad::Frame(frame);
    }

protected:
    LobbyToTableRoad(int32_t gameId, int32_t table, int32_t chair) : m_GameId(gameId), m_Table(table), m_Chair(chair) {}

    // The stages from the login to the tap on the road's chair, then the game's own.
    std::vector<std::function<bool()>> FromTheLoginToTheChairThen(std::initializer_list<std::function<bool()>> own)
    {
        std::vector<std::function<bool()>> stages = {
            [this] { return TapGuest(); },        [this] { return ReachTheLobby(); },
            [this] { return TurnToTheCentre(); }, [this] { return TapTheIcon(); },
            [this] { return ShowTheRoom(); },     [this] { return TapTheRoom(); },
            [this] { return ShowTheTables(); },   [this] { return TapFreeSeat(OwnSeatInTheList()); },
        };
        stages.insert(stages.end(), own);
        return stages;
    }

    static sr::Ref<HallView> Hall() { return HallView::get_Instance(); }
    static sr::Ref<GameCarousel> Carousel()
    {
        const sr::Ref<HallView> view = Hall();
        return view ? view->carousel : nullptr;
    }
    static sr::Ref<RoomView> Rooms()
    {
        const sr::Ref<HallView> view = Hall();
        return view && view->roomView ? view->roomView->GetComponent<RoomView>() : nullptr;
    }
    static sr::Ref<TableListView> Tables()
    {
        const sr::Ref<HallView> view = Hall();
        return view && view->tableView ? view->tableView->GetComponent<TableListView>() : nullptr;
    }
    // The road's chair in the list: in a room of many tables every list item is a table.
    sr::Ref<TableSeat> OwnSeatInTheList() const
    {
        const sr::Ref<TableListView> tables = Tables();
        const sr::Ref<TableItem> item = tables ? tables->FindItem(m_Table) : nullptr;
        return item ? item->SeatAt(m_Chair) : nullptr;
    }

    bool ReachTheLobby()
    {
        if (!Hall() || AppState::LobbyHome != AppRoot::GetState() || TipShown() || !IconsReady())
            return NotYet(1800, "no lobby free of tips with its games' icons ready after the login");
        return Now() >= m_StageStartTime + 1;
    }

    // A finger on the game's icon where it shows, else on the icon at the carousel's right end,
    // until the game stands at the centre.
    bool TurnToTheCentre()
    {
        const sr::Ref<GameCarousel> carousel = Carousel();
        if (!carousel || carousel->IsAnyIconMoving() || TipShown() || Now() < m_LastIconTap + 0.5f)
            return NotYet(900, "the carousel did not stand still");
        const sr::Ref<GameIcon> centre = carousel->CentreIcon();
        if (centre && centre->GameId == m_GameId)
        {
            std::fprintf(stderr, "carousel: game %d at the centre\n", m_GameId);
            return true;
        }
        if (m_IconTaps == 3 * GameCarousel::kSlotCount)
            return NotYet(0, "the game's icon did not reach the carousel's centre");
        sr::Ref<GameIcon> target = carousel->Icons().empty() ? nullptr : carousel->Icons().back();
        for (const sr::Ref<GameIcon>& icon : carousel->Icons())
            if (icon && icon->GameId == m_GameId)
                target = icon;
        ++m_IconTaps;
        m_LastIconTap = Now();
        Tap(target ? target->get_transform().Get() : nullptr, "icon to turn the carousel by");
        return false;
    }

    bool TapTheIcon()
    {
        const sr::Ref<GameIcon> icon = Carousel()->CentreIcon();
        if (icon->IsGreyed())
            return NotYet(600, "the game's icon stayed greyed");
        return Tap(icon->get_transform().Get(), "game's icon");
    }

    bool ShowTheRoom()
    {
        const sr::Ref<RoomView> rooms = Rooms();
        if (AppRoot::GetState() != AppState::LobbyRoom || !rooms || !rooms->entryView || !rooms->currentRoom)
            return NotYet(600, "no room mode after the icon's tap");
        std::fprintf(stderr, "room: \"%s\" of game %d\n", rooms->currentRoom->get_Text2()->ToUtf8().c_str(),
                     rooms->currentRoom->get_GameId());
        Pause(2);
        return true;
    }

    bool TapTheRoom()
    {
        if (TipShown())
            return NotYet(600, "a tip stayed over the rooms");
        return Tap(Rooms()->entryView->hitArea->get_transform().Get(), "room's entry");
    }

    // The room's tables past their intro, the road's chair standing still.
    bool ShowTheTables()
    {
        const sr::Ref<TableSeat> seat = OwnSeatInTheList();
        if (AppRoot::GetState() != AppState::LobbyTable || !Tables() || !seat || !seat->hitArea)
            return NotYet(600, "no tables after the room's tap");
        const std::optional<uikit::Point> centre = m_Fingers->WidgetCentre(PathOf(seat->hitArea->get_transform().Get()));
        const bool still = centre && m_SeatAt && centre->x == m_SeatAt->x && centre->y == m_SeatAt->y;
        m_SeatAt = centre;
        if (Now() < m_StageStartTime + TableListView::kIntroSeconds || !still)
            return NotYet(600, "the tables did not stand still");
        std::fprintf(stderr, "tables: %d players in the room, table %d chair %d at %.0f, %.0f\n",
                     GameCore::UserList::get_Instance()->get_Count(), m_Table, m_Chair, centre->x, centre->y);
        return true;
    }

    const int32_t m_GameId, m_Table, m_Chair;

private:
    int m_IconTaps = 0;
    float m_LastIconTap = -100;
    std::optional<uikit::Point> m_SeatAt;
    std::optional<float> m_PacedSince;
};

// A table's road whose stages follow the table's phase by frames (a tap's delay counts from the
// frame its phase began); each new phase is logged under the label.
class PhasedTableRoad : public LobbyToTableRoad
{
public:
    void Frame(uint64_t frame) override
    {
        const std::string phase = m_TablePhase();
        if (phase != m_Phase)
        {
            m_Phase = phase;
            m_PhaseStart = frame;
            if (!phase.empty())
                std::fprintf(stderr, "%s: %s\n", m_Label, phase.c_str());
        }
        LobbyToTableRoad::Frame(frame);
    }

protected:
    PhasedTableRoad(int32_t gameId, int32_t table, int32_t chair, std::string (*tablePhase)(), const char* label)
        : LobbyToTableRoad(gameId, table, chair), m_TablePhase(tablePhase), m_Label(label)
    {
    }

    std::string m_Phase;
    uint64_t m_PhaseStart = 0;

private:
    std::string (*const m_TablePhase)();
    const char* const m_Label;
};

// The bytes of an ASCII text as the hall's game log writes it (UTF-16, little end first).
inline std::string Utf16Le(std::string_view text)
{
    std::string bytes;
    for (const char c : text)
        bytes += {c, '\0'};
    return bytes;
}

// The game log the run wrote in its sandbox, whole; empty when there is none.
inline std::string GameLogOf(const std::string& sandbox)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox, error))
        if (entry.path().filename() == GamePlatform::LogWriter::kFileName)
        {
            std::ifstream file(entry.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(file), {});
        }
    return {};
}

// The last lines the hall logged, for a road that failed or stalled.
inline void PrintLastLines(const GamePlatform::LogRecorder& log)
{
    const std::vector<GamePlatform::LogRecorder::Line> lines = log.Lines();
    for (size_t i = lines.size() - std::min<size_t>(lines.size(), 80); i < lines.size(); ++i)
        std::fprintf(stderr, "log: [%s] %s\n", lines[i].tag.c_str(), lines[i].text.c_str());
}

// A road still running after its wall limit says where it stands and ends the run with 5: a
// case killed at its time limit loses the output that would show where it stalled. The limit
// is the case's own time limit less a minute; a tree that runs whole executables sets none.
class RoadWatch
{
public:
    RoadWatch(const FingerRoad& road, const GamePlatform::LogRecorder& log)
    {
        if (KOLVI_ROAD_WALL_LIMIT_SECONDS <= 0)
            return;
        m_Watch = std::thread([this, &road, &log] {
            std::unique_lock lock(m_Mutex);
            if (m_Ended.wait_for(lock, std::chrono::seconds(KOLVI_ROAD_WALL_LIMIT_SECONDS), [this] { return m_Done; }))
                return;
            const FingerRoad::Progress& at = road.Where();
            std::fprintf(stderr, "road: STALLED after %d s at stage %zu (since %.0f s), frame %llu drawn at %.0f s\n",
                         KOLVI_ROAD_WALL_LIMIT_SECONDS, at.stage.load(), at.stageWall.load(),
                         static_cast<unsigned long long>(at.frame.load()), at.frameWall.load());
            PrintLastLines(log);
            std::fflush(stderr);
            std::_Exit(5);
        });
    }
    ~RoadWatch()
    {
        if (!m_Watch.joinable())
            return;
        {
            const std::lock_guard lock(m_Mutex);
            m_Done = true;
        }
        m_Ended.notify_one();
        m_Watch.join();
    }
    RoadWatch(const RoadWatch&) = delete;
    RoadWatch& operator=(const RoadWatch&) = delete;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Ended;
    bool m_Done = false;
    std::thread m_Watch;
};

// A road in the player on the hall's bundle; 0 when it ended as it should.
inline int RunRoad(FingerRoad& road, int32_t entryPort, const std::string& contentBase, const std::string& sandbox)
{
    SetLibraryFolderPath(sandbox + "/Library");
    GameHall::ServerConfig::get_Instance().Port = entryPort;
    GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
    uikit::Screen::SetMain({720, 405}, 2);
    const GamePlatform::LogRecorder log(GamePlatform::LogLevel::Trace);
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (report.drawn)
            road.Frame(++drawnFrames);
    });
    {
        const RoadWatch watch(road, log);
        if (!RunBundleInProcess(KOLVI_HALL_BUNDLE_PATH))
            return 3;
    }
    SetDisplayLinkFrameObserver(nullptr);
    // The run loop's end terminates the shell as a closed window does: the player quits, in the
    // lobby too, and no exit dialog holds what cannot be held. The hall's own log says so.
    const std::string gameLog = GameLogOf(sandbox);
    const auto logged = [&gameLog](const char* text) { return gameLog.find(Utf16Le(text)) != std::string::npos; };
    std::fprintf(stderr, "shut down: %s\n",
                 logged("quit held")          ? "HELD by the exit dialog"
                 : logged("the player quits") ? "the player quit"
                                              : "WITHOUT THE PLAYER'S QUIT");
    // A failure shows what the hall logged last and when each stage began.
    if (!road.failure.empty())
    {
        PrintLastLines(log);
        for (size_t stage = 0; stage < road.StageStarts().size(); ++stage)
            std::fprintf(stderr, "road: stage %zu from frame %llu at %.1f s\n", stage + 1,
                         static_cast<unsigned long long>(road.StageStarts()[stage].first), road.StageStarts()[stage].second);
    }
    std::fprintf(stderr, "road: %s\n", road.failure.empty() ? "done" : road.failure.c_str());
    return road.failure.empty() ? 0 : 4;
}

// A table's game request as the room server read it: its sub id and its payload's hex ("-": none).
struct GameRequest
{
    int32_t sub;
    std::string payloadHex;
    bool operator==(const GameRequest&) const = default;
};

inline void PrintTo(const GameRequest& request, std::ostream* out)
{
    *out << request.sub << ":" << request.payloadHex;
}

// The game requests the room server read, in order.
inline std::vector<GameRequest> GameRequestsAtTheRoom(const std::vector<GamePlatform::PeerProcess::Header>& headers)
{
    std::vector<GameRequest> requests;
    for (const GamePlatform::PeerProcess::Header& header : headers)
        if (header.listener == "room" && header.fields[1] == GameHall::IGameConnection::kGameMainId)
            requests.push_back({header.fields[2], header.payloadHex});
    return requests;
}

inline std::vector<GamePlatform::PeerProcess::Header> Received(const std::vector<GamePlatform::PeerProcess::Header>& headers,
                                                        const std::string& listener, int32_t main, int32_t sub)
{
    std::vector<GamePlatform::PeerProcess::Header> found;
    std::ranges::copy_if(headers, std::back_inserter(found), [&](const GamePlatform::PeerProcess::Header& header) {
        return header.listener == listener && header.fields[1] == main && header.fields[2] == sub;
    });
    return found;
}
} // namespace fingerroad
