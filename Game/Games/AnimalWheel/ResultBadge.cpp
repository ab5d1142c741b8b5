#include "Game/Games/AnimalWheel/ResultBadge.h"

#include <string>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Core/Common/EnumNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Hall/Services/EnumTextCache.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kBadgeTag = "ResultBadge";

bool RoundHasNoTotals()
{
    const AnimalWheel::RoundFlow* flow = AnimalWheel::RoundFlow::Instance();
    if (!flow || !flow->GetResult())
    {
        GameCore::Log("The result badge finds no round result: the totals show", kBadgeTag);
        return false;
    }
    return flow->GetResult()->kind == ResultBadge::kNoTotalsKind;
}
} // namespace

KV_REFLECT(ResultBadge, "Kolvi.Game.AnimalWheel", "ResultBadge", GameCore::kGameAssembly)
{
    KV_F(icon);
    KV_F(valueGroup);
    KV_F(valueLabel);
    KV_M(Awake);
}

void ResultBadge::Awake()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    if (const sr::Ref<KolviEngine::GameObject> iconObject = FindChildObject(own.Get(), kIconPath))
        icon = iconObject->GetComponent<KolviEngine::UI::Image>();
    valueGroup = FindChildObject(own.Get(), kValuePath);
    if (valueGroup)
        valueLabel = valueGroup->GetComponentInChildren<KolviEngine::UI::Text>(true);
    if (!icon || !valueLabel)
        GameCore::Log("The result badge lacks its icon or its value label", kBadgeTag);
}

void ResultBadge::Show(int32_t area)
{
    if (area < 0 || area > kLastArea)
    {
        GameCore::Log("Result badge area " + std::to_string(area) + " outside 0 to 15: not shown", kBadgeTag);
        return;
    }
    get_gameObject()->SetActive(true);
    SetIcon(area);
    if (RoundHasNoTotals())
    {
        if (valueGroup)
            valueGroup->SetActive(false);
    }
    else
    {
        if (area == 0)
            return;
        if (valueGroup)
            valueGroup->SetActive(true);
        SetValue(WheelGameData::Instance().shownAreaTotals[size_t(area - 1)]);
    }
    get_gameObject()->set_name(sr::Autorelease(sr::String::FromUtf8(std::to_string(area))));
}

void ResultBadge::SetIcon(int32_t area)
{
    const auto result = GameCore::AnimalResult(uint8_t(area));
    const sr::Ref<sr::String> text = GameHall::EnumTextCache::GetText(sr::BoxValue(result).Get());
    GameCore::Log(text ? text->ToUtf8() : std::to_string(area), kBadgeTag);
    WheelResources::ShowSprite(icon.Get(), GameCore::EnumName(result));
}

void ResultBadge::SetValue(int64_t value)
{
    GameCore::Log(std::to_string(value), kBadgeTag);
    if (valueLabel)
        valueLabel->set_text(sr::Autorelease(sr::String::FromUtf8(kValuePrefix + std::to_string(value))));
}
} // namespace AnimalWheel::Scene
