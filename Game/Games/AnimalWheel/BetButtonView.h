#pragma once
// One of the fifteen bet areas on the wheel table's canvas (`areaIndex`, the result numbering):
// a press places one chip of the bet panel's choice, holding keeps betting every
// `repeatInterval` seconds from 1 s after the press, release or sliding off stops it. A chip is
// cut to what the area's limit leaves; a refused chip (betting closed, the area full) sounds the
// refusal, one the shown gold cannot cover is dropped silently. It shows its own stake and the
// table's total on the area, and a highlight while the finger is over it. Its children
// ("OwnBet" and "AreaTotal" with a text each, "Highlight") bind at start; a missing one is one
// error line and the button stays inert, as does an area outside 0 to 14. Main thread.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class WheelBetButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WheelBetButton, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kOwnBetName = "OwnBet";
    static constexpr const char* kAreaTotalName = "AreaTotal";
    static constexpr const char* kHighlightName = "Highlight";
    static constexpr float kHoldDelay = 1.0f;

    // Binds the children, registers with the bet panel, shows its numbers with the highlight
    // off, and takes the pointer's press, release, enter and exit from its object's relay.
    void Start();
    void Update();
    // Leaves the bet panel's list.
    void OnDestroy();

    void PlaceBet();
    // Reads the stake and the chip (cut to the limit); whether a chip may go on now.
    bool CanBet();
    void RefreshOwnBet();
    void RefreshAreaTotal();
    void RefreshAll();
    void ShowHighlight();
    void HideHighlight();

    void OnPress();
    void OnRelease() { held = false; }
    void OnEnter();
    void OnExit();

    bool IsBound() const { return bound; }

    int32_t areaIndex = 0;
    sr::Ref<KolviEngine::UI::Text> ownBetText;
    sr::Ref<KolviEngine::UI::Text> areaTotalText;
    sr::Ref<KolviEngine::GameObject> highlight;
    int32_t ownBet = 0;
    float repeatInterval = 0.1f;
    bool held = false;
    float lastBetTime = 0.0f;
    int32_t chipValue = 0;
    int32_t stakeBeforeBet = 0;
    bool highlightShown = false;

private:
    bool BindChildren();
    bool bound = false;
};
} // namespace AnimalWheel::Scene
