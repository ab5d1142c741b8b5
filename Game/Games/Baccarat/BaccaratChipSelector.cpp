/*
 * Turns a click on a chip button into the table's chosen chip and redraws the highlights. Awake
 * publishes the component through Current() and binds the buttons; a click enters through its own
 * argument-less handler, and PressChip writes the shared table state before it calls Select.
 * Select itself touches only the scene, so highlights can be hidden or restored without changing
 * the choice.
 */
#include "Game/Games/Baccarat/BaccaratChipSelector.h"

#include <iterator>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Baccarat
{
KV_REFLECT(BaccaratChipSelector, "Kolvi.Game.Baccarat", "BaccaratChipSelector", GameCore::kGameAssembly)
{
    KV_F(selectClip);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(PressChip0);
    KV_M(PressChip1);
    KV_M(PressChip2);
    KV_M(PressChip3);
    KV_M(PressChip4);
    KV_M(PressChip5);
    KV_M(PressChip6);
}

namespace
{
// Entry i must be PressChip<i>: the same index picks the handler here and the button's name in
// BindChipButton.
constexpr void (BaccaratChipSelector::*kPressHandlers[])() = {
    &BaccaratChipSelector::PressChip0, &BaccaratChipSelector::PressChip1, &BaccaratChipSelector::PressChip2,
    &BaccaratChipSelector::PressChip3, &BaccaratChipSelector::PressChip4, &BaccaratChipSelector::PressChip5,
    &BaccaratChipSelector::PressChip6};
static_assert(std::size(kPressHandlers) == BaccaratChipSelector::kChipCount);
constexpr const char* kOwner = "BaccaratChipSelector";
} // namespace

void BaccaratChipSelector::Awake()
{
    s_Current = this;
    BindChipButtons(std::make_index_sequence<kChipCount>());
}

// The handler is a template argument, so the chip index must be a compile-time constant; the fold
// makes one bind call for each index 0 to 6.
template<size_t... Chip>
void BaccaratChipSelector::BindChipButtons(std::index_sequence<Chip...>)
{
    (BindChipButton<kPressHandlers[Chip]>(int32_t(Chip)), ...);
}

// A chip without its button cannot be chosen by touch: one line.
template<void (BaccaratChipSelector::*Press)()>
void BaccaratChipSelector::BindChipButton(int32_t chip)
{
    BindClick<Press>(FindChildObjectLogged(get_transform().Get(), kButtonPrefix + std::to_string(chip), kOwner).Get(),
                     this, kOwner);
}

void BaccaratChipSelector::OnDestroy()
{
    // A newer selector may already hold the slot, and must keep it.
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratChipSelector::Select(int32_t index)
{
    for (int32_t chip = 0; chip < kChipCount; ++chip)
    {
        const std::string name = kHighlightPrefix + std::to_string(chip) + kHighlightSuffix;
        const sr::Ref<KolviEngine::Transform> highlight = FindChildLogged(get_transform().Get(), name, kOwner);
        // A missing highlight also skips the sound, even when it belongs to the chosen chip.
        if (!highlight)
            continue;
        SetActiveIfDifferent(highlight->get_gameObject().Get(), chip == index);
        if (chip == index)
            PlayEffect(selectClip.Get(), kSelectVolume);
    }
}

void BaccaratChipSelector::PressChip(int32_t chip)
{
    BaccaratTableState::get_Instance().SelectedChip = chip;
    Select(chip);
}
} // namespace Baccarat
