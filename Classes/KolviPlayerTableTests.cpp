// The tables in the real player, on a bundle of the table's entry and table scenes as the hall's
// bundle writes them, against the demo's room server (test_peer.py's demo), on a 720 x 405 point
// screen at scale 2 (1440 x 810 pixels) drawn by llvmpipe. The player's user sits down at a table
// through the real room client and the hall's entry scene brings the table in; every frame is a
// 1/60 s step of the scripts' clock and the engine's generator is seeded, and the demo's rounds run
// on that clock too (each frame sends the peer its clock), so a named state of the round is the
// same frame on every run, however fast the machine draws. The frames of the named states are compared with
// Testing/Golden/PlayerTable<Game><State>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/KolviAppController.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/PresentedFrameTestSupport.h"
#include "Classes/TableBundleTestSupport.h"
#include "Content/Games/TableContents.h"
#include "Content/Games/WheelTableContent.h"
#include "Content/Hall/HallBundle.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetListPanel.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/ExchangePanel.h"
#include "Game/Games/AnimalWheel/ResultControlPanelView.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelSettingsPanel.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/UIKit/Application.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "ScriptAPI/Application.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playertabletest
{
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr uint32_t kSeed = 20260105;
constexpr int32_t kTable = 1;
constexpr int32_t kChair = 0;
// The wheel's demo round: 20 s of betting (its first second lasts two).
constexpr int32_t kBetSeconds = 20;

float FixedFrameSeconds() { return kFrameSeconds; }

std::string WheelBundleName() { return GameCore::BundlePaths::GetBundleName(GamesContent::kWheelGameId, 0); }

// The path `GameObject.Find` takes to the object, from its root down.
std::string PathOf(KolviEngine::Transform* transform)
{
    std::string path;
    for (sr::Ref<KolviEngine::Transform> at(transform); at; at = at->get_parent())
        path = at->get_name()->ToUtf8() + (path.empty() ? "" : "/" + path);
    return path;
}

// A named state of the round and the frame of it to take: frames after the round first stood in
// the phase.
struct Capture
{
    const char* golden;
    const char* phase;
    int64_t framesIn;
};

// The frame of the settlement the control panel's opener is tapped at.
constexpr int64_t kControlOpenFrame = 150;

// The wheel's states: betting with chips tapped on two areas (100 on area 3, 500 on area 7) at the
// countdown's 12, a fixed frame of the spin, the winner at the centre of the view, the round's
// result panel over the stopped wheel, each with the panels of the game's bundle.
constexpr Capture kWheelCaptures[] = {
    // Half a second into the countdown's 12: a second's sixty 1/60 s steps add up to a hair under
    // one, so a tick lands a frame after its whole second.
    {"PlayerTableWheelBetting", "BetState", (kBetSeconds - 12 + 1) * 60 + 30},
    {"PlayerTableWheelSpin", "SpinState", 150},
    {"PlayerTableWheelWinner", "WinnerShowState", 60},
    // Two seconds into the settlement: the result panel grown, its board shown, its background
    // still fading in.
    {"PlayerTableWheelResult", "SettleState", 120},
    // The control panel, opened by its button half a second after the result's frame: grown, and
    // its twelve stock values shown from the first refresh a second after it opened.
    {"PlayerTableWheelControl", "SettleState", kControlOpenFrame + 90},
};

std::string FileOf(const Capture& capture) { return std::string(capture.golden) + ".png"; }

// The steps the frames take: sit down at the demo room, enter the table's entry scene, place the
// chips once betting runs, and take each named state's frame.
class TableRun
{
public:
    TableRun(int32_t roomPort, std::string folder) : m_Port(roomPort), m_Folder(std::move(folder)) {}

    void Frame()
    {
        ++m_Frame;
        if (m_Frame > 60 * 120)
            return Fail("the round did not reach every state within 120 s of frames");
        // The room's messages, as the hall's root hands them over each frame.
        GameHall::PumpHallClients();
        // The demo's rounds run on the frames' clock.
        if (m_Stage != Stage::Connect)
            if (const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance(); room->get_IsLoggedIn())
                GamePlatform::SendDemoPace(*room, m_Frame);
        switch (m_Stage)
        {
        case Stage::Connect: return Connect();
        case Stage::LogIn: return SitDownOnceLoggedIn();
        case Stage::Seat: return EnterOnceSeated();
        case Stage::Round: return FollowTheRound();
        }
    }

    std::string failure;
    size_t taken = 0;

private:
    enum class Stage
    {
        Connect,
        LogIn,
        Seat,
        Round,
    };

    void Fail(const std::string& what)
    {
        if (failure.empty())
            failure = what;
        uikit::RunLoop::Main().Stop();
    }

    void Connect()
    {
        // Before any script runs: the scripts' clock steps 1/60 s a frame, the generator is seeded.
        sr::RegisterInternalCall("KolviEngine.Time::get_deltaTime", &FixedFrameSeconds);
        GetProcessRandom().SetSeed(kSeed);
        if (const std::string error = ConnectToDemoRoom(GamesContent::kWheelGameId, m_Port); !error.empty())
            return Fail(error);
        m_Stage = Stage::LogIn;
    }

    void SitDownOnceLoggedIn()
    {
        const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
        if (!room->get_IsLoggedIn())
            return;
        room->SitDown(uint8_t(kTable), uint8_t(kChair));
        m_Stage = Stage::Seat;
    }

    void EnterOnceSeated()
    {
        if (GameCore::CurrentUser::get_Instance()->get_UserData()->get_ChairId() != kChair)
            return;
        const sr::Ref<GameCore::LoadedBundleEntry> art = GameCore::BundleLoader::get_Instance().GetLoadedBundle(WheelBundleName());
        if (!art || !art->Bundle)
            return;
        GameHall::GameSession::get_Instance()->set_Connection(GameHall::RoomClient::get_Instance());
        KolviEngine::Application::LoadLevel(sr::Autorelease(sr::String::FromUtf8(std::to_string(GamesContent::kWheelGameId))));
        std::fprintf(stderr, "seated at frame %lld, entering the table\n", (long long)m_Frame);
        m_Stage = Stage::Round;
    }

    void FollowTheRound()
    {
        AnimalWheel::RoundFlow* flow = AnimalWheel::RoundFlow::Instance();
        const AnimalWheel::WheelState* state = flow && flow->GetMachine() ? flow->GetMachine()->GetCurrentState() : nullptr;
        const std::string phase = state ? static_cast<const AnimalWheel::WheelPhase*>(state)->Name() : "";
        if (phase != m_Phase)
        {
            m_Phase = phase;
            m_PhaseStart = m_Frame;
            std::fprintf(stderr, "phase %s at frame %lld\n", phase.empty() ? "-" : phase.c_str(), (long long)m_Frame);
        }
        // The chips, tapped by a finger as betting opens: a 100 on area 3, then the chip button
        // to 500 and a 500 on area 7.
        if (!m_Fingers)
            m_Fingers.emplace(*static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window());
        // The touches' way to the panels, as the hall's root keeps one over every scene.
        if (flow && !KolviEngine::Object::FindObjectOfType<KolviEngine::UI::EventSystem>())
        {
            const sr::Ref<KolviEngine::GameObject> events =
                KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("EventSystem")));
            events->AddComponent<KolviEngine::UI::EventSystem>();
            events->AddComponent<KolviEngine::UI::StandaloneInputModule>()->set_forceModuleActive(true);
            events->AddComponent<KolviEngine::UI::TouchInputModule>();
        }
        if (phase == "BetState" && !m_Bet)
        {
            m_Bet = true;
            for (const char* widget : {"Areas/Area3", "Areas/Chip", "Areas/Area7"})
                if (!TapWidget(widget))
                    return Fail(std::string("no ") + widget + " on the screen");
        }
        UsePanels(phase, m_Frame - m_PhaseStart);
        m_Fingers->Step(double(m_Frame) / 60.0);
        if (taken < std::size(kWheelCaptures) && phase == kWheelCaptures[taken].phase &&
            m_Frame - m_PhaseStart == kWheelCaptures[taken].framesIn)
            Take(kWheelCaptures[taken]);
    }

    void Take(const Capture& capture)
    {
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        if (!main || !main->surfaceGLES())
            return Fail("no main display");
        const EAGLPresentedImage image = main->surfaceGLES()->layer->GetPresentedImage();
        if (image.width != 1440 || image.height != 810)
            return Fail("a frame of " + std::to_string(image.width) + "x" + std::to_string(image.height));
        if (const std::string error = WritePNG(m_Folder + "/" + FileOf(capture), GoldenImage{image.width, image.height, image.rgba});
            !error.empty())
            return Fail(error);
        std::fprintf(stderr, "%s: taken\n", capture.golden);
        if (++taken == std::size(kWheelCaptures))
            uikit::RunLoop::Main().Stop();
    }

    // The table's small panels through their openers and buttons, a finger's taps at frames of the
    // round away from the goldens' frames: in betting the settings (opened at the sound manager's
    // volumes, moved and confirmed) and the exchange (half the most on the slider, confirmed); in the spin
    // the bet list (the two chips' stakes on their rows, slid in and out again); in the
    // settlement the control panel, whose frame is the control golden.
    void UsePanels(const std::string& phase, int64_t framesIn)
    {
        using namespace AnimalWheel::Scene;
        WheelBetPanel* panel = WheelBetPanel::Current();
        if (!panel)
            return;
        const auto tap = [this](const std::string& path) {
            if (!TapWidget(path))
                Fail("no " + path + " on the screen");
        };
        if (phase == "BetState")
            switch (framesIn)
            {
            case 60: return tap(WheelBetPanel::kSettingsButtonName);
            case 90:
                MoveTheVolumes(*panel);
                return tap(std::string(WheelBetPanel::kSettingsPanelName) + "/" + WheelSettingsPanel::kConfirmPath);
            case 120:
                CheckTheVolumesTaken(*panel);
                return tap(WheelBetPanel::kExchangeButtonName);
            case 150:
                ExchangeHalfTheMost(*panel);
                return tap(std::string(WheelBetPanel::kExchangePanelName) + "/" + ExchangePanel::kConfirmPath);
            case 180:
                if (panel->exchangePanel->get_activeSelf())
                    return Fail("the exchange panel stayed open after its confirm");
                return;
            }
        if (phase == "SpinState")
            switch (framesIn)
            {
            case 20:
                m_BetListClosedX = BetListX();
                return tap(WheelBetPanel::kBetListButtonName);
            case 60:
                CheckBetList();
                return tap(std::string(WheelBetPanel::kBetListPanelName) + "/" + BetListPanel::kClosePath);
            case 100:
                if (BetListX() != m_BetListClosedX)
                    return Fail("the bet list did not slide back out after its close");
                return;
            }
        if (phase == "SettleState" && framesIn == kControlOpenFrame)
            tap(WheelBetPanel::kControlButtonName);
    }

    static constexpr float kMusicVolume = 0.25f;
    static constexpr float kEffectVolume = 0.75f;

    // The settings open at the sound manager's volumes; the sliders are moved before the confirm.
    void MoveTheVolumes(AnimalWheel::Scene::WheelBetPanel& panel)
    {
        const sr::Ref<AnimalWheel::Scene::WheelSettingsPanel> settings =
            panel.settingsPanel ? panel.settingsPanel->GetComponent<AnimalWheel::Scene::WheelSettingsPanel>() : nullptr;
        if (!settings || !panel.settingsPanel->get_activeSelf() || !settings->musicSlider || !settings->effectSlider)
            return Fail("the settings button did not show the settings with their two sliders");
        const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
        if (!sounds)
            return Fail("the player has no sound manager");
        if (settings->musicSlider->get_value() != sounds->MusicVolume || settings->effectSlider->get_value() != sounds->EffectVolume)
            return Fail("the settings did not open at the sound manager's volumes");
        settings->musicSlider->set_value(kMusicVolume);
        settings->effectSlider->set_value(kEffectVolume);
    }

    void CheckTheVolumesTaken(AnimalWheel::Scene::WheelBetPanel& panel)
    {
        if (panel.settingsPanel->get_activeSelf())
            return Fail("the settings panel stayed open after its confirm");
        const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
        if (sounds->MusicVolume != kMusicVolume || sounds->EffectVolume != kEffectVolume)
            Fail("the settings' confirm did not give the sound manager the sliders' volumes");
    }

    // The most is what the gold pays for at the room's rate, up to the room's cap; half of it on
    // the slider shows that many units and their gold.
    void ExchangeHalfTheMost(AnimalWheel::Scene::WheelBetPanel& panel)
    {
        const sr::Ref<AnimalWheel::Scene::ExchangePanel> exchange =
            panel.exchangePanel ? panel.exchangePanel->GetComponent<AnimalWheel::Scene::ExchangePanel>() : nullptr;
        if (!exchange || !panel.exchangePanel->get_activeSelf() || !exchange->amountSlider || !exchange->amountInput ||
            exchange->amountLabels->Count() != 1 || exchange->valueLabels->Count() != 1)
            return Fail("the exchange button did not show the exchange with its slider, input and labels");
        const AnimalWheel::WheelGameData& data = AnimalWheel::WheelGameData::Instance();
        const int64_t most = std::min<int64_t>(AnimalWheel::BetBook::Instance().GetGold() / data.exchangeRate, data.exchangeMax);
        exchange->amountSlider->set_value(0.5f);
        const std::string units = std::to_string(most / 2);
        if (exchange->amount != most / 2 || exchange->amountInput->get_text()->ToUtf8() != units ||
            (*exchange->amountLabels)[0]->get_text()->ToUtf8() != units ||
            (*exchange->valueLabels)[0]->get_text()->ToUtf8() != std::to_string(most / 2 * data.exchangeRate))
            Fail("half the exchange's most did not show " + units + " units and their gold");
    }

    float BetListX()
    {
        AnimalWheel::Scene::BetListPanel* list = AnimalWheel::Scene::BetListPanel::Current();
        return list ? list->get_transform()->get_localPosition().x : 0.0f;
    }

    // One row per area, each the player's stake on it: the two chips' areas and nothing else.
    void CheckBetList()
    {
        AnimalWheel::Scene::BetListPanel* list = AnimalWheel::Scene::BetListPanel::Current();
        if (!list || list->labels->Count() != int32_t(AnimalWheel::kAreaCount))
            return Fail("the table has no bet list of a row per area");
        if (BetListX() == m_BetListClosedX)
            return Fail("the bet list did not slide in");
        for (int32_t area = 0; area < list->labels->Count(); ++area)
        {
            const std::string shown = (*list->labels)[area]->get_text()->ToUtf8();
            const std::string stake = area == 3 ? "100" : area == 7 ? "500" : "0";
            if (shown != stake)
                return Fail("the bet list's row " + std::to_string(area) + " shows " + shown + " for a stake of " + stake);
        }
    }

    // The bet panel's widget at that path, tapped at its centre.
    bool TapWidget(const std::string& path)
    {
        AnimalWheel::Scene::WheelBetPanel* panel = AnimalWheel::Scene::WheelBetPanel::Current();
        const sr::Ref<KolviEngine::Transform> widget = panel ? panel->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(path))) : nullptr;
        const std::optional<uikit::Point> centre = widget ? m_Fingers->WidgetCentre(PathOf(widget.Get())) : std::nullopt;
        if (!centre)
            return false;
        m_Fingers->Tap(*centre);
        return true;
    }

    int32_t m_Port;
    std::string m_Folder;
    std::optional<TouchDriver> m_Fingers;
    Stage m_Stage = Stage::Connect;
    int64_t m_Frame = 0;
    std::string m_Phase;
    int64_t m_PhaseStart = 0;
    bool m_Bet = false;
    float m_BetListClosedX = 0;
};

// 0 when every named state's frame was written into the folder.
int RunWheelTableInFolder(const std::string& folder, int32_t roomPort)
{
    const std::string bundle = folder + "/Bundle";
    SetLibraryFolderPath(folder + "/Library");
    if (const std::string error = WriteTableBundle<GamesContent::kWheelGameId>(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    uikit::Screen::SetMain({720, 405}, 2);
    TableRun run(roomPort, folder);
    SetDisplayLinkFrameObserver([&run](const DisplayLinkFrameReport& report) {
        if (report.drawn)
            run.Frame();
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "table run: %s, %zu taken\n", run.failure.empty() ? "done" : run.failure.c_str(), run.taken);
    return run.failure.empty() && run.taken == std::size(kWheelCaptures) ? 0 : 4;
}

TEST(KolviPlayerTableDeathTest, TheWheelsBettingSpinWinnerResultAndControlFramesMatchTheirGoldens)
{
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScript());
    ASSERT_NE(demo.Port("room"), 0);
    TemporaryFolder folder("player-table-wheel");
    EXPECT_EXIT(std::_Exit(RunWheelTableInFolder(folder.Path(), demo.Port("room"))), testing::ExitedWithCode(0),
                "PlayerTableWheelBetting: taken\n(.|\n)*PlayerTableWheelSpin: taken\n(.|\n)*"
                "PlayerTableWheelWinner: taken\n(.|\n)*PlayerTableWheelResult: taken\n(.|\n)*"
                "PlayerTableWheelControl: taken\n(.|\n)*table run: done, 5 taken");
    for (const Capture& capture : kWheelCaptures)
    {
        SCOPED_TRACE(capture.golden);
        ExpectPNGMatchesGolden(capture.golden, folder.Path() + "/" + FileOf(capture));
    }
}
} // namespace playertabletest
