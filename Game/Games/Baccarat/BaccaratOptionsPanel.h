#pragma once
// The options the player sends to the server for the round: three toggles as flags 0, 3 and 6 of
// request 79, and one toggle for what the totals board's second row shows. The server's answer
// (80) with mode 1 marks them active until the round ends. Main thread.
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratOptionsPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratOptionsPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kActiveWording = "Options active for this round";
    static constexpr const char* kInactiveWording = "Options not active";
    static constexpr uint8_t kSendMode = 1;
    // The flags each option toggle sets.
    static constexpr int32_t kFlagA = 0;
    static constexpr int32_t kFlagB = 3;
    static constexpr int32_t kFlagC = 6;

    void Awake();
    void OnDestroy();
    void ApplyDisplayMode();
    // Nothing goes out while no option toggle is on; sending keeps the panel open.
    void Send();
    void Close();
    // The wording for the options being active or not.
    void ShowStatus(bool active);

    void OnOptions(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<KolviEngine::UI::Text> StatusText;
    sr::Ref<KolviEngine::UI::Toggle> DisplayToggle;
    sr::Ref<KolviEngine::UI::Toggle> OptionToggleA;
    sr::Ref<KolviEngine::UI::Toggle> OptionToggleB;
    sr::Ref<KolviEngine::UI::Toggle> OptionToggleC;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
};
} // namespace Baccarat
