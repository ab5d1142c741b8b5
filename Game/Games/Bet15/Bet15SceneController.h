#pragma once
// The table scene's controller, the scene's `Bet15Scene`: on wake it starts the table (the
// controller's `Enter`) and the free-time music; on the result (10) it closes betting, readies the
// markers and a second later runs the show (the result effect looped, the result music, the
// pieces, the strip), and the strip's end puts the pieces back through it. It forwards the
// settings buttons and takes the back button. Listens while active. Main thread.
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Bet15/Bet15Views.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
class Bet15Scene final : public KolviEngine::UserBehaviour, public Bet15::Bet15Scene
{
    KV_CLASS(Bet15Scene, KolviEngine::UserBehaviour)
public:
    static constexpr float kShowDelaySeconds = 1.0f;
    static constexpr const char* kShowMethod = "ShowResult";
    // Beside the controller, under its parent.
    static constexpr const char* kBusyNoticePath = "BusyNotice";

    void Awake();
    void OnDestroy();
    void OnEnable() { AddListeners(); }
    void OnDisable() { RemoveListeners(); }
    void BindChildren();
    void AddListeners();
    void RemoveListeners();
    void OnResult(sr::Ref<GameCore::GameEvent> event);
    void StartResultShow();
    void ShowResult();
    void ResetResultPieces() override;
    void ToggleSettings();
    void MusicOff();
    void MusicOn();
    void EffectsOff();
    void EffectsOn();
    // During a round only the busy notice; in the free phase `LeaveTable`.
    void OnBackPressed();
    // The hall's root asks its leave question and, confirmed, restarts the hall, whose room clean-up
    // runs the controller's `Exit` (the state's flag and phase cleared there). The game library sits
    // below the hall's interface, so it asks through the leave event as every table does.
    void LeaveTable();
    void ShowBusyNotice() { SetBusyNotice(true); }
    void HideBusyNotice() { SetBusyNotice(false); }

    sr::Ref<KolviEngine::GameObject> busyNotice;
    int32_t resultLow = 0;
    int32_t resultHigh = 0;

private:
    void SetBusyNotice(bool shown);
};
} // namespace Bet15::Scene
