#pragma once
// The table's row of seven chip buttons: a press makes that chip the one the next bets use and
// lights its highlight with a sound. The HUD switches every highlight off while the round's result
// shows (`Select(kNoChip)`) and restores the chosen one after. Main thread.
#include <utility>

#include "ScriptAPI/ScriptTypes.h"

namespace Baccarat
{
class BaccaratChipSelector final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratChipSelector, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kChipCount = 7;
    static constexpr int32_t kNoChip = -1;
    static constexpr float kSelectVolume = 0.8f;
    // Highlight i is the child "Chip<i>Light".
    static constexpr const char* kHighlightPrefix = "Chip";
    static constexpr const char* kHighlightSuffix = "Light";
    // Chip i's button is the child "Chip<i>"; its click runs `PressChip<i>`.
    static constexpr const char* kButtonPrefix = "Chip";

    // The live selector while the table scene runs.
    static BaccaratChipSelector* Current() { return s_Current; }

    // Takes the current slot and binds each chip button's click to its handler.
    void Awake();
    void OnDestroy();
    // Shows highlight `index` alone, with the selection sound; any index outside 0 to 6 hides all
    // of them silently.
    void Select(int32_t index);
    // The buttons' click handlers: chip k becomes the table's chosen chip.
    void PressChip(int32_t chip);
    void PressChip0() { PressChip(0); }
    void PressChip1() { PressChip(1); }
    void PressChip2() { PressChip(2); }
    void PressChip3() { PressChip(3); }
    void PressChip4() { PressChip(4); }
    void PressChip5() { PressChip(5); }
    void PressChip6() { PressChip(6); }

    // The selection sound, an asset of the scene.
    sr::Ref<KolviEngine::AudioClip> selectClip;

private:
    template<size_t... Chip>
    void BindChipButtons(std::index_sequence<Chip...>);
    template<void (BaccaratChipSelector::*Press)()>
    void BindChipButton(int32_t chip);

    static inline BaccaratChipSelector* s_Current = nullptr;
};
} // namespace Baccarat
