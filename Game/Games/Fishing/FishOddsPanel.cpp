/*
 * Fills the odds panel's labels from the configuration of the panel's variant. FillLabels looks up
 * each kind's label child by name and gives it the text built by OddsLabelText, so the index in
 * the odds tables ties a kind to its label.
 */
#include "Game/Games/Fishing/FishOddsPanel.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "UI/Graphics/Text.h"

namespace Fishing
{
namespace
{
constexpr const char16_t* kOddsSeparator = u"~";
constexpr const char16_t* kOddsUnit = u"倍";

std::u16string DecimalText(int32_t value)
{
    // Digits and a minus sign are ASCII, so widening them one by one gives valid UTF-16.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
} // namespace

std::u16string OddsLabelText(int32_t low, int32_t high)
{
    if (low < high)
        return DecimalText(low) + kOddsSeparator + DecimalText(high) + kOddsUnit;
    // Also taken when low is above high: 20 and 10 give "20倍".
    return DecimalText(low) + kOddsUnit;
}

template<class Variant>
void OddsPanelOf<Variant>::FillLabels()
{
    const FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    // Keeps the index inside both tables.
    const size_t kinds = std::min(config.lowOdds.size(), config.highOdds.size());
    for (size_t kind = 0; kind < kinds; ++kind)
    {
        const std::string name = kLabelPrefix + std::to_string(kind) + kLabelSuffix;
        const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(sr::String::FromUtf8(name).Get());
        const sr::Ref<KolviEngine::UI::Text> label = child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
        if (label)
            label->set_text(sr::String::New(OddsLabelText(config.lowOdds[kind], config.highOdds[kind])).Get());
    }
}

// FillLabels is defined here, so both variants are instantiated here for the header's Start.
template class OddsPanelOf<FirstVariant>;
template class OddsPanelOf<SecondVariant>;

KV_REFLECT(FishOddsPanel, "Kolvi.Game.Fishing", "FishOddsPanel", GameCore::kGameAssembly)
{
    KV_M(Start);
}
KV_REFLECT(SecondFishOddsPanel, "Kolvi.Game.Fishing2", "FishOddsPanel", GameCore::kGameAssembly)
{
    KV_M(Start);
}
} // namespace Fishing
