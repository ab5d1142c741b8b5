#pragma once
// The table's phases on the client: the scenes and round events set the phase durations, limits
// and betting, start the totals' reveal and the chips' clear, light the winning areas and show
// the seconds left as two digits ("Tens", "Ones") with a tick in the last seconds of betting. It
// also carries the banker buttons ("JoinButton", "LeaveButton") and their notices ("JoinNotice",
// "LeaveNotice"), which ask to join or leave the banker queue as its panel says. A call to a
// menu or banker queue panel the scene lacks is skipped with one line. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratCountdownPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratCountdownPanel, KolviEngine::UserBehaviour)
public:
    // Two digits show up to this.
    static constexpr int32_t kLargestShown = 99;
    static constexpr int32_t kTickFrom = 3;
    static constexpr float kSoundVolume = 0.8f;
    static constexpr float kChipClearSeconds = 3.0f;
    static constexpr const char* kNoGoldNotice = "Not enough gold to hold the bank";
    static constexpr const char* kMissingPanelPrefix = "Baccarat panel not on the table: ";

    static BaccaratCountdownPanel* Current() { return s_Current; }

    void Awake();
    void OnDestroy();
    void Update();
    // Tens and ones of the value, 99 for anything larger.
    void ShowDigits(int32_t value);
    void OnBankerButton();
    void SetBankerButtons(bool mayQueue);

    void OnScene23(sr::Ref<GameCore::GameEvent> event);
    void OnScene20(sr::Ref<GameCore::GameEvent> event);
    void OnScene21(sr::Ref<GameCore::GameEvent> event);
    void OnScene22(sr::Ref<GameCore::GameEvent> event);
    void OnBetStart(sr::Ref<GameCore::GameEvent> event);
    void OnRoundResult(sr::Ref<GameCore::GameEvent> event);
    void OnWinAreas(sr::Ref<GameCore::GameEvent> event);
    void OnRoundEnd(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> DigitSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    int32_t SecondsLeft = 0;
    sr::Ref<KolviEngine::GameObject> JoinNotice;
    sr::Ref<KolviEngine::GameObject> LeaveNotice;
    sr::Ref<KolviEngine::GameObject> JoinButton;
    sr::Ref<KolviEngine::GameObject> LeaveButton;
    sr::Ref<KolviEngine::UI::Image> TensDigit;
    sr::Ref<KolviEngine::UI::Image> OnesDigit;
    float TickTime = 0.0f;
    // The banker queue's may-queue flag, as its panel last set it.
    bool MayQueue = false;
    // The scene's sounds.
    sr::Ref<KolviEngine::AudioClip> tickClip;
    sr::Ref<KolviEngine::AudioClip> winClip;
    sr::Ref<KolviEngine::AudioClip> buttonClip;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    void TakeScene(const struct BaccaratSceneHeader& header, const int64_t* limits, bool bettingOpen);
    sr::Enumerator ClearChipsLater();

    static inline BaccaratCountdownPanel* s_Current = nullptr;
};
} // namespace Baccarat
