/*
 * Takes the process from its launch arguments into one game's scene, without passing through the
 * hall. Events drive the steps: the version check starts the base bundle's download, the game's
 * bundle follows, then both are loaded in the same order and the scene load and the server
 * connection start together. `currentBundle` names the bundle being waited for, and the three
 * phase flags tell Update which progress to show. The scene is held back until it is loaded far
 * enough and the server has answered; then the launcher lets it in and destroys itself.
 */
#include "Game/Hall/UI/Loading/GameLauncher.h"

#include <charconv>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Protocol/DirectRoomClient.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Loading/ServerAddressSettings.h"
#include "Game/Hall/UI/UiRoot.h"
#include "Game/Platform/Log/LogWriter.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/Core/Runtime.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Services.h"

namespace GameHall::UI
{
using namespace KolviEngine;
using GameCore::EventId;

namespace
{
constexpr char16_t kLauncherTag1[] = u"GameLauncher";
constexpr char16_t kLauncherTag2[] = u"Launch";

// The decimal text as a 32-bit integer; false (and the value untouched) for anything else.
bool ParseLaunchNumber(const std::string& text, int32_t& value)
{
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be used up: "12a" stops early and is refused, as are an empty text and a
    // number too large for 32 bits.
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

// Given to the message box as the action that ends the launch, either as the only choice or as the
// alternative to a retry.
void QuitLaunch()
{
    Application::Quit();
}

// Null when the child or its component is missing, so users of the widgets check them first.
template<class T>
sr::Ref<T> LauncherChild(Transform* root, const char* name)
{
    const sr::Ref<Transform> found = root->Find(sr::String::FromUtf8(name).Get());
    return found ? found->GetComponent<T>() : nullptr;
}
} // namespace

KV_REFLECT(GameLauncher, kUiNamespace, "GameLauncher", GameCore::kGameAssembly)
{
    KV_F(progressBar);
    KV_F(messageText);
    KV_F(messageBox);
    KV_F(gameId);
    KV_F(port);
    KV_F(sceneLoad);
    KV_F(loadingBundle);
    KV_F(downloading);
    KV_F(loadingScene);
    KV_F(connected);
    KV_F(targetProgress);
    KV_F(barValue);
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
    KV_M(OnDownloadListReady);
    KV_M(OnBundleDownloaded);
    KV_M(OnBundleLoaded);
    KV_M(OnConnection);
}

// Reads port, game and content address from positions 1 to 3; position 0 is only logged. With
// fewer than four arguments the fields keep their values.
void GameLauncher::ParseArguments(const std::vector<std::string>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i)
        GameCore::Log("argument " + std::to_string(i) + ": " + arguments[i], kLogTag);
    if (arguments.size() < 4)
        return;
    // A port outside a TCP port's range is not taken (0 then fails to connect and says so).
    int32_t parsedPort = 0;
    // Parsed into a local first so that a number out of range, such as 70000, does not reach
    // `port`.
    if (ParseLaunchNumber(arguments[1], parsedPort) && parsedPort >= 0 && parsedPort <= 65535)
        port = parsedPort;
    // The result can be ignored: a text that is no number leaves `gameId` as it was.
    ParseLaunchNumber(arguments[2], gameId);
    // The content address replaces the built-in one (the launch has no entry server to name it),
    // checked as the service settings' content address is; a bad one keeps the built-in address.
    for (const std::string& problem : ApplyServerAddressOverrides({std::string(), arguments[3]}, ServerConfig::get_Instance()))
        GameCore::Log("the launch's content address is refused: " + problem, kLogTag);
    GameCore::Log("port " + std::to_string(port) + ", game " + std::to_string(gameId) + ", content " + arguments[3], kLogTag);
}

template<class Visit>
void GameLauncher::VisitListeners(Visit visit)
{
    using GameCore::EventCallback;
    visit(EventId::BundleDownloaded, EventCallback::Bind<&GameLauncher::OnBundleDownloaded>(this));
    visit(EventId::BundleLoaded, EventCallback::Bind<&GameLauncher::OnBundleLoaded>(this));
    visit(EventId::VersionChecked, EventCallback::Bind<&GameLauncher::OnDownloadListReady>(this));
    visit(EventId::ConnectionClosed, EventCallback::Bind<&GameLauncher::OnConnection>(this));
}

void GameLauncher::Awake()
{
    // One flag: off, the core skips its version comparisons and the hall's bundle lists.
    GameSession::HallMode = false;
    ServerConfig::get_Instance().PreferServiceUrls = false;
    GamePlatform::LogWriter::GetInstance();
    // Comes before the content base address is asked for below, so an address given at launch is
    // already applied to the server configuration.
    ParseArguments(sr::GetRuntimeSettings().arguments);
    // The flag was cleared above, so bundle use is set to false here.
    GameCore::ContentEnvironment::Current().useBundles = GameSession::HallMode;
    GameCore::ContentEnvironment::Current().contentBaseAddress = SceneLoader::ContentBaseAddress();
    FindWidgets();
    UiRoot::EnsureCreated();
    GamePlatform::LogWriter::GetInstance().Log(u"launcher awake", kLauncherTag1, kLauncherTag2);
    // Registered in Awake, before Start initialises the bundle loader, so the handlers are in
    // place for the events that follow.
    GameCore::AddSceneListeners([this](auto visit) { VisitListeners(visit); });
    GamePlatform::ThreadUtil::Initialize();
}

void GameLauncher::FindWidgets()
{
    Transform* own = get_transform().Get();
    progressBar = LauncherChild<KolviEngine::UI::Slider>(own, kProgressBar);
    messageText = LauncherChild<KolviEngine::UI::Text>(own, kMessageText);
    messageBox = LauncherChild<MessageBox>(own, kMessageBox);
}

void GameLauncher::Start()
{
    // A scene's root wakes before its children's widgets are bound to their scripts: what Awake
    // could not find is looked up again once every object of the scene is awake.
    if (!progressBar || !messageText || !messageBox)
        FindWidgets();
    GameCore::BundleLoader::get_Instance().Initialize();
    const sr::Ref<GameCore::GameSoundManager> sound = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    if (sound)
    {
        sound->SetMusicVolume(1.0f);
        sound->SetEffectVolume(1.0f);
    }
    // Keeps the launcher alive through the change of scene; Update destroys it explicitly once the
    // game scene is let in.
    Object::DontDestroyOnLoad(get_gameObject().Get());
}

void GameLauncher::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { VisitListeners(visit); });
}

std::string GameLauncher::BaseBundle() const
{
    return GameCore::BundleNames::GetManifestBundleName();
}

std::string GameLauncher::GameBundle() const
{
    // The name follows from `gameId`, so the arguments must be parsed before it is asked for.
    return GameCore::BundlePaths::GetBundlePathA(gameId);
}

// The line goes to the log even when the text widget was not found.
void GameLauncher::ShowMessage(const char* text)
{
    const sr::Ref<sr::String> line = sr::String::FromUtf8(text);
    if (messageText)
        messageText->set_text(line.Get());
    GamePlatform::LogWriter::GetInstance().Log(line->View(), kLauncherTag1, kLauncherTag2);
}

// First step of the chain, run when the versions have been checked: it starts the base bundle's
// download, and OnBundleDownloaded carries on from there.
void GameLauncher::OnDownloadListReady(sr::Ref<GameCore::GameEvent>)
{
    loadingScene = false;
    loadingBundle = false;
    downloading = true;
    ShowMessage(kStepTexts[0]);
    currentBundle = BaseBundle();
    if (currentBundle.empty())
    {
        // Nothing can follow: said so, and the only way on is out.
        Debug::LogError(sr::String::FromUtf8(kNoBaseBundleText).Get());
        if (messageBox)
            messageBox->Show(sr::String::FromUtf8(std::string(kNoBaseBundleText) + kDownloadFailedSuffix).Get(), &QuitLaunch,
                             nullptr, true);
        return;
    }
    if (const auto queue = GameCore::BundleDownloader::get_Instance())
        queue->StartDownload(currentBundle);
}

void GameLauncher::OnBundleDownloaded(sr::Ref<GameCore::GameEvent> event)
{
    loadingScene = false;
    loadingBundle = false;
    downloading = true;
    const auto* finished = sr::As<GameCore::BundleDownloadedEvent>(event.Get());
    if (!finished)
        return;
    // A failed download ends the chain: the box offers only to quit, and no further bundle is
    // started.
    if (!finished->Success)
    {
        const std::string text = (finished->StatusText ? finished->StatusText->ToUtf8() : std::string()) + kDownloadFailedSuffix;
        if (messageBox)
            messageBox->Show(sr::String::FromUtf8(text).Get(), &QuitLaunch, nullptr, true);
        return;
    }
    const std::string name = finished->Name ? finished->Name->ToUtf8() : std::string();
    if (name == BaseBundle())
    {
        // Set before the download starts, so that Update asks for the progress of the new bundle.
        currentBundle = GameBundle();
        ShowMessage(kStepTexts[1]);
        if (const auto queue = GameCore::BundleDownloader::get_Instance())
            queue->StartDownload(currentBundle);
    }
    else if (name == GameBundle())
    {
        ShowMessage(kStepTexts[2]);
        // Back to the base bundle, because loading begins with it again. OnBundleLoaded compares
        // names with this value, so it has to be set before the load is started.
        currentBundle = BaseBundle();
        GameCore::BundleLoader::get_Instance().LoadManifestBundle();
    }
}

// Runs once for the base bundle, which starts the load of the game's bundle, and once for the
// game's bundle, which starts the scene.
void GameLauncher::OnBundleLoaded(sr::Ref<GameCore::GameEvent> event)
{
    loadingScene = false;
    loadingBundle = true;
    downloading = false;
    const auto* loaded = sr::As<GameCore::BundleLoadedEvent>(event.Get());
    if (!loaded)
        return;
    const std::string name = loaded->BundleName ? loaded->BundleName->ToUtf8() : std::string();
    // Other bundles can report here too; taking one for the awaited bundle would move the chain on
    // too early.
    if (name != currentBundle)
    {
        GameCore::Log("loaded " + name + " while waiting for " + currentBundle, kLogTag);
        return;
    }
    if (!loaded->Success)
    {
        const int32_t kind = loaded->ErrorCode;
        // Codes 1 and 2 pick entries 0 and 1 of the cause texts; the check also keeps any other
        // code from indexing outside them.
        const std::string text = kind == 1 || kind == 2 ? kLoadCauseTexts[kind - 1] : "";
        // The box keeps the callback until a button is pressed, so it holds a counted reference to
        // the launcher instead of a bare pointer.
        const sr::Ref<GameLauncher> self(this);
        if (messageBox)
            messageBox->Show(sr::String::FromUtf8(text).Get(), [self] { self->RetryBundle(); }, &QuitLaunch, false);
        return;
    }
    if (currentBundle == BaseBundle())
    {
        ShowMessage(kStepTexts[3]);
        currentBundle = GameBundle();
        GameCore::BundleLoader::get_Instance().LoadBundle(currentBundle);
    }
    else
    {
        LoadGameScene();
    }
}

// Deletes the bundle's file before asking for it again, so the retry does not load the same file.
// The chain then resumes in OnBundleDownloaded: after the game's bundle it goes back to loading
// the base bundle, after the base bundle it first requests the game's bundle again.
void GameLauncher::RetryBundle()
{
    GameCore::BundlePaths::DeleteBundleFile(currentBundle);
    if (const auto queue = GameCore::BundleDownloader::get_Instance())
        queue->StartDownload(currentBundle);
}

void GameLauncher::LoadGameScene()
{
    // The game's scene is named by its number: game 12 loads the scene "12".
    const std::string scene = std::to_string(gameId);
    GamePlatform::LogWriter::GetInstance().Log(sr::Utf8ToUtf16("loading scene " + scene), kLauncherTag1, kLauncherTag2);
    sceneLoad = nullptr;
    Application::set_backgroundLoadingPriority(static_cast<ThreadPriority>(0));
    sceneLoad = Application::LoadLevelAsync(sr::String::FromUtf8(scene).Get());
    if (sceneLoad)
        sceneLoad->set_allowSceneActivation(false);
    loadingScene = true;
    loadingBundle = false;
    downloading = false;
    GameCore::Log("connecting the game server on port " + std::to_string(port), kLogTag);
    const sr::Ref<DirectRoomClient> client = DirectRoomClient::get_Instance();
    // The address must be set before Connect is called. The outcome arrives later in OnConnection.
    client->SetServer(kDirectHost, port);
    client->Connect();
    GameCore::ResourceLoader::get_Instance().SetGameId(gameId);
}

void GameLauncher::OnConnection(sr::Ref<GameCore::GameEvent> event)
{
    const auto* state = sr::As<GameCore::ConnectionClosedEvent>(event.Get());
    // Other clients raise the same event; only the kind used for this connection counts.
    if (!state || state->Kind != ClientKind::Fourth)
        return;
    // Despite its name the event also reports a connection that was made, with `Success` set.
    if (state->Success)
    {
        GameCore::Log("game server connected", kLogTag);
        connected = true;
        // Handed to the session before the scene is let in, as Update waits for `connected`.
        GameSession::get_Instance()->set_Connection(DirectRoomClient::get_Instance());
        return;
    }
    GameCore::Log("game server connection lost", kLogTag);
    connected = false;
    if (messageBox)
        messageBox->Show(sr::String::FromUtf8(kConnectionFailedText).Get(), &QuitLaunch, nullptr, true);
}

void GameLauncher::Update()
{
    // Read before the bar is written below, so it holds the value the bar had when the frame
    // began.
    barValue = progressBar ? progressBar->get_value() : 0.0f;
    bool read = false;
    if (downloading || loadingBundle)
    {
        if (currentBundle.empty())
        {
            Debug::LogError(sr::String::FromUtf8(kNoBaseBundleText).Get());
        }
        else
        {
            targetProgress = GameCore::BundleDownloader::GetDownloadProgress(currentBundle);
            if (downloading && targetProgress <= 0)
                targetProgress = Time::get_deltaTime() * 10.0f;
            read = true;
        }
    }
    else if (loadingScene && sceneLoad)
    {
        targetProgress = sceneLoad->get_progress();
        read = true;
    }
    // Without a new reading the bar keeps its last value.
    if (read && progressBar)
        progressBar->set_value(targetProgress);
    // The scene load and the connection can finish in either order, so both are checked every
    // frame.
    if (sceneLoad && sceneLoad->get_progress() >= kActivationProgress && connected)
    {
        sceneLoad->set_allowSceneActivation(true);
        Object::Destroy(get_gameObject().Get());
        // Cleared so that a further Update does not activate the scene or destroy the object a
        // second time.
        sceneLoad = nullptr;
    }
}
} // namespace GameHall::UI
