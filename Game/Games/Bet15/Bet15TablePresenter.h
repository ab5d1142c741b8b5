#pragma once
// Loads the table's scene and the round's result into the state and asks the views showing them
// to refresh; holds the countdown text and the round image the table view drives, and whether
// the settings panel is open. One in the scene, reached through `Instance`; it listens while
// active. Main thread.
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Bet15/Bet15Records.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Bet15
{
class Bet15TablePresenter final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15TablePresenter, KolviEngine::UserBehaviour)
public:
    // The two widgets, children of the presenter's parent.
    static constexpr const char* kClockTextName = "ClockText";
    static constexpr const char* kRoundImageName = "RoundImage";

    static Bet15TablePresenter* get_Instance() { return s_Instance; }

    bool settingsOpen = false;
    sr::Ref<KolviEngine::UI::Text> clockText;
    sr::Ref<KolviEngine::UI::Image> roundImage;

    void Awake();
    void Start();
    // A destroyed behaviour is nobody's instance any more.
    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = nullptr;
    }
    void OnEnable() { AddListeners(); }
    void OnDisable() { RemoveListeners(); }
    // Each widget not found is one line.
    void FindWidgets();
    void ShowRoundImage() { SetRoundImageActive(true); }
    void HideRoundImage() { SetRoundImageActive(false); }
    void AddListeners();
    void RemoveListeners();
    static void ApplySceneRecord(const Bet15SceneRecord& record);
    static void RefreshMyScore();
    void ToggleSettings();

    void OnSceneIdle(sr::Ref<GameCore::GameEvent> event);
    void OnSceneFree(sr::Ref<GameCore::GameEvent> event);
    void OnSceneBetting(sr::Ref<GameCore::GameEvent> event);
    void OnSceneResult(sr::Ref<GameCore::GameEvent> event);
    void OnRoundResult(sr::Ref<GameCore::GameEvent> event);
    void OnResultReveal(sr::Ref<GameCore::GameEvent> event);
    void OnBankerCleared(sr::Ref<GameCore::GameEvent> event);

private:
    template<class>
    friend class sr::ClassBuilder;
    template<class Visit>
    void ForEachListener(Visit visit);
    void SetRoundImageActive(bool active);

    static inline Bet15TablePresenter* s_Instance = nullptr;
};
} // namespace Bet15
