#pragma once
// The loading screen: the one behaviour of the transition scene. Every change between the hall
// and a game goes through `LoadScene`, which remembers the target and loads the transition scene;
// the loader then prepares what the target needs, loads the target with activation held back,
// lets it in once the engine reports 0.9, and removes itself a second later. It shows the
// progress on a bar, a message line (also the percentage) and a step line. Main thread only.
#include <cstdint>
#include <string>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Text.h"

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

    struct WindowSize
    {
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const WindowSize&) const = default;
    };
    // The desktop window for a screen: the height less a margin that grows with the width, at a
    // width of 1.6 heights, never wider than the screen.
    static WindowSize DesktopWindowSize(int32_t screenWidth, int32_t screenHeight);

    // Pauses the music, remembers the target and loads the transition scene (single mode).
    static void LoadScene(sr::String* sceneName, bool enterGame);
    static sr::Ref<SceneLoader> get_Instance();
    static const std::string& TargetScene() { return s_TargetScene; }
    static bool EnterGame() { return s_EnterGame; }

    void Awake();
    void Update();

    // A value above 0 moves the bar; the message line shows the bar as a whole percentage.
    void SetProgress(float value);
    // The message line, the step line "index/count", and the log.
    void SetMessage(sr::String* text);
    // The bar's per-frame move by the mode: the current download, the steps, or the scene load.
    void ProgressTick();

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
    float targetProgress = 0;
    float shownProgress = 0;

private:
    void FindWidgets();
    void SetBar(float value);
    float Bar() const;

    static inline std::string s_TargetScene = kStartScene;
    static inline bool s_EnterGame = false;
};
} // namespace GameHall::UI
