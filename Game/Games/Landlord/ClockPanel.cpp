#include "Game/Games/Landlord/ClockPanel.h"

#include <tuple>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TurnClockPanel.h"

namespace Landlord
{
namespace DecisionClock
{
constexpr const char* kOwner = "Decision clock";
} // namespace DecisionClock

KV_REFLECT(ClockPanel, "Kolvi.Game.Landlord", "ClockPanel", GameCore::kGameAssembly)
{
    KV_F(Label);
    KV_F(FillImage);
    KV_F(TensImage);
    KV_F(UnitsImage);
    KV_M(Awake);
}

void ClockPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    Label = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kLabelChild, DecisionClock::kOwner);
    FillImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kFillChild, DecisionClock::kOwner);
    TensImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kTensChild, DecisionClock::kOwner);
    UnitsImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kUnitsChild, DecisionClock::kOwner);
}

void ClockPanel::Show(int32_t seconds, int32_t chair)
{
    get_gameObject()->SetActive(true);
    m_Chair = chair;
    StartCoroutine(Countdown(seconds));
}

void ClockPanel::SetDigits(int32_t n)
{
    std::tie(ShownTens, ShownUnits) = ShowClockDigits(TensImage.Get(), UnitsImage.Get(), n);
}

void ClockPanel::Timeout()
{
    NotifyCenter::Post(kTimeout, BoxArgument<int32_t>(m_Chair).Get());
    get_gameObject()->SetActive(false);
}

sr::Enumerator ClockPanel::Countdown(int32_t seconds)
{
    for (int32_t left = seconds; left > 0; --left)
    {
        SetDigits(left);
        if (FillImage)
            FillImage->set_fillAmount(float(left) / float(seconds));
        co_yield sr::New<KolviEngine::WaitForSeconds>(1.0f);
    }
    Timeout();
}
} // namespace Landlord
