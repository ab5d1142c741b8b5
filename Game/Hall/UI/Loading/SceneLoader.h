#pragma once
// The loading screen: the one behaviour of the transition scene. Every change between the hall
// and a game goes through `LoadScene`, which remembers the target and loads the transition scene;
// the loader then prepares what the target needs, loads the target with activation held back,
// lets it in once the engine reports 0.9, and removes itself a second later. It shows the
// progress on a bar, a message line (also the percentage) and a step line. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Events/GameEvent.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class BundleLoadSequence;
class BundleKeyConfig;
}

namespace GameHall::UI
{
class SceneLoader final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SceneLoader, KolviEngine::UserBehaviour)
public:
    // The scenes of the hall's bundle, the transition scene first.
    static constexpr const char* kTransitionScene = "Loading";
    static constexpr const char* kStartScene = "Login";
    static constexpr const char* kLobbyScene = "Lobby";
    static constexpr float kActivationProgress = 0.9f;
    static constexpr float kFinishSeconds = 1.0f;
    static constexpr int32_t kHallSteps = 5;
    static constexpr int32_t kGameSteps = 2;
    // The built-in resource that carries the build's bundle key (`BundleKeyConfig`).
    static constexpr const char* kConfigPrefab = "HallConfig";
    // The runtime platform whose player runs in a window of its own size.
    static constexpr int32_t kDesktopWindowsPlatform = 2;

    struct WindowSize
    {
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const WindowSize&) const = default;
    };
    // The desktop window for a screen: the height less a margin that grows with the width, at a
    // width of 1.6 heights, never wider than the screen.
    static WindowSize DesktopWindowSize(int32_t screenWidth, int32_t screenHeight);
    // The content server's address (the hall's settings), without its trailing separator, as
    // the content code joins it.
    static std::string ContentBaseAddress();

    // Pauses the music, remembers the target and loads the transition scene (single mode).
    static void LoadScene(sr::String* sceneName, bool enterGame);
    static sr::Ref<SceneLoader> get_Instance();
    static const std::string& TargetScene() { return s_TargetScene; }
    static bool EnterGame() { return s_EnterGame; }

    // The hall's resource groups in the order the chain loads them after the manifest bundle.
    static constexpr const char* kHallGroups[4] = {"hall/shared", "common/interface", "common/fonts", "common/base"};

    void Awake();
    void Start();
    void OnDestroy();
    void Update();

    // The preparation's event handlers: the entry server's answer (0x80000002), the download
    // list (0x80000036), one download ended (0x80000006), one bundle loaded (0x80000007).
    void OnEntryResult(sr::Ref<GameCore::GameEvent> event);
    // The scene-load request (0x80000025): loads its scene with activation held back.
    void OnSceneLoadRequest(sr::Ref<GameCore::GameEvent> event);
    static void PostSceneLoadRequest();
    // Back to the hall once the manifest is loaded: everything is released and the chain runs.
    void PrepareHall();
    // Into a game: everything but its main bundle is released and its bundles load in turn.
    void PrepareGame();
    // A game bundle failed: the target becomes the lobby, the game's main bundle is unloaded.
    void OnGameBundleFailed(const std::string& bundleName);
    // The hall's chain is through: the preload games' bundles load, then the target scene.
    void CheckPreloadBundles();
    // Loads the main bundle of every preload game (the enabled games, in the version data's
    // order) one after the other, then runs the action; with none it runs at once.
    void LoadPreloadBundles(std::function<void()> onDone);
    static std::vector<std::string> PreloadBundleNames();
    // A preload bundle failed: OK takes it again, cancel goes on with the next one.
    void OnPreloadBundleFailed(const std::string& bundleName);
    void OnDownloadListReady(sr::Ref<GameCore::GameEvent> event);
    void OnBundleDownloaded(sr::Ref<GameCore::GameEvent> event);
    void OnBundleLoaded(sr::Ref<GameCore::GameEvent> event);
    void StartVersionCheck();
    // The text for the bundle being handled; the manifest bundle switches to the steps.
    void ShowBundleMessage(const std::string& bundleName);
    // Loads the target scene in the background with its activation held back.
    void StartTargetSceneLoad();
    // Lets the target in once its load reports 0.9, then removes the loader a second later.
    void ActivationTick();
    // Deletes the stage's stored copy and downloads it again, from step 0.
    void RetryCurrentBundle();
    // The same for the named bundle; the download's end runs the hall's chain again.
    void RetryBundle(const std::string& bundleName);

    // A value above 0 moves the bar; the message line shows the bar as a whole percentage.
    void SetProgress(float value);
    // The message line, the step line "index/count", and the log.
    void SetMessage(sr::String* text);
    // The bar's per-frame move by the mode: the current download, the steps, or the scene load.
    void ProgressTick();

    // The screen never dims while the program runs; the desktop player gets its window size.
    void ConfigureScreen();
    void SetSteppedMode(int32_t count, int32_t index);
    void SetDownloadMode(const std::string& bundleName);

    sr::Ref<KolviEngine::UI::Slider> progressBar;
    sr::Ref<KolviEngine::UI::Text> messageText;
    sr::Ref<KolviEngine::UI::Text> stepText;
    std::string stageName;
    bool steppedMode = false;
    bool downloadMode = false;
    bool sceneMode = false;
    int32_t stepCount = kHallSteps;
    int32_t stepIndex = 0;
    bool active = false;
    sr::Ref<KolviEngine::AsyncOperation> loadOperation;
    sr::Ref<GameCore::BundleKeyConfig> bundleConfig;
    bool activated = false;
    float activationTimer = 0;
    float targetProgress = 0;
    float shownProgress = 0;

    sr::Enumerator WaitForInterface();
    // The batch that loads the preload and the game bundles.
    const std::shared_ptr<GameCore::BundleLoadSequence>& Batch() const { return downloader; }

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    // No downloads left: the manifest bundle and the five steps of the hall's groups.
    void BeginHallChain();
    void FindWidgets();
    // Installs the configuration prefab's bundle key once; a missing prefab or component fails
    // the start-up's loads, so it is logged as an error.
    void ApplyBundleConfig();
    void SetBar(float value);
    float Bar() const;

    std::shared_ptr<GameCore::BundleLoadSequence> downloader;

    static inline std::string s_TargetScene = kStartScene;
    static inline bool s_EnterGame = false;
};
} // namespace GameHall::UI
