// The scene loader's preparation of the hall: the entry server, the version check and the
// downloads it asks for, then the chain that loads the manifest bundle and the hall's groups one
// step at a time. A failure asks the player with the hall's message box.
#include <charconv>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoadSequence.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiRoot.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
using namespace KolviEngine;
using GameCore::EventId;

namespace
{
// Player-facing texts. The two that end in a colon are prefixes that a bundle name is appended to,
// and kDownloadFailedSuffix goes after the status text of the failed download.
const char16_t* const kConnectingText = u"正在连接服务器...";
const char16_t* const kEntryFailedText = u"连接服务器失败，请检查网络后重试";
const char16_t* const kVersionCheckText = u"正在检查版本...";
const char16_t* const kDownloadingText = u"正在下载资源...";
const char16_t* const kDownloadFailedSuffix = u"，资源下载失败";
const char16_t* const kPreparingText = u"正在准备资源...";
// Indexes 0 to 3 go with the loads of the four hall groups in kHallGroups order; index 4 is shown
// once the last group is in. A change in the groups' order must be made here too.
const char16_t* const kGroupTexts[5] = {u"正在加载大厅资源...", u"正在加载界面资源...", u"正在加载字体资源...",
                                        u"正在加载基础资源...", u"资源加载完成"};
// Indexed by a load's ErrorCode minus 1, so codes 1 and 2 have a text; OnBundleLoaded checks the
// range before it indexes.
const char16_t* const kLoadCauseTexts[2] = {u"资源文件无法读取，请重新下载", u"资源文件已损坏，请重新下载"};
const char16_t* const kSceneLoadingText = u"正在进入场景...";
const char16_t* const kGamePreparingText = u"正在准备游戏...";
const char16_t* const kGameBundleFailedText = u"游戏资源加载失败：";
const char16_t* const kPreloadBundleFailedText = u"预加载资源失败：";
constexpr float kConnectingTipSeconds = 3.0f;

// A game's identifier from the target's decimal text; 0 for anything else.
int32_t GameIdOf(const std::string& text)
{
    // The whole text has to be a number in range: "801" gives 801, while "801x", an empty text or
    // a value too large for 32 bits gives 0. The end check is what rejects "801x", since
    // from_chars itself succeeds on its leading digits.
    int32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size() ? id : 0;
}

sr::Ref<sr::String> TextOf(const char16_t* text)
{
    return sr::String::New(text);
}

// The download queue, or null when there is no instance; callers test it before use.
GameCore::BundleDownloader* Queue()
{
    return GameCore::BundleDownloader::get_Instance().get();
}

void QuitApplication()
{
    Application::Quit();
}
} // namespace

// The single list of events and handlers, walked by Start to add them and by OnDestroy to remove
// them. A handler added here is therefore covered on both sides.
template<class Visit>
void SceneLoader::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(EventId::SceneRequest, EventCallback::Bind<&SceneLoader::OnSceneLoadRequest>(this));
    visit(EventId::BundleLoaded, EventCallback::Bind<&SceneLoader::OnBundleLoaded>(this));
    visit(EventId::BundleDownloaded, EventCallback::Bind<&SceneLoader::OnBundleDownloaded>(this));
    visit(EventId::VersionChecked, EventCallback::Bind<&SceneLoader::OnDownloadListReady>(this));
    visit(EventId::ServerAddressChanged, EventCallback::Bind<&SceneLoader::OnEntryResult>(this));
}

void SceneLoader::Start()
{
    // A scene's root wakes before its children's widgets are bound to their scripts: what Awake
    // could not find is looked up again once every object of the scene is awake.
    if (!progressBar || !messageText || !stepText)
        FindWidgets();
    ConfigureScreen();
    // The loader must outlive the scene it sits in, because it goes on working while the target
    // scene replaces that one.
    Object::DontDestroyOnLoad(get_gameObject().Get());
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    // Clearing comes before the registration below; done after it, the loader's own handlers would
    // be lost and no step of the preparation would be heard.
    bus->ClearListeners();
    bus->ClearQueue();
    ForEachListener([&bus](auto key, const sr::Ref<GameCore::EventCallback>& callback) {
        bus->AddListener(GameCore::EventKey(key).Get(), callback.Get());
    });
    activationTimer = 0;
    if (!s_EnterGame)
        GameCore::ResourceLoader::get_Instance().PlayHallMusic();
    StartCoroutine(WaitForInterface());
}

// Waits frame by frame until the interface root exists and has started, fetching the instance anew
// on each pass. A manifest already in memory then marks a later transition, which goes straight to
// PrepareGame or PrepareHall; without one the entry server is contacted and OnEntryResult carries
// on.
sr::Enumerator SceneLoader::WaitForInterface()
{
    for (sr::Ref<UiRoot> root = UiRoot::get_Instance(); !root || !root->IsStarted(); root = UiRoot::get_Instance())
        co_yield sr::New<WaitForEndOfFrame>();
    if (GameCore::BundleLoader::get_Instance().GetManifest())
    {
        // A later transition: the scene's own artwork shows; the bar and texts run unseen.
        for (Component* widget : {static_cast<Component*>(progressBar.Get()), static_cast<Component*>(messageText.Get()),
                                  static_cast<Component*>(stepText.Get())})
            if (widget)
                widget->get_gameObject()->SetActive(false);
        active = true;
        if (s_EnterGame)
        {
            AppRoot::SetState(AppState::InGame);
            PrepareGame();
        }
        else
            PrepareHall();
        co_return;
    }
    // First start of the process: nothing is prepared before the entry server answers.
    if (progressBar)
        progressBar->get_gameObject()->SetActive(false);
    active = false;
    GameHall::TipPanel::Show(TextOf(kConnectingText).Get(), true, false, false, kConnectingTipSeconds);
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->ConnectEntry();
}

void SceneLoader::PostSceneLoadRequest()
{
    const sr::Ref<GameCore::SceneRequestEvent> event = sr::New<GameCore::SceneRequestEvent>();
    event->SceneName = sr::String::FromUtf8(s_TargetScene);
    GameCore::EventDispatcher::PostEvent(event);
}

// Takes the scene's name from the event and starts its load. The name is stored first because
// StartTargetSceneLoad takes no argument, and stepIndex moves before SetMessage because the step
// line is rewritten together with the message.
void SceneLoader::OnSceneLoadRequest(sr::Ref<GameCore::GameEvent> event)
{
    const auto* request = sr::As<GameCore::SceneRequestEvent>(event.Get());
    if (!request || !request->SceneName)
        return;
    s_TargetScene = request->SceneName->ToUtf8();
    StartTargetSceneLoad();
    stepIndex = 1;
    SetMessage(TextOf(kSceneLoadingText).Get());
}

// Way back to the hall with the manifest already loaded: the chain is started by an announcement
// instead of a load. stageName has to be set before that, as OnBundleLoaded drops an event whose
// bundle name differs from it.
void SceneLoader::PrepareHall()
{
    GameCore::ResourceLoader::get_Instance().UnloadAllExcept(nullptr);
    AppRoot::SetState(AppState::LobbyHome);
    stageName = GameCore::BundleNames::GetManifestBundleName();
    SetSteppedMode(kHallSteps, 0);
    SetMessage(TextOf(kPreparingText).Get());
    GameCore::ResourceLoader::AnnounceManifestBundle();
}

// Loads the target game's bundles as a list and then its scene. The target's name is the game's
// identifier in decimal, so "801" prepares game 801.
void SceneLoader::PrepareGame()
{
    const int32_t gameId = GameIdOf(s_TargetScene);
    GameCore::ResourceLoader::get_Instance().SetGameId(gameId);
    // This one bundle stays loaded through the clean-up below; OnGameBundleFailed and OnDestroy
    // are the places here that unload it.
    const std::vector<std::string> keep = {GameCore::BundlePaths::GetBundlePathC(gameId)};
    GameCore::ResourceLoader::get_Instance().UnloadAllExcept(&keep);
    AppRoot::SetState(AppState::InGame);
    stepCount = kGameSteps;
    stepIndex = 0;
    downloader->Reset();
    // The callbacks hold a reference to the loader, so it still exists when a load ends late.
    const sr::Ref<SceneLoader> self(this);
    downloader->LoadList(
        GameCore::BundleLoader::get_Instance().GetGameBundles(gameId), [self] { self->StartTargetSceneLoad(); },
        [self](const std::string& name) { self->ShowBundleMessage(name); },
        [self](const std::string& name) { self->OnGameBundleFailed(name); });
    SetSteppedMode(kGameSteps, 0);
    SetMessage(TextOf(kGamePreparingText).Get());
}

void SceneLoader::OnGameBundleFailed(const std::string& bundleName)
{
    // Must run before s_TargetScene is overwritten, since the game's identifier is read from it.
    // With "801" as target, the bundle of game 801 is unloaded here; after the next lines the
    // target is the lobby.
    if (s_EnterGame)
        GameCore::BundleLoader::get_Instance().UnloadBundle(GameCore::BundlePaths::GetBundlePathC(GameIdOf(s_TargetScene)));
    s_TargetScene = kLobbyScene;
    // Clearing the flag also keeps OnDestroy from unloading a game bundle by the lobby's name.
    s_EnterGame = false;
    const std::u16string text = std::u16string(kGameBundleFailedText) + sr::Utf8ToUtf16(bundleName);
    const sr::Ref<SceneLoader> self(this);
    // OK loads the target, which is now the lobby; cancel quits through the application root. The
    // final false keeps the cancel button visible, while the boxes that pass true show OK alone.
    MessageBox::ShowShared(sr::String::New(text).Get(), [self] { self->StartTargetSceneLoad(); },
                           [] {
                               if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
                                   root->QuitGame();
                           },
                           false);
}

void SceneLoader::CheckPreloadBundles()
{
    const sr::Ref<SceneLoader> self(this);
    LoadPreloadBundles([self] { self->StartTargetSceneLoad(); });
}

// One bundle per enabled game, in the order the version data gives: with 801 enabled, 803 disabled
// and 802 enabled, the list holds the bundles of 801 and 802.
std::vector<std::string> SceneLoader::PreloadBundleNames()
{
    std::vector<std::string> names;
    for (const int32_t gameId : GameCore::BundleLoader::get_Instance().GetEnabledGameIds())
        names.push_back(GameCore::BundlePaths::GetBundlePathA(gameId));
    return names;
}

void SceneLoader::LoadPreloadBundles(std::function<void()> onDone)
{
    const std::vector<std::string> names = PreloadBundleNames();
    // With no enabled games there is no load whose end could call onDone, so it is called at once;
    // otherwise the target scene would not start.
    if (names.empty())
    {
        if (onDone)
            onDone();
        return;
    }
    downloader->Reset();
    const sr::Ref<SceneLoader> self(this);
    downloader->LoadList(names, std::move(onDone), nullptr,
                         [self](const std::string& name) { self->OnPreloadBundleFailed(name); });
}

void SceneLoader::OnPreloadBundleFailed(const std::string& bundleName)
{
    const std::u16string text = std::u16string(kPreloadBundleFailedText) + sr::Utf8ToUtf16(bundleName);
    const sr::Ref<SceneLoader> self(this);
    // The name is captured by value because the player answers after this call has returned. OK
    // deletes the file and downloads it again; cancel skips this bundle, so after a failure of 801
    // the list goes on with 802, and past the last one the target loads.
    MessageBox::ShowShared(sr::String::New(text).Get(), [self, bundleName] { self->RetryBundle(bundleName); },
                           [self] {
                               // OnDestroy sets downloader to null, and the box may still be open
                               // then; the captured reference keeps the loader itself but not its
                               // downloader.
                               if (self->downloader)
                                   self->downloader->Next();
                           },
                           false);
}

void SceneLoader::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto remove) { ForEachListener(remove); });
    if (s_EnterGame)
        GameCore::BundleLoader::get_Instance().UnloadBundle(GameCore::BundlePaths::GetBundlePathC(GameIdOf(s_TargetScene)));
    if (downloader)
        downloader->Dispose();
    downloader = nullptr;
}

void SceneLoader::OnEntryResult(sr::Ref<GameCore::GameEvent> event)
{
    // Hidden before the event is examined, so the connecting tip goes away on success and failure
    // alike.
    GameHall::TipPanel::Hide();
    const auto* result = sr::As<GameCore::ServerAddressEvent>(event.Get());
    if (!result)
        return;
    if (result->Success)
        StartVersionCheck();
    else
        MessageBox::ShowShared(TextOf(kEntryFailedText).Get(), &QuitApplication, nullptr, true);
}

// Shows the bar that WaitForInterface hid on the first start, then begins the check. Its answer
// arrives as the VersionChecked event in OnDownloadListReady.
void SceneLoader::StartVersionCheck()
{
    if (progressBar)
        progressBar->get_gameObject()->SetActive(true);
    SetDownloadMode(stageName);
    SetMessage(TextOf(kVersionCheckText).Get());
    GameCore::BundleLoader::get_Instance().Initialize();
}

// Common entry to the hall's chain, reached when there was nothing to download or when the queue
// has run out, including after a retried download.
void SceneLoader::BeginHallChain()
{
    SetSteppedMode(kHallSteps, 0);
    targetProgress = 0;
    // SetProgress ignores zero and leaves the bar as it was, so the reset after the downloads goes
    // through SetBar.
    SetBar(0);
    stageName = GameCore::BundleNames::GetManifestBundleName();
    GameCore::BundleLoader::get_Instance().LoadManifestBundle();
    SetMessage(TextOf(kPreparingText).Get());
}

void SceneLoader::OnDownloadListReady(sr::Ref<GameCore::GameEvent>)
{
    active = true;
    GameCore::BundleDownloader* queue = Queue();
    // A missing queue counts as an empty one, and the chain then starts without downloads.
    stepCount = queue ? queue->GetCount() : 0;
    if (stepCount <= 0)
    {
        BeginHallChain();
        return;
    }
    queue->Start();
    stageName = queue->GetCurrentName();
    stepIndex = 0;
    SetMessage(TextOf(kDownloadingText).Get());
}

void SceneLoader::OnBundleDownloaded(sr::Ref<GameCore::GameEvent> event)
{
    SetDownloadMode(stageName);
    const auto* finished = sr::As<GameCore::BundleDownloadedEvent>(event.Get());
    if (!finished)
        return;
    if (!finished->Success)
    {
        // A status of "timeout" reads "timeout，资源下载失败"; without a status text the suffix stands
        // alone.
        const std::u16string text = std::u16string(finished->StatusText ? finished->StatusText->View() : u"") + kDownloadFailedSuffix;
        MessageBox::ShowShared(sr::String::New(text).Get(), &QuitApplication, nullptr, true);
        return;
    }
    ++stepIndex;
    GameCore::BundleDownloader* queue = Queue();
    // A download that ran moved the queue on itself; one already present left it on its name.
    if (queue && finished->Name && queue->GetCurrentName() == finished->Name->ToUtf8())
        queue->Next(nullptr);
    // Tested after the possible Next above, so the last download leads straight into the chain.
    if (!queue || queue->IsFinished())
    {
        BeginHallChain();
        return;
    }
    stageName = queue->GetCurrentName();
    ShowBundleMessage(stageName);
}

// Serves both the download queue and a game's bundle list. The manifest's name switches the bar to
// stepped mode with the current counts; another name changes the message and leaves the mode
// alone.
void SceneLoader::ShowBundleMessage(const std::string& bundleName)
{
    if (bundleName == GameCore::BundleNames::GetManifestBundleName())
    {
        SetMessage(TextOf(kPreparingText).Get());
        SetSteppedMode(stepCount, stepIndex);
        SetMessage(sr::String::Empty().Get());
        return;
    }
    SetMessage(TextOf(kDownloadingText).Get());
}

// The hall chain's state machine, with stageName as its state: manifest, then the four groups in
// turn. Each matching success starts the next load, whose event comes back here. An event for
// another bundle, such as a repeated one for the manifest while group 0 loads, moves nothing.
void SceneLoader::OnBundleLoaded(sr::Ref<GameCore::GameEvent> event)
{
    SetSteppedMode(stepCount, stepIndex);
    const auto* loaded = sr::As<GameCore::BundleLoadedEvent>(event.Get());
    if (!loaded || !loaded->BundleName || loaded->BundleName->ToUtf8() != stageName)
        return;
    if (!loaded->Success)
    {
        const int32_t kind = loaded->ErrorCode;
        // Codes other than 1 and 2 have no text of their own; the box still appears, with an empty
        // message, so that the player can retry or quit.
        const sr::Ref<sr::String> text = kind == 1 || kind == 2 ? TextOf(kLoadCauseTexts[kind - 1]) : sr::String::Empty();
        const sr::Ref<SceneLoader> self(this);
        MessageBox::ShowShared(text.Get(), [self] { self->RetryCurrentBundle(); }, &QuitApplication, false);
        return;
    }
    // The step line reads 0, 1, 3, 4 and 5 of 5: the first two messages go before the index moves.
    const auto loadGroup = [this](int group) {
        // Set before the load is requested, so that the load's event finds its own name as the
        // current stage.
        stageName = kHallGroups[group];
        GameCore::ResourceLoader::LoadBundle(stageName, nullptr);
    };
    if (stageName == GameCore::BundleNames::GetManifestBundleName())
    {
        SetMessage(TextOf(kGroupTexts[0]).Get());
        loadGroup(0);
        stepIndex = 1;
    }
    else if (stageName == kHallGroups[0])
    {
        SetMessage(TextOf(kGroupTexts[1]).Get());
        loadGroup(1);
        stepIndex = 2;
    }
    else if (stageName == kHallGroups[1] || stageName == kHallGroups[2])
    {
        // Group 1 leads to group 2 with step 3, group 2 to group 3 with step 4. Here the index
        // moves before the message, so the step line shows the new number.
        const int next = stageName == kHallGroups[1] ? 2 : 3;
        stepIndex = next + 1;
        SetMessage(TextOf(kGroupTexts[next]).Get());
        loadGroup(next);
    }
    else if (stageName == kHallGroups[3])
    {
        stepIndex = kHallSteps;
        SetMessage(TextOf(kGroupTexts[4]).Get());
        CheckPreloadBundles();
        // The chain is over: events of the preload games' bundles no longer match a stage and
        // cannot restart it.
        stageName.clear();
    }
}

// A failed load leaves stageName unchanged, so when the player presses OK it still names the
// bundle that failed.
void SceneLoader::RetryCurrentBundle()
{
    RetryBundle(stageName);
}

// Deletes the stored copy before asking for a new one, so the unreadable file is not there when
// the download starts. The end of the download arrives in OnBundleDownloaded, which with a
// finished queue runs the chain again from the manifest. bundleName can be a reference to
// stageName, so stageName must not change before the last use here.
void SceneLoader::RetryBundle(const std::string& bundleName)
{
    GameCore::BundlePaths::DeleteBundleFile(bundleName);
    if (GameCore::BundleDownloader* queue = Queue())
        queue->StartDownload(bundleName);
    stepIndex = 0;
}
} // namespace GameHall::UI
