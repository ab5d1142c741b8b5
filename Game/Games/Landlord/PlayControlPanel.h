#pragma once
// The panel through which the local player acts in the play phase: the turn clock at the seat
// whose turn it is, the own action area with hint, pass and play, the play and pass buttons kept
// enabled by the card rules, the passed marks, and the automatic play when auto play is on or
// the own clock runs out.
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "Game/Games/Landlord/TurnClockPanel.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"

namespace Landlord
{
class PlayControlPanel final : public PanelBase
{
    KV_CLASS(PlayControlPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "PlayControlPanel";
    static constexpr const char* kOwnArea = "OwnArea";
    static constexpr const char* kNextArea = "NextSeatArea";
    static constexpr const char* kPreviousArea = "PreviousSeatArea";
    static constexpr const char* kClock = "Clock";
    static constexpr const char* kHint = "Hint";
    static constexpr const char* kPass = "Pass";
    static constexpr const char* kPlay = "Play";
    static constexpr const char* kPlayOff = "PlayOff";
    static constexpr const char* kPassOff = "PassOff";
    static constexpr std::array<const char*, 3> kPassLabels = {"PassedOwn", "PassedNext", "PassedPrevious"};
    static constexpr float kPassedSeconds = 2.0f;
    static constexpr float kAutoPlayDelay = 1.0f;

    sr::Ref<KolviEngine::Transform> OwnArea;
    sr::Ref<KolviEngine::Transform> NextArea;
    sr::Ref<KolviEngine::Transform> PreviousArea;
    sr::Ref<TurnClockPanel> OwnClock;
    sr::Ref<TurnClockPanel> NextClock;
    sr::Ref<TurnClockPanel> PreviousClock;
    sr::Ref<KolviEngine::GameObject> HintButton;
    sr::Ref<KolviEngine::GameObject> PassButton;
    sr::Ref<KolviEngine::GameObject> PlayButton;
    sr::Ref<KolviEngine::GameObject> PlayButtonOff;
    sr::Ref<KolviEngine::GameObject> PassButtonOff;
    // The passed marks of view seats 2, 0 and 1.
    sr::Ref<KolviEngine::GameObject> PassedOwn;
    sr::Ref<KolviEngine::GameObject> PassedNext;
    sr::Ref<KolviEngine::GameObject> PassedPrevious;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Start() { BindChildren(); }
    void BindChildren();
    void ShowTurnClock(int32_t chair);
    void SetPlayEnabled(bool on);
    void SetPassEnabled(bool on);
    void HideOwnArea();
    void ClearLastPlay();
    void CancelAutoPlay();
    void StartAutoPlay(int32_t chair);
    void OnHint(bool automatic);
    void OnPlay(bool automatic);
    void OnPass();
    void OnHintClick() { OnHint(false); }
    void OnPlayClick() { OnPlay(false); }
    sr::Enumerator AfterPlay(PlayInfo info);
    sr::Enumerator HideAfterDelay(sr::Ref<KolviEngine::GameObject> label);
    sr::Enumerator AutoPlaySequence(float delay);
    sr::Enumerator TimeoutPlay(float delay);

    // Whether the own selection beats the play to beat (false with no selection).
    static bool SelectionBeatsLastPlay();

private:
    void OnLead(int32_t chair);
    void OnNewLead(int32_t chair);
    KolviEngine::GameObject* PassLabelOf(int32_t chair) const;
    static void SendPlay(std::span<const uint8_t> cards);
    static int32_t Own();
};
} // namespace Landlord
