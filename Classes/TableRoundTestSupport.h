#pragma once
// Tests only: a table's round recorded live in this process, from the seat on, against the demo's
// room server (test_peer.py's demo, its rounds on the client's clock; a round file of the table's
// played instead where given, a private room's where the table is one), by the recorder the
// player's -record-round uses, its controls pressed through the recorder where the table's round
// has presses; and the recording read back and checked, for the tables' replay tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/KolviAppController.h"
#include "Classes/PlayerRunRound.h"
#include "Classes/TableBundleTestSupport.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Games/Testing/RoundRecording.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "ScriptAPI/Application.h"

namespace tableround
{
// A table the rounds are recorded at.
struct RoundTable
{
    int32_t gameId;
    int32_t chair;
    int64_t frames;
    // Writes the table's bundle into a folder (WriteTableBundle of the game): "" or why not.
    std::string (*writeBundle)(const std::string& folder);
    // What the hall's login would do for the seated guest before the table's first scene, if any.
    void (*beforeEntry)() = nullptr;
    // What the player presses on a frame of the round, through the recorder (`finder` finds the
    // widgets): "" or what could not be pressed. None for a round that is only watched.
    std::string (*press)(RoundRecorder& recorder, const TouchDriver& finder) = nullptr;
    // The demo table the guest sits at.
    int32_t table = 0;
    // The chairs of a table, as the room tells them (a recording's header names them; the one-table
    // rooms' 180 unless given).
    int32_t chairs = 180;
    // The round file the demo plays at the table instead of the game's own (an absolute path), if any.
    const char* roundFile = nullptr;
    // Whether the room is a private room's (its bar, its notices).
    bool privateRoom = false;
};

inline std::string TableBundleName(int32_t gameId) { return GameCore::BundlePaths::GetBundleName(gameId, 0); }

// A visit to the demo's room of the table in this process, as the hall makes it: the user logs in
// to the room, sits down at the table's chair and the table's entry scene is loaded with the room
// client as the game's connection; the player's recorder notes the round from the seat on.
class LiveTableRound
{
public:
    LiveTableRound(const RoundTable& table, int32_t roomPort, const std::string& recording)
        : m_Table(table), m_Port(roomPort), m_Recorder(recording, 720, 405, 1, std::nullopt)
    {
    }

    void Frame(int64_t frame)
    {
        if (frame == 1)
        {
            FixRoundClockAndGenerator(kRoundSeed);
            Connect();
        }
        if (frame > m_Table.frames + 60 * 60)
            return Fail("the round was not recorded within a minute of frames");
        const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
        if (room->get_IsLoggedIn())
            GamePlatform::SendDemoPace(*room, frame);
        if (room->get_IsLoggedIn() && !m_SatDown)
        {
            m_SatDown = true;
            room->SitDown(uint8_t(m_Table.table), uint8_t(m_Table.chair));
        }
        const bool seated = GameCore::CurrentUser::get_Instance()->get_UserData()->get_ChairId() == m_Table.chair;
        const sr::Ref<GameCore::LoadedBundleEntry> art =
            GameCore::BundleLoader::get_Instance().GetLoadedBundle(TableBundleName(m_Table.gameId));
        if (seated && art && art->Bundle && !m_Entered)
        {
            m_Entered = true;
            if (m_Table.beforeEntry)
                m_Table.beforeEntry();
            GameHall::GameSession::get_Instance()->set_Connection(room);
        }
        const EAGLPresentedImage image = PresentedImage();
        // The recorder first: what the room hands over after it is the next frame's.
        m_Recorder.Frame(frame, {image.width, image.height, image.rgba});
        uikit::Window* window = static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window();
        if (m_Table.press && m_Loaded && window)
        {
            if (!m_Finder)
                m_Finder.emplace(*window);
            if (const std::string error = m_Table.press(m_Recorder, *m_Finder); !error.empty())
                return Fail(error);
        }
        if (m_Entered && !m_Loaded && GameHall::GameSession::get_Instance()->get_Connection() != room)
        {
            m_Loaded = true;
            m_EnteredAt = frame;
            KolviEngine::Application::LoadLevel(sr::Autorelease(sr::String::FromUtf8(std::to_string(m_Table.gameId))));
        }
        GameHall::PumpHallClients();
        // The presses after the room's messages, as a replay runs its gestures after its messages.
        if (m_Table.press && window)
            m_Recorder.StepPresses(*window);
        if (m_Loaded && frame - m_EnteredAt >= m_Table.frames)
            uikit::RunLoop::Main().Stop();
    }

    std::string Finish() { return failure.empty() ? m_Recorder.Finish() : failure; }

    std::string failure;

private:
    void Fail(const std::string& what)
    {
        if (failure.empty())
            failure = what;
        uikit::RunLoop::Main().Stop();
    }

    static EAGLPresentedImage PresentedImage()
    {
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        return main && main->surfaceGLES() ? main->surfaceGLES()->layer->GetPresentedImage() : EAGLPresentedImage{};
    }

    void Connect()
    {
        if (const std::string error = ConnectToDemoRoom(m_Table.gameId, m_Port, m_Table.chairs, m_Table.privateRoom); !error.empty())
            Fail(error);
    }

    RoundTable m_Table;
    int32_t m_Port;
    RoundRecorder m_Recorder;
    // Finds the widgets a table's presses tap.
    std::optional<TouchDriver> m_Finder;
    bool m_SatDown = false, m_Entered = false, m_Loaded = false;
    int64_t m_EnteredAt = 0;
};

// Records the table's round live into `recording`, the game's bundles stored in the sandbox: 0 when
// it was written.
inline int RecordTableRound(const RoundTable& table, const std::string& bundle, const std::string& sandbox,
                     const std::string& recording, int32_t roomPort)
{
    SetSandboxRoot(sandbox);
    uikit::Screen::SetMain({720, 405}, 1);
    LiveTableRound round(table, roomPort, recording);
    int64_t drawn = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (report.drawn)
            round.Frame(++drawn);
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    const std::string error = round.Finish();
    std::fprintf(stderr, "live round: %s\n", error.empty() ? "recorded" : error.c_str());
    return error.empty() ? 0 : 4;
}

// A table's round recorded live, read back and checked.
struct LiveTableRecording
{
    // The table's bundle the round ran on.
    std::string bundle;
    // The game's bundles as the visit left them: a replay's sandbox.
    std::string sandbox;
    // The recording's file.
    std::string path;
    GameTables::RoundRecording recording;
};

// Writes the table's bundle into `folder` and records its round live there against a demo room
// server of its own, then reads the recording back: it must name the table's game and chair and
// check more than half of the round's frames it should. Each step that fails is a fatal failure
// (the caller wraps the call in ASSERT_NO_FATAL_FAILURE).
inline void RecordCheckedTableRound(const RoundTable& table, const std::filesystem::path& folder, LiveTableRecording& live)
{
    live.bundle = (folder / "Bundle").string();
    live.sandbox = (folder / "sandbox").string();
    live.path = (folder / "live.round").string();
    ASSERT_NE(table.writeBundle, nullptr);
    ASSERT_EQ(table.writeBundle(live.bundle), "");
    {
        // The room server lives for the recording only: a replay needs none.
        GamePlatform::PeerProcess demo(table.roundFile ? GamePlatform::PacedDemoScriptWithRound(table.gameId, table.roundFile)
                                                       : GamePlatform::PacedDemoScript());
        ASSERT_NE(demo.Port("room"), 0);
        EXPECT_EXIT(std::_Exit(RecordTableRound(table, live.bundle, live.sandbox, live.path, demo.Port("room"))),
                    testing::ExitedWithCode(0), "live round: recorded");
    }
    const GameTables::RoundRecordingRead read = GameTables::ReadRoundRecording(live.path);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.recording.gameId, table.gameId);
    ASSERT_EQ(read.recording.chair, table.chair);
    ASSERT_GT(read.recording.checks.size(), size_t(table.frames / kRoundCheckEvery / 2));
    live.recording = read.recording;
}
} // namespace tableround
