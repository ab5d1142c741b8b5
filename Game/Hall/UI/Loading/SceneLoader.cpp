/*
 * Moves the program from one scene to the next by way of the transition scene. `LoadScene` keeps
 * the target in statics, which outlive the scene change, and the loader that wakes in the
 * transition scene reads them from there. `Awake` settles threads, addresses and the bundle key
 * before any bundle is loaded. While `active` is set, each `Update` first moves the bar by the
 * current mode and then checks whether the held target may come in. The functions that choose a
 * mode set one of the three mode flags and clear the other two.
 */
#include "Game/Hall/UI/Loading/SceneLoader.h"

#include <cmath>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleLoadSequence.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/ServerAddressSettings.h"
#include "Game/Hall/UI/UiRoot.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Log/LogWriter.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"

namespace GameHall::UI
{
using namespace KolviEngine;

namespace
{
constexpr const char* kLoaderTag = "SceneLoader";
constexpr char16_t kLogTag1[] = u"SceneLoader";
constexpr char16_t kLogTag2[] = u"Loading";
constexpr const char* kPercentPrefix = "正在加载 ";
constexpr const char* kPercentSuffix = "%";

// A function-local static is built on first use, so it does not depend on the order in which other
// statics are initialised. It may still refer to a loader the engine has destroyed, so
// `get_Instance` checks before handing it out.
sr::StaticRef<SceneLoader>& LiveLoader()
{
    static sr::StaticRef<SceneLoader> loader;
    return loader;
}

// Null when the child is missing, so the code that uses a widget tests it first and a scene
// without one of them still loads.
template<class T>
sr::Ref<T> ChildComponent(Transform* root, const char* path)
{
    const sr::Ref<Transform> found = TransformUtil::FindRequired(root, path, kLoaderTag);
    return found ? found->GetComponent<T>() : nullptr;
}
} // namespace

KV_REFLECT(SceneLoader, kUiNamespace, "SceneLoader", GameCore::kGameAssembly)
{
    KV_F(loadOperation);
    KV_F(bundleConfig);
    KV_F(progressBar);
    KV_F(messageText);
    KV_F(stepText);
    KV_F(activated);
    KV_F(steppedMode);
    KV_F(downloadMode);
    KV_F(sceneMode);
    KV_F(stepCount);
    KV_F(stepIndex);
    KV_F(active);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(Update);
    KV_M(OnEntryResult);
    KV_M(OnDownloadListReady);
    KV_M(OnBundleDownloaded);
    KV_M(OnBundleLoaded);
    KV_M(OnSceneLoadRequest);
}

std::string SceneLoader::ContentBaseAddress()
{
    std::string base = ServerConfig::get_Instance().DownloadBase;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// For 1920x1080 the margin is 1920 / 9 = 213, the height 867 and the width 867 * 1.6 = 1387. The
// two margin rules meet at a width of 900, where both give 100. On a 1000x1000 screen the width of
// 1422 is cut to 1000 while the height stays 889, so the 1.6 ratio gives way to the screen's edge.
SceneLoader::WindowSize SceneLoader::DesktopWindowSize(int32_t screenWidth, int32_t screenHeight)
{
    const int32_t margin = screenWidth < 900 ? 100 : screenWidth / 9;
    WindowSize size;
    size.height = screenHeight - margin;
    size.width = Mathf::RoundToInt(static_cast<float>(size.height) * 1.6f);
    if (screenWidth < size.width)
        size.width = screenWidth;
    return size;
}

void SceneLoader::ConfigureScreen()
{
    InternalCalls::Screen_set_sleepTimeout(-1);
    if (Application::get_platform() != kDesktopWindowsPlatform)
        return;
    const int32_t width = InternalCalls::Screen_get_width();
    const int32_t height = InternalCalls::Screen_get_height();
    GameCore::Log("screen " + std::to_string(width) + "x" + std::to_string(height), kLoaderTag);
    const WindowSize window = DesktopWindowSize(width, height);
    GameCore::Log("window " + std::to_string(window.width) + "x" + std::to_string(window.height), kLoaderTag);
    InternalCalls::Screen_SetResolution(window.width, window.height, false, 0);
}

void SceneLoader::LoadScene(sr::String* sceneName, bool enterGame)
{
    if (GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PauseMusic();
    // Stored before the load is requested, because the loader in the transition scene takes its
    // target from here. A null name becomes an empty one.
    s_TargetScene = sceneName ? sceneName->ToUtf8() : std::string();
    s_EnterGame = enterGame;
    Application::LoadLevel(sr::String::FromUtf8(kTransitionScene).Get());
}

sr::Ref<SceneLoader> SceneLoader::get_Instance()
{
    SceneLoader* loader = LiveLoader().Get();
    return Object::IsTruthy(loader) ? sr::Ref<SceneLoader>(loader) : nullptr;
}

void SceneLoader::Awake()
{
    // The main thread is the one the workers hand their results to; its dispatcher is pumped from
    // now on, before anything starts a worker.
    GamePlatform::ThreadUtil::Initialize();
    UiRoot::EnsureCreated();
    FindWidgets();
    LiveLoader() = sr::Ref<SceneLoader>(this);
    active = false;
    // One flag: the hall's own path (the version checks on) is the core's use of bundles.
    GameSession::HallMode = true;
    GameCore::ContentEnvironment::Current().useBundles = GameSession::HallMode;
    // The sandbox's settings may point the hall at other servers before anything connects.
    ApplyServiceSettingsAddresses();
    // Has to follow the settings above: they can change the configured address that
    // `ContentBaseAddress` reads.
    GameCore::ContentEnvironment::Current().contentBaseAddress = ContentBaseAddress();
    AppRoot::CloseAttachedGame();
    ApplyBundleConfig();
    SetBar(0);
    downloader = GameCore::BundleLoadSequence::Create();
}

// A found configuration doubles as the "already applied" mark. A failure leaves it null, so a
// later call tries again.
void SceneLoader::ApplyBundleConfig()
{
    if (bundleConfig)
        return;
    const sr::Ref<GameObject> prefab = Resources::Load<GameObject>(sr::String::FromUtf8(kConfigPrefab).Get());
    bundleConfig = prefab ? prefab->GetComponent<GameCore::BundleKeyConfig>() : nullptr;
    if (!bundleConfig)
    {
        GameCore::LogWithStack(std::string("no configuration prefab ") + kConfigPrefab + " with its bundle key", kLoaderTag);
        return;
    }
    bundleConfig->Apply();
}

void SceneLoader::FindWidgets()
{
    Transform* own = get_transform().Get();
    progressBar = ChildComponent<KolviEngine::UI::Slider>(own, Names::kLoadingBar);
    messageText = ChildComponent<KolviEngine::UI::Text>(own, Names::kLoadingMessage);
    stepText = ChildComponent<KolviEngine::UI::Text>(own, Names::kLoadingStep);
}

void SceneLoader::Update()
{
    if (!active)
        return;
    ProgressTick();
    ActivationTick();
}

void SceneLoader::StartTargetSceneLoad()
{
    loadOperation = nullptr;
    // The priority is set before the request so that it already holds when the load begins.
    Application::set_backgroundLoadingPriority(static_cast<ThreadPriority>(0));
    loadOperation = Application::LoadLevelAsync(sr::String::FromUtf8(s_TargetScene).Get());
    // Held at once, before the load can finish; otherwise the target could replace the transition
    // scene while the loader is still showing progress.
    if (loadOperation)
        loadOperation->set_allowSceneActivation(false);
    sceneMode = true;
    steppedMode = false;
    downloadMode = false;
}

void SceneLoader::ActivationTick()
{
    // The target loads in single mode, so its activation unloads the transition scene; an
    // unload asked for before that would leave no scene loaded, which the scene manager refuses.
    if (loadOperation && loadOperation->get_progress() >= kActivationProgress)
    {
        loadOperation->set_allowSceneActivation(true);
        activated = true;
    }
    // Once set, `activated` stays set, so the countdown no longer depends on the operation's
    // progress.
    if (!activated)
        return;
    activationTimer += Time::get_deltaTime();
    // Strictly more than one second, counting the frame that let the scene in: with frames of 0.25
    // s the fourth gives exactly 1.0 and the fifth ends it. Clearing `active` stops further
    // updates from asking for the removal again.
    if (activationTimer > kFinishSeconds)
    {
        GameCore::Log("loading finished", kLoaderTag);
        Object::Destroy(get_gameObject().Get());
        active = false;
    }
}

void SceneLoader::SetBar(float value)
{
    if (progressBar)
        progressBar->set_value(value);
}

float SceneLoader::Bar() const
{
    return progressBar ? progressBar->get_value() : 0.0f;
}

// The step line is built from the current index and count, so `SetSteppedMode` has to come before
// this call for the two lines to agree. A null text is logged as an empty line.
void SceneLoader::SetMessage(sr::String* text)
{
    if (messageText)
        messageText->set_text(text);
    const std::string steps = std::to_string(stepIndex) + "/" + std::to_string(stepCount);
    if (stepText)
        stepText->set_text(sr::String::FromUtf8(steps).Get());
    const std::u16string line = text ? std::u16string(text->View()) : std::u16string();
    GamePlatform::LogWriter::GetInstance().Log(line, kLogTag1, kLogTag2);
}

// The percentage is read back from the bar, so a value of 0 or less repeats the present one
// instead of dropping to 0. It is rounded up: a bar at 0.421 shows 43%. The step line is emptied,
// as a percentage has no step.
void SceneLoader::SetProgress(float value)
{
    if (value > 0)
        SetBar(value);
    const int32_t percent = Mathf::CeilToInt(Bar() * 100.0f);
    const std::string shown = kPercentPrefix + std::to_string(percent) + kPercentSuffix;
    if (messageText)
        messageText->set_text(sr::String::FromUtf8(shown).Get());
    if (stepText)
        stepText->set_text(sr::String::FromUtf8("").Get());
}

void SceneLoader::SetSteppedMode(int32_t count, int32_t index)
{
    sceneMode = false;
    steppedMode = true;
    downloadMode = false;
    stepCount = count;
    stepIndex = index;
}

void SceneLoader::SetDownloadMode(const std::string& bundleName)
{
    sceneMode = false;
    steppedMode = false;
    downloadMode = true;
    stageName = bundleName;
}

void SceneLoader::ProgressTick()
{
    shownProgress = Bar();
    const float delta = Time::get_deltaTime();
    if (downloadMode)
    {
        if (stageName.empty())
        {
            GameCore::LogWithStack("download mode without a bundle name", kLoaderTag);
            return;
        }
        targetProgress = GameCore::BundleDownloader::GetDownloadProgress(stageName);
        SetBar(targetProgress > 0 ? targetProgress : 10.0f * delta);
    }
    else if (steppedMode)
    {
        // Guards the division below against a count of 0.
        if (stepCount < 1)
            return;
        // The target is the end of the current step: index 1 of 5 gives 2 / 5 = 0.4.
        targetProgress = static_cast<float>(stepIndex + 1) / static_cast<float>(stepCount);
        const float value = Bar();
        // Below the target the bar covers a share of the remaining distance, so it slows as it
        // gets near: from 0.1 towards 0.4 with a 0.02 s frame it moves 0.3 * 0.02 * 3 = 0.018. At
        // or past the target it creeps on by its own value times the frame time, so it does not
        // stand still during a long step.
        const float step = shownProgress < targetProgress ? (targetProgress - shownProgress) * delta * 3.0f
                                                          : shownProgress * delta;
        SetBar(value + step);
    }
    else if (sceneMode && loadOperation)
        SetBar(loadOperation->get_progress());
}
} // namespace GameHall::UI
