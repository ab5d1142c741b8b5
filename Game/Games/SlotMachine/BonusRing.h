#pragma once
// The bonus game: a ring of 24 lamps round four centre symbols. Each round record lights a run
// from the lamp where the light last stopped, one lamp per interval of at least 0.03 s through a
// full turn, to the server's stop lamp; the round's win goes onto the win meter and the next round
// is asked for. After the last round a stop on a corner lamp (0, 6, 12, 18) ends the bonus. A stop
// lamp outside 0 to 23 refuses the record (one line); a centre symbol outside 0 to 8 is one line
// and its image is skipped. Main thread.
#include <array>
#include <cstdint>

#include "Game/Games/SlotMachine/ReelViews.h"

namespace SlotMachine
{
class BonusRing final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BonusRing, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kLampCount = 24;
    static constexpr float kNextRoundSeconds = 3.0f;

    static BonusRing* Instance() { return s_Instance; }

    void Awake() { s_Instance = this; }
    void OnDestroy();
    void OnEnable();
    void OnDisable();
    void Update();

    void OnBonusRound(sr::Ref<GameCore::GameEvent> event);
    sr::Enumerator RoundStep();
    void StartRoundStep() { StartCoroutine(RoundStep()); }
    void ShowPanel();
    void HidePanel();
    void EndCollect();
    void EndDoubleUp();
    void RefreshTexts();
    void LightLamp(int32_t lamp);
    void HideLamp(int32_t lamp);
    void HideAllLamps();

    sr::Ref<RefList<KolviEngine::GameObject>> Lamps = sr::New<RefList<KolviEngine::GameObject>>();
    sr::Ref<RefList<KolviEngine::UI::Image>> CenterImages = sr::New<RefList<KolviEngine::UI::Image>>();
    sr::Ref<KolviEngine::UI::Text> RoundsText;
    sr::Ref<KolviEngine::UI::Text> CreditText;
    sr::Ref<KolviEngine::UI::Text> WinText;
    sr::Ref<KolviEngine::UI::Text> TotalBetText;
    sr::Ref<KolviEngine::GameObject> Panel;
    sr::Ref<KolviEngine::GameObject> EndView;
    std::array<int32_t, kCenterSymbolCount> CenterSymbols{};
    int32_t Lamp = 0;
    float StepTime = 0.0f;
    int32_t Step = 0;
    float StepInterval = 0.03f;
    int32_t RoundsLeft = 0;
    int32_t TargetStep = 80;
    int32_t StopIndex = 0;
    bool Running = false;
    // Lamps lit since the last round record (a measure, not the machine's).
    int32_t LampsLit = 0;

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline BonusRing* s_Instance = nullptr;
};
} // namespace SlotMachine
