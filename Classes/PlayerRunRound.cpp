#include "Classes/PlayerRunRound.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Data/HallRecords.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"
#include "Runtime/Player/Time/FrameStep.h"
#include "ScriptAPI/Application.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"

namespace
{
float g_RoundFrameSeconds = kRoundFrameSeconds;

float RoundFrameSeconds() { return g_RoundFrameSeconds; }

// The game's bundles the table's scene waits for: the manifest and the game's own.
std::vector<std::string> GameBundles(int32_t gameId)
{
    return {GameCore::BundleNames::GetManifestBundleName(), GameCore::BundlePaths::GetBundleName(gameId, 0)};
}

bool Loaded(const std::string& bundle)
{
    const sr::Ref<GameCore::LoadedBundleEntry> entry = GameCore::BundleLoader::get_Instance().GetLoadedBundle(bundle);
    return entry && entry->Bundle;
}

// The game's own bundle is loaded; the manifest is the loader's to load first.
bool GameBundlesLoaded(int32_t gameId) { return Loaded(GameCore::BundlePaths::GetBundleName(gameId, 0)); }

// A round's frames count from the first drawn after the game took its connection, as 1.
int64_t RoundFrameIndex(int64_t origin, int64_t frame) { return frame - origin + 1; }

sr::Ref<GameHall::IGameConnection> SessionConnection() { return GameHall::GameSession::get_Instance()->get_Connection(); }
} // namespace

void FixRoundClockAndGenerator(uint32_t seed, float frameSeconds)
{
    g_RoundFrameSeconds = frameSeconds;
    sr::RegisterInternalCall("KolviEngine.Time::get_deltaTime", &RoundFrameSeconds);
    // A pressed button's fade and the scroll views go by the unscaled clock: it steps so too.
    sr::RegisterInternalCall("KolviEngine.Time::get_unscaledDeltaTime", &RoundFrameSeconds);
    // Coroutines' waits and delayed calls go by the engine's frame clock: it steps as the
    // scripts' does.
    SetFixedFrameStep(frameSeconds);
    // Nor do the event bus's deliveries go by real time.
    GameCore::EventDispatcher::SetFrameDeliveryBudgeted(false);
    GetProcessRandom().SetSeed(seed);
}

void EnsureRoundEventSystem()
{
    if (KolviEngine::Object::FindObjectOfType<KolviEngine::UI::EventSystem>())
        return;
    const sr::Ref<KolviEngine::GameObject> events = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("EventSystem")));
    events->AddComponent<KolviEngine::UI::EventSystem>();
    events->AddComponent<KolviEngine::UI::StandaloneInputModule>()->set_forceModuleActive(true);
    events->AddComponent<KolviEngine::UI::TouchInputModule>();
}

std::string TouchScriptLine(const TouchScriptGesture& gesture, uint64_t frame)
{
    const auto number = [](double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    };
    std::string line = "at " + std::to_string(frame) + (gesture.drag ? " drag " : " tap ") + number(gesture.from.x) + " " +
                       number(gesture.from.y);
    if (gesture.drag)
        line += " " + number(gesture.to.x) + " " + number(gesture.to.y);
    return line + " " + std::to_string(gesture.count);
}

RoundReplayRun::RoundReplayRun(const std::string& path) : m_Read(GameTables::ReadRoundRecording(path))
{
    if (!m_Read.error.empty())
    {
        m_Error = m_Read.error;
        return;
    }
    if (m_Read.recording.checks.empty())
    {
        m_Error = path + ": the recording checks no frame";
        return;
    }
    TouchScript gestures = ParseTouchScript(m_Read.recording.TouchScriptText());
    if (!gestures.error.empty())
    {
        m_Error = path + ": its gestures: " + gestures.error;
        return;
    }
    m_Gestures.emplace(std::move(gestures));
    m_Checks.emplace(m_Read.recording.checks);
}

std::string RoundReplayRun::Enter()
{
    const GameTables::RoundRecording& recording = m_Read.recording;
    for (const std::string& bundle : GameBundles(recording.gameId))
        if (!std::filesystem::is_regular_file(GameCore::BundlePaths::GetLocalPath(bundle)))
            return "the game's bundle " + bundle + " is not in the sandbox (a visit to the game downloads it)";
    // The room's users as the game found them; the own record, the hall's and not the room
    // list's, names the user in the recorded chair (table 0 when none was recorded).
    sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
    me->set_TableId(0);
    me->set_ChairId(uint8_t(recording.chair));
    for (const GameTables::RoundRecording::User& user : recording.users)
        if (user.frame == 0)
        {
            GameTables::ApplyRoundUser(user);
            if (!user.gone && user.chair == recording.chair)
            {
                me->set_UserId(user.userId);
                me->set_TableId(uint8_t(user.table));
            }
        }
    const int32_t table = me->get_TableId();
    GameCore::CurrentUser::get_Instance()->set_UserData(me);
    // The bundles' reads end on the main thread through the dispatcher, which its host pumps.
    GamePlatform::MainThreadDispatcher::Shared().EnsureHost();
    GameCore::ResourceLoader::get_Instance().SetGameId(recording.gameId);
    GameCore::BundleLoader::get_Instance().LoadManifestBundle();
    GameCore::ResourceLoader::LoadBundle(GameCore::BundlePaths::GetBundleName(recording.gameId, 0), nullptr);
    GameCore::RoomRecord room{};
    room.gameId = recording.gameId;
    room.tableCount = table + 1;
    room.chairCount = recording.chairs > 0 ? recording.chairs : recording.chair + 1;
    // The room's bar reads its notices as a private room's only in one.
    room.privateFlag = recording.privateRoom ? 1 : 0;
    std::vector<GameTables::RoundRecording::User> later;
    std::ranges::copy_if(recording.users, std::back_inserter(later), [](const auto& user) { return user.frame > 0; });
    m_Connection =
        sr::New<GameTables::ReplayingConnection>(GameCore::RoomInfo::FromRecord(room), recording.messages, std::move(later),
                                                 recording.roomMessages);
    return {};
}

bool RoundReplayRun::Frame(uikit::Window& window, int64_t frame, const DrawnRoundFrame& drawn)
{
    if (!m_Error.empty())
        return true;
    if (!m_Connection)
    {
        m_Error = Enter();
        return !m_Error.empty();
    }
    if (!m_Entered)
    {
        // The table's scene is entered once its bundle is in, as the hall enters it.
        if (!GameBundlesLoaded(m_Read.recording.gameId))
            return false;
        m_Entered = true;
        m_EnteredAt = frame;
        GameHall::GameSession::get_Instance()->set_Connection(m_Connection);
        KolviEngine::Application::LoadLevel(sr::Autorelease(sr::String::FromUtf8(std::to_string(m_Read.recording.gameId))));
        return false;
    }
    if (!m_Origin)
    {
        if (!m_Connection->GetGame())
        {
            if (frame - m_EnteredAt > kRoundEntryFrames)
                m_Error = "the game did not take its connection within " + std::to_string(kRoundEntryFrames) + " frames";
            return !m_Error.empty();
        }
        m_Origin = frame;
        GetProcessRandom().SetSeed(m_Read.recording.seed);
        AlignFixedStepClockToFrameClock();
    }
    const int64_t at = RoundFrameIndex(*m_Origin, frame);
    if (!drawn.rgba.empty())
    {
        m_Checks->Drawn(at, drawn.rgba);
        if (at % kRoundCheckEvery == 0)
            m_Drawn.push_back({at, GameTables::DrawnFrameCrc(drawn.rgba)});
    }
    m_Connection->HandOver(at);
    if (!m_Read.recording.gestures.empty())
        EnsureRoundEventSystem();
    m_Gestures->Step(window, uint64_t(at), double(at) / 60.0);
    return at >= m_Checks->LastFrame();
}

std::string RoundReplayRun::WriteAgain(const std::string& path) const
{
    GameTables::RoundRecording again = m_Read.recording;
    again.checks = m_Drawn;
    std::string error;
    if (again.checks.empty())
        return "no frame was drawn to check";
    return GameTables::WriteRoundRecording(again, path, error) ? std::string() : error;
}

std::string RoundReplayRun::Verdict() const
{
    if (!m_Error.empty())
        return "round replay: " + m_Error;
    return m_Checks->Verdict();
}

int RoundReplayRun::Status() const
{
    return m_Error.empty() && m_Checks->Done() && !m_Checks->FirstDifferent() ? 0 : kRoundReplayFailedStatus;
}


RoundRecorder::RoundRecorder(std::string path, int32_t screenWidth, int32_t screenHeight, int32_t screenScale,
                             std::optional<TouchScript> gestures)
    : m_Path(std::move(path)), m_Gestures(std::move(gestures))
{
    m_Recording.seed = kRoundSeed;
    m_Recording.screenWidth = screenWidth;
    m_Recording.screenHeight = screenHeight;
    m_Recording.screenScale = screenScale;
}

RoundRecorder::~RoundRecorder()
{
    if (m_Connection)
    {
        m_Connection->StopUsers();
        m_Connection->StopRoomMessages();
    }
}

void RoundRecorder::Frame(int64_t frame, const DrawnRoundFrame& drawn)
{
    if (!m_Connection)
    {
        const sr::Ref<GameHall::IGameConnection> connection = SessionConnection();
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        if (!connection || !me || me->get_ChairId() == GameCore::kNoChair)
            return;
        // The game is handed the recording connection when it enters.
        m_Connection = sr::New<GameTables::RecordingConnection>(connection);
        GameHall::GameSession::get_Instance()->set_Connection(m_Connection);
        return;
    }
    if (!m_Origin)
    {
        if (!m_Connection->GetGame())
            return;
        m_Origin = frame;
        GetProcessRandom().SetSeed(m_Recording.seed);
        // The frames the table took to load set the two clocks' phase: the round starts it afresh.
        AlignFixedStepClockToFrameClock();
        const sr::Ref<GameCore::IRoomInfo> room = m_Connection->GetRoomInfo();
        m_Recording.gameId = room ? room->get_GameId() : 0;
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        m_Recording.chair = me->get_ChairId();
        // The table's view of its chairs is the room's: a replay's room has as many.
        const int32_t chairs = room ? room->get_ChairCount() : 0;
        m_Recording.chairs = chairs >= 1 && chairs <= 255 ? chairs : 0;
        m_Recording.privateRoom = room && room->get_IsPrivate();
        // The room's notices and chat reach the room's bar and chat without the game: a replay
        // hands them to the room client as they came.
        m_Connection->StartRoomMessages();
        // The names and gold the table shows are the room's users': a replay has no room to ask.
        m_Connection->StartUsers(me->get_TableId());
    }
    const int64_t at = RoundFrameIndex(*m_Origin, frame);
    m_At = at;
    // What the game is handed in the next frame a replay hands over after this one.
    m_Connection->SetFrame(at);
    if (at % kRoundCheckEvery == 0 && !drawn.rgba.empty())
        m_Connection->Drawn(drawn.rgba);
}

bool RoundRecorder::Press(uikit::Point point, int heldFrames)
{
    if (!m_Origin)
        return false;
    TouchScriptGesture gesture;
    gesture.from = point;
    gesture.count = heldFrames;
    const std::string line = TouchScriptLine(gesture, uint64_t(m_At));
    // What the replay's script reads of the line is what is pressed here.
    const TouchScript read = ParseTouchScript(line);
    if (!read.error.empty() || read.gestures.size() != 1)
        return false;
    m_Pressed.push_back({m_At, line});
    m_Presses.Add(read.gestures.front());
    return true;
}

void RoundRecorder::StepPresses(uikit::Window& window)
{
    if (!m_Origin)
        return;
    // A replay of gestures keeps an event system from its first frame on: so do the presses.
    EnsureRoundEventSystem();
    m_Presses.Step(window, uint64_t(m_At), double(m_At) / 60.0);
}

std::string RoundRecorder::Finish()
{
    if (!m_Origin)
        return "no game took a seat's connection; nothing recorded";
    m_Connection->StopUsers();
    m_Connection->StopRoomMessages();
    m_Recording.users = m_Connection->Users();
    m_Recording.roomMessages = m_Connection->RoomMessages();
    m_Recording.messages = m_Connection->Messages();
    m_Recording.checks = m_Connection->Checks();
    if (m_Recording.checks.empty())
        return "no frame of the game was drawn; nothing recorded";
    if (m_Gestures)
        for (const TouchScriptGesture& gesture : m_Gestures->gestures)
            if (int64_t(gesture.frame) >= *m_Origin)
            {
                const int64_t at = RoundFrameIndex(*m_Origin, int64_t(gesture.frame));
                m_Recording.gestures.push_back({at, TouchScriptLine(gesture, uint64_t(at))});
            }
    // The presses among the script's gestures, in frame order (a script's first on a shared frame).
    for (const GameTables::RoundRecording::Gesture& pressed : m_Pressed)
        m_Recording.gestures.insert(std::ranges::upper_bound(m_Recording.gestures, pressed.frame, {},
                                                             &GameTables::RoundRecording::Gesture::frame),
                                    pressed);
    std::string error;
    return GameTables::WriteRoundRecording(m_Recording, m_Path, error) ? std::string() : error;
}
